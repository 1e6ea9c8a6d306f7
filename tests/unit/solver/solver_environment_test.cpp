/*
 * Checks how solver codes become status names, how the environment handle lives and dies, what the
 * solve callback posts, and when the progress log writes. The fixture gives each test a new state
 * and an empty captured output, and the tests plant values in that state and read back what the
 * calls leave there. No model is solved, so progress figures are set by hand. The callback tests
 * and the log tests share the PROGRESSWORDS and PROGRESSVALUES arrays.
 */
#include "engine/solver/solver_environment.h"
#include "engine/solver/solve_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/console_state.h"
#include "common/test_host.h"

namespace {

TEST(StatusNames, AreTenCharactersRightAligned) {
    // Names are padded on the left to ten characters: OPTIMAL gets three blanks, INFEASIBLE fills
    // the field. Codes 0 and 12 share the name UNKNOWN.
    const std::pair<std::int32_t, std::string> named[] = {
        {0, "   UNKNOWN"}, {1, "   OPTIMAL"}, {3, "INFEASIBLE"}, {6, "  INFORUNB"},
        {8, " LOCAL_OPT"}, {9, "LCL_INFEAS"}, {12, "   UNKNOWN"}, {14, "    LOADED"}};
    for (const auto& [code, name] : named) EXPECT_EQ(STATUSNAMES(code), name);
    // The range goes one past both ends of 0 to 14, so the fallback name must keep the column
    // width too.
    for (std::int32_t code = -1; code <= 15; ++code) EXPECT_EQ(STATUSNAMES(code).size(), 10u);
    EXPECT_EQ(STATUSNAMES(15), "   UNKNOWN");
}

class SolverEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        state = consolestate::make();
        state->BOUNDLIMIT = 1e307;
        testhost::clear();
    }
    // Also runs after a test that has deleted the environment or never made one; a second deletion
    // then just returns 0.
    void TearDown() override { DELETEZUMRA(state.get()); }
    std::unique_ptr<KSMTYPE> state;
};

TEST_F(SolverEnvironment, CreatingTwiceLeavesOneEnvironmentAndNoModel) {
    ASSERT_EQ(CREATEZUMRA(state.get()), 1);
    const std::int64_t first = state->ZSENVHANDLE;
    EXPECT_NE(first, 0);
    // A planted number, no real model: the second creation must reset it to zero, or the state
    // would keep a model handle from the earlier environment.
    state->ZSMODELHANDLE = 42;
    ASSERT_EQ(CREATEZUMRA(state.get()), 1);
    EXPECT_NE(state->ZSENVHANDLE, 0);
    EXPECT_EQ(state->ZSMODELHANDLE, 0);
    EXPECT_EQ(DELETEZUMRA(state.get()), 1);
    EXPECT_EQ(state->ZSENVHANDLE, 0);
}

TEST_F(SolverEnvironment, DeletingWithoutAnEnvironmentChangesNothing) {
    EXPECT_EQ(DELETEZUMRA(state.get()), 0);
    EXPECT_EQ(state->ZSENVHANDLE, 0);
}

TEST_F(SolverEnvironment, AnEmptyModelIsFeasibleWithoutAskingTheLibrary) {
    // No environment has been created, so the 5 must follow from the zero counts alone. It goes to
    // both SOLSTATUS and the progress word.
    state->NUMROWS = state->NUMVARS = 0;
    EXPECT_EQ(READSOLVESTATUS(state.get()), 0);
    EXPECT_EQ(state->SOLSTATUS, 5);
    EXPECT_EQ(state->PROGRESSWORDS[1], 5);
}

