// The member store of derived sets: per set its members as index tuples (one primitive
// member position per index position) in insertion order, with an open hash table over
// them that finds a tuple's member number and refuses a tuple that is already a member.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// Statuses of SET_HASH_ADD_MEMBER and SETHASHAPPEND.
inline constexpr std::int32_t SETADD_DONE = 0;
inline constexpr std::int32_t SETADD_NOMEMORY = 1;
inline constexpr std::int32_t SETADD_DUPLICATE = 2;
inline constexpr std::int32_t SETADD_NODEPS = 3;       // a parent could not be computed
inline constexpr std::int32_t SETADD_NOTINPARENTS = 4;
inline constexpr std::int32_t SETADD_PRIMITIVE = 5;

extern "C" {
// Number of index positions of set q, at least 1; q is not checked.
std::int32_t SETDIMU(std::int32_t* pool, KSMTYPE* state, std::int32_t* q);
// Empties set q and gives it a store of 101 members, an insertion map of 101 entries and
// 409 empty slots; status 0, or 1 when memory runs out.
void SET_HASH_INIT(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* status);
// Admits tuple[0..D-1] as the next member of derived set q; status as SETADD_*. A refused
// duplicate leaves its display name in the message fields (SETDUPMSG).
void SET_HASH_ADD_MEMBER(std::int32_t* pool, KSMTYPE* state, std::int32_t* q,
                         const std::int32_t* tuple, std::int32_t* status);
// True (-1) when the tuple is a member of q, out = its member number; else false (0) with
// out = the empty slot where it belongs, or -1. Adds nothing.
std::int32_t SETHASHINSERT(std::int32_t* pool, KSMTYPE* state, std::int32_t* q,
                           const std::int32_t* tuple, std::int32_t* out);
// Appends the tuple as the next member without any test and without the hash.
void SETHASHAPPEND(std::int32_t* pool, KSMTYPE* state, std::int32_t* q,
                   const std::int32_t* tuple, std::int32_t* status);
// Releases every set's tuple store, slot table and insertion map, then the per-set arrays
// SETTUPLEBLK, SETSLOTBLK, SETSLOTCNT, SETTUPLECAP, SETCOUNT, SETINSCOUNT, SETINSMAP and
// SETINSMAPCAP.
void RLSSETHASH(std::int32_t* pool, KSMTYPE* state);
// Message fields for a refused duplicate: ERRTEXT = display name of member k of set q,
// ERRINT1 = ERRINT3 = its length, ERRINT2 = q.
void SETDUPMSG(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* k);
}

// SET_HASH_ADD_MEMBER for derived set q and a tuple made of members of q's parents, all of
// them computed and primitive or holding every combination: the parent checks would pass.
void addMemberFromParents(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                          const std::int32_t* tuple, std::int32_t* status);
// Gives derived set q, whose store holds distinct members, a slot table four times its
// places and enters every member, in member order; false when memory runs out.
bool hashStoredMembers(std::int32_t* pool, KSMTYPE* state, std::int32_t q);
