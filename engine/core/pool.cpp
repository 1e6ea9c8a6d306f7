/*
 * Manages variable-size blocks inside one array of 4-byte words and gives callers integer handles,
 * so that blocks can move while their handles stay valid. The tables BLKSTART, BLKSIZE, BLKNEXT
 * and BLKPREV chain the blocks in address order between two empty sentinels, and the free space is
 * the gaps between neighbours. INTMEM must build this chain before anything else runs. GETBLK
 * fills gaps, SETBLK creates, resizes or releases, and CMPACT closes the gaps when no single one
 * is wide enough. An address inside the pool holds only until an operation moves blocks.
 */
#include "engine/core/pool.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/generate/thread_count.h"
#include "numerics/page_prefault.h"

namespace {

// Bytes per element, indexed by type code; entry 0 is a filler so that codes 1 to 8 index
// directly.
constexpr std::int32_t kElementSize[9] = {0, 1, 4, 2, 4, 4, 8, 8, 8};
constexpr std::int32_t kFirst = 1;  // sentinel at the bottom of the pool
constexpr std::int32_t kLast = 2;   // sentinel past the top of the pool
// Below this many 8-byte units (1 MB) waking the team costs more than the copy it shares.
constexpr std::int64_t kParallelUnits = std::int64_t{1} << 17;

// One lock for every pool operation: a block move by one operation must never meet a
// half-linked table of another. Recursive, since SETBLK calls GETBLK, RLSBLK and CMPACT.
std::recursive_mutex& poolMutex() {
    static std::recursive_mutex m;
    return m;
}
using PoolGuard = std::lock_guard<std::recursive_mutex>;

// The clamp keeps handle checks inside the block tables even when NUMHANDLES was set too low or
// too high.
std::int32_t handleCount(const KSMTYPE* s) {
    return std::clamp(s->NUMHANDLES, kLast, KSM_MAXHANDLES);
}

// Handles 1 and 2 are the sentinels: nobody may resize, release or copy them.
bool holdsBlock(const KSMTYPE* s, std::int32_t h) {
    // RLSBLK sets BLKSTART to 0 and live blocks start at word 1 or later, so the start alone tells
    // a live handle from a released one.
    return h > kLast && h <= handleCount(s) && s->BLKSTART[h] >= 1;
}

// n rounded up to whole granules and the words it takes; false when the rounded count
// does not fit the int32 that carries it back.
bool roundRequest(std::int32_t type, std::int32_t& n, std::int64_t& words) {
    // The caller must have checked the type, because a size of 0 would divide by zero here. Counts
    // below 1 are taken as 1. With g elements to a granule, a request for g stays g and one for
    // g+1 becomes 2g. On failure neither n nor words is changed.
    const std::int64_t size = ELSIZE(type);
    const std::int64_t g = GRANULE / size;
    const std::int64_t m = std::max<std::int64_t>(n, 1);
    const std::int64_t r = ((m - 1) / g) * g + g;
    if (r > INT32_MAX) return false;
    n = static_cast<std::int32_t>(r);
    words = size * r / 4;
    return true;
}

void noteLowWater(KSMTYPE* s) { s->MINFREEWORDS = std::min(s->MINFREEWORDS, s->FREEWORDS); }
void reportMemory(KSMTYPE* s) { STSMEM(&s->FREEWORDS, &s->POOLWORDS); }
// REACHEDWORDS is the highest word a block has ever covered and does not fall when blocks shrink
// or go; backBlockGrowth relies on nothing having been placed above it.
void noteReach(KSMTYPE* s, std::int32_t h) {
    s->REACHEDWORDS = std::max(s->REACHEDWORDS, s->BLKSTART[h] + s->BLKSIZE[h] - 1);
}

// Free words between block a and its follower. A block at word 1 with 8 words and a next block at
// 13 leave 13 - 1 - 8 = 4. Block a must have a follower, so the top sentinel is no valid argument.
std::int64_t gapAfter(const KSMTYPE* s, std::int32_t a) {
    return s->BLKSTART[s->BLKNEXT[a]] - s->BLKSTART[a] - s->BLKSIZE[a];
}

// Leaves the links of h itself as they were; the caller must relink h or put it on the free list.
void unlinkBlock(KSMTYPE* s, std::int32_t h) {
    const std::int32_t p = s->BLKPREV[h];
    const std::int32_t n = s->BLKNEXT[h];
    if (p > 0) {
        s->BLKNEXT[p] = n;
    } else {
        s->FIRSTBLK = n;
    }
    if (n > 0) s->BLKPREV[n] = p;
}

void linkAfter(KSMTYPE* s, std::int32_t h, std::int32_t a) {
    const std::int32_t n = s->BLKNEXT[a];
    s->BLKNEXT[a] = h;
    s->BLKPREV[h] = a;
    s->BLKNEXT[h] = n;
    if (n > 0) s->BLKPREV[n] = h;
}

// Pool words count from 1, so word 1 is the base address itself.
char* wordAddress(std::int32_t* pool, std::int64_t word) {
    return reinterpret_cast<char*>(pool) + 4 * (word - 1);
}

void moveWords(std::int32_t* pool, KSMTYPE* s, std::int64_t target, std::int64_t source,
               std::int64_t count) {
    MOVBLK(pool, s, &target, &source, &count);
}

// Blocks after h move up by d words, copied from the top down.
void shiftUp(std::int32_t* pool, KSMTYPE* s, std::int32_t h, std::int64_t d) {
    const std::int32_t first = s->BLKNEXT[h];
    if (first == kLast) return;
    const std::int32_t last = s->BLKPREV[kLast];
    const std::int64_t from = s->BLKSTART[first];
    const std::int64_t words = s->BLKSTART[last] + s->BLKSIZE[last] - from;
    std::memmove(wordAddress(pool, from + d), wordAddress(pool, from),
                 static_cast<std::size_t>(4 * words));
    s->MOVEDWORDS += words;
    for (std::int32_t b = first; b != kLast; b = s->BLKNEXT[b]) {
        s->BLKSTART[b] += d;
        ++s->NUMMOVED;
    }
}

// Grows block h by d > 0 words when neither its own gap nor any other holds the new size.
void growByShifting(std::int32_t* type, std::int32_t* n, std::int32_t* pool, KSMTYPE* s,
                    std::int32_t h, std::int64_t w, std::int64_t d, std::int32_t* status) {
    // Afterwards all free words lie in one gap below the top sentinel, so FREEWORDS alone decides
    // how far h can grow.
    CMPACT(pool, s);
    if (s->FREEWORDS <= 0) {
        *status = BLK_NOMEMORY;
        return;
    }
    *status = BLK_DONE;
    // Too little is left, so the block takes all of it and *n returns what was granted. A block of
    // 8 words that wants 20 with 4 free ends at 12 words, which is 12 elements of 4 bytes.
    if (d > s->FREEWORDS) {
        *status = BLK_CUT;
        d = s->FREEWORDS;
        w = s->BLKSIZE[h] + d;
        *n = static_cast<std::int32_t>(w * 4 / ELSIZE(*type));
    }
    shiftUp(pool, s, h, d);
    s->BLKSIZE[h] = w;
    s->FREEWORDS -= d;
    // The highest block, not h, now reaches furthest, because everything above h was moved up.
    noteReach(s, s->BLKPREV[kLast]);
    noteLowWater(s);
}

// Moves block h to the highest gap of more than w words; false when there is none.
bool relocate(std::int32_t* pool, KSMTYPE* s, std::int32_t h, std::int64_t w, std::int64_t d) {
    // Walks the gaps from the top down, b being the follower of a. The block a is not h itself,
    // since resize has already found the room behind h too small. A gap of exactly w words is
    // passed over, and backBlockGrowth copies that strict test.
    std::int32_t b = kLast;
    std::int32_t a = s->BLKPREV[kLast];
    while (a > 0 && s->BLKSTART[b] - s->BLKSTART[a] - s->BLKSIZE[a] <= w) {
        b = a;
        a = s->BLKPREV[a];
    }
    if (a <= 0) return false;
    const std::int64_t start = s->BLKSTART[a] + s->BLKSIZE[a];
    const std::int64_t old = s->BLKSIZE[h];
    moveWords(pool, s, start, s->BLKSTART[h], old);
    ++s->NUMMOVED;
    s->MOVEDWORDS += old;
    // When b is h, the gap lies directly below it: the block slides down within its place in the
    // chain and the links stay right. The move may then overlap its source, which MOVBLK allows
    // for.
    if (b != h) {
        unlinkBlock(s, h);
        linkAfter(s, h, a);
    }
    s->BLKSTART[h] = start;
    // Only the growth is charged, because the old room of h becomes free. That hole is also why
    // the pool no longer counts as compacted.
    s->FREEWORDS -= d;
    s->BLKSIZE[h] = w;
    s->COMPACTED = 0;
    noteReach(s, h);
    return true;
}

// Tries the cheapest way first: shrink or grow in place, then move to a wide enough gap, then
// compact and shift the blocks above. *n comes back as the rounded or granted count.
void resize(std::int32_t* type, std::int32_t* n, std::int32_t* pool, KSMTYPE* s,
            std::int32_t h, std::int32_t* status) {
    std::int64_t w = 0;
    if (!roundRequest(*type, *n, w)) {
        *status = BLK_NOMEMORY;
        return;
    }
    const std::int64_t d = w - s->BLKSIZE[h];
    *status = BLK_DONE;
    if (d < 0) {
        s->BLKSIZE[h] = w;
        s->FREEWORDS -= d;
        // Shrinking the highest block only widens the top gap; shrinking any other opens a hole in
        // the middle.
        if (s->BLKNEXT[h] != kLast) s->COMPACTED = 0;
    } else if (d > 0) {
        // Room is measured from the block's own start to the next start. A block at 9 with its
        // follower at 25 can grow to 16 words without moving.
        if (s->BLKSTART[s->BLKNEXT[h]] - s->BLKSTART[h] >= w) {
            s->BLKSIZE[h] = w;
            s->FREEWORDS -= d;
            noteReach(s, h);
        } else if (!relocate(pool, s, h, w, d)) {
            growByShifting(type, n, pool, s, h, w, d, status);
            // growByShifting does its own low-water accounting and may have failed, so the common
            // ending is skipped.
            return;
        }
    }
    noteLowWater(s);
}

std::int64_t widestGapBelow(const KSMTYPE* s, std::int32_t top) {
    std::int64_t widest = 0;
    for (std::int32_t a = s->FIRSTBLK; a != kLast && a > 0 && a != top; a = s->BLKNEXT[a])
        widest = std::max(widest, gapAfter(s, a));
    return widest;
}

}  // namespace

