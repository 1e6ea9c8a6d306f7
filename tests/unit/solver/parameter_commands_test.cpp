/*
 * Sets solver parameters by name, by index and through the SET dialogue, and compares the results
 * in three places: the table arrays PARAMIVAL and PARAMDVAL, the working copies in OPTIONCOPIES,
 * and the console text. An accepted value goes into the table and on to its working copy;
 * COLLECTPARAMS carries values from the copies to the table and APPLYPARAMTABLE carries them back.
 * runSet plays a typed command with queued answers, while set calls the routine below the
 * dialogue. Each test starts from a new state prepared by INIT, but the test host is global and
 * must be cleared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/test_host.h"
#include "engine/core/config.h"
#include "engine/core/ksmtype.h"
#include "engine/core/state_init.h"
#include "engine/solver/parameter_commands.h"

namespace testhost {
// Globals of the test host that outlive a single test, so a test that reads them has to give them
// a known value first.
extern int lastStatusWindow;
extern int lastStatusBar;
}

namespace {

class ParameterTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<KSMTYPE>();
        INIT(state.get());
        testhost::clear();
        testhost::inputLines().clear();
    }

    // Passes both an integer and a real value; the parameter's type decides which one counts. The
    // status starts at -9, which no case expects, so a call that leaves it unwritten is noticed.
    std::int32_t set(const char* name, std::int32_t iv, double dv = 0.0) {
        std::int32_t status = -9;
        SETPARAMBYNAME(state.get(), name, &iv, &dv, &status);
        return status;
    }

    // The command line as the command processor leaves it: upper case, the cursor on SET.
    // Further answers come from the console; an empty answer ends a dialogue.
    void runSet(const std::string& typed, std::vector<std::string> answers = {}) {
        // Blanks both buffers in full, because several tests call runSet repeatedly and a shorter
        // command would otherwise keep the tail of the previous one.
        std::memset(state->CMDLINE, ' ', KSM_TEXTLEN);
        std::memset(state->CMDLINEORIG, ' ', KSM_TEXTLEN);
        for (std::size_t i = 0; i < typed.size(); ++i) {
            // The original spelling is kept beside the upper-case copy; without it the mixed-case
            // module path in SolverCodeDialogue could not come back unchanged.
            state->CMDLINEORIG[i] = typed[i];
            state->CMDLINE[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(typed[i])));
        }
        state->CMDLEN = static_cast<std::int32_t>(typed.size());
        state->CMDCURSOR = 1;
        answers.push_back("");
        answers.push_back("");  // the console host answers QUIT once nothing is queued
        testhost::inputLines() = answers;
        // Drops output from earlier commands but leaves the answers queued just above in place, so
        // output() covers this command alone.
        testhost::clear();
        SETCMD(nullptr, state.get());
    }

    const OptionCopies& copies() const { return state->OPTIONCOPIES; }
    std::string output() const { return testhost::output(); }

    std::unique_ptr<KSMTYPE> state;
};

const std::string kHeader = "\n   Parameter        Old Value     New Value\n";

}  // namespace

// One call and its expected status: 0 for accepted, 2 for out of range. Integer parameters read iv
// and real ones dv, while HURDLE uses both, iv as its on/off switch and dv as the number.
struct ByNameCase {
    const char* name;
    std::int32_t iv;
    double dv;
    std::int32_t status;
};

class SetByName : public ParameterTest, public ::testing::WithParamInterface<ByNameCase> {};

TEST_P(SetByName, ChecksTheRange) {
    const ByNameCase& c = GetParam();
    std::int32_t index = 0;
    FINDPARAM(state.get(), c.name, &index);
    // Index 0 means that no such name exists, so the table entries read below are valid only for a
    // positive index.
    ASSERT_GT(index, 0);
    const std::int32_t oldInt = state->PARAMIVAL[index];
    const double oldReal = state->PARAMDVAL[index];
    EXPECT_EQ(set(c.name, c.iv, c.dv), c.status);
    if (c.status == 0) {
        const ParamDef& def = PARAMTABLE.entry[index];
        if (def.type == PARAM_REAL) {
            EXPECT_EQ(state->PARAMDVAL[index], c.dv);
        } else {
            EXPECT_EQ(state->PARAMIVAL[index], c.iv);
        }
    } else {
        // A refused value must leave both table arrays as they were; the error names the parameter
        // by its index in ERRINT1.
        EXPECT_EQ(state->LASTERRNO, 129);
        EXPECT_EQ(state->ERRINT1, index);
        EXPECT_EQ(state->PARAMIVAL[index], oldInt);
        EXPECT_EQ(state->PARAMDVAL[index], oldReal);
    }
}

// Most pairs sit on either side of a limit: LINLEN takes 64 and 800 but neither 63 nor 801. ITRLIM
// takes 2147483640 but not 2147483647, so its maximum lies below the largest 32-bit integer.
// ILFTOL must be above zero: 0.0 is refused, 1.0e-16 accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetByName,
    ::testing::Values(ByNameCase{"ITRLIM", 500, 0, 0}, ByNameCase{"ITRLIM", 2147483640, 0, 0},
                      ByNameCase{"ITRLIM", 2147483647, 0, 2}, ByNameCase{"ITRLIM", -1, 0, 2},
                      ByNameCase{"LINLEN", 63, 0, 2}, ByNameCase{"LINLEN", 64, 0, 0},
                      ByNameCase{"LINLEN", 800, 0, 0}, ByNameCase{"LINLEN", 801, 0, 2},
                      ByNameCase{"MTMODE", -1, 0, 0}, ByNameCase{"MTMODE", -2, 0, 2},
                      ByNameCase{"ILFTOL", 0, 0.0, 2}, ByNameCase{"ILFTOL", 0, 1.0e-16, 0},
                      ByNameCase{"ILFTOL", 0, 1.0e307, 0}, ByNameCase{"ILFTOL", 0, 2.0e307, 2},
                      ByNameCase{"RELINT", 0, 1.0, 0}, ByNameCase{"RELINT", 0, 1.5, 2},
                      ByNameCase{"STARTP", 0, -1.0e30, 0}, ByNameCase{"STARTP", 0, 2.0e30, 2},
                      ByNameCase{"HURDLE", 1, 12.5, 0}, ByNameCase{"HURDLE", 2, 12.5, 2},
                      ByNameCase{"HRDLMS", 0, 0.0, 0}, ByNameCase{"XSOLVR", 6, 0.0, 0},
                      ByNameCase{"XSOLVR", 7, 0.0, 2}, ByNameCase{"XSOLVR", -1, 0.0, 2}));

TEST_F(ParameterTest, UnknownNameIsReported) {
    // Status 1 means an unknown name, as opposed to 2 for a bad value.
    EXPECT_EQ(set("FOOBAR", 1), 1);
    EXPECT_EQ(state->LASTERRNO, 130);
    // ERRTEXT is padded with blanks, so the seventh character compared is a blank, not a
    // terminator.
    EXPECT_EQ(std::string(state->ERRTEXT, 7), "FOOBAR ");
    // Names are compared exactly.
    EXPECT_EQ(set("itrlim", 5), 1);
    EXPECT_EQ(copies().ITRLIM, 0);
}

TEST_F(ParameterTest, AcceptedValueReachesTheWorkingCopy) {
    // The working copy need not carry the parameter's name: TERSEO is held in OUTLEVEL.
    EXPECT_EQ(set("TERSEO", 1), 0);
    EXPECT_EQ(copies().OUTLEVEL, 1);
    EXPECT_EQ(set("HURDLE", 1, -3.5), 0);
    EXPECT_EQ(copies().HURDLEFLAG, 1);
    EXPECT_EQ(copies().HURDLE, -3.5);
    // The real value 9.0 is ignored because XSOLVR is an integer parameter; its slot in PARAMDVAL
    // stays 0.
    EXPECT_EQ(set("XSOLVR", 2, 9.0), 0);
    EXPECT_EQ(state->PARAMDVAL[param::XSOLVR], 0.0);
    EXPECT_EQ(copies().XSOLVR, 2);
}

TEST_F(ParameterTest, DefaulRestoresEveryDefault) {
    set("ITRLIM", 5);
    set("ILFTOL", 0, 1.0e-3);
    std::strcpy(state->XSOLVRTEXT, "/lib/x.so");
    set("XSOLVR", 1);
    // DEFAUL goes through the same call as a parameter name but resets the whole table; its value
    // argument is just a filler. The module path is emptied along with the solver code.
    EXPECT_EQ(set("DEFAUL", 0), 0);
    EXPECT_EQ(copies().ITRLIM, 0);
    EXPECT_EQ(copies().ILFTOL, 3.0e-6);
    EXPECT_EQ(copies().XSOLVR, 0);
    EXPECT_EQ(std::string(state->XSOLVRTEXT), "");
}

TEST_F(ParameterTest, DisplaySwitchesNotifyTheFrontEnd) {
    // Starting from -1 separates "not notified" from a notice of 0, which is how the first check
    // sees that STAWIN leaves the status bar alone.
    testhost::lastStatusWindow = testhost::lastStatusBar = -1;
    set("STAWIN", 0);
    EXPECT_EQ(testhost::lastStatusWindow, 0);
    EXPECT_EQ(testhost::lastStatusBar, -1);
    set("STABAR", 0);
    EXPECT_EQ(testhost::lastStatusBar, 0);
    set("STAWIN", 5);  // rejected: no notice
    EXPECT_EQ(testhost::lastStatusWindow, 0);
}

TEST_F(ParameterTest, TableAndWorkingCopiesStayInStep) {
    // Written straight into the working copies, bypassing the table, so COLLECTPARAMS has to bring
    // the values across.
    state->OPTIONCOPIES.TIMLIM = 40;
    state->OPTIONCOPIES.HURDLE = 2.0;
    COLLECTPARAMS(state.get());
    EXPECT_EQ(state->PARAMIVAL[param::TIMLIM], 40);
    EXPECT_EQ(state->PARAMDVAL[param::HURDLE], 2.0);

    // The opposite direction: the table is changed and the working copies follow once it is
    // applied.
    state->PARAMIVAL[param::LENPAG] = 24;
    state->PARAMDVAL[param::CUTOFF] = 1.0e-6;
    APPLYPARAMTABLE(state.get());
    EXPECT_EQ(copies().LENPAG, 24);
    EXPECT_EQ(copies().CUTOFF, 1.0e-6);

    // A module path without a solver code does not survive either direction.
    std::strcpy(state->XSOLVRTEXT, "/lib/x.so");
    // XSOLVR is still 0 from INIT, which is why the path is dropped.
    COLLECTPARAMS(state.get());
    EXPECT_EQ(std::string(state->XSOLVRTEXT), "");
}

TEST_F(ParameterTest, DefOneParam) {
    set("ITRLIM", 9);
    set("TIMLIM", 9);
    std::int32_t index = param::ITRLIM;
    DEFONEPARAM(state.get(), &index);
    EXPECT_EQ(copies().ITRLIM, 0);
    EXPECT_EQ(copies().TIMLIM, 9);
    // Out of range: nothing restored, the table still applied.
    state->PARAMIVAL[param::TIMLIM] = 3;
    // These are the nearest invalid indexes on both sides of 1 to 139. The 3 was put in the table
    // alone, so TIMLIM changes from 9 to 3 only because the table is applied.
    for (std::int32_t bad : {0, 140}) {
        index = bad;
        DEFONEPARAM(state.get(), &index);
        EXPECT_EQ(copies().TIMLIM, 3);
    }
}

TEST_F(ParameterTest, FindParam) {
    std::int32_t index = -1;
    FINDPARAM(state.get(), "IPSTRT", &index);
    EXPECT_EQ(index, 139);
    FINDPARAM(state.get(), "ILFTOL", &index);
    EXPECT_EQ(index, 1);
    // A leading part of a name is no match: ILFTO gives 0 although ILFTOL exists.
    FINDPARAM(state.get(), "ILFTO", &index);
    EXPECT_EQ(index, 0);
}

TEST_F(ParameterTest, SetOnOneLine) {
    runSet("set itrlim 500");
    EXPECT_EQ(copies().ITRLIM, 500);
    EXPECT_EQ(output(), kHeader + "    ITRLIM             0           500\n\n");

    // A number in place of a name is a table index, and 9 is ITRLIM. The old value 500 comes from
    // the command before it.
    runSet("SET 9 7");
    EXPECT_EQ(copies().ITRLIM, 7);
    EXPECT_EQ(output(), kHeader + "    ITRLIM           500             7\n\n");

    runSet("SET ILFTOL 1E-5");
    EXPECT_EQ(copies().ILFTOL, 1.0e-5);
    // Reals are printed with a mantissa below one and six digits, so 1E-5 appears as 0.100000E-04.
    EXPECT_EQ(output(), kHeader + "    ILFTOL         0.300000E-05  0.100000E-04\n\n");

    runSet("SET MTMODE -1");
    EXPECT_EQ(copies().MTMODE, -1);
    runSet("SET BASEYR +2000");
    EXPECT_EQ(copies().BASEYR, 2000);
}

TEST_F(ParameterTest, SetAsksForWhatIsMissing) {
    // Nothing follows SET, so the name and the value each bring a prompt and take one queued
    // answer.
    runSet("SET", {"LINLEN", "90"});
    EXPECT_EQ(copies().LINLEN, 90);
    EXPECT_EQ(output(),
              "Parameter?\nNew value?\n" + kHeader + "    LINLEN            85            90\n\n");
}

TEST_F(ParameterTest, BadIndexAsksAgain) {
    // The three are refused for different reasons: past the last index, below the first, and not a
    // whole number. TIMLIM goes back to 0 after each round, so the next 12 has to be set anew.
    for (const char* bad : {"140", "0", "2.5"}) {
        runSet(std::string("SET ") + bad + " 12", {"TIMLIM 12"});
        EXPECT_EQ(copies().TIMLIM, 12) << bad;
        EXPECT_NE(output().find("Parameter?\n"), std::string::npos);
        set("TIMLIM", 0);
    }
    runSet("SET 140");
    // The later error replaces LASTERRNO, while ERRINT1 and ERRINT2 still hold the rejected index
    // and the highest valid one.
    EXPECT_EQ(state->LASTERRNO, 61);  // the empty answer ends it
    EXPECT_EQ(state->ERRINT1, 140);
    EXPECT_EQ(state->ERRINT2, 139);
}

TEST_F(ParameterTest, UnknownNameAsksAgain) {
    // The retry succeeds, yet ERRTEXT still holds the name that failed.
    runSet("SET FOOBAR 3", {"NODESL 3"});
    EXPECT_EQ(copies().NODESL, 3);
    EXPECT_EQ(std::string(state->ERRTEXT, 6), "FOOBAR");
}

TEST_F(ParameterTest, RejectedValueAsksAgain) {
    // 2.5 fails because ITRLIM takes whole numbers and -4 because it is negative; 6 then ends the
    // dialogue.
    runSet("SET ITRLIM 2.5", {"-4", "6"});
    EXPECT_EQ(copies().ITRLIM, 6);
    std::size_t asked = 0;
    for (auto at = output().find("New value?\n"); at != std::string::npos;
         at = output().find("New value?\n", at + 1))
        ++asked;
    EXPECT_EQ(asked, 2u);  // once after 2.5, once after -4

    // Capped at 2147483640 first, then compared with the maximum.
    runSet("SET ITRLIM 1E12");
    EXPECT_EQ(copies().ITRLIM, 2147483640);
    // The capped 2147483640 is still far above LINLEN's 800, so the value is refused; the empty
    // answer that follows ends the dialogue and prints the unchanged 85.
    runSet("SET LINLEN 1E12");
    EXPECT_EQ(copies().LINLEN, 85);
    EXPECT_NE(output().find(" Current value for parameter LINLEN is: 85\n"
                            "        Default value for parameter is: 85\n\n"),
              std::string::npos);
}

TEST_F(ParameterTest, EmptyAnswersEndTheDialogue) {
    runSet("SET");
    EXPECT_EQ(state->LASTERRNO, 61);

    // An empty answer to the value prompt shows the current and default values, whereas one to the
    // name prompt raises error 61.
    runSet("SET TIMLIM");
    EXPECT_EQ(output(), "New value?\n Current value for parameter TIMLIM is: 0\n"
                        "        Default value for parameter is: 0\n\n");
    runSet("SET IPTOLR");
    EXPECT_EQ(output(), "New value?\n Current value for parameter IPTOLR is: 0.100000E-04\n"
                        "        Default value for parameter is: 0.100000E-04\n\n");
}

TEST_F(ParameterTest, SetDefault) {
    set("ITRLIM", 5);
    runSet("SET DEFAULT");
    EXPECT_EQ(copies().ITRLIM, 0);
    EXPECT_EQ(output(), "\n Default parameter values restored.\n\n");
}

TEST_F(ParameterTest, HurdleTakesNumbersOrNone) {
    // NONX is neither a number nor NONE, so a new value is asked for. The old value prints as NONE
    // because the flag was off, whatever number is stored.
    runSet("SET HURDLE NONX", {"12.5"});
    EXPECT_EQ(copies().HURDLEFLAG, 1);
    EXPECT_EQ(copies().HURDLE, 12.5);
    EXPECT_NE(output().find("    HURDLE" + std::string(17, ' ') + "NONE   12.5000\n"), std::string::npos)
        << output();

    runSet("SET HURDLE");
    EXPECT_NE(output().find(" Current value for parameter HURDLE is: 12.5000\n"
                            "        Default value for parameter is: NONE\n"),
              std::string::npos)
        << output();

    // NONE clears the number as well as the flag.
    runSet("SET HURDLE NONE");
    EXPECT_EQ(copies().HURDLEFLAG, 0);
    EXPECT_EQ(copies().HURDLE, 0.0);
    runSet("SET HRDLMS -7");
    EXPECT_EQ(copies().HRDLMSFLAG, 1);
    EXPECT_EQ(copies().HRDLMS, -7.0);
}

TEST_F(ParameterTest, SolverCodeDialogue) {
    // The quoted path must come back in its original case, although the command line itself is
    // upper case.
    runSet("SET XSOLVR 3 '/opt/Solvers/libXS.so'");
    EXPECT_EQ(copies().XSOLVR, 3);
    EXPECT_EQ(std::string(state->XSOLVRTEXT), "/opt/Solvers/libXS.so");
    EXPECT_EQ(output(), kHeader +
                            "    XSOLVR             0             3\n\n"
                            "   Old module name:\n\n"
                            "   New module name: /opt/Solvers/libXS.so\n\n");

    runSet("SET XSOLVR");
    EXPECT_EQ(output(), "Solver code (0-6)?\n"
                        " Current value for parameter XSOLVR is: 3\n"
                        "        Default value for parameter is: 0\n\n"
                        "   Module name: /opt/Solvers/libXS.so\n\n");

    // 9 lies outside 0 to 6, and the empty answer to the repeated question ends the command with
    // error 61.
    runSet("SET XSOLVR 9");
    EXPECT_EQ(state->LASTERRNO, 61);
    EXPECT_EQ(copies().XSOLVR, 3);
    // Code 2 is in range but needs a module name. Since none is given, neither part changes: code
    // 3 and its path stay together.
    runSet("SET XSOLVR 2");  // no module name given
    EXPECT_EQ(state->LASTERRNO, 61);
    EXPECT_EQ(copies().XSOLVR, 3);
    EXPECT_EQ(std::string(state->XSOLVRTEXT), "/opt/Solvers/libXS.so");

    // Code 0 needs no module, so there is no further question and the stored path is cleared.
    runSet("SET XSOLVR 0");
    EXPECT_EQ(copies().XSOLVR, 0);
    EXPECT_EQ(std::string(state->XSOLVRTEXT), "");
}

TEST_F(ParameterTest, SetListsWhatOtherCodeChanged) {
    state->OPTIONCOPIES.TIMLIM = 33;  // a working copy changed outside the table
    // The old value shown is 33, not the table's 0, so SETCMD must take in the working copies
    // before it compares.
    runSet("SET TIMLIM 34");
    EXPECT_EQ(output(), kHeader + "    TIMLIM            33            34\n\n");
}
