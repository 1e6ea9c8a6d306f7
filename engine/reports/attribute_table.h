// Two-dimensional text tables of one attribute's values or of one set's membership.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// Status answers of FMTATTR.
inline constexpr std::int32_t ATTRTABLE_DONE = 0;
inline constexpr std::int32_t ATTRTABLE_TOODEEP = 1;   // more than 48 index positions
inline constexpr std::int32_t ATTRTABLE_TOOWIDE = 2;   // not one column fits the line

extern "C" {
// Writes attribute r of set q (r = 0: "X" for each member) to channel. order[0..D-1]
// gives for each displayed position the set's own index position; the last c displayed
// positions run across the columns. lines := header and row lines written.
void FMTATTR(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* r,
             const std::int32_t* order, std::int32_t* c, OUTCHANNEL* channel,
             std::int32_t* lines, std::int32_t* status);
// Odometer step over tuple[0..n-1] (each 1..counts[i]), last position fastest; false when
// every position rolled over.
bool NEXTTUPLE(std::int32_t* tuple, const std::int32_t* counts, std::int32_t* n);
// k odometer steps at once; false when the result runs past the last tuple.
bool ADVTUPLE(std::int32_t* tuple, const std::int32_t* counts, std::int32_t* n,
              std::int32_t* k);
// Length of the longest member name of set p (0 for an empty set).
std::int32_t SETNAMEWIDTH(std::int32_t* pool, KSMTYPE* state, std::int32_t* p);
// Width of the widest value of attribute r over the members of set q.
std::int32_t ATTRVALWIDTH(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* r);
}
