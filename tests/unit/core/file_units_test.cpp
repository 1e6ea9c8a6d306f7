/*
 * Exercises the table of file units and the file name dialogue built on it. The fixture makes a
 * fresh engine state for each test, resets the table with INITUNITS and opens real files in a
 * temporary folder, so the units hold genuine streams. The table tests then check which number
 * OPENUNIT hands out, what FINDUNIT still sees, and how CLOSEUNIT and CLOSEUNITS move the free,
 * recent and current marks in state->FILEUNITS. The last tests call ASKFILENAME, which takes its
 * name from the command line or from scripted answers and hands back an open stream.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console_state.h"
#include "common/test_host.h"
#include "engine/core/file_units.h"
#include "engine/core/output_channels.h"

using consolestate::InFolder;
using consolestate::TempDir;

namespace {
class FileUnits : public ::testing::Test {
protected:
    void SetUp() override {
        state = consolestate::make();
        INITUNITS(state.get());
        testhost::clear();
        testhost::inputLines().clear();
    }
    // Closing from 0 closes whatever a test left open, before the members go and the folder with
    // them.
    void TearDown() override {
        std::int32_t all = 0;
        CLOSEUNITS(state.get(), &all);
    }
    // Opens a real file and registers it; the unit number, or 0 when refused.
    std::int32_t open(const std::string& name) {
        // The unit is registered under the full path, so find() has to build the same path to
        // match it.
        std::int64_t file = streamInput(std::fopen(dir.write(name, "data\n").c_str(), "r"));
        std::int32_t len = static_cast<std::int32_t>(dir.file(name).size());
        if (OPENUNIT(state.get(), dir.file(name).c_str(), &len, &file) != 0) return 0;
        return state->FILEUNITS.UNITCUR;
    }
    std::int32_t find(const std::string& name) { return FINDUNIT(state.get(), dir.file(name).c_str()); }
    std::int32_t openCount() const {
        std::int32_t n = 0;
        for (std::int32_t u = 1; u <= KSM_NUMUNITS; ++u) n += state->FILEUNITS.UNITFILE[u] != 0;
        return n;
    }
    std::unique_ptr<KSMTYPE> state;
    TempDir dir;
};

// Unit 1 is freed while 2 stays open, and the next file gets 1, not 3. UNITRECENT then names 1
// although 2 is the higher number: it follows the order of opening, not the numbering.
TEST_F(FileUnits, UnitsAreTakenInOrderAndReusedLastInFirstOut) {
    EXPECT_EQ(open("a.txt"), 1);
    EXPECT_EQ(open("b.txt"), 2);
    std::int32_t one = 1;
    CLOSEUNIT(state.get(), &one);
    EXPECT_EQ(state->FILEUNITS.UNITFILE[1], 0);
    EXPECT_EQ(open("c.txt"), 1);
    EXPECT_EQ(state->FILEUNITS.UNITRECENT, 1);
}

TEST_F(FileUnits, TheTableHoldsTwoHundredFiftySixFiles) {
    for (int i = 1; i <= KSM_NUMUNITS; ++i) ASSERT_EQ(open("f" + std::to_string(i)), i);
    std::int64_t file = streamInput(std::tmpfile());
    // OPENUNIT sets a refused handle to 0, so the stream is kept here for the test to close.
    std::FILE* extra = inputStream(file);
    std::int32_t len = 5;
    EXPECT_EQ(OPENUNIT(state.get(), "extra", &len, &file), 1);
    EXPECT_EQ(file, 0);
    std::fclose(extra);
}

TEST_F(FileUnits, FindReturnsTheNewestOpenUnitOfExactlyThatName) {
    open("x.txt");
    open("y.txt");
    EXPECT_EQ(find("x.txt"), 1);
    EXPECT_EQ(find("y.txt"), 2);
    EXPECT_EQ(find("X.TXT"), 0);  // another file on a case-sensitive file system
    EXPECT_EQ(find("z.txt"), 0);
    std::int32_t two = 2;
    CLOSEUNIT(state.get(), &two);
    EXPECT_EQ(find("y.txt"), 0);
}

TEST_F(FileUnits, ClosingAUnitClearsItsCurrentAndDataMarks) {
    std::int32_t u = open("data.txt");
    state->FILEUNITS.UNITDATA = u;
    CLOSEUNIT(state.get(), &u);
    EXPECT_EQ(state->FILEUNITS.UNITCUR, 0);
    EXPECT_EQ(state->FILEUNITS.UNITDATA, 0);
    CLOSEUNIT(state.get(), &u);  // no stream: nothing happens
    EXPECT_EQ(state->FILEUNITS.UNITFREE, u);
}

// The mark itself stays open: with a to d in units 1 to 4 and mark 2, units 3 and 4 are closed and
// b becomes current again. A mark of 0 closes everything.
TEST_F(FileUnits, CloseUnitsClosesWhatWasOpenedSinceTheGivenUnit) {
    open("a");
    std::int32_t mark = open("b");
    open("c");
    open("d");
    CLOSEUNITS(state.get(), &mark);
    EXPECT_EQ(openCount(), 2);
    EXPECT_EQ(state->FILEUNITS.UNITRECENT, mark);
    EXPECT_EQ(state->FILEUNITS.UNITCUR, mark);
    EXPECT_EQ(find("c"), 0);
    EXPECT_EQ(find("a"), 1);
    std::int32_t all = 0;
    CLOSEUNITS(state.get(), &all);
    EXPECT_EQ(openCount(), 0);
    EXPECT_EQ(state->FILEUNITS.UNITRECENT, 0);
    EXPECT_EQ(open("e"), 1);  // the last unit freed is the first taken again
}

TEST_F(FileUnits, ResetClearsTheReaderPositions) {
    state->READLINE = 7;
    state->PUSHLEN = 3;
    state->SRCLINE = 9;
    INITUNITS(state.get());
    EXPECT_EQ(state->READLINE, 0);
    EXPECT_EQ(state->PUSHLEN, 0);
    EXPECT_EQ(state->SRCLINE, 1);
    EXPECT_EQ(state->FILEUNITS.UNITFREE, 1);
    EXPECT_EQ(state->FILEUNITS.UNITCOUNT, KSM_NUMUNITS);
}

// The first name keeps its inner blank instead of ending at "my". The second is typed in lower
// case and has to reach DATA.TXT, the one file of that name in the folder.
TEST_F(FileUnits, AskedFileNamesAreTakenWholeAndAsTyped) {
    InFolder here(dir.path());
    dir.write("my data.txt", "x\n");
    dir.write("DATA.TXT", "y\n");
    struct Case {
        std::string line;
        std::string content;
    };
    for (const Case& c : std::vector<Case>{{"TAKE my data.txt", "x\n"}, {"take data.txt", "y\n"}}) {
        consolestate::setCommandLine(state.get(), c.line);
        std::int64_t handle = 0;
        std::int32_t read = 1;
        ASKFILENAME(state.get(), &handle, &read);
        ASSERT_NE(handle, 0) << c.line;
        char buf[16] = {};
        ASSERT_NE(std::fgets(buf, sizeof buf, inputStream(handle)), nullptr);
        EXPECT_EQ(std::string(buf), c.content);
        std::fclose(inputStream(handle));
        EXPECT_EQ(state->CMDLEN, 0);
    }
}

TEST_F(FileUnits, AFileNameIsAskedForWhenNoneFollows) {
    InFolder here(dir.path());
    consolestate::setCommandLine(state.get(), "SAVE");
    testhost::inputLines() = {"saved.ksm"};
    std::int64_t handle = 0;
    std::int32_t write = 0;
    ASKFILENAME(state.get(), &handle, &write);
    EXPECT_EQ(testhost::output(), "File name?\n");
    ASSERT_NE(handle, 0);
    std::fclose(inputStream(handle));
    EXPECT_TRUE(std::filesystem::exists(dir.file("saved.ksm")));

    consolestate::setCommandLine(state.get(), "SAVE");
    testhost::inputLines() = {"", "unused"};
    // handle still holds the value of the stream closed above, so the 0 expected next shows that
    // an empty answer clears it.
    ASKFILENAME(state.get(), &handle, &write);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(state->LASTERRNO, 0);  // an empty answer is no error
}

TEST_F(FileUnits, AFileThatCannotBeOpenedIsReported) {
    InFolder here(dir.path());
    consolestate::setCommandLine(state.get(), "TAKE nowhere.ktf");
    std::int64_t handle = 1;
    std::int32_t read = 1;
    ASKFILENAME(state.get(), &handle, &read);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(state->LASTERRNO, 7);
    // ERRFILE is padded with blanks: the name has 11 characters, so 13 of them end in two blanks.
    EXPECT_EQ(std::string(state->ERRFILE, 13), "nowhere.ktf  ");
}
}  // namespace
