// The statuses and bookkeeping of the callable interface's environment functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "callable/environment.h"
#include "callable/kesmo_callable.h"
#include "engine/core/host.h"

namespace {

// Checks the status codes of the environment functions and the bookkeeping that they leave behind.
// Each test creates its own environment, calls the public functions, and compares the returned
// status with what can be read from the environment, its engine state or a value handed back.
// Statuses seen here are 0 for success, 2 for a log that cannot be opened, 3 for a null argument,
// 4 for an unknown type and 5 for a value that is not available.
struct EnvDeleter {
    void operator()(ZSenvKsm* env) const { ZSdeleteEnvKsm(env); }
};
using Env = std::unique_ptr<ZSenvKsm, EnvDeleter>;

Env makeEnv() {
    Env env(ZScreateEnvKsm());
    EXPECT_NE(env, nullptr);
    return env;
}

std::int64_t slotOf(ZSenvKsm* env) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(env)); }

int noProgress(pZSenvKsm, int, void*) { return 0; }
void noError(pZSenvKsm, void*, int, const char*) {}

TEST(CallableEnvironment, NullArgumentsGiveStatusThree) {
    Env env = makeEnv();
    int count = 0;
    int value = 0;
    double values[1];
    EXPECT_EQ(ZSdeleteEnvKsm(nullptr), 3);
    EXPECT_EQ(ZSexecuteScriptKsm(nullptr, "QUIT"), 3);
    EXPECT_EQ(ZSexecuteScriptKsm(env.get(), nullptr), 3);
    EXPECT_EQ(ZSopenLogFileKsm(nullptr, "log.txt"), 3);
    EXPECT_EQ(ZSopenLogFileKsm(env.get(), nullptr), 3);
    EXPECT_EQ(ZScloseLogFileKsm(nullptr), 3);
    EXPECT_EQ(ZSsetCallbackSolverKsm(nullptr, noProgress, nullptr), 3);
    EXPECT_EQ(ZSsetCallbackErrorKsm(nullptr, noError, nullptr), 3);
    EXPECT_EQ(ZSgetCallbackInfoKsm(nullptr, 0, &value), 3);
    EXPECT_EQ(ZSgetCallbackVarPrimalKsm(nullptr, "X", values), 3);
    EXPECT_EQ(ZSsetPointerKsm(nullptr, values, &count), 3);
    EXPECT_EQ(ZSsetPointerKsm(env.get(), values, nullptr), 3);
    EXPECT_EQ(ZSclearPointersKsm(nullptr), 3);
    EXPECT_EQ(ZSsetAutoTakeKsm(nullptr, 0), 3);
}

TEST(CallableEnvironment, CallbackInfoOfANewEnvironment) {
    Env env = makeEnv();
    struct Case {
        int type;
        int status;
    };
    // Ints start at 0, types 9 and 10 at 0.0, types 11 and 12 are undefined (1e40).
    for (const Case c : {Case{0, 0}, Case{6, 0}, Case{8, 0}, Case{9, 0}, Case{10, 0}, Case{11, 5},
                         Case{12, 5}, Case{13, 4}, Case{-1, 4}}) {
        // Starts at a value that no successful query gives here, so an unwanted write on failure
        // would show.
        double out = -7.0;  // large enough for either kind
        EXPECT_EQ(ZSgetCallbackInfoKsm(env.get(), c.type, &out), c.status) << "type " << c.type;
        if (c.status != 0) {
            EXPECT_EQ(out, -7.0) << "nothing written for type " << c.type;
        } else if (c.type >= 9) {
            EXPECT_EQ(out, 0.0);
        } else {
            // An int query fills only the first bytes of `out` and leaves the rest of -7.0 in
            // place. The result must therefore be taken out as an int and not compared as a
            // double.
            int written = -1;
            std::memcpy(&written, &out, sizeof written);
            EXPECT_EQ(written, 0);
        }
    }
    // The null check comes before the type is looked at: with a valid output, 11 would give 5, and
    // -1 and 13 would give 4.
    for (int type : {-1, 0, 11, 13}) EXPECT_EQ(ZSgetCallbackInfoKsm(env.get(), type, nullptr), 3);
}