// Plays through the requested sizes without changing any block, to learn how far up the pool they
// will reach, then hands the stretch never used before to the prefault helper. The look-ahead ends
// at the first request whose place it cannot foretell and keeps what it has worked out so far. It
// has to follow the placement rules of resize, relocate and GETBLK; a change there needs the same
// change here.
void backBlockGrowth(std::int32_t* pool, KSMTYPE* state, std::span<const BlockGrowth> growth) {
    PoolGuard guard(poolMutex());
    KSMTYPE* s = state;
    // Where the blocks will go, as resize and GETBLK place them: a block that outgrows its
    // room moves to the top gap, above the highest block, and is the highest after it.
    std::int32_t top = s->BLKPREV[kLast];
    std::int64_t topStart = s->BLKSTART[top];
    std::int64_t end = topStart + s->BLKSIZE[top];
    const std::int64_t limit = s->POOLWORDS + 1;
    std::int64_t free = s->FREEWORDS;
    std::int64_t below = -1;  // the widest gap under the highest block, once needed
    // Blocks the look-ahead has moved, which it then follows no further than one move.
    std::array<std::int32_t, 32> moved{};
    std::size_t nmoved = 0;
    auto wasMovedBlock = [&](std::int32_t b) {
        return std::find(moved.begin(), moved.begin() + nmoved, b) != moved.begin() + nmoved;
    };
    for (const BlockGrowth& g : growth) {
        std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(g.count, INT32_MAX));
        std::int64_t w = 0;
        if (g.count < 1 || g.count > INT32_MAX || ELSIZE(g.type) == 0 || !roundRequest(g.type, n, w))
            break;
        const std::int32_t h = g.handle;
        if (h < 1) {
            // A new block goes to the first gap that holds it, the top one only where no
            // gap below can: not even one opened by the blocks moved up before it.
            if (w > free || end + w > limit) break;
            if (s->COMPACTED <= 0 || nmoved > 0) {
                if (below < 0) below = widestGapBelow(s, s->BLKPREV[kLast]);
                // A generous estimate of the widest gap the moves may have opened; if it could
                // hold w, the block might land below and the look-ahead ends. With below = 4 and
                // one moved block of 8 words followed by a gap of 2, opened is 2 * 4 + 8 + 2 = 18:
                // a request of 16 words stops here, one of 20 goes to the top.
                std::int64_t opened = 2 * below;
                for (std::size_t k = 0; k < nmoved; ++k)
                    opened += s->BLKSIZE[moved[k]] + gapAfter(s, moved[k]);
                if (opened >= w) break;
            }
            // The new block has no handle yet, so 0 keeps later entries from matching it as the
            // highest block.
            top = 0;
            topStart = end;
            end += w;
            free -= w;
            continue;
        }
        if (!holdsBlock(s, h)) break;
        const bool wasMoved = wasMovedBlock(h);
        // The tables still show the old size of a block moved only in this look-ahead; while it is
        // the highest, its planned size is the distance from topStart to end.
        const std::int64_t size = wasMoved && h == top ? end - topStart : s->BLKSIZE[h];
        const std::int64_t d = w - size;
        if (d <= 0) continue;
        if (d > free) break;
        if (h == top) {
            if (topStart + w > limit) break;
            end = topStart + w;
        } else {
            const std::int32_t next = s->BLKNEXT[h];
            // The tables no longer describe the gap behind a block that was moved, or whose
            // follower was, so its next step cannot be foretold.
            if (wasMoved || wasMovedBlock(next)) break;
            // A block that was the highest has another above it now.
            if (next != kLast && s->BLKSTART[next] - s->BLKSTART[h] >= w) {
                free -= d;
                continue;
            }
            // The same strict test as in relocate: the top gap must be wider than w, not just
            // equal to it.
            if (limit - end <= w || nmoved == moved.size()) break;
            moved[nmoved++] = h;
            top = h;
            topStart = end;
            end += w;
        }
        free -= d;
    }
    // Starts above the highest word ever covered, so existing data is not touched. Stretches
    // shorter than kHugePageBlock bytes are left alone.
    const std::int64_t first = std::max(s->REACHEDWORDS + 1, std::int64_t{1});
    const std::int64_t words = end - first;
    if (words <= 0 || static_cast<std::size_t>(4 * words) < kHugePageBlock) return;
    // Above every block ever placed: no object lives there.
    std::int32_t threads = GETNUMTHREADS(s);
    if (threads < 1) threads = omp_get_max_threads();
    prefaultPagesOnThreads(wordAddress(pool, first), static_cast<std::size_t>(4 * words), threads);
    // Counts the stretch as reached, so that a later call starts above it.
    s->REACHEDWORDS = end - 1;
}

