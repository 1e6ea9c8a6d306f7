/*
 * Turns sets built in the pool into one text with a separator after every member name, and checks
 * the text, its length and the status. The stream helper calls STREAMSET and reads the result
 * through the handle h_, which keeps the last block so that a test can look at its size
 * afterwards. SETLEN1 is checked beside it for a derived set, an empty set and numbers that name
 * no set.
 */
#include "engine/core/set_member_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/set_store_fixture.h"
#include "engine/core/set_dependencies.h"

namespace {

class SetMemberTextTest : public SetStoreTest {
  protected:
    // The text of set q (without its NUL); status and length as STREAMSET gave them.
    std::string stream(std::int32_t q, char separator, std::int32_t& status, std::int32_t& len) {
        // Starting at -1 shows whether STREAMSET wrote the value itself: the refusal test wants a
        // length of 0, not -1.
        status = -1;
        len = -1;
        STREAMSET(pool(), st(), &q, &separator, &h_, &len, &status);
        if (status != 0) return {};
        EXPECT_EQ(at<char>(h_)[len - 1], '\0');
        return std::string(at<char>(h_), static_cast<std::size_t>(len - 1));
    }
    std::int32_t h_ = 0;
};

TEST_F(SetMemberTextTest, EveryNameIsFollowedByTheSeparator) {
    const std::int32_t abd = primitive("ABD", {"A", "B", "D"});
    const std::int32_t p = primitive("P", {"A", "B"});
    const std::int32_t x = primitive("X", {"X", "Y"});
    // The condition keeps the pairs whose two members have the same number, (1,1) and (2,2) out of
    // four, hence A;X;B;Y; below.
    const std::int32_t px = derived("PX", {p, x}, 0, {12, 1, 12, 2, 36});  // &1 #EQ# &2
    const std::int32_t none = primitive("NONE", {});
    std::int32_t resolved = 0;
    std::int32_t q = px;
    RESOLVEOBJ(pool(), st(), &q, &resolved);
    ASSERT_EQ(resolved, 0);
    struct Case {
        std::int32_t set;
        char separator;
        std::string text;
    };
    const Case cases[] = {
        {abd, ',', "A,B,D,"},
        {px, ';', "A;X;B;Y;"},
        {none, ',', ""},
    };
    for (const Case& c : cases) {
        std::int32_t status = 0, len = 0;
        EXPECT_EQ(stream(c.set, c.separator, status, len), c.text) << setName(c.set);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(len, static_cast<std::int32_t>(c.text.size()) + 1);
    }
    EXPECT_EQ(SETLEN1(pool(), st(), &q), 2);
    std::int32_t n = none;
    // An empty set has length 1 here, while 0 is the answer for a number that names no set.
    EXPECT_EQ(SETLEN1(pool(), st(), &n), 1);
}

TEST_F(SetMemberTextTest, NotASetGivesStatusTwo) {
    primitive("S", {"A"});
    // One set is declared, so 0 lies below the valid numbers and 2 just above them.
    for (std::int32_t q : {0, 2}) {
        std::int32_t status = 0, len = 0;
        stream(q, ',', status, len);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(len, 0);
        EXPECT_EQ(SETLEN1(pool(), st(), &q), 0);
    }
}

TEST_F(SetMemberTextTest, ThousandsOfMembersGrowTheBlockToFit) {
    std::vector<std::string> names;
    std::string expected;
    for (int i = 1; i <= 3000; ++i) {
        names.push_back("MEMBER" + std::to_string(i));
        expected += names.back() + "|";
    }
    const std::int32_t q = primitive("MANY", names);
    std::int32_t status = 0, len = 0;
    EXPECT_EQ(stream(q, '|', status, len), expected);
    // The block is cut to the text (to the pool's 8-byte granule).
    EXPECT_EQ(words(h_), (len + 7) / 8 * 2);
}

TEST_F(SetMemberTextTest, TraceWritesTheText) {
    const std::int32_t q = primitive("ABD", {"A", "B", "D"});
    st()->TRACELEVEL = 1;
    std::int32_t status = 0, len = 0;
    stream(q, ',', status, len);
    EXPECT_EQ(testhost::output(), "STREAMSET OUTPUT:\nA,B,D,\n");
}

}  // namespace
