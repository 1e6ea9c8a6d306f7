/*
 * Prints messages by number through ERRMSH and compares the resulting lines on the screen, and in
 * a diverted file, with the expected text. A test first sets fields of the shared state block
 * (message arguments, output options, model or input text), then prints, then reads back the
 * captured lines and the fields ERRMSH updates. The fixture holds the session and the diverted
 * file for the length of one test. State carries over between prints within a test, so the order
 * of the calls matters, above all for messages that are held back after the first. The last test
 * calls SHOWERRLINE directly to check the window it cuts from a long line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/output_channels.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/error_header.h"
#include "message_session.h"

namespace {

using Lines = std::vector<std::string>;

class Errmsh : public ::testing::Test {
protected:
    // The header is shown on the screen unless the front end's error dialog shows it.
    void SetUp() override { session.s().OPTIONCOPIES.ERRDLG = 0; }

    // Clears the captured output first, so screen() afterwards holds the lines of this one
    // message. The number is a by-value copy because ERRMSH takes it by address.
    void print(std::int32_t number) {
        testhost::clear();
        ERRMSH(session.pool(), session.state(), &number);
    }
    Lines screen() { return msgtest::outputLines(); }

    // A file that takes the diverted copy.
    std::FILE* divert() {
        // The temporary file is open for both writing and reading, which lets fileLines() read
        // back what was written, and it disappears when TearDown closes it.
        file = std::tmpfile();
        session.s().CUROUTPUT = streamChannel(file);
        return file;
    }
    Lines fileLines() {
        // The flush and the rewind must come before the first read: C requires a flush or a
        // repositioning when a stream switches from writing to reading, and the read has to start
        // at the beginning. Lines of 2047 characters or more would come back in pieces.
        std::fflush(file);
        std::rewind(file);
        Lines lines;
        char buf[2048];
        while (std::fgets(buf, sizeof buf, file) != nullptr) {
            std::string line(buf);
            if (!line.empty() && line.back() == '\n') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    void TearDown() override {
        // The channel is reset before the file is closed, so the state block does not keep a
        // channel to a closed stream.
        session.s().CUROUTPUT = 0;
        if (file != nullptr) std::fclose(file);
    }

    // A token buffer holding line `lineNo` with the text, behind its line marker.
    void parseBuffer(std::int32_t lineNo, const std::string& text) {
        std::string buf(6, '\0');
        buf[1] = static_cast<char>(lineNo & 0xFF);
        buf[2] = static_cast<char>((lineNo >> 8) & 0xFF);
        buf += text;
        std::memcpy(session.s().SYMBUFF, buf.data(), buf.size());
        session.s().BUFFEND = static_cast<std::int32_t>(buf.size());
        session.s().SHOWPARSELINE = 1;
    }

    msgtest::Session session;
    std::FILE* file = nullptr;
};

TEST_F(Errmsh, WritesHeaderMessageAndClosingLine) {
    print(5);
    EXPECT_EQ(screen(), (Lines{"", " [Error Code:    5]", "", "  There is no current model.", ""}));
    EXPECT_EQ(session.s().LASTERRNO, 5);
    EXPECT_EQ(session.s().CAPTUREBUFFER.ERRNUM, 5);

    print(386);
    EXPECT_EQ(screen()[1], " [Error Code:  386]");
}

TEST_F(Errmsh, SeriousAndUnexpectedErrors) {
    print(10000);
    EXPECT_EQ(screen(),
              (Lines{"", " [Error Code:10000]", "",
                     "  The optimizer failed due to a serious error.  Please refer",
                     "  to your documentation under Appendix B, \"Error Messages\".", ""}));
    print(-1);
    EXPECT_EQ(screen(), (Lines{"", " [Error Code:   -1]", "",
                               "  An unexpected error occurred.  Please contact ZUMRA.",
                               "  Systems Technical Support.", ""}));
}

// A library failure because a solver's libraries are missing names them, not just the code.
TEST_F(Errmsh, MissingSolverLibrariesAreNamedInsteadOfTheBareCode) {
    KSMTYPE& s = session.s();
    std::snprintf(s.ERRFILE, sizeof s.ERRFILE, "%s", "ZSoptimize");
    std::snprintf(s.ERRTEXT, sizeof s.ERRTEXT, "%s", "libzumra64lp.so: cannot open shared object file");
    // With 2060 in ERRINT1 message 191 turns into 480, and 480 is also what LASTERRNO records.
    // With 2024 the same call keeps its own number.
    s.ERRINT1 = 2060;
    print(191);
    EXPECT_EQ(screen(), (Lines{"", " [Error Code:  480]", "",
                               "  A solver needed by ZUMRA API routine ZSoptimize",
                               "  could not be loaded (it is looked for beside the ZUMRA library",
                               "  and where it was built):",
                               "    libzumra64lp.so: cannot open shared object file", ""}));
    EXPECT_EQ(s.LASTERRNO, 480);
    s.ERRINT1 = 2024;
    print(191);
    EXPECT_EQ(screen()[1], " [Error Code:  191]");
}

// Level 3 silences the screen, but the number is still recorded, so a caller can find out what
// happened.
TEST_F(Errmsh, SilentAtOutputLevelThree) {
    session.s().OPTIONCOPIES.OUTLEVEL = 3;
    print(117);
    EXPECT_EQ(testhost::output(), "");
    EXPECT_EQ(session.s().LASTERRNO, 117);
    session.s().OPTIONCOPIES.OUTLEVEL = 2;
    print(117);
    EXPECT_FALSE(screen().empty());
}

TEST_F(Errmsh, InterruptAndLimitMessagesShareOneCounter) {
    // The first of these messages is shown and uses up the shared counter. After it 90 itself and
    // the three other numbers stay silent, though LASTERRNO still follows every one of them.
    print(90);
    EXPECT_EQ(screen()[3], "  The solver time limit was exceeded.");
    for (std::int32_t n : {90, 73, 109, 172}) {
        print(n);
        EXPECT_EQ(testhost::output(), "") << n;
        EXPECT_EQ(session.s().LASTERRNO, n);
    }
    print(5);  // other numbers are not held back
    EXPECT_FALSE(screen().empty());
    session.s().ONCECOUNT = 0;  // a solve begins
    print(73);
    EXPECT_EQ(screen()[3], "  A user interrupt occurred.");
}

TEST_F(Errmsh, ErrorDialogOptionDropsTheHeaderOnTheScreenOnly) {
    session.s().OPTIONCOPIES.ERRDLG = 1;
    divert();
    print(5);
    EXPECT_EQ(screen(), (Lines{"  There is no current model.", ""}));
    EXPECT_EQ(fileLines(),
              (Lines{"", " [Error Code:    5]", "", "  There is no current model.", ""}));
}

TEST_F(Errmsh, DivertedOutputGetsTheWholeMessageOnce) {
    msgtest::Session::setText(session.s().ERRFILE, "FROB");
    divert();
    print(117);
    const Lines expected = {"",
                            " [Error Code:  117]",
                            "",
                            "  Invalid command: FROB",
                            "  Type 'COM' to see valid commands.",
                            ""};
    EXPECT_EQ(screen(), expected);
    EXPECT_EQ(fileLines(), expected);
}

TEST_F(Errmsh, SuppressedOutputDoesNotHideTheMessage) {
    session.s().OUTSUPPRESS = 1;
    print(5);
    EXPECT_EQ(screen().size(), 5u);
    // The message gets through despite the flag, and the flag must be found as it was set.
    EXPECT_EQ(session.s().OUTSUPPRESS, 1);
}

TEST_F(Errmsh, InputContextShowsTheLineWithACaret) {
    parseBuffer(3, " X = ( 3 + 4;");
    // The semicolon is the 13th character of the text, and 6 marker bytes + 13 = 19. On the screen
    // the text follows the 9 characters of "      3] ", so the caret stands behind 9 + 12 = 21
    // spaces.
    session.s().ERRINT1 = 19;  // the semicolon
    msgtest::Session::setText(session.s().CMDLINE, "GO");
    print(12);
    EXPECT_EQ(screen(), (Lines{"", " [Error Code:   12]", "", "  Missing right parenthesis.", "",
                               "      3]  X = ( 3 + 4;", std::string(21, ' ') + "^", ""}));
    EXPECT_EQ(session.s().SRCLINE, 3);
    EXPECT_EQ(session.s().ERRINT1, 19);
    EXPECT_EQ(std::string(session.s().CMDLINE, 3), "GO ");  // the command line is kept

    // The offending-line form has no empty line of its own before the line.
    print(11);
    // Message 11 already ends with an empty line in its own text, which is the one at index 4. The
    // input line must follow directly at index 5.
    EXPECT_EQ(screen()[4], "");
    EXPECT_EQ(screen()[5], "      3]  X = ( 3 + 4;");
}

TEST_F(Errmsh, InputContextIsLeftOutWhenItCannotBeShown) {
    parseBuffer(3, " X = ( 3 + 4;");
    session.s().ERRINT1 = 19;
    // A hidden model drops the input line and its caret but keeps the empty line in front of them,
    // hence two empty lines at the end. With SHOWPARSELINE at 0 the whole context goes and one
    // empty line is left.
    session.s().MODELHIDDEN = 1;
    print(12);
    EXPECT_EQ(screen(),
              (Lines{"", " [Error Code:   12]", "", "  Missing right parenthesis.", "", ""}));

    session.s().MODELHIDDEN = 0;
    session.s().SHOWPARSELINE = 0;
    print(12);
    EXPECT_EQ(screen(), (Lines{"", " [Error Code:   12]", "", "  Missing right parenthesis.", ""}));
}

TEST_F(Errmsh, ModelContextListsTheModelLine) {
    session.setModelText({"MODEL:", " MAX = @SUM( S: Y);", "END"});
    session.addName(SYMKIND_SET, "S");
    session.s().ERRINT2 = 1;
    session.s().ERRINMODEL = 1;
    session.s().LINEMARK = 2;
    divert();
    print(42);
    const Lines expected = {"",
                            " [Error Code:   42]",
                            "",
                            "  Explicit variable in set condition for set:",
                            "    S",
                            "",
                            "  The error occurred on or near the following line:",
                            "2] MAX = @SUM( S: Y);",
                            "",
                            ""};
    EXPECT_EQ(screen(), expected);
    EXPECT_EQ(fileLines(), expected);
    // The line width must still be 85 after the model line has been listed.
    EXPECT_EQ(session.s().OPTIONCOPIES.LINLEN, 85);

    session.s().MODELHIDDEN = 1;  // only the closing empty line is left
    print(42);
    EXPECT_EQ(screen(), (Lines{"", " [Error Code:   42]", "",
                               "  Explicit variable in set condition for set:", "    S", "", ""}));
}

// The state is the same for both prints except for ERRINMODEL: 1 lists the marked model line under
// its heading, 0 shows the input line instead.
TEST_F(Errmsh, ModelOrInputContextFollowsTheModelState) {
    session.setModelText({"MODEL:", " X = 1;", "END"});
    parseBuffer(2, " X = 1;");
    session.s().ERRINT1 = 8;
    session.s().LINEMARK = 2;
    session.s().ERRINMODEL = 1;
    print(16);
    EXPECT_EQ(screen()[6], "  The error occurred on or near the following line:");
    session.s().ERRINMODEL = 0;
    print(16);
    EXPECT_EQ(screen()[6], "      2]  X = 1;");
}

TEST_F(Errmsh, AFailingDivertFileIsReportedWithoutEndlessNesting) {
    // On Linux /dev/full opens normally but fails every write with "no space left". Without
    // buffering the error shows up at the write itself and not at a later flush. Reporting it is
    // itself a message, which could fail on the same file again; the test ends only if that chain
    // stops.
    file = std::fopen("/dev/full", "w");
    ASSERT_NE(file, nullptr);
    std::setvbuf(file, nullptr, _IONBF, 0);
    session.s().CUROUTPUT = streamChannel(file);
    print(5);
    const Lines lines = screen();
    EXPECT_EQ(lines[3], "  There is no current model.");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "  An error occurred while attempting to write to a file."),
              lines.end());
    EXPECT_EQ(session.s().OUTSUPPRESS, 0);
}

TEST_F(Errmsh, LongInputLinesShowAWindowAroundThePosition) {
    std::string text;
    // Neighbouring characters differ, so a window that is off by one does not match.
    for (int i = 0; i < 200; ++i) text += static_cast<char>('A' + i % 26);
    parseBuffer(7, text);
    std::int32_t position = 6 + 30;  // the 30th character of the line
    testhost::clear();
    OUTCHANNEL screenChannel = 0;
    SHOWERRLINE(session.state(), &screenChannel, &position);
    const Lines lines = screen();
    ASSERT_EQ(lines.size(), 2u);
    // The window holds 25 characters on either side of the position: the 30th character gives
    // characters 5 to 55, 51 in all. The caret stands behind 9 characters of prefix + 25 = 34
    // spaces, right below text[29].
    EXPECT_EQ(lines[0], "      7] " + text.substr(30 - 25 - 1, 51));
    EXPECT_EQ(lines[1], std::string(34, ' ') + "^");
    EXPECT_EQ(lines[0][34], text[29]);

    // At the first character there is nothing to the left to show, so the window starts there and
    // the caret comes directly after the 9-character prefix.
    position = 7;  // the first character of the line
    testhost::clear();
    SHOWERRLINE(session.state(), &screenChannel, &position);
    EXPECT_EQ(screen()[1], std::string(9, ' ') + "^");
}

}  // namespace
