/*
 * Drives the HELP command through the whole command processor. A test hands script lines to run(),
 * which queues them in testhost, enters them as an in-memory script, lets COMMND work through them
 * and returns what reached the screen. The fixture builds a new engine state and pool for each
 * test, but testhost's output and input lines are shared, so run() clears the former and TearDown
 * the latter. The last two tests also divert output to a file and check it against the screen.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/console_state.h"
#include "common/test_host.h"
#include "engine/core/command_input.h"
#include "engine/core/command_processor.h"
#include "engine/core/ksmtype.h"
#include "engine/core/pool.h"
#include "engine/core/state_init.h"

namespace {

std::size_t countOf(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

class HelpSession : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<KSMTYPE>();
        INIT(state.get());
        state->OPTIONCOPIES.ERRDLG = 0;  // messages keep their header on the screen
        // 4 << 20 is 4,194,304 bytes, or 524,288 words of 8 bytes. The 64-bit words keep the pool
        // aligned for doubles, although it is addressed as 32-bit integers.
        std::int64_t bytes = 4 << 20;
        words.assign(static_cast<std::size_t>(bytes / 8), 0);
        KESMHEAPSZ(state.get(), &bytes);
        INTMEM(pool(), state.get());
        testhost::clear();
    }
    void TearDown() override { testhost::inputLines().clear(); }

    std::int32_t* pool() { return reinterpret_cast<std::int32_t*>(words.data()); }

    // Runs the lines as an in-memory script and returns the screen output.
    std::string run(const std::vector<std::string>& lines) {
        testhost::clear();
        testhost::inputLines() = lines;
        // Starts at 1, so a DOMEMTAKE that leaves it untouched is noticed.
        std::int32_t status = 1;
        DOMEMTAKE(state.get(), &status);
        EXPECT_EQ(status, 0);
        std::int64_t env = 0;
        COMMND(pool(), state.get(), &env);
        // Pairs with DOMEMTAKE. Tests call run() repeatedly on one state, so each script has to be
        // undone before the next begins.
        UNDOMEMTAKE(state.get());
        return testhost::output();
    }

    std::unique_ptr<KSMTYPE> state;
    std::vector<std::int64_t> words;
};

struct WordCase {
    const char* line;
    const char* firstLine;  // as output
};

TEST_F(HelpSession, TheWordAfterHelpPicksTheText) {
    // Mixes full names, abbreviations, lower case, trailing characters and commands without a
    // text. REV reaches RVRT, and blanks after HELP count as no word at all.
    const WordCase cases[] = {
        {"HELP GEN", "\n  GEN command:\n"},            // a full name beats the earlier GENZ
        {"HELP SOLUTION", "\n  SOLUTION command:\n"},  // characters after the name ignored
        {"HELP X", "\n  XDETEQ command:\n"},
        {"HELP REV", "\n  RVRT command:\n"},
        {"HELP MAX", "\n  MIN/MAX commands:\n"},
        {"help look", "\n  LOOK command:\n"},
        {"HELP HELP", "\n  HELP command:\n"},
        {"HELP EDIT", "\n  Switches  KESMO  to full  screen  edit  mode.   Cursor keys,\n"},
        {"HELP", "\n  KESMO solves  mathematical  models entered in  natural form.\n"},
        {"HELP    ", "\n  KESMO solves  mathematical  models entered in  natural form.\n"},
        {"HELP TRACE", "\n\n  No help available on this command\n"},
        {"HELP VERSION", "\n\n  No help available on this command\n"},
    };
    for (const WordCase& c : cases) {
        const std::string out = run({c.line});
        // starts_with also shows that no echo or message is printed ahead of the text.
        EXPECT_TRUE(out.starts_with(c.firstLine)) << c.line << "\n" << out;
        EXPECT_EQ(countOf(out, "Error Code"), 0u) << c.line;
    }
}

TEST_F(HelpSession, BadWordsAreReportedAndNothingIsWritten) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"HELP SOL", "  Ambiguous command: SOL"},
        {"HELP 5", "  Invalid command: 5"},
        {"HELP FOO BAR", "  Invalid command: FOO BAR"},
    };
    for (const auto& c : cases) {
        const std::string out = run({c.line});
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        // The newline in the needle matters: the error message itself contains " command: "
        // followed by the word, whereas a help heading ends its line there.
        EXPECT_EQ(countOf(out, " command:\n"), 0u) << out;
    }
}

TEST_F(HelpSession, HiddenModelStillGetsHelp) {
    state->MODELHIDDEN = 2;
    const std::string out = run({"HELP LOOK"});
    EXPECT_TRUE(out.starts_with("\n  LOOK command:\n")) << out;
    EXPECT_EQ(countOf(out, "Error Code"), 0u);
}

TEST_F(HelpSession, DivertFileReceivesTheSameText) {
    consolestate::TempDir dir;
    const std::string file = dir.file("help.txt");
    // RVRT ends the diversion, so the file is complete when it is read back below.
    const std::string screen = run({"DIV " + file, "HELP SET", "HELP DEL", "HELP", "RVRT"});
    const std::string diverted = consolestate::TempDir::read(file);
    ASSERT_TRUE(diverted.starts_with("\n  SET command:\n")) << diverted;
    // The file's text must appear on the screen as one unbroken piece, in the same order.
    EXPECT_NE(screen.find(diverted), std::string::npos);
    EXPECT_EQ(countOf(diverted, "  DELETE command:"), 1u);
    // ERRDLG is off in this session, so the listing marks it in the file as well.
    EXPECT_EQ(countOf(diverted, "  (*) Tolerance not at default setting."), 1u);
    EXPECT_EQ(countOf(diverted, "\n  * 34   ERRDLG               0   "), 1u);
    // The three newlines end the last sentence, the stored blank line of the general text and the
    // extra blank line after it.
    EXPECT_TRUE(diverted.ends_with("  formulation, type \"HELP MODEL\".\n\n\n"));
}

TEST_F(HelpSession, ApisetOverridesGoToTheScreenEachTime) {
    std::int32_t type = BT_DOUBLE, n = 6, status = 0;
    SETBLK(&type, &n, pool(), state.get(), &state->APIOVRBLK, &status);
    ASSERT_EQ(status, 0);
    double* entries = blockPtr<double>(pool(), state.get(), state->APIOVRBLK);
    // Two entries of three doubles: id, type and value. Type 0 is listed as int and 1 as double,
    // so the first entry reads 301, int, 5.
    const double values[] = {301, 0, 5, 1012, 1, 0.25};
    std::copy(std::begin(values), std::end(values), entries);
    state->APIOVRCOUNT = 2;

    consolestate::TempDir dir;
    const std::string file = dir.file("api.txt");
    const std::string screen = run({"DIV " + file, "HELP APISET", "RVRT"});
    const std::string diverted = consolestate::TempDir::read(file);
    // One HELP APISET under a diversion lists the overrides twice on the screen and leaves them
    // out of the file.
    EXPECT_EQ(countOf(screen, "\n Custom Zumra API Parameter Settings:\n"), 2u);
    EXPECT_EQ(countOf(screen, "\n      301    int                5\n"), 2u);
    EXPECT_EQ(countOf(screen, "\n     1012    double"), 2u);
    EXPECT_EQ(countOf(diverted, "Custom Zumra"), 0u);
    // The file still closes with three blank lines, the same ending as for an empty list.
    EXPECT_TRUE(diverted.ends_with("  for more information on the available parameters.\n\n\n\n"));
}

}  // namespace