TEST_F(SolverEnvironment, TheCallbackStopsOnAWinnerOrTheFrontEndsRequest) {
    struct Case {
        std::int32_t stop, request, result;
    };
    state->SOLVECLASS = 4;
    // Either field alone is enough to stop, and a stop value of 2 works like 1; just the row with
    // both at zero lets the solve go on.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, -1}, Case{0, 1, -1}, Case{2, 0, -1}}) {
        state->SOLVESTOP = c.stop;
        state->PROGRESSWORDS[6] = c.request;
        EXPECT_EQ(SOLVECALLBACK(0, 1, state.get()), c.result) << c.stop << c.request;
    }
}

TEST_F(SolverEnvironment, AStatusOutsideTheKnownCodesIsPostedAsUnknown) {
    state->SOLVECLASS = 4;
    state->MODELCLASS = 7;
    // 40 lies outside 0 to 14, so the callback replaces it with 12, which prints as UNKNOWN, and
    // copies the two class fields into words 3 and 15.
    state->PROGRESSWORDS[1] = 40;
    SOLVECALLBACK(0, 1, state.get());
    EXPECT_EQ(state->PROGRESSWORDS[1], 12);
    EXPECT_EQ(state->PROGRESSWORDS[3], 4);
    EXPECT_EQ(state->PROGRESSWORDS[15], 7);
    // A continuous solve has no bound, best objective, steps or nodes.
    EXPECT_EQ(state->PROGRESSWORDS[5], -1);
    // The missing bound shows as the BOUNDLIMIT set in SetUp.
    EXPECT_EQ(state->PROGRESSVALUES[3], 1e307);
}

TEST_F(SolverEnvironment, SolutionStatusesThatCarryASolution) {
    for (std::int32_t code = 0; code <= 14; ++code) {
        state->SOLSTATUS = code;
        // 5 belongs here because an empty model gets that status; 8, the local optimum, counts as
        // a solution as well.
        const bool ok = code == 1 || code == 4 || code == 5 || code == 8 || code == 10;
        EXPECT_EQ(SOLUTIONSTATUSOK(state.get()) != 0, ok) << code;
    }
}

}  // namespace

namespace {

// The progress log without waiting: the last line is made to lie ten seconds back.
TEST_F(SolverEnvironment, TheProgressLogWritesEveryTenSecondsAndOnceAtTheEnd) {
    state->OPTIONCOPIES.STAWIN = 0;
    RESETSOLVEINFO(state.get());
    state->SOLVECLASS = 4;
    state->PROGRESSWORDS[1] = 1;
    state->PROGRESSWORDS[4] = 12;
    state->PROGRESSVALUES[1] = 0;
    state->PROGRESSVALUES[2] = 42.5;
    const std::int32_t during = 0, last = 1;
    STATUSREPORT(state.get(), &during);
    EXPECT_EQ(testhost::output(), "");
    // Moving the stored time back replaces a real wait; the same call that was silent before now
    // writes the heading and a line.
    state->STATUSLOGAT -= 10;
    STATUSREPORT(state.get(), &during);
    EXPECT_EQ(testhost::output(),
              "\n      Iters     Status     Objective        Suminf\n"
              "         12    OPTIMAL        42.500         0.000\n");
    testhost::clear();
    state->PROGRESSWORDS[4] = 30;
    // The final report doesn't wait for the interval. The repeated call adds nothing, and the
    // heading is not written again.
    STATUSREPORT(state.get(), &last);
    STATUSREPORT(state.get(), &last);
    EXPECT_EQ(testhost::output(), "         30    OPTIMAL        42.500         0.000\n\n");
    // With the status window on, or before the first iteration, nothing is logged.
    for (const auto& [window, iterations] : {std::pair{1, 30}, std::pair{0, 0}}) {
        testhost::clear();
        // Without this reset the silence could come from the closing line already written above,
        // not from the window or the iteration count.
        RESETSOLVEINFO(state.get());
        state->OPTIONCOPIES.STAWIN = window;
        state->PROGRESSWORDS[4] = iterations;
        STATUSREPORT(state.get(), &last);
        EXPECT_EQ(testhost::output(), "");
    }
}

}  // namespace
