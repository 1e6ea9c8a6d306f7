// One Ctrl-C stops the action it reaches, and nothing after it: a calc loop, which posts no
// progress, is stopped too, and the solves after it run.
#include <gtest/gtest.h>

#ifdef KESMO_PROGRAM

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(Interrupt, CtrlCStopsTheCalcLoopAndNothingAfterIt) {
    const fs::path dir = fs::temp_directory_path() / "kesmo_interrupt_program";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The loop would run for minutes: only the interrupt ends it soon.
    std::ofstream(dir / "loop.ktf")
        << "MODEL:\nCALC:\nI = 0;\n@WHILE( I #LT# 2000000000: I = I + 1);\nENDCALC\nEND\nGO\n"
           "MODEL:\nMIN = X; X >= 2;\nEND\nTERSE\nGO\nGO\nQUIT\n";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(dir.c_str()) == 0 && freopen("/dev/null", "w", stdout) != nullptr)
            execl(KESMO_PROGRAM, "kesmo", "-l", "log.txt", "loop.ktf", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The log is written line by line: the first GO has begun once its first line is there.
    for (int i = 0; i < 6000 && fileText(dir / "log.txt").find("Compiling model") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string log = fileText(dir / "log.txt");
    fs::remove_all(dir);
    EXPECT_TRUE(WIFEXITED(status)) << log;
    EXPECT_EQ(count(log, "A user interrupt occurred."), 1u) << log;
    EXPECT_EQ(count(log, "Global optimal solution found."), 2u) << log;
}

}  // namespace

#endif
