// Small routines over the state block: a free list of integer slots, default names, the
// interrupt test of long solver runs, the marks that keep a variable from being
// substituted out, and a generated row's position in the solver's row order.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// out := the list head (0: empty); a slot taken has its link cleared.
void FREEPOP(KSMTYPE* state, std::int32_t* out, std::int32_t* links);
void FREEPUSH(KSMTYPE* state, std::int32_t* i, std::int32_t* links);
// name := prefix (up to its NUL, at most prefixLen characters), zeros, the digits of q and
// a NUL; the zeros make the name width characters long.
void PADNUMNAME(KSMTYPE* state, const char* prefix, std::int32_t* prefixLen,
                std::int32_t* width, std::int32_t* q, char* name);
// -1 (stop) or 0 (go on), in the form of a solver progress callback; the first two
// arguments are not read.
std::int32_t EVALINTERRUPT(void* spare1, void* spare2, KSMTYPE* state);
// -1 when engine variable i carries a mark that keeps it in the model, else 0.
std::int32_t KEEPVARTEST(std::int32_t* pool, KSMTYPE* state, std::int32_t* i);
// Position of engine row r in the solver's row order, or -1 when it was not generated.
std::int32_t ROWORDERPOS(std::int32_t* pool, KSMTYPE* state, std::int32_t* r);
}
