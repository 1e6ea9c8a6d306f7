/*
 * Checks the index sorts, ranks, comparisons, pointer sort and heap routines against std::sort or
 * small tables worked by hand. Numeric and text keys go in as one flat run, k keys for each
 * element, and the sorts hand back 1-based element numbers stored as doubles, which sortNumeric
 * and sortTexts turn into integers. The larger checks first prove that the result is a permutation
 * and then compare the key sequence it yields. Exact element orders are asserted only where all
 * elements differ, because ties may come out either way.
 */
#include "engine/core/index_sorts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using Keys = std::vector<double>;

// Runs SORTIDXR8 and returns the order as 1-based element numbers.
std::vector<std::int32_t> sortNumeric(const Keys& keys, std::int32_t k) {
    // The count is elements, not keys: ten doubles with k = 2 make five elements.
    std::int32_t n = static_cast<std::int32_t>(keys.size()) / k;
    // The -1.0 fill is no valid element number, so a slot the sort never writes fails the later
    // checks instead of passing as a result.
    std::vector<double> result(static_cast<std::size_t>(n), -1.0);
    EXPECT_EQ(SORTIDXR8(&n, &k, keys.data(), result.data()), 1);
    std::vector<std::int32_t> order;
    order.reserve(result.size());
    for (double r : result) order.push_back(static_cast<std::int32_t>(r));
    return order;
}

// Text keys as the engine stores them: NUL-terminated, back to back.
std::string packTexts(const std::vector<std::string>& texts) {
    std::string packed;
    for (const auto& t : texts) {
        packed += t;
        packed += '\0';
    }
    return packed;
}

// Text counterpart of sortNumeric. The texts of one element stand next to each other, so eight
// texts with k = 2 are four elements, and element 2 owns texts 3 and 4.
std::vector<std::int32_t> sortTexts(const std::vector<std::string>& texts, std::int32_t k) {
    const std::string packed = packTexts(texts);
    std::int32_t n = static_cast<std::int32_t>(texts.size()) / k;
    std::vector<double> result(static_cast<std::size_t>(n), -1.0);
    EXPECT_EQ(SORTIDXSTR(&n, &k, packed.data(), result.data()), 1);
    std::vector<std::int32_t> order;
    for (double r : result) order.push_back(static_cast<std::int32_t>(r));
    return order;
}

// Takes the order by value because it sorts it. A permutation of 1..n then reads 1, 2, ..., n, so
// a repeated or skipped element shows up at the first place where the value is not i + 1.
void expectPermutation(std::vector<std::int32_t> order) {
    std::sort(order.begin(), order.end());
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_EQ(order[i], static_cast<std::int32_t>(i + 1));
    }
}

// The keys in sorted order must equal what std::sort gives: the sort is not stable, so
// only the key sequence is defined, not which of two equal elements comes first.
void expectSortedLikeStd(const Keys& keys, const std::vector<std::int32_t>& order) {
    expectPermutation(order);
    Keys expected = keys;
    std::sort(expected.begin(), expected.end());
    for (std::size_t j = 0; j < order.size(); ++j) {
        ASSERT_EQ(keys[static_cast<std::size_t>(order[j] - 1)], expected[j]) << "at " << j;
    }
}

// Builds n keys of a named shape. The generator has a fixed seed, so a shape and size give the
// same keys on each run; a name that matches no shape leaves all keys at zero.
Keys makeKeys(const std::string& shape, std::size_t n) {
    Keys keys(n);
    std::mt19937 rng(12345);
    for (std::size_t i = 0; i < n; ++i) {
        if (shape == "ascending") keys[i] = static_cast<double>(i);
        if (shape == "descending") keys[i] = static_cast<double>(n - i);
        if (shape == "equal") keys[i] = 7.5;
        // The remainder is unsigned, so it is converted to double before 500 is taken off; the
        // keys then run from -500 to 499.
        if (shape == "random") keys[i] = static_cast<double>(rng() % 1000) - 500.0;
        if (shape == "fewdistinct") keys[i] = static_cast<double>(rng() % 3);
        // Rises to the middle and falls again: n = 5 gives 0, 1, 2, 1, 0, so values come in pairs
        // from opposite ends.
        if (shape == "organpipe") keys[i] = static_cast<double>(std::min(i, n - 1 - i));
    }
    return keys;
}

