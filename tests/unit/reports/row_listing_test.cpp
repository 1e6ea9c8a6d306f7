/*
 * Checks name cleaning, word cutting and line filling on plain buffers, then the listing of whole
 * rows. The C-style helpers take lengths and positions by pointer and hand the new ones back the
 * same way, so each test passes in a local and reads it afterwards. The listing tests first
 * generate a small model, drop that output and compare what a report routine writes next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "common/engine_session.h"
#include "common/test_host.h"
#include "core/model_session.h"
#include "engine/reports/formulation_report.h"
#include "engine/reports/row_listing.h"

namespace {

TEST(LegalName, MakesAnIdentifierOfAnyName) {
    struct Case {
        std::string_view name, legal;
    };
    // An opening bracket or a comma becomes "_", while blanks and the closing bracket go. Small
    // letters are replaced too, so "a-b.c" gives five underscores.
    const Case cases[] = {
        {"X", "X"},
        {"FLOW( SEATTLE, NEW_YORK)", "FLOW_SEATTLE_NEW_YORK"},
        {"COST( 1, 2)", "COST_1_2"},
        {"7UP", "_7UP"},
        {" 2A", "2A"},  // the blank goes, so no "_" is put in front
        {"a-b.c", "_____"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char result[64] = {};
        // Goes in as the size of the name and comes back as that of the legal one: 24 becomes 21
        // for the FLOW case.
        std::int32_t length = static_cast<std::int32_t>(c.name.size());
        LEGALNAME(c.name.data(), &length, result);
        EXPECT_EQ(std::string(result, static_cast<std::size_t>(length)), c.legal) << c.name;
        EXPECT_EQ(legalName(c.name), c.legal);
    }
}

TEST(GetWord, CutsAtTheBlankAfterAWord) {
    const std::string text = "  AB CD  E";
    const std::int32_t end = static_cast<std::int32_t>(text.size());
    std::int32_t position = 0;
    // Leading blanks stay with the word and one blank after it is taken along, so the position
    // moves 0, 5, 8, 10 and the last call finds nothing left.
    const char* expected[] = {"  AB ", "CD ", " E", ""};
    for (const char* want : expected) {
        char word[16] = {};
        std::int32_t length = -1;
        GETWORDP(text.data(), &end, &position, word, &length);
        EXPECT_EQ(std::string(word, static_cast<std::size_t>(length)), want);
    }
    EXPECT_EQ(position, end);
}

TEST(LineAppend, WritesTheLineBeforeItReachesTheWidth) {
    testsupport::EngineSession session(1 << 20);
    session.s().OPTIONCOPIES.LINLEN = 12;
    char line[LINEAPPEND_CAP + 1] = " ";
    std::int32_t position = 1;
    const std::int32_t gap = 1, none = 0;
    // The position goes 1, 6, 10; "CCCC" with its gap would make 15, past 12, so the line is
    // written first and the piece starts a new one.
    for (std::string_view piece : {"AAAA", "BBB", "CCCC"}) {
        const std::int32_t n = static_cast<std::int32_t>(piece.size());
        LINEAPPEND(session.state(), line, &position, &gap, piece.data(), &n);
    }
    const std::int32_t one = 1;
    LINEAPPEND(session.state(), line, &position, &none, ";", &one);
    // The line starts as one blank and every piece brings its gap.
    EXPECT_EQ(testhost::output(), "  AAAA BBB\n");
    EXPECT_EQ(std::string(line, static_cast<std::size_t>(position)), "  CCCC;");
}

// A generated model listed through the report routines themselves.
class Listing : public ModelSession {
protected:
    void generate(const std::vector<std::string>& model) {
        std::vector<std::string> script = model;
        script.push_back("GEN");
        run(script);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(out().find(" END\n"), std::string::npos) << out();
        testhost::clear();
    }
};

TEST_F(Listing, NonlinearRowsCanBeLimited) {
    generate({"MODEL:", "MIN = X + Y;", "X*X + Y >= 1;", "X + Y <= 8;", "@EXP(X) <= 20;",
              "X*Y >= 0.5;", "END"});
    // Rows 2, 4 and 5 are nonlinear. A limit of 2 drops row 5 and brings the notice; a limit of 3
    // covers them all, so no notice appears.
    formulationReport(pool(), st(), 1, 2);
    EXPECT_EQ(out(),
              " *** Display limited to first 2 nonlinear rows ***\n\n"
              " [_2] X * X + Y >= 1;\n"
              " [_4] @EXP( X) <= 20;\n");
    testhost::clear();
    formulationReport(pool(), st(), 1, 3);
    EXPECT_EQ(countOf(out(), "Display limited"), 0u);
    EXPECT_EQ(countOf(out(), ";\n"), 3u);
}

TEST_F(Listing, RowsOneAtATime) {
    generate({"MODEL:", "MAX = 3*X - Y + 2;", "[LIM] 2*X - Y >= -3;", "X + Y <= 4;", "END"});
    std::int32_t status = -1;
    // The model has rows 1 to 3. Numbers 4 and 0 lie outside and write nothing, yet the status is
    // still 0.
    for (std::int32_t r : {1, 2, 3, 4, 0}) {
        PRINTGENROW(pool(), st(), &r, &status);
        EXPECT_EQ(status, 0);
    }
    EXPECT_EQ(out(), " [_1] MAX= 3 * X - Y + 2;\n [LIM] 2 * X - Y >= - 3;\n [_3] X + Y <= 4;\n");
    // These indexes count the constraints from 0, while model rows count from 1 with the objective
    // first, hence 0 to 2 and 1 to 3.
    const std::int32_t first = 0, second = 1;
    EXPECT_EQ(ENGROWINDEX(pool(), st(), &first), 2);
    EXPECT_EQ(ENGROWINDEX(pool(), st(), &second), 3);
}

}  // namespace
