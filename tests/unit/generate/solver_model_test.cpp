// Names, ranges and statistics of a generated model loaded into the solver library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/test_host.h"
#include "engine/compiler/model_statistics.h"
#include "engine/core/pool.h"
#include "engine/generate/range_fetch.h"
#include "engine/generate/row_wise_load.h"
#include "engine/generate/solver_names.h"
#include "engine/messages/message_format.h"
#include "generate/generated_model.h"

namespace {

using gentest::num;
using gentest::op;
using gentest::var;

// max 3x + 2y  s.t.  x + y <= 4;  x + 3y <= 9;  0 <= x <= 3: the objective is engine row 2.
void loadSmallLp(gentest::Model& m) {
    // bounds(), row() and OBJROW count from 1 and var() from 0, so x is variable 1 here and var(0)
    // in the code. Each constraint is written in postfix with its right-hand side moved to the
    // left: x + y <= 4 becomes x y + 4 -.
    m.bounds(1, 0, 3);
    m.row(1, 1, {var(0), var(1), op(scode::PLUS), num(4), op(scode::MINUS)});
    m.row(2, 2, {num(3), var(0), op(scode::MULTIPLY), num(2), var(1), op(scode::MULTIPLY),
                 op(scode::PLUS)});
    m.row(3, 1, {var(0), num(3), var(1), op(scode::MULTIPLY), op(scode::PLUS), num(9),
                 op(scode::MINUS)});
    // Taking row 2 out as the objective leaves engine rows 1 and 3 as solver constraints 0 and 1,
    // the order in which the name tests expect them.
    m.s.s().OBJROW = 2;
    std::int32_t status = -1;
    loadLinearProgram(m.s.pool(), m.s.state(), &status, gentest::fakeScalariser);
    // A failing ASSERT returns from this helper only; the calling test still runs on.
    ASSERT_EQ(status, 0);
}

struct Names {
    std::string title, objective;
    std::vector<std::string> columns, rows;
};

Names readNames(KSMTYPE* st) {
    Names n;
    // Both counts start at 0, so a query that writes nothing yields empty name lists. d takes the
    // dimensions these tests do not look at.
    std::int32_t nv = 0, nc = 0, d[8] = {};
    ZSGETDIMENSIONS(&st->ZSMODELHANDLE, &nv, &nc, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6],
                    &d[7]);
    // One buffer serves all the name calls; emplace_back copies the text before the next name
    // overwrites it.
    char text[ZSNAMECAP] = {};
    for (std::int32_t j = 0; j < nv; ++j) {
        EXPECT_EQ(ZSGETVARIABLENAMEJ(&st->ZSMODELHANDLE, &j, text), 0);
        n.columns.emplace_back(text);
    }
    for (std::int32_t i = 0; i < nc; ++i) {
        EXPECT_EQ(ZSGETCONSTRAINTNAMEI(&st->ZSMODELHANDLE, &i, text), 0);
        n.rows.emplace_back(text);
    }
    char title[ZSTEXTCAP] = {}, objective[ZSTEXTCAP] = {};
    std::int32_t none = 0;
    // Only the title and the objective name are wanted here; the other outputs get null pointers
    // or a throwaway integer.
    GETNAMEDATA(&st->ZSMODELHANDLE, title, objective, nullptr, &none, nullptr, nullptr, &none,
                nullptr);
    n.title = title;
    n.objective = objective;
    return n;
}

void setTitle(gentest::Model& m, const std::string& title) {
    m.s.s().TITLEBLK = m.s.block(BT_CHAR, static_cast<std::int32_t>(title.size()));
    // The title goes in without a terminating zero, so TITLELEN alone says where it ends.
    std::memcpy(m.s.at<char>(m.s.s().TITLEBLK), title.data(), title.size());
    m.s.s().TITLELEN = static_cast<std::int32_t>(title.size());
}

TEST(SolverNames, GeneratedNamesFollowTheWidths) {
    gentest::Model m(2, 3);
    loadSmallLp(m);
    setTitle(m, "Small plan A");
    m.s.s().COLNAMEWIDTH = 7;
    m.s.s().ROWNAMEWIDTH = 3;
    std::int32_t mode = 1, status = -1;
    LOADNAMES(m.s.pool(), m.s.state(), &mode, &status);
    ASSERT_EQ(status, 0);
    const Names n = readNames(m.s.state());
    EXPECT_EQ(n.title, "Small_plan_A");
    EXPECT_EQ(n.objective, "ROBJ");
    // A letter followed by as many digits as the width: 7 gives C0000001, 3 gives R001. Rows are
    // numbered by their solver position, so engine row 3 is named R002 here.
    EXPECT_EQ(n.columns, (std::vector<std::string>{"C0000001", "C0000002"}));
    EXPECT_EQ(n.rows, (std::vector<std::string>{"R001", "R002"}));
}

