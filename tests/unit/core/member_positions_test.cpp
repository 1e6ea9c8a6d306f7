// Member positions in listed derived sets, whose members carry a hash: every member is
// found at its place, whatever the order it was admitted in, and a tuple that is not a
// member is not.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/set_store_fixture.h"
#include "engine/core/set_members.h"
#include "engine/eval/evaluator_support.h"

namespace {

class MemberPositionsTest : public SetStoreTest {
  protected:
    std::int32_t positionOf(std::int32_t q, std::int32_t i, std::int32_t j) {
        const double values[2] = {static_cast<double>(i), static_cast<double>(j)};
        const std::int32_t kinds[2] = {-1, -1};
        std::int32_t e = 0, mode = 0, depth = 2, pos = 99;
        MEMBERPOS(pool(), st(), &e, &q, &mode, values, kinds, &depth, &pos);
        return pos;
    }
    std::int32_t sparse(const std::vector<std::string>& names) {
        const std::int32_t a = primitive("A" + std::to_string(++sets_), names);
        const std::int32_t b = primitive("B" + std::to_string(sets_), names);
        for (std::int32_t q : {a, b}) entry(&KSMTYPE::SETREADY, q) = 1;
        const std::int32_t q = derived("AB" + std::to_string(sets_), {a, b});
        entry(&KSMTYPE::SETKIND, q) = 0;
        return q;
    }
    std::int32_t sets_ = 0;
};

TEST_F(MemberPositionsTest, HashedMembersAreFoundAtTheirPlaces) {
    std::vector<std::string> names;
    for (int i = 1; i <= 40; ++i) names.push_back("M" + std::to_string(i));
    std::int32_t q = sparse(names);
    // A scattered third of all pairs, enough members for the store to grow twice.
    std::vector<std::pair<std::int32_t, std::int32_t>> members;
    for (std::int32_t i = 40; i >= 1; --i)
        for (std::int32_t j = 1; j <= 40; ++j)
            if ((i * 7 + j * 3) % 3 == 0) members.push_back({i, j});
    for (const auto& [i, j] : members) {
        std::int32_t tuple[2] = {i, j}, status = -1;
        SET_HASH_ADD_MEMBER(pool(), st(), &q, tuple, &status);
        ASSERT_EQ(status, SETADD_DONE);
    }
    ASSERT_GT(entry(&KSMTYPE::SETSLOTCNT, q), 0);
    for (std::size_t k = 0; k < members.size(); ++k)
        EXPECT_EQ(positionOf(q, members[k].first, members[k].second), static_cast<std::int32_t>(2 * k + 1))
            << members[k].first << "," << members[k].second;
    for (std::int32_t i = 1; i <= 40; ++i) {
        for (std::int32_t j = 1; j <= 40; ++j) {
            if ((i * 7 + j * 3) % 3 != 0) {
                EXPECT_EQ(positionOf(q, i, j), MEMBER_ABSENT) << i << "," << j;
            }
        }
    }
    EXPECT_EQ(positionOf(q, 0, 1), MEMBER_ABSENT);
    EXPECT_EQ(positionOf(q, 41, 1), MEMBER_ABSENT);
}

// A member appended without the hash is still found.
TEST_F(MemberPositionsTest, AMemberOutsideTheHashIsFoundToo) {
    std::int32_t q = sparse({"X", "Y", "Z"});
    std::int32_t first[2] = {1, 2}, second[2] = {3, 1}, status = -1;
    SET_HASH_ADD_MEMBER(pool(), st(), &q, first, &status);
    ASSERT_EQ(status, SETADD_DONE);
    SETHASHAPPEND(pool(), st(), &q, second, &status);
    ASSERT_EQ(status, SETADD_DONE);
    EXPECT_EQ(positionOf(q, 1, 2), 1);
    EXPECT_EQ(positionOf(q, 3, 1), 3);
    EXPECT_EQ(positionOf(q, 2, 2), MEMBER_ABSENT);
}

}  // namespace
