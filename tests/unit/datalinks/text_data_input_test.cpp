/*
 * Feeds short texts to READTEXTFILE, from a scratch file or from queued console lines, and checks
 * the status, the numbers and names delivered and the count of skipped items. The column kinds
 * form one record that repeats over the input: 1 takes a number, 4 a member name, and 0 skips the
 * item. A file stays open after a read that stops early, so the next read of the same path goes on
 * from there; reaching the end or failing closes it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/console_state.h"
#include "datalinks/values_session.h"
#include "engine/core/file_units.h"
#include "engine/datalinks/text_data_input.h"

namespace {

// Holds copies of the results, so they stay valid after the pool blocks they came from are
// released.
struct Read {
    std::int32_t status = -1;
    std::vector<double> numbers;
    std::vector<std::string> names;
    std::int32_t skipped = 0;
};

class TextDataInput : public ::testing::Test {
protected:
    void SetUp() override { INITUNITS(m.state()); }

    // Width is the number of kinds, and objects is a block of zeros of the same length. Source and
    // marker are copied whole into fixed buffers, so neither may be longer than KSM_TEXTLEN.
    Read read(const std::string& source, const std::vector<std::int32_t>& kinds,
              std::int32_t expected = TEXTCOUNT_UNKNOWN, std::int32_t code = TEXTSOURCE_DATA,
              std::int32_t endMode = 0, const std::string& marker = "", std::int32_t lines = 0) {
        std::vector<char> name(KSM_TEXTLEN + 1, '\0');
        std::memcpy(name.data(), source.data(), source.size());
        std::vector<char> end(KSM_TEXTLEN + 1, '\0');
        std::memcpy(end.data(), marker.data(), marker.size());
        std::int32_t width = static_cast<std::int32_t>(kinds.size());
        std::int32_t objects = m.ints(std::vector<std::int32_t>(kinds.size(), 0));
        std::int32_t kindBlk = m.ints(kinds);
        std::int32_t limit = lines, nums = 0, names = 0, nn = 0, nm = 0;
        Read r;
        READTEXTFILE(m.pool(), m.state(), &code, name.data(), &width, &expected, &objects, &kindBlk,
                     &endMode, end.data(), &limit, &nums, &names, &nn, &nm, &r.skipped, &r.status);
        for (std::int32_t i = 0; i < nn; ++i) r.numbers.push_back(m.at<double>(nums)[i]);
        for (std::int32_t i = 0; i < nm; ++i) {
            // Names lie in slots of 64 characters without a terminator, so each is cut by position
            // and then trimmed. An all-blank slot gives npos + 1, which wraps to 0 and yields an
            // empty string.
            std::string s(m.at<char>(names) + 64 * i, 64);
            r.names.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
        }
        // Released only after both loops have copied the results out.
        RLSBLK(m.state(), &nums);
        RLSBLK(m.state(), &names);
        return r;
    }
    // The file name is the same for each call, so a test that reads one text twice keeps the path
    // instead of calling this again.
    std::string file(const std::string& content) { return dir.write("data.txt", content); }

    valuestest::Session m;
    consolestate::TempDir dir;
};

TEST_F(TextDataInput, NumbersWithCommentsAndSeparators) {
    struct Case {
        const char* text;
        std::vector<double> numbers;
    };
    // A comment runs from ! to the next semicolon, not to the line end: in the first case 3 still
    // counts, and in the second the comment spans three lines before 2. In the third, a minus sign
    // apart from its digit still gives -6. The last has no line end at all.
    const Case cases[] = {
        {"1, 2 ! a comment; 3\n", {1, 2, 3}},
        {"1 ! opened here\nstill comment\nand here ; 2\n", {1, 2}},
        {"\t-4,\t+5\r\n\n  - 6 1.5e2\n", {-4, 5, -6, 150}},
        {"7,8 , 9", {7, 8, 9}},
    };
    for (const Case& c : cases) {
        const Read r = read(file(c.text), {1});
        EXPECT_EQ(r.status, TEXT_DONE) << c.text;
        EXPECT_EQ(r.numbers, c.numbers) << c.text;
    }
}

TEST_F(TextDataInput, MemberNamesAndSkippedColumns) {
    // Names come back in capitals with the blank and the hyphen turned into underscores. The x and
    // y fall under kind 0, which makes two skipped items.
    const Read r = read(file("'new york' 10 x\n\"b-2\" 20 y\n"), {4, 1, 0});
    EXPECT_EQ(r.status, TEXT_DONE);
    EXPECT_EQ(r.names, (std::vector<std::string>{"NEW_YORK", "B_2"}));
    EXPECT_EQ(r.numbers, (std::vector<double>{10, 20}));
    EXPECT_EQ(r.skipped, 2);
}

TEST_F(TextDataInput, CountFailures) {
    struct Case {
        const char* text;
        std::vector<std::int32_t> kinds;
        std::int32_t expected, status;
    };
    // The expected count takes names and numbers together: "A 1 B 2" holds four items against 3
    // and is too many, while "1 2" falls one short. In the first case five items in records of two
    // leave C without its number.
    const Case cases[] = {
        {"A 1 B 2 C", {4, 1}, TEXTCOUNT_UNKNOWN, TEXT_COUNT},  // not whole records
        {"1 2", {1}, 3, TEXT_COUNT},
        {"A 1 B 2", {4, 1}, 3, TEXT_TOOMANY},
        {"1 x 3", {1}, TEXTCOUNT_UNKNOWN, TEXT_MISSING},
        {"1,,3", {1}, TEXTCOUNT_UNKNOWN, TEXT_MISSING},
        {"'' 1", {4, 1}, TEXTCOUNT_UNKNOWN, TEXT_MISSING},
    };
    for (const Case& c : cases) {
        // The cases share one file name, so the units are reset to keep an open position from one
        // case out of the next.
        INITUNITS(m.state());
        EXPECT_EQ(read(file(c.text), c.kinds, c.expected).status, c.status) << c.text;
    }
}

TEST_F(TextDataInput, KnownCountStopsAndTheFileReadsOn) {
    const std::string path = file("1 2\n3 4\n");
    // The count is reached at the end of the first line. The second read finds the file still open
    // and starts at 3, not at 1 again.
    const Read first = read(path, {1}, 2);
    EXPECT_EQ(first.status, TEXT_DONE);
    EXPECT_EQ(first.numbers, (std::vector<double>{1, 2}));
    const Read second = read(path, {1});
    EXPECT_EQ(second.numbers, (std::vector<double>{3, 4}));
    EXPECT_EQ(FINDUNIT(m.state(), path.c_str()), 0);  // closed at its end
}

TEST_F(TextDataInput, EndMarkerKeepsTheRestOfTheLine) {
    const std::string path = file("1 2 ~ 3\n4\n");
    // The blank in front of the marker is ignored. What follows ~ on the line is held for the next
    // read, which takes 3 from it and then 4 from the next line, ending at the end of the file
    // without meeting a marker.
    const Read first = read(path, {1}, TEXTCOUNT_UNKNOWN, TEXTSOURCE_DATA, TEXTEND_MARKER, " ~");
    EXPECT_EQ(first.status, TEXT_DONE);
    EXPECT_EQ(first.numbers, (std::vector<double>{1, 2}));
    const Read second = read(path, {1}, TEXTCOUNT_UNKNOWN, TEXTSOURCE_DATA, TEXTEND_MARKER, "~");
    EXPECT_EQ(second.numbers, (std::vector<double>{3, 4}));
}

TEST_F(TextDataInput, FailedReadClosesTheFile) {
    const std::string path = file("1 x\n2 3\n");
    EXPECT_EQ(read(path, {1}).status, TEXT_MISSING);
    // With no unit left open, the failed read does not leave a position in the middle of the file.
    EXPECT_EQ(FINDUNIT(m.state(), path.c_str()), 0);
}

TEST_F(TextDataInput, LineLimitEndsTheRead) {
    // The last argument limits the read to one line, so 3 4 is not reached. The default of 0 sets
    // no limit, as the other tests read several lines with it.
    const Read r = read(file("1 2\n\n3 4\n"), {1}, TEXTCOUNT_UNKNOWN, TEXTSOURCE_DATA, 0, "", 1);
    EXPECT_EQ(r.status, TEXT_DONE);
    EXPECT_EQ(r.numbers, (std::vector<double>{1, 2}));
}

TEST_F(TextDataInput, ConsoleDataLeavesNoCommandBehind) {
    m.s().CMDINPUT = m.s().CONSOLECHANNEL;
    // One number more than the two asked for. The leftover 3 must not stay in the command buffer,
    // where it could be taken for a command, hence the check that CMDLEN is 0.
    testhost::inputLines() = {"1 2 3"};
    const Read r = read("Values?", {1}, 2, TEXTSOURCE_CONSOLE);
    EXPECT_EQ(r.numbers, (std::vector<double>{1, 2}));
    EXPECT_EQ(m.s().CMDLEN, 0);
}

TEST_F(TextDataInput, MissingFileNamesTheFile) {
    const std::string path = dir.file("absent.txt");
    EXPECT_EQ(read(path, {1}).status, TEXT_NOFILE);
    // Compares only as many characters as the path has, so what follows it in the field does not
    // matter.
    EXPECT_EQ(std::string(m.s().ERRFILE).substr(0, path.size()), path);
}

TEST_F(TextDataInput, ConsoleLinesAnswerTheRead) {
    m.s().CMDINPUT = m.s().CONSOLECHANNEL;
    // The first line supplies two of the three numbers, so the read has to ask for a second line.
    testhost::inputLines() = {"1 2", "3"};
    const Read r = read("Values?", {1}, 3, TEXTSOURCE_CONSOLE);
    EXPECT_EQ(r.status, TEXT_DONE);
    EXPECT_EQ(r.numbers, (std::vector<double>{1, 2, 3}));
}

}  // namespace