// The result 0 for an unknown type is the validity test the callers make before they divide by the
// size.
std::int32_t ELSIZE(std::int32_t type) {
    return (type >= 1 && type <= 8) ? kElementSize[type] : 0;
}

extern "C" {

// Only sets the size; INTMEM then builds the chain from it. The byte count is cut down to whole
// 8-byte units: 30 bytes become 24, which is 6 words.
void KESMHEAPSZ(KSMTYPE* state, std::int64_t* bytes) {
    const std::int64_t b = std::max<std::int64_t>(*bytes, 0);
    state->POOLWORDS = (b / 8 * 8) / 4;
}

// Drops every block at once by rebuilding the tables, without touching the pool's contents.
// Handles given out earlier are void afterwards.
void INTMEM(std::int32_t* /*pool*/, KSMTYPE* state) {
    PoolGuard guard(poolMutex());
    KSMTYPE* s = state;
    const std::int32_t n = handleCount(s);
    s->NUMHANDLES = n;
    s->POOLWORDS = std::max<std::int64_t>(s->POOLWORDS, 0) / 2 * 2;
    s->MINFREEWORDS = s->POOLWORDS;

    // Both sentinels have size 0, so word 1 is still free for the first block, and the end at
    // POOLWORDS + 1 makes the last gap come out like any other.
    s->BLKSTART[kFirst] = 1;
    s->BLKSIZE[kFirst] = 0;
    s->BLKPREV[kFirst] = 0;
    s->BLKNEXT[kFirst] = kLast;
    s->BLKSTART[kLast] = s->POOLWORDS + 1;
    s->BLKSIZE[kLast] = 0;
    s->BLKPREV[kLast] = kFirst;
    s->BLKNEXT[kLast] = 0;
    s->FIRSTBLK = kFirst;

    // Only the entries of handles used since the last reset can be other than zero.
    const std::int32_t used = std::clamp(s->HANDLEMARK, kLast, KSM_MAXHANDLES);
    for (std::int32_t h = kLast + 1; h <= used; ++h) {
        s->BLKSTART[h] = 0;
        s->BLKSIZE[h] = 0;
        s->BLKNEXT[h] = 0;
        s->BLKPREV[h] = 0;
    }
    s->HANDLEMARK = kLast;
    s->FREEHEAD = 0;
    s->FREEHANDLES = n - kLast;
    s->MINFREEHANDLES = s->FREEHANDLES;

    s->FREEWORDS = s->POOLWORDS;
    s->MOVEDWORDS = 0;
    s->NUMMOVED = 0;
    s->NUMCOMPACTS = 0;
    // An empty pool is a single gap, which is what the flag stands for.
    s->COMPACTED = 1;
    s->REACHEDWORDS = 0;

    forgetPoolBlocks(s);
}

// Creates a block of at least *n elements and links it at its place in address order. *n returns
// the rounded count, or fewer with BLK_CUT when the pool holds less. Without memory or a handle
// both *h and *n come back 0; an unknown type clears only *h.
void GETBLK(std::int32_t* type, std::int32_t* n, std::int32_t* pool, KSMTYPE* state,
            std::int32_t* h, std::int32_t* status) {
    PoolGuard guard(poolMutex());
    KSMTYPE* s = state;
    std::int64_t w = 0;
    std::int32_t granted = *n;
    if (ELSIZE(*type) == 0) {
        *status = BLK_BADHANDLE;
        *h = 0;
        return;
    }
    // At least one whole granule must be free, which also guarantees that a cut request further
    // down still gets something.
    if (4 * s->FREEWORDS < GRANULE || !roundRequest(*type, granted, w)) {
        *status = BLK_NOMEMORY;
        *h = 0;
        *n = 0;
    } else if (s->FREEHEAD < 1 && s->HANDLEMARK >= handleCount(s)) {
        *status = BLK_NOHANDLE;
        *h = 0;
        *n = 0;
    } else {
        *status = BLK_DONE;
        // A released handle first (the last one released), else the next never used: the
        // order a list of all handles in ascending order would give.
        std::int32_t nh = s->FREEHEAD;
        if (nh > 0) {
            // Released handles form a list of their own through BLKNEXT, with FREEHEAD at its
            // front.
            s->FREEHEAD = s->BLKNEXT[nh];
            if (s->FREEHEAD > 0) s->BLKPREV[s->FREEHEAD] = 0;
        } else {
            nh = ++s->HANDLEMARK;
        }
        --s->FREEHANDLES;
        s->MINFREEHANDLES = std::min(s->MINFREEHANDLES, s->FREEHANDLES);

        std::int32_t at = 0;
        for (;;) {
            // More is wanted than is free in total, so the request is cut to the whole granules
            // left. From then on w fits FREEWORDS and this branch is not taken again.
            if (w > s->FREEWORDS) {
                CMPACT(pool, s);
                *status = BLK_CUT;
                granted = static_cast<std::int32_t>(GRANULE * ((4 * s->FREEWORDS) / GRANULE) /
                                                    ELSIZE(*type));
                w = std::int64_t{ELSIZE(*type)} * granted / 4;
            }
            if (s->COMPACTED > 0) {
                // Then the only gap is the one before the top sentinel.
                at = s->BLKPREV[kLast];
                if (gapAfter(s, at) < w) at = 0;
            } else {
                // First fit from the bottom, which leaves the large top gap for later requests.
                for (std::int32_t a = s->FIRSTBLK; a != kLast && a > 0; a = s->BLKNEXT[a]) {
                    if (gapAfter(s, a) >= w) {
                        at = a;
                        break;
                    }
                }
            }
            if (at > 0) break;
            // The free words suffice but are scattered. After compaction the top gap equals
            // FREEWORDS, so the second pass finds its place and the loop ends.
            CMPACT(pool, s);
        }
        s->BLKSTART[nh] = s->BLKSTART[at] + s->BLKSIZE[at];
        s->BLKSIZE[nh] = w;
        s->FREEWORDS -= w;
        linkAfter(s, nh, at);
        noteReach(s, nh);
        *h = nh;
        *n = granted;
    }
    noteLowWater(s);
    reportMemory(s);
}

// One entry for three jobs: *n below 1 releases the block, *h below 1 creates one, anything else
// resizes it. A positive handle without a block is refused before any of them, even for a release.
void SETBLK(std::int32_t* type, std::int32_t* n, std::int32_t* pool, KSMTYPE* state,
            std::int32_t* h, std::int32_t* status) {
    PoolGuard guard(poolMutex());
    KSMTYPE* s = state;
    if (*h >= 1 && !holdsBlock(s, *h)) {
        *status = BLK_BADHANDLE;
        return;
    }
    if (*n < 1) {
        RLSBLK(s, h);
        *status = BLK_DONE;
    } else if (ELSIZE(*type) == 0) {
        *status = BLK_BADHANDLE;
        return;
    } else if (*h < 1) {
        const std::int32_t asked = *n;
        GETBLK(type, n, pool, s, h, status);
        // GETBLK sets *n to 0 on these failures; the caller gets the requested count back.
        if (*status == BLK_NOMEMORY || *status == BLK_NOHANDLE) *n = asked;
    } else {
        resize(type, n, pool, s, *h, status);
    }
    reportMemory(s);
}

void RLSBLK(KSMTYPE* state, std::int32_t* h) {
    if (*h < 1) return;
    PoolGuard guard(poolMutex());
    KSMTYPE* s = state;
    // The caller's handle is cleared even when it names no block, so a second release through the
    // same variable does nothing.
    const std::int32_t b = *h;
    *h = 0;
    if (!holdsBlock(s, b)) return;
    // Must be asked before the links are reused for the free list. Releasing the highest block
    // leaves no hole, so a compacted pool stays compacted.
    if (s->BLKNEXT[b] != kLast) s->COMPACTED = 0;
    s->FREEWORDS += s->BLKSIZE[b];
    s->BLKSIZE[b] = 0;
    s->BLKSTART[b] = 0;
    unlinkBlock(s, b);
    // Pushed on the front of the free list, so the next GETBLK takes this handle first.
    s->BLKNEXT[b] = s->FREEHEAD;
    s->BLKPREV[b] = 0;
    if (s->FREEHEAD > 0) s->BLKPREV[s->FREEHEAD] = b;
    s->FREEHEAD = b;
    ++s->FREEHANDLES;
    reportMemory(s);
}

void CMPACT(std::int32_t* pool, KSMTYPE* state) {
    // The flag is read under the lock: another thread may be clearing it.
    PoolGuard guard(poolMutex());
    KSMTYPE* s = state;
    if (s->COMPACTED > 0) return;
    ++s->NUMCOMPACTS;
    std::int64_t placed = 0;
    // Going up in address order, each block moves down into space already vacated, so no block
    // still waiting is overwritten. With blocks at 1 (8 words) and 13 (4 words), the first stays
    // and the second moves to 9. Handles stay valid, but addresses obtained earlier do not.
    for (std::int32_t b = s->FIRSTBLK; b != kLast && b > 0; b = s->BLKNEXT[b]) {
        if (s->BLKSTART[b] != placed + 1) {
            moveWords(pool, s, placed + 1, s->BLKSTART[b], s->BLKSIZE[b]);
            s->BLKSTART[b] = placed + 1;
            s->MOVEDWORDS += s->BLKSIZE[b];
            ++s->NUMMOVED;
        }
        placed += s->BLKSIZE[b];
    }
    s->COMPACTED = 1;
}

// Copies *count words between two word positions of the pool and leaves the block tables alone.
// The copy runs in units of two words, so an odd last word would stay behind.
void MOVBLK(std::int32_t* pool, KSMTYPE* state, std::int64_t* target, std::int64_t* source,
            std::int64_t* count) {
    const std::int64_t units = *count / 2;
    if (units <= 0 || *target == *source) return;
    char* to = wordAddress(pool, *target);
    const char* from = wordAddress(pool, *source);
    const std::int64_t ta = (*target - 1) / 2;
    const std::int64_t sb = (*source - 1) / 2;
    // Half-open ranges in 8-byte units: with 4 units, starts 0 and 4 only touch, while 5 units
    // would overlap. Overlapping ranges go to a single memmove, because threads copying in no
    // fixed order could overwrite source units not yet read.
    const bool overlap = ta < sb + units && sb < ta + units;
    std::int32_t threads = 1;
    if (!overlap && units >= kParallelUnits) {
        threads = GETNUMTHREADS(state);
        if (threads < 1) threads = omp_get_max_threads();
    }
    if (threads <= 1) {
        std::memmove(to, from, static_cast<std::size_t>(8 * units));
        return;
    }
#pragma omp parallel num_threads(threads)
    {
        // Asked inside the region, because the team may be smaller than requested and the shares
        // must still cover everything.
        const std::int64_t nt = omp_get_num_threads();
        const std::int64_t t = omp_get_thread_num();
        const std::int64_t share = units / nt;
        const std::int64_t extra = units % nt;
        // The first `extra` threads take one unit more. For 10 units and 4 threads the lengths are
        // 3, 3, 2, 2 and the starts 0, 3, 6, 8.
        const std::int64_t begin = t * share + std::min(t, extra);
        const std::int64_t len = share + (t < extra ? 1 : 0);
        if (len > 0) {
            std::memcpy(to + 8 * begin, from + 8 * begin, static_cast<std::size_t>(8 * len));
        }
    }
}

// Makes *target a full copy of *source, creating or resizing it as needed. A source of 0 leaves
// the target as it is and reports success.
void COPYBLK(std::int32_t* pool, KSMTYPE* state, std::int32_t* source, std::int32_t* target,
             std::int32_t* status) {
    PoolGuard guard(poolMutex());
    KSMTYPE* s = state;
    *status = BLK_DONE;
    if (*source == 0) return;
    if (!holdsBlock(s, *source)) {
        *status = BLK_BADHANDLE;
        return;
    }
    const std::int64_t words = s->BLKSIZE[*source];
    std::int32_t type = IWORD;
    std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(words, INT32_MAX));
    std::int32_t st = words > INT32_MAX ? BLK_NOMEMORY : BLK_DONE;
    if (st == BLK_DONE) SETBLK(&type, &n, pool, s, target, &st);
    // A cut target cannot hold the copy, so any shortfall releases it and is reported as BLK_CUT.
    if (st != BLK_DONE) {
        RLSBLK(s, target);
        *status = BLK_CUT;
        return;
    }
    // Both addresses are worked out only now, because SETBLK may have moved either block.
    std::memmove(wordAddress(pool, s->BLKSTART[*target]), wordAddress(pool, s->BLKSTART[*source]),
                 static_cast<std::size_t>(4 * words));
}

