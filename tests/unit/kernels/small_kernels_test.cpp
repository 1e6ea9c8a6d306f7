// The index heap, the name shortener, the upper-caser and the clamped rounding.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "numerics/clamps.h"
#include "numerics/small_kernels.h"

namespace {

TEST(IndexHeap, PopsInDecreasingKeyOrder) {
    // Three equal nines check that ties neither lose nor repeat an entry.
    const std::vector<std::int32_t> key = {5, 3, 9, 9, 1, 7, 2, 8, 6, 4, 0, 9};
    std::vector<std::int32_t> idx;
    // The heap orders 1-based positions into key, hence the - 1 at each lookup.
    for (std::int32_t i = 1; i <= static_cast<std::int32_t>(key.size()); ++i) idx.push_back(i);
    std::int32_t n = static_cast<std::int32_t>(idx.size()), spare = 0;
    HEAPBUILD(&n, &spare, idx.data(), key.data());
    std::vector<std::int32_t> popped;
    while (n >= 1) {
        // The largest key is at idx[0] and must be read before HEAPPOP moves that entry to the end
        // of the heap.
        popped.push_back(key[idx[0] - 1]);
        HEAPPOP(&n, &spare, idx.data(), key.data());
        // The caller shrinks the heap; without this the next pop would take the stored entry back
        // in.
        --n;
    }
    EXPECT_EQ(popped, (std::vector<std::int32_t>{9, 9, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // Each popped top was stored behind the shrinking heap: idx is now in increasing order.
    for (std::size_t i = 1; i < idx.size(); ++i) {
        EXPECT_LE(key[idx[i - 1] - 1], key[idx[i] - 1]);
    }
}

TEST(IndexHeap, SingleEntryIsLeftAlone) {
    std::vector<std::int32_t> key = {4, 2};
    std::vector<std::int32_t> idx = {2, 1};
    // With n = 1 the second slot lies outside the heap, so the pop must neither move the top nor
    // touch its neighbour.
    std::int32_t n = 1, spare = 0;
    HEAPPOP(&n, &spare, idx.data(), key.data());
    EXPECT_EQ(idx, (std::vector<std::int32_t>{2, 1}));
}

TEST(ShortName, Table) {
    struct Case {
        std::string name;
        std::string expected;
        std::int32_t shortened;
    };
    // A name that is too long first loses parentheses, commas and blanks and is then cut to eight:
    // X(CITY1, CITY2) becomes XCITY1CITY2, then XCITY1CI. X(A,B) fits and keeps its inner
    // punctuation, losing just the closing parenthesis, which does not count as shortening.
    for (const Case& c : std::vector<Case>{{"X(CITY1, CITY2)", "XCITY1CI", 1},
                                           {"X(A,B)", "X(A,B", 0},
                                           {"  PROFIT  ", "PROFIT", 0},
                                           {"FLOW(A,B,C,D)", "FLOWABCD", 1},
                                           {"ABCDEFGHIJK", "ABCDEFGH", 1},
                                           {"    ", "", 0}}) {
        // The routine rewrites the field in place, so it works on a copy and the table's name
        // stays intact for the messages.
        std::string field = c.name;
        std::int32_t len = static_cast<std::int32_t>(field.size()), spare = 0, shortened = 0;
        const std::int32_t n = SHORTNAME8(field.data(), &spare, &len, &shortened);
        EXPECT_EQ(n, static_cast<std::int32_t>(c.expected.size())) << c.name;
        // The length comes back twice, as the return value and through len.
        EXPECT_EQ(len, n);
        EXPECT_EQ(field.substr(0, static_cast<std::size_t>(n)), c.expected) << c.name;
        // What follows the new name must be blank, or remains of the old one would still be in the
        // field.
        EXPECT_EQ(field.find_first_not_of(' ', static_cast<std::size_t>(n)), std::string::npos);
        EXPECT_EQ(shortened, c.shortened) << c.name;
    }
}

TEST(UpperCase, LettersOnly) {
    // The accented letter takes more than one byte in UTF-8 and is passed byte by byte, so bytes
    // outside a to z must come through unchanged.
    const std::string in = "az AZ09_(é";
    std::string out;
    for (char ch : in) {
        char o = 0;
        std::int32_t spare = 0;
        UPCASEC(&o, &spare, &ch);
        out += o;
    }
    EXPECT_EQ(out, "AZ AZ09_(é");
}

TEST(Clamps, Table) {
    struct Case {
        double x, nint, ceil, floor;
    };
    // Nearest takes halves away from zero: 2.5 gives 3 and -2.5 gives -3. Results are held within
    // plus or minus 2147483640, inside the 32-bit range, so the ceiling of 2147483640.5 stays at
    // the limit and 1e300 cannot overflow.
    for (const Case& c : std::vector<Case>{{2.5, 3, 3, 2},
                                           {-2.5, -3, -2, -3},
                                           {2.4, 2, 3, 2},
                                           {-2.4, -2, -2, -3},
                                           {7, 7, 7, 7},
                                           {0.5, 1, 1, 0},
                                           {0.7, 1, 1, 0},
                                           {2147483640.5, 2147483640, 2147483640, 2147483640},
                                           {1e300, 2147483640, 2147483640, 2147483640},
                                           {-2147483640, -2147483640, -2147483640, -2147483640},
                                           {-1e300, -2147483640, -2147483640, -2147483640}}) {
        double x = c.x;
        EXPECT_EQ(NINTCLAMP(&x), c.nint) << c.x;
        EXPECT_EQ(CEILCLAMP(&x), c.ceil) << c.x;
        EXPECT_EQ(FLOORCLAMP(&x), c.floor) << c.x;
    }
    // An integer variable with bounds [0.5, 0.7] has no integral value.
    double lo = 0.5, hi = 0.7;
    // The rounded bounds are 1 and 0; a lower bound above the upper one is how a caller can see
    // that the range is empty.
    EXPECT_GT(CEILCLAMP(&lo), FLOORCLAMP(&hi));
}

}  // namespace
