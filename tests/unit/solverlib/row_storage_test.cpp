// A row's rarely used parts: the lists and the text read as the vector and string they
// stand for, copies are deep, and an empty one holds nothing apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "solverlib/src/model_store.h"
#include "solverlib/src/packed_code.h"
#include "solverlib/src/tape.h"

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

// Any words come back as given, whole or coded in parts: codes with and without
// operands, operands near and far from the last of their kind, words that are no code.
TEST(RowStorage, PackedWordsComeBackAsGiven) {
    namespace code = zumra::code;
    std::mt19937 random(7);
    const std::int32_t kinds[] = {code::PUSHVAR, code::PUSHNUM, code::PLUS, code::MULTIPLY, code::MAX,
                                  code::PUSHVAR2, code::MARKER, 0, -5, INT32_MIN, INT32_MAX};
    const auto list = [&](std::size_t n) {
        std::vector<std::int32_t> w;
        while (w.size() < n) {
            const std::int32_t c = kinds[random() % std::size(kinds)];
            w.push_back(c);
            if (w.size() < n && zumra::operandWords(c) > 0)
                w.push_back(random() % 4 == 0 ? static_cast<std::int32_t>(random())
                                              : static_cast<std::int32_t>(random() % 300));
        }
        return w;
    };
    // Lengths about the short rows' limit and the long rows' slices.
    for (const std::size_t n : {0u, 1u, 2u, 255u, 256u, 257u, 4095u, 4096u, 4097u, 20001u}) {
        SCOPED_TRACE(n);
        const std::vector<std::int32_t> words = list(n);
        zumra::PackedCode whole;
        whole.assign(words);
        EXPECT_EQ(whole.size(), n);
        EXPECT_EQ(whole.words(), words);
        std::vector<std::int32_t> copied(n + 1, 42);
        whole.copyTo(copied.data());
        EXPECT_EQ(std::vector<std::int32_t>(copied.begin(), copied.end() - 1), words);
        EXPECT_EQ(copied.back(), 42);
        // Cut at instruction starts.
        std::vector<std::size_t> cuts;
        for (std::size_t i = 0; i < n; i += 1 + static_cast<std::size_t>(zumra::operandWords(words[i])))
            if (i > 0 && i % 97 < 2) cuts.push_back(i);
        zumra::PackedCode parts;
        parts.assign(words, cuts);
        EXPECT_EQ(parts.words(), words);
        EXPECT_TRUE(parts == whole);
    }
}

// Parts measured and coded in any order, on any thread, give the bytes of the whole list.
TEST(RowStorage, PartsCodedInAnyOrderGiveTheWholeListsBytes) {
    namespace code = zumra::code;
    std::mt19937 random(11);
    std::vector<std::int32_t> words;
    for (std::int32_t k = 0; k < 30000; ++k) {
        words.insert(words.end(), {code::PUSHNUM, static_cast<std::int32_t>(random() % (k + 1)), code::PUSHVAR,
                                   static_cast<std::int32_t>(k % 7 == 0 ? random() : k), code::MULTIPLY});
        if (k > 0) words.push_back(k % 5 == 0 ? code::MINUS : code::PLUS);
        if (k % 13 == 0) words.insert(words.end(), {code::MARKER, static_cast<std::int32_t>(k)});
    }
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < words.size(); i += 1 + static_cast<std::size_t>(zumra::operandWords(words[i])))
        if (i > 0 && i % 1000 < 2 && (cuts.empty() || i > cuts.back() + 1)) cuts.push_back(i);
    ASSERT_GT(cuts.size(), 10u);
    zumra::PackedCode whole;
    whole.assign(words);
    zumra::PackedParts parts(words, cuts);
    ASSERT_EQ(parts.count(), cuts.size() + 1);
    std::vector<std::size_t> order(parts.count());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::shuffle(order.begin(), order.end(), random);
    for (const std::size_t k : order) parts.measure(k);
    parts.place();
    std::shuffle(order.begin(), order.end(), random);
    for (const std::size_t k : order) parts.code(k);
    zumra::PackedCode joined;
    parts.finish(joined);
    EXPECT_TRUE(joined == whole);
    EXPECT_EQ(joined.words(), words);
}

}  // namespace