TEST(SolverNames, ModelNamesWithoutBlanksInRowOrder) {
    gentest::Model m(2, 3);
    loadSmallLp(m);
    std::int32_t mode = 0, status = -1;
    LOADNAMES(m.s.pool(), m.s.state(), &mode, &status);
    ASSERT_EQ(status, 0);
    // The solver holds the names without blanks, while rowName and variableName may return some,
    // so the expected side is stripped before comparing.
    auto compact = [](std::string s) {
        std::erase(s, ' ');
        return s;
    };
    const Names n = readNames(m.s.state());
    EXPECT_EQ(n.title, "");
    EXPECT_EQ(n.objective, compact(msgfmt::rowName(m.s.pool(), m.s.state(), 2, 799)));
    ASSERT_EQ(n.rows.size(), 2u);
    EXPECT_EQ(n.rows[0], compact(msgfmt::rowName(m.s.pool(), m.s.state(), 1, 799)));
    EXPECT_EQ(n.rows[1], compact(msgfmt::rowName(m.s.pool(), m.s.state(), 3, 799)));
    EXPECT_EQ(n.columns[1], compact(msgfmt::variableName(m.s.pool(), m.s.state(), 2, 799)));
}

TEST(SolverNames, DummiesAreNamedFirstRowAndLastColumn) {
    gentest::Model m(0, 1);
    // No variables and the single row 1 - 1 <= 0, so the objective, one constraint and the only
    // column must all be dummies.
    m.row(1, 1, {num(1), num(1), op(scode::MINUS)});
    std::int32_t status = -1;
    loadLinearProgram(m.s.pool(), m.s.state(), &status, gentest::fakeScalariser);
    ASSERT_EQ(status, 0);
    std::int32_t mode = 0;
    LOADNAMES(m.s.pool(), m.s.state(), &mode, &status);
    ASSERT_EQ(status, 0);
    const Names n = readNames(m.s.state());
    EXPECT_EQ(n.objective, "<Dummy_Objective>");
    ASSERT_EQ(n.rows.size(), 2u);
    EXPECT_EQ(n.rows[0], "<Dummy_Constraint>");
    EXPECT_EQ(n.columns, (std::vector<std::string>{"<Dummy_Variable>"}));

    // A model that has no dimensions to give fails with the routine's name.
    ZSDELETEMODEL(&m.s.s().ZSMODELHANDLE);
    LOADNAMES(m.s.pool(), m.s.state(), &mode, &status);
    EXPECT_EQ(status, 2);
    EXPECT_STREQ(m.s.s().ERRFILE, "ZSgetDimensions");
}