// Returns -1 for equal blocks and 0 otherwise, also when a handle is 0 or has no block. Whole
// blocks are compared, including the elements added by rounding, so leftovers behind the used part
// can make two blocks differ.
std::int32_t COMPB(std::int32_t* pool, KSMTYPE* state, std::int32_t* h1, std::int32_t* h2) {
    if (*h1 == 0 || *h2 == 0) return 0;
    PoolGuard guard(poolMutex());
    const KSMTYPE* s = state;
    if (!holdsBlock(s, *h1) || !holdsBlock(s, *h2)) return 0;
    const std::int64_t words = s->BLKSIZE[*h1];
    if (words != s->BLKSIZE[*h2]) return 0;
    const bool same = std::memcmp(wordAddress(pool, s->BLKSTART[*h1]),
                                  wordAddress(pool, s->BLKSTART[*h2]),
                                  static_cast<std::size_t>(4 * words)) == 0;
    return same ? -1 : 0;
}

void GETBLKADDR(std::int32_t* pool, KSMTYPE* state, std::int32_t* h, std::int64_t* address) {
    // Outside code writes through this address: hand out none for a handle without a block.
    *address = holdsBlock(state, *h)
                   ? static_cast<std::int64_t>(
                         reinterpret_cast<std::intptr_t>(wordAddress(pool, state->BLKSTART[*h])))
                   : 0;
}

