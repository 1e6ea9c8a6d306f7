/*
 * Runs single console commands on a prepared state and checks the state, the console text and the
 * files they leave behind. setCommandLine supplies the typed text, and a command that finds a part
 * missing asks for it and takes the next line of testhost::inputLines(). TAKE files form a stack
 * that PROMPTLINE reads from the top, and diverted output is opened by DODIVE and ended by DORVRT.
 * The title tests add a pool, because a title is kept in a pool block.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console_state.h"
#include "common/test_host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/solver/session_commands.h"

using consolestate::commandLine;
using consolestate::TempDir;

namespace {
class SessionCommands : public ::testing::Test {
protected:
    void SetUp() override {
        state = consolestate::make();
        testhost::clear();
        testhost::inputLines().clear();
    }
    std::unique_ptr<KSMTYPE> state;
    TempDir dir;
};

// flag and hurdle are the values expected afterwards, not inputs. The text in shown is compared
// only when error is 0.
struct BipCase {
    std::string line;
    std::vector<std::string> answers;
    std::int32_t flag;
    double hurdle;
    std::string shown;
    std::int32_t error;
};

TEST_F(SessionCommands, BipSetsOrClearsTheBoundOnTheIntegerSolution) {
    // The sign may stand apart from its number, as in "+ 12.5". NONE switches the flag off but
    // leaves the old number, 99, in place. NONES and 5X are refused as a whole instead of being
    // read as NONE or 5.
    const std::vector<BipCase> cases = {
        {"BIP -5", {}, 1, -5.0, " Bound on integer solution:           -5.000000\n\n", 0},
        {"bip + 12.5", {}, 1, 12.5, " Bound on integer solution:           12.500000\n\n", 0},
        {"BIP 1e3", {}, 1, 1000.0, " Bound on integer solution:         1000.000000\n\n", 0},
        {"BIP", {"-5"}, 1, -5.0,
         "BIP Value?\n Bound on integer solution:           -5.000000\n\n", 0},
        {"BIP NONE", {}, 0, 99.0, " Bound on integer solution: NONE\n\n", 0},
        {"BIP NONES", {}, 1, 99.0, "", 61},
        {"BIP 5X", {}, 1, 99.0, "", 61},
        {"BIP -", {}, 1, 99.0, "", 61},
        {"BIP", {"", "unused"}, 1, 99.0, "BIP Value?\n", 61},
    };
    for (const BipCase& c : cases) {
        testhost::clear();
        testhost::inputLines() = c.answers;
        // Each case starts with the bound on at 99, so a refused command shows as flag 1 and 99
        // still in place.
        state->OPTIONCOPIES.HURDLEFLAG = 1;
        state->OPTIONCOPIES.HURDLE = 99.0;
        state->LASTERRNO = 0;
        consolestate::setCommandLine(state.get(), c.line);
        BIPCMD(state.get());
        EXPECT_EQ(state->OPTIONCOPIES.HURDLEFLAG, c.flag) << c.line;
        EXPECT_EQ(state->OPTIONCOPIES.HURDLE, c.hurdle) << c.line;
        EXPECT_EQ(state->LASTERRNO, c.error) << c.line;
        // The command line is used up even when the command is refused.
        EXPECT_EQ(state->CMDLEN, 0) << c.line;
        if (c.error == 0) {
            EXPECT_EQ(testhost::output(), c.shown) << c.line;
        }
    }
}

TEST_F(SessionCommands, TakeMakesTheNamedFileTheCommandInput) {
    const std::string path = dir.write("run.ktf", "GO\n");
    consolestate::setCommandLine(state.get(), "TAKE " + path);
    TAKECMD(state.get());
    ASSERT_EQ(state->TAKEDEPTH, 1);
    // The stack is counted from 1, so the first file opened sits in TAKESTACK[1].
    EXPECT_EQ(state->CMDINPUT, state->TAKESTACK[1]);
    EXPECT_NE(inputStream(state->CMDINPUT), nullptr);
    EXPECT_EQ(state->CMDLEN, 0);
    EXPECT_EQ(state->CMDCURSOR, 1);
    std::int32_t pairs = 1;
    PROMPTLINE(state.get(), state->PROMPTCMD, &pairs);
    EXPECT_EQ(commandLine(state.get()), "GO");
}

TEST_F(SessionCommands, TakeIsRefusedWhenTenFilesAreOpen) {
    for (int i = 1; i <= 10; ++i) {
        consolestate::setCommandLine(state.get(), "TAKE " + dir.write("f" + std::to_string(i), "X\n"));
        TAKECMD(state.get());
    }
    ASSERT_EQ(state->TAKEDEPTH, 10);
    // Remembered to show that the refused eleventh file does not replace the current input.
    const std::int64_t top = state->CMDINPUT;
    consolestate::setCommandLine(state.get(), "TAKE " + dir.write("f11", "X\n"));
    TAKECMD(state.get());
    EXPECT_EQ(state->LASTERRNO, 6);
    EXPECT_EQ(state->TAKEDEPTH, 10);
    EXPECT_EQ(state->CMDINPUT, top);
    std::int32_t pairs = 1;
    for (int i = 10; i >= 1; --i) {
        // An empty command line is what makes PROMPTLINE fetch the next line.
        state->CMDLEN = 0;
        PROMPTLINE(state.get(), state->PROMPTCMD, &pairs);
        EXPECT_EQ(commandLine(state.get()), "X");
        // Reading a file's one line does not close it yet. The depth is still 10 after the first
        // X; the next call finds f10 at its end, drops to f9 and reads there.
        EXPECT_EQ(state->TAKEDEPTH, i);
    }
    // This call meets the end of f1, the last file, so the depth falls to 0 and no line is
    // delivered.
    state->CMDLEN = 0;
    PROMPTLINE(state.get(), state->PROMPTCMD, &pairs);
    EXPECT_EQ(state->CMDLEN, 0);
    EXPECT_EQ(state->TAKEDEPTH, 0);
}

TEST_F(SessionCommands, ADivertNamedOnTheCommandLineIsAskedFor) {
    consolestate::setCommandLine(state.get(), "DIV");
    const std::string path = dir.file("asked.txt");
    testhost::inputLines() = {path};
    // Length 0 means the caller gives no name. The command line holds nothing after DIV either, so
    // the name has to come from the console.
    std::int32_t none = 0, status = -1;
    DODIVE(state.get(), &none, "", "wt", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(state->DIVERTDEPTH, 1);
    std::int32_t len = 8;
    PUTLINE(state.get(), &state->CUROUTPUT, " written", len);
    // The divert must be ended before the file is read, so that the line is complete on disk.
    DORVRT(state.get());
    EXPECT_EQ(TempDir::read(path), " written\n");

    consolestate::setCommandLine(state.get(), "DIV");
    // An empty answer gives up: status 2, and no divert is opened.
    testhost::inputLines() = {"", "unused"};
    DODIVE(state.get(), &none, "", "wt", &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(state->DIVERTDEPTH, 0);
}

class ModelTitle : public SessionCommands {
protected:
    void SetUp() override {
        // The base set-up creates the state that the pool is attached to, so it must run first.
        SessionCommands::SetUp();
        consolestate::attachPool(state.get(), storage, 1'000'000);
    }
    std::int32_t* pool() { return reinterpret_cast<std::int32_t*>(storage.data()); }
    void setTitle(const std::string& text) {
        std::int32_t len = static_cast<std::int32_t>(text.size()), status = -1;
        SETTITLE(pool(), state.get(), text.data(), &len, &status);
        ASSERT_EQ(status, 0);
    }
    // Clears the console first, so the returned text comes from this one call. mode selects the
    // wording around the title.
    std::string show(std::int32_t mode) {
        testhost::clear();
        SHOWTITLE(pool(), state.get(), &state->SCREENCHANNEL, &mode);
        return testhost::output();
    }
    std::vector<std::int64_t> storage;
};

TEST_F(ModelTitle, IsStoredReturnedAndShownInEachForm) {
    setTitle("Transport plan");
    // Leaves room for KSM_TEXTLEN characters and the terminator that GETTITLE adds.
    char buffer[KSM_TEXTLEN + 1];
    GETTITLE(pool(), state.get(), buffer);
    EXPECT_STREQ(buffer, "Transport plan");
    EXPECT_EQ(show(TITLE_REPORT), " Model Title: Transport plan\n");
    EXPECT_EQ(show(TITLE_STATEMENT), "TITLE Transport plan;\n");
    EXPECT_EQ(show(TITLE_NAMELINE), "NAME          Transport plan\n");

    setTitle("Second");  // replaces the first, which is released
    GETTITLE(pool(), state.get(), buffer);
    EXPECT_STREQ(buffer, "Second");
}

TEST_F(ModelTitle, AnEmptyTitleShowsNothing) {
    // Stored first so that the empty title has something to remove; both the length and the block
    // handle must return to 0.
    setTitle("Old");
    setTitle("");
    EXPECT_EQ(state->TITLELEN, 0);
    EXPECT_EQ(state->TITLEBLK, 0);
    EXPECT_EQ(show(TITLE_REPORT), "");
    // Prefilled with x, so an empty string can be read back only if GETTITLE writes the terminator
    // even without a title.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    GETTITLE(pool(), state.get(), buffer);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ModelTitle, ALongTitleIsCutToTheCallersBuffer) {
    // The 1000 characters are longer than KSM_TEXTLEN, yet setting them succeeds. c_str() stops at
    // the terminator, so the comparison also shows where the text was cut.
    setTitle(std::string(1000, 'T'));
    std::string buffer(KSM_TEXTLEN + 1, 'x');
    GETTITLE(pool(), state.get(), buffer.data());
    EXPECT_EQ(std::string(buffer.c_str()), std::string(KSM_TEXTLEN, 'T'));
}
}  // namespace
