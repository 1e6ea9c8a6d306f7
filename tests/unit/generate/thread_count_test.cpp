#include "engine/generate/thread_count.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

// Sets or removes OMP_NUM_THREADS for one test and puts the old value back.
class ThreadEnvironment {
public:
    ThreadEnvironment() {
        if (const char* old = std::getenv("OMP_NUM_THREADS")) saved_ = old;
    }
    ~ThreadEnvironment() {
        if (saved_) setenv("OMP_NUM_THREADS", saved_->c_str(), 1);
        else unsetenv("OMP_NUM_THREADS");
    }
    void set(const char* value) {
        if (value) setenv("OMP_NUM_THREADS", value, 1);
        else unsetenv("OMP_NUM_THREADS");
    }

private:
    std::optional<std::string> saved_;
};

std::int32_t threadsFor(std::int32_t option) {
    auto state = std::make_unique<KSMTYPE>();
    state->OPTIONCOPIES.NTHRDS = option;
    return GETNUMTHREADS(state.get());
}

TEST(ThreadCount, EnvironmentVariableClampedTo1Through32) {
    struct Case {
        const char* value;
        std::int32_t expected;
    };
    ThreadEnvironment env;
    for (const Case& c : {Case{"64", 32}, Case{"32", 32}, Case{"0", 1}, Case{"abc", 1},
                          Case{nullptr, 1}, Case{"  8", 8}, Case{"31", 31}, Case{"5x", 5},
                          Case{"-4", 1}, Case{"1234567890123456", 1},
                          Case{"99999999999999", 32}}) {
        env.set(c.value);
        EXPECT_EQ(threadsFor(-1), c.expected) << (c.value ? c.value : "(unset)");
    }
}

TEST(ThreadCount, ExplicitOptionAtLeastOneWithoutUpperLimit) {
    struct Case {
        std::int32_t option, expected;
    };
    for (const Case& c : {Case{100, 100}, Case{-5, 1}, Case{1, 1}, Case{2, 2}}) {
        EXPECT_EQ(threadsFor(c.option), c.expected) << c.option;
    }
    EXPECT_EQ(threadsFor(0), omp_get_max_threads());
}

TEST(ThreadCount, FollowsTheOptionOnEveryCall) {
    auto state = std::make_unique<KSMTYPE>();
    state->OPTIONCOPIES.NTHRDS = 3;
    EXPECT_EQ(GETNUMTHREADS(state.get()), 3);
    state->OPTIONCOPIES.NTHRDS = 7;
    EXPECT_EQ(GETNUMTHREADS(state.get()), 7);
}

}  // namespace
