/*
 * Drives the solver log through a state object made afresh for each test: open a log by name, send
 * text through SOLVERLOGCALLBACK, close it, then compare the state fields, the captured host
 * output and the file content. The base fixture turns plain C++ arguments into the blank-padded
 * fields and 0 or -1 flags the engine takes; its command helper goes by way of a stored command
 * line instead. A log opened with the keep flag outlives CLOSESOLVERLOG, so a test must clear
 * SOLVERLOGKEEP before a close that is meant to end it. The derived fixture adds a solver
 * environment and model for the calls that set parameters and callbacks.
 */
#include "engine/datalinks/solver_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "common/console_state.h"
#include "common/test_host.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/solver_environment.h"

namespace {

namespace fs = std::filesystem;
using consolestate::TempDir;

// The scan stops at n, so a field filled to its full width without a terminator is still read
// within bounds. On an all-blank field find_last_not_of gives npos, npos + 1 wraps to 0, and the
// erase leaves an empty string.
std::string trimmed(const char* field, std::size_t n = KSM_TEXTLEN) {
    std::string s(field, ::strnlen(field, n));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

class SolverLog : public ::testing::Test {
protected:
    void SetUp() override {
        state = consolestate::make();
        testhost::clear();
    }
    void TearDown() override {
        // Without this a log that a test left kept would stay open through the close below.
        // TearDown runs before the members are destroyed, so the log is closed while dir still
        // exists.
        state->SOLVERLOGKEEP = 0;
        CLOSESOLVERLOG(state.get());
    }
    // Left-justifies the name in KSM_TEXTLEN blanks and passes true as -1. The name must not be
    // longer than KSM_TEXTLEN, because its whole length is copied into the field. The tests expect
    // 0 for an opened log and 1 for a refused name.
    std::int32_t open(const std::string& name, bool append, bool keep, std::int32_t level = 1) {
        char field[KSM_TEXTLEN + 1];
        std::memset(field, ' ', KSM_TEXTLEN);
        field[KSM_TEXTLEN] = '\0';
        std::memcpy(field, name.data(), name.size());
        std::int32_t a = append ? -1 : 0, k = keep ? -1 : 0;
        return OPENSOLVERLOG(state.get(), field, &a, &k, &level);
    }
    // Passes append as -1, the value open() uses for true. Nothing is returned, so callers judge
    // the outcome from the state fields and the host output.
    void command(const std::string& line) {
        consolestate::setCommandLine(state.get(), line);
        std::int32_t append = -1;
        CMDSOLVERLOG(nullptr, state.get(), &append);
    }
    std::unique_ptr<KSMTYPE> state;
    TempDir dir;
};

TEST_F(SolverLog, ConsoleNamesInAnyCaseWriteToTheWindowNotToAFile) {
    // The names below carry no path, so a file made by mistake would land in the working folder,
    // where the emptiness check at the end would find it.
    consolestate::InFolder here(dir.path());
    // The third name has blanks on both sides, so leading blanks must be ignored as well as case.
    for (const char* name : {"CON", "con", "  Con  "}) {
        ASSERT_EQ(open(name, false, true, 3), 0) << name;
        EXPECT_EQ(state->SOLVERLOGOPEN, -1);
        EXPECT_EQ(state->SOLVERLOGCONSOLE, -1);
        EXPECT_EQ(state->SOLVERLOGKEEP, 0) << "a console log is never kept";
        EXPECT_EQ(state->SOLVERLOGHANDLE, 0);
        EXPECT_EQ(state->SOLVERLOGLEVEL, 3);
        // Drops whatever the open may have printed, so the comparison sees the callback's text
        // alone.
        testhost::clear();
        SOLVERLOGCALLBACK(0, "Iter 1\n", state.get());
        EXPECT_EQ(testhost::output(), "Iter 1\n") << name;
        CLOSESOLVERLOG(state.get());
        EXPECT_EQ(state->SOLVERLOGOPEN, 0);
    }
    EXPECT_TRUE(fs::is_empty(dir.path())) << "no file may be made for the console";
}

TEST_F(SolverLog, ConsoleLogKeepsTheOutputOptions) {
    ASSERT_EQ(open("CON", false, false), 0);
    // The line of 120 characters is three times this length, so output wrapped at LINLEN would
    // arrive in pieces and fail the comparison. Both options are read again afterwards to show
    // that the write left them as they were set.
    state->OPTIONCOPIES.LINLEN = 40;
    state->OPTIONCOPIES.OROUTE = 0;
    const std::string longLine(120, 'x');
    SOLVERLOGCALLBACK(0, longLine.c_str(), state.get());
    EXPECT_EQ(testhost::output(), longLine + "\n") << "a line without its end gets one";
    EXPECT_EQ(state->OPTIONCOPIES.LINLEN, 40);
    EXPECT_EQ(state->OPTIONCOPIES.OROUTE, 0);
}

TEST_F(SolverLog, FileLogAppendsOrReplaces) {
    // The blank and the capitals in the name must come back from SOLVERLOGNAME unchanged.
    const std::string name = dir.file("Run Log.txt");
    ASSERT_EQ(open(name, false, false), 0);
    EXPECT_EQ(trimmed(state->SOLVERLOGNAME), name);
    EXPECT_EQ(state->SOLVERLOGCONSOLE, 0);
    SOLVERLOGCALLBACK(0, "first\n", state.get());
    CLOSESOLVERLOG(state.get());
    // Append keeps "first\n" in the file, and "second" gains the line end it lacks, which gives
    // the two full lines checked below. The later open without append starts the file over, so
    // only "third\n" remains.
    ASSERT_EQ(open(name, true, false), 0);
    SOLVERLOGCALLBACK(0, "second", state.get());
    CLOSESOLVERLOG(state.get());
    EXPECT_EQ(TempDir::read(name), "first\nsecond\n");
    ASSERT_EQ(open(name, false, false), 0);
    SOLVERLOGCALLBACK(0, "third\n", state.get());
    CLOSESOLVERLOG(state.get());
    EXPECT_EQ(TempDir::read(name), "third\n");
    EXPECT_EQ(testhost::output(), "");
}

TEST_F(SolverLog, KeptLogSurvivesCloseUntilTheKeepFlagIsCleared) {
    const std::string name = dir.file("kept.log");
    ASSERT_EQ(open(name, true, true), 0);
    // With the keep flag set this close changes nothing: the log stays open and the next callback
    // still reaches the file.
    CLOSESOLVERLOG(state.get());
    EXPECT_EQ(state->SOLVERLOGOPEN, -1);
    SOLVERLOGCALLBACK(0, "still here\n", state.get());
    state->SOLVERLOGKEEP = 0;
    CLOSESOLVERLOG(state.get());
    EXPECT_EQ(state->SOLVERLOGOPEN, 0);
    EXPECT_EQ(state->SOLVERLOGHANDLE, 0);
    EXPECT_EQ(state->SOLVERLOGLEVEL, 0);
    EXPECT_EQ(trimmed(state->SOLVERLOGNAME), "");
    EXPECT_EQ(TempDir::read(name), "still here\n");
    // After the real close the handle is 0, and a callback must neither fail nor reopen the file.
    SOLVERLOGCALLBACK(0, "dropped\n", state.get());
    EXPECT_EQ(TempDir::read(name), "still here\n");
}

TEST_F(SolverLog, BadNamesFailWithTheNameInTheMessageField) {
    EXPECT_EQ(open("   ", true, false), 1);
    const std::string missing = dir.file("no/such/folder/x.log");
    // Level 5 is passed so that the check for 0 below shows that a failed open does not store the
    // requested level.
    EXPECT_EQ(open(missing, true, false, 5), 1);
    EXPECT_EQ(trimmed(state->ERRFILE), missing);
    EXPECT_EQ(state->SOLVERLOGOPEN, 0);
    EXPECT_EQ(state->SOLVERLOGLEVEL, 0);
}

TEST_F(SolverLog, CommandOpensAKeptFileLogWithTheNameAsTyped) {
    const std::string name = dir.file("Mixed Case.log");
    // Several blanks separate the command word from the name, and the name holds one itself, so
    // the rest of the line has to be taken as a single name.
    command("SOLVERLOG   " + name);
    EXPECT_EQ(state->SOLVERLOGOPEN, -1);
    EXPECT_EQ(state->SOLVERLOGKEEP, -1);
    EXPECT_EQ(trimmed(state->SOLVERLOGNAME), name);
    EXPECT_TRUE(fs::exists(name));
    EXPECT_EQ(testhost::output(), "");
}

TEST_F(SolverLog, CommandWithAnUnopenableNameReportsAndLeavesNoLog) {
    command("SOLVERLOG " + dir.file("missing/x.log"));
    EXPECT_EQ(state->SOLVERLOGOPEN, 0);
    EXPECT_NE(testhost::output().find("Unable to open file:"), std::string::npos)
        << testhost::output();
}

TEST_F(SolverLog, ReopeningAKeptLogMovesToTheNewFile) {
    const std::string first = dir.file("first.log"), second = dir.file("second.log");
    command("SOLVERLOG " + first);
    // The first log is still open and kept when this arrives. The line logged afterwards must go
    // to the second file alone, so the first reads back empty.
    command("SOLVERLOG " + second);
    EXPECT_EQ(trimmed(state->SOLVERLOGNAME), second);
    SOLVERLOGCALLBACK(0, "line\n", state.get());
    state->SOLVERLOGKEEP = 0;
    CLOSESOLVERLOG(state.get());
    EXPECT_EQ(TempDir::read(first), "");
    EXPECT_EQ(TempDir::read(second), "line\n");
}

TEST_F(SolverLog, AFailedReopenKeepsTheKeptLogWorking) {
    const std::string first = dir.file("first.log");
    command("SOLVERLOG " + first);
    // A name that cannot be opened must not displace the log in use: the open flag, the name and
    // the file all stay with the first log, and the next callback proves it still writes.
    command("SOLVERLOG " + dir.file("missing/second.log"));
    EXPECT_EQ(state->SOLVERLOGOPEN, -1);
    EXPECT_EQ(trimmed(state->SOLVERLOGNAME), first);
    SOLVERLOGCALLBACK(0, "kept\n", state.get());
    state->SOLVERLOGKEEP = 0;
    CLOSESOLVERLOG(state.get());
    EXPECT_EQ(TempDir::read(first), "kept\n");
}

TEST_F(SolverLog, ParameterFileCommandSetsAndRefuses) {
    const std::string name = dir.file("zumra.par");
    consolestate::setCommandLine(state.get(), "SOLVERPAR " + name);
    CMDSOLVERPAR(nullptr, state.get());
    EXPECT_EQ(state->SOLVERPARSET, -1);
    EXPECT_EQ(trimmed(state->SOLVERPARFILE), name);
    // Output is not cleared between the two commands, so this silence also shows that the message
    // found below comes from the second one.
    EXPECT_EQ(testhost::output(), "");

    const std::string missing = dir.file("missing/p.par");
    consolestate::setCommandLine(state.get(), "SOLVERPAR " + missing);
    CMDSOLVERPAR(nullptr, state.get());
    EXPECT_NE(testhost::output().find("Unable to open file:"), std::string::npos);
    EXPECT_NE(testhost::output().find(missing), std::string::npos);
    EXPECT_EQ(trimmed(state->SOLVERPARFILE), name) << "a failure keeps the setting";
}

// Needs the log fixture's state first, because the environment and model handles live in it.
class SolverLogLevel : public SolverLog {
protected:
    void SetUp() override {
        SolverLog::SetUp();
        // CREATEZUMRA answers 1 on success, while the model call reports through err with 0. The
        // model is made from the environment handle, so this order cannot be swapped.
        ASSERT_EQ(CREATEZUMRA(state.get()), 1);
        std::int32_t err = 0;
        state->ZSMODELHANDLE = ZSCREATEMODEL(&state->ZSENVHANDLE, &err);
        ASSERT_EQ(err, 0);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the log is closed first, then the model goes, and last the
        // environment it was made from.
        SolverLog::TearDown();
        ZSDELETEMODEL(&state->ZSMODELHANDLE);
        DELETEZUMRA(state.get());
    }
    std::int32_t param(std::int32_t code) {
        std::int32_t v = -99;
        EXPECT_EQ(ZSGETMODELINTPARAMETER(&state->ZSMODELHANDLE, &code, &v), 0) << code;
        return v;
    }
};

// This solver library has no log-level parameters, so a chosen parameter comes back as an
// unknown code: it shows that one was chosen and that its failure is reported once.
TEST_F(SolverLogLevel, OnlyKindsWithALogParameterSetOne) {
    struct Case {
        std::int32_t kind, modelClass, stages;
        bool chosen;
    };
    // Kind 6 appears twice: with 0 stages no parameter is chosen, with 2 stages one is. Kinds 4, 5
    // and 7 choose one without stages, and kind 0 chooses none.
    const Case cases[] = {{0, 1, 0, false}, {6, 1, 0, false}, {4, 1, 0, true},
                          {5, 1, 0, true},  {7, 1, 0, true},  {6, 1, 2, true}};
    for (const Case& c : cases) {
        ASSERT_EQ(open("CON", false, false, 250), 0);
        state->SOLVECLASS = c.kind;
        state->MODELCLASS = c.modelClass;
        state->STOCSTAGES = c.stages;
        testhost::clear();
        SETSOLVERLOGLEVEL(nullptr, state.get());
        const std::string out = testhost::output();
        std::size_t reports = 0;
        // Each search restarts one past the last hit, so every occurrence is counted. A failure
        // reported twice would give 2 and fail the test just as a missing report would.
        for (std::size_t at = out.find("Error Code"); at != std::string::npos;
             at = out.find("Error Code", at + 1))
            ++reports;
        EXPECT_EQ(reports, c.chosen ? 1u : 0u) << "kind " << c.kind << "\n" << out;
        CLOSESOLVERLOG(state.get());
    }
}

TEST_F(SolverLogLevel, CallbackIsRegisteredWhileALogIsOpen) {
    ASSERT_EQ(open("CON", false, false), 0);
    // The call must answer 0 here with a log open and again after the close, when there is no log
    // to serve.
    EXPECT_EQ(SETLOGCALLBACKS(state.get()), 0);
    CLOSESOLVERLOG(state.get());
    EXPECT_EQ(SETLOGCALLBACKS(state.get()), 0);
}

}  // namespace