// Prints the pool's figures to CUROUTPUT, with word counts times 4 to give bytes. The handle
// counts include the two sentinels, so an empty pool shows 2 in use.
void MEMSTATS(KSMTYPE* state) {
    const KSMTYPE* s = state;
    OUTCHANNEL* out = &state->CUROUTPUT;
    char line[KSM_TEXTLEN + 1];
    std::int32_t one = 1;
    auto put = [&](int len) {
        // snprintf returns the length the full text would have had, or a negative number on error;
        // the clamp keeps it within the buffer.
        PUTLINE(state, out, line, std::clamp(len, 0, KSM_TEXTLEN));
    };
    auto words = [&](const char* label, int width, std::int64_t value) {
        put(std::snprintf(line, sizeof line, "%s%*lld", label, width,
                          static_cast<long long>(value)));
    };

    const std::int32_t last = s->BLKPREV[kLast];
    // Free words above the highest block. The ratio is the share of free memory lying in holes
    // below it: 100 free words with 25 at the top give 0.750, and a compacted pool gives 0.
    const std::int64_t tail = s->POOLWORDS - (s->BLKSTART[last] + s->BLKSIZE[last] - 1);
    const double ratio =
        s->FREEWORDS > 0 ? 1.0 - static_cast<double>(tail) / static_cast<double>(s->FREEWORDS)
                         : 0.0;

    PUTBLANKS(state, out, &one);
    words("  Total generator memory      ", 16, 4 * s->POOLWORDS);
    words("  Peak generator memory usage ", 16, 4 * (s->POOLWORDS - s->MINFREEWORDS));
    words("  Current generator memory usage", 14, 4 * (s->POOLWORDS - s->FREEWORDS));
    PUTBLANKS(state, out, &one);
    words("  Total handles       ", 24, s->NUMHANDLES);
    words("  Peak handle usage   ", 24, s->NUMHANDLES - s->MINFREEHANDLES);
    words("  Current handle usage", 24, s->NUMHANDLES - s->FREEHANDLES);
    PUTBLANKS(state, out, &one);
    words("  Total bytes moved   ", 24, 4 * s->MOVEDWORDS);
    words("  Total blocks moved  ", 24, s->NUMMOVED);
    words("  Total heap compacts ", 24, s->NUMCOMPACTS);
    PUTBLANKS(state, out, &one);
    put(std::snprintf(line, sizeof line, "%s%14.3f", "  Fragmentation ratio           ", ratio));
    PUTBLANKS(state, out, &one);
}

void DUMPBLKS(KSMTYPE* state) {
    char line[KSM_TEXTLEN + 1];
    std::int32_t steps = 0;
    // The step limit ends the walk even if damaged links form a circle. The sentinels are listed
    // too, with size 0.
    for (std::int32_t b = state->FIRSTBLK; b > 0 && steps <= KSM_MAXHANDLES;
         b = state->BLKNEXT[b], ++steps) {
        const int len = std::snprintf(line, sizeof line, " BLOCK: %d SIZE: %lld", b,
                                      static_cast<long long>(state->BLKSIZE[b]));
        PUTLINE(state, &state->CUROUTPUT, line, len);
    }
    PRINTB();
}

void DEBUGMEMF() {}

}  // extern "C"
