/*
 * Runs the command loop as a session sees it: lines are queued at the test host, COMMND reads and
 * carries them out, and the tests look at the output text and the session state. Name matching,
 * the line readers and the pool sizing are also called directly. One fixture sets up the state and
 * a block pool, which must exist before a model text can be stored. The other goes through KESMO
 * in a folder of its own, to cover the start-up file, diverts and the release of the pool.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/test_host.h"
#include "engine/core/command_input.h"
#include "engine/core/command_processor.h"
#include "engine/core/help_category.h"
#include "engine/core/ksmtype.h"
#include "engine/core/pool.h"
#include "engine/core/session_entry.h"
#include "engine/core/state_init.h"

namespace {

// The search moves on by one character after each hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t countOf(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

class CommandSession : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<KSMTYPE>();
        INIT(state.get());
        state->OPTIONCOPIES.ERRDLG = 0;  // the screen copy of a message keeps its header
        // 4 MB, held as 524288 eight-byte words so that the pool is aligned for eight-byte values;
        // the engine is told the same size in bytes.
        std::int64_t bytes = 4 << 20;
        words.assign(static_cast<std::size_t>(bytes / 8), 0);
        KESMHEAPSZ(state.get(), &bytes);
        INTMEM(pool(), state.get());
        testhost::clear();
        testhost::inputLines().clear();
    }
    void TearDown() override { testhost::inputLines().clear(); }

    // words is sized in SetUp before the first pointer is handed out. Resizing it later would
    // invalidate the pointers taken earlier.
    std::int32_t* pool() { return reinterpret_cast<std::int32_t*>(words.data()); }

    // Runs the lines as an in-memory script; the host answers QUIT once they are used up.
    void run(const std::vector<std::string>& lines) {
        testhost::clear();
        testhost::inputLines() = lines;
        std::int32_t status = 1;
        // This has to come before COMMND: it makes the queued lines count as a script, which drops
        // the prompts and brings in the limit on errors in a row.
        DOMEMTAKE(state.get(), &status);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(status, 0);
        // An arbitrary value that a test finds again in ENVSLOT, which shows that it reached the
        // state.
        std::int64_t env = 77;
        COMMND(pool(), state.get(), &env);
        // If the loop has already gone back to the terminal, the stack is empty and this changes
        // nothing.
        UNDOMEMTAKE(state.get());
    }

    // A stored model text of the given lines.
    void storeModel(const std::vector<std::string>& lines) {
        std::string all;
        std::vector<std::int32_t> starts;
        for (const std::string& l : lines) {
            starts.push_back(static_cast<std::int32_t>(all.size()) + 1);
            all += l;
        }
        // One entry more than there are lines, so line k runs from its start to the next start
        // minus 1, the last line included. "AB" and "CDE" give 1, 3, 6.
        starts.push_back(static_cast<std::int32_t>(all.size()) + 1);
        std::int32_t type = BT_CHAR, n = static_cast<std::int32_t>(all.size()) + 1, status = 0;
        SETBLK(&type, &n, pool(), state.get(), &state->TEXTBLK, &status);
        ASSERT_EQ(status, 0);
        type = BT_INT;
        n = static_cast<std::int32_t>(starts.size());
        SETBLK(&type, &n, pool(), state.get(), &state->LINETAB, &status);
        ASSERT_EQ(status, 0);
        // Both addresses are fetched after the second SETBLK, so none is held across an
        // allocation.
        std::memcpy(blockPtr<char>(pool(), state.get(), state->TEXTBLK), all.data(), all.size());
        std::memcpy(blockPtr<std::int32_t>(pool(), state.get(), state->LINETAB), starts.data(),
                    starts.size() * sizeof(std::int32_t));
        state->NUMLINES = static_cast<std::int32_t>(lines.size());
    }

    std::unique_ptr<KSMTYPE> state;
    std::vector<std::int64_t> words;
};

struct MatchCase {
    std::string word;
    // Place in the command table counted from 1; 0 when the word selects no command.
    std::int32_t slot;
    // 117 for an unknown word, 118 for one that fits several commands, 0 for a match.
    std::int32_t error;
};

TEST(CommandMatching, FullNamesAbbreviationsAndConflicts) {
    const std::vector<MatchCase> cases = {
        {"GEN", 20, 0},       // a full match wins over the earlier candidate GENZ
        {"GE", 0, 118},       // GENZ and GEN
        {"GENERATE", 20, 0},  // a full match with the rest of the word it shortens
        {"GENX", 0, 117},     // other letters after a name make another word
        {"SETS:", 0, 117},
        {"GOO", 0, 117},
        {"TERSE", 25, 0},     // the word a name shortens
        {"DIVERT", 11, 0},
        {"DIVERTS", 0, 117},
        {"FREE", 55, 0},      // FREE although it abbreviates FREEZE
        {"FREEZ", 43, 0},
        {"S", 0, 118},
        {"SOLVERL", 68, 0},
        {"RM", 0, 118},       // RMPS and RMPI
        {"Q", 3, 0},
        {"CA", 5, 0},
        {"DBP", 50, 0},
        {"DB", 0, 118},
        {"MODEL:", 1, 0},
        {"HMODEL2:", 38, 0},
        {"VERSION", 71, 0},
        {"XYZ", 0, 117},
        {"A", 0, 118},        // the retired lower-case names never take part
        {"TIME 12", 33, 0},
    };
    for (const MatchCase& c : cases) {
        const CommandMatch m = matchCommand(c.word, 1);
        EXPECT_EQ(m.slot, c.slot) << c.word;
        EXPECT_EQ(m.error, c.error) << c.word;
    }
    // The second argument is the column, counted from 1, where the word begins; GO stands behind
    // three blanks.
    EXPECT_EQ(matchCommand("   GO", 4).slot, 7);
}

TEST(CommandMatching, TableHoldsSeventyOneSlotsInNineCategories) {
    // These figures have to follow any change to the table. The slots expected in the matching
    // test depend on it as well, such as 71 for VERSION.
    EXPECT_EQ(CMDTABLE.COUNT, 71);
    EXPECT_EQ(commandName(1), "MODEL");
    EXPECT_EQ(commandName(31), "a");
    EXPECT_EQ(commandName(71), "VERSION");
    EXPECT_EQ(CMDTABLE.ENDS[71], 296);
    EXPECT_EQ(CMDTABLE.CATEGORY[33], 9);
    EXPECT_EQ(CMDTABLE.HIDDENOK[2], 0);
    EXPECT_EQ(CMDCATEGORIES.ENDS[9], 26);
}

TEST_F(CommandSession, UnknownAndAmbiguousWordsAreReportedWithTheTypedText) {
    run({"foo bar", "ge", std::string(70, 'Z')});
    const std::string& out = testhost::output();
    // The message repeats the whole line in upper case, not just the word that failed to match.
    EXPECT_NE(out.find(" [Error Code:  117]\n\n  Invalid command: FOO BAR\n"
                       "  Type 'COM' to see valid commands.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  Ambiguous command: GE\n  Type 'COM' to see valid commands.\n"),
              std::string::npos);
    // The 70 letters are cut to 64: a run of 64 must be found, and one of 65 must not.
    EXPECT_NE(out.find("  Invalid command: " + std::string(64, 'Z') + "\n"), std::string::npos);
    EXPECT_EQ(out.find(std::string(65, 'Z')), std::string::npos);
    EXPECT_EQ(state->ENVSLOT, 77);
}

TEST_F(CommandSession, SixthBadLineInARowFromAScriptRevertsToTheTerminal) {
    // TRACE 1 is a good line and starts the count again, so five bad lines on each side of it
    // never make six in a row.
    run({"X1", "X2", "X3", "X4", "X5", "TRACE 1", "X1", "X2", "X3", "X4", "X5"});
    EXPECT_EQ(countOf(testhost::output(), "[Error Code:  117]"), 10u);
    EXPECT_EQ(countOf(testhost::output(), "[Error Code:    8]"), 0u);
    EXPECT_EQ(state->TRACELEVEL, 1);

    // X6 is the sixth bad line in a row. The loop reports it, adds error 8, empties the take stack
    // and goes on reading from the console.
    run({"X1", "X2", "X3", "X4", "X5", "X6", "TRACE 2"});
    const std::string& out = testhost::output();
    EXPECT_EQ(countOf(out, "[Error Code:  117]"), 6u);
    ASSERT_EQ(countOf(out, "  Too many consecutive command errors. Revert to terminal input.\n"), 1u);
    EXPECT_GT(out.find("Revert to terminal input."), out.rfind("Invalid command: X6"));
    EXPECT_EQ(state->TAKEDEPTH, 0);
    EXPECT_EQ(state->CMDINPUT, state->CONSOLECHANNEL);
    EXPECT_EQ(state->TRACELEVEL, 2);  // the lines after it still arrive, now from the console
}

TEST_F(CommandSession, BadLinesAtTheConsoleOnlyReportThemselves) {
    // COMMND is called without run(), so these lines count as console input. Seven of them pass
    // the limit of six that ends a script.
    testhost::inputLines() = {"X1", "X2", "X3", "X4", "X5", "X6", "X7"};
    std::int64_t env = 0;
    COMMND(pool(), state.get(), &env);
    EXPECT_EQ(countOf(testhost::output(), "[Error Code:  117]"), 7u);
    EXPECT_EQ(countOf(testhost::output(), "[Error Code:    8]"), 0u);
}

TEST_F(CommandSession, BatchModeEndsTheSessionAfterSixBadLines) {
    // BAT switches to batch mode, where there is no terminal to fall back to. The loop ends at X6
    // and TRACE 4 stays unread in the queue.
    run({"BAT", "X1", "X2", "X3", "X4", "X5", "X6", "TRACE 4"});
    EXPECT_EQ(countOf(testhost::output(), "[Error Code:  117]"), 6u);
    EXPECT_EQ(state->TRACELEVEL, 0);
    EXPECT_EQ(testhost::inputLines(), std::vector<std::string>{"TRACE 4"});
}

TEST_F(CommandSession, InMemoryScriptWithoutQuitEndsTheSession) {
    // The empty line and the comment are passed over without an error, so TIME still runs before
    // the lines are used up.
    run({"trace 3", "", "! a comment line", "TIME"});
    EXPECT_EQ(state->TRACELEVEL, 3);
    EXPECT_TRUE(testhost::inputLines().empty());
    const std::string& out = testhost::output();
    EXPECT_NE(out.find("\n Old value:       0\n New value:       3\n\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  Cumulative HR:MIN:SEC ="), std::string::npos);
    EXPECT_EQ(state->STABILITY, 0);
}

TEST_F(CommandSession, CatListsTheCategoriesAndThenTheChosenOnes) {
    // The question returns after each valid number, and x ends the dialogue without a message.
    // Comparing the whole output makes any extra prompt or line fail; category 3 also shows the
    // break after ten names.
    run({"CAT", "3", "7", "x"});
    const std::string expected =
        "\n"
        " KESMO commands by category.  For information on a specific command, type:\n"
        " 'HELP command-name'.\n"
        "\n   1) Information\n"
        "\n   2) Input\n"
        "\n   3) Display\n"
        "\n   4) File Output\n"
        "\n   5) Solution\n"
        "\n   6) Problem Editing\n"
        "\n   7) Quit\n"
        "\n   8) System Parameters\n"
        "\n   9) Miscellaneous\n"
        "\n"
        " Which category is of interest (1 to  9)?\n"
        " The commands in this category are:\n"
        "      LOOK    GEN     PAUS    HIDE    STATS   PICTURE DUAL    XDETEQ  SCENE   SHOWNL\n"
        "      LISTFIX\n"
        " Which category is of interest (1 to  9)?\n"
        " The commands in this category are:\n"
        "      QUIT\n"
        " Which category is of interest (1 to  9)?\n";
    EXPECT_EQ(testhost::output(), expected);
}

TEST_F(CommandSession, ComListsEveryCategoryWithItsCommands) {
    run({"COM", ""});
    const std::string& out = testhost::output();
    EXPECT_NE(out.find("   1) Information\n      COM     CAT     HELP    MEM     VERSION\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("   8) System Parameters\n"
                       "      PAGE    TERS    VERB    WIDTH   SET     FREEZE  DBUID   DBPWD   APISET\n"),
              std::string::npos);
    EXPECT_NE(out.find("   9) Miscellaneous\n      TIME\n"), std::string::npos);
}

struct SettingCase {
    std::string line;
    std::int32_t error;  // 0 when accepted
    std::int32_t value;  // the value afterwards
};

TEST_F(CommandSession, TraceWidthAndPageTakeOnlyValidValues) {
    // The cases share one state, so order matters. 9 is cut to 5, -2 is kept, "+ 2.7" loses its
    // fraction, and X leaves the 2 from the case before.
    const std::vector<SettingCase> traces = {{"TRACE 9", 0, 5}, {"TRACE -2", 0, -2},
                                             {"TRACE + 2.7", 0, 2}, {"TRACE X", 0, 2}};
    for (const SettingCase& c : traces) {
        run({c.line});
        EXPECT_EQ(state->TRACELEVEL, c.value) << c.line;
    }
    // The first two widths lie just outside 64 to 800 and leave the starting 85; "abc" leaves the
    // 64 accepted before it.
    const std::vector<SettingCase> widths = {
        {"WIDTH 63", 106, 85}, {"WIDTH 801", 106, 85}, {"WIDTH 64", 0, 64}, {"WIDTH abc", 106, 64}};
    for (const SettingCase& c : widths) {
        run({c.line});
        EXPECT_EQ(state->OPTIONCOPIES.LINLEN, c.value) << c.line;
        EXPECT_EQ(countOf(testhost::output(), "[Error Code:  106]"), c.error ? 1u : 0u) << c.line;
    }
    run({"WIDTH 20"});
    EXPECT_NE(testhost::output().find("  Minimum and maximum values for width are:   64  800\n"),
              std::string::npos)
        << testhost::output();
    state->OPTIONCOPIES.LINLEN = 85;
    // Page length 0 is accepted, while -1 gives error 61 and leaves the 30 from the case before.
    const std::vector<SettingCase> pages = {{"PAGE 0", 0, 0}, {"PAGE 30", 0, 30}, {"PAGE -1", 61, 30}};
    for (const SettingCase& c : pages) {
        run({c.line});
        EXPECT_EQ(state->OPTIONCOPIES.LENPAG, c.value) << c.line;
        EXPECT_EQ(countOf(testhost::output(), "[Error Code:   61]"), c.error ? 1u : 0u) << c.line;
    }
    state->OPTIONCOPIES.LENPAG = 0;
}

TEST_F(CommandSession, AValueIsAskedForWhenTheLineHasNone) {
    // Each bare IPTOL takes its value from the next line. The second answer, 2, is refused with
    // error 61, so 0.25 remains.
    testhost::inputLines() = {"IPTOL", "0.25", "IPTOL", "2"};
    std::int64_t env = 0;
    COMMND(pool(), state.get(), &env);
    EXPECT_DOUBLE_EQ(state->OPTIONCOPIES.IPTOLR, 0.25);
    const std::string& out = testhost::output();
    EXPECT_NE(out.find("IPTOL?"), std::string::npos);
    EXPECT_NE(out.find(" New value:          0.25000000\n"), std::string::npos) << out;
    EXPECT_EQ(countOf(out, "[Error Code:   61]"), 1u);
}

TEST_F(CommandSession, DatabasePasswordIsStoredCutAndNeverEchoed) {
    // With echo on, each input line appears in the output; without it the searches for the
    // password would find nothing in any case.
    state->OPTIONCOPIES.ECHOIN = 1;
    const std::string secret = "Pw" + std::string(198, 'q');
    // The second DBPWD has no value and asks for one, so Tiger2 arrives on a line of its own that
    // must stay out of the output too.
    run({"DBUID Scott", "DBPWD " + secret, "DBPWD", "Tiger2", "TIME"});
    // 127 characters and the closing zero fill each buffer, which matches the length at which
    // stored texts are cut.
    char user[128] = {}, password[128] = {};
    std::int32_t fetch = 0;
    // A first argument of 0 copies the stored texts out, 1 stores the given ones. Both come back
    // as typed, not in upper case.
    DBUSER(state.get(), &fetch, user, password);
    EXPECT_STREQ(user, "Scott");
    EXPECT_STREQ(password, "Tiger2");
    EXPECT_EQ(state->DBPWDLEN, 6);
    const std::string& out = testhost::output();
    EXPECT_EQ(out.find("qqqq"), std::string::npos);
    EXPECT_EQ(out.find("Tiger2"), std::string::npos);
    EXPECT_NE(out.find(": DBUID Scott\n"), std::string::npos) << out;
    EXPECT_NE(out.find(": DBPWD ********\n"), std::string::npos);
    EXPECT_NE(out.find(": TIME\n"), std::string::npos);

    run({"DBPWD " + secret});
    EXPECT_EQ(state->DBPWDLEN, 127);
    DBUSER(state.get(), &fetch, user, password);
    EXPECT_EQ(std::string(password), secret.substr(0, 127));

    std::int32_t store = 1;
    const std::string longId(150, 'u');
    DBUSER(state.get(), &store, const_cast<char*>(longId.c_str()), const_cast<char*>("pw"));
    EXPECT_EQ(state->DBUSERLEN, 127);
    EXPECT_EQ(state->DBPWDLEN, 2);
}

TEST_F(CommandSession, HiddenModelRefusesTheCommandsThatWouldShowIt) {
    // A model is needed first, because LOOK would otherwise report that there is no current model.
    // TRACE is refused as well, so the level stays 0.
    storeModel({"MAX = X;"});
    state->MODELHIDDEN = 2;
    run({"LOOK ALL", "GEN", "STATS", "TRACE 1"});
    EXPECT_EQ(countOf(testhost::output(), "  Command not available when model is hidden.\n"), 4u);
    EXPECT_EQ(state->TRACELEVEL, 0);
}

TEST_F(CommandSession, ModelCommandsBeforeAModelAndModelTextLines) {
    // DEBUG fails because no model exists yet. From "MODEL:" to "end" the lines are collected as
    // text, two in all; TRACE 1 is a command again.
    run({"DEBUG", "MODEL:", "MAX = 3*X;", "TIME", "end", "TRACE 1"});
    const std::string& out = testhost::output();
    EXPECT_EQ(countOf(out, " [Error Code:    5]\n\n  There is no current model.\n"), 1u) << out;
    EXPECT_EQ(state->NUMLINES, 2);  // "TIME" is a line of the model text
    EXPECT_EQ(countOf(out, "Cumulative"), 0u);  // model text is not run as commands
    EXPECT_EQ(countOf(out, "[Error Code:  117]"), 0u);
    EXPECT_EQ(state->TRACELEVEL, 1);
}

TEST_F(CommandSession, ModelCommandsNeedAModel) {
    run({"LOOK 1", "SOLU", "DEL 1", "GENZ"});
    const std::string& out = testhost::output();
    EXPECT_EQ(countOf(out, "  There is no current model.\n"), 3u);
    EXPECT_EQ(countOf(out, "  Command disregarded.\n"), 1u);
}

TEST_F(CommandSession, LookListsLineRangesWithNumbers) {
    std::vector<std::string> lines;
    for (int k = 1; k <= 120; ++k) lines.push_back("LINE" + std::to_string(k) + "  ");
    storeModel(lines);
    run({"LOOK 7"});
    EXPECT_EQ(testhost::output(), "\n  7]LINE7\n\n");
    // A script's wrong answer is not asked for again: its next line is a command.
    run({"LOOK 3 2", "5"});
    const std::string& out = testhost::output();
    EXPECT_NE(out.find("  Valid lines are 1 to   120. Type 'ALL' to reference all lines.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("\n  5]LINE5\n\n"), std::string::npos);
    EXPECT_NE(out.find("  Invalid command: 5"), std::string::npos) << out;
    run({"LOOK 118 500"});
    EXPECT_EQ(testhost::output(), "\n118]LINE118\n\n");
    run({"LOOK ALL"});
    EXPECT_EQ(countOf(testhost::output(), "]LINE"), 120u);
}

TEST_F(CommandSession, LookContinuesLongLinesAndListsOlderSyntaxPlain) {
    state->OPTIONCOPIES.LINLEN = 64;
    storeModel({std::string(70, 'A') + std::string(70, 'B'), "SHORT"});
    // last is 9 although two lines are stored, so the listing must stop at the end of the model.
    // The frame flag adds the MODEL: and END lines.
    std::int32_t first = 1, last = 9, form = 0, keyLen = 0, frame = 1, firstOnly = 0, numbers = 1,
                 indent = 0;
    LOOK2(pool(), state.get(), &first, &last, &form, " ", &keyLen, &frame, &firstOnly, &numbers,
          &indent);
    const std::string whole = std::string(70, 'A') + std::string(70, 'B');
    // The first piece has 61 characters behind the number "1]", the second fills all 64 columns,
    // and the remaining 140 - 125 = 15 follow on a third line.
    EXPECT_EQ(testhost::output(), " MODEL:\n1]" + whole.substr(0, 61) + "\n" + whole.substr(61, 64) +
                                      "\n" + whole.substr(125) + "\n2]SHORT\n END\n");
    testhost::clear();
    // With the older syntax neither frame nor numbers are written, though both flags are still 1.
    // firstOnly cuts the long line to its first 63 characters instead of continuing it.
    state->OLDSYNTAX = 1;
    firstOnly = 1;
    LOOK2(pool(), state.get(), &first, &last, &form, " ", &keyLen, &frame, &firstOnly, &numbers,
          &indent);
    EXPECT_EQ(testhost::output(), whole.substr(0, 63) + "\nSHORT\n");
}

TEST_F(CommandSession, SaveWritesTheFramedListingToTheFile) {
    storeModel({"MAX = X;", "X < 4;"});
    // The process id keeps test runs at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("kesmo_save_" + std::to_string(::getpid()) + ".ksm");
    // TIME follows SAVE to show that output is back on the screen: its text must appear there, the
    // model text must not.
    run({"SAVE " + path.string(), "TIME"});
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), " MODEL:\n1]MAX = X;\n2]X < 4;\n END\n");
    EXPECT_EQ(testhost::output().find("MAX = X;"), std::string::npos);
    EXPECT_NE(testhost::output().find("Cumulative"), std::string::npos);
    std::filesystem::remove(path);
}

TEST(CommandReaders, WordsQuotesAndNumbers) {
    auto state = std::make_unique<KSMTYPE>();
    // INIT is not called here, so the limit that cuts overflowing numbers is set by hand.
    state->BOUNDLIMIT = 1.0e307;
    // Prepares a line for the readers. They go on from the cursor: 1 makes them skip the command
    // name at the start, 0 lets them read from the first column.
    auto setLine = [&](const std::string& line, std::int32_t cursor) {
        // Blanks over the full length keep the end of a longer earlier line from following the new
        // text.
        std::memset(state->CMDLINE, ' ', KSM_TEXTLEN);
        std::memcpy(state->CMDLINE, line.data(), line.size());
        std::memcpy(state->CMDLINEORIG, line.data(), line.size());
        state->CMDLEN = static_cast<std::int32_t>(line.size());
        state->CMDCURSOR = cursor;
    };
    char text[KSM_TEXTLEN] = {};
    std::int32_t len = 0;
    setLine("SOLU 'HEAD ER' X( A, B)  Y ! tail", 1);
    CMDQUOTED(state.get(), text, &len);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(len)), "HEAD ER");
    // Continues behind the closing quote. Blanks inside the parentheses vanish, the two before Y
    // shrink to one, and the comment ends the text.
    CMDWORDPAREN(state.get(), text, &len);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(len)), "X(A,B) Y");

    setLine("SOLU X Y", 1);
    CMDQUOTED(state.get(), text, &len);
    // Without a quoted text the length is 0 and the cursor stays, so the next reader still sees
    // the same words.
    EXPECT_EQ(len, 0);
    EXPECT_EQ(state->CMDCURSOR, 1);
    CMDWORD(state.get(), text, &len);
    // CMDWORD drops the blanks between words altogether, where CMDWORDPAREN leaves one.
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(len)), "XY");

    struct NumberCase {
        std::string text;
        std::int32_t status;
        double value;
    };
    // Status 0 is a number, 1 none, 2 one too large, which is cut to BOUNDLIMIT. An exponent
    // letter without digits is left out, so 2E reads as 2. -4 is no number here because CMDSIGN
    // reads the sign.
    const std::vector<NumberCase> numbers = {
        {"12.5", 0, 12.5}, {".5", 0, 0.5},  {"5.", 0, 5},     {"2E3", 0, 2000}, {"2E-3", 0, 0.002},
        {"1.2.3", 1, 0},   {"1..3", 1, 0},  {".", 1, 0},      {"E5", 1, 0},     {"1E400", 2, 1e307},
        {"2E", 0, 2},      {"  7x", 0, 7},  {"-4", 1, 0},
    };
    for (const NumberCase& c : numbers) {
        setLine(c.text, 0);
        std::int32_t status = -1;
        double value = -1;
        CMDNUMBER(state.get(), &status, &value);
        EXPECT_EQ(status, c.status) << c.text;
        if (status != 1) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
    setLine("LOOK  -3", 4);
    double sign = 0;
    CMDSIGN(state.get(), &sign);
    EXPECT_EQ(sign, -1.0);
    // The cursor rests on the sign itself, column 7, behind two blanks.
    EXPECT_EQ(state->CMDCURSOR, 7);
    state->NUMLINES = 5;
    setLine("X 5 6", 1);
    std::int32_t line = -1;
    CMDLINENUM(state.get(), &line);
    EXPECT_EQ(line, 5);
    CMDLINENUM(state.get(), &line);
    // 6 is above NUMLINES and gives 0. The cursor stays on the blank before it, so the word can
    // still be read by another reader.
    EXPECT_EQ(line, 0);
    EXPECT_EQ(state->CMDCURSOR, 4);
}

// The pool search is tried against a probe that grants up to a limit.
std::int64_t grantLimit = 0;
bool probeUpToLimit(std::int64_t words) { return words <= grantLimit; }

TEST(SessionPool, FullRequestWhenGrantedElseNinetyPercentOfWhatTheSearchFinds) {
    const std::int64_t request = 262144LL * 32;
    grantLimit = request * 4;
    // A request granted in full is only rounded down to a multiple of 8, which drops the extra 5;
    // the 90 percent do not apply.
    EXPECT_EQ(choosePoolWords(request + 5, probeUpToLimit), (request + 5) / 8 * 8);
    grantLimit = 1000003;
    const std::int64_t got = choosePoolWords(request, probeUpToLimit);
    EXPECT_EQ(got % 8, 0);
    // The search may stop up to 10000 words short of the limit, and rounding to 8 takes a little
    // more, so results from 890994 to 900002 pass.
    EXPECT_LE(got, static_cast<std::int64_t>(0.9 * 1000003));
    EXPECT_GE(got, static_cast<std::int64_t>(0.9 * (1000003 - 10000)) - 8);
    // 64000 is the smallest size that counts as found: 90 percent of it is 57600, already a
    // multiple of 8. One word less gives 0, meaning no pool.
    grantLimit = 64000;
    EXPECT_EQ(choosePoolWords(request, probeUpToLimit), 57600);
    grantLimit = 63999;
    EXPECT_EQ(choosePoolWords(request, probeUpToLimit), 0);
}

class ScriptedSession : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kesmo_session_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The current folder belongs to the whole process, so it is remembered here and put back
        // in TearDown.
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        state = std::make_unique<KSMTYPE>();
        INIT(state.get());
        state->OPTIONCOPIES.ERRDLG = 0;
        testhost::clear();
        testhost::inputLines().clear();
    }
    void TearDown() override {
        // The folder must be left before it is removed, since some systems refuse to delete the
        // current one.
        std::filesystem::current_path(saved);
        std::filesystem::remove_all(dir);
        testhost::inputLines().clear();
    }
    // The lines are queued without DOMEMTAKE, so KESMO reads them as console input. It returns 1
    // when the session ran.
    std::int32_t session(const std::vector<std::string>& lines) {
        testhost::clear();
        testhost::inputLines() = lines;
        std::int64_t env = 5;
        return KESMO(state.get(), &env);
    }
    std::filesystem::path dir, saved;
    std::unique_ptr<KSMTYPE> state;
};

TEST_F(ScriptedSession, RunsTheStartupFileFirstAndSaysSo) {
    // The temporary stream is destroyed at the end of this statement, so the file is complete and
    // closed before the session looks for it.
    std::ofstream(dir / "AUTOKM.DAT") << "TRACE 2\n";
    ASSERT_EQ(session({"TRACE 4"}), 1);
    EXPECT_EQ(state->TRACELEVEL, 4);
    const std::string& out = testhost::output();
    EXPECT_NE(out.find(" Running start-up commands from: " + (dir / "AUTOKM.DAT").string() + "\n"),
              std::string::npos)
        << out;
    EXPECT_LT(out.find("New value:       2"), out.find("New value:       4"));

    // The start-up file is still there. The level is set to 0 so that running the file anyway
    // would show up as 2.
    state->NOAUTOTAKE = 1;
    state->TRACELEVEL = 0;
    ASSERT_EQ(session({}), 1);
    EXPECT_EQ(state->TRACELEVEL, 0);
    EXPECT_EQ(testhost::output().find("start-up"), std::string::npos);
}

TEST_F(ScriptedSession, EndOfSessionClosesDivertsAndFreesThePool) {
    // Neither divert is ended by a command, so the session has to close both. TIME runs while the
    // second is on top, and its text goes to second.txt.
    ASSERT_EQ(session({"DIV first.txt", "DIV second.txt", "TIME"}), 1);
    EXPECT_EQ(state->DIVERTDEPTH, 0);
    EXPECT_EQ(state->CUROUTPUT, state->SCREENCHANNEL);
    EXPECT_EQ(state->POOLADDR, nullptr);
    std::ifstream in(dir / "second.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Cumulative HR:MIN:SEC"), std::string::npos);
    EXPECT_EQ(state->ENVSLOT, 5);
}

}  // namespace
