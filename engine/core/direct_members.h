// Member numbers of stored (hashed) derived sets by direct address: for a set whose
// positions' primitive sets span not many more combinations than it has members, a table
// over every combination holds the member number or 0. Generation reads members by their
// index values for every term; the table answers with one read where the hash probes
// and compares, and answers an absent tuple at once.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// Tables for the stored sets computed when it is made, kept in SETDIRECT until it goes.
// The sets must not change members meanwhile (a generation does not change them).
class DirectMembers {
public:
    DirectMembers(std::int32_t* pool, KSMTYPE* state);
    ~DirectMembers();
    DirectMembers(const DirectMembers&) = delete;
    DirectMembers& operator=(const DirectMembers&) = delete;

private:
    std::int32_t* pool_;
    KSMTYPE* state_;
};

// The member number of set q (k positions) at the index values tuple[0..k-1], 0 for none;
// -1 when q has no table, and the caller looks the tuple up as before.
std::int32_t directMember(std::int32_t* pool, const KSMTYPE* state, std::int32_t q, std::int32_t k,
                          const std::int64_t* tuple);

// No table answers: directSlot's caller finds the element as before.
inline constexpr std::int32_t DIRECT_NONE = -2147483647 - 1;

// The scalar variable of attribute e (e >= 1) of the member of set q at the last k of the
// index values values[0..depth-1] (k the set's positions), as MEMBERPOS gives it, or -1
// when there is no such member; DIRECT_NONE when q has no table.
std::int32_t directSlot(std::int32_t* pool, const KSMTYPE* state, std::int32_t q, std::int32_t e,
                        const double* values, std::int32_t depth);
