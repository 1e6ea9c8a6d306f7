#include "engine/core/set_members.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/core/set_dependencies.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/generate/thread_count.h"
#include "numerics/page_prefault.h"

namespace {

using settab::get;
using settab::put;

constexpr std::int32_t kFirstPlaces = 100;  // the first store holds NEXTPRIME(100) members
// Below this many slots a team costs more than the clearing it shares.
constexpr std::int32_t kParallelSlots = 1 << 16;
// Below this many members a team costs more than the entering it shares.
constexpr std::int32_t kParallelMembers = 1 << 13;

// Resizes (creates) int32 block h to n words, keeping its contents; false when the pool
// cannot give all of them.
bool resizeInts(std::int32_t* pool, KSMTYPE* state, std::int32_t& h, std::int64_t n) {
    if (n < 1 || n > GROWLIMIT) return false;
    std::int32_t type = BT_INT;
    auto words = static_cast<std::int32_t>(n);
    std::int32_t status = 0;
    SETBLK(&type, &words, pool, state, &h, &status);
    return status == 0;
}

// Resizes the per-set block that table t holds for set q.
bool resizeOwned(std::int32_t* pool, KSMTYPE* state, settab::Table t, std::int32_t q,
                 std::int64_t n) {
    std::int32_t h = get(pool, state, t, q);
    const bool ok = resizeInts(pool, state, h, n);
    put(pool, state, t, q, h);
    return ok;
}

void releaseOwned(std::int32_t* pool, KSMTYPE* state, settab::Table t, std::int32_t q) {
    std::int32_t h = get(pool, state, t, q);
    RLSBLK(state, &h);
    put(pool, state, t, q, 0);
}

std::int32_t nextPrime(std::int64_t n) {
    auto m = static_cast<std::int32_t>(std::min<std::int64_t>(n, GROWLIMIT));
    std::int32_t p = 0;
    NEXTPRIME(&m, &p);
    return p;
}

// Threads write disjoint shares of the slots; the region ends before anything reads them.
void clearSlots(std::int32_t* slots, std::int32_t n, KSMTYPE* state) {
    if (n >= kParallelSlots) {
        const std::int32_t threads = std::max(1, GETNUMTHREADS(state));
#pragma omp parallel for schedule(static) num_threads(threads)
        for (std::int32_t i = 0; i < n; ++i) slots[i] = 0;
    } else {
        std::fill_n(slots, n, 0);
    }
}

std::int32_t hashOf(const std::int32_t* tuple, std::int32_t d, std::int32_t slots) {
    std::int32_t slot = 1;
    HASHILIST(tuple, &d, &slots, &slot);
    return slot;
}

bool sameTuple(const std::int32_t* a, const std::int32_t* b, std::int32_t d) {
    return std::equal(a, a + d, b);
}

// The set's store as addresses, taken when no allocation can intervene.
struct Store {
    std::int32_t* tuples = nullptr;  // member k at tuples[(k-1)*d]
    std::int32_t* slots = nullptr;
    std::int32_t members = 0;        // members whose tuples the store really holds
    std::int32_t slotCount = 0;
    std::int32_t d = 1;
};

Store storeOf(std::int32_t* pool, KSMTYPE* state, std::int32_t q) {
    Store s;
    s.d = settab::dimension(pool, state, q);
    const std::int32_t th = get(pool, state, &KSMTYPE::SETTUPLEBLK, q);
    const std::int32_t sh = get(pool, state, &KSMTYPE::SETSLOTBLK, q);
    const std::int32_t n = std::max(0, settab::count(pool, state, q));
    if (settab::holds(state, th)) {
        s.tuples = blockPtr<std::int32_t>(pool, state, th);
        s.members = static_cast<std::int32_t>(
            std::min<std::int64_t>(n, state->BLKSIZE[th] / s.d));
    }
    const std::int32_t sc = get(pool, state, &KSMTYPE::SETSLOTCNT, q);
    if (settab::holds(state, sh) && sc > 0) {
        s.slots = blockPtr<std::int32_t>(pool, state, sh);
        s.slotCount = static_cast<std::int32_t>(std::min<std::int64_t>(sc, state->BLKSIZE[sh]));
    }
    return s;
}

// Member k goes into the first empty slot of its probe sequence.
void enter(const Store& s, std::int32_t k) {
    const std::int32_t* t = s.tuples + std::int64_t{k - 1} * s.d;
    std::int32_t h = hashOf(t, s.d, s.slotCount) - 1;
    for (std::int32_t i = 0; i < s.slotCount; ++i) {
        if (s.slots[h] == 0) {
            s.slots[h] = k;
            return;
        }
        h = h + 1 == s.slotCount ? 0 : h + 1;
    }
}

// Member k goes where it belongs among members entered in any order before it, starting
// at slot h of its probe sequence: a lower number keeps a slot and a higher one gives it
// up to go on along its own sequence. Every slot then holds the lowest number that
// reaches it, whatever the order, so the table is the one that entering the members one
// by one leaves.
void enterAmong(const Store& s, std::int32_t k, std::int32_t h) {
    for (std::int32_t i = 0; i < s.slotCount; ++i) {
        const std::int32_t e = s.slots[h];
        if (e == 0) {
            s.slots[h] = k;
            return;
        }
        if (e > k) {
            s.slots[h] = k;
            k = e;
        }
        h = h + 1 == s.slotCount ? 0 : h + 1;
    }
}

// A stretch of slots entered by one thread, and the members whose probes ran past its end.
struct SlotRange {
    std::int32_t from = 0, to = 0;
    std::vector<std::int32_t> spilled;  // room held before the region, which may not allocate
    bool full = false;
};

// At most this many members a stretch passes on: in a table a quarter full, a probe leaves
// a stretch only from a cluster at its very end.
constexpr std::size_t kSpillRoom = 256;

// Every member entered on `threads` threads, each clearing and filling a stretch of slots
// of its own: the members' home slots are found side by side, then each thread takes the
// members whose home lies in its stretch, in member order. A member whose probe leaves
// the stretch goes on after the region, among the members the next stretches hold. False,
// with the table to be entered again, when a stretch passes on more than it has room for.
bool enterOnThreads(const Store& s, std::int32_t threads) {
    const auto n = static_cast<std::size_t>(s.members);
    const auto home = std::make_unique_for_overwrite<std::int32_t[]>(n);
    std::vector<SlotRange> ranges(static_cast<std::size_t>(threads));
    for (std::int32_t r = 0; r < threads; ++r) {
        SlotRange& range = ranges[static_cast<std::size_t>(r)];
        range.from = static_cast<std::int32_t>(std::int64_t{s.slotCount} * r / threads);
        range.to = static_cast<std::int32_t>(std::int64_t{s.slotCount} * (r + 1) / threads);
        range.spilled.reserve(kSpillRoom);
    }
#pragma omp parallel num_threads(threads)
    {
#pragma omp for schedule(static)
        for (std::int32_t k = 0; k < s.members; ++k)
            home[static_cast<std::size_t>(k)] = hashOf(s.tuples + std::int64_t{k} * s.d, s.d, s.slotCount) - 1;
#pragma omp for schedule(static)
        for (std::int32_t r = 0; r < threads; ++r) {
            SlotRange& range = ranges[static_cast<std::size_t>(r)];
            std::fill(s.slots + range.from, s.slots + range.to, 0);
            for (std::size_t k = 0; k < n && !range.full; ++k) {
                std::int32_t h = home[k];
                if (h < range.from || h >= range.to) continue;
                while (h < range.to && s.slots[h] != 0) ++h;
                const auto member = static_cast<std::int32_t>(k) + 1;
                if (h < range.to) s.slots[h] = member;
                else if (range.spilled.size() < range.spilled.capacity()) range.spilled.push_back(member);
                else range.full = true;
            }
        }
    }
    for (const SlotRange& range : ranges)
        if (range.full) return false;
    for (const SlotRange& range : ranges)
        for (const std::int32_t k : range.spilled) enterAmong(s, k, range.to == s.slotCount ? 0 : range.to);
    return true;
}

// Doubles the store to a prime number of places with four times as many slots, and
// enters every member again.
bool grow(std::int32_t* pool, KSMTYPE* state, std::int32_t q) {
    ++state->SETHASHREHASH;
    const std::int32_t d = settab::dimension(pool, state, q);
    const std::int64_t cap = get(pool, state, &KSMTYPE::SETTUPLECAP, q);
    const std::int32_t c = nextPrime(std::max<std::int64_t>(2 * cap, kFirstPlaces));
    if (std::int64_t{c} * 4 > GROWLIMIT) return false;
    if (!resizeOwned(pool, state, &KSMTYPE::SETTUPLEBLK, q, std::int64_t{c} * d)) return false;
    put(pool, state, &KSMTYPE::SETTUPLECAP, q, c);
    return hashStoredMembers(pool, state, q);
}

// A set whose members have no slot table (a dense set) is searched member by member.
std::int32_t scan(const Store& s, const std::int32_t* tuple, std::int32_t* out) {
    for (std::int32_t k = 1; k <= s.members; ++k) {
        if (sameTuple(s.tuples + std::int64_t{k - 1} * s.d, tuple, s.d)) {
            *out = k;
            return -1;
        }
    }
    *out = -1;
    return 0;
}

}  // namespace

