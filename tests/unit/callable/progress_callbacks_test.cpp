// A calling program's progress callback during a script, through the C interface (the
// callbacks are C code, progress_client.c): the incumbent of a MIP solve, the counts of the
// generated model, and a long generation stopped from the callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "callable/kesmo_callable.h"
#include "progress_client.h"

namespace {

// A knapsack over WATCH_ITEMS items, and its optimum by enumerating every subset.
struct Knapsack {
    double weight[WATCH_ITEMS] = {12, 7, 11, 8, 9, 6, 5, 14};
    double value[WATCH_ITEMS] = {24, 13, 23, 15, 16, 11, 9, 28};
    double capacity = 26;

    double optimum() const {
        double best = 0;
        for (unsigned mask = 0; mask < (1u << WATCH_ITEMS); ++mask) {
            double w = 0, v = 0;
            for (int k = 0; k < WATCH_ITEMS; ++k)
                if ((mask & (1u << k)) != 0) {
                    w += weight[k];
                    v += value[k];
                }
            if (w <= capacity) best = std::max(best, v);
        }
        return best;
    }

    std::string script() const {
        std::string w, v;
        for (int k = 0; k < WATCH_ITEMS; ++k) {
            w += " " + std::to_string(static_cast<int>(weight[k]));
            v += " " + std::to_string(static_cast<int>(value[k]));
        }
        return "SET TERSEO 2\nMODEL:\nSETS:\nITEM /1..8/: W, V, X;\nENDSETS\nDATA:\nW =" + w +
               ";\nV =" + v + ";\nENDDATA\nMAX = @SUM(ITEM: V * X);\n@SUM(ITEM: W * X) <= " +
               std::to_string(static_cast<int>(capacity)) +
               ";\n@FOR(ITEM: @BIN(X));\nEND\nGO\nQUIT\n";
    }
};

TEST(ProgressCallbacks, APrimalQueryDuringAMipSolveReadsTheIncumbent) {
    const Knapsack k;
    IncumbentWatch watch{};
    std::copy(std::begin(k.weight), std::end(k.weight), watch.weight);
    std::copy(std::begin(k.value), std::end(k.value), watch.value);
    watch.capacity = k.capacity;
    ASSERT_EQ(watchIncumbents(k.script().c_str(), &watch), 0);
    EXPECT_GT(watch.before, 0) << "before any incumbent the query has no values";
    EXPECT_GT(watch.found, 0) << "the incumbent is read during the solve";
    EXPECT_EQ(watch.unexpected, 0);
    EXPECT_EQ(watch.notIntegral, 0);
    EXPECT_EQ(watch.overweight, 0);
    EXPECT_EQ(watch.worse, 0);
    EXPECT_DOUBLE_EQ(watch.best, k.optimum());
    // The counts of the loaded model: 8 binaries, 8 coefficients in the row and 8 in the
    // objective, nothing nonlinear.
    EXPECT_EQ(watch.counts[ZS_KSM_INFO_INTEGER_VARIABLES], 8);
    EXPECT_EQ(watch.counts[ZS_KSM_INFO_NONZEROS], 16);
    EXPECT_EQ(watch.counts[ZS_KSM_INFO_NONLINEAR_CONSTRAINTS], 0);
}

TEST(ProgressCallbacks, TheNonlinearCountsOfTheLoadedModelArePosted) {
    // Nonlinear: the objective (in X) and R1 (in Y); R2 is linear.
    IncumbentWatch watch{};
    ASSERT_EQ(watchIncumbents("SET TERSEO 2\nMODEL:\nMIN = @EXP(X) - X + Y;\n"
                              "[R1] @EXP(Y) + X >= 2;\n[R2] X + Y <= 5;\nEND\nGO\nQUIT\n",
                              &watch),
              0);
    EXPECT_EQ(watch.found, 0) << "a continuous solve stores no incumbent";
    EXPECT_GT(watch.before, 0);
    EXPECT_EQ(watch.counts[ZS_KSM_INFO_NONLINEAR_CONSTRAINTS], 2);
    EXPECT_EQ(watch.counts[ZS_KSM_INFO_NONLINEAR_VARIABLES], 2);
    EXPECT_EQ(watch.counts[ZS_KSM_INFO_NONLINEAR_NONZEROS], 2);
    // Every entry: X and Y in R1, R2 and the objective.
    EXPECT_EQ(watch.counts[ZS_KSM_INFO_NONZEROS], 6);
    EXPECT_EQ(watch.counts[ZS_KSM_INFO_INTEGER_VARIABLES], 0);
}

TEST(ProgressCallbacks, ALongGenerationStopsWithinAFewRowsOfTheRequest) {
    // 20,000 rows, each generated and loaded: the callback runs once per row.
    const char* script =
        "SET TERSEO 2\nMODEL:\nSETS:\nI /1..20000/: A;\nENDSETS\nMIN = @SUM(I: A);\n"
        "@FOR(I(k) | k #GT# 1: A(k) + A(k - 1) >= k);\nEND\nGEN\nQUIT\n";
    // GEN lists the model: standard output is taken aside.
    testing::internal::CaptureStdout();
    StopRequest whole{};
    whole.stopAt = 1 << 30;
    const int wholeStatus = stopAfterCalls(script, &whole);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(wholeStatus, 0);
    ASSERT_GE(whole.calls, 20000) << "one callback per generated row at least";

    // Asked to stop halfway through, the run ends within a few calls, with the interrupt
    // message.
    StopRequest half{};
    half.stopAt = whole.calls / 2;
    testing::internal::CaptureStdout();
    const int halfStatus = stopAfterCalls(script, &half);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(halfStatus, 0);
    EXPECT_NE(out.find("A user interrupt occurred."), std::string::npos) << out;
    EXPECT_GE(half.calls, half.stopAt);
    EXPECT_LE(half.calls - half.stopAt, 5);
    EXPECT_EQ(half.lastError, 73);
}

TEST(ProgressCallbacks, AnLpHasNoObjectiveBoundToReport) {
    // A linear program's bound is a sentinel (-1e307 for a minimum): never a value.
    ValueWatch watch{};
    watch.type = ZS_KSM_INFO_OBJECTIVE_BOUND;
    testing::internal::CaptureStdout();
    const int status = watchValue("MODEL:\nMIN = X + 2 * Y;\nX + Y >= 2;\nX - Y <= 1;\nEND\nGO\nQUIT\n",
                                  &watch);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0);
    EXPECT_GT(watch.calls, 0);
    EXPECT_GT(watch.missing, 0);
    EXPECT_EQ(watch.found, 0);
    EXPECT_EQ(watch.other, 0);
}

}  // namespace
