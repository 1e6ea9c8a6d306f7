/*
 * Drives PROMPTLINE, which fetches the next command line from the console or from a stack of taken
 * inputs, and checks the prompt, the text it leaves and the cursor. Lines queued in
 * testhost::inputLines() play the part of typed input. TAKE, DOMEMTAKE, UNDOMEMTAKE and CLOSETAKES
 * change the current input and the stack depth, so the order of calls in a test decides where the
 * next line comes from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console_state.h"
#include "common/test_host.h"
#include "engine/core/command_input.h"
#include "engine/core/output_channels.h"

using consolestate::commandLine;
using consolestate::InFolder;
using consolestate::TempDir;

namespace {
class CommandInput : public ::testing::Test {
protected:
    void SetUp() override {
        state = consolestate::make();
        testhost::clear();
        testhost::inputLines().clear();
    }
    // Reads the next command line as the command loop does.
    std::string nextCommand() {
        // Clearing length and cursor marks the line as used up. Otherwise words left on it would
        // be taken as the answer and no new line read.
        state->CMDLEN = 0;
        state->CMDCURSOR = 0;
        // Prompt lengths are given in pairs of characters: 1 for the command prompt, 5 for the ten
        // characters of "File name?".
        std::int32_t pairs = 1;
        PROMPTLINE(state.get(), state->PROMPTCMD, &pairs);
        return commandLine(state.get());
    }
    void take(const std::string& path) { TAKE(nullptr, state.get(), path.c_str()); }
    std::unique_ptr<KSMTYPE> state;
    TempDir dir;
};

TEST_F(CommandInput, ConsoleLinesAreUpperCasedWithTheTypedCopyKept) {
    testhost::inputLines() = {"  look\tall  "};
    EXPECT_EQ(nextCommand(), "  LOOK ALL");
    // The cursor counts from 1 and rests on the first word, here behind two blanks. The tab has
    // become a blank and the trailing blanks are gone.
    EXPECT_EQ(state->CMDCURSOR, 3);
    EXPECT_EQ(std::string(state->CMDLINEORIG, 10), "  look all");
    EXPECT_EQ(testhost::output(), ": ");  // the one-pair prompt, no line end
}

TEST_F(CommandInput, CommentLinesAreSkippedAndAMidLineCommentEndsTheWords) {
    // The comment behind DIV stays in the text but ends its words, so the file name has to come
    // from the third line.
    testhost::inputLines() = {"! a note", "DIV ! where to", "out.txt"};
    EXPECT_EQ(nextCommand(), "DIV ! WHERE TO");
    std::int32_t pairs = 5;
    PROMPTLINE(state.get(), "File name?", &pairs);  // the next word is a comment
    EXPECT_EQ(commandLine(state.get()), "OUT.TXT");
    EXPECT_EQ(state->CMDCURSOR, 1);
}

TEST_F(CommandInput, AValueOnTheSameLineAsksNothing) {
    testhost::inputLines() = {"TRACE 3"};
    nextCommand();
    testhost::clear();
    std::int32_t pairs = 6;
    PROMPTLINE(state.get(), "Trace level?", &pairs);
    // The cursor has moved to the 3 in column 7; no line is read and no prompt written.
    EXPECT_EQ(state->CMDCURSOR, 7);
    EXPECT_EQ(testhost::output(), "");
}

TEST_F(CommandInput, LongPromptsAreWrittenAsALineAndTypedPromptsAreDropped) {
    testhost::inputLines() = {"BIP", "-5", ": GO"};
    nextCommand();
    testhost::clear();
    std::int32_t pairs = 5;
    PROMPTLINE(state.get(), "BIP Value?", &pairs);
    // This prompt gets a line end of its own, unlike the short command prompt that the typed text
    // follows.
    EXPECT_EQ(testhost::output(), "BIP Value?\n");
    EXPECT_EQ(commandLine(state.get()), "-5");
    EXPECT_EQ(nextCommand(), "GO");
}

TEST_F(CommandInput, TheDialogAnswersWhileAValueIsAskedFor) {
    // With these settings the line still comes from the host, but PROMPTLINE writes no prompt.
    state->DIALOGPROMPT = -1;
    state->STABILITY = 0;
    testhost::inputLines() = {"12"};
    EXPECT_EQ(nextCommand(), "12");
    EXPECT_EQ(testhost::output(), "");
}

TEST_F(CommandInput, EchoShowsThePromptInFrontOfTheLine) {
    state->BATCHMODE = 1;
    testhost::inputLines() = {"go", ": look"};
    nextCommand();
    nextCommand();
    // Each output line is the prompt followed by the echo, which repeats the prompt before the
    // typed text. The prompt typed in the second line is dropped, or it would appear three times.
    EXPECT_EQ(testhost::output(), ": : go\n: : look\n");
}

TEST_F(CommandInput, AnOverlengthLineIsReportedAndKept) {
    // 4 + 796 = 800 characters. Error 3 is recorded, yet the whole line is still delivered.
    const std::string longLine = "REM " + std::string(796, 'X');
    testhost::inputLines() = {longLine};
    EXPECT_EQ(nextCommand(), longLine);
    EXPECT_EQ(state->LASTERRNO, 3);
    EXPECT_EQ(std::string(state->ERRTEXT, 40), longLine.substr(0, 40));
}

TEST_F(CommandInput, TenNestedFilesAreReadAndTheEleventhIsRefused) {
    for (int i = 1; i <= 11; ++i) take(dir.write("f" + std::to_string(i), "LINE" + std::to_string(i) + "\n"));
    EXPECT_EQ(state->TAKEDEPTH, 10);
    EXPECT_EQ(state->LASTERRNO, 6);
    // Each file interrupts the one before it, so the tenth is read first and its end uncovers the
    // ninth. The refused eleventh leaves no trace in the order.
    for (int i = 10; i >= 1; --i) EXPECT_EQ(nextCommand(), "LINE" + std::to_string(i));
    EXPECT_EQ(nextCommand(), "");  // the last file ended: an empty line
    EXPECT_EQ(state->TAKEDEPTH, 0);
    EXPECT_EQ(state->CMDINPUT, 0);
    testhost::inputLines() = {"quit"};
    EXPECT_EQ(nextCommand(), "QUIT");
}

TEST_F(CommandInput, ANestedFileResumesItsCallerAfterTheTakeLine) {
    const std::string inner = dir.write("inner.ktf", "INNER\n");
    // CR LF and plain LF endings are both stripped, and a last line without any line end still
    // counts.
    take(dir.write("outer.ktf", "FIRST\r\nSECOND\r\nLAST WITHOUT LINE END"));
    EXPECT_EQ(nextCommand(), "FIRST");
    take(inner);
    EXPECT_EQ(nextCommand(), "INNER");
    EXPECT_EQ(nextCommand(), "SECOND");
    EXPECT_EQ(nextCommand(), "LAST WITHOUT LINE END");
    EXPECT_EQ(nextCommand(), "");
}

TEST_F(CommandInput, AMissingFileIsReportedAndDropsTheRestOfTheLine) {
    consolestate::setCommandLine(state.get(), "TAKE missing.ktf");
    const std::string path = dir.file("missing.ktf");
    take(path);
    EXPECT_EQ(state->LASTERRNO, 7);
    // One character more than the path is compared, so a blank, not a zero byte, must follow the
    // name.
    EXPECT_EQ(std::string(state->ERRFILE, path.size() + 1), path + " ");
    EXPECT_EQ(state->TAKEDEPTH, 0);
    EXPECT_EQ(state->CMDINPUT, 0);
    // Length 0 with the cursor at 1 leaves nothing of the TAKE line to be read as a further
    // command.
    EXPECT_EQ(state->CMDLEN, 0);
    EXPECT_EQ(state->CMDCURSOR, 1);
}

TEST_F(CommandInput, TheInMemoryScriptIsReadWithoutPromptsAndRestored) {
    std::int32_t status = -1;
    DOMEMTAKE(state.get(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(state->CMDINPUT, MEMTAKEINPUT);
    testhost::inputLines() = {"GO"};
    // Script lines still come through the host's queue; what differs from the console is the
    // missing prompt.
    EXPECT_EQ(nextCommand(), "GO");
    EXPECT_EQ(testhost::output(), "");
    UNDOMEMTAKE(state.get());
    EXPECT_EQ(state->CMDINPUT, 0);
    EXPECT_EQ(state->TAKEDEPTH, 0);
    UNDOMEMTAKE(state.get());  // empty stack: nothing changes
    EXPECT_EQ(state->TAKEDEPTH, 0);
}

TEST_F(CommandInput, AFileTakenByTheScriptReturnsToTheInputBelowIt) {
    std::int32_t status = -1;
    DOMEMTAKE(state.get(), &status);
    take(dir.write("t.ktf", "FROM FILE\n"));
    EXPECT_EQ(nextCommand(), "FROM FILE");
    testhost::clear();
    // The end of the file takes one level off the stack, yet the input becomes the console instead
    // of MEMTAKEINPUT, so the prompt appears again.
    testhost::inputLines() = {"NEXT"};
    EXPECT_EQ(nextCommand(), "NEXT");  // through the host, now with a prompt
    EXPECT_EQ(state->CMDINPUT, 0);     // the console that was current before the script
    EXPECT_EQ(state->TAKEDEPTH, 1);
    EXPECT_EQ(testhost::output(), ": ");
}

TEST_F(CommandInput, TheScriptIsRefusedOnAFullStack) {
    for (int i = 0; i < 10; ++i) take(dir.write("f" + std::to_string(i), "X\n"));
    // The refused script must leave the tenth file as the current input, with error 6 as for an
    // eleventh file.
    const std::int64_t top = state->CMDINPUT;
    std::int32_t status = -1;
    DOMEMTAKE(state.get(), &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(state->LASTERRNO, 6);
    EXPECT_EQ(state->CMDINPUT, top);
    CLOSETAKES(state.get());
}

TEST_F(CommandInput, CloseTakesClosesEveryFileOnceAndReturnsToTheConsole) {
    take(dir.write("a.ktf", "A\n"));
    std::int32_t status = -1;
    DOMEMTAKE(state.get(), &status);  // saves the open file a second time
    take(dir.write("b.ktf", "B\n"));
    EXPECT_EQ(state->TAKEDEPTH, 3);
    // The channel of a.ktf is on the stack twice, so closing level by level without a check would
    // close it two times.
    CLOSETAKES(state.get());
    EXPECT_EQ(state->TAKEDEPTH, 0);
    EXPECT_EQ(state->CMDINPUT, 0);
    testhost::inputLines() = {"AGAIN"};
    EXPECT_EQ(nextCommand(), "AGAIN");
}

TEST_F(CommandInput, TheStartupFileRunsFirstWhenPresent) {
    InFolder here(dir.path());
    // Without AUTOKM.DAT the call leaves input and depth alone; once the file exists, the same
    // call stacks it like a taken file.
    AUTOTAKE(state.get());
    EXPECT_EQ(state->TAKEDEPTH, 0);
    EXPECT_EQ(state->CMDINPUT, 0);

    dir.write("AUTOKM.DAT", "SET ECHOIN 1\n");
    AUTOTAKE(state.get());
    EXPECT_EQ(state->TAKEDEPTH, 1);
    EXPECT_EQ(nextCommand(), "SET ECHOIN 1");
    EXPECT_EQ(nextCommand(), "");
    EXPECT_EQ(state->TAKEDEPTH, 0);
}
}  // namespace
