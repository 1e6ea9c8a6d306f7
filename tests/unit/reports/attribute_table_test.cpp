/*
 * Checks the tuple counters NEXTTUPLE and ADVTUPLE, and the text tables that FMTATTR writes for
 * sets. The table tests build sets in a Session, call the fixture's table() and then read lines,
 * status and the captured output. The line length in the session state decides how many columns
 * fit in one block.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/test_host.h"
#include "engine/reports/attribute_table.h"
#include "eval/eval_session.h"

namespace {

using evaltest::Session;

// Tuple digits run from 1 to their count, with the last digit moving fastest. When valid is false
// the steps ran past the last tuple and end is all ones.
struct TupleStep {
    std::vector<std::int32_t> start, counts;
    std::int32_t steps;
    std::vector<std::int32_t> end;
    bool valid;
};

TEST(AttributeTable, TupleAdvancesInMixedRadix) {
    // With counts {2, 3} there are six tuples and {1, 2} is the second. Four steps reach the
    // sixth, {2, 3}; a fifth passes the end and wraps to {1, 1}.
    const std::vector<TupleStep> cases = {
        {{1, 1}, {2, 3}, 1, {1, 2}, true},
        {{1, 3}, {2, 3}, 1, {2, 1}, true},
        {{2, 3}, {2, 3}, 1, {1, 1}, false},
        {{1, 2}, {2, 3}, 4, {2, 3}, true},
        {{1, 2}, {2, 3}, 5, {1, 1}, false},
        {{1, 1, 1}, {2, 2, 2}, 0, {1, 1, 1}, true},
    };
    for (const auto& c : cases) {
        std::int32_t n = static_cast<std::int32_t>(c.start.size());
        auto t = c.start;
        std::int32_t k = c.steps;
        EXPECT_EQ(ADVTUPLE(t.data(), c.counts.data(), &n, &k), c.valid);
        EXPECT_EQ(t, c.end);
        if (c.steps == 1) {
            // A fresh copy is needed because the call above has already moved t. A single step
            // must agree between both routines.
            auto u = c.start;
            EXPECT_EQ(NEXTTUPLE(u.data(), c.counts.data(), &n), c.valid);
            EXPECT_EQ(u, c.end);
        }
    }
}

class AttributeTableLayout : public ::testing::Test {
protected:
    Session s;
    std::int32_t lines = -1, status = -1;

    void SetUp() override {
        s.setTables();
        s.s().OPTIONCOPIES.LINLEN = 80;
        testhost::clear();
    }
    // The order lists dimensions from 1, and the last c of them run across the page while the
    // others make the rows.
    void table(std::int32_t q, std::int32_t r, std::vector<std::int32_t> order, std::int32_t c) {
        OUTCHANNEL ch = s.s().CUROUTPUT;
        FMTATTR(s.pool(), s.state(), &q, &r, order.data(), &c, &ch, &lines, &status);
    }
};

TEST_F(AttributeTableLayout, DenseMembershipIsAllMarks) {
    const std::int32_t a = s.addSet(2), b = s.addSet(3);
    // Six members are all the pairs of 2 by 3, so no cell of the table is left without a mark.
    const std::int32_t q = s.addSet(6, {a, b}, -1);
    table(q, 0, {1, 2}, 1);
    EXPECT_EQ(status, ATTRTABLE_DONE);
    EXPECT_EQ(lines, 3);  // one header line, two rows
    // Unnamed members: f = h = 0, so each cell is one blank and the mark.
    EXPECT_EQ(testhost::output(), "\n    X X X\n    X X X\n");
}

TEST_F(AttributeTableLayout, ColumnsSplitIntoBlocksThatFitTheLine) {
    const std::int32_t a = s.addSet(40);
    s.s().OPTIONCOPIES.LINLEN = 64;
    table(a, 0, {1}, 1);
    EXPECT_EQ(status, ATTRTABLE_DONE);
    // (64 - 3) / 2 = 30 columns, then 10: two blocks of a header and a row.
    EXPECT_EQ(lines, 4);
    const std::string& out = testhost::output();
    EXPECT_NE(out.find("\n\n"), std::string::npos);
    // Three blanks and 30 cells of two characters take 63 places; one more cell would need 65 and
    // exceed the line of 64.
    std::string row30 = "   ";
    for (int i = 0; i < 30; ++i) row30 += " X";
    EXPECT_NE(out.find(row30 + "\n"), std::string::npos);
}

TEST_F(AttributeTableLayout, RefusedTablesWriteNothing) {
    const std::int32_t a = s.addSet(2);
    // 49 dimensions are one more than the limit of 48, which the refusal reports in ERRINT1.
    std::vector<std::int32_t> parents(49, a), order(49);
    for (std::int32_t k = 0; k < 49; ++k) order[static_cast<std::size_t>(k)] = k + 1;
    const std::int32_t deep = s.addSet(1, parents, -1);
    table(deep, 0, order, 1);
    EXPECT_EQ(status, ATTRTABLE_TOODEEP);
    EXPECT_EQ(s.s().ERRINT1, 48);

    // (4 - 3) / 2 rounds down to 0, so not even one column fits.
    s.s().OPTIONCOPIES.LINLEN = 4;
    table(a, 0, {1}, 1);
    EXPECT_EQ(status, ATTRTABLE_TOOWIDE);
    EXPECT_EQ(lines, 0);
    // Nothing clears the output between the two refusals, so this covers both.
    EXPECT_EQ(testhost::output(), "");
}

TEST_F(AttributeTableLayout, EmptyRowSetIsDoneWithNothingWritten) {
    // An empty first set leaves no rows, and then the header is left out as well.
    const std::int32_t a = s.addSet(0), b = s.addSet(2);
    const std::int32_t q = s.addSet(0, {a, b}, -1);
    table(q, 0, {1, 2}, 1);
    EXPECT_EQ(status, ATTRTABLE_DONE);
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(testhost::output(), "");
}

}  // namespace
