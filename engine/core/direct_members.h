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
