/*
 * Fills the solver's result fields by hand and compares the text RESULTSUMMARY prints from them,
 * without running a solve. SetUp describes an optimal solution with objective 100, and each
 * summary test changes the few fields that matter to it. FMTNUMFIELD, which formats one number
 * into a field of fixed width, is checked directly through field().
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/model_session.h"
#include "engine/solver/result_summary.h"

namespace {

std::string pad(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

class ResultSummary : public ModelSession {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the state changed below belongs to the session.
        ModelSession::SetUp();
        KSMTYPE* s = st();
        s->OPTIONCOPIES.PRECIS = 7;
        s->OPTIONCOPIES.CUTOFF = 1e-9;
        s->OPTIONCOPIES.OUTLEVEL = 0;
        s->BANNERSHOWN = 1;
        s->SOLSTATUS = 1;
        s->OBJROW = 1;
        s->SOLVECLASS = 4;
        s->MODELCLASS = 1;
        s->GENSTATE = -1;
        s->LASTOBJECTIVE = 100;
        s->LASTINFEAS = s->LASTBOUND = -1e307;
        s->PROGRESSWORDS[4] = 3;
        s->PROGRESSWORDS[5] = -1;
        s->RUNTIMER[2] = 0.25;
        testhost::clear();
    }
    // The field is prefilled with # so that untouched characters can be seen. Width and align are
    // passed by address, from local copies, and ok is optional.
    std::string field(double v, std::int32_t width, bool align, bool* ok = nullptr) {
        std::string f(static_cast<std::size_t>(width), '#');
        bool a = align;
        const bool r = FMTNUMFIELD(st(), &v, f.data(), &width, &a);
        if (ok) *ok = r;
        return f;
    }
};

TEST_F(ResultSummary, FormatsNumbersInGeneralEditing) {
    struct Case {
        double value;
        bool align;
        std::string expected;
    };
    // PRECIS is 7, so fixed form shows seven significant digits: 100 becomes 100.0000 and 0.5
    // becomes 0.5000000. Aligning moves a fixed number four places left, the width of an exponent
    // such as E+13: 16 blanks, 8 characters and 4 blanks fill the 28. Values below 0.1 or too
    // large for seven digits take exponent form, as -0.012345678 does.
    const std::vector<Case> cases = {
        {100, true, pad(16) + "100.0000    "},
        {100, false, pad(20) + "100.0000"},
        {-2.5, true, pad(15) + "-2.500000    "},
        {1e-20, true, pad(16) + "0.000000    "},  // below CUTOFF
        {1.5e12, true, pad(15) + "0.1500000E+13"},  // exponent form is not moved
        {1.5e12, false, pad(15) + "0.1500000E+13"},
        {-0.012345678, true, pad(14) + "-0.1234568E-01"},
        {0.5, true, pad(15) + "0.5000000    "},
        {9999999.4, true, pad(16) + "9999999.    "},
        // Three exponent digits keep the letter, aligned or not.
        {1e308, true, pad(14) + "0.1000000E+309"},
        {-2.5e150, false, pad(13) + "-0.2500000E+151"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(field(c.value, 28, c.align, &ok), c.expected) << c.value;
        EXPECT_TRUE(ok) << c.value;
    }
}

TEST_F(ResultSummary, NarrowFieldIsLeftUntouched) {
    bool ok = true;
    // The smallest width is 7 + 7 = 14, which just holds -0.1234568E-01: a sign, "0.", seven
    // digits and a four-character exponent. At 13 the call returns false and writes nothing.
    EXPECT_EQ(field(1.0, 13, true, &ok), std::string(13, '#'));  // below PRECIS + 7
    EXPECT_FALSE(ok);
}

TEST_F(ResultSummary, OptimalSolveLinesUpItsFigures) {
    RESULTSUMMARY(pool(), st());
    // The figures end in the same column, 56, although the labels differ in length: 32 + 16 + 8
    // for the objective, 38 + 17 + 1 for the iterations and 30 + 22 + 4 for the runtime.
    const std::string expected = "  Global optimal solution found.\n"
                                 "  Objective value:              " + pad(16) + "100.0000\n"
                                 "  Total solver iterations:            " + pad(17) + "3\n"
                                 "  Elapsed runtime seconds:    " + pad(22) + "0.25\n"
                                 "\n";
    EXPECT_EQ(out(), expected);
    EXPECT_EQ(std::string("  Objective value:              " + pad(16) + "100.0000").size(), 56u);
}

TEST_F(ResultSummary, BranchAndBoundShowsBoundStepsAndToleranceNote) {
    KSMTYPE* s = st();
    s->SOLVECLASS = 3;
    // The bound is 10 away from an objective of 100, a relative gap of 0.1 that lies inside the
    // tolerance of 0.2 set below; the note about better solutions closes the summary.
    s->LASTBOUND = 110;
    // Zero steps is a real count, so the line is printed with a 0.
    s->PROGRESSWORDS[5] = 0;
    s->OPTIONCOPIES.IPTOLR = 0.2;
    RESULTSUMMARY(pool(), s);
    const std::string expected = "  Global optimal solution found.\n"
                                 "  Objective value:              " + pad(16) + "100.0000\n"
                                 "  Objective bound:              " + pad(16) + "110.0000\n"
                                 "  Extended solver steps:              " + pad(17) + "0\n"
                                 "  Total solver iterations:            " + pad(17) + "3\n"
                                 "  Elapsed runtime seconds:    " + pad(22) + "0.25\n"
                                 "\n"
                                 "* Relative optimality tolerance in effect. Better solutions may exist. *\n"
                                 "\n";
    EXPECT_EQ(out(), expected);
}

TEST_F(ResultSummary, AnInfiniteBoundIsNotShown) {
    KSMTYPE* s = st();
    s->SOLVECLASS = 3;
    s->BOUNDLIMIT = 1e307;
    s->PROGRESSWORDS[5] = 6;
    // Both values lie beyond BOUNDLIMIT, one on each side. The steps line must still appear, which
    // shows that just the bound is left out and not the whole block.
    for (const double bound : {1e308, -1e308}) {
        testhost::clear();
        s->LASTBOUND = bound;
        RESULTSUMMARY(pool(), s);
        EXPECT_EQ(out().find("Objective bound"), std::string::npos) << bound;
        EXPECT_NE(out().find("Extended solver steps"), std::string::npos) << bound;
    }
}

TEST_F(ResultSummary, OutputLevelsSilenceTheSummary) {
    st()->OPTIONCOPIES.OUTLEVEL = 2;
    RESULTSUMMARY(pool(), st());
    EXPECT_EQ(out(), "");
    // Level 3 is tried with status 4, which at level 0 prints the unbounded message; here that
    // message is silenced too.
    st()->OPTIONCOPIES.OUTLEVEL = 3;
    st()->SOLSTATUS = 4;
    RESULTSUMMARY(pool(), st());
    EXPECT_EQ(out(), "");
}

TEST_F(ResultSummary, UnboundedPrintsOnlyItsLine) {
    st()->SOLSTATUS = 4;
    RESULTSUMMARY(pool(), st());
    EXPECT_NE(out().find("  Model is unbounded\n\n"), std::string::npos) << out();
    EXPECT_EQ(out().find("iterations"), std::string::npos);
    EXPECT_EQ(out().find("runtime"), std::string::npos);
}

TEST_F(ResultSummary, UnknownStatusPrintsOnlyTheMessage) {
    // The summary has no text for status 2, so error 193 takes the place of the headline and the
    // figures are skipped.
    st()->SOLSTATUS = 2;
    RESULTSUMMARY(pool(), st());
    EXPECT_NE(out().find("[Error Code:  193]"), std::string::npos) << out();
    EXPECT_EQ(out().find("solution found"), std::string::npos);
    EXPECT_EQ(out().find("iterations"), std::string::npos);
}

TEST_F(ResultSummary, StochasticBlockShowsMissingValuesAsNA) {
    KSMTYPE* s = st();
    s->GENSTATE = 2;
    s->OPTIONCOPIES.SPEXPV = 1;
    // -1e307 marks a value that was not computed. One real entry among them puts both forms in the
    // same block: N/A fills the 28-wide field to its end (25 + 3), while 100.0000 stops four
    // places earlier (16 + 8) because it is aligned.
    for (double& v : s->STOCRESULTS) v = -1e307;
    s->STOCRESULTS[1] = 100;
    RESULTSUMMARY(pool(), s);
    const std::string& o = out();
    EXPECT_NE(o.find("\n  Expected value of:\n"), std::string::npos) << o;
    EXPECT_NE(o.find("     Objective (EV):                         " + pad(16) + "100.0000\n"),
              std::string::npos) << o;
    EXPECT_NE(o.find("     Wait-and-see model's objective (WS):    " + pad(25) + "N/A\n"),
              std::string::npos) << o;
    EXPECT_NE(o.find("EVPI"), std::string::npos);
    EXPECT_EQ(o.find("EVMU"), std::string::npos);  // only for two stages
}

}  // namespace
