// Set members given in the model text (SETS member lists and DATA statements): ranges
// expanded into names, and the names stored as a set's members.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ksmtype.h"

namespace members {

inline constexpr std::int32_t RANGE_STATUS_INVALID = 1;
inline constexpr std::int32_t RANGE_STATUS_TOOLARGE = 2;

// Appends the members after `first` up to `last` of the range first..last; `first` itself
// is expected to be in `names` already. 0, or a RANGE_STATUS_* value: TOOLARGE, before
// anything is expanded, for a range of more members than the pool has room for.
std::int32_t expandRange(const KSMTYPE* state, const std::string& first, const std::string& last,
                         std::vector<std::string>& names);

// How a failed store is reported: the compiler status for a member outside its parent
// differs between a SETS list (149) and a DATA statement (29).
struct StoreStatuses {
    std::int32_t notInParent;
};

// Stores `names` as the members of set q, which must have none yet: one name per member
// of a primitive set, one per index position of a derived set. Returns 0 or the compiler
// status, with the message fields set (a member given twice names it and the set).
std::int32_t loadMembers(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                         const std::vector<std::string>& names, StoreStatuses statuses);

// Names a primitive set's members "1", "2", ... "n" and computes the set.
std::int32_t numberSet(std::int32_t* pool, KSMTYPE* state, std::int32_t q, std::int32_t n);

}  // namespace members
