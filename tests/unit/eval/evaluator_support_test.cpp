/*
 * Checks the helper routines around the evaluator: member positions in sets, text comparison,
 * error records, name export and the search for a generated row. Each test builds a Session, whose
 * pool and state the calls share, and fills its tables by hand through block handles that s.at
 * turns into pointers. Arguments go by address, so inputs and results sit in local variables. Set,
 * member and row numbers count from 1 while the C++ arrays count from 0, hence subscripts such as
 * five - 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/eval/evaluator_support.h"
#include "eval/eval_session.h"

using evaltest::Session;

namespace {

// Looks up one index tuple: e is the attribute number, or 0 for the member's own position, and q
// is the set. The values act as a stack of numbers whose depth is the tuple length. pos starts at
// 99 so that a call that leaves it unwritten shows up.
std::int32_t position(Session& s, std::int32_t e, std::int32_t q, std::vector<double> values) {
    std::vector<std::int32_t> kinds(values.size(), VK_NUMBER);
    std::int32_t mode = 0, depth = static_cast<std::int32_t>(values.size()), pos = 99;
    MEMBERPOS(s.pool(), s.state(), &e, &q, &mode, values.data(), kinds.data(), &depth, &pos);
    return pos;
}

TEST(EvaluatorSupport, MemberPositions) {
    Session s;
    s.setTables();
    const std::int32_t five = s.addSet(5);
    const std::int32_t three = s.addSet(3);
    const std::int32_t fourSet = s.addSet(4);
    // The product 3 * 4 = 12 makes this set hold all pairs, so a position can be computed from the
    // two indexes. The sparse set below has to be searched in its listed tuples instead.
    const std::int32_t dense = s.addSet(12, {three, fourSet}, -3);
    const std::int32_t sparse = s.addSet(2, {three, fourSet}, 0);
    // Two tuples, (1,4) and (3,2).
    s.tuples(sparse, {1, 4, 3, 2});
    s.at<std::int32_t>(s.s().SETMEMBERSTART)[five - 1] = 7;
    // 5.4 rounds to member 5, and members start at 7, so the position is 7 + 5 - 1 = 11.
    EXPECT_EQ(position(s, 0, five, {5.4}), 7 + 4);
    EXPECT_EQ(position(s, 0, five, {5.5}), MEMBER_ABSENT);
    EXPECT_EQ(position(s, 0, five, {0.4}), MEMBER_ABSENT);
    // Pair (2,3) is number (2 - 1) * 4 + 3 = 7 in row order. Each pair takes two entries, which
    // puts its first one at 13.
    EXPECT_EQ(position(s, 0, dense, {2, 3}), (7 - 1) * 2 + 1);
    EXPECT_EQ(position(s, 0, dense, {4, 1}), MEMBER_ABSENT);
    // (3,2) is the second listed tuple, so it starts at entry (2 - 1) * 2 + 1 = 3.
    EXPECT_EQ(position(s, 0, sparse, {3, 2}), 3);
    EXPECT_EQ(position(s, 0, sparse, {3, 3}), MEMBER_ABSENT);
    EXPECT_EQ(position(s, 0, 99, {1}), MEMBER_NOSET);
    // Three attributes on a set, member 4, attribute 2, base 100.
    const std::int32_t six = s.addSet(6);
    // The difference between neighbouring starts, 4 - 1, gives the attribute count 3.
    s.at<std::int32_t>(s.s().SETATTRSTART)[six - 1] = 1;
    s.at<std::int32_t>(s.s().SETATTRSTART)[six] = 4;
    s.at<std::int32_t>(s.s().SETVARBASE)[six - 1] = 100;
    // 100 + (4 - 1) * 3 + (2 - 1) = 110: attributes of one member lie side by side.
    EXPECT_EQ(position(s, 2, six, {4}), 110);
}

// Index values are rounded half away from zero before they are looked up.
TEST(EvaluatorSupport, MemberPositionsOfRoundedIndexes) {
    Session s;
    s.setTables();
    const std::int32_t five = s.addSet(5);
    s.at<std::int32_t>(s.s().SETMEMBERSTART)[five - 1] = 7;
    // The pairs around .5 sit on both sides of a rounding step. The huge values and NaN must end
    // as absent members, though 1e300 fits no 32-bit integer.
    struct Case {
        double index;
        std::int32_t pos;
    } cases[] = {{0.5, 7},
                 {1.4999999999999998, 7},
                 {4.5, 11},
                 {4.499999999999999, 10},
                 {-0.5, MEMBER_ABSENT},
                 {-0.49999999999999994, MEMBER_ABSENT},
                 {5.5, MEMBER_ABSENT},
                 {2147483646.5, MEMBER_ABSENT},
                 {1e300, MEMBER_ABSENT},
                 {-1e300, MEMBER_ABSENT},
                 {std::nan(""), MEMBER_ABSENT}};
    for (const Case& c : cases) EXPECT_EQ(position(s, 0, five, {c.index}), c.pos) << c.index;
    // A two-dimensional set over all pairs takes both indexes rounded.
    const std::int32_t three = s.addSet(3);
    const std::int32_t four = s.addSet(4);
    const std::int32_t dense = s.addSet(12, {three, four}, -3);
    // 1.5 becomes 2 and 3.49 becomes 3, the same pair as (2,3) above. In the next check 3.5
    // becomes 4, past the first set's three members.
    EXPECT_EQ(position(s, 0, dense, {1.5, 3.49}), (7 - 1) * 2 + 1);
    EXPECT_EQ(position(s, 0, dense, {3.5, 1}), MEMBER_ABSENT);
}

std::int32_t text(Session& s, const char* t) {
    // One extra byte for the terminating null that strcpy writes.
    const std::int32_t h = s.block(BT_CHAR, static_cast<std::int32_t>(std::strlen(t)) + 1);
    std::strcpy(s.at<char>(h), t);
    return h;
}

TEST(EvaluatorSupport, TextComparison) {
    Session s;
    // Case is ignored, % stands for one character and * for the rest of the text. A text that is a
    // prefix of the other sorts before it.
    struct Case {
        const char *a, *b;
        std::int32_t expected;
    } cases[] = {{"AB", "ABC", -1}, {"ab", "AB", 0}, {"abc", "A%C", 0}, {"ab*", "abcdef", 0},
                 {"B", "A", 1},     {"", "", 0},     {"ABC", "AB", 1}};
    for (const Case& c : cases) {
        std::int32_t h1 = text(s, c.a), h2 = text(s, c.b);
        EXPECT_EQ(TEXTCOMPARE(s.pool(), s.state(), &h1, &h2), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(BLKSTRLEN(s.pool(), s.state(), &h1), static_cast<std::int32_t>(std::strlen(c.a)));
    }
}

TEST(EvaluatorSupport, ErrorRecordsRoundTrip) {
    Session s;
    std::int32_t hi = 0, hd = 0, count = 0, cap = 0, recs[8] = {};
    for (std::int32_t i = 1; i <= 5; ++i) {
        s.s().ERRINT1 = 10 * i;
        s.s().ERRREAL1 = -0.5 * i;
        s.s().LINEMARK = i;
        // Status, depth and the error fields all derive from i, so a record loaded from the wrong
        // slot gives a visible mismatch.
        std::int32_t status = i, depth = i;
        double severity = 1.0;
        ASSERT_EQ(EVALERRSAVE(s.pool(), s.state(), &status, &hi, &hd, &count, &cap, recs, &depth,
                              &severity),
                  1);
    }
    EXPECT_EQ(count, 5);
    EXPECT_EQ(recs[2], 3);
    // The state still holds the fifth error (50 and -2.5), so loading depth 3 has to overwrite it
    // with 30 and -1.5.
    std::int32_t status = 0, depth = 3, out = 0;
    EVALERRLOAD(s.pool(), s.state(), &status, &hi, &hd, recs, &depth, &out);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(s.s().ERRINT1, 30);
    EXPECT_EQ(s.s().ERRREAL1, -1.5);
    EXPECT_EQ(s.s().LINEMARK, 3);
    EXPECT_EQ(out, 1);
}

TEST(EvaluatorSupport, NameExportsOutsideTheTables) {
    Session s;
    char name[64] = "unchanged";
    // len starts at 7, so the zero must be written by the call. The index 0 is below the first
    // name.
    std::int32_t i = 0, namelen = 64, len = 7;
    GTSCLR(s.pool(), s.state(), &i, name, &namelen, &len);
    EXPECT_EQ(len, 0);
    EXPECT_STREQ(name, "unchanged");
    i = 3;
    GTROWN(s.pool(), s.state(), &i, name, &namelen, &len);
    EXPECT_EQ(len, 0);
}

TEST(EvaluatorSupport, FindsTheGeneratedRowOfAModelRow) {
    Session s;
    s.rows(3);
    s.s().ROWNIDX = s.block(BT_INT, 4);
    s.at<std::int32_t>(s.s().ROWNIDX)[1] = 1;  // model row 2 has one index set
    // Rows 2 and 3 come from model row 2 with set 5 and members 1 and 2.
    auto* start = s.at<std::int32_t>(s.s().ROWINDEXSTART);
    auto* list = s.at<std::int32_t>(s.s().ROWINDEXLIST);
    // Row r owns the list entries from start[r - 1] up to but not including start[r]. Row 1 has
    // none, row 2 has the pair (5,1) and row 3 the pair (5,2).
    start[0] = 1; start[1] = 1; start[2] = 3; start[3] = 5;
    list[0] = 5; list[1] = 1; list[2] = 5; list[3] = 2;
    s.at<std::int32_t>(s.s().ROWNAMEDROW)[1] = 2;
    s.at<std::int32_t>(s.s().ROWNAMEDROW)[2] = 2;
    std::int32_t r = 2, sets[] = {5}, last = 1, g = -1;
    double values[] = {2.0};
    FINDGENROW(s.pool(), s.state(), &r, sets, values, &last, &g);
    EXPECT_EQ(g, 3);
    // No generated row carries member 3, so the result is 0 and not the 3 left from the call
    // before.
    values[0] = 3.0;
    FINDGENROW(s.pool(), s.state(), &r, sets, values, &last, &g);
    EXPECT_EQ(g, 0);
}

}  // namespace
