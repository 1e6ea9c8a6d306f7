#include "engine/compiler/member_lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/set_store_fixture.h"

namespace {

class MemberListsTest : public SetStoreTest {
  protected:
    // The member names' tables as they lie: count, store and hash sizes, the names and
    // the hash table's slots.
    std::vector<std::int64_t> memberTables() {
        const KSMTYPE* s = st();
        std::vector<std::int64_t> out{s->MEMBERCOUNT, s->MEMBERNAMECAP, s->MEMBERHASHSIZE};
        const char* names = at<char>(s->MEMBERNAMES);
        for (std::int64_t i = 0; i < std::int64_t{s->MEMBERCOUNT} * NAMEWIDTH; ++i) out.push_back(names[i]);
        const std::int32_t* table = at<std::int32_t>(s->MEMBERHASH);
        out.insert(out.end(), table, table + s->MEMBERHASHSIZE);
        return out;
    }
};

std::vector<std::string> numbered(const std::string& stem, int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back(stem + std::to_string(i));
    return out;
}

// A primitive set's members stored at once leave the tables that entering the names one
// by one leaves, whatever was entered before; names that other sets hold as well among
// them.
TEST_F(MemberListsTest, StoredMembersLeaveTheTablesOfNamesEnteredOneByOne) {
    struct Case {
        int before;
        std::vector<int> sizes;
    };
    const std::vector<Case> cases{{0, {1}}, {0, {31, 32, 33}}, {40, {1, 64, 65}}, {70, {5000, 12}}, {3, {2000}}};
    for (const Case& c : cases) {
        std::vector<std::int64_t> oneByOne;
        for (const bool atOnce : {false, true}) {
            SetUp();
            primitive("FIRST", numbered("F", c.before));
            for (std::size_t k = 0; k < c.sizes.size(); ++k) {
                // Each set repeats the names of the one before.
                const std::vector<std::string> names = numbered("N", c.sizes[k]);
                const std::string set = "S" + std::to_string(k);
                if (!atOnce) {
                    primitive(set, names);
                    continue;
                }
                const std::int32_t q = primitive(set, {});
                ASSERT_EQ(members::loadMembers(pool(), st(), q, names, {29}), 0);
                ASSERT_EQ(count(q), c.sizes[k]);
            }
            if (!atOnce) oneByOne = memberTables();
            else EXPECT_EQ(memberTables(), oneByOne) << c.before << " names before";
        }
    }
}

TEST_F(MemberListsTest, ARepeatedNameIsRefusedWithItsName) {
    const std::int32_t q = primitive("S", {});
    std::vector<std::string> names = numbered("N", 3000);
    names.push_back("N17");
    EXPECT_EQ(members::loadMembers(pool(), st(), q, names, {29}), 305);
    EXPECT_EQ(std::string(st()->ERRTEXT, static_cast<std::size_t>(st()->ERRINT1)), "N17");
    EXPECT_EQ(st()->ERRINT2, q);
    EXPECT_EQ(count(q), 0);
}

}  // namespace