class NumericShapes : public ::testing::TestWithParam<std::tuple<std::string, std::size_t>> {};

TEST_P(NumericShapes, SortsLikeStdSort) {
    const auto& [shape, n] = GetParam();
    const Keys keys = makeKeys(shape, n);
    expectSortedLikeStd(keys, sortNumeric(keys, 1));
}

// Six shapes times four sizes give 24 tests. Sizes 2 and 3 are the smallest with anything to
// order.
INSTANTIATE_TEST_SUITE_P(
    Shapes, NumericShapes,
    ::testing::Combine(::testing::Values("ascending", "descending", "equal", "random",
                                         "fewdistinct", "organpipe"),
                       ::testing::Values(std::size_t{2}, std::size_t{3}, std::size_t{17},
                                         std::size_t{1000})));

// Large inputs of the shapes that make a first-element pivot quadratic and its
// recursion as deep as the input is long.
TEST(IndexSorts, MillionKeysOfAdverseShapes) {
    for (const char* shape : {"ascending", "equal", "organpipe"}) {
        // The helper's failure messages do not name the shape, so the trace adds it.
        SCOPED_TRACE(shape);
        const Keys keys = makeKeys(shape, 1000000);
        expectSortedLikeStd(keys, sortNumeric(keys, 1));
    }
}

// The keys are n, n - 1, ..., 1, all different, so the exact order is defined: the smallest key
// belongs to element n, and place j must hold n - j.
TEST(IndexSorts, MillionDescendingKeysGiveReversedOrder) {
    const std::size_t n = 1000000;
    const Keys keys = makeKeys("descending", n);
    const auto order = sortNumeric(keys, 1);
    ASSERT_EQ(order.size(), n);
    for (std::size_t j = 0; j < n; ++j) ASSERT_EQ(order[j], static_cast<std::int32_t>(n - j));
}

TEST(IndexSorts, SingleElementAndEmpty) {
    EXPECT_EQ(sortNumeric({3.0}, 1), std::vector<std::int32_t>{1});
    std::int32_t n = 0;
    std::int32_t k = 1;
    double untouched = -9.0;
    // With n = 0 the sort must succeed without reading the null key pointer or writing a result;
    // the value -9.0 is checked after both calls.
    EXPECT_EQ(SORTIDXR8(&n, &k, nullptr, &untouched), 1);
    EXPECT_EQ(SORTIDXSTR(&n, &k, "", &untouched), 1);
    EXPECT_EQ(untouched, -9.0);
}

TEST(IndexSorts, SecondColumnDecidesOnlyWhereFirstIsEqual) {
    // (first, second) per element.
    const Keys keys = {2, 1,  //
                       1, 9,  //
                       2, 0,  //
                       1, 3,  //
                       0, 5};
    // Element 5 leads with first key 0. Elements 2 and 4 tie on 1, and 3 < 9 puts 4 first;
    // elements 1 and 3 tie on 2, and 0 < 1 puts 3 first.
    EXPECT_EQ(sortNumeric(keys, 2), (std::vector<std::int32_t>{5, 4, 2, 3, 1}));
}

TEST(IndexSorts, MultiColumnRandomMatchesLexicographicStdSort) {
    std::mt19937 rng(7);
    const std::int32_t k = 3;
    const std::size_t n = 5000;
    Keys keys(n * k);
    // Four values in three columns allow only 64 different rows, so 5000 rows must repeat and many
    // comparisons have to reach the last column. Comparing vectors is lexicographic, which gives
    // the reference order.
    for (double& x : keys) x = static_cast<double>(rng() % 4);
    const auto order = sortNumeric(keys, k);
    expectPermutation(order);
    std::vector<std::vector<double>> rows(n);
    for (std::size_t i = 0; i < n; ++i) rows[i].assign(keys.begin() + i * k, keys.begin() + (i + 1) * k);
    auto expected = rows;
    std::sort(expected.begin(), expected.end());
    for (std::size_t j = 0; j < n; ++j) {
        ASSERT_EQ(rows[static_cast<std::size_t>(order[j] - 1)], expected[j]);
    }
}

