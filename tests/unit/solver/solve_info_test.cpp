/*
 * Fills a solve state with marker values, resets it once and checks entry by entry which are
 * cleared and which survive.
 */
#include "engine/solver/solve_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

TEST(SolveInfo, ResetClearsProgressButKeepsGenerationCounts) {
    auto state = std::make_unique_for_overwrite<KSMTYPE>();
    state->BOUNDLIMIT = 1.0E307;
    for (int w = 1; w <= 16; ++w) state->PROGRESSWORDS[w] = 100 + w;
    for (int v = 1; v <= 6; ++v) state->PROGRESSVALUES[v] = 3.5;
    state->LASTOBJECTIVE = state->LASTINFEAS = state->LASTBOUND = 3.5;
    state->LASTITERS = 77;

    RESETSOLVEINFO(state.get());

    // Index 0 is only padding, as the loops start at 1. Words 7 to 10 keep their 100 + w, and
    // words 5 and 12 become -1 rather than 0.
    const int expectedWords[17] = {0, 0, 0, 0, 0, -1, 0, 107, 108, 109, 110, 0, -1, 0, 0, 0, 0};
    for (int w = 1; w <= 16; ++w) EXPECT_EQ(state->PROGRESSWORDS[w], expectedWords[w]) << w;
    for (int v : {1, 2, 3, 4, 6}) EXPECT_EQ(state->PROGRESSVALUES[v], -1.0E307) << v;
    EXPECT_EQ(state->PROGRESSVALUES[5], 0.0);
    EXPECT_EQ(state->LASTOBJECTIVE, -1.0E307);
    EXPECT_EQ(state->LASTINFEAS, -1.0E307);
    EXPECT_EQ(state->LASTBOUND, -1.0E307);
    EXPECT_EQ(state->LASTITERS, 77);
}

}  // namespace
