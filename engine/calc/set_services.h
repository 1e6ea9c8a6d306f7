// The set routines the executor's handlers reach: computing a set on demand, its shape,
// member look-up by name, member names, and the run-time membership changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/ksmtype.h"

namespace calc {

bool setComputed(std::int32_t* pool, KSMTYPE* state, std::int32_t q);
// Computes set q and what it depends on; false when it cannot be computed.
bool computeSet(std::int32_t* pool, KSMTYPE* state, std::int32_t q);
// Parent sets of q (0 for a primitive set), and parent k (q itself when primitive).
std::int32_t parentCount(std::int32_t* pool, KSMTYPE* state, std::int32_t q);
std::int32_t parentSet(std::int32_t* pool, KSMTYPE* state, std::int32_t q, std::int32_t k);
std::int32_t memberCount(std::int32_t* pool, KSMTYPE* state, std::int32_t q);
// Dense derived sets (every combination of the parents) keep no tuple list.
bool denseSet(std::int32_t* pool, KSMTYPE* state, std::int32_t q);
// Word i (1-based) of q's member-tuple list.
std::int32_t tupleWord(std::int32_t* pool, KSMTYPE* state, std::int32_t q, std::int64_t i);
// Position of the member named `name` (upper case) within primitive set q, 0 when absent;
// q = 0 searches every primitive set.
std::int32_t memberByName(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                          std::string_view name);
// Display name of the member of q that index values values[0..d-1] address: 0 done,
// 2 not a member.
std::int32_t memberText(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                        const double* values, const std::int32_t* kinds, std::int32_t n,
                        std::string& out);

// Run-time membership changes with the statuses of the set routines.
std::int32_t addSetMember(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                          std::int32_t* tuple);
std::int32_t emptySet(std::int32_t* pool, KSMTYPE* state, std::int32_t q);
std::int32_t addRangeMembers(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                             std::string_view first, std::string_view second);

}  // namespace calc
