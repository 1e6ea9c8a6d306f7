// Model objects written side by side as a text table, one line per member, and the
// gathering of their cells.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ksmtype.h"

// Type codes of report objects: four per kind of object, the offset choosing the value
// (0 primal, 1 dual, 2 range up, 3 range down).
inline constexpr std::int32_t OBJ_SCALAR = 0;
inline constexpr std::int32_t OBJ_ATTR = 4;
inline constexpr std::int32_t OBJ_ROW = 8;
inline constexpr std::int32_t OBJ_SET = 12;
inline constexpr std::int32_t OBJ_TEXT = 13;

// Statuses of the gathering (and of BUILDREPORT, which adds 1 for a file it cannot open).
inline constexpr std::int32_t REPORT_DONE = 0;
inline constexpr std::int32_t REPORT_NOFILE = 1;
inline constexpr std::int32_t REPORT_NONAME = 2;
inline constexpr std::int32_t REPORT_NOMEMORY = 3;
inline constexpr std::int32_t REPORT_NODUAL = 4;
inline constexpr std::int32_t REPORT_SUBSTITUTED = 5;
inline constexpr std::int32_t REPORT_NOROWS = 6;
inline constexpr std::int32_t REPORT_LENGTHS = 7;
inline constexpr std::int32_t REPORT_NORANGE = 8;

namespace tabrep {

struct Object {
    std::string name;  // a literal text for OBJ_TEXT
    std::int32_t type = 0;
};

struct Column {
    bool text = false;
    std::vector<double> numbers;     // one per row
    std::vector<std::string> texts;  // one per row; a single one for a literal text
    bool literal = false;
    std::int32_t width = 0;
};

struct Table {
    std::int32_t rows = 0;
    std::vector<std::vector<Column>> objects;  // the columns of each object
};

// REPORTDATA: the cells of the objects. Status REPORT_DONE or a failure above (for
// REPORT_LENGTHS, ERRTEXT lists the objects and their lengths).
std::int32_t reportData(std::int32_t* pool, KSMTYPE* state, std::span<const Object> objects,
                        Table& table);

// BUILDREPORT to an open channel (target not null) or, without one, to the file named.
std::int32_t writeReport(std::int32_t* pool, KSMTYPE* state, OUTCHANNEL* target, std::int32_t n,
                         const char* names, const std::int32_t* ends, const std::int32_t* types,
                         const char* file, const char* mode, std::int32_t header,
                         const char* titles, std::int32_t* lines, std::int32_t messageFlags,
                         char separator);

}  // namespace tabrep

extern "C" {
// Writes the report of *n objects (names packed in `names`, name k ending before position
// ends[k-1], 1-based; type codes in `types`) to the file `file` (NUL-ended; empty: the
// current output), appended for mode "A"/"a". *n from -5 to -1 writes one value instead:
// version, objective, run time, iterations, status. header: -1 none, 1 the object names,
// else the 32-character titles. Bit 0 of *messages prints failures, bit 1 shows
// progress on the status bar. *separator 0 gives
// the fixed-column layout. *lines: lines written. Status REPORT_*.
void BUILDREPORT(std::int32_t* pool, KSMTYPE* state, const char* file, std::int32_t* n,
                 const char* names, const std::int32_t* ends, const std::int32_t* types,
                 const char* mode, std::int32_t* header, const char* titles,
                 std::int32_t* lines, std::int32_t* messages, const char* separator,
                 std::int32_t* status);
}
