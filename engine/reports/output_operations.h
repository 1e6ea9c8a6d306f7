// The output requests of data and calc sections, carried out after a solve.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// Performs the requests 1..OUTREQCOUNT in order; the first failure stops the run (its
// message, then message 134). Status 0, or the failing request's status.
void OUTPUTOPS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status);
// The number of names in the name list at word *p of OUTREQWORDS.
std::int32_t REQNAMECOUNT(std::int32_t* pool, KSMTYPE* state, std::int32_t* p);
// The first line feed among characters *from..*to (1-based) of character block *block;
// *to + 1 when there is none.
std::int32_t FINDLF(std::int32_t* pool, KSMTYPE* state, std::int32_t* block, std::int32_t* from,
                    std::int32_t* to);
}