extern "C" {

std::int32_t SETDIMU(std::int32_t* pool, KSMTYPE* state, std::int32_t* q) {
    return settab::dimension(pool, state, *q);
}

std::int32_t SETHASHINSERT(std::int32_t* pool, KSMTYPE* state, std::int32_t* q,
                           const std::int32_t* tuple, std::int32_t* out) {
    const std::int32_t n = settab::count(pool, state, *q);
    const std::int32_t sc = get(pool, state, &KSMTYPE::SETSLOTCNT, *q);
    if (n <= 0 && sc <= 0) {
        *out = -1;
        return 0;
    }
    ++state->SETHASHLOOKUPS;
    const Store s = storeOf(pool, state, *q);
    if (s.slots == nullptr) return scan(s, tuple, out);
    std::int32_t h = hashOf(tuple, s.d, s.slotCount) - 1;
    for (std::int32_t i = 0; i < s.slotCount; ++i) {
        const std::int32_t e = s.slots[h];
        if (e == 0) {
            *out = h + 1;
            return 0;
        }
        if (e >= 1 && e <= s.members && sameTuple(s.tuples + std::int64_t{e - 1} * s.d, tuple, s.d)) {
            *out = e;
            return -1;
        }
        ++state->SETHASHCOLL;
        h = h + 1 == s.slotCount ? 0 : h + 1;
    }
    *out = -1;
    return 0;
}

void SET_HASH_ADD_MEMBER(std::int32_t* pool, KSMTYPE* state, std::int32_t* q,
                         const std::int32_t* tuple, std::int32_t* status) {
    if (SETEMPTY(pool, state, q) != 0) {
        *status = SETADD_PRIMITIVE;
        return;
    }
    std::int32_t depStatus = 0;
    RESOLVEDEPS(pool, state, q, &depStatus);
    if (depStatus != 0) {
        *status = SETADD_NODEPS;
        return;
    }
    if (CHKMEMBERTUPLE(pool, state, q, tuple) == 0) {
        *status = SETADD_NOTINPARENTS;
        return;
    }
    addMemberFromParents(pool, state, *q, tuple, status);
}

void SETHASHAPPEND(std::int32_t* pool, KSMTYPE* state, std::int32_t* q,
                   const std::int32_t* tuple, std::int32_t* status) {
    if (SETEMPTY(pool, state, q) != 0) {
        *status = SETADD_PRIMITIVE;
        return;
    }
    const std::int32_t d = settab::dimension(pool, state, *q);
    const std::int32_t n = std::max(0, settab::count(pool, state, *q));
    const std::int32_t cap = get(pool, state, &KSMTYPE::SETTUPLECAP, *q);
    if (n >= cap) {
        const std::int64_t c = std::max<std::int64_t>(2 * std::int64_t{cap}, kFirstPlaces);
        if (c > GROWLIMIT ||
            !resizeOwned(pool, state, &KSMTYPE::SETTUPLEBLK, *q, c * d)) {
            *status = SETADD_NOMEMORY;
            return;
        }
        put(pool, state, &KSMTYPE::SETTUPLECAP, *q, static_cast<std::int32_t>(c));
    }
    std::int32_t* tuples =
        blockPtr<std::int32_t>(pool, state, get(pool, state, &KSMTYPE::SETTUPLEBLK, *q));
    std::copy_n(tuple, d, tuples + std::int64_t{n} * d);
    put(pool, state, &KSMTYPE::SETCOUNT, *q, n + 1);
    *status = SETADD_DONE;
}

void SET_HASH_INIT(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* status) {
    for (settab::Table t : {&KSMTYPE::SETTUPLEBLK, &KSMTYPE::SETINSMAP, &KSMTYPE::SETSLOTBLK})
        releaseOwned(pool, state, t, *q);
    for (settab::Table t : {&KSMTYPE::SETINSMAPCAP, &KSMTYPE::SETTUPLECAP, &KSMTYPE::SETSLOTCNT,
                            &KSMTYPE::SETCOUNT})
        put(pool, state, t, *q, 0);
    *status = 1;
    const std::int32_t d = settab::dimension(pool, state, *q);
    const std::int32_t c = nextPrime(kFirstPlaces);
    const std::int32_t slots = nextPrime(std::int64_t{c} * 4);
    if (!resizeOwned(pool, state, &KSMTYPE::SETTUPLEBLK, *q, std::int64_t{c} * d)) return;
    if (!resizeOwned(pool, state, &KSMTYPE::SETINSMAP, *q, c)) return;
    put(pool, state, &KSMTYPE::SETINSMAPCAP, *q, c);
    if (!resizeOwned(pool, state, &KSMTYPE::SETSLOTBLK, *q, slots)) return;
    put(pool, state, &KSMTYPE::SETSLOTCNT, *q, slots);
    put(pool, state, &KSMTYPE::SETTUPLECAP, *q, c);
    clearSlots(blockPtr<std::int32_t>(pool, state, get(pool, state, &KSMTYPE::SETSLOTBLK, *q)),
               slots, state);
    *status = 0;
}

void RLSSETHASH(std::int32_t* pool, KSMTYPE* state) {
    const std::int32_t sets = std::min(state->NUMSETS, state->SETCAP);
    if (settab::holds(state, state->SETTUPLEBLK)) {
        for (std::int32_t q = 1; q <= sets; ++q) {
            releaseOwned(pool, state, &KSMTYPE::SETTUPLEBLK, q);
            releaseOwned(pool, state, &KSMTYPE::SETSLOTBLK, q);
        }
    }
    if (settab::holds(state, state->SETINSMAP)) {
        for (std::int32_t q = 1; q <= sets; ++q) releaseOwned(pool, state, &KSMTYPE::SETINSMAP, q);
    }
    for (settab::Table t : {&KSMTYPE::SETTUPLEBLK, &KSMTYPE::SETSLOTBLK, &KSMTYPE::SETSLOTCNT,
                            &KSMTYPE::SETTUPLECAP, &KSMTYPE::SETCOUNT, &KSMTYPE::SETINSCOUNT,
                            &KSMTYPE::SETINSMAP, &KSMTYPE::SETINSMAPCAP})
        RLSBLK(state, &(state->*t));
}

void SETDUPMSG(std::int32_t* pool, KSMTYPE* state, std::int32_t* q, std::int32_t* k) {
    std::memset(state->ERRTEXT, ' ', KSM_TEXTLEN);
    state->ERRTEXT[KSM_TEXTLEN] = '\0';
    std::int32_t len = KSM_TEXTLEN;
    std::int32_t status = 0;
    SETMEMBERNAME(pool, state, q, k, state->ERRTEXT, &len, &status);
    state->ERRINT1 = len;
    state->ERRINT3 = len;
    state->ERRINT2 = *q;
}

}  // extern "C"

