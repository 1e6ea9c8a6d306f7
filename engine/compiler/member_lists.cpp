/*
 * Turns names from the model text into the stored members of a set. expandRange appends the names
 * of a range to a list, and loadMembers takes such a list, checks it, copies it into a temporary
 * pool block and hands that block to LOADSETMEMBERS, whose status it translates into a compiler
 * status. numberSet builds its own list and goes the same way. The pool and the state are shared
 * by these steps, and error details travel in the state's ERR fields.
 */
#include "engine/compiler/member_lists.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string_view>

#include "engine/core/member_ranges.h"
#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/datalinks/value_stores.h"

namespace members {

namespace {

// Compiler statuses.
constexpr std::int32_t kNoMemory = 41;
constexpr std::int32_t kTupleWidth = 30;
constexpr std::int32_t kSetTwice = 144;
// Also stands for a LOADSETMEMBERS status that has no case of its own in loadMembers.
constexpr std::int32_t kSetMemory = 167;
constexpr std::int32_t kDuplicate = 305;

// A name block of 64-character slots holding `names`; released on leaving scope.
class NameBlock {
public:
    NameBlock(std::int32_t* pool, KSMTYPE* state) : state_(state), pool_(pool) {}
    ~NameBlock() { RLSBLK(state_, &handle_); }
    // A copy would hold the same handle, and the block would be released twice.
    NameBlock(const NameBlock&) = delete;
    NameBlock& operator=(const NameBlock&) = delete;

    bool fill(const std::vector<std::string>& names) {
        // A slot is 16 words, so 3 names take 48; the minimum of 16 gives an empty list a block
        // too.
        const std::int64_t words = std::max<std::int64_t>(16, 16 * static_cast<std::int64_t>(names.size()));
        if (words > GROWLIMIT) return false;
        std::int32_t type = BT_INT;
        auto n = static_cast<std::int32_t>(words);
        std::int32_t status = 0;
        SETBLK(&type, &n, pool_, state_, &handle_, &status);
        if (status != 0) return false;
        char* p = blockPtr<char>(pool_, state_, handle_);
        // Blanks pad the short names, which are copied without a terminator; a name longer than
        // the slot is cut to its width.
        std::memset(p, ' ', static_cast<std::size_t>(words) * 4);
        for (std::size_t i = 0; i < names.size(); ++i)
            std::memcpy(p + i * NAMEWIDTH, names[i].data(),
                        std::min<std::size_t>(names[i].size(), NAMEWIDTH));
        return true;
    }
    std::int32_t& handle() { return handle_; }

private:
    KSMTYPE* state_;
    std::int32_t* pool_;
    std::int32_t handle_ = 0;
};

void duplicateMessage(KSMTYPE* state, std::int32_t q, const std::string& name) {
    const std::size_t n = std::min<std::size_t>(name.size(), KSM_TEXTLEN);
    std::memcpy(state->ERRTEXT, name.data(), n);
    state->ERRTEXT[n] = '\0';
    state->ERRINT1 = state->ERRINT3 = static_cast<std::int32_t>(n);
    state->ERRINT2 = q;
}

// The first name that an earlier one repeats, null when all differ: an open table of
// positions at most half full, without a node or a copy per name.
const std::string* firstRepeated(const std::vector<std::string>& names) {
    // The size stays a power of two so that size - 1 works as a mask: 10 names give 32 slots. At
    // least half the slots stay empty, which guarantees that a probe for a new name ends.
    std::size_t size = 16;
    while (size < 2 * names.size()) size *= 2;
    std::vector<std::uint32_t> slots(size, 0);
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = names[i];
        for (std::size_t h = hash(name) & (size - 1);; h = (h + 1) & (size - 1)) {
            if (slots[h] == 0) {
                // Positions are stored plus one because 0 marks an empty slot.
                slots[h] = static_cast<std::uint32_t>(i + 1);
                break;
            }
            // The result points at the later of the two equal names: for A, B, A it is the third.
            if (names[slots[h] - 1] == name) return &names[i];
        }
    }
    return nullptr;
}

// Grows the member names' store and hash table once to the sizes that entering n more
// names one by one would reach, each growth where that entry would make it: the same
// tables, without the copies and rebuilds on the way. Where the pool is short, the
// entries grow them as they go.
void reserveMemberNames(std::int32_t* pool, KSMTYPE* state, std::int64_t n) {
    if (n < 1) return;
    const std::int64_t used = std::max(state->MEMBERCOUNT, 0);
    const std::int64_t last = used + n - 1;  // the last count an entry finds
    std::int64_t cap = state->MEMBERNAMECAP;
    // Jumps from one growth to the next instead of counting every entry. From an empty store with
    // 200 names to enter, the capacity becomes 64 at count 0, 128 at count 64 and 256 at count
    // 128; the next growth would come at 256, past the last count of 199.
    for (std::int64_t u = used; u <= last;) {
        if (state->MEMBERNAMES >= 1 || u > used) {
            u = std::max(u, cap);
            if (u > last) break;
        }
        cap = std::max<std::int64_t>({64, 2 * cap, u + 1});
        ++u;
    }
    std::int64_t size = state->MEMBERHASHSIZE;
    for (std::int64_t u = used; u <= last;) {
        if (state->MEMBERHASH >= 1 || u > used) {
            // The table grows once the count reaches half its size, so a size of 67 lasts until
            // count 33.
            u = std::max(u, size / 2);
            if (u > last) break;
        }
        auto wanted = static_cast<std::int32_t>(
            std::min<std::int64_t>(std::max<std::int64_t>(64, 2 * size), std::numeric_limits<std::int32_t>::max() / 2));
        std::int32_t prime = 0;
        NEXTPRIME(&wanted, &prime);
        size = prime;
        ++u;
    }
    const std::int64_t words = (cap - std::max(state->MEMBERNAMECAP, 0)) * NAMESLOTWORDS * 2 + 2 * size;
    // Giving up here changes nothing in the state, and no status is returned, since the
    // reservation is only a saving of work.
    if (words > std::max<std::int64_t>(state->FREEWORDS, 0) / 2 || cap * NAMESLOTWORDS > GROWLIMIT) return;
    if (cap > state->MEMBERNAMECAP || state->MEMBERNAMES < 1) {
        std::int32_t type = BT_INT8, slots = static_cast<std::int32_t>(cap * NAMESLOTWORDS), status = 0;
        SETBLK(&type, &slots, pool, state, &state->MEMBERNAMES, &status);
        if (status != BLK_DONE) return;
        // The capacity is raised only after the block has grown, so it never promises slots that
        // were not obtained.
        state->MEMBERNAMECAP = static_cast<std::int32_t>(cap);
    }
    if (size > state->MEMBERHASHSIZE || state->MEMBERHASH < 1) {
        auto minSize = static_cast<std::int32_t>(size), count = state->MEMBERCOUNT, status = 0;
        HASHGROW(pool, state, &state->MEMBERHASH, &state->MEMBERHASHSIZE, &minSize, &state->MEMBERNAMES,
                 &count, &status);
    }
}

}  // namespace

