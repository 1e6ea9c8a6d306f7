// The small routines over the state block: free list, default names, interrupt test,
// keep marks and the solver's row order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/test_host.h"
#include "engine/core/ksmtype.h"
#include "engine/core/pool.h"
#include "engine/eval/small_state_kernels.h"

namespace {

// Gives each test a fresh state block and its own zeroed heap, so handles, counts and marks set by
// one test cannot reach the next.
class SmallStateKernels : public ::testing::Test {
  protected:
    void SetUp() override {
        state_ = std::make_unique<KSMTYPE>();
        state_->NUMHANDLES = KSM_MAXHANDLES;
        state_->GENSTATE = -1;
        std::int64_t bytes = 1 << 20;
        // The storage must have its full size before INTMEM receives its address; resizing it
        // later could move the heap. One MiB makes 131072 words of eight bytes.
        words_.assign(static_cast<std::size_t>(bytes / 8), 0);
        KESMHEAPSZ(state_.get(), &bytes);
        INTMEM(pool(), state_.get());
    }

    // The heap is stored as 64-bit words, which aligns it for eight-byte data, although the
    // kernels address it as 32-bit integers.
    std::int32_t* pool() { return reinterpret_cast<std::int32_t*>(words_.data()); }
    KSMTYPE* st() { return state_.get(); }

    std::int32_t block(std::int32_t type, std::int32_t n) {
        std::int32_t h = 0, status = -1;
        // The status starts at -1, so the check for 0 also shows that the allocation reported
        // back.
        SETBLK(&type, &n, pool(), st(), &h, &status);
        EXPECT_EQ(status, 0);
        return h;
    }
    // A block of one-byte marks, 1 at the listed variables.
    std::int32_t marks(std::int32_t n, const std::vector<int>& set) {
        const std::int32_t h = block(BT_CHAR, n);
        auto* m = blockPtr<unsigned char>(pool(), st(), h);
        std::memset(m, 0, static_cast<std::size_t>(n));
        // Variables are numbered from 1, bytes from 0.
        for (int v : set) m[v - 1] = 1;
        return h;
    }

  private:
    std::unique_ptr<KSMTYPE> state_;
    std::vector<std::int64_t> words_;
};

TEST_F(SmallStateKernels, FreeListPushesAndPops) {
    // The list lives in this array: slots are numbered from 1, and 0 means no slot.
    std::vector<std::int32_t> links(5, 0);
    std::int32_t out = -1;
    FREEPOP(st(), &out, links.data());
    EXPECT_EQ(out, 0);  // empty
    for (std::int32_t i : {2, 5, 3}) FREEPUSH(st(), &i, links.data());
    std::vector<std::int32_t> popped;
    // One pop more than was pushed: 3, 5 and 2 come back last in, first out, and the fourth finds
    // the list empty.
    for (int k = 0; k < 4; ++k) {
        FREEPOP(st(), &out, links.data());
        popped.push_back(out);
    }
    EXPECT_EQ(popped, (std::vector<std::int32_t>{3, 5, 2, 0}));
    EXPECT_EQ(links, std::vector<std::int32_t>(5, 0));  // links of taken slots are cleared
}

TEST_F(SmallStateKernels, PaddedNumberNames) {
    struct Case {
        const char* prefix;
        std::int32_t width, q;
        std::string expected;
    };
    // The width covers prefix and digits together: R with width 6 leaves five places, giving
    // R00042. A width that is too small never cuts the number, so width 2 still gives R42.
    for (const Case& c : std::vector<Case>{{"R", 6, 42, "R00042"},
                                           {"R", 2, 42, "R42"},
                                           {"C", 8, 3, "C0000003"},
                                           {"_R", 4, 12345, "_R12345"}}) {
        char name[64];
        // Filling the buffer with x means the name compares equal only if the routine ends it with
        // a null itself.
        std::memset(name, 'x', sizeof name);
        // The length passed counts the terminating null.
        std::int32_t prefixLen = static_cast<std::int32_t>(std::strlen(c.prefix)) + 1;
        std::int32_t width = c.width, q = c.q;
        PADNUMNAME(st(), c.prefix, &prefixLen, &width, &q, name);
        EXPECT_EQ(std::string(name), c.expected);
    }
}

TEST_F(SmallStateKernels, InterruptTest) {
    testhost::interruptRequested = 0;
    EXPECT_EQ(EVALINTERRUPT(nullptr, nullptr, st()), 0);
    // A stored status of 3 alone interrupts, while 2 does not.
    st()->INTERRUPTSTATUS = 3;
    EXPECT_EQ(EVALINTERRUPT(nullptr, nullptr, st()), -1);
    st()->INTERRUPTSTATUS = 2;
    EXPECT_EQ(EVALINTERRUPT(nullptr, nullptr, st()), 0);
    testhost::interruptRequested = 1;
    EXPECT_EQ(EVALINTERRUPT(nullptr, nullptr, st()), -1);
    // A request from the host also changes the stored status, here from 2 to 1.
    EXPECT_EQ(st()->INTERRUPTSTATUS, 1);
    // The flag belongs to the test host and not to the fixture, so it must be cleared for the
    // tests that follow.
    testhost::interruptRequested = 0;
}

TEST_F(SmallStateKernels, KeepMarks) {
    st()->KEEPVARMARK = marks(6, {1});
    st()->POSDMARK = marks(6, {2});
    st()->ALLDIFFMARK = marks(6, {3});
    auto keep = [&](std::int32_t v) { return KEEPVARTEST(pool(), st(), &v); };
    // No counts: no block is consulted.
    EXPECT_EQ(keep(1), 0);
    EXPECT_EQ(keep(2), 0);
    // A nonzero count switches on the matching mark block; variable 3 stays unkept until
    // ALLDIFFCOUNT is set too.
    st()->KEEPVARCOUNT = 1;
    st()->POSDCOUNT = 1;
    EXPECT_EQ(keep(1), -1);
    EXPECT_EQ(keep(2), -1);
    EXPECT_EQ(keep(3), 0);
    // A POSD element stays kept when the model also has ALLDIFF groups.
    st()->ALLDIFFCOUNT = 1;
    EXPECT_EQ(keep(2), -1);
    EXPECT_EQ(keep(3), -1);
    EXPECT_EQ(keep(4), 0);
}

TEST_F(SmallStateKernels, RowOrderPositions) {
    st()->ROWPOS = block(BT_INT, 5);
    auto* pos = blockPtr<std::int32_t>(pool(), st(), st()->ROWPOS);
    // Indexed by row: row 3 is fifth in the stored order. With the base at 2 and the last
    // generated row at 4, only rows 3 and 4 and the objective row have a place.
    const std::int32_t positions[5] = {3, 1, 5, 2, 4};
    std::memcpy(pos, positions, sizeof positions);
    st()->GENBASE = 2;
    st()->LASTGENROW = 4;
    st()->OBJROW = 1;
    auto where = [&](std::int32_t r) { return ROWORDERPOS(pool(), st(), &r); };
    EXPECT_EQ(where(1), 1);
    EXPECT_EQ(where(2), -1);  // at or below the base
    // Row 1 is also below the base but has position 1 because it is the objective row.
    EXPECT_EQ(where(3), 3);
    EXPECT_EQ(where(5), -1);  // beyond the last generated row
    EXPECT_EQ(where(0), -1);
    // Without an objective row the same row 3 moves from place 3 to place 4.
    st()->OBJROW = 0;
    EXPECT_EQ(where(3), 4);  // no objective row
}

}  // namespace
