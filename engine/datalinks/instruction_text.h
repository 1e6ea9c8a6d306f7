// A generated row's instruction list (postfix, as the solver library reads it back with
// ZSGETINSTRUCT) turned into infix model text.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {

// Renders the instructions list(first) .. list(first + count - 1) (1-based positions in
// `list`, so a row the library reports at 0-based begin b is first = b + 1) into one text
// object: a heap array of *textLength characters, no terminator, held in *textHandle
// (ALLOCARRAY type 1; the caller frees it with FREEALLOC, also after a failure: the handle
// is 0 then).
//
// What the text holds: the row's expression with a blank before every token, e.g.
// " X ^ 2 + @LOG( Y) - 4". For a constraint the relation follows: a list that ends with
// MINUS (the compiler writes a row as left side - right side) puts the relation between
// the two operands, " X ^ 2 + @LOG( Y) <= 4"; any other list is followed by the relation
// and 0. For the objective (relation 4 or 5) only the expression: the caller puts the
// sense in front. No row name and no closing ";".
//
// row: 0 the objective, k >= 1 the library's constraint k - 1 (its constraint property
//   turns relations into the cone forms " <C=", " =C=", " >C=").
// numbers, numberCount: the constants; PUSHNUM's operand is a 0-based index into them (one
//   outside 0 .. numberCount - 1 is status 3).
// varCount, varNameEnds, varNameChars: the varCount variable names packed back to back.
//   varNameEnds points at element 1 of the 1-based list of name ends: name k (column k - 1,
//   PUSHVAR's operand is the 0-based column) is characters end(k - 1) + 1 .. end(k) of
//   varNameChars, counted from 1, with end(0) = 0. A column outside 0 .. varCount - 1 is
//   status 3.
// relation: 1 "<=", 2 "=", 3 ">=", 4 minimise, 5 maximise.
// status: 0 done; 1 a text could not grow; 2 a text object could not be pushed for lack
//   of storage; 3 an instruction that cannot be written (its code in ERRINT1); 4 the
//   constraint property could not be read (the library's code stored for error 191);
//   5 the expression is deeper than the unparse stack.
void ILISTTOTEXT(std::int32_t* pool, KSMTYPE* state, const std::int32_t* row,
                 const std::int32_t* list, const double* numbers,
                 const std::int32_t* numberCount, const std::int32_t* first,
                 const std::int32_t* count, std::int64_t* textHandle, std::int32_t* textLength,
                 const std::int32_t* relation, const std::int32_t* varCount,
                 const std::int32_t* varNameEnds, const char* varNameChars,
                 std::int32_t* status);
}
