// The row-list view's grid of one model object, in six pool blocks.
#include "engine/reports/solution_list.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/model_session.h"
#include "engine/core/pool.h"

namespace {

class SolutionList : public ModelSession {
protected:
    void SetUp() override {
        ModelSession::SetUp();
        run({"SET TERSEO 2", "MODEL:", "SETS:", " S /A B C/: X;", " T /P Q/;", " ST(S, T): Y;",
             "ENDSETS", "MAX = @SUM(S: X) + @SUM(ST: Y);", "@FOR(S(I): X(I) <= I);",
             "@FOR(ST(I, J): [CAP] Y(I, J) <= 2);", "END", "GO"});
        testhost::clear();
    }
    // Builds the table; false when it was refused.
    bool build(std::int32_t kind, const char* name) {
        // Cleared first, so handles left at 0 after a refusal prove that no block was made.
        // Release the blocks of a successful build before building again, or their handles are
        // lost here.
        h_.fill(0);
        return BUILDLISTTABLE(pool(), st(), &kind, name, &h_[0], &h_[1], &h_[2], &h_[3], &h_[4],
                              &h_[5], &nrow_, &ncol_, &ntext_, &nnum_, 1) == -1;
    }
    void TearDown() override {
        // The blocks go first, while the session is still up. After a refused build the handles
        // passed here are 0.
        for (std::int32_t& h : h_) RLSBLK(st(), &h);
        ModelSession::TearDown();
    }
    // Cell (r, c) as text, or its number in "%g" form.
    std::string cell(std::int32_t r, std::int32_t c) {
        // Cells are stored row by row: with three columns, cell (4, 3) has index 3 * 3 + 3 - 1 =
        // 11.
        const std::int32_t i = (r - 1) * ncol_ + c - 1;
        const std::int32_t kind = blockPtr<std::int32_t>(pool(), st(), h_[0])[i];
        const std::int32_t pos = blockPtr<std::int32_t>(pool(), st(), h_[1])[i];
        // A kind of 0 means text. The position counts from 1 in either block, characters for text
        // and whole numbers for values, and a text ends at its zero byte.
        if (kind == 0) return blockPtr<char>(pool(), st(), h_[2]) + (pos - 1);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", blockPtr<double>(pool(), st(), h_[3])[pos - 1]);
        return buf;
    }
    std::string heading(std::int32_t c) {
        // The last block holds where each heading starts in the heading text, also counted from 1.
        return blockPtr<char>(pool(), st(), h_[4]) + (blockPtr<std::int32_t>(pool(), st(), h_[5])[c - 1] - 1);
    }
    std::array<std::int32_t, 6> h_{};
    std::int32_t nrow_ = 0, ncol_ = 0, ntext_ = 0, nnum_ = 0;
};

TEST_F(SolutionList, PrimitiveSetIsOneColumnOfNames) {
    ASSERT_TRUE(build(1, "S"));
    EXPECT_EQ(nrow_, 3);
    EXPECT_EQ(ncol_, 1);
    EXPECT_EQ(heading(1), "S");
    EXPECT_EQ(cell(1, 1), "A");
    EXPECT_EQ(cell(3, 1), "C");
    // Three names of one letter, each with its closing zero byte, make 6. The heading is not part
    // of this count.
    EXPECT_EQ(ntext_, 6);
    EXPECT_EQ(nnum_, 0);
}

TEST_F(SolutionList, DerivedSetWithItsAttribute) {
    ASSERT_TRUE(build(2, "ST"));
    EXPECT_EQ(nrow_, 6);
    ASSERT_EQ(ncol_, 3);
    EXPECT_EQ(heading(1), "S");
    EXPECT_EQ(heading(2), "T");
    EXPECT_EQ(heading(3), "Y");
    // The last index runs fastest: A P, A Q, B P, B Q, so row 4 is the pair B, Q.
    EXPECT_EQ(cell(4, 1), "B");
    EXPECT_EQ(cell(4, 2), "Q");
    EXPECT_EQ(cell(4, 3), "2");
    // Only the Y column holds numbers, one for each of the six rows; the member names are text.
    EXPECT_EQ(nnum_, 6);
}

TEST_F(SolutionList, FullAttributeColumns) {
    ASSERT_TRUE(build(4, "X"));
    EXPECT_EQ(nrow_, 3);
    ASSERT_EQ(ncol_, 7);
    const char* titles[] = {"VARIABLE", "PRIMAL", "DUAL", "LOWER", "UPPER", "TYPE", "CLASS"};
    for (std::int32_t c = 1; c <= 7; ++c) EXPECT_EQ(heading(c), titles[c - 1]);
    EXPECT_EQ(cell(2, 1), "X( B)");
    EXPECT_EQ(cell(2, 2), "2");
    EXPECT_EQ(cell(2, 4), "0");
    // X(B) <= 2 is a row, so the bound stays infinite. An infinite bound is stored as text and not
    // as a number.
    EXPECT_EQ(cell(2, 5), "+INFINITY");
    EXPECT_EQ(cell(2, 6), "C");
    EXPECT_EQ(cell(2, 7), "L");
}

TEST_F(SolutionList, RowsOfANamedRow) {
    ASSERT_TRUE(build(6, "CAP"));
    EXPECT_EQ(nrow_, 6);
    ASSERT_EQ(ncol_, 5);
    EXPECT_EQ(heading(2), "SLACK");
    EXPECT_EQ(heading(5), "CLASS");
    EXPECT_EQ(cell(1, 1), "CAP( A, P)");
    // Y(A, P) stands at its limit of 2, so nothing is left over.
    EXPECT_EQ(cell(1, 2), "0");
    EXPECT_EQ(cell(1, 4), "L");
}

TEST_F(SolutionList, UnknownNamesLeaveNoBlocks) {
    struct Case {
        // X is a known attribute, yet kind 5 does not find it, so its message is that of an
        // unknown name.
        std::int32_t kind;
        const char* name;
        const char* code;
    } cases[] = {{1, "NOSUCH", "Error Code:   24"}, {3, "NOSUCH", "Error Code:  102"}, {5, "X", "Error Code:  102"}};
    for (const Case& c : cases) {
        testhost::clear();
        EXPECT_FALSE(build(c.kind, c.name));
        for (std::int32_t h : h_) EXPECT_EQ(h, 0);
        EXPECT_EQ(nrow_, 0);
        EXPECT_NE(out().find(c.code), std::string::npos) << out();
    }
    // Each pass clears the output first, so this sees the text of the last case only.
    EXPECT_NE(out().find("Unrecognized model object name: X"), std::string::npos) << out();
}

}  // namespace
