/*
 * Answers questions about sets and passes membership changes on to the core set routines. Those
 * routines take their arguments by address, so the wrappers copy scalars into locals and hand back
 * the status or position left there. Set shape and member counts come straight from the set
 * tables. Nothing here raises a run error or refreshes an execution context: callers such as the
 * @INSERT handler translate the status and rebase after a change.
 */
#include "engine/calc/set_services.h"

#include <algorithm>
#include <array>

#include "engine/core/member_ranges.h"
#include "engine/core/pool.h"
#include "engine/core/set_dependencies.h"
#include "engine/core/set_members.h"
#include "engine/core/set_tables.h"
#include "engine/eval/evaluator_support.h"
#include "engine/messages/message_format.h"

namespace calc {

// The isSet test comes first so that a number that is no set never reaches the table look-up.
bool setComputed(std::int32_t* pool, KSMTYPE* state, std::int32_t q) {
    return settab::isSet(state, q) && settab::get(pool, state, &KSMTYPE::SETREADY, q) >= 1;
}

bool computeSet(std::int32_t* pool, KSMTYPE* state, std::int32_t q) {
    if (!settab::isSet(state, q)) return false;
    if (setComputed(pool, state, q)) return true;
    std::int32_t set = q, status = 0;
    RESOLVEOBJ(pool, state, &set, &status);
    // A zero status is not enough; the set must also have been marked ready.
    return status == 0 && setComputed(pool, state, q);
}

std::int32_t parentCount(std::int32_t* pool, KSMTYPE* state, std::int32_t q) {
    return settab::positions(pool, state, q);
}

std::int32_t parentSet(std::int32_t* pool, KSMTYPE* state, std::int32_t q, std::int32_t k) {
    return settab::positionSet(pool, state, q, k);
}

std::int32_t memberCount(std::int32_t* pool, KSMTYPE* state, std::int32_t q) {
    return settab::count(pool, state, q);
}

bool denseSet(std::int32_t* pool, KSMTYPE* state, std::int32_t q) {
    // A primitive set is never dense, whatever its kind value.
    return parentCount(pool, state, q) > 0 && settab::get(pool, state, &KSMTYPE::SETKIND, q) < 0;
}

std::int32_t tupleWord(std::int32_t* pool, KSMTYPE* state, std::int32_t q, std::int64_t i) {
    return settab::word(pool, state, settab::get(pool, state, &KSMTYPE::SETTUPLEBLK, q), i);
}

std::int32_t memberByName(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                          std::string_view name) {
    // Names that are empty or longer than 64 characters count as absent without a search.
    if (name.empty() || name.size() > 64) return 0;
    // A negative set number becomes 0 and so searches every primitive set.
    std::int32_t len = static_cast<std::int32_t>(name.size()), set = std::max(q, 0), pos = 0;
    FINDMEMBER(pool, state, name.data(), &len, &set, &pos);
    return pos;
}

std::int32_t memberText(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                        const double* values, const std::int32_t* kinds, std::int32_t n,
                        std::string& out) {
    std::int32_t zero = 0, mode = 0, depth = n, pos = 0, set = q;
    MEMBERPOS(pool, state, &zero, &set, &mode, values, kinds, &depth, &pos);
    if (pos < 1) return 2;
    const std::int32_t d = parentCount(pool, state, q);
    out.clear();
    if (d == 0) {
        // For a primitive set MEMBERPOS already gives the member's global entry.
        out = settab::memberName(pool, state, pos);
        return 0;
    }
    // Derived: the position of the member's first tuple word.
    std::int32_t member = (pos + d - 1) / d, dim = 0;
    std::array<std::int32_t, settab::MAXDIM + 16> tuple{};
    SETTUPLE(pool, state, &set, &member, &dim, tuple.data());
    if (dim < 1) return 2;
    for (std::int32_t j = 1; j <= dim; ++j) {
        const std::int32_t parent = parentSet(pool, state, q, j);
        if (j > 1) out += ',';
        // The tuple holds positions within each parent, while memberName wants a global entry: a
        // parent starting at 11 with position 3 gives entry 13.
        out += settab::memberName(
            pool, state, settab::get(pool, state, &KSMTYPE::SETMEMBERSTART, parent) + tuple[j - 1] - 1);
    }
    return 0;
}

std::int32_t addSetMember(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                          std::int32_t* tuple) {
    std::int32_t set = q, status = 0;
    SET_HASH_ADD_MEMBER(pool, state, &set, tuple, &status);
    return status;
}

std::int32_t emptySet(std::int32_t* pool, KSMTYPE* state, std::int32_t q) {
    std::int32_t set = q, status = 0;
    NULLSETOP(pool, state, &set, &status);
    return status;
}

std::int32_t addRangeMembers(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                             std::string_view first, std::string_view second) {
    // The views need not end in NUL, so the texts are copied into strings before their pointers
    // are passed on.
    std::string a(first), b(second);
    std::int32_t set = q, stored = 0, la = static_cast<std::int32_t>(a.size()),
                 lb = static_cast<std::int32_t>(b.size()), status = 0;
    ADDRANGEMEMBERS(pool, state, &set, &stored, a.c_str(), &la, b.data(), &lb, &status);
    return status;
}

}  // namespace calc
