/*
 * Searches the sets of a compiled model for a member that occurs twice and shows an error message
 * for the first one found. The scan takes the sets in order and gives a shared search each
 * member's identity as bytes: its name in a primitive set, its index tuple in a derived one. The
 * scan ends at the first set with a repeat, so a call reports at most one duplicate. Running out
 * of memory during the search shows message 0 and also returns -1.
 */
#include "engine/compiler/set_member_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/set_dependencies.h"
#include "engine/core/set_tables.h"
#include "engine/messages/errmsh.h"

namespace {

constexpr std::int32_t kDuplicateMember = 315;
constexpr std::int32_t kRangeKind = -2;

struct TupleHash {
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

// The earliest member that occurs again later in the set, 0 when none does; `key` gives
// member k's identity as bytes.
template <class Key>
std::int32_t firstRepeated(std::int32_t count, Key key) {
    std::unordered_set<std::string, TupleHash> later;
    std::int32_t found = 0;
    // Going down from the last member makes the final write to found the smallest repeated
    // position. Keys A, B, A, B insert at k = 4 and 3, then give found = 2 and at last 1.
    for (std::int32_t k = count; k >= 1; --k) {
        if (!later.insert(key(k)).second) found = k;
    }
    return found;
}

bool report(std::int32_t* pool, KSMTYPE* state, std::int32_t q, std::int32_t k) {
    std::memset(state->ERRTEXT, ' ', KSM_TEXTLEN);
    state->ERRTEXT[KSM_TEXTLEN] = '\0';
    std::int32_t len = KSM_TEXTLEN;
    std::int32_t status = 0;
    SETMEMBERNAME(pool, state, &q, &k, state->ERRTEXT, &len, &status);
    state->ERRINT1 = len;
    state->ERRINT3 = len;
    state->ERRINT2 = q;
    std::int32_t number = kDuplicateMember;
    ERRMSH(pool, state, &number);
    return true;
}

bool check(std::int32_t* pool, KSMTYPE* state, std::int32_t flags) {
    for (std::int32_t q = 1; q <= std::min(state->NUMSETS, state->SETCAP); ++q) {
        const std::int32_t kind = settab::get(pool, state, &KSMTYPE::SETKIND, q);
        const std::int32_t count = settab::count(pool, state, q);
        // Fewer than two members cannot repeat, so the set's names and tuples are not read.
        if (count < 2) continue;
        std::int32_t k = 0;
        if (settab::primitive(pool, state, q)) {
            if (kind == kRangeKind) continue;
            const std::int32_t first = settab::get(pool, state, &KSMTYPE::SETMEMBERSTART, q);
            k = firstRepeated(count, [&](std::int32_t m) {
                return std::string(settab::memberName(pool, state, first + m - 1));
            });
        } else {
            // Dense sets hold every combination once by construction; stored tuples are
            // in insertion order, so duplicates need not be neighbours.
            if ((flags & 1) != 0 || kind < 0) continue;
            const std::int32_t d = settab::dimension(pool, state, q);
            std::vector<std::int32_t> tuple(static_cast<std::size_t>(d));
            k = firstRepeated(count, [&](std::int32_t m) {
                settab::memberTuple(pool, state, q, m, tuple.data());
                // The tuple's raw integers form the key, so two members match just when all d
                // indices agree. The string copies them, which lets the next member reuse the
                // buffer.
                return std::string(reinterpret_cast<const char*>(tuple.data()),
                                   tuple.size() * sizeof(std::int32_t));
            });
        }
        if (k > 0) return report(pool, state, q, k);
    }
    return false;
}

}  // namespace

extern "C" std::int32_t CHECKSETMEMBERS(std::int32_t* pool, KSMTYPE* state, std::int32_t* flags) {
    try {
        return check(pool, state, *flags) ? -1 : 0;
    } catch (const std::bad_alloc&) {
        std::int32_t number = 0;
        ERRMSH(pool, state, &number);
        return -1;
    }
}
