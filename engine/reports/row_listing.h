// Generated rows written back as model text, read from the model loaded in the solver
// library, and the small name and word routines the listings share.
//
// Report rows r: 1 is the objective (when the model has one), r >= 2 the library's
// constraint r - 2 after the placeholder row the loader puts first in a model without
// constraints or columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ksmtype.h"

extern "C" {
// Writes report row r (nothing outside 1 .. the row count). Status 0; 1 no memory for a
// work vector; 2 a library call failed (ERRINT1, ERRFILE set); 3 a text could not grow;
// 4 an instruction that cannot be written (its code in ERRINT1); 5 an expression too
// deep for the unparse stack.
void PRINTGENROW(std::int32_t* pool, KSMTYPE* state, const std::int32_t* r, std::int32_t* status);
// One row through its instruction list; q = r, less 1 when the model has no objective
// row. Status 1 no memory, 2 a text could not grow, 3 an unwritable instruction, 4 a
// library call failed, 5 an expression too deep.
void PRINTNLROW(std::int32_t* pool, KSMTYPE* state, const std::int32_t* q, std::int32_t* status);
// One linear row from the LP data. Status 1 no memory, 2 a library call failed.
void LISTLPROWS(std::int32_t* pool, KSMTYPE* state, const std::int32_t* r, std::int32_t* status);
// Adds a piece after `gap` blanks to a line of LINEAPPEND_CAP characters whose last used
// position is *position; a line that would reach LINLEN is written first and restarted
// as one blank.
void LINEAPPEND(KSMTYPE* state, char* line, std::int32_t* position, const std::int32_t* gap,
                const char* piece, const std::int32_t* pieceLength);
// The first *length characters of text made an identifier: "_" before a leading digit,
// A..Z and 0..9 kept, blanks and ")" dropped, anything else "_". result holds
// *length + 1 characters; *length becomes the new length.
void LEGALNAME(const char* text, std::int32_t* length, char* result);
// The engine row of the library's constraint i (0-based).
std::int32_t ENGROWINDEX(std::int32_t* pool, KSMTYPE* state, const std::int32_t* i);
// The next word of text(1..*end) after *position: up to and including the first blank
// that follows a non-blank character. *position ends at the last character read.
void GETWORDP(const char* text, const std::int32_t* end, std::int32_t* position, char* word,
              std::int32_t* wordLength);
}

inline constexpr std::int32_t LINEAPPEND_CAP = 800;

// LEGALNAME into a string.
std::string legalName(std::string_view text);

// What the listings read back from the loaded model, fetched once and shared by the rows
// of one report.
struct LoadedModelRows {
    bool ready = false;
    std::int32_t columns = 0, constraints = 0;
    std::int32_t objSense = 1;
    std::vector<char> rowTypes;             // per library constraint
    std::vector<char> nonlinear;            // per library constraint
    bool objectiveNonlinear = false;
    std::vector<std::int32_t> nameEnds;     // legal column names packed back to back
    std::string nameChars;
    bool codeReady = false;
    std::vector<std::int32_t> code;
    std::vector<double> numbers;
    std::int32_t objBegin = 0, objLength = 0;
    std::vector<std::int32_t> conBegin, conLength;

    std::string_view columnName(std::int32_t j) const;
};

// Rows of the report, and whether row r is written from its instruction list.
std::int32_t reportRowCount(const KSMTYPE* state);
std::int32_t firstReportRow(const KSMTYPE* state);
// Status 0, 1 no memory, 2 a library call failed.
std::int32_t loadModelRows(std::int32_t* pool, KSMTYPE* state, LoadedModelRows& rows);
bool reportRowNonlinear(const KSMTYPE* state, const LoadedModelRows& rows, std::int32_t r);
// PRINTGENROW over data already read.
std::int32_t printReportRow(std::int32_t* pool, KSMTYPE* state, LoadedModelRows& rows,
                            std::int32_t r);
// The variable of loaded column j (0-based), 0 when there is none.
std::int32_t columnVariable(std::int32_t* pool, const KSMTYPE* state, std::int32_t j);
