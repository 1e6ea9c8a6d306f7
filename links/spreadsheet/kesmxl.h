// The spreadsheet link library kesmxl64: cells and named ranges of workbook files (.xlsx).
// Every operation takes the address of an 8-byte link handle first (0 before XLXINIT).
// A range is a workbook defined name, a sheet-scoped "Sheet!NAME", or a cell reference
// ("Sheet1!$A$1:$B$3", "B2", "A1:C4"; without a sheet the first sheet is meant). Cells are
// taken row by row, left to right. Texts are NUL-terminated; names are blank-padded slots.
#pragma once

#include <cstdint>

#define KESMXL_EXPORT __attribute__((visibility("default")))

// Answers of the range operations.
inline constexpr std::int32_t XLX_OK = 0;
inline constexpr std::int32_t XLX_FAILED = 3;         // no link, no workbook, or it cannot be saved
inline constexpr std::int32_t XLX_NOT_NUMERIC = 4;    // a cell read as a number holds text
inline constexpr std::int32_t XLX_NOT_FOUND = 5;      // no such range
inline constexpr std::int32_t XLX_NO_MEMORY = 6;
inline constexpr std::int32_t XLX_DISCONTINUOUS = 7;  // the name covers several areas
inline constexpr std::int32_t XLX_TOO_SMALL = 8;      // the buffer is too small: count holds the need

inline constexpr std::int32_t XLX_TEXT_LEN = 800;

// Kinds of the items of XLXPUTMIXED.
inline constexpr std::int32_t XLX_ITEM_NUMBER = 0;  // address of a double
inline constexpr std::int32_t XLX_ITEM_TEXT = 1;    // address of NUL-terminated characters

extern "C" {
// Makes the link ready (again); non-zero when it is.
KESMXL_EXPORT std::int32_t XLXINIT(std::int64_t* link);
// Opens a workbook file; -1 when open. A file that does not exist yet opens as a new empty
// workbook with one sheet "Sheet1", written out by the first write; its ranges are cell
// references only.
KESMXL_EXPORT std::int32_t XLXOPENFILE(std::int64_t* link, const char* file);
// The name of the workbook opened last (empty when none) in an XLX_TEXT_LEN buffer.
KESMXL_EXPORT void XLXGETNAMEOFACTIVEWORKBOOK(std::int64_t* link, char* name);
// Where a range lies: three figures for XLXBUILDRANGE (the second is its first column) and,
// in *columns, its column count.
KESMXL_EXPORT std::int32_t XLXGETRANGEINFO(std::int64_t* link, const char* range,
                                           const char* workbook, std::int32_t* where,
                                           std::int32_t* column, std::int32_t* rows,
                                           std::int32_t* columns);
// The reference of the sub-range *width columns wide from *column, in an XLX_TEXT_LEN buffer;
// -1 on success.
KESMXL_EXPORT std::int32_t XLXBUILDRANGE(std::int64_t* link, const char* workbook,
                                         const std::int32_t* where, const std::int32_t* column,
                                         const std::int32_t* rows, const std::int32_t* width,
                                         char* reference);
// The cells of a range as texts in *capacity slots of *width characters; *count is the number
// of cells (XLX_TOO_SMALL: the capacity needed). Empty cells give blank slots.
KESMXL_EXPORT std::int32_t XLXGETSET(std::int64_t* link, const char* range, char* names,
                                     const std::int32_t* capacity, const std::int32_t* width,
                                     std::int32_t* count);
// The cells of a range as numbers (empty cells are 0). *needed is the cell count and *more is
// -1 when it exceeds *capacity (then *count values were delivered and the answer is 0).
KESMXL_EXPORT std::int32_t XLXGETVALUES(std::int64_t* link, const char* range, double* values,
                                        const std::int32_t* capacity, std::int32_t* count,
                                        std::int32_t* needed, std::int32_t* more);
// The writers fill the range from its first cell and empty the cells left over; *cells is the
// range's cell count. A range with fewer cells than values is left untouched. The workbook
// file is saved after every write.
KESMXL_EXPORT std::int32_t XLXPUTVALUES(std::int64_t* link, const char* range,
                                        const double* values, const std::int32_t* count,
                                        std::int32_t* cells);
KESMXL_EXPORT std::int32_t XLXPUTSET(std::int64_t* link, const char* range, const char* names,
                                     const std::int32_t* width, const std::int32_t* count,
                                     std::int32_t* cells);
// Numbers and texts together: kinds[i] is XLX_ITEM_NUMBER or XLX_ITEM_TEXT for items[i].
// *written is the number of values written.
KESMXL_EXPORT std::int32_t XLXPUTMIXED(std::int64_t* link, const char* range,
                                       const std::int32_t* count, const std::int32_t* kinds,
                                       const void* const* items, std::int32_t* cells,
                                       std::int32_t* written);
// The number of cells of a range; below 0 the negated answer when it has none.
KESMXL_EXPORT std::int32_t XLXGETCELLCOUNT(std::int64_t* link, const char* range);
// The defined names of the workbook opened last, each NUL-terminated, one after another.
// With a null buffer only *size (bytes) and *count are given; -1 on success, 0 on failure
// (no link, no workbook, or *size too small for the names).
KESMXL_EXPORT std::int32_t XLXGETNAMES2(std::int64_t* link, char* names, std::int32_t* size,
                                        std::int32_t* count);
// A range as text: each row of cells one line (its non-empty cells joined by a blank), every
// line ending in CR LF, trailing empty rows left out. *size is the text's length in
// characters.
KESMXL_EXPORT std::int32_t XLXGETSIZEOFTEXTRANGE(std::int64_t* link, const char* range,
                                                 std::int32_t* size);
// The same text into buffer, NUL-terminated; XLX_TOO_SMALL when *capacity cannot hold it.
// *lines receives the number of lines.
KESMXL_EXPORT std::int32_t XLXREADSCRIPT(std::int64_t* link, const char* range, char* buffer,
                                         const std::int32_t* capacity, std::int32_t* lines);
// Writes the lines of text (CR LF, CR or LF ends; no last empty line) one per cell into the
// range of the workbook (opened when it is not the one opened last). *needed is the number
// of lines, *available the range's cell count; a range too small is left untouched.
KESMXL_EXPORT std::int32_t XLXWRITESTRINGTORANGE(std::int64_t* link, const char* workbook,
                                                 const char* range, const char* text,
                                                 std::int32_t* needed, std::int32_t* available);
// Ends the link and forgets its workbooks; the handle returns to 0.
KESMXL_EXPORT void XLXEXIT(std::int64_t* link);
}
