// Routines the interpreters of the instruction code share: addressing a set member or an
// attribute element from index values, finding the generated row of a model row,
// comparing texts, and the deferred-error records of the expression evaluator.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// Answers of MEMBERPOS that are not positions.
inline constexpr std::int32_t MEMBER_NOSET = 0;
inline constexpr std::int32_t MEMBER_ABSENT = -1;
inline constexpr std::int32_t MEMBER_BADKIND = -2;

// The scalar variable of attribute ordinal e (>= 1) of member p of set q, as MEMBERPOS
// gives it once it has found p: for an interpreter that knows p from its open loop.
std::int32_t memberSlot(std::int32_t* pool, KSMTYPE* state, std::int32_t q, std::int64_t p,
                        std::int32_t e);

extern "C" {
// The top max(1, dimension of q) entries of a value stack (values[0..depth-1], kinds
// alike; entry depth is the top) address a member of set q. e > 0: pos = the scalar
// variable of attribute ordinal e of that member; e <= 0: its first entry in the tuple
// list (derived q) or its global member position (primitive q). Answers below 1 are
// MEMBER_NOSET, MEMBER_ABSENT, MEMBER_BADKIND (mode 1 and a kind >= 0).
void MEMBERPOS(std::int32_t* pool, KSMTYPE* state, std::int32_t* e, std::int32_t* q,
               std::int32_t* mode, const double* values, const std::int32_t* kinds,
               std::int32_t* depth, std::int32_t* pos);
// g := the generated row of model row r whose index sets are sets[0..d-1] and whose index
// values are values[last-d .. last-1] (truncated), d = ROWNIDX(r); 0 when there is none.
void FINDGENROW(std::int32_t* pool, KSMTYPE* state, std::int32_t* r, const std::int32_t* sets,
                const double* values, std::int32_t* last, std::int32_t* g);
// -1, 0 or 1 for the NUL-terminated texts of character blocks h1 and h2: case is ignored,
// "%" matches any one character and "*" the rest.
std::int32_t TEXTCOMPARE(std::int32_t* pool, KSMTYPE* state, std::int32_t* h1, std::int32_t* h2);
// Characters before the NUL of character block h.
std::int32_t BLKSTRLEN(std::int32_t* pool, KSMTYPE* state, std::int32_t* h);
// Appends a deferred-error record (the status, ERRINT1..ERRINT4, LINEMARK, ERRREAL1..5 and
// the severity) to the blocks hi (int32) and hd (double), growing them as needed, and
// writes its number into recField[depth-1]. Returns 1, or 0 when the blocks cannot grow.
std::int32_t EVALERRSAVE(std::int32_t* pool, KSMTYPE* state, std::int32_t* status,
                         std::int32_t* hi, std::int32_t* hd, std::int32_t* count,
                         std::int32_t* cap, std::int32_t* recField, std::int32_t* depth,
                         double* severity);
// Restores record recField[depth-1] into status and the message arguments; out := its
// severity as an integer.
void EVALERRLOAD(std::int32_t* pool, KSMTYPE* state, std::int32_t* status, std::int32_t* hi,
                 std::int32_t* hd, const std::int32_t* recField, std::int32_t* depth,
                 std::int32_t* out);
// Name i of the scalars (GTSCLR) or of the named rows (GTROWN) into name (64 characters at
// least); len := its length, 0 for no such name (name then unchanged).
void GTSCLR(std::int32_t* pool, KSMTYPE* state, std::int32_t* i, char* name,
            std::int32_t* namelen, std::int32_t* len);
void GTROWN(std::int32_t* pool, KSMTYPE* state, std::int32_t* i, char* name,
            std::int32_t* namelen, std::int32_t* len);
double ABSPLUS1(double* x, double* out);
}
