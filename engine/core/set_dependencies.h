// Derived sets computed on first use, dependencies first; emptying a set at run time; and
// the small set utilities the compiler, the evaluators and the reports share.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// Statuses of NULLSETOP beside those of the steps it runs.
inline constexpr std::int32_t NULLSET_NOTDERIVED = 3;
inline constexpr std::int32_t NULLSET_TOOMANY = 4;

extern "C" {
// True (-1) when set q has no index positions, that is, q is a primitive set.
std::int32_t SETEMPTY(std::int32_t* pool, KSMTYPE* state, std::int32_t* q);
// Computes set q and every set it depends on; status 0, or 1 once the message is printed.
void RESOLVEOBJ(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* status);
// RESOLVEOBJ for each direct parent of q; at the first failure ERRINT2 = that parent and
// status 1.
void RESOLVEDEPS(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* status);
// True (-1) when the tuple addresses existing members of q's parents (of q itself when q
// is primitive).
std::int32_t CHKMEMBERTUPLE(std::int32_t* pool, KSMTYPE* state, std::int32_t* q,
                            const std::int32_t* tuple);
// Display name of member k of set q: NAME, or (N1,N2,...) for two or more positions. len
// in: room of text, out: characters written; status 1 with len 0 for no such member.
void SETMEMBERNAME(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* k,
                   char* text, std::int32_t* len, std::int32_t* status);
// Finds a primitive member by name (namelen characters, at most 64): q > 0 searches set q,
// q <= 0 every set in order. pos = its position in its set, 0 when not found; q given as 0
// receives the set that holds it.
void FINDMEMBER(std::int32_t* pool, KSMTYPE* state, const char* name, std::int32_t* namelen,
                std::int32_t* q, std::int32_t* pos);
// Makes the first n names of name block h valid member names (upper case, A-Z 0-9 _; with
// flags bit 0 a leading digit gets "_" in front). empty = -1 when a name is all blank;
// changed = names rewritten.
void CLEANNAMES(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int32_t* n,
                std::int32_t* flags, std::int32_t* empty, std::int32_t* changed);
// Removes every member of derived set q and marks the sets that depend on it for
// recomputation; status 0, NULLSET_NOTDERIVED, NULLSET_TOOMANY or a failing step's status.
void NULLSETOP(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* status);
}
