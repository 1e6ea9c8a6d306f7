// Whole scripts run through the callable interface: what the caller receives, what the
// session leaves in files, and the one-call runners.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "callable/kesmo_callable.h"

namespace {

namespace fs = std::filesystem;

// Runs scripts through the callable interface in a folder made for each test, and compares
// standard output, files and statuses with what is expected. The fixture enters the folder before
// the test body and leaves it afterwards, so relative names such as run.log resolve there. One run
// helper creates a new environment for each script, which shows what passes between sessions
// through files; the other takes the caller's environment, which shows what an environment keeps
// between scripts. The last tests use the one-call runners, which are given no environment.
struct EnvDeleter {
    void operator()(ZSenvKsm* env) const { ZSdeleteEnvKsm(env); }
};
using Env = std::unique_ptr<ZSenvKsm, EnvDeleter>;

// A file that can't be opened reads as an empty string, so a check for expected text fails instead
// of the read.
std::string readFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Each test runs in a folder of its own: sessions read KESMO.CNF and AUTOKM.DAT from the
// working folder and write their files there.
struct Session : ::testing::Test {
    // Initialised when the fixture is constructed, before SetUp changes the folder, so this is the
    // folder to go back to.
    fs::path saved = fs::current_path();
    fs::path dir = fs::temp_directory_path() /
                   ("kesmo_session_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override {
        // A run that was cut short may have left a KESMO.CNF or AUTOKM.DAT here, which would
        // change the next session's settings.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    void TearDown() override {
        // Leave the folder before removing it, so that the process isn't left with a working
        // folder that no longer exists.
        fs::current_path(saved);
        fs::remove_all(dir);
    }
    // Runs a script on a new environment and returns what it wrote to standard output.
    std::string run(const std::string& script, int expected = 0) {
        Env env(ZScreateEnvKsm());
        return run(env.get(), script, expected);
    }
    std::string run(ZSenvKsm* env, const std::string& script, int expected = 0) {
        testing::internal::CaptureStdout();
        const int status = ZSexecuteScriptKsm(env, script.c_str());
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, expected);
        return out;
    }
};

struct Received {
    std::vector<std::pair<int, std::string>> messages;
};
// The text is copied into a string, so the record doesn't depend on the engine's buffer after the
// callback returns.
void onError(pZSenvKsm, void* userData, int number, const char* text) {
    static_cast<Received*>(userData)->messages.emplace_back(number, text);
}

// The callback's text ends its lines with \r\n, while the same message in a divert file ends them
// with \n.
constexpr const char* kInvalidFoo = "  Invalid command: FOO\r\n  Type 'COM' to see valid commands.\r\n";

TEST_F(Session, EachErrorReachesTheCallbackOnceWithoutItsHeader) {
    Env env(ZScreateEnvKsm());
    Received received;
    ZSsetCallbackErrorKsm(env.get(), onError, &received);
    // The first FOO goes to standard output only, the second also to the divert file: two errors,
    // so two callbacks.
    const std::string out = run(env.get(), "FOO\nDIV divert.txt\nFOO\nRVRT\nQUIT\n");
    ASSERT_EQ(received.messages.size(), 2u) << "a diverted message is printed twice but passed once";
    for (const auto& [number, text] : received.messages) {
        EXPECT_EQ(number, 117);
        EXPECT_NE(text.find(kInvalidFoo), std::string::npos) << text;
        EXPECT_EQ(text.find("Error Code"), std::string::npos) << text;
    }
    EXPECT_NE(out.find("[Error Code:  117]"), std::string::npos);
    EXPECT_NE(readFile("divert.txt").find("  Invalid command: FOO\n"), std::string::npos);
}

TEST_F(Session, AScriptWithoutQuitEndsLikeOneWithIt) {
    // Each run has its own environment, so the second PAGE 3 starts from the same old value and
    // the two outputs can be equal.
    const std::string withQuit = run("PAGE 3\nQUIT\n");
    const std::string without = run("PAGE 3\n");
    EXPECT_EQ(without, withQuit);
    EXPECT_NE(without.find(" New value:       3"), std::string::npos);
    // Nothing after QUIT runs.
    EXPECT_EQ(run("QUIT\nPAGE 3\n").find("New value"), std::string::npos);
}

TEST_F(Session, ADivertedStretchIsInTheFileAndOpenDivertsAreClosed) {
    // The second divert has no RVRT on purpose: the end of the session has to close it.
    const std::string out = run("DIV first.txt\nTIME\nRVRT\nDIV second.txt\nTIME\n");
    const std::string first = readFile("first.txt");
    EXPECT_NE(first.find("  Cumulative HR:MIN:SEC ="), std::string::npos);
    // The session ended with a divert open: the file is complete and closed.
    EXPECT_NE(readFile("second.txt").find("  Cumulative HR:MIN:SEC ="), std::string::npos);
    EXPECT_EQ(out.find("Cumulative"), std::string::npos) << "TIME writes to the current output only";
}

TEST_F(Session, FrozenParametersAreReadByTheNextSession) {
    run("SET LINLEN 100\nSET LENPAG 30\nFREEZE\n");
    const std::string config = readFile("KESMO.CNF");
    // rfind with position 0 can only match at the start, so this checks that the file begins with
    // the header.
    EXPECT_EQ(config.rfind("! KESMO Custom Configuration Data:\n", 0), 0u) << config;
    EXPECT_NE(config.find("LINLEN="), std::string::npos);
    EXPECT_EQ(config.find("MXMEMB"), std::string::npos) << "only values that differ from their defaults";
    // This is a new environment, so the old values 30 and 100 can only come from the KESMO.CNF
    // that FREEZE wrote.
    const std::string out = run("PAGE 2\nWIDTH 90\n");
    EXPECT_NE(out.find(" Old value:      30"), std::string::npos) << out;
    EXPECT_NE(out.find(" Old value:     100"), std::string::npos) << out;
}