std::int32_t expandRange(const KSMTYPE* state, const std::string& first, const std::string& last,
                         std::vector<std::string>& names) {
    std::string a = first, b = last;
    a.push_back('\0');
    b.push_back('\0');
    const std::int32_t bytes = RANGESIZE(a.data(), b.data());
    // Tested ahead of the general check for negative results, so that a range that is too large
    // keeps its own status.
    if (bytes == RANGE_TOOLARGE) return RANGE_STATUS_TOOLARGE;
    // Every member takes a 64-character slot of the pool: a range the pool cannot hold is
    // refused before its names take the machine's memory.
    const std::int64_t slotWords = NAMEWIDTH / 4;
    // With 1600 free words and 16 words a slot, 100 members pass and 101 are refused.
    if (bytes >= 0 && rangeMemberCount(a.data(), b.data()) > std::max<std::int64_t>(state->FREEWORDS, 0) / slotWords)
        return RANGE_STATUS_TOOLARGE;
    if (bytes < 0) return RANGE_STATUS_INVALID;
    std::string out(static_cast<std::size_t>(bytes) + 1, '\0');
    const std::int32_t count = RANGEEXPAND(a.data(), b.data(), out.data());
    const char* m = out.data();
    // The expansion is a row of null-terminated names, so each step skips one name and its
    // terminator. The first is passed over because the caller has it already: A1, A2, A3 appends
    // A2 and A3. When a name is too wide, those appended before it remain in the list.
    for (std::int32_t k = 1; k <= count; ++k, m += std::strlen(m) + 1) {
        if (std::strlen(m) > static_cast<std::size_t>(NAMEWIDTH)) return RANGE_STATUS_INVALID;
        if (k > 1) names.emplace_back(m);
    }
    return 0;
}

std::int32_t loadMembers(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                         const std::vector<std::string>& names, StoreStatuses statuses) {
    if (settab::count(pool, state, q) > 0) return kSetTwice;
    if (settab::primitive(pool, state, q)) {
        // The member store does not look for a primitive member given twice.
        if (const std::string* twice = firstRepeated(names)) {
            duplicateMessage(state, q, *twice);
            return kDuplicate;
        }
    }
    NameBlock block(pool, state);
    if (!block.fill(names)) return kNoMemory;
    // Only a primitive set that is not yet ready gets the reservation; for others the call goes
    // straight to the store.
    if (settab::primitive(pool, state, q) && settab::get(pool, state, &KSMTYPE::SETREADY, q) < 1)
        reserveMemberNames(pool, state, static_cast<std::int64_t>(names.size()));
    std::int32_t set = q, first = 1, status = 0;
    auto n = static_cast<std::int32_t>(names.size());
    // The block is needed only during this call and is released on every return below by its
    // destructor.
    LOADSETMEMBERS(pool, state, &set, &block.handle(), &first, &n, &status);
    switch (status) {
    case 0:
        return 0;
    case 2:
        return kSetTwice;
    case 3:
        return kTupleWidth;
    case 4:
        // The one status the caller chooses, as it depends on the kind of statement being
        // compiled.
        return statuses.notInParent;
    case 6:
        state->ERRINT2 = q;
        return kDuplicate;
    default:
        state->ERRINT2 = q;
        return kSetMemory;
    }
}

std::int32_t numberSet(std::int32_t* pool, KSMTYPE* state, std::int32_t q, std::int32_t n) {
    std::vector<std::string> names;
    // A negative n is raised to 0 because the cast would otherwise turn it into a huge size; the
    // loop then adds nothing and an empty list is loaded.
    names.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (std::int32_t k = 1; k <= n; ++k) names.push_back(std::to_string(k));
    return loadMembers(pool, state, q, names, {kSetMemory});
}

}  // namespace members
