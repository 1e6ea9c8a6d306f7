// Stratified uniform sampling: the generator, the strata of each block, the coverage of
// every column and the reproducibility of a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "numerics/stratified_sampling.h"

namespace {

struct Table {
    std::vector<double> values;
    std::int32_t seedAfter;
};

// The table starts out as -1, so a cell the routine leaves unwritten falls outside (0, 1) and
// fails the range check in expectBlock. The seed is a by-value parameter: the call advances this
// local copy, which goes back to the caller as seedAfter. The count buffer needs d entries and the
// work buffer n.
Table fill(std::int32_t n, std::int32_t d, std::int32_t seed) {
    std::vector<double> table(static_cast<std::size_t>(n) * d, -1.0);
    std::vector<std::int32_t> counts(static_cast<std::size_t>(d));
    std::vector<double> work(static_cast<std::size_t>(n));
    EXPECT_EQ(QRANDFILLF(&n, &d, table.data(), &seed, counts.data(), work.data()), 0);
    return {table, seed};
}

double at(const Table& t, std::int32_t d, std::int32_t row, std::int32_t col) {
    return t.values[static_cast<std::size_t>(row) * d + col];
}

// Checks rows first..first+m-1 as one block over strata k: row t lies in stratum
// floor(t/c) mod k_j of column j, and each of the m slices of a column holds one value.
void expectBlock(const Table& t, std::int32_t d, std::int32_t first, std::vector<int> k) {
    // For k = {5, 2} a block has m = 10 rows. Row 7 must lie in stratum 7 mod 5 = 2 of column 0,
    // where c is 1, and in stratum (7 / 5) mod 2 = 1 of column 1, where c has grown to 5.
    int m = 1;
    for (int kj : k) m *= kj;
    int c = 1;
    for (int j = 0; j < d; ++j) {
        std::set<int> slices;
        for (int row = 0; row < m; ++row) {
            const double v = at(t, d, first + row, j);
            ASSERT_GT(v, 0.0);
            ASSERT_LT(v, 1.0);
            // As v lies strictly between 0 and 1, v * m truncates to 0..m-1. A set of m different
            // slices after m rows therefore means that no slice was hit twice or left out.
            slices.insert(static_cast<int>(v * m));
            EXPECT_EQ(static_cast<int>(v * k[j]), (row / c) % k[j])
                << "row " << first + row << " column " << j;
        }
        EXPECT_EQ(static_cast<int>(slices.size()), m) << "column " << j;
        c *= k[j];
    }
}

TEST(StratifiedSampling, GeneratorMatchesTheCongruentialSteps) {
    std::int32_t seed = 777;
    // The reference runs in 64 bits because a product of a 31-bit state and a multiplier overflows
    // 32 bits.
    std::int64_t s = 777;
    for (int i = 0; i < 1000; ++i) {
        s = s * 21309 % 2147483647;
        s = s * 34865 % 2147483647;
        const double u = QRANDNEXT(&seed);
        ASSERT_EQ(seed, s);
        ASSERT_DOUBLE_EQ(u, s * 4.656612875e-10);
        ASSERT_GT(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
    // Zero is a fixed point of the multiplicative steps, so a zero seed yields 0.0 for good.
    std::int32_t zero = 0;
    EXPECT_EQ(QRANDNEXT(&zero), 0.0);
    EXPECT_EQ(zero, 0);
}

TEST(StratifiedSampling, SeedFromTheUsersArgument) {
    struct Case {
        double x;
        std::int32_t seed;
    };
    // Sign and fraction are dropped (-12.7 gives 12), a value that truncates to zero falls back to
    // 777, and large values are capped at 2147483640.
    for (const Case& c : std::vector<Case>{{0, 777}, {0.4, 777}, {12.7, 12}, {-12.7, 12},
                                           {1e12, 2147483640}, {2147483640, 2147483640}}) {
        double x = c.x;
        EXPECT_EQ(QRANDSEED(&x), c.seed) << c.x;
    }
}

TEST(StratifiedSampling, StrataOfEachBlock) {
    struct Case {
        std::int32_t n, d;
        std::vector<std::pair<std::int32_t, std::vector<int>>> blocks;  // first row, strata
    };
    // Seven rows in three columns show a split: strata 3 * 2 * 1 use up rows 0 to 5, and row 6
    // forms a block of its own with a single stratum per column.
    const std::vector<Case> cases = {
        {10, 2, {{0, {5, 2}}}},
        {7, 3, {{0, {3, 2, 1}}, {6, {1, 1, 1}}}},
        {100, 2, {{0, {10, 10}}}},
        {20, 3, {{0, {5, 2, 2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " d " << c.d);
        const Table t = fill(c.n, c.d, 4321);
        for (const auto& [first, k] : c.blocks) expectBlock(t, c.d, first, k);
    }
}

TEST(StratifiedSampling, OneDimensionIsAPermutationOfTheSlices) {
    const Table t = fill(10, 1, 99);
    std::vector<int> slices;
    for (double v : t.values) slices.push_back(static_cast<int>(v * 10));
    std::vector<int> sorted = slices;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_NE(slices, sorted);  // in random order
}

TEST(StratifiedSampling, SameSeedSameTableAndTheSeedAdvances) {
    const Table a = fill(37, 4, 2024);
    const Table b = fill(37, 4, 2024);
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.seedAfter, b.seedAfter);
    EXPECT_NE(fill(37, 4, 2025).values, a.values);
    // Two draws per value: one for its slice, one to place it.
    std::int32_t seed = 2024;
    // Replays 2 * 37 * 4 = 296 draws on a fresh seed. A change in the number of draws per value
    // breaks this check even if the table is still well stratified.
    for (int i = 0; i < 2 * 37 * 4; ++i) QRANDNEXT(&seed);
    EXPECT_EQ(a.seedAfter, seed);
}

TEST(StratifiedSampling, NothingToFill) {
    double table[1] = {-1};
    std::int32_t counts[1] = {}, seed = 5;
    double work[1] = {};
    // With n = 0 both the table and the seed must stay untouched.
    EXPECT_EQ(QRANDFILL(0, 1, table, &seed, counts, work), 0);
    EXPECT_EQ(table[0], -1);
    EXPECT_EQ(seed, 5);
}

}  // namespace
