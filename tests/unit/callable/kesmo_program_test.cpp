// The kesmo program: what it does with its command line, and its exit status.
#include <gtest/gtest.h>

#ifdef KESMO_PROGRAM

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the built kesmo program as a separate process and judges it by its exit status, its two
// output streams and the files it writes. Each test gets an empty folder, puts scripts in it, and
// passes a command line to runKesmo, which redirects the streams to files there and reads them
// back. Since the program starts inside that folder, relative names in arguments and scripts refer
// to it. The folder is deleted after the test, so results have to be read before then.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// Runs kesmo (or the program given) with the arguments (already quoted for the shell) in `dir`.
Result runKesmo(const fs::path& dir, const std::string& arguments, const std::string& input = "",
                const std::string& program = KESMO_PROGRAM) {
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt", in = dir / "stdin.txt";
    std::ofstream(in) << input;
    // The paths are put in single quotes, but `arguments` goes in as it is, so the shell splits
    // "-l run.log s.ktf" into three words. The redirections come after the cd and therefore use
    // full paths.
    const std::string command = "cd '" + dir.string() + "' && '" + program + "' " + arguments +
                                " < '" + in.string() + "' > '" + out.string() + "' 2> '" +
                                err.string() + "'";
    // Waits until the command has ended, so the output files are complete when they are read
    // below.
    const int raw = std::system(command.c_str());
    const auto read = [](const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    };
    // -1 is outside the range of exit statuses, so an abnormal end cannot be mistaken for a status
    // a test expects.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(out), read(err)};
}