TEST(CallableEnvironment, PointerNumbersCountFromOneAndRestartAfterClear) {
    Env env = makeEnv();
    double a[2] = {1.0, 2.0}, b[2] = {3.0, 4.0}, c[2] = {5.0, 6.0};
    int count = 0;
    ASSERT_EQ(ZSsetPointerKsm(env.get(), a, &count), 0);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(ZSsetPointerKsm(env.get(), b, &count), 0);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(ZSsetPointerKsm(env.get(), c, &count), 0);
    EXPECT_EQ(count, 3);

    std::int64_t slot = slotOf(env.get());
    double got[2] = {};
    // The third address is read through its number, which shows that the count handed back is also
    // the number to use later.
    std::int32_t k = 3, n = 2;
    EXPECT_EQ(GETPTRVALS(&slot, &k, &n, got), 0);
    EXPECT_EQ(got[0], 5.0);
    EXPECT_EQ(got[1], 6.0);

    ASSERT_EQ(ZSclearPointersKsm(env.get()), 0);
    ASSERT_EQ(ZSsetPointerKsm(env.get(), b, &count), 0);
    EXPECT_EQ(count, 1);
    // After the clear, number 1 stands for `b`. Getting 3.0 and not 1.0 shows that the old first
    // entry is gone.
    k = 1;
    EXPECT_EQ(GETPTRVALS(&slot, &k, &n, got), 0);
    EXPECT_EQ(got[0], 3.0);
}

TEST(CallableEnvironment, LogFileStatuses) {
    const auto dir = std::filesystem::temp_directory_path() / "kesmo_callable_env_test";
    std::filesystem::create_directories(dir);
    const std::string log = (dir / "run.log").string();
    Env env = makeEnv();

    // The folder "missing" is never created, so the file cannot be opened. The failure must leave
    // no log marked as open and no channel set.
    EXPECT_EQ(ZSopenLogFileKsm(env.get(), (dir / "missing" / "run.log").string().c_str()), 2);
    EXPECT_EQ(env->logOpen, 0);
    EXPECT_EQ(env->state->SCREENCHANNEL, 0u);

    ASSERT_EQ(ZSopenLogFileKsm(env.get(), log.c_str()), 0);
    EXPECT_EQ(env->logOpen, 1);
    EXPECT_NE(env->state->SCREENCHANNEL, 0u);
    // With a log open, current output goes to the log's channel. Both fields go back to 0 when it
    // closes.
    EXPECT_EQ(env->state->CUROUTPUT, env->state->SCREENCHANNEL);

    // A null path first closes the open log.
    EXPECT_EQ(ZSopenLogFileKsm(env.get(), nullptr), 3);
    EXPECT_EQ(env->logOpen, 0);
    EXPECT_EQ(env->state->SCREENCHANNEL, 0u);
    EXPECT_EQ(env->state->CUROUTPUT, 0u);
    EXPECT_EQ(ZScloseLogFileKsm(env.get()), 0);

    // Reopening replaces the log; deleting the environment closes it.
    ASSERT_EQ(ZSopenLogFileKsm(env.get(), log.c_str()), 0);
    ASSERT_EQ(ZSopenLogFileKsm(env.get(), log.c_str()), 0);
    EXPECT_EQ(env->logOpen, 1);
    // The environment goes before the folder does, so the log is closed by the time its file is
    // removed.
    env.reset();
    std::filesystem::remove_all(dir);
}

TEST(CallableEnvironment, AutoTakeSwitch) {
    Env env = makeEnv();
    EXPECT_EQ(env->state->NOAUTOTAKE, 0);
    EXPECT_EQ(ZSsetAutoTakeKsm(env.get(), 0), 0);
    // The engine's switch has the opposite sense: passing 0 turns the start-up file off and makes
    // NOAUTOTAKE positive.
    EXPECT_GT(env->state->NOAUTOTAKE, 0);
    EXPECT_EQ(ZSsetAutoTakeKsm(env.get(), 1), 0);
    EXPECT_EQ(env->state->NOAUTOTAKE, 0);
}

TEST(CallableEnvironment, PrimalQueryWithoutASessionHasNoValues) {
    Env env = makeEnv();
    double values[4] = {};
    // The name and the buffer are valid, so 5 comes from the lack of a session and not from an
    // argument check.
    EXPECT_EQ(ZSgetCallbackVarPrimalKsm(env.get(), "X", values), 5);
}

}  // namespace
