#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ksmtype.h"
#include "engine/core/pool.h"
#include "engine/core/pool_trim.h"

namespace {

constexpr std::int32_t kWords = 300000;  // well over a page

class PoolTrim : public ::testing::Test {
protected:
    void SetUp() override {
        std::int64_t bytes = 8 << 20;
        storage.assign(static_cast<std::size_t>(bytes / 8 + 1), 0);
        state = std::make_unique<KSMTYPE>();
        state->NUMHANDLES = KSM_MAXHANDLES;
        KESMHEAPSZ(state.get(), &bytes);
        INTMEM(pool(), state.get());
    }
    std::int32_t* pool() { return reinterpret_cast<std::int32_t*>(storage.data()); }
    std::int32_t block(std::int32_t fill) {
        std::int32_t type = BT_INT, n = kWords, h = 0, status = -1;
        SETBLK(&type, &n, pool(), state.get(), &h, &status);
        EXPECT_EQ(status, BLK_DONE);
        std::int32_t* w = blockPtr<std::int32_t>(pool(), state.get(), h);
        for (std::int32_t i = 0; i < kWords; ++i) w[i] = fill + i;
        return h;
    }
    bool holds(std::int32_t h, std::int32_t fill) {
        const std::int32_t* w = blockPtr<std::int32_t>(pool(), state.get(), h);
        for (std::int32_t i = 0; i < kWords; ++i)
            if (w[i] != fill + i) return false;
        return true;
    }

    std::vector<std::int64_t> storage;
    std::unique_ptr<KSMTYPE> state;
};

// Blocks keep every word; the pages of a released block's gap come back as zeros; the
// block table is untouched, so the gap takes a new block as before.
TEST_F(PoolTrim, GivesBackGapsAndKeepsBlocks) {
    const std::int32_t a = block(1), b = block(1000000), c = block(2000000);
    const std::int64_t gapStart = state->BLKSTART[b];
    std::int32_t released = b;
    RLSBLK(state.get(), &released);
    const std::int64_t freeWords = state->FREEWORDS;

    returnFreePoolPages(pool(), state.get());
    EXPECT_TRUE(holds(a, 1));
    EXPECT_TRUE(holds(c, 2000000));
    EXPECT_EQ(state->FREEWORDS, freeWords);
    // The middle of the gap lies on whole pages.
    const std::int32_t* gap = pool() + (gapStart - 1);
    EXPECT_EQ(gap[kWords / 2], 0);

    const std::int32_t d = block(3000000);
    EXPECT_EQ(state->BLKSTART[d], gapStart);
    EXPECT_TRUE(holds(d, 3000000));
    EXPECT_TRUE(holds(a, 1));
    EXPECT_TRUE(holds(c, 2000000));
}

// A pool with nothing in it, or none at all, is left as it is.
TEST_F(PoolTrim, EmptyOrMissingPool) {
    returnFreePoolPages(pool(), state.get());
    EXPECT_EQ(state->FREEWORDS, state->POOLWORDS);
    returnFreePoolPages(nullptr, state.get());
    const std::int32_t a = block(7);
    returnFreePoolPages(pool(), state.get());
    EXPECT_TRUE(holds(a, 7));
}

}  // namespace
