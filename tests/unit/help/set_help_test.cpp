#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_host.h"
#include "engine/core/config.h"
#include "engine/core/ksmtype.h"
#include "engine/core/state_init.h"
#include "engine/help/help_texts.h"
#include "engine/help/set_help.h"
#include "engine/solver/parameter_commands.h"

namespace {

// A final newline adds no element, while a blank line becomes an empty string. The line counts
// below rely on both.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct ExponentCase {
    double value;
    int digits;
    const char* text;
};

TEST(SetHelp, ExponentForms) {
    // Every field is 16 characters wide, and a nonzero mantissa lies between 0.1 and 1, so 1.0e8
    // prints as 0.1E+09. This shift also decides the exponent's width: 1.0e-100 becomes 0.1E-99
    // and still fits two digits, while 1.0e100 needs 101.
    const ExponentCase cases[] = {
        {0.3e-5, 5, "     0.30000E-05"},
        {1.2345678, 5, "     0.12346E+01"},
        {1.0e8, 1, "         0.1E+09"},
        {-2.5, 5, "    -0.25000E+01"},
        {0.0, 5, "     0.00000E+00"},
        {0.999996, 5, "     0.10000E+01"},  // rounding carries into the exponent
        {1.0e30, 5, "     0.10000E+31"},
        {-1.0e100, 5, "    -0.10000+101"},  // three exponent digits: no E
        {1.0e-100, 5, "     0.10000E-99"},
        {1.0e-120, 5, "     0.10000-119"},
        {std::numeric_limits<double>::quiet_NaN(), 5, "             NaN"},
    };
    for (const ExponentCase& c : cases) {
        EXPECT_EQ(exponentField(c.value, c.digits), c.text) << c.value;
    }
}

class SetListing : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<KSMTYPE>();
        INIT(state.get());
        // Comes after INIT, so nothing printed during set-up can reach a test.
        testhost::clear();
    }

    // Clears first, so a second call within one test returns only its own listing. The topic
    // number and the channel are local copies passed by address.
    std::vector<std::string> helpSet() {
        testhost::clear();
        std::int32_t set = 40;
        OUTCHANNEL screen = state->SCREENCHANNEL;
        HELPCMD(nullptr, state.get(), &set, &screen);
        return splitLines(testhost::output());
    }

    std::string row(std::int32_t index) {
        return parameterRow(state.get(), index, state->OPTIONCOPIES.LINLEN);
    }

    // The listing row of a parameter within the whole text.
    static std::string rowOf(const std::vector<std::string>& lines, std::int32_t index) {
        return lines.at(static_cast<std::size_t>(18 + index));
    }

    static bool hasNote(const std::vector<std::string>& lines) {
        for (const std::string& l : lines)
            if (l == "  (*) Tolerance not at default setting.") return true;
        return false;
    }

    char mark(std::int32_t index) {
        // Neither of the two valid marks, so a call that writes nothing fails any comparison.
        char m = '?';
        NONDEFMARK(&m, state.get(), &index);
        return m;
    }

    std::unique_ptr<KSMTYPE> state;
};

TEST_F(SetListing, AtDefaultsNoRowIsMarkedAndThereIsNoNote) {
    const auto lines = helpSet();
    // blank, 18 opening lines, 133 rows, 18 closing lines, blank.
    ASSERT_EQ(lines.size(), 1u + 18 + 133 + 18 + 1);
    // The size assertion above ends the test on a wrong count, which keeps the fixed indexes below
    // in range.
    EXPECT_EQ(lines[1], "  SET command:");
    EXPECT_EQ(lines[17], "   Index   Name           Value   Description");
    EXPECT_EQ(lines[18], "  " + std::string(76, '-'));
    for (std::int32_t i = 1; i <= 133; ++i) EXPECT_EQ(rowOf(lines, i)[2], ' ') << i;
    EXPECT_FALSE(hasNote(lines));
    EXPECT_EQ(lines[152], "");
    EXPECT_EQ(lines[169], "  command.");
    EXPECT_EQ(lines[170], "");
}

TEST_F(SetListing, RowsLineUpUnderTheHeading) {
    const auto lines = helpSet();
    const std::string& heading = lines[17];
    // "Value" ends in column 31, "Description" begins in column 35 (1-based).
    EXPECT_EQ(heading.substr(26, 5), "Value");
    EXPECT_EQ(heading.substr(34, 11), "Description");
    EXPECT_EQ(rowOf(lines, 1), "     1   ILFTOL     0.30000E-05   Initial linear feasibility tolerance");
    EXPECT_EQ(rowOf(lines, 126),
              "   126   MTMODE              -1   Thread mode(-1:KSM,0:solver off,1:pref par,"
              "2:par only,3:pref con,4:con only)");
    EXPECT_EQ(rowOf(lines, 130), "   130   STARTP     0.12346E+01   Default starting point value");
    EXPECT_EQ(rowOf(lines, 101),
              "   101   BIGMVL         0.1E+09   Big M coef magnitude for integer programs");
    // Without a value this row reads NONE and leaves out the hint on disabling it; once a value is
    // set the hint appears. Row 131 shows the hint even while it reads NONE.
    EXPECT_EQ(rowOf(lines, 16), "    16   HURDLE            NONE   IP hurdle value");
    EXPECT_EQ(rowOf(lines, 131),
              "   131   HRDLMS            NONE   Multistart hurdle value (use 'NONE' to disable)");
    EXPECT_EQ(rowOf(lines, 133).substr(0, 34), "   133   SPSCEN               1   ");
}

