// The row linearity evaluator: runs a generated row's set-level code symbolically to tell
// whether the row can be solved for one variable.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// Kinds of the symbolic value stack.
inline constexpr std::int32_t SK_TEXT = 0;
inline constexpr std::int32_t SK_KNOWN = 1;
inline constexpr std::int32_t SK_UNKNOWN = 2;
inline constexpr std::int32_t SK_LINEAR = 3;
inline constexpr std::int32_t SK_MIXED = 4;
inline constexpr std::int32_t SK_NONLINEAR = 5;
inline constexpr std::int32_t SK_UNDEFINED = 6;

// Results of EVALROW.
inline constexpr std::int32_t ROWCLASS_SOLVABLE = 0;   // linear in the target
inline constexpr std::int32_t ROWCLASS_MIXED = 1;      // also depends on an unknown
inline constexpr std::int32_t ROWCLASS_FAILED = 2;
inline constexpr std::int32_t ROWCLASS_NONLINEAR = 3;
inline constexpr std::int32_t ROWCLASS_FREE = 4;       // does not depend on the target
inline constexpr std::int32_t ROWCLASS_UNDEFINED = 5;  // ERRINT1, ERRINT3 = word behind ENDROW
inline constexpr std::int32_t ROWCLASS_INTERNAL = 9999;  // invalid code or corrupt stack

extern "C" {
// Classifies generated row *r against target variable *t, running code (1-based, the data
// of CODEBLOCK) from ROWCODESTART(r).
void EVALROW(std::int32_t* pool, KSMTYPE* state, std::int32_t* r, std::int32_t* t,
             const std::int32_t* code, std::int32_t* result);
// The combined kind of the top *n entries of kinds[0..depth-1]; flag := -1 when it lies in
// 3..5, else 0. An entry outside 0..6 gives ROWCLASS_INTERNAL after the message.
std::int32_t CHKSTACK(std::int32_t* n, const std::int32_t* kinds, std::int32_t* depth,
                      std::int32_t* maxkind, std::int32_t* minkind, std::int32_t* flag);
}
