/*
 * Checks the solution, range and fixed variable reports and the value getters beneath them. No
 * solver runs: the fixture writes a solved state straight into the session fields and pool blocks,
 * and each test changes the few fields it is about before it calls a report. Results are read from
 * the captured output, often to the exact blank. Some tests call SetUp again in a loop, so it must
 * be able to start over from a used session.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/model_session.h"
#include "engine/core/sensitivity_report.h"
#include "engine/core/small_reports.h"
#include "engine/core/symbol_tables.h"
#include "engine/reports/solution_report.h"
#include "engine/reports/solution_values.h"

namespace {

// Numbers and headings are set to the right, so the blanks depend on the text: a 20-wide field
// with "3.000000" needs 12 of them.
std::string pad(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A solved model of two unnamed variables and two rows, as the solve leaves it.
class SolutionReport : public ModelSession {
protected:
    // The base comes first, as the fields below belong to the session it sets up.
    void SetUp() override {
        ModelSession::SetUp();
        KSMTYPE* s = st();
        s->OPTIONCOPIES.PRECIS = 7;
        s->OPTIONCOPIES.CUTOFF = 1e-9;
        s->OPTIONCOPIES.LINLEN = 85;
        s->OPTIONCOPIES.DUALCO = 1;
        s->OPTIONCOPIES.OUTLEVEL = 1;  // no model-class block
        s->GENSTATE = -1;
        s->VARCOUNT = 2;
        addScalar("X");
        addScalar("LONGER_NAME");
        s->NUMSCALARS = 2;
        s->LASTROW = 2;
        s->OBJROW = 1;
        s->SOLSTATUS = 1;
        s->SOLUTIONOK = s->DUALSOK = 1;
        s->REPORTOK = 0;  // the text snapshot is not taken: warning 92 would follow
        // The second value lies below the CUTOFF of 1e-9, so reports show it as 0 while the block
        // keeps 1e-12.
        doubles(&s->VARVALUES, {3.0, 1e-12});
        doubles(&s->VARREDCOST, {0.0, 2.5});
        doubles(&s->ROWSLACKS, {42.0, 0.0});
        doubles(&s->ROWDUALS, {1.0, -0.5});
        ints(&s->ROWSENSES, {1, 1});
        testhost::clear();
    }
    void addScalar(std::string_view name) {
        SYMTAB& t = st()->SYMTABS[SYMKIND_SCALAR];
        // A reference, because HASHINSERT is given the address of the count itself and not of a
        // copy.
        std::int32_t& count = symbolCount(*st(), SYMKIND_SCALAR);
        auto len = static_cast<std::int32_t>(name.size());
        std::string buf(name);
        // The name is handed over in a field filled with blanks to 80; len was taken before and
        // keeps the true length.
        buf.resize(80, ' ');
        std::int32_t status = -1;
        HASHINSERT(pool(), st(), &t.NAMEBLK, &count, &t.NAMECAP, buf.data(), &len, &t.HASHBLK,
                   &t.HSIZE, &status);
    }
    void doubles(std::int32_t* h, const std::vector<double>& v) {
        std::int32_t type = BT_DOUBLE, n = static_cast<std::int32_t>(v.size()), status = 0;
        // SETBLK puts the handle of the new block in *h. The block has exactly as many elements as
        // v, so the vector must cover every variable or row that the report will read.
        SETBLK(&type, &n, pool(), st(), h, &status);
        ASSERT_EQ(status, 0);
        // The address is looked up again for each element, so no pointer into the pool is kept.
        for (std::size_t i = 0; i < v.size(); ++i) blockPtr<double>(pool(), st(), *h)[i] = v[i];
    }
    void ints(std::int32_t* h, const std::vector<std::int32_t>& v) {
        std::int32_t type = BT_INT, n = static_cast<std::int32_t>(v.size()), status = 0;
        SETBLK(&type, &n, pool(), st(), h, &status);
        ASSERT_EQ(status, 0);
        for (std::size_t i = 0; i < v.size(); ++i) blockPtr<std::int32_t>(pool(), st(), *h)[i] = v[i];
    }
    // With all at 1 zero values are listed too, with 0 they are skipped. The strings are copies,
    // so OUTSOL gets buffers of its own and the caller's text stays as it was.
    void report(std::int32_t all, std::string selection = "", std::string heading = "",
                std::int32_t show = 0) {
        std::int32_t hl = static_cast<std::int32_t>(heading.size());
        std::int32_t sl = static_cast<std::int32_t>(selection.size());
        std::int32_t stoch = 0;
        OUTSOL(pool(), st(), &all, heading.data(), &hl, selection.data(), &sl, &show, &stoch);
    }
};

TEST_F(SolutionReport, TwoColumnReportOfEverything) {
    report(1);
    // namew = 85 - 14 - 32 = 39, number fields of 20.
    const std::string expected =
        "\n" +
        pad(32) + "Variable" + pad(11) + "Value" + pad(8) + "Reduced Cost\n" +
        pad(39) + "X" + pad(8) + "3.000000" + pad(12) + "0.000000\n" +
        pad(29) + "LONGER_NAME" + pad(8) + "0.000000" + pad(12) + "2.500000\n" +
        "\n" +
        pad(37) + "Row" + pad(4) + "Slack or Surplus" + pad(6) + "Dual Price\n" +
        pad(39) + "1" + pad(8) + "42.00000" + pad(12) + "1.000000\n" +
        pad(39) + "2" + pad(8) + "0.000000" + pad(10) + "-0.5000000\n";
    const std::string& o = out();
    // Other text may come before the table, so the comparison starts at its header. It runs to the
    // end of the output, so extra lines after the rows would fail as well.
    const auto at = o.find("\n" + pad(32) + "Variable");
    ASSERT_NE(at, std::string::npos) << o;
    EXPECT_EQ(o.substr(at), expected);
}

TEST_F(SolutionReport, NonzeroReportSkipsZeroValuesAndLooseRows) {
    report(0);
    const std::string& o = out();
    EXPECT_NE(o.find(" X "), std::string::npos) << o;
    // The value alone decides: the reduced cost of 2.5 does not keep the variable in the list.
    EXPECT_EQ(o.find("LONGER_NAME"), std::string::npos) << o;  // below CUTOFF
    EXPECT_EQ(o.find("42.0"), std::string::npos) << o;
    // Rows go the other way: the one with no slack stays and the one with 42 left over is dropped.
    EXPECT_NE(o.find(pad(39) + "2" + pad(8) + "0.000000"), std::string::npos) << o;
}

TEST_F(SolutionReport, OneColumnWithoutDualsOrWithKBest) {
    for (int variant = 0; variant < 2; ++variant) {
        // Starts over, so the DUALCO of 0 from the first pass does not hide the effect of
        // KBESTSTORED in the second.
        SetUp();
        if (variant == 0) st()->OPTIONCOPIES.DUALCO = 0;
        else st()->KBESTSTORED = 2;
        report(1);
        const std::string& o = out();
        // namew = 85 - 7 - 19 = 59
        EXPECT_NE(o.find(pad(52) + "Variable" + pad(11) + "Value\n"), std::string::npos) << o;
        EXPECT_EQ(o.find("Reduced Cost"), std::string::npos) << o;
        EXPECT_EQ(o.find("Dual Price"), std::string::npos) << o;
    }
}

TEST_F(SolutionReport, SelectionErrorsAndWidthLimit) {
    report(1, "X*Y*");
    EXPECT_NE(out().find("[Error Code:  328]"), std::string::npos) << out();
    EXPECT_EQ(out().find("Variable"), std::string::npos);
    testhost::clear();
    // By the layout rule the names would get 40 - 14 - 32 = -6 characters, so the report is
    // refused.
    st()->OPTIONCOPIES.LINLEN = 40;
    report(1);
    EXPECT_NE(out().find("[Error Code:  239]"), std::string::npos) << out();
    testhost::clear();
    // The width is put back so that the missing solution is the only reason left for an error.
    st()->OPTIONCOPIES.LINLEN = 85;
    st()->SOLUTIONOK = 0;
    report(1, "", "", 1);
    EXPECT_NE(out().find("[Error Code:  193]"), std::string::npos) << out();
    EXPECT_EQ(out().find("Variable"), std::string::npos);
}

TEST_F(SolutionReport, SelectionOfOneScalarOrByPattern) {
    // Small letters in the selection match the name in capitals.
    report(1, "longer_name");
    EXPECT_EQ(out().find(" X "), std::string::npos) << out();
    EXPECT_NE(out().find("LONGER_NAME"), std::string::npos) << out();
    testhost::clear();
    // The items are parted by a blank and one match is enough: Z* fits neither variable, X fits
    // the first.
    report(1, "Z* X");
    EXPECT_NE(out().find(pad(39) + "X"), std::string::npos) << out();
    EXPECT_EQ(out().find("LONGER_NAME"), std::string::npos) << out();
    EXPECT_EQ(out().find("Row"), std::string::npos) << out();  // rows 1 and 2 do not match
}

TEST_F(SolutionReport, HeadingReplacesNamesAndColumnHeader) {
    report(1, "", "My values");
    const std::string& o = out();
    // Without the name column the first number moves to the left edge, with 9 blanks before it.
    EXPECT_NE(o.find(" My values\n" + pad(9) + "3.000000" + pad(12) + "0.000000\n"), std::string::npos) << o;
    EXPECT_EQ(o.find("Variable"), std::string::npos);
}

TEST_F(SolutionReport, RowSlackFollowsTheRowSense) {
    struct Case {
        std::int32_t sense;
        double stored, reported;
    };
    // Sense 1 gives the slack as stored and -1 turns its sign. Sense 0 gives minus the size, so
    // both 4 and -3 come out negative, as -4 and -3.
    for (const Case& c : std::vector<Case>{{1, 4.0, 4.0}, {0, 4.0, -4.0}, {-1, 4.0, -4.0},
                                           {-1, -3.0, 3.0}, {0, -3.0, -3.0}}) {
        blockPtr<std::int32_t>(pool(), st(), st()->ROWSENSES)[0] = c.sense;
        blockPtr<double>(pool(), st(), st()->ROWSLACKS)[0] = c.stored;
        std::int32_t row = 1, tol = 1;
        double slack = 0, dual = 0;
        GETROWVALS(pool(), st(), &row, &slack, &dual, &tol);
        EXPECT_EQ(slack, c.reported) << c.sense << " " << c.stored;
        EXPECT_EQ(dual, 1.0);
    }
    st()->OPTIONCOPIES.DUALCO = 0;
    std::int32_t row = 2, tol = 0;
    double slack = 1, dual = 1;
    GETROWVALS(pool(), st(), &row, &slack, &dual, &tol);
    // A dual of -0.5 is stored for this row, but with DUALCO at 0 the getter gives 0. The 1 set
    // before the call shows that it was written.
    EXPECT_EQ(dual, 0.0);
}

TEST_F(SolutionReport, VariableValuesHonourTheTolerance) {
    // With tol at 0 the stored value comes back as it is; with 1 anything as small as 1e-12
    // becomes 0, while 2.5 is left alone.
    std::int32_t v = 2, tol = 0;
    double value = 0, reduced = 0;
    GETVARVALS(pool(), st(), &v, &value, &reduced, &tol);
    EXPECT_EQ(value, 1e-12);
    tol = 1;
    GETVARVALS(pool(), st(), &v, &value, &reduced, &tol);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(reduced, 2.5);
}

TEST_F(SolutionReport, ReportTestNeedsAnUnchangedOptimalSolution) {
    // The answer is -1 for yes and 0 for no. Starting at 5 shows that the first call really writes
    // it.
    std::int32_t answer = 5;
    TSTOPT(pool(), st(), &answer);
    EXPECT_EQ(answer, 0);  // reports not allowed
    st()->REPORTOK = 1;
    load("MAX = X;\n");
    // Keeps the model text as the solved one. From here on the answer also depends on the loaded
    // model being the same.
    SAVEMODELTEXT(pool(), st(), &st()->SOLVETEXT, &st()->SOLVETEXTLEN);
    // Statuses 1, 8 and 10 pass with an objective row. Status 5 passes only without one, and 3 and
    // 12 are turned down.
    for (const auto& [status, objrow, expected] :
         std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>>{
             {1, 1, -1}, {8, 1, -1}, {10, 1, -1}, {5, 1, 0}, {5, 0, -1}, {3, 1, 0}, {12, 1, 0}}) {
        st()->SOLSTATUS = status;
        st()->OBJROW = objrow;
        TSTOPT(pool(), st(), &answer);
        EXPECT_EQ(answer, expected) << status;
    }
    // The loop ends on a refused status. Setting it back to 1 leaves the changed model text as the
    // only cause of the 0 below.
    st()->SOLSTATUS = 1;
    load("MAX = 2*X;\n");
    TSTOPT(pool(), st(), &answer);
    EXPECT_EQ(answer, 0);
}

TEST_F(SolutionReport, InterruptStopsTheReportAtAPoll) {
    KSMTYPE* s = st();
    for (int k = 3; k <= 150; ++k) addScalar("V" + std::to_string(k));
    s->NUMSCALARS = s->VARCOUNT = 150;
    // The old blocks hold two elements, too few for 150 variables. Values get a new block, while
    // reduced costs are left without one.
    s->VARVALUES = s->VARREDCOST = 0;
    doubles(&s->VARVALUES, std::vector<double>(150, 1.0));
    testhost::interruptRequested = 1;
    report(1);
    // The flag is shared by the whole test program, so it is cleared before the checks and cannot
    // stop a later report.
    testhost::interruptRequested = 0;
    const std::string& o = out();
    // The request is there from the start, yet 100 variables are listed before it is noticed. The
    // report then marks the cut and leaves out the rows.
    EXPECT_NE(o.find(" V100 "), std::string::npos) << o;
    EXPECT_EQ(o.find(" V101 "), std::string::npos) << o;
    EXPECT_NE(o.find("\n <...truncated...>\n\n"), std::string::npos) << o;
    EXPECT_NE(o.find("[Error Code:   73]"), std::string::npos) << o;
    EXPECT_EQ(o.find("Slack or Surplus"), std::string::npos) << o;
}

TEST_F(SolutionReport, StatsNeedAGeneratedModel) {
    // With neither variables nor rows the model counts as not generated.
    st()->VARCOUNT = st()->LASTROW = 0;
    SHOWSTATS(pool(), st());
    EXPECT_NE(out().find("[Error Code:  104]"), std::string::npos) << out();
}

TEST_F(SolutionReport, RangeCommandChecksComeFirst) {
    struct Case {
        int setup;
        const char* error;
    };
    for (const Case& c : std::vector<Case>{{0, "[Error Code:    5]"},
                                           {1, "[Error Code:  121]"},
                                           {2, "[Error Code:  232]"},
                                           {3, "[Error Code:  122]"}}) {
        SetUp();
        // Case 0 leaves the model empty, which is what brings error 5.
        if (c.setup > 0) load("MAX = X;\n");
        // The fixture sets DUALCO to 1, which is refused with error 122. The value 2 gets the
        // other cases past that check, and case 3 goes back to 1 to meet it.
        st()->OPTIONCOPIES.DUALCO = 2;
        if (c.setup == 1) st()->NUMINTVARS = 1;
        if (c.setup == 2) st()->MODELCLASS = 4;
        if (c.setup == 3) st()->OPTIONCOPIES.DUALCO = 1;
        DORANGE(pool(), st());
        EXPECT_NE(out().find(c.error), std::string::npos) << c.setup << out();
        // The heading of the range report must be missing, as each check stops the command before
        // any of it is written.
        EXPECT_EQ(out().find("Ranges in which"), std::string::npos);
    }
}

TEST_F(SolutionReport, RangeReportNeedsRanges) {
    // The fixture makes none of the four range blocks, and that is what is reported.
    SENSREPORT(pool(), st());
    EXPECT_NE(out().find("[Error Code:  237]"), std::string::npos) << out();
}

TEST_F(SolutionReport, RangeReportLayoutAndWidthLimit) {
    // All four blocks are filled, so the missing ranges of the test before cannot be the cause of
    // an error here.
    for (std::int32_t* h : {&st()->VARRANGEA, &st()->VARRANGEB, &st()->ROWRANGEA, &st()->ROWRANGEB})
        doubles(h, {1.0, 2.0, 3.0});
    // Here n is -1, and the report is refused before its heading is written.
    st()->OPTIONCOPIES.LINLEN = 56;  // n = 56 - 48 - 9 < 1
    SENSREPORT(pool(), st());
    EXPECT_NE(out().find("[Error Code:  239]"), std::string::npos) << out();
    EXPECT_EQ(out().find("Ranges"), std::string::npos);
    testhost::clear();
    st()->OPTIONCOPIES.LINLEN = 85;  // c = 16, n = 28
    SENSREPORT(pool(), st());
    // The name column ends at 30 and the three number columns follow at 47, 64 and 81, each 17
    // wide: c and one blank.
    const std::string expected = "\n Ranges in which the basis is unchanged:\n\n" + pad(39) +
                                 "Objective Coefficient Ranges:\n\n" + pad(40) + "Current" + pad(8) +
                                 "Allowable" + pad(8) + "Allowable\n" + pad(22) + "Variable" + pad(6) +
                                 "Coefficient" + pad(9) + "Increase" + pad(9) + "Decrease\n";
    // Only the start is compared, so the lines for the single variables are not covered here.
    EXPECT_EQ(out().substr(0, expected.size()), expected) << out();
}

TEST_F(SolutionReport, FixedVariableReportLayout) {
    FIXVARREPORT(pool(), st());
    EXPECT_EQ(out(), "");  // nothing fixed
    st()->NUMFIXED = 1;
    // The first entries of the two maps belong together: variable 1, which is X, has row 2 as its
    // key row. With NUMFIXED at 1 the second pair is not listed.
    ints(&st()->COLVARMAP, {1, 2});
    ints(&st()->ROWORDER, {2, 1});
    testhost::clear();
    FIXVARREPORT(pool(), st());
    // w = (85 - 7 - 10) / 2 = 34
    const std::string expected = "\n" + pad(32) + "Fixed Variable Report\n" + pad(32) +
                                 "---------------------\n\n" + pad(27) + "Variable" + pad(27) +
                                 "Key Row" + pad(11) + "Value\n" + pad(34) + "X" + pad(33) + "2" +
                                 pad(8) + "3.000000\n\n";
    EXPECT_EQ(out(), expected);
}

}  // namespace
