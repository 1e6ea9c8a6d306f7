#include "engine/core/direct_members.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/set_store_fixture.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/set_dependencies.h"
#include "engine/core/set_members.h"
#include "engine/eval/evaluator_support.h"

namespace {

class DirectMembersTest : public SetStoreTest {
protected:
    std::int32_t resolve(std::int32_t q) {
        std::int32_t status = -1;
        RESOLVEOBJ(pool(), st(), &q, &status);
        return status;
    }
    // MEMBERPOS's place of the tuple in set q (its first tuple word), or its absent code.
    std::int32_t place(std::int32_t q, const std::vector<double>& values) {
        std::int32_t e = 0, mode = 0, depth = static_cast<std::int32_t>(values.size()), pos = 0;
        std::vector<std::int32_t> kinds(values.size(), -16000);
        MEMBERPOS(pool(), st(), &e, &q, &mode, values.data(), kinds.data(), &depth, &pos);
        return pos;
    }
    std::vector<std::string> names(const std::string& stem, int n) {
        std::vector<std::string> out;
        for (int i = 1; i <= n; ++i) out.push_back(stem + std::to_string(i));
        return out;
    }
};

// Every tuple, member or not (and beyond the primitive sets), is placed as the hash
// places it; the table goes with the guard.
TEST_F(DirectMembersTest, PlaceTuplesAsTheHashDoes) {
    const std::int32_t a = primitive("A", names("A", 12));
    const std::int32_t b = primitive("B", names("B", 7));
    const std::int32_t c = primitive("C", names("C", 3));
    // &1 <> &2, then every combination of those pairs with C.
    const std::int32_t ab = derived("AB", {a, b}, 0, {OP_PUSHATX, 1, OP_PUSHATX, 2, OP_CMPNE});
    const std::int32_t abc = derived("ABC", {ab, c});
    ASSERT_EQ(resolve(ab), 0);
    ASSERT_EQ(resolve(abc), 0);
    ASSERT_GT(count(ab), 0);
    ASSERT_LT(count(ab), 12 * 7);
    std::vector<std::int32_t> before;
    for (int i = 0; i <= 13; ++i)
        for (int j = 0; j <= 8; ++j)
            for (int k = 0; k <= 4; ++k) before.push_back(place(abc, {double(i), double(j), double(k)}));
    // A block of its own, and a freed one whose words name it, where the table list may
    // come to lie: the tables go, the block stays.
    std::int32_t type = BT_INT, n = 64, own = 0, freed = 0, status = 0;
    SETBLK(&type, &n, pool(), st(), &own, &status);
    SETBLK(&type, &n, pool(), st(), &freed, &status);
    std::fill_n(blockPtr<std::int32_t>(pool(), st(), freed), 64, own);
    RLSBLK(st(), &freed);
    {
        const DirectMembers direct(pool(), st());
        ASSERT_NE(st()->SETDIRECT, 0);
        std::array<std::int64_t, 3> t{1, 2, 1};
        EXPECT_GE(directMember(pool(), st(), abc, 3, t.data()), 0);
        std::size_t at = 0;
        for (int i = 0; i <= 13; ++i)
            for (int j = 0; j <= 8; ++j)
                for (int k = 0; k <= 4; ++k)
                    ASSERT_EQ(place(abc, {double(i), double(j), double(k)}), before[at++]) << i << j << k;
        // A member added since the table was made is found through the hash.
        std::array<std::int32_t, 2> pair{3, 3};
        std::int32_t q = ab, status = -1;
        std::array<std::int64_t, 2> wide{3, 3};
        ASSERT_EQ(directMember(pool(), st(), ab, 2, wide.data()), 0);
        SET_HASH_ADD_MEMBER(pool(), st(), &q, pair.data(), &status);
        ASSERT_EQ(status, SETADD_DONE);
        EXPECT_EQ(directMember(pool(), st(), ab, 2, wide.data()), -1);
        EXPECT_GT(place(ab, {3, 3}), 0);
    }
    EXPECT_EQ(st()->SETDIRECT, 0);
    EXPECT_EQ(st()->BLKSIZE[own], 64);
    std::array<std::int64_t, 3> t{1, 2, 1};
    EXPECT_EQ(directMember(pool(), st(), abc, 3, t.data()), -1);
}

// An attribute's slot by direct address is the one the hash path gives, for whole, halved
// and outlying index values alike; a set with members that @INSERT added keeps to the
// hash path.
TEST_F(DirectMembersTest, SlotsAsTheHashGivesThem) {
    const std::int32_t a = primitive("A", names("A", 9));
    const std::int32_t b = primitive("B", names("B", 5));
    const std::int32_t ab = derived("AB", {a, b}, 3, {OP_PUSHATX, 1, OP_PUSHATX, 2, OP_CMPNE});
    ASSERT_EQ(resolve(ab), 0);
    entry(&KSMTYPE::SETVARBASE, ab) = 41;
    const std::vector<double> values{-1, -0.5, 0, 0.49, 0.5, 1, 1.5, 2.5, 3, 4.4999, 5, 5.5, 9, 9.49, 9.5, 10, 1e300};
    auto slots = [&] {
        std::vector<std::int32_t> out;
        for (const double x : values)
            for (const double y : values)
                for (std::int32_t e : {1, 3}) {
                    // Below the two index values, entries the look-up must not read.
                    const std::vector<double> stack{7, x, y};
                    std::vector<std::int32_t> kinds(3, -16000);
                    std::int32_t q = ab, mode = 0, depth = 3, pos = 0;
                    MEMBERPOS(pool(), st(), &e, &q, &mode, stack.data(), kinds.data(), &depth, &pos);
                    out.push_back(pos);
                }
        return out;
    };
    const std::vector<std::int32_t> before = slots();
    ASSERT_GT(std::count_if(before.begin(), before.end(), [](std::int32_t v) { return v > 0; }), 20);
    {
        const DirectMembers direct(pool(), st());
        ASSERT_NE(st()->SETDIRECT, 0);
        EXPECT_NE(directSlot(pool(), st(), ab, 1, values.data() + 5, 2), DIRECT_NONE);
        EXPECT_EQ(slots(), before);
    }
    entry(&KSMTYPE::SETINSCOUNT, ab) = 1;
    const DirectMembers direct(pool(), st());
    EXPECT_EQ(directSlot(pool(), st(), ab, 1, values.data() + 5, 2), DIRECT_NONE);
}

// A set of every combination of its parents' members, in order, is placed through its
// parents' tables, nested too, with no table of its own; one that lacks a combination
// keeps its own. Slots and members are those the hash gives, for whole, halved and
// outlying index values alike.
TEST_F(DirectMembersTest, ProductsOfParentsAsTheHashDoes) {
    const std::int32_t a = primitive("A", names("A", 6));
    const std::int32_t b = primitive("B", names("B", 5));
    const std::int32_t c = primitive("C", names("C", 3));
    const std::int32_t d = primitive("D", names("D", 2));
    const std::int32_t ab = derived("AB", {a, b}, 0, {OP_PUSHATX, 1, OP_PUSHATX, 2, OP_CMPNE});
    const std::int32_t abc = derived("ABC", {ab, c}, 2);
    const std::int32_t abcd = derived("ABCD", {abc, d}, 1);
    const std::int32_t cab = derived("CAB", {c, ab}, 1);
    // &1 <> &3: not every combination of AB's members with C's.
    const std::int32_t some = derived("SOME", {ab, c}, 1, {OP_PUSHATX, 1, OP_PUSHATX, 3, OP_CMPNE});
    for (const std::int32_t q : {ab, abc, abcd, cab, some}) ASSERT_EQ(resolve(q), 0);
    ASSERT_EQ(count(abc), count(ab) * 3);
    ASSERT_LT(count(some), count(abc));
    entry(&KSMTYPE::SETVARBASE, abc) = 11;
    entry(&KSMTYPE::SETVARBASE, abcd) = 500;
    entry(&KSMTYPE::SETVARBASE, cab) = 900;
    entry(&KSMTYPE::SETVARBASE, some) = 1300;
    const std::vector<double> values{-1, 0, 0.5, 1, 1.49, 2.5, 3, 5, 6, 6.5, 7, 1e300};
    struct Case {
        std::int32_t set, dims;
        std::vector<std::int32_t> attrs;
    };
    const std::vector<Case> cases{{abc, 3, {0, 1, 2}}, {abcd, 4, {0, 1}}, {cab, 3, {0, 1}}, {some, 3, {0, 1}}};
    auto places = [&] {
        std::vector<std::int32_t> out;
        for (const Case& k : cases) {
            std::vector<std::size_t> at(static_cast<std::size_t>(k.dims), 0);
            for (;;) {
                std::vector<double> stack{4};  // an entry below the index values
                for (std::size_t i : at) stack.push_back(values[i]);
                std::vector<std::int32_t> kinds(stack.size(), -16000);
                for (std::int32_t e : k.attrs) {
                    std::int32_t q = k.set, mode = 0, depth = static_cast<std::int32_t>(stack.size()), pos = 0;
                    MEMBERPOS(pool(), st(), &e, &q, &mode, stack.data(), kinds.data(), &depth, &pos);
                    out.push_back(pos);
                }
                std::size_t j = at.size();
                while (j > 0 && ++at[j - 1] == values.size()) at[--j] = 0;
                if (j == 0) break;
            }
        }
        return out;
    };
    const std::vector<std::int32_t> before = places();
    ASSERT_GT(std::count_if(before.begin(), before.end(), [](std::int32_t v) { return v > 0; }), 200);
    const DirectMembers direct(pool(), st());
    ASSERT_NE(st()->SETDIRECT, 0);
    auto tableWords = [&](std::int32_t q) {
        const std::int32_t h = blockPtr<std::int32_t>(pool(), st(), st()->SETDIRECT)[q - 1];
        return h > 0 ? st()->BLKSIZE[h] : 0;
    };
    for (const std::int32_t q : {abc, abcd, cab}) {
        EXPECT_GT(tableWords(q), 0) << setName(q);
        EXPECT_LT(tableWords(q), count(q)) << setName(q);
    }
    EXPECT_GT(tableWords(some), count(some));
    const std::vector<double> first{1, 2, 1, 2};
    EXPECT_NE(directSlot(pool(), st(), abcd, 1, first.data(), 4), DIRECT_NONE);
    EXPECT_EQ(places(), before);
}

// Tables of many members, made on several threads, are those of one thread, and each
// look-up is the hash's; a set of every combination held in another order gets a table
// of its own.
TEST_F(DirectMembersTest, LargeTablesAreTheSameForEveryThreadCount) {
    const std::int32_t a = primitive("A", names("A", 190));
    const std::int32_t c = primitive("C", names("C", 3));
    std::vector<std::int32_t> oneThread;
    for (const std::int32_t threads : {1, 4}) {
        st()->OPTIONCOPIES.NTHRDS = threads;
        const std::string tag = std::to_string(threads);
        // &1 <> &2: 35,910 of 36,100 combinations.
        const std::int32_t aa = derived("AA" + tag, {a, a}, 0, {OP_PUSHATX, 1, OP_PUSHATX, 2, OP_CMPNE});
        const std::int32_t aac = derived("AAC" + tag, {aa, c});
        ASSERT_EQ(resolve(aa), 0);
        ASSERT_EQ(resolve(aac), 0);
        // AAC's members with C slowest.
        std::int32_t turned = derived("TURNED" + tag, {aa, c});
        entry(&KSMTYPE::SETKIND, turned) = 0;
        entry(&KSMTYPE::SETREADY, turned) = 1;
        const auto pairs = tuples(aa);
        for (std::int32_t k = 1; k <= 3; ++k)
            for (const std::vector<std::int32_t>& pair : pairs) {
                const std::array<std::int32_t, 3> t{pair[0], pair[1], k};
                std::int32_t status = -1;
                addMemberFromParents(pool(), st(), turned, t.data(), &status);
                ASSERT_EQ(status, SETADD_DONE);
            }
        ASSERT_EQ(count(turned), count(aac));
        const DirectMembers direct(pool(), st());
        auto tableWords = [&](std::int32_t q) {
            const std::int32_t h = blockPtr<std::int32_t>(pool(), st(), st()->SETDIRECT)[q - 1];
            return h > 0 ? st()->BLKSIZE[h] : 0;
        };
        EXPECT_GT(tableWords(aa), count(aa));
        EXPECT_GT(tableWords(aac), 0);
        EXPECT_LT(tableWords(aac), 100);
        EXPECT_GT(tableWords(turned), count(turned));
        std::vector<std::int32_t> found;
        auto look = [&](std::int32_t q, const std::vector<std::int32_t>& t) {
            const std::vector<std::int64_t> wide(t.begin(), t.end());
            std::int32_t k = 0;
            const bool member = SETHASHINSERT(pool(), st(), &q, t.data(), &k) != 0;
            const std::int32_t direct = directMember(pool(), st(), q, static_cast<std::int32_t>(t.size()), wide.data());
            ASSERT_EQ(direct, member ? k : 0) << setName(q) << " " << t[0] << " " << t[1];
            found.push_back(direct);
        };
        for (std::int32_t i = 0; i <= 191; ++i)
            for (std::int32_t j = 0; j <= 191; ++j) {
                look(aa, {i, j});
                if (i % 7 == 0 || j % 5 == 0)
                    for (std::int32_t k = 0; k <= 4; ++k)
                        for (const std::int32_t q : {aac, turned}) look(q, {i, j, k});
            }
        if (threads == 1) oneThread = found;
        else EXPECT_EQ(found, oneThread);
    }
}

// A set of few members among many combinations keeps to its hash.
TEST_F(DirectMembersTest, SparseSetsKeepTheirHash) {
    const std::int32_t a = primitive("A", names("A", 400));
    // &1 = &2: 400 members of 160,000 combinations.
    const std::int32_t diag = derived("DIAG", {a, a}, 0, {OP_PUSHATX, 1, OP_PUSHATX, 2, OP_CMPEQ});
    ASSERT_EQ(resolve(diag), 0);
    const DirectMembers direct(pool(), st());
    std::array<std::int64_t, 2> t{5, 5};
    EXPECT_EQ(directMember(pool(), st(), diag, 2, t.data()), -1);
    EXPECT_GT(place(diag, {5, 5}), 0);
}

}  // namespace