TEST_F(SetListing, ChangedValuesAreShownAndMarked) {
    // For HURDLE the integer is the flag that switches the value on and the real is the value
    // itself. ITRLIM then shows the integer and STARTP the real.
    std::int32_t iv = 1;
    double dv = 12.5;
    std::int32_t status = 0;
    SETPARAMBYNAME(state.get(), "HURDLE", &iv, &dv, &status);
    ASSERT_EQ(status, 0);
    iv = 250;
    SETPARAMBYNAME(state.get(), "ITRLIM", &iv, &dv, &status);
    dv = -0.004;
    SETPARAMBYNAME(state.get(), "STARTP", &iv, &dv, &status);
    ASSERT_EQ(status, 0);
    const auto lines = helpSet();
    EXPECT_EQ(rowOf(lines, 16),
              "  * 16   HURDLE     0.12500E+02   IP hurdle value (use 'NONE' to disable)");
    EXPECT_EQ(rowOf(lines, 9), "  *  9   ITRLIM             250   Iteration limit (0:no limit)");
    EXPECT_EQ(rowOf(lines, 130).substr(0, 31), "  *130   STARTP    -0.40000E-02");
    EXPECT_EQ(rowOf(lines, 10)[2], ' ');
    EXPECT_TRUE(hasNote(lines));
    EXPECT_EQ(lines[152], "");
    EXPECT_EQ(lines[153], "  (*) Tolerance not at default setting.");
}

TEST_F(SetListing, AParameterWithoutARowStillBringsTheNote) {
    for (std::int32_t index : {134, 139}) {
        SCOPED_TRACE(index);
        // Without this reset the change to 134 would still be there in the second round and could
        // bring the note by itself.
        DEFPARAM(state.get());
        // One more than the default differs from it, whatever the default is.
        state->PARAMIVAL[index] = PARAMTABLE.entry[static_cast<std::size_t>(index)].intDefault + 1;
        APPLYPARAMTABLE(state.get());
        const auto lines = helpSet();
        for (std::int32_t i = 1; i <= 133; ++i) EXPECT_EQ(rowOf(lines, i)[2], ' ') << i;
        EXPECT_TRUE(hasNote(lines));
    }
}

TEST_F(SetListing, WorkingCopiesAreWhatIsShown) {
    // PAGE and WIDTH change only the copies the engine works with.
    state->OPTIONCOPIES.LENPAG = 24;
    state->OPTIONCOPIES.LINLEN = 60;
    const auto lines = helpSet();
    EXPECT_EQ(rowOf(lines, 21).substr(0, 31), "  * 21   LENPAG              24");
    EXPECT_EQ(rowOf(lines, 22).substr(0, 31), "  * 22   LINLEN              60");
    // Rows longer than 60 characters print whole, and the table itself is left alone.
    EXPECT_GT(rowOf(lines, 126).size(), 100u);
    EXPECT_EQ(state->OPTIONCOPIES.LINLEN, 60);
    EXPECT_EQ(state->PARAMIVAL[param::LINLEN], 85);
    EXPECT_EQ(state->PARAMIVAL[param::LENPAG], 0);
}

TEST_F(SetListing, RowOfOneParameter) {
    EXPECT_EQ(row(22), "    22   LINLEN              85   Terminal page width (0:none)");
    EXPECT_EQ(row(0), "");
    EXPECT_EQ(row(134), "");
}

TEST_F(SetListing, NonDefaultMarkByType) {
    EXPECT_EQ(mark(9), ' ');
    state->PARAMIVAL[9] = 7;  // integer
    EXPECT_EQ(mark(9), '*');
    state->PARAMDVAL[1] = 1e-4;  // real
    EXPECT_EQ(mark(1), '*');
    // A plain test for inequality would mark this, since NaN differs from everything.
    state->PARAMDVAL[1] = std::numeric_limits<double>::quiet_NaN();  // counts as equal
    EXPECT_EQ(mark(1), ' ');
    state->PARAMDVAL[16] = 3.0;  // no value of its own: only the flag counts
    EXPECT_EQ(mark(16), ' ');
    state->PARAMIVAL[16] = 1;
    EXPECT_EQ(mark(16), '*');
    // Valid indexes run from 1 to 139; 139 is used above although it has no row.
    for (std::int32_t outside : {0, -1, 140}) EXPECT_EQ(mark(outside), ' ') << outside;
}

}  // namespace