TEST(RangeFetch, LinearRangesFromTheSecondRowElement) {
    gentest::Model m(2, 3);
    loadSmallLp(m);
    // Ranges describe an optimal solution, so the model is solved first. GENROWS is 2 because the
    // objective is not counted.
    m.solve();
    m.s.s().GENVARS = 2;
    m.s.s().GENROWS = 2;
    std::int32_t status = -1;
    GETRANGES(m.s.pool(), m.s.state(), &status);
    ASSERT_EQ(status, 0);
    ASSERT_GT(m.s.s().ROWRANGEA, 0);
    // BLKSIZE is taken in units of 4 bytes, so * 4 / 8 turns it into doubles. Three are needed:
    // element 0 is passed over and the two constraints sit in elements 1 and 2.
    EXPECT_GE(m.s.s().BLKSIZE[m.s.s().ROWRANGEA] * 4 / 8, 3);
    const double* up = m.s.at<double>(m.s.s().ROWRANGEB);
    const double* down = m.s.at<double>(m.s.s().ROWRANGEA);
    // The first row is binding: its right-hand side can move both ways.
    EXPECT_GT(up[1] + down[1], 0.0);

    // A nonlinear model told to skip makes no query and keeps the blocks.
    m.s.s().NLPMODEL = 1;
    m.s.s().NLPRANGESKIP = 1;
    GETRANGES(m.s.pool(), m.s.state(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_GT(m.s.s().VARRANGEA, 0);

    // No model: the objective query fails and the blocks go.
    m.s.s().NLPMODEL = 0;
    ZSDELETEMODEL(&m.s.s().ZSMODELHANDLE);
    GETRANGES(m.s.pool(), m.s.state(), &status);
    EXPECT_EQ(status, 3);
    EXPECT_STREQ(m.s.s().ERRFILE, "ZSgetObjectiveRanges");
    EXPECT_EQ(m.s.s().VARRANGEA + m.s.s().ROWRANGEB, 0);
}

// Splits at newlines without adding an empty entry for the final one: "a\n\n" gives "a" and "".
// Text after the last newline is kept as a line too.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        // When no newline is left, end is npos and substr cuts the oversized length down to the
        // rest of the text.
        const std::size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

TEST(ModelStatistics, LinearModelBlock) {
    gentest::Model m(2, 3);
    loadSmallLp(m);
    auto& st = m.s.s();
    st.GENSTATE = -1;
    st.MODELCLASS = 1;
    st.NUMINTVARS = 0;
    st.GENNONZEROS = 6;
    st.OPTIONCOPIES.LNRISE = 1;
    std::int32_t v = 0, nlv = 0, ints = 0, cons = 0, nlc = 0, posd = 0, nz = 0, nlnz = 0;
    GETMODELDIMS(&st, &v, &nlv, &ints, &cons, &nlc, &posd, &nz, &nlnz);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(nz, 6);

    testhost::clear();
    OUTCHANNEL screen = 0;
    LINEARSTATS(m.s.pool(), &st, &screen);
    // The 3 constraints include the objective, as loadSmallLp makes three engine rows. The class
    // name ends at column 56: 14 + 34 + 6 + 2.
    const std::vector<std::string> expected = {
        "  Model Class:" + std::string(34, ' ') + "      LP",
        "",
        "  Total variables:                      2",
        "  Nonlinear variables:                  0",
        "  Integer variables:                    0",
        "",
        "  Total constraints:                    3",
        "  Nonlinear constraints:                0",
        "",
        "  Total nonzeros:                       6",
        "  Nonlinear nonzeros:                   0",
        "",
        "",
    };
    EXPECT_EQ(lines(testhost::output()), expected) << testhost::output();

    st.POSDCOUNT = 1;
    st.POSDSYMROWS = 3;
    testhost::clear();
    LINEARSTATS(m.s.pool(), &st, &screen);
    const std::vector<std::string> got = lines(testhost::output());
    // The longer class name takes its room from the padding: 14 + 29 + 6 + 7 is 56 again, so the
    // right edge holds.
    EXPECT_EQ(got[0], "  Model Class:" + std::string(29, ' ') + "      LP/POSD");
    EXPECT_EQ(got[0].size(), 56u);
    // The POSD line stands at index 8, where the first block had a blank line. Its 4 matches 1 + 3
    // from the two fields set above.
    EXPECT_EQ(got[8], "  POSD constraints:                     4");

    // With this level the whole block is silent, its blank lines included.
    st.OPTIONCOPIES.OUTLEVEL = 1;
    testhost::clear();
    LINEARSTATS(m.s.pool(), &st, &screen);
    EXPECT_EQ(testhost::output(), "");
}

TEST(ModelStatistics, StochasticBlockHasTwoColumns) {
    gentest::Model m(2, 3);
    loadSmallLp(m);
    auto& st = m.s.s();
    st.GENSTATE = 1;
    st.MODELCLASS = 3;
    st.NUMSCENARIOS = 4;
    st.RNDVARCOUNT = 1;
    st.OPTIONCOPIES.LNRISE = 1;
    // Distinct multiples of ten show which element feeds which line: the 30 beside the variables
    // is element 3, the 10 beside the constraints element 1.
    for (std::int32_t i = 1; i <= 7; ++i) st.DETEQSTATS[i] = 10 * i;
    testhost::clear();
    OUTCHANNEL screen = 0;
    LINEARSTATS(m.s.pool(), &st, &screen);
    const std::vector<std::string> got = lines(testhost::output());
    ASSERT_GE(got.size(), 12u);
    EXPECT_EQ(got[0], "  Stochastic Model Class:        SINGLE-STAGE STOCHASTIC");
    EXPECT_EQ(got[1], "  Deteq Model Class:" + std::string(28, ' ') + "    MILP");
    EXPECT_EQ(got[3], "  Total scenarios/leaf nodes:                          4");
    EXPECT_EQ(got[5], "  Total stages:                                        1");
    // 37 + 4 + 10 + 5 = 56, so the Deteq column ends where the class names above it end.
    EXPECT_EQ(got[7], std::string(37, ' ') + "Core" + std::string(10, ' ') + "Deteq");
    EXPECT_EQ(got[8], "  Total variables:                      2             30");
    EXPECT_EQ(got[12], "  Total constraints:                    3             10");
}

}  // namespace