void addMemberFromParents(std::int32_t* pool, KSMTYPE* state, std::int32_t q,
                          const std::int32_t* tuple, std::int32_t* status) {
    const std::int32_t n = std::max(0, settab::count(pool, state, q));
    const std::int32_t cap = get(pool, state, &KSMTYPE::SETTUPLECAP, q);
    const bool noTable = get(pool, state, &KSMTYPE::SETSLOTCNT, q) <= 0;
    if (cap / 2 <= n || noTable) {
        if (!grow(pool, state, q)) {
            *status = SETADD_NOMEMORY;
            return;
        }
    }
    std::int32_t slot = 0;
    if (SETHASHINSERT(pool, state, &q, tuple, &slot) != 0) {
        SETDUPMSG(pool, state, &q, &slot);
        *status = SETADD_DUPLICATE;
        return;
    }
    const Store s = storeOf(pool, state, q);
    if (slot < 1 || slot > s.slotCount || s.tuples == nullptr) {
        *status = SETADD_NOMEMORY;
        return;
    }
    s.slots[slot - 1] = n + 1;
    std::copy_n(tuple, s.d, s.tuples + std::int64_t{n} * s.d);
    put(pool, state, &KSMTYPE::SETCOUNT, q, n + 1);
    *status = SETADD_DONE;
}

bool hashStoredMembers(std::int32_t* pool, KSMTYPE* state, std::int32_t q) {
    const std::int64_t cap = std::max(1, get(pool, state, &KSMTYPE::SETTUPLECAP, q));
    if (cap * 4 > GROWLIMIT) return false;
    const std::int32_t slots = nextPrime(cap * 4);
    if (!resizeOwned(pool, state, &KSMTYPE::SETSLOTBLK, q, slots)) return false;
    put(pool, state, &KSMTYPE::SETSLOTCNT, q, slots);
    const Store s = storeOf(pool, state, q);
    const std::int32_t threads = GETNUMTHREADS(state);
    if (s.members >= kParallelMembers && threads > 1) {
        // A large table is fresh memory the threads clear: on huge pages it takes a fault
        // every 2 MB rather than every 4 KB.
        adviseHugePages(s.slots, static_cast<std::size_t>(s.slotCount) * sizeof(std::int32_t));
        // Short of memory for the homes, the members are entered on this thread.
        try {
            if (enterOnThreads(s, threads)) return true;
        } catch (const std::bad_alloc&) {
        }
    }
    clearSlots(s.slots, s.slotCount, state);
    for (std::int32_t k = 1; k <= s.members; ++k) enter(s, k);
    return true;
}
