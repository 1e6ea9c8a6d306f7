/*
 * Runs the model text reader over small models and compares what it delivers with expected text. A
 * table of cases covers plain text and comments, one test compares FILBUF's blocks with the
 * character-by-character stream, and the include tests write files into a temporary folder and
 * refer to them with @FILE. A test loads its text with model() and then reads it through stream(),
 * sym(), NEXTCHR or FILBUF. These calls advance a reading position held in the state, so the test
 * that reads one text twice loads it twice.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console_state.h"
#include "core/scanner_fixture.h"

using consolestate::InFolder;
using consolestate::TempDir;

namespace {

// One model, with an entry in lines for each model line, and the stream expected from it. An
// oldSyntax of 1 lets a comment end with its line, where 0 lets it run on to a semicolon.
struct StreamCase {
    const char* what;
    std::vector<std::string> lines;
    std::int32_t oldSyntax;
    std::string stream;  // markers as <n>
};

class ReaderStreams : public ScannerTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(ReaderStreams, DeliverTheTextAsTheScannerSeesIt) {
    const StreamCase& c = GetParam();
    model(c.lines);
    st()->OLDSYNTAX = c.oldSyntax;
    // Starting at -1 makes the later check for 0 prove that stream() wrote the status.
    std::int32_t status = -1;
    EXPECT_EQ(stream(&status), c.stream) << c.what;
    EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Text, ReaderStreams,
    ::testing::Values(
        StreamCase{"two lines", {"AB", "C D"}, 0, "<1> AB<2> C D"},
        StreamCase{"empty lines give no marker", {"A", "", "", "B"}, 0, "<1> A<4> B"},
        StreamCase{"a comment becomes one blank", {"A!note;B"}, 0, "<1> A B"},
        StreamCase{"a comment over several lines", {"A ! one", "two; B"}, 0, "<1> A <2>  B"},
        StreamCase{"a comment without end runs out", {"A!x", "y"}, 0, "<1> A"},
        StreamCase{"an exclamation mark in quotes", {"'a!b' \"!\""}, 0, "<1> 'a!b' \"!\""},
        StreamCase{"older syntax: comment to the line end", {"A!x;B", "C"}, 1, "<1> A<2> C"},
        StreamCase{"older syntax: a whole comment line", {"A", "! all", "B"}, 1, "<1> A<3> B"},
        StreamCase{"an @ that starts no reference", {"@SUM(x) @FIL"}, 0, "<1> @SUM(x) @FIL"},
        StreamCase{"an empty model", {""}, 0, ""}));

TEST_F(ScannerTest, PastTheEndTheReaderKeepsReportingTheEnd) {
    model({"A"});
    stream();
    for (int i = 0; i < 3; ++i) {
        // All results start with values the call has to change: more goes from 9 to 0, endFlag
        // from 0 to -1 and status from 9 to 0. Three rounds show that reading at the end leaves
        // the end state as it was.
        char comment = '!', c = 'x';
        std::int32_t more = 9, endFlag = 0, status = 9;
        NEXTCHR(pool(), st(), &comment, chars(), &st()->MODPTR, &end_, &more, &c, &endFlag, &status);
        EXPECT_EQ(endFlag, -1);
        EXPECT_EQ(more, 0);
        EXPECT_EQ(status, 0);
    }
}

// The scanner's buffer takes plain stretches of the text in blocks, line changes
// included: it must hold what the reader delivers one character at a time.
TEST_F(ScannerTest, TheBufferHoldsWhatTheReaderDeliversOneByOne) {
    // The line starts mix plain text with characters that need special handling, so that block
    // copying has to stop and resume at many places. "!run" opens a comment that is not closed on
    // its own line; the "on; 8" that starts the next text line closes it, which puts a comment
    // across a line change in each group of ten.
    const char* firsts[] = {"", " ", "!c; ", "'q' ", "@SUM(1) ", "\"t\" ", "x", "7 ", "!run", "on; 8"};
    std::vector<std::string> lines;
    for (int i = 0; i < 600; ++i) {
        lines.push_back(std::string(firsts[i % 10]) + "A" + std::to_string(i) + " , 12.5" +
                        (i % 7 == 0 ? "" : " B"));
        // The empty lines after i = 0, 13, 26 and so on make the line number jump, so a block copy
        // that merely counted up by one would give wrong markers.
        if (i % 13 == 0) lines.emplace_back();
    }
    model(lines);
    const std::string expected = stream();
    const std::int32_t lastLine = st()->READLINE;

    model(lines);
    std::string raw;
    // The bound ends the test if a refill should never report the end of the text.
    for (int refill = 0; refill < 10000; ++refill) {
        st()->BUFFPTR = st()->BUFFEND;  // everything in the buffer was read
        std::int32_t status = -1;
        FILBUF(pool(), st(), chars(), &st()->MODPTR, &end_, &status);
        ASSERT_EQ(status, 0);
        // A refill begins with LINEMARKLEN characters of its own that are not part of the stream.
        // They are left out of raw, and a buffer holding nothing beyond them means the text is
        // used up.
        if (st()->BUFFEND <= LINEMARKLEN) break;
        raw.append(st()->SYMBUFF + LINEMARKLEN, static_cast<std::size_t>(st()->BUFFEND - LINEMARKLEN));
    }
    std::string got;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\0') {
            got += raw[i];
            continue;
        }
        // A marker takes six characters, so this keeps the reads below inside raw if one were cut
        // off at its end.
        ASSERT_LT(i + 5, raw.size());
        std::int32_t line = 0;
        // The four bytes between the two zeros hold the line number, lowest byte first: 44, 1, 0,
        // 0 gives 1 * 256 + 44 = 300. The cast to unsigned char keeps bytes from 128 up from
        // counting as negative where char is signed.
        for (int k = 4; k >= 1; --k) line = line * 256 + static_cast<unsigned char>(raw[i + static_cast<std::size_t>(k)]);
        EXPECT_EQ(raw[i + 5], '\0');
        got += "<" + std::to_string(line) + ">";
        // Five here and one from the loop step over the whole marker.
        i += 5;
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(st()->READLINE, lastLine);
}

class IncludeTest : public ScannerTest {
protected:
    // GoogleTest builds a new fixture object for each test, so include files of one test are not
    // seen by another.
    TempDir dir;
};

// The ~ ends a section. The first reference delivers 11, the second goes on behind the ~ and
// reaches the file's end, and the third therefore starts again at 11. Line ends inside the file
// come out as blanks, not as markers. INCLUDECOUNT is 4 because it counts references, although the
// file is started just twice. The last reference also shows that lower case, blanks around the
// parenthesis and quotes are accepted.
TEST_F(IncludeTest, SectionsAreReadOneReferenceAtATime) {
    const std::string inc = dir.write("inc.txt", "11 ~ 22\n33\n");
    model({"@FILE(" + inc + ")+x", "@FILE( " + inc + " )", "@FILE(" + inc + ")",
           "@file ( '" + inc + "' )"});
    std::int32_t status = -1;
    EXPECT_EQ(stream(&status), "<1>  11+x<2>  22 33<3>  11<4>  22 33");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(st()->INCLUDECOUNT, 4);
    // The file was closed at its end.
    EXPECT_EQ(st()->FILEUNITS.UNITRECENT, 0);
    EXPECT_EQ(st()->FILEUNITS.UNITCUR, 0);
}

// A result of 1 means that the first token offered matched; here 25, 5 and 21 meet the =, + and ;
// of the text. The comment and the tab inside the file act as blanks, and the final semicolon
// comes from the model line behind the reference.
TEST_F(IncludeTest, IncludedTextIsScanned) {
    const std::string inc = dir.write("value.txt", "  3.5 ! half; \n\t+ 1\n");
    model({"x = @FILE('" + inc + "');"});
    EXPECT_EQ(sym({TOK_NAME}).name, "X");
    EXPECT_EQ(sym({25}).result, 1);
    EXPECT_DOUBLE_EQ(sym({TOK_REAL}).real, 3.5);
    EXPECT_EQ(sym({5}).result, 1);
    EXPECT_DOUBLE_EQ(sym({TOK_REAL}).real, 1.0);
    EXPECT_EQ(sym({21}).result, 1);
    EXPECT_EQ(sym({TOK_NAME}).result, -1);
}

// The blanks, the comment and the \r\n between a and b shrink to a single blank.
TEST_F(IncludeTest, CommentsInAnIncludeMayRunOverLines) {
    const std::string inc = dir.write("c.txt", "a ! one\r\n still; b\n");
    model({"@FILE(" + inc + ")"});
    EXPECT_EQ(stream(), "<1>  a b");
}

TEST_F(IncludeTest, AQuotedNameKeepsItsBlanks) {
    dir.write("my inc.txt", "Z");
    // The reference gives a bare file name, so the temporary folder has to be the current one
    // while the model is read.
    InFolder here(dir.path());
    model({"@FILE(\"my inc.txt\")"});
    EXPECT_EQ(stream(), "<1>  Z");
}

TEST_F(IncludeTest, ManyEmptyIncludesDoNotOverrunTheBuffer) {
    const std::string inc = dir.write("empty.txt", "");
    std::vector<std::string> lines(600, "@FILE(" + inc + ")");
    lines.push_back("LAST");
    model(lines);
    Symbol s = sym({TOK_NAME});
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.name, "LAST");
    EXPECT_EQ(st()->SRCLINE, 601);
    EXPECT_EQ(st()->INCLUDECOUNT, 600);
}

struct BadReference {
    const char* what;
    std::string line;
    std::int32_t status;
    // A trailing blank in the expected text also checks that the name ends there in ERRFILE;
    // without it, just the leading characters are compared.
    std::string errfile;  // expected start of ERRFILE
};

class BadReferences : public IncludeTest, public ::testing::WithParamInterface<BadReference> {};

TEST_P(BadReferences, StopTheReaderWithAStatus) {
    const BadReference& c = GetParam();
    InFolder here(dir.path());
    model({"x " + c.line + " y"});
    std::int32_t status = -1;
    stream(&status);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(std::string(st()->ERRFILE, c.errfile.size()), c.errfile) << c.what;
}

// The two long names mark the limit: 511 characters pass the name check and fail later because no
// such file exists, while 512 are refused as a name. The different status values tell the two
// apart.
INSTANTIATE_TEST_SUITE_P(
    Include, BadReferences,
    ::testing::Values(
        BadReference{"a missing file", "@FILE(nothere.txt)", READER_NOOPEN, "nothere.txt "},
        BadReference{"a quoted name not closed by )", "@FILE('a.txt' x)", READER_BADNAME, "a.txt "},
        BadReference{"a name without end", "@FILE(abc", READER_BADNAME, "abc"},
        BadReference{"an empty name", "@FILE()", READER_BADNAME, " "},
        BadReference{"511 characters are accepted", "@FILE(" + std::string(511, 'n') + ")",
                     READER_NOOPEN, std::string(511, 'n') + " "},
        BadReference{"512 characters are refused", "@FILE(" + std::string(512, 'n') + ")",
                     READER_BADNAME, std::string(512, 'n')}));

TEST_F(IncludeTest, AnOverLongNameIsRefusedWithItsLimit) {
    model({"@FILE(" + std::string(600, 'n') + ")"});
    std::int32_t status = -1;
    stream(&status);
    EXPECT_EQ(status, READER_BADNAME);
    EXPECT_NE(testhost::output().find("The maximum number of characters in a file name is: 511"),
              std::string::npos)
        << testhost::output();
    EXPECT_EQ(st()->FILEUNITS.UNITRECENT, 0);  // nothing was opened
}

TEST_F(IncludeTest, NoFreeUnitIsStatusTwo) {
    const std::string inc = dir.write("a.txt", "A");
    model({"@FILE(" + inc + ")"});
    // The file exists and its name is valid, so taking away the free units leaves the unit search
    // as the cause of the status. It has to happen before stream() meets the reference.
    st()->FILEUNITS.UNITFREE = 0;
    std::int32_t status = -1;
    stream(&status);
    EXPECT_EQ(status, READER_NOUNIT);
}

// Starting the file puts one blank before its first section, but going on behind a ~ adds none: A
// is followed by " 1", B directly by 2 and C directly by 3.
TEST_F(IncludeTest, SectionsOfOneLineJoinTheTextAroundThem) {
    const std::string inc = dir.write("s.txt", "1~2~3");
    model({"A@FILE(" + inc + ")B@FILE(" + inc + ")C@FILE(" + inc + ")D"});
    EXPECT_EQ(stream(), "<1> A 1B2C3D");
}

TEST_F(IncludeTest, TheModelTextIsFollowedWhenASuspensionMovesIt) {
    const std::string inc = dir.write("s.txt", "P" + std::string(199, ' ') + "~R");
    // A gap before the model text that is too small for the suspended line, and too
    // little room after it: keeping the line compacts the pool and moves the text.
    std::int32_t type = BT_CHAR, n = 160, gap = 0, filler = 0, status = -1;
    SETBLK(&type, &n, pool(), st(), &gap, &status);
    model({"A @FILE(" + inc + ") B @FILE(" + inc + ") C"});
    // FREEWORDS counts words of four characters, so the filler takes all free room but 160
    // characters. The order counts: the gap is allocated before the model and released after the
    // filler, which leaves the hole in front of the text.
    n = static_cast<std::int32_t>(4 * st()->FREEWORDS - 160);
    SETBLK(&type, &n, pool(), st(), &filler, &status);
    ASSERT_EQ(status, 0);
    RLSBLK(st(), &gap);
    // Kept for comparing addresses; after a move it must not be read through.
    const char* before = chars();
    for (const char* name : {"A", "P", "B", "R", "C"}) EXPECT_EQ(sym({TOK_NAME}).name, name);
    // Without this check the names could be right simply because the text never moved.
    EXPECT_NE(chars(), before);
}

}  // namespace
