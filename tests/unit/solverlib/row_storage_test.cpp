// A row's rarely used parts: the lists and the text read as the vector and string they
// stand for, copies are deep, and an empty one holds nothing apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "solverlib/src/model_store.h"

namespace {

using zumra::RareList;
using zumra::RareText;

TEST(RowStorage, RareListsReadAsTheirVector) {
    RareList<std::int32_t> a;
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.begin(), a.end());
    a = std::vector<std::int32_t>{};
    EXPECT_TRUE(a.empty());
    for (const std::int32_t v : {5, 1, 4, 1, 3}) a.push_back(v);
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    EXPECT_EQ(a, (std::vector<std::int32_t>{1, 3, 4, 5}));
    RareList<std::int32_t> b = a;
    b[0] = 7;
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(std::span<const std::int32_t>(b).size(), 4u);
    EXPECT_EQ(b.vector(), (std::vector<std::int32_t>{7, 3, 4, 5}));
    a.clear();
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.vector(), std::vector<std::int32_t>{});
}

TEST(RowStorage, RareTextReadsAsItsString) {
    RareText t;
    EXPECT_TRUE(t.empty());
    EXPECT_STREQ(t.c_str(), "");
    t = "ROW1";
    EXPECT_EQ(std::string_view(t), "ROW1");
    RareText u = t;
    t = std::string();
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(u.str(), "ROW1");
    EXPECT_EQ(u.size(), 4u);
}

TEST(RowStorage, ARowTakesLessThanItsFullRecord) {
    // The record every row of a large model carries; the rare parts live apart.
    EXPECT_LE(sizeof(zumra::Row), 104u);
}

}  // namespace
