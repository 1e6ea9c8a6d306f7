#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console_state.h"
#include "common/test_host.h"
#include "engine/core/output_channels.h"
#include "engine/solver/session_commands.h"

using consolestate::TempDir;

namespace {
class OutputChannels : public ::testing::Test {
protected:
    void SetUp() override {
        state = consolestate::make();
        testhost::clear();
        testhost::inputLines().clear();
    }
    void put(OUTCHANNEL channel, const std::string& text) {
        PUTLINE(state.get(), &channel, text.c_str(), static_cast<std::int32_t>(text.size()));
    }
    std::int32_t divert(const std::string& path) {
        std::int32_t len = static_cast<std::int32_t>(path.size()), status = -1;
        DODIVE(state.get(), &len, path.c_str(), "wt", &status);
        return status;
    }
    std::unique_ptr<KSMTYPE> state;
    TempDir dir;
};

struct LineCase {
    std::string text;
    std::int32_t width;
    std::string shown;
};

TEST_F(OutputChannels, ScreenLinesAreCutAtTheWidthAndLoseTrailingBlanks) {
    const std::vector<LineCase> cases = {
        {" Objective value:   12   ", 80, " Objective value:   12"},
        {"      ", 80, ""},
        {"", 80, ""},
        {"ABCDEFGHIJ", 4, "ABCD"},
        {"AB  CDEFGH", 4, "AB"},
        {std::string("AB\0CD", 5), 80, "AB"},
    };
    for (const LineCase& c : cases) {
        testhost::clear();
        state->OPTIONCOPIES.LINLEN = c.width;
        put(0, c.text);
        EXPECT_EQ(testhost::output(), c.shown + "\n") << '"' << c.text << '"';
    }
}

TEST_F(OutputChannels, SuppressedOutputWritesNothing) {
    state->OUTSUPPRESS = 1;
    put(0, " hidden");
    std::int32_t yes = 1;
    PUTTEXT(state.get(), &state->CUROUTPUT, " hidden", 7, &yes);
    EXPECT_EQ(testhost::output(), "");
    EXPECT_EQ(state->MORECOUNT, 0);
}

struct PagingCase {
    const char* what;
    std::int32_t pageLength;
    std::int32_t batch;
    bool diverted;
    std::int32_t countAfter21;  // MORECOUNT after 21 screen lines
};

TEST_F(OutputChannels, ScreenPagesEveryPageLengthLinesUnlessBatchOrDiverted) {
    const std::vector<PagingCase> cases = {
        {"paged", 20, 0, false, 1},
        {"batch mode", 20, 1, false, 21},
        {"no paging", 0, 0, false, 21},
        {"output diverted", 20, 0, true, 21},
    };
    for (const PagingCase& c : cases) {
        state = consolestate::make();
        state->OPTIONCOPIES.LENPAG = c.pageLength;
        state->BATCHMODE = c.batch;
        if (c.diverted) {
            ASSERT_EQ(divert(dir.file("paging.txt")), 0);
        }
        for (int i = 0; i < 20; ++i) put(state->SCREENCHANNEL, " line");
        EXPECT_EQ(state->MORECOUNT, 20) << c.what;
        put(state->SCREENCHANNEL, " line 21");
        EXPECT_EQ(state->MORECOUNT, c.countAfter21) << c.what;
        if (c.diverted) DORVRT(state.get());
    }
}

TEST_F(OutputChannels, PutTextEndsTheLineOnlyWhenAskedAndCountsEveryCall) {
    std::int32_t no = 0, yes = 1;
    PUTTEXT(state.get(), &state->SCREENCHANNEL, " Value:", 7, &no);
    PUTTEXT(state.get(), &state->SCREENCHANNEL, " 5", 2, &yes);
    EXPECT_EQ(testhost::output(), " Value: 5\n");
    EXPECT_EQ(state->MORECOUNT, 2);

    const std::string path = dir.file("text.txt");
    ASSERT_EQ(divert(path), 0);
    PUTTEXT(state.get(), &state->CUROUTPUT, "A", 1, &no);
    PUTTEXT(state.get(), &state->CUROUTPUT, "B", 1, &yes);
    DORVRT(state.get());
    EXPECT_EQ(TempDir::read(path), "AB\n");
}

TEST_F(OutputChannels, BlankLinesAreEmptyLines) {
    std::int32_t three = 3;
    PUTBLANKS(state.get(), &state->SCREENCHANNEL, &three);
    EXPECT_EQ(testhost::output(), "\n\n\n");
}

TEST_F(OutputChannels, DivertsNestTenDeepAndRevertInOrder) {
    std::vector<std::string> paths;
    for (int i = 1; i <= 10; ++i) {
        paths.push_back(dir.file("d" + std::to_string(i) + ".txt"));
        ASSERT_EQ(divert(paths.back()), 0) << i;
        put(state->CUROUTPUT, " level " + std::to_string(i));
    }
    EXPECT_EQ(state->DIVERTDEPTH, 10);
    EXPECT_EQ(divert(dir.file("eleventh.txt")), 1);
    EXPECT_EQ(state->DIVERTDEPTH, 10);
    EXPECT_FALSE(std::filesystem::exists(dir.file("eleventh.txt")));

    for (int i = 10; i >= 1; --i) {
        DORVRT(state.get());
        put(state->CUROUTPUT, " back at " + std::to_string(i - 1));
    }
    EXPECT_EQ(state->DIVERTDEPTH, 0);
    EXPECT_EQ(state->CUROUTPUT, 0u);
    DORVRT(state.get());  // nothing diverted: nothing happens
    EXPECT_EQ(state->CUROUTPUT, 0u);

    EXPECT_EQ(TempDir::read(paths[0]), " level 1\n back at 1\n");
    EXPECT_EQ(TempDir::read(paths[9]), " level 10\n");
    EXPECT_EQ(testhost::output(), " back at 0\n");
}

TEST_F(OutputChannels, AFailedDivertLeavesOutputAndNamesTheFile) {
    const std::string bad = dir.file("no/such/folder/out.txt");
    EXPECT_EQ(divert(bad), 2);
    EXPECT_EQ(state->DIVERTDEPTH, 0);
    EXPECT_EQ(state->CUROUTPUT, 0u);
    EXPECT_EQ(std::string(state->ERRFILE, 1 + bad.size()), " " + bad);
}

TEST_F(OutputChannels, LogDivertMakesChannelZeroTheConsole) {
    const std::string log = dir.file("log.txt");
    std::int32_t status = -1;
    DVRTOUT(state.get(), log.c_str(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(state->SCREENCHANNEL, 0u);
    EXPECT_EQ(state->CUROUTPUT, state->SCREENCHANNEL);
    DVRTOUT(state.get(), dir.file("second.txt").c_str(), &status);
    EXPECT_EQ(status, 1);

    put(state->SCREENCHANNEL, " to the log");
    put(0, " to the console");
    EXPECT_EQ(state->MORECOUNT, 0);  // neither is a screen line now
    RVRTOUT(state.get());
    EXPECT_EQ(state->SCREENCHANNEL, 0u);
    EXPECT_EQ(state->CUROUTPUT, 0u);
    EXPECT_EQ(TempDir::read(log), " to the log\n");
    EXPECT_EQ(testhost::output(), " to the console");

    DVRTOUT(state.get(), dir.file("none/x.txt").c_str(), &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(state->SCREENCHANNEL, 0u);
}

TEST_F(OutputChannels, RevertDoesNotCloseTheScreenChannel) {
    const std::string a = dir.file("a.txt"), log = dir.file("log.txt");
    ASSERT_EQ(divert(a), 0);
    std::int32_t status = -1;
    DVRTOUT(state.get(), log.c_str(), &status);  // the log takes over screen and output
    ASSERT_EQ(status, 0);
    DORVRT(state.get());
    EXPECT_EQ(state->CUROUTPUT, 0u);
    put(state->SCREENCHANNEL, " still open");
    std::fclose(channelStream(state->SCREENCHANNEL));
    EXPECT_EQ(TempDir::read(log), " still open\n");
}

TEST_F(OutputChannels, AFailedWriteIsReportedOnceAndOutputGoesOn) {
    const std::string path = dir.write("readonly.txt", "");
    std::FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    state->CUROUTPUT = streamChannel(f);  // diverted to a stream that refuses writes
    put(state->CUROUTPUT, " lost");
    EXPECT_EQ(state->LASTERRNO, 195);
    put(state->SCREENCHANNEL, " still shown");
    EXPECT_NE(testhost::output().find(" still shown\n"), std::string::npos);
    std::fclose(f);
}

TEST_F(OutputChannels, AScreenChannelOf13IsNeverPagedNorWrittenAsAStream) {
    state->SCREENCHANNEL = 13;
    state->CUROUTPUT = 13;
    state->OPTIONCOPIES.LENPAG = 1;
    put(13, " first");
    put(13, " second");
    EXPECT_EQ(state->MORECOUNT, 0);
    EXPECT_EQ(testhost::output(), " first\n second\n");
}

TEST_F(OutputChannels, StreamsAreToldFromChannelCodes) {
    EXPECT_EQ(channelStream(0), nullptr);
    EXPECT_EQ(channelStream(13), nullptr);
    EXPECT_EQ(inputStream(MEMTAKEINPUT), nullptr);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(channelStream(streamChannel(f)), f);
    EXPECT_EQ(inputStream(streamInput(f)), f);
    std::fclose(f);
}

TEST(DesktopBuild, IsNotTheCallableBuild) { EXPECT_EQ(ISAPIBUILD(), 0); }
}  // namespace
