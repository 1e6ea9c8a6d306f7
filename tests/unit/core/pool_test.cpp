/*
 * Drives the block pool through its public calls and checks both what each call hands back and
 * what it leaves in the block table. PoolHarness owns the storage and the state block and sets
 * them up in the order the pool needs, while tableFault walks that state and names the first rule
 * it breaks. The early tests use small pools whose layout can be worked out by hand, with starts
 * counted in 4-byte words from 1. PoolModel predicts the outcome of a random sequence, which is
 * compared with the real pool after every step. Later tests cover concurrent callers, the printed
 * reports and the mark of the highest word reached.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/test_host.h"
#include "engine/core/ksmtype.h"
#include "engine/core/pool.h"

namespace {

// Carries what a SETBLK call wrote back, and also what PoolModel expects of one, so that the two
// can be compared field by field.
struct Grant {
    std::int32_t h = 0;
    // Counted in elements of the requested type, not in words: 9 of BT_CHAR come back as 16, which
    // is 4 words.
    std::int32_t n = 0;
    std::int32_t status = -1;
};

// A registered pool and its state block. The pool is 8-byte aligned, as a caller's is.
class PoolHarness {
public:
    // The order matters: NUMHANDLES and POOLWORDS must both be set before INTMEM builds the table
    // from them. One extra 8-byte element is allocated, so the pool pointer is valid even where
    // the byte count rounds down to no words.
    explicit PoolHarness(std::int64_t bytes, std::int32_t handles = KSM_MAXHANDLES)
        : state_(std::make_unique<KSMTYPE>()),
          storage_(static_cast<std::size_t>(bytes / 8 + 1), 0) {
        state_->NUMHANDLES = handles;
        KESMHEAPSZ(state_.get(), &bytes);
        INTMEM(pool(), state_.get());
    }
    KSMTYPE* state() { return state_.get(); }
    std::int32_t* pool() { return reinterpret_cast<std::int32_t*>(storage_.data()); }

    // A handle of 0 creates a block, another handle resizes it, and a count of 0 releases it. The
    // handle is passed by value, so the caller's own copy keeps the old number after a release;
    // read the new one from the result.
    Grant set(std::int32_t type, std::int32_t n, std::int32_t h = 0) {
        Grant g{h, n, -1};
        SETBLK(&type, &g.n, pool(), state(), &g.h, &g.status);
        return g;
    }
    // The pointer follows the block's present start, so fetch it again after a call that may move
    // blocks instead of keeping it.
    std::int32_t* words(std::int32_t h) { return blockPtr<std::int32_t>(pool(), state(), h); }
    // A 1-based word index: start 1 is pool()[0], and start 11 is pool()[10].
    std::int64_t start(std::int32_t h) const { return state_->BLKSTART[h]; }
    std::int64_t size(std::int32_t h) const { return state_->BLKSIZE[h]; }

private:
    std::unique_ptr<KSMTYPE> state_;
    std::vector<std::int64_t> storage_;
};

// Checks every invariant of the block table; returns the first one broken, empty if none.
std::string tableFault(const KSMTYPE* s) {
    // Handles 1 and 2 are sentinels of size 0 that bound the address order. The first sits at word
    // 1, the second one word past the pool, at 1025 for a pool of 1024 words. Real blocks
    // therefore begin at handle 3.
    const std::int32_t n = s->NUMHANDLES;
    if (s->FIRSTBLK != 1 || s->BLKSTART[1] != 1 || s->BLKSIZE[1] != 0) return "bottom sentinel";
    if (s->BLKSTART[2] != s->POOLWORDS + 1 || s->BLKSIZE[2] != 0 || s->BLKNEXT[2] != 0)
        return "top sentinel";
    // Shared by the walk over the blocks and the walk over the free list, so a handle that is on
    // both is caught, and a loop in either ends at the first repeat.
    std::vector<char> seen(static_cast<std::size_t>(n) + 1, 0);
    std::int64_t held = 0;
    std::int32_t blocks = 0;
    std::int32_t prev = 0;
    // The range is tested before the handle is used as an index, so a wild link ends the walk with
    // a message and not with a read outside the table.
    for (std::int32_t b = 1; b != 0; prev = b, b = s->BLKNEXT[b]) {
        if (b < 1 || b > n || seen[b]) return "address order loops or leaves the table";
        seen[b] = 1;
        if (s->BLKPREV[b] != prev) return "address order back link of " + std::to_string(b);
        // The size rules apply to real blocks only, as the sentinels are empty. A granule is two
        // words and the first starts at word 1, so sizes are even and starts are odd.
        if (b > 2) {
            ++blocks;
            if (s->BLKSIZE[b] <= 0 || s->BLKSIZE[b] % 2 != 0) return "odd or empty size";
            if (s->BLKSTART[b] % 2 != 1) return "block not on a granule";
        }
        if (prev != 0 && s->BLKSTART[b] < s->BLKSTART[prev] + s->BLKSIZE[prev])
            return "blocks overlap at " + std::to_string(b);
        // The top sentinel is exempt because the free tail lies just below it. Two blocks of 10
        // words in a pool of 1024 start at 1 and 11, and words 21 to 1024 may stay free while
        // COMPACTED is 1.
        if (s->COMPACTED == 1 && prev != 0 && b != 2 &&
            s->BLKSTART[b] != s->BLKSTART[prev] + s->BLKSIZE[prev])
            return "gap inside a compacted pool";
        held += s->BLKSIZE[b];
        if (b == 2) break;
    }
    if (!seen[2]) return "top sentinel not reached";
    if (held + s->FREEWORDS != s->POOLWORDS) return "words do not add up";
    // Free: the released handles on the list, and every handle above the mark.
    const std::int32_t mark = s->HANDLEMARK;
    // The mark is the highest handle given out since INTMEM. It is 2 on a fresh table, where only
    // the sentinels are in use.
    if (mark < 2 || mark > n) return "handle mark out of the table";
    std::int32_t freeCount = 0;
    prev = 0;
    // Released handles reuse BLKNEXT and BLKPREV as the links of the free list. None may lie above
    // the mark, since those handles are free without being listed.
    for (std::int32_t h = s->FREEHEAD; h != 0; prev = h, h = s->BLKNEXT[h]) {
        if (h < 3 || h > mark || seen[h]) return "free list broken";
        seen[h] = 1;
        if (s->BLKPREV[h] != prev) return "free list back link";
        if (s->BLKSTART[h] != 0 || s->BLKSIZE[h] != 0) return "free handle holds a block";
        ++freeCount;
    }
    // Handles above the mark must have clear links as well as no block, unlike released ones,
    // whose links are in use.
    for (std::int32_t h = mark + 1; h <= n; ++h) {
        if (seen[h]) return "handle above the mark in use";
        if (s->BLKSTART[h] != 0 || s->BLKSIZE[h] != 0 || s->BLKNEXT[h] != 0 || s->BLKPREV[h] != 0)
            return "entry above the mark not clear";
        ++freeCount;
    }
    if (freeCount != s->FREEHANDLES) return "free handle count";
    // The 2 stands for the sentinels, which are neither free nor counted as blocks. A fresh table
    // of 50 handles gives 48 + 0 + 2.
    if (freeCount + blocks + 2 != n) return "handles lost";
    // The lowest free amounts seen so far can equal the present ones but can't exceed them.
    if (s->MINFREEWORDS > s->FREEWORDS || s->MINFREEHANDLES > s->FREEHANDLES)
        return "low-water marks";
    return {};
}

// A granule is 8 bytes, or 2 words, and a partial one is dropped: 4103 bytes hold 512 granules, so
// 1024 words, and 4104 hold 513, so 1026. Fewer than 8 bytes, or a negative size, leave no words.
TEST(Pool, HeapSizeIsWholeGranules) {
    const struct {
        std::int64_t bytes, words;
    } cases[] = {{4096, 1024}, {4100, 1024}, {4103, 1024}, {4104, 1026}, {7, 0}, {-5, 0}};
    auto state = std::make_unique<KSMTYPE>();
    for (const auto& c : cases) {
        std::int64_t b = c.bytes;
        KESMHEAPSZ(state.get(), &b);
        EXPECT_EQ(state->POOLWORDS, c.words) << c.bytes;
    }
}

// Plants non-zero counts and handles in fields outside the block table, then runs INTMEM again on
// the used state. Both the table and those fields must come back cleared, or a new session would
// refer to blocks that no longer exist.
TEST(Pool, IntmemResetsTableAndForgetsStateHandles) {
    PoolHarness p(4096, 50);
    KSMTYPE* s = p.state();
    ASSERT_EQ(p.set(BT_INT, 10).status, BLK_DONE);
    s->NUMLINES = 7;
    s->TEXTBLK = 3;
    s->CODEBLOCK = 4;
    s->SYMTABS[5].NAMEBLK = 9;
    s->SYMTABS[13].COUNT = 2;
    s->NUMSETS = 3;
    s->APIOVRBLK = 5;
    INTMEM(p.pool(), s);
    EXPECT_EQ(tableFault(s), "");
    EXPECT_EQ(s->FREEHEAD, 0);
    EXPECT_EQ(s->HANDLEMARK, 2);
    EXPECT_EQ(s->FREEHANDLES, 48);
    EXPECT_EQ(s->MINFREEHANDLES, 48);
    EXPECT_EQ(s->FREEWORDS, 1024);
    EXPECT_EQ(s->MINFREEWORDS, 1024);
    EXPECT_EQ(s->COMPACTED, 1);
    EXPECT_EQ(s->NUMCOMPACTS + s->NUMMOVED + s->MOVEDWORDS, 0);
    EXPECT_EQ(s->NUMLINES + s->TEXTBLK + s->CODEBLOCK + s->NUMSETS + s->APIOVRBLK, 0);
    EXPECT_EQ(s->SYMTABS[5].NAMEBLK + s->SYMTABS[13].COUNT, 0);
}

// A second session on the same state block: the handles of the first are cleared, and
// numbers are handed out as on a fresh block (released ones first, then upwards).
TEST(Pool, IntmemAfterUseHandsOutHandlesAsAFreshTable) {
    PoolHarness p(4096, 50);
    KSMTYPE* s = p.state();
    for (int i = 0; i < 6; ++i) ASSERT_EQ(p.set(BT_INT, 4).h, 3 + i);
    // With 3 to 8 in use and the mark at 8, the released 5 has to be given out again before 9 is.
    std::int32_t released = 5;
    RLSBLK(s, &released);
    EXPECT_EQ(p.set(BT_INT, 4).h, 5);
    EXPECT_EQ(tableFault(s), "");
    INTMEM(p.pool(), s);
    EXPECT_EQ(tableFault(s), "");
    for (std::int32_t h = 3; h <= 8; ++h) EXPECT_EQ(s->BLKSTART[h] + s->BLKSIZE[h], 0) << h;
    const std::int32_t order[] = {3, 4, 5};
    for (std::int32_t h : order) EXPECT_EQ(p.set(BT_INT, 4).h, h);
    // Handles 3, 4 and 5 are in use here, so releasing 4 makes it the next one given out, and the
    // one after that comes from above the mark, which is 6.
    released = 4;
    RLSBLK(s, &released);
    EXPECT_EQ(p.set(BT_INT, 4).h, 4);
    EXPECT_EQ(p.set(BT_INT, 4).h, 6);
    EXPECT_EQ(tableFault(s), "");
}

// The count is raised to whole granules in elements of its own type. Nine BT_CHAR need two
// granules of 8 elements, so 16 are granted in 4 words; five BT_INT2 need two of 4, so 8 are
// granted.
TEST(Pool, RequestsRoundUpToTheGranule) {
    const struct {
        std::int32_t type, n, granted;
        std::int64_t words;
    } cases[] = {
        {BT_CHAR, 1, 8, 2},   {BT_CHAR, 9, 16, 4},  {BT_INT, 1, 2, 2},   {BT_INT, 3, 4, 4},
        {BT_INT2, 5, 8, 4},   {BT_REAL4, 2, 2, 2},  {BT_DOUBLE, 1, 1, 2}, {BT_INT8, 3, 3, 6},
        {BT_EIGHT, 4, 4, 8},
    };
    for (const auto& c : cases) {
        PoolHarness p(4096);
        const Grant g = p.set(c.type, c.n);
        EXPECT_EQ(g.status, BLK_DONE);
        EXPECT_EQ(g.n, c.granted) << "type " << c.type << " n " << c.n;
        EXPECT_EQ(p.size(g.h), c.words);
        EXPECT_EQ(p.start(g.h) % 2, 1);
    }
}

TEST(Pool, ZeroCountReleases) {
    PoolHarness p(4096);
    Grant a = p.set(BT_INT, 10);
    const Grant gone = p.set(BT_INT, 0, a.h);
    EXPECT_EQ(gone.status, BLK_DONE);
    EXPECT_EQ(gone.h, 0);
    EXPECT_EQ(p.start(a.h), 0);
    EXPECT_EQ(p.state()->FREEWORDS, 1024);

    // Releasing handle 0 is a request with nothing to do and counts as done, not as a bad handle.
    const Grant nothing = p.set(BT_INT, 0, 0);
    EXPECT_EQ(nothing.status, BLK_DONE);
    EXPECT_EQ(nothing.h, 0);
    EXPECT_EQ(tableFault(p.state()), "");
}

// Freeing the last block only lengthens the free tail, so the pool stays compacted. Freeing the
// first one while the second still lies above it leaves a hole, and the flag must drop or a later
// compaction would find nothing to do.
TEST(Pool, ReleasingOnlyTheLastBlockKeepsTheCompactFlag) {
    PoolHarness p(4096);
    Grant a = p.set(BT_INT, 10);
    Grant b = p.set(BT_INT, 10);
    RLSBLK(p.state(), &b.h);
    EXPECT_EQ(b.h, 0);
    EXPECT_EQ(p.state()->COMPACTED, 1);
    b = p.set(BT_INT, 10);
    RLSBLK(p.state(), &a.h);
    EXPECT_EQ(p.state()->COMPACTED, 0);
    EXPECT_EQ(tableFault(p.state()), "");
}

// The middle block starts at 11, and with the last one released the gap behind it runs from 21 to
// the end of the pool. Growing to 500 words fits there, so neither its start nor the count of
// moved blocks may change.
TEST(Pool, GrowingUsesTheFollowingGapInPlace) {
    PoolHarness p(4096);
    Grant a = p.set(BT_INT, 10);
    Grant b = p.set(BT_INT, 10);
    Grant c = p.set(BT_INT, 10);
    RLSBLK(p.state(), &c.h);
    const std::int64_t before = p.start(b.h);
    p.words(b.h)[0] = 42;
    const Grant g = p.set(BT_INT, 500, b.h);
    EXPECT_EQ(g.status, BLK_DONE);
    EXPECT_EQ(p.start(b.h), before);
    EXPECT_EQ(p.words(b.h)[0], 42);
    EXPECT_EQ(p.state()->NUMMOVED, 0);
    (void)a;
}

// Pool of 40 words: A 4, X gap, B 4, C 4, D fills the rest; B grows from 4 to 8 words.
TEST(Pool, RelocationTakesOnlyAGapLargerThanTheBlock) {
    const struct {
        std::int32_t gapWords;
        bool compacts;
    } cases[] = {{8, true}, {10, false}};
    for (const auto& c : cases) {
        // With a gap of 8 the pool has 28 words: A at 1, the gap at 5 to 12, B at 13, C at 17 and
        // D at 21. B wants 8 words, which the gap matches but does not exceed, so the pool is
        // compacted. With a gap of 10, B moves straight into it.
        PoolHarness p(4 * (20 + c.gapWords));
        Grant a = p.set(BT_INT, 4);
        Grant x = p.set(BT_INT, c.gapWords);
        Grant b = p.set(BT_INT, 4);
        Grant cc = p.set(BT_INT, 4);
        Grant d = p.set(BT_INT, 8);
        ASSERT_EQ(p.state()->FREEWORDS, 0);
        RLSBLK(p.state(), &x.h);
        for (int i = 0; i < 4; ++i) p.words(b.h)[i] = 100 + i;
        p.words(cc.h)[0] = 7;
        p.words(d.h)[7] = 9;
        const Grant g = p.set(BT_INT, 8, b.h);
        EXPECT_EQ(g.status, BLK_DONE);
        EXPECT_EQ(p.state()->NUMCOMPACTS, c.compacts ? 1 : 0) << c.gapWords;
        // B ends at word 5 on both paths, so only the count of compactions tells them apart.
        EXPECT_EQ(p.start(b.h), 5);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(p.words(b.h)[i], 100 + i);
        EXPECT_EQ(p.words(cc.h)[0], 7);
        EXPECT_EQ(p.words(d.h)[7], 9);
        EXPECT_EQ(tableFault(p.state()), "");
        (void)a;
    }
}

// Of 20 words, 4 + 4 are held and 12 are free. Growing the first block to 40 takes all 12, giving
// 16 words and BLK_CUT, and the second block has to move up with its contents whole.
TEST(Pool, GrowthBeyondFreeWordsTakesAllThenReportsNoMemory) {
    PoolHarness p(80);  // 20 words
    Grant a = p.set(BT_INT, 4);
    Grant b = p.set(BT_INT, 4);
    p.words(b.h)[3] = 77;
    Grant g = p.set(BT_INT, 40, a.h);
    EXPECT_EQ(g.status, BLK_CUT);
    EXPECT_EQ(g.n, 16);
    EXPECT_EQ(p.size(a.h), 16);
    EXPECT_EQ(p.state()->FREEWORDS, 0);
    EXPECT_EQ(p.words(b.h)[3], 77);

    // Rounds to 104 bytes, or 26 words, against the 16 held. With no free word left there is
    // nothing to cut to, so the block keeps its size and the status is BLK_NOMEMORY.
    g = p.set(BT_CHAR, 101, a.h);
    EXPECT_EQ(g.status, BLK_NOMEMORY);
    EXPECT_EQ(g.n, 104);  // the rounded request
    EXPECT_EQ(p.size(a.h), 16);
    EXPECT_EQ(tableFault(p.state()), "");
}

TEST(Pool, CreationStatusesWhenMemoryOrHandlesRunOut) {
    {
        PoolHarness p(16);  // 4 words
        EXPECT_EQ(p.set(BT_INT, 4).status, BLK_DONE);
        const Grant g = p.set(BT_INT, 5);
        EXPECT_EQ(g.status, BLK_NOMEMORY);
        EXPECT_EQ(g.h, 0);
        EXPECT_EQ(g.n, 5);  // SETBLK gives back the request
        std::int32_t type = BT_INT, n = 5, h = -1, status = -1;
        // GETBLK reports the same failure with a count of 0, where SETBLK puts the requested 5
        // back. The handle starts at -1 to show that it really is set to 0.
        GETBLK(&type, &n, p.pool(), p.state(), &h, &status);
        EXPECT_EQ(status, BLK_NOMEMORY);
        EXPECT_EQ(h, 0);
        EXPECT_EQ(n, 0);
    }
    {
        // Two of the four handles are sentinels, so the third creation fails for want of a handle
        // although nearly all the memory is free.
        PoolHarness p(4096, 4);  // two usable handles
        EXPECT_EQ(p.set(BT_INT, 2).h, 3);
        EXPECT_EQ(p.set(BT_INT, 2).h, 4);
        const Grant g = p.set(BT_INT, 6);
        EXPECT_EQ(g.status, BLK_NOHANDLE);
        EXPECT_EQ(g.h, 0);
        EXPECT_EQ(g.n, 6);
        EXPECT_EQ(tableFault(p.state()), "");
    }
    {
        PoolHarness p(40);  // 10 words: a request of 16 is cut to the 6 left
        EXPECT_EQ(p.set(BT_INT, 4).status, BLK_DONE);
        const Grant g = p.set(BT_CHAR, 64);
        EXPECT_EQ(g.status, BLK_CUT);
        EXPECT_EQ(g.n, 24);
        EXPECT_EQ(p.state()->FREEWORDS, 0);
    }
}

TEST(Pool, BadHandlesChangeNothing) {
    PoolHarness p(4096, 100);
    Grant a = p.set(BT_INT, 10);
    Grant b = p.set(BT_INT, 10);
    RLSBLK(p.state(), &a.h);
    // RLSBLK has set a.h to 0, so the number it held is written out: the first handle given out is
    // 3.
    const std::int32_t freed = 3;
    auto before = std::make_unique<KSMTYPE>();
    // A byte image of the whole state, compared at the end, so a rejected call may not change even
    // a counter or a low-water mark.
    std::memcpy(before.get(), p.state(), sizeof(KSMTYPE));
    // A released handle, the two sentinels, the last table entry, which was never given out, and
    // two numbers past the end of the table.
    const std::int32_t bad[] = {freed, 1, 2, 100, 101, 5000000};
    for (std::int32_t h : bad) {
        Grant g = p.set(BT_INT, 20, h);
        EXPECT_EQ(g.status, BLK_BADHANDLE) << h;
        EXPECT_EQ(g.h, h);
        EXPECT_EQ(g.n, 20);
        g = p.set(BT_INT, 0, h);
        EXPECT_EQ(g.status, BLK_BADHANDLE) << h;
        std::int32_t r = h;
        RLSBLK(p.state(), &r);
        // The caller's variable is cleared even when there was no such block to release.
        EXPECT_EQ(r, 0);
        std::int64_t address = -1;
        GETBLKADDR(p.pool(), p.state(), &h, &address);
        EXPECT_EQ(address, 0);
        EXPECT_EQ(COMPB(p.pool(), p.state(), &h, &b.h), 0);
    }
    // Types run from 1 to 8. One outside that range is reported with the same status as a bad
    // handle, both on creation and on a resize of a live block.
    for (std::int32_t type : {0, 9, -1}) {
        EXPECT_EQ(p.set(type, 4).status, BLK_BADHANDLE) << type;
        EXPECT_EQ(p.set(type, 4, b.h).status, BLK_BADHANDLE) << type;
    }
    EXPECT_EQ(std::memcmp(before.get(), p.state(), sizeof(KSMTYPE)), 0);
}

// Releasing the first 100 words leaves the others at 101 and 201; compaction brings them down to 1
// and 101. The second call finds no gap, so the count stays at 1.
TEST(Pool, CompactionClosesGapsAndCountsOnlyRealRuns) {
    PoolHarness p(4096);
    Grant a = p.set(BT_INT, 100);
    Grant b = p.set(BT_INT, 100);
    Grant c = p.set(BT_DOUBLE, 3);
    for (int i = 0; i < 6; ++i) p.words(c.h)[i] = i + 1;
    RLSBLK(p.state(), &a.h);
    CMPACT(p.pool(), p.state());
    CMPACT(p.pool(), p.state());
    EXPECT_EQ(p.state()->NUMCOMPACTS, 1);
    EXPECT_EQ(p.start(b.h), 1);
    EXPECT_EQ(p.start(c.h), 101);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.words(c.h)[i], i + 1);
    EXPECT_EQ(tableFault(p.state()), "");
}

TEST(Pool, LargeNonOverlappingMovesKeepTheirWords) {
    constexpr std::int32_t kWords = 1 << 20;  // shared among the threads
    // Room for both blocks and 16 words more. The second block moves down by exactly its own
    // length, so its old and new places touch but don't overlap, and a different value in each
    // word shows any part that is lost or misplaced.
    PoolHarness p(8LL * kWords + 64);
    Grant a = p.set(BT_INT, kWords);
    Grant b = p.set(BT_INT, kWords);
    for (std::int32_t i = 0; i < kWords; ++i) p.words(b.h)[i] = i * 3 + 1;
    RLSBLK(p.state(), &a.h);
    CMPACT(p.pool(), p.state());
    ASSERT_EQ(p.start(b.h), 1);
    for (std::int32_t i = 0; i < kWords; ++i) ASSERT_EQ(p.words(b.h)[i], i * 3 + 1) << i;
    EXPECT_EQ(p.state()->MOVEDWORDS, kWords);
}

TEST(Pool, CopyAndCompareBlocks) {
    PoolHarness p(4096);
    Grant src = p.set(BT_DOUBLE, 5);  // 10 words
    for (int i = 0; i < 10; ++i) p.words(src.h)[i] = 1000 + i;
    std::int32_t target = 0, status = -1;
    // A target of 0 asks for a new block of the source's size, here 5 doubles or 10 words.
    COPYBLK(p.pool(), p.state(), &src.h, &target, &status);
    EXPECT_EQ(status, BLK_DONE);
    ASSERT_GT(target, 0);
    EXPECT_EQ(p.size(target), 10);
    // Equality is reported as -1 and a difference as 0. Blocks of unequal size, or a handle of 0,
    // also compare as different.
    EXPECT_EQ(COMPB(p.pool(), p.state(), &src.h, &target), -1);
    EXPECT_EQ(COMPB(p.pool(), p.state(), &src.h, &src.h), -1);
    p.words(target)[9] = 0;
    EXPECT_EQ(COMPB(p.pool(), p.state(), &src.h, &target), 0);

    Grant other = p.set(BT_INT, 4);
    EXPECT_EQ(COMPB(p.pool(), p.state(), &src.h, &other.h), 0);
    std::int32_t none = 0;
    EXPECT_EQ(COMPB(p.pool(), p.state(), &src.h, &none), 0);

    std::int32_t keep = other.h;
    status = -1;
    // Copying from handle 0 succeeds without doing anything, so the target keeps its handle and
    // its size.
    COPYBLK(p.pool(), p.state(), &none, &keep, &status);
    EXPECT_EQ(status, BLK_DONE);
    EXPECT_EQ(keep, other.h);
    EXPECT_EQ(p.size(other.h), 4);

    // A target that cannot take the copy is released.
    PoolHarness small(48);  // 12 words
    Grant big = small.set(BT_INT, 8);
    std::int32_t t = 0;
    // Only 4 of the 12 words are free and the copy needs 8. The shortened target is given back, so
    // the 4 words are free again and the caller gets handle 0 with BLK_CUT.
    COPYBLK(small.pool(), small.state(), &big.h, &t, &status);
    EXPECT_EQ(status, BLK_CUT);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(small.state()->FREEWORDS, 4);
    EXPECT_EQ(tableFault(small.state()), "");
}

TEST(Pool, AddressesPointAtTheBlock) {
    PoolHarness p(4096);
    Grant a = p.set(BT_INT, 10);
    Grant b = p.set(BT_INT, 10);
    std::int64_t address = 0;
    // The block starts at word 11, so its address is that of pool()[10], given as an absolute
    // address in a 64-bit integer.
    GETBLKADDR(p.pool(), p.state(), &b.h, &address);
    EXPECT_EQ(reinterpret_cast<std::int32_t*>(address), p.pool() + 10);
    (void)a;
}

// The reference model of a random sequence: each live block's expected words, and the
// free-handle order, which is a stack of released handles over 3, 4, 5, ...
class PoolModel {
public:
    // Pushed from the highest down, so 3 is on top. One stack then models both kinds of free
    // handle: released ones go on top and come out before the untouched ones.
    PoolModel(std::int64_t words, std::int32_t handles) : freeWords_(words) {
        for (std::int32_t h = handles; h >= 3; --h) freeHandles_.push_back(h);
    }
    std::map<std::int32_t, std::vector<std::int32_t>> blocks;

    // Expected status and count of a creation.
    Grant create(std::int32_t type, std::int32_t n) const {
        // Memory is tested before handles, so when both have run out the status is BLK_NOMEMORY.
        // Fewer than 2 words can't hold a granule.
        if (freeWords_ < 2) return {0, n, BLK_NOMEMORY};
        if (freeHandles_.empty()) return {0, n, BLK_NOHANDLE};
        const std::int32_t g = GRANULE / ELSIZE(type);
        // Rounds up to whole granules for counts of 1 or more: with 8 elements to a granule, 9
        // gives (8 / 8) * 8 + 8 = 16, and 8 gives 0 + 8 = 8.
        std::int32_t r = ((n - 1) / g) * g + g;
        std::int32_t status = BLK_DONE;
        if (std::int64_t{ELSIZE(type)} * r / 4 > freeWords_) {
            // Cuts to the whole granules that are left: 6 free words are 24 bytes, or 3 granules,
            // so a BT_CHAR request for 64 gets 24.
            r = static_cast<std::int32_t>(GRANULE * ((4 * freeWords_) / GRANULE) / ELSIZE(type));
            status = BLK_CUT;
        }
        return {freeHandles_.back(), r, status};
    }
    Grant resize(std::int32_t type, std::int32_t n, std::int32_t h) const {
        const std::int32_t g = GRANULE / ELSIZE(type);
        const std::int32_t r = ((n - 1) / g) * g + g;
        const std::int64_t old = static_cast<std::int64_t>(blocks.at(h).size());
        // Only the difference has to be found in free memory, and it is negative for a block that
        // shrinks, so a shrink succeeds even in a full pool.
        const std::int64_t d = std::int64_t{ELSIZE(type)} * r / 4 - old;
        if (d <= freeWords_) return {h, r, BLK_DONE};
        if (freeWords_ == 0) return {h, r, BLK_NOMEMORY};
        return {h, static_cast<std::int32_t>((old + freeWords_) * 4 / ELSIZE(type)), BLK_CUT};
    }
    void took(std::int32_t h, std::int64_t words) {
        // Has to come before blocks[h] is used, because that inserts a missing key and a new block
        // would then look like an old one, leaving its handle on the stack.
        if (!blocks.count(h)) freeHandles_.pop_back();
        const std::int64_t old = static_cast<std::int64_t>(blocks[h].size());
        freeWords_ -= words - old;
        blocks[h].resize(static_cast<std::size_t>(words));
    }
    void released(std::int32_t h) {
        freeWords_ += static_cast<std::int64_t>(blocks[h].size());
        blocks.erase(h);
        freeHandles_.push_back(h);
    }
    std::int64_t freeWords() const { return freeWords_; }

private:
    std::int64_t freeWords_;
    std::vector<std::int32_t> freeHandles_;  // back = next handle given out
};

TEST(Pool, RandomSequencesKeepContentsAndTable) {
    // The runs differ in what gives out first: the second and fifth have few handles and large
    // requests, the fourth has 512 words for up to 100 handles.
    const struct {
        unsigned seed;
        std::int64_t bytes;
        std::int32_t handles;
        std::int32_t maxCount;
    } runs[] = {{1, 16384, 60, 200}, {2, 4096, 20, 300}, {3, 65536, 400, 100},
                {4, 2048, 100, 40},  {5, 16384, 12, 2000}};
    for (const auto& run : runs) {
        SCOPED_TRACE("seed " + std::to_string(run.seed));
        PoolHarness p(run.bytes, run.handles);
        PoolModel model(p.state()->POOLWORDS, run.handles);
        std::mt19937 rng(run.seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        // Needs at least one live block; the main loop sees to that by creating one whenever the
        // model is empty.
        auto anyBlock = [&]() {
            auto it = model.blocks.begin();
            std::advance(it, pick(0, static_cast<int>(model.blocks.size()) - 1));
            return it->first;
        };
        // Writes random words to the model and the pool alike, from the given index on. After a
        // growth only the new words are filled, so the old ones must have come through the move by
        // themselves. After a shrink it writes nothing.
        auto fill = [&](std::int32_t h, std::size_t from) {
            auto& expect = model.blocks[h];
            for (std::size_t i = from; i < expect.size(); ++i) {
                expect[i] = static_cast<std::int32_t>(rng());
                p.words(h)[i] = expect[i];
            }
        };
        for (int step = 0; step < 3000; ++step) {
            // Out of 100 draws about 35 create, 30 resize, 27 release, 4 compact and 4 copy.
            const int op = pick(0, 99);
            const std::int32_t type = pick(1, 8);
            const std::int32_t n = pick(1, run.maxCount);
            if (op < 35 || model.blocks.empty()) {
                // The model is asked before the call and updated only after it, since the
                // prediction depends on the free words and handles as they stand beforehand.
                const Grant want = model.create(type, n);
                const Grant got = p.set(type, n);
                ASSERT_EQ(got.status, want.status) << "create at step " << step;
                ASSERT_EQ(got.n, want.n);
                ASSERT_EQ(got.h, want.h);
                // Both a full and a cut grant leave a block behind; the statuses above BLK_CUT
                // leave the model as it was.
                if (got.status <= BLK_CUT) {
                    model.took(got.h, p.size(got.h));
                    ASSERT_EQ(p.size(got.h), std::int64_t{ELSIZE(type)} * got.n / 4);
                    fill(got.h, 0);
                }
            } else if (op < 65) {
                const std::int32_t h = anyBlock();
                // Taken before the model is resized, as it marks where the newly gained words
                // begin.
                const std::size_t old = model.blocks[h].size();
                const Grant want = model.resize(type, n, h);
                const Grant got = p.set(type, n, h);
                ASSERT_EQ(got.status, want.status) << "resize at step " << step;
                ASSERT_EQ(got.n, want.n);
                ASSERT_EQ(got.h, h);
                if (got.status <= BLK_CUT) {
                    ASSERT_EQ(p.size(h), std::int64_t{ELSIZE(type)} * got.n / 4);
                    model.took(h, p.size(h));
                    fill(h, old);
                }
            } else if (op < 92) {
                const std::int32_t victim = anyBlock();
                std::int32_t h = victim;
                // Even draws release through RLSBLK and odd ones through a count of 0, and both
                // must have the same effect on the table.
                if (op % 2 == 0) {
                    RLSBLK(p.state(), &h);
                    ASSERT_EQ(h, 0);
                } else {
                    const Grant got = p.set(type, 0, h);
                    ASSERT_EQ(got.status, BLK_DONE);
                    ASSERT_EQ(got.h, 0);
                }
                model.released(victim);
            } else if (op < 96) {
                CMPACT(p.pool(), p.state());
            } else {
                std::int32_t src = anyBlock();
                std::int32_t target = 0, status = -1;
                // The size is in words and already a whole number of granules, so asking for it as
                // BT_INT needs no rounding.
                const Grant want =
                    model.create(BT_INT, static_cast<std::int32_t>(model.blocks[src].size()));
                COPYBLK(p.pool(), p.state(), &src, &target, &status);
                if (want.status == BLK_DONE) {
                    ASSERT_EQ(status, BLK_DONE);
                    ASSERT_EQ(target, want.h);
                    model.took(target, p.size(target));
                    model.blocks[target] = model.blocks[src];
                    ASSERT_EQ(COMPB(p.pool(), p.state(), &src, &target), -1);
                } else {
                    // COPYBLK gives BLK_CUT for every copy that can't be made in full, also where
                    // a plain creation would report no memory or no handle.
                    ASSERT_EQ(status, BLK_CUT);
                    ASSERT_EQ(target, 0);
                }
            }
            ASSERT_EQ(tableFault(p.state()), "") << "step " << step;
            ASSERT_EQ(p.state()->FREEWORDS, model.freeWords());
            // Every live block is compared after every step, because a call on one block may move
            // others.
            for (const auto& [h, expect] : model.blocks) {
                ASSERT_EQ(p.size(h), static_cast<std::int64_t>(expect.size()));
                ASSERT_EQ(std::memcmp(p.words(h), expect.data(), expect.size() * 4), 0)
                    << "contents of block " << h << " at step " << step;
            }
        }
    }
}

// Each thread creates, resizes and releases only its own handles, so the threads meet in the
// shared table and nowhere else. No block contents are written, as a call by another thread may
// move the block at that moment.
TEST(Pool, ConcurrentCallersKeepTheTableWhole) {
    PoolHarness p(1 << 20, 2000);
    constexpr int kThreads = 4;
    std::vector<std::vector<std::int32_t>> held(kThreads);
#pragma omp parallel num_threads(kThreads)
    {
        const int t = omp_get_thread_num();
        std::mt19937 rng(100u + static_cast<unsigned>(t));
        auto& mine = held[static_cast<std::size_t>(t)];
        for (int i = 0; i < 3000; ++i) {
            std::int32_t type = static_cast<std::int32_t>(rng() % 8 + 1);
            std::int32_t n = static_cast<std::int32_t>(rng() % 200 + 1);
            std::int32_t status = 0;
            if (mine.empty() || rng() % 3 == 0) {
                std::int32_t h = 0;
                SETBLK(&type, &n, p.pool(), p.state(), &h, &status);
                // Only full grants are recorded, so the final count relies on no creation being
                // cut. A block takes at most 200 * 8 bytes, or 400 of the 262144 words.
                if (status == BLK_DONE) mine.push_back(h);
            } else if (rng() % 2 == 0) {
                std::int32_t h = mine.back();
                SETBLK(&type, &n, p.pool(), p.state(), &h, &status);
            } else {
                std::int32_t h = mine.back();
                mine.pop_back();
                RLSBLK(p.state(), &h);
            }
        }
    }
    EXPECT_EQ(tableFault(p.state()), "");
    std::int32_t live = 0;
    for (const auto& mine : held) {
        for (std::int32_t h : mine) EXPECT_GT(p.start(h), 0);
        live += static_cast<std::int32_t>(mine.size());
    }
    // Handles in use are all but the free ones and the two sentinels, and must equal those the
    // threads still hold.
    EXPECT_EQ(p.state()->NUMHANDLES - 2 - p.state()->FREEHANDLES, live);
}

TEST(Pool, MemstatsReportsAKnownState) {
    PoolHarness p(4096);
    Grant a = p.set(BT_INT, 100);
    Grant b = p.set(BT_DOUBLE, 50);
    Grant c = p.set(BT_CHAR, 10);
    RLSBLK(p.state(), &a.h);
    testhost::clear();
    // The blocks take 100, 100 and 4 words, so the peak is 204 * 4 = 816 bytes, and 416 remain
    // after the release. The handle figures include the two sentinels. The hole of 100 words among
    // 920 free ones gives the ratio of 0.109.
    MEMSTATS(p.state());
    EXPECT_EQ(testhost::output(),
              "\n"
              "  Total generator memory                  4096\n"
              "  Peak generator memory usage              816\n"
              "  Current generator memory usage           416\n"
              "\n"
              "  Total handles                         100000\n"
              "  Peak handle usage                          5\n"
              "  Current handle usage                       4\n"
              "\n"
              "  Total bytes moved                          0\n"
              "  Total blocks moved                         0\n"
              "  Total heap compacts                        0\n"
              "\n"
              "  Fragmentation ratio                    0.109\n"
              "\n");

    // Closing the hole moves both remaining blocks, 104 words or 416 bytes in all, and leaves one
    // free stretch, so the ratio falls to 0.
    CMPACT(p.pool(), p.state());
    testhost::clear();
    MEMSTATS(p.state());
    const std::string out = testhost::output();
    EXPECT_NE(out.find("  Total bytes moved                        416\n"), std::string::npos);
    EXPECT_NE(out.find("  Total blocks moved                         2\n"), std::string::npos);
    EXPECT_NE(out.find("  Total heap compacts                        1\n"), std::string::npos);
    EXPECT_NE(out.find("  Fragmentation ratio                    0.000\n"), std::string::npos);
    (void)b;
    (void)c;
}

TEST(Pool, DumpListsEveryBlockInAddressOrder) {
    PoolHarness p(4096);
    p.set(BT_INT, 10);
    p.set(BT_DOUBLE, 2);
    testhost::clear();
    // The sentinels are listed too, first and last, and sizes are in words, so two doubles show as
    // 4.
    DUMPBLKS(p.state());
    EXPECT_EQ(testhost::output(),
              " BLOCK: 1 SIZE: 0\n BLOCK: 3 SIZE: 10\n BLOCK: 4 SIZE: 4\n BLOCK: 2 SIZE: 0\n");
}

// The reach mark: the highest word any block has covered since INTMEM. Releases and
// compaction, which only move blocks down, leave it; a relocation, a growth in place at
// the top and a growth by shifting raise it.
TEST(Pool, ReachMarkFollowsTheHighestWordEverCovered) {
    PoolHarness p(4 * 64);  // 64 words
    KSMTYPE* s = p.state();
    EXPECT_EQ(s->REACHEDWORDS, 0);
    Grant a = p.set(BT_INT, 10);
    Grant b = p.set(BT_INT, 10);
    EXPECT_EQ(s->REACHEDWORDS, 20);
    RLSBLK(s, &a.h);
    EXPECT_EQ(s->REACHEDWORDS, 20);
    CMPACT(p.pool(), s);
    EXPECT_EQ(p.start(b.h), 1);
    EXPECT_EQ(s->REACHEDWORDS, 20);
    p.set(BT_INT, 16, b.h);  // the last block grows in place
    EXPECT_EQ(s->REACHEDWORDS, 20);
    p.set(BT_INT, 24, b.h);
    EXPECT_EQ(s->REACHEDWORDS, 24);
    // Takes words 25 to 32, right behind b, so b can no longer grow in place. The next request
    // moves b to the free words from 33 on, where 30 words end at 62.
    Grant c = p.set(BT_INT, 8);
    p.set(BT_INT, 30, b.h);  // moves above c
    EXPECT_EQ(p.start(b.h), 33);
    EXPECT_EQ(s->REACHEDWORDS, 62);
    // Only words 63 and 64 are free at the top, so the hole at 1 to 24 is the one place that fits,
    // and it fits exactly.
    Grant d = p.set(BT_INT, 24);  // fills the hole b left
    EXPECT_EQ(p.start(d.h), 1);
    EXPECT_EQ(s->REACHEDWORDS, 62);
    EXPECT_EQ(tableFault(s), "");
    INTMEM(p.pool(), s);
    EXPECT_EQ(s->REACHEDWORDS, 0);
    Grant e = p.set(BT_INT, 30);
    Grant f = p.set(BT_INT, 30);
    EXPECT_EQ(s->REACHEDWORDS, 60);
    // The blocks lie at 1 to 30 and 31 to 60 with 4 words free. Two more words for e push f to 33
    // to 62, which raises the mark from 60.
    p.set(BT_INT, 32, e.h);  // no gap holds it: f is shifted up
    EXPECT_EQ(p.start(f.h), 33);
    EXPECT_EQ(s->REACHEDWORDS, 62);
    EXPECT_EQ(tableFault(s), "");
    (void)c;
}

// Backing ahead covers exactly the words the following calls then take, changes no block
// and no table entry, and touches nothing where the placement cannot be foreseen.
TEST(Pool, BackingAheadCoversWhatTheBlocksTake) {
    constexpr std::int32_t kBig = 1 << 20;  // 4 MB of words
    struct Case {
        const char* name;
        std::int32_t low;  // the first block's size
        bool hole;         // the first block released
        bool newBlock;     // the last request creates a block
        std::int32_t n;    // the size asked of every block
        bool backs;
    };
    const Case cases[] = {
        {"columns move up", 64, false, false, kBig, true},
        {"columns and a new block", 64, false, true, kBig, true},
        {"new block over a small hole", 64, true, true, kBig, true},
        {"new block into a hole", kBig + 64, true, true, kBig, true},
        {"small growth", 64, false, false, 1000, false},
    };
    for (const Case& c : cases) {
        PoolHarness p(std::int64_t{64} << 20);
        KSMTYPE* s = p.state();
        Grant low = p.set(BT_INT, c.low);
        Grant cols[3] = {p.set(BT_INT, 100), p.set(BT_DOUBLE, 100), p.set(BT_INT, 100)};
        // Lies above the columns, so the last of them can't simply grow into the free tail.
        Grant spare = p.set(BT_INT, 64);
        if (c.hole) RLSBLK(s, &low.h);
        for (Grant& g : cols) p.words(g.h)[0] = 1000 + g.h;
        const std::int64_t reach = s->REACHEDWORDS;
        std::vector<BlockGrowth> growth;
        for (const Grant& g : cols) growth.push_back({g.h, g.h == cols[1].h ? BT_DOUBLE : BT_INT, c.n});
        // Handle 0 in the list announces a block that is still to be created.
        if (c.newBlock) growth.push_back({0, BT_INT, c.n});
        auto before = std::make_unique<KSMTYPE>();
        std::memcpy(before.get(), s, sizeof(KSMTYPE));
        backBlockGrowth(p.pool(), s, growth);
        const std::int64_t backed = s->REACHEDWORDS;
        // The mark is the one field allowed to change, so it is put back for the byte comparison
        // and then restored, because the calls below have to run with the backed mark.
        s->REACHEDWORDS = before->REACHEDWORDS;
        EXPECT_EQ(std::memcmp(before.get(), s, sizeof(KSMTYPE)), 0) << c.name;
        s->REACHEDWORDS = backed;
        EXPECT_EQ(backed > reach, c.backs) << c.name;
        // The requests are made in the order of the list, since where each block lands depends on
        // the ones before it.
        for (const BlockGrowth& g : growth) {
            Grant got = p.set(g.type, c.n, g.handle);
            EXPECT_EQ(got.status, BLK_DONE) << c.name;
        }
        for (const Grant& g : cols) EXPECT_EQ(p.words(g.h)[0], 1000 + g.h) << c.name;
        // Every block landed in what was backed (or below it, in a hole), and nothing
        // was backed above the highest block.
        if (c.backs) {
            // The block before the top sentinel in address order is the highest one. Its last word
            // is start + size - 1, as starts count from 1.
            const std::int32_t top = s->BLKPREV[2];
            EXPECT_EQ(s->REACHEDWORDS, backed) << c.name;
            EXPECT_EQ(p.start(top) + p.size(top) - 1, backed) << c.name;
        }
        EXPECT_EQ(tableFault(s), "") << c.name;
        (void)spare;
    }
}
}  // namespace