TEST_F(Session, TheStartUpFileRunsFirstUnlessSwitchedOff) {
    // The temporary stream is destroyed at the end of this statement, so the file is closed before
    // the session reads it.
    std::ofstream("AUTOKM.DAT") << "PAGE 5\n";
    const std::string out = run("PAGE 6\n");
    const auto five = out.find(" New value:       5");
    ASSERT_NE(five, std::string::npos) << out;
    EXPECT_LT(five, out.find(" New value:       6"));

    Env env(ZScreateEnvKsm());
    // This has to come before the script is executed. PAGE 6 then reports the old value 0, not the
    // 5 that the start-up file would have set.
    ZSsetAutoTakeKsm(env.get(), 0);
    const std::string skipped = run(env.get(), "PAGE 6\n");
    EXPECT_EQ(skipped.find(" New value:       5"), std::string::npos) << skipped;
    EXPECT_NE(skipped.find(" Old value:       0"), std::string::npos) << skipped;
}

TEST_F(Session, ALogTakesAllOutputAndStaysOpenAcrossScripts) {
    Env env(ZScreateEnvKsm());
    ASSERT_EQ(ZSopenLogFileKsm(env.get(), "run.log"), 0);
    EXPECT_EQ(run(env.get(), "PAGE 7\n"), "");
    EXPECT_EQ(run(env.get(), "PAGE 8\n"), "");
    // Closing comes before reading, so that buffered output is in the file.
    ASSERT_EQ(ZScloseLogFileKsm(env.get()), 0);
    const std::string log = readFile("run.log");
    EXPECT_NE(log.find(" New value:       7"), std::string::npos) << log;
    EXPECT_NE(log.find(" New value:       8"), std::string::npos) << log;
    EXPECT_NE(run(env.get(), "PAGE 9\n").find(" New value:       9"), std::string::npos)
        << "after closing, output is back on standard output";
}

TEST_F(Session, OneCallRunnerStatuses) {
    const std::string script = "PAGE 4\n";
    struct Case {
        int level;
        const char* log;
        int status;
    };
    // Levels outside 1 to 3 give 1. The folder "missing" doesn't exist, so the log can't be
    // opened: levels 2 and 3 then give 3, while level 1 doesn't need the log and gives 0.
    for (const Case c : {Case{0, nullptr, 1}, Case{5, nullptr, 1}, Case{1, "missing/x.log", 0},
                         Case{2, "missing/x.log", 3}, Case{3, "missing/x.log", 3}}) {
        ScriptRequest request{script.c_str(), c.log, 0, nullptr};
        int level = c.level, status = -1;
        testing::internal::CaptureStdout();
        KMCSCRIPT(&request, &level, &status);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status) << "level " << c.level;
    }
    // A null script gives 1 even at a valid level.
    ScriptRequest none{nullptr, nullptr, 0, nullptr};
    int level = 1, status = -1;
    KMCSCRIPT(&none, &level, &status);
    EXPECT_EQ(status, 1);
}

TEST_F(Session, OneCallRunnerWritesTheLogAtLevelsTwoAndThree) {
    for (int level : {2, 3}) {
        const std::string log = "level" + std::to_string(level) + ".log";
        // An array holding just a null entry, where the test above passes a null pointer: both
        // mean that no memory is registered.
        void* nothing[] = {nullptr};
        ScriptRequest request{"PAGE 4\n", log.c_str(), 0, nothing};
        int status = -1;
        testing::internal::CaptureStdout();
        KMCSCRIPT(&request, &level, &status);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(status, 0);
        EXPECT_NE(readFile(log).find(" New value:       4"), std::string::npos);
    }
}

TEST_F(Session, BasicStyleRunnerStatuses) {
    double memory[4] = {};
    struct Case {
        const char* script;
        const char* log;
        void* base;
        std::vector<int> offsets;
        int status;
    };
    // Offsets count from 1, so 0 lies before the array; a single 0 stands for no memory at all.
    // Hence {0} with a null base gives 0 but {1, 0} gives 1. A log that can't be opened gives 2
    // here, not the 3 of KMCSCRIPT.
    const std::vector<Case> cases = {
        {nullptr, nullptr, memory, {0}, 1},
        {"PAGE 4\n", nullptr, nullptr, {1}, 1},         // offsets without memory
        {"PAGE 4\n", nullptr, memory, {1, 0}, 1},       // an offset before the array
        {"PAGE 4\n", nullptr, nullptr, {0}, 0},         // no memory registered
        {"PAGE 4\n", nullptr, memory, {1, 3}, 0},
        {"PAGE 4\n", "missing/x.log", nullptr, {0}, 2},
    };
    for (const Case& c : cases) {
        // The case is const and the runner gets a plain pointer, so it works on a copy.
        std::vector<int> offsets = c.offsets;
        int count = static_cast<int>(offsets.size());
        int status = -1;
        testing::internal::CaptureStdout();
        KMVBSCRIPT(c.script, c.log, &count, c.base, offsets.data(), &status);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status) << (c.script ? c.script : "(null)") << " offsets " << offsets.size();
    }
}

}  // namespace
