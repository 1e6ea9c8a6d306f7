// A stop request ends the action it reaches, and nothing after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "callable/kesmo_callable.h"

namespace {

namespace fs = std::filesystem;

struct EnvDeleter {
    void operator()(ZSenvKsm* env) const { ZSdeleteEnvKsm(env); }
};

// Asks to stop on its first call only, as one Ctrl-C does.
int stopOnce(pZSenvKsm, int, void* data) {
    int& calls = *static_cast<int*>(data);
    return calls++ == 0 ? 1 : 0;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Runs the script with a callback that asks to stop once; the session's output.
std::string runStoppedOnce(const char* script, int& calls) {
    const fs::path log = fs::temp_directory_path() / "kesmo_interrupt_test.log";
    fs::remove(log);
    {
        std::unique_ptr<ZSenvKsm, EnvDeleter> env(ZScreateEnvKsm());
        if (!env) return {};
        ZSsetCallbackSolverKsm(env.get(), stopOnce, &calls);
        ZSopenLogFileKsm(env.get(), log.c_str());
        ZSexecuteScriptKsm(env.get(), script);
        ZScloseLogFileKsm(env.get());
    }
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(log);
    return text;
}

TEST(Interrupt, OneStopRequestEndsOneActionOnly) {
    struct Case {
        const char* what;
        const char* script;
        std::size_t solved;
    };
    const Case cases[] = {
        {"a solve", "MODEL:\nMIN = X; X >= 2;\nEND\nTERSE\nGO\nGO\nGO\nQUIT\n", 2},
        {"a calc loop",
         "MODEL:\nCALC:\nI = 0;\n@WHILE( I #LT# 100000000: I = I + 1);\nENDCALC\nEND\n"
         "GO\nMODEL:\nMIN = X; X >= 2;\nEND\nTERSE\nGO\nQUIT\n",
         1},
    };
    for (const Case& c : cases) {
        int calls = 0;
        const std::string text = runStoppedOnce(c.script, calls);
        EXPECT_GT(calls, 1) << c.what;
        EXPECT_EQ(count(text, "Global optimal solution found."), c.solved) << c.what << "\n" << text;
    }
}


}  // namespace