TEST(IndexSorts, TextsCompareAsUnsignedBytesWithPrefixFirst) {
    // Byte E9 is negative where char is signed and would then sort before the letters. As an
    // unsigned byte it comes after "b". The empty text is a prefix of all others and comes first.
    const std::vector<std::string> texts = {"b", "ABC", "B", "AB", "\xE9t\xE9", "Z", ""};
    const auto order = sortTexts(texts, 1);
    std::vector<std::string> sorted;
    for (std::int32_t i : order) sorted.push_back(texts[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(sorted,
              (std::vector<std::string>{"", "AB", "ABC", "B", "Z", "b", "\xE9t\xE9"}));
}

TEST(IndexSorts, TwoTextColumns) {
    // (first, second) per element.
    const std::vector<std::string> texts = {"X", "2", "W", "9", "X", "1", "W", "10"};
    // Second columns compare as text, not as numbers: "10" precedes "9" because '1' < '9', so
    // element 4 comes before element 2.
    EXPECT_EQ(sortTexts(texts, 2), (std::vector<std::int32_t>{4, 2, 3, 1}));
}

TEST(IndexSorts, ManyEqualAndRandomTexts) {
    std::mt19937 rng(99);
    std::vector<std::string> texts(20000);
    // Only 50 different texts for 20000 elements, so long runs of equal keys are certain.
    for (auto& t : texts) t = "M" + std::to_string(rng() % 50);
    const auto order = sortTexts(texts, 1);
    expectPermutation(order);
    auto expected = texts;
    std::sort(expected.begin(), expected.end());
    for (std::size_t j = 0; j < texts.size(); ++j) {
        ASSERT_EQ(texts[static_cast<std::size_t>(order[j] - 1)], expected[j]);
    }
}

// Equal texts share a rank and the next different text takes the next number, without gaps. In
// {"a", "A", "AA", "A"} both "A" get 1, "AA" gets 2 and "a" gets 3. Ranks stand in input order,
// not in sorted order.
TEST(IndexSorts, DenseRanks) {
    struct Case {
        std::vector<std::string> texts;
        std::vector<double> ranks;
    };
    const std::vector<Case> cases = {
        {{"B", "A", "B"}, {2, 1, 2}},
        {{"C", "C", "C"}, {1, 1, 1}},
        {{"D", "A", "C", "B"}, {4, 1, 3, 2}},
        {{"a", "A", "AA", "A"}, {3, 1, 2, 1}},
        {{"solo"}, {1}},
    };
    for (const auto& c : cases) {
        const std::string packed = packTexts(c.texts);
        std::int32_t n = static_cast<std::int32_t>(c.texts.size());
        std::vector<double> ranks(c.texts.size(), 0.0);
        EXPECT_EQ(RANKSTR(packed.data(), &n, ranks.data()), 1);
        EXPECT_EQ(ranks, c.ranks);
    }
}

TEST(IndexSorts, ElementComparisons) {
    const Keys numeric = {1, 5,  //
                          1, 7,  //
                          0, 9,  //
                          1, 5};
    struct Case {
        std::int32_t a, b, expected;
    };
    // The results are exactly -1, 0 or 1. Elements 1 and 2 tie on 1 and are decided by 5 < 7;
    // element 3 is below element 1 on the first key alone, although 9 > 5.
    for (const Case& c : {Case{1, 2, -1}, Case{2, 1, 1}, Case{1, 4, 0}, Case{3, 1, -1}}) {
        std::int32_t a = c.a, b = c.b, k = 2;
        EXPECT_EQ(CMPR8K(&a, &b, &k, numeric.data()), c.expected) << c.a << " vs " << c.b;
    }
    // These comparisons take an array of text pointers, not packed texts. With k = 2 the elements
    // are (AB, AB), (ABC, ab) and (AB, AA), so 1 against 3 is decided by the second column.
    const char* texts[] = {"AB", "AB", "ABC", "ab", "AB", "AA"};
    for (const Case& c : {Case{1, 2, -1}, Case{2, 1, 1}, Case{1, 3, 1}, Case{3, 1, -1}, Case{1, 1, 0}}) {
        std::int32_t a = c.a, b = c.b, k = 2;
        EXPECT_EQ(CMPSTRK(&a, &b, &k, texts), c.expected) << c.a << " vs " << c.b;
    }
    // The same array read as six single texts: 1 against 3 is now "AB" against "ABC", and the
    // shorter prefix is the lower one.
    for (const Case& c : {Case{1, 3, -1}, Case{4, 1, 1}, Case{1, 5, 0}, Case{6, 1, -1}}) {
        std::int32_t a = c.a, b = c.b;
        EXPECT_EQ(CMPSTR(&a, &b, texts), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(IndexSorts, TupleComparison) {
    const std::vector<std::int32_t> a = {9, 1, 2, 3};
    const std::vector<std::int32_t> b = {1, 2, 4, 1, 2, 3};
    struct Case {
        std::int32_t offa, offb, k, expected;
    };
    // Offsets are 1-based starts. Offsets 2 and 4 with k = 3 compare 1, 2, 3 with 1, 2, 3 and give
    // 0; offsets 2 and 1 compare 1, 2, 3 with 1, 2, 4 and give -1. The starting value 99 exposes a
    // result that was not written.
    for (const Case& c : {Case{2, 4, 3, 0}, Case{2, 1, 3, -1}, Case{1, 1, 1, 1},
                          Case{3, 2, 2, -1}, Case{2, 4, 2, 0}}) {
        std::int32_t offa = c.offa, offb = c.offb, k = c.k, result = 99;
        TUPLECMP(a.data(), &offa, b.data(), &offb, &k, &result);
        EXPECT_EQ(result, c.expected) << c.offa << "," << c.offb << "," << c.k;
    }
}

TEST(IndexSorts, PointerSortMovesAddressesWithKeys) {
    std::mt19937 rng(3);
    const std::size_t n = 3000;
    std::vector<std::int32_t> keys(n);
    std::vector<std::int32_t> owners(n);
    std::vector<void*> addresses(n);
    for (std::size_t i = 0; i < n; ++i) {
        keys[i] = static_cast<std::int32_t>(rng() % 100) - 50;
        // owners keeps the keys in their first order and is never sorted, so after the sort each
        // address must still lead to a value equal to the key beside it.
        owners[i] = keys[i];
        addresses[i] = &owners[i];
    }
    std::int32_t count = static_cast<std::int32_t>(n);
    QSORTPTR(addresses.data(), keys.data(), &count);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(*static_cast<std::int32_t*>(addresses[i]), keys[i]);
    }
}

TEST(IndexSorts, HeapRoutinesGiveAscendingTupleOrder) {
    // Pairs at positions 1, 3, 5, ...; an index names its tuple's first position.
    std::mt19937 rng(11);
    const std::int32_t k = 2;
    const std::int32_t n = 500;
    std::vector<std::int32_t> keys(static_cast<std::size_t>(n * k));
    for (auto& x : keys) x = static_cast<std::int32_t>(rng() % 5);
    std::vector<std::int32_t> v(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = 1 + k * i;

    std::int32_t size = n;
    std::int32_t kk = k;
    HEAPSORT(&size, &kk, v.data(), keys.data());
    // The order is checked only after HEAPTAKE has run once for each size from 500 down to 2; a
    // single entry needs no step.
    for (std::int32_t m = n; m >= 2; --m) {
        std::int32_t top = m;
        HEAPTAKE(&top, &kk, v.data(), keys.data());
    }
    expectPermutation([&] {
        std::vector<std::int32_t> elements;
        // Turns tuple positions back into element numbers, 1, 3, 5 into 1, 2, 3, so that
        // expectPermutation can check them.
        for (std::int32_t p : v) elements.push_back((p - 1) / k + 1);
        return elements;
    }());
    auto tuple = [&](std::int32_t p) {
        return std::make_pair(keys[static_cast<std::size_t>(p - 1)], keys[static_cast<std::size_t>(p)]);
    };
    // Only 25 different pairs exist for 500 tuples, so neighbours may be equal and the check is
    // "not greater".
    for (std::size_t j = 1; j < v.size(); ++j) ASSERT_LE(tuple(v[j - 1]), tuple(v[j]));
}

}  // namespace
