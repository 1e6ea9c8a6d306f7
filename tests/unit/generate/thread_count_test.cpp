/*
 * Checks how GETNUMTHREADS turns the session's thread option into a team size, and how
 * limitThreadOption and SessionTeam apply it. Option -1 reads OMP_NUM_THREADS and clamps it to 1
 * through 32, 0 takes OpenMP's own maximum, and other values are raised to at least 1. Expected
 * counts pass through upToCores(), so they fit the machine the tests run on.
 */
#include "engine/generate/thread_count.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

// Sets or removes OMP_NUM_THREADS for one test and puts the old value back.
class ThreadEnvironment {
public:
    ThreadEnvironment() {
        // Copied into a string, because the pointer from getenv need not survive a later setenv.
        if (const char* old = std::getenv("OMP_NUM_THREADS")) saved_ = old;
    }
    ~ThreadEnvironment() {
        // A variable that was not set is put back by removing it, which is not the same as giving
        // it an empty value.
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

std::int32_t cores() { return omp_get_num_procs(); }
std::int32_t upToCores(std::int32_t n) { return std::min(n, cores()); }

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
    // Leading blanks are skipped and reading stops at the first character that is no digit: "  8"
    // gives 8 and "5x" gives 5, while "abc" yields no number and ends at 1. The 14-digit value is
    // clamped to 32, but the 16-digit one ends at 1.
    for (const Case& c : {Case{"64", 32}, Case{"32", 32}, Case{"0", 1}, Case{"abc", 1},
                          Case{nullptr, 1}, Case{"  8", 8}, Case{"31", 31}, Case{"5x", 5},
                          Case{"-4", 1}, Case{"1234567890123456", 1},
                          Case{"99999999999999", 32}}) {
        env.set(c.value);
        EXPECT_EQ(threadsFor(-1), upToCores(c.expected)) << (c.value ? c.value : "(unset)");
    }
}

TEST(ThreadCount, ExplicitOptionAtLeastOneAtMostTheCores) {
    struct Case {
        std::int32_t option, expected;
    };
    for (const Case& c : {Case{100, 100}, Case{2147483647, 2147483647}, Case{-5, 1}, Case{1, 1},
                          Case{2, 2}}) {
        EXPECT_EQ(threadsFor(c.option), upToCores(c.expected)) << c.option;
    }
    EXPECT_EQ(threadsFor(0), upToCores(omp_get_max_threads()));
}

TEST(ThreadCount, AnOptionBeyondTheMachineIsSetToItsCores) {
    auto state = std::make_unique<KSMTYPE>();
    for (std::int32_t option : {2147483647, 100000000}) {
        state->OPTIONCOPIES.NTHRDS = option;
        // The option is held in two places, OPTIONCOPIES and PARAMIVAL, and both must be lowered
        // together.
        state->PARAMIVAL[125] = option;
        limitThreadOption(state.get());
        EXPECT_EQ(state->OPTIONCOPIES.NTHRDS, cores()) << option;
        EXPECT_EQ(state->PARAMIVAL[125], cores()) << option;
    }
    // Within the machine, and the special values, stay as they are.
    for (std::int32_t option : {0, -1, 1}) {
        state->OPTIONCOPIES.NTHRDS = option;
        limitThreadOption(state.get());
        EXPECT_EQ(state->OPTIONCOPIES.NTHRDS, option);
    }
}

TEST(ThreadCount, FollowsTheOptionOnEveryCall) {
    auto state = std::make_unique<KSMTYPE>();
    state->OPTIONCOPIES.NTHRDS = 3;
    EXPECT_EQ(GETNUMTHREADS(state.get()), upToCores(3));
    state->OPTIONCOPIES.NTHRDS = 7;
    // The same state is asked twice, so a count remembered from the first call would show here.
    // With three processors or fewer both results are alike.
    EXPECT_EQ(GETNUMTHREADS(state.get()), upToCores(7));
}

}  // namespace

// Regions that name no count take the session's while a generation runs, and the count
// before comes back after it.
TEST(ThreadCount, SessionTeamSetsTheDefaultTeamForItsLife) {
    const int before = omp_get_max_threads();
    for (std::int32_t option : {1, 2, 0}) {
        auto state = std::make_unique<KSMTYPE>();
        state->OPTIONCOPIES.NTHRDS = option;
        const std::int32_t expected = GETNUMTHREADS(state.get());
        {
            // The inner block ends the team's life before the last check, which needs the
            // destructor to have put the old maximum back.
            const SessionTeam team(state.get());
            EXPECT_EQ(omp_get_max_threads(), expected) << option;
            int size = 0;
#pragma omp parallel
            {
#pragma omp single
                size = omp_get_num_threads();
            }
            EXPECT_EQ(size, expected) << option;
            // The option 0 still means every thread, not the count set above.
            EXPECT_EQ(GETNUMTHREADS(state.get()), expected) << option;
        }
        EXPECT_EQ(omp_get_max_threads(), before) << option;
    }
}