struct KesmoProgram : ::testing::Test {
    // The test's name is part of the folder's name, so different tests running at the same time do
    // not overwrite each other's scripts and output.
    fs::path dir = fs::temp_directory_path() /
                   ("kesmo_program_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override {
        // Removes what an aborted earlier run may have left, such as an old log that would satisfy
        // a check.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(KesmoProgram, AMissingScriptIsAOneLineError) {
    const Result r = runKesmo(dir, "nosuch.ktf");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kesmo: cannot read nosuch.ktf: No such file or directory\n");
}

TEST_F(KesmoProgram, AFolderGivenAsTheScriptIsAOneLineError) {
    fs::create_directories(dir / "folder.ktf");
    const Result r = runKesmo(dir, "folder.ktf");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kesmo: cannot read folder.ktf: Is a directory\n");
}

TEST_F(KesmoProgram, BadCommandLinesAreRefused) {
    // In turn: an unknown option, an option without its file name, and two scripts where one is
    // accepted.
    for (const std::string args : {"--bogus", "-l", "a.ktf b.ktf"}) {
        const Result r = runKesmo(dir, args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line for " << args << ": " << r.err;
    }
}

TEST_F(KesmoProgram, TheScriptComesFromStandardInputWithoutAFileOrWithADash) {
    for (const std::string args : {"", "-"}) {
        const Result r = runKesmo(dir, args, "PAGE 3\nQUIT\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(" New value:       3"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(KesmoProgram, ALogTakesTheOutput) {
    // The script has no QUIT: reaching its end also finishes the run with status 0.
    std::ofstream(dir / "s.ktf") << "PAGE 3\n";
    const Result r = runKesmo(dir, "-l run.log s.ktf");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    std::ifstream log(dir / "run.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("  KESMO/WIN64"), std::string::npos);
    EXPECT_NE(text.find(" New value:       3"), std::string::npos);

    // The folder "missing" does not exist, so the log cannot be opened and the run is refused
    // although the script is there.
    const Result bad = runKesmo(dir, "-l missing/run.log s.ktf");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "kesmo: cannot open log file missing/run.log\n");
}

// 0 without a numbered message, 1 with one (wherever it was written), 2 when nothing ran.
TEST_F(KesmoProgram, TheExitStatusSaysWhetherTheRunPrintedAnError) {
    struct Case {
        std::string arguments, script;
        int status;
    } const cases[] = {
        {"s.ktf", "PAGE 3\nMODEL:\nMIN = X;\nX >= 2;\nEND\nTERSE\nGO\n", 0},
        {"s.ktf", "FOO\n", 1},
        {"s.ktf", "MODEL:\nMIN = X;\nX >= 2;\nX <= 1;\nEND\nTERSE\nGO\n", 1},
        {"s.ktf", "MODEL:\nMIN = X +;\nEND\nGO\n", 1},
        {"-l run.log s.ktf", "FOO\n", 1},
        {"--bogus s.ktf", "PAGE 3\n", 2},
        {"none.ktf", "", 2},
    };
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of this statement, so the script is on disk
        // before the program starts. The case with none.ktf writes it too but names a file that
        // does not exist.
        std::ofstream(dir / "s.ktf") << c.script;
        EXPECT_EQ(runKesmo(dir, c.arguments).status, c.status) << c.arguments << ": " << c.script;
    }
}

// What the session still has open at its end (output still diverted, a large solved
// model) is written out whole before the program ends.
TEST_F(KesmoProgram, OutputStillDivertedAtTheEndIsComplete) {
    // No command ends the diversion before QUIT, so the last part of d.txt gets there only if the
    // program's ending writes it out.
    std::ofstream(dir / "s.ktf") << "MODEL:\nMIN = X + 2 * Y;\nX + Y >= 3;\nEND\nTERSE\nGO\n"
                                    "DIV d.txt\nSOLU\nQUIT\n";
    EXPECT_EQ(runKesmo(dir, "s.ktf").status, 0);
    std::ifstream divert(dir / "d.txt");
    const std::string text((std::istreambuf_iterator<char>(divert)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Objective value:"), std::string::npos) << text;
    EXPECT_NE(text.find("Dual Price"), std::string::npos) << text;
}

// A model of more rows than the structural analysis counts and orders one at a time:
// X(1) = ... = X(501) <= 1, so the maximum of X(1) + X(2) is 2, and every thread count
// reports the same.
TEST_F(KesmoProgram, ManyRowsGiveTheSameReportOnEveryThreadCount) {
    std::string reports[2];
    for (const int threads : {1, 4}) {
        // The first @FOR gives 66000 rows and the second 500 equalities that tie X(1) to X(501).
        // X(1) <= 1 is the tightest limit of that chain, so both terms of the objective are 1.
        std::ofstream(dir / "s.ktf") << "SET NTHRDS " << threads
                                     << "\nMODEL:\nSETS:\nS /1..66000/: X;\nENDSETS\n"
                                        "MAX = X(1) + X(2);\n@FOR(S(I): X(I) <= I);\n"
                                        "@FOR(S(I) | I #LE# 500: X(I) - X(I + 1) = 0);\nEND\n"
                                        "GO\nQUIT\n";
        const Result r = runKesmo(dir, "s.ktf");
        EXPECT_EQ(r.status, 0) << r.out.substr(0, 2000);
        const std::size_t at = r.out.find("Objective value:");
        ASSERT_NE(at, std::string::npos) << r.out.substr(0, 2000);
        // The report whole, but for its run time.
        std::string report = r.out.substr(at);
        // The run time differs from run to run, so the rest of its line is cut out before the
        // reports are compared.
        const std::size_t time = report.find("  Elapsed runtime seconds:");
        if (time != std::string::npos) report.erase(time, report.find('\n', time) - time);
        reports[threads == 1 ? 0 : 1] = report;
    }
    // Only the first line of the report is searched, as " 2.0" could also turn up among the
    // thousands of values after it.
    const std::string objective = reports[0].substr(0, reports[0].find('\n'));
    EXPECT_NE(objective.find(" 2.0"), std::string::npos) << objective;
    EXPECT_EQ(reports[0], reports[1]);
}

// @USER: the library beside the program computes it (100 per argument plus their sum);
// a library anywhere else is not looked at, and the user is asked for the value instead.
TEST_F(KesmoProgram, TheUserFunctionLibraryBesideTheProgramEvaluatesUser) {
    // With the library, @USER(1, 2) is 200 + 3 = 203 and @USER(5) is 100 + 5 = 105, so the
    // smallest X is 308. @FREE drops the default lower bound of 0, leaving the @USER row as the
    // only limit.
    const std::string script =
        "MODEL:\nMIN = X;\nX >= @USER(1, 2) + @USER(5);\n@FREE(X);\nEND\nTERSE\nGO\n";
    std::ofstream(dir / "s.ktf") << script;
    fs::create_directories(dir / "bin");
    // The program is copied so that a library can be put beside it without touching the folder it
    // was built in.
    fs::copy_file(KESMO_PROGRAM, dir / "bin" / "kesmo");
    fs::copy_file(KESMO_USER_LIBRARY, dir / "bin" / "libmyuser.so");
    const Result beside = runKesmo(dir, "s.ktf", "", (dir / "bin" / "kesmo").string());
    EXPECT_EQ(beside.status, 0) << beside.out << beside.err;
    EXPECT_NE(beside.out.find("  Objective value:                              308.0000"),
              std::string::npos)
        << beside.out;
    EXPECT_EQ(beside.out.find("@USER"), std::string::npos) << beside.out;

    // Now the library lies in the working folder, while the program runs from its own.
    fs::copy_file(KESMO_USER_LIBRARY, dir / "libmyuser.so");
    // The 7 after GO is read as the answer to the prompt. One answer serves both calls, which
    // gives 7 + 7 = 14.
    std::ofstream(dir / "s.ktf") << script << "7\n";
    const Result elsewhere = runKesmo(dir, "s.ktf");
    EXPECT_NE(elsewhere.out.find("Please input a value for @USER to return for this run:"),
              std::string::npos)
        << elsewhere.out;
    EXPECT_NE(elsewhere.out.find("  Objective value:                              14.00000"),
              std::string::npos)
        << elsewhere.out;
}

TEST_F(KesmoProgram, StartUpFileCanBeSkipped) {
    // The start-up file sets 5 and the script 6, so the line with 5 can come only from the
    // start-up file.
    std::ofstream(dir / "AUTOKM.DAT") << "PAGE 5\n";
    std::ofstream(dir / "s.ktf") << "PAGE 6\n";
    EXPECT_NE(runKesmo(dir, "s.ktf").out.find(" New value:       5"), std::string::npos);
    EXPECT_EQ(runKesmo(dir, "--no-autotake s.ktf").out.find(" New value:       5"), std::string::npos);
}

TEST_F(KesmoProgram, APipeIsNeitherTakenNorReadAsAModelFile) {
    // Opening a pipe waits for a writer that never comes: it is refused before that.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // Four commands name the pipe, and each must give its own error. Were one to open it, the
    // program would wait forever and so would runKesmo.
    std::ofstream(dir / "s.ktf") << "TAKE pipe\nRMPS pipe\nRLPF pipe\nRMPI pipe\nQUIT\n";
    const Result r = runKesmo(dir, "s.ktf");
    std::size_t refusals = 0;
    for (std::size_t at = r.out.find("[Error Code:"); at != std::string::npos;
         at = r.out.find("[Error Code:", at + 1))
        ++refusals;
    EXPECT_EQ(refusals, 4u) << r.out;
    EXPECT_NE(r.out.find("Unable to open file:\n    pipe"), std::string::npos) << r.out;
}

}  // namespace

#endif
