// Solving LM(x, b) = a within bounds, and the step rule on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerics/inverse_and_rounding.h"
#include "numerics/log_mean_solver.h"

namespace {

// Mirrors the solver's mode argument, so a root can be put back into the function that was solved.
double logMean(std::int32_t mode, double x, double b) {
    return mode == 0 ? LOGMEAN(x, b) : LOGMEANINV(x, b);
}

TEST(RootBracket, SolvesBothMeansFromVariousStarts) {
    struct Case {
        std::int32_t mode;
        double a, b, low, high, start;
    };
    // The first three cases share one equation, LM(x, 1) = 2, with its root near 3.51, so starts
    // close by, far off and out of bounds must all lead there.
    for (const Case& c : std::vector<Case>{{0, 2, 1, 0.5, 100, 3},
                                           {0, 2, 1, 0.5, 100, 99},
                                           {0, 2, 1, 0.5, 100, -7},  // outside: the midpoint
                                           {0, 50, 80, 1, 1000, 10},
                                           {0, 1e-3, 2e-3, 1e-6, 1, 0.5},
                                           {1, 0.25, 2, 0.1, 50, 1},
                                           // flat: x four orders of magnitude below b
                                           {0, 60.3454, 737.312, 9.59751e-05, 0.00639007,
                                            0.00104712},
                                           {1, 0.01, 150, 1, 1e4, 9e3}}) {
        std::int32_t mode = c.mode;
        // The solver reads x as the start and overwrites it with the root, so x is set afresh for
        // each case.
        double a = c.a, b = c.b, low = c.low, high = c.high, x = c.start;
        ASSERT_EQ(ROOTBRACKET(&mode, &a, &b, &low, &high, &x), 0)
            << "mode " << c.mode << " a " << c.a << " start " << c.start;
        EXPECT_GE(x, c.low);
        EXPECT_LE(x, c.high);
        // The roots have no simple closed form, so the check is on how well x satisfies the
        // equation.
        EXPECT_LE(std::fabs(logMean(c.mode, x, c.b) - c.a), 1e-10)
            << "mode " << c.mode << " a " << c.a << " start " << c.start << " x " << x;
    }
}

TEST(RootBracket, RootAtTheStartOrTheLowerBound) {
    std::int32_t mode = 0;
    // The target is computed from x = 4, which is also the start, so the solver must return it
    // unchanged. The second target puts the root exactly on the lower bound, 2.
    double a = LOGMEAN(4, 1), b = 1, low = 2, high = 9, x = 4;
    EXPECT_EQ(ROOTBRACKET(&mode, &a, &b, &low, &high, &x), 0);
    EXPECT_EQ(x, 4);
    a = LOGMEAN(2, 1);
    x = 7;
    EXPECT_EQ(ROOTBRACKET(&mode, &a, &b, &low, &high, &x), 0);
    EXPECT_EQ(x, 2);
}

TEST(RootBracket, NoRootWithinTheBoundsLeavesXAlone) {
    std::int32_t mode = 0;
    // LM(x, 1) stays below 5 on [1.5, 3].
    double a = 5, b = 1, low = 1.5, high = 3, x = 2.5;
    EXPECT_EQ(ROOTBRACKET(&mode, &a, &b, &low, &high, &x), ROOT_NO_CONVERGENCE);
    EXPECT_EQ(x, 2.5);
    // Crossed bounds leave an empty interval, reported like a missing root and with x again
    // untouched.
    double emptyLow = 3, emptyHigh = 1;
    EXPECT_EQ(ROOTBRACKET(&mode, &a, &b, &emptyLow, &emptyHigh, &x), ROOT_NO_CONVERGENCE);
    EXPECT_EQ(x, 2.5);
}

// Drives ROOTSTEP on f(x) = x^2 - target from two starting points.
struct Search {
    double target;
    double points[3] = {};
    double residuals[3] = {};
    double steps[3] = {};
    // Slots 0 and 1 hold the side of the root for the matching points; slot 3 carries the stop
    // signal from ROOTSTEP.
    std::int32_t state[4] = {};
    // Each search owns its work record; sharing one would mix the histories of interleaved
    // searches.
    RootStepWork work{};

    // Keeps point, residual and side in agreement. For target 2, x = 1 gives residual -1 and state
    // 1; a positive residual gives state -1.
    void set(int slot, double x) {
        points[slot] = x;
        residuals[slot] = x * x - target;
        state[slot] = residuals[slot] > 0 ? -1 : 1;
    }
    // One step; false once stopped.
    bool step() {
        ROOTSTEP(points, residuals, steps, state, &work);
        // The stop is tested before evaluating again. Otherwise ROOTSTEP has left the next trial
        // in points[0], whose residual and side must be refreshed before the next call.
        if (state[3] == ROOTSTEP_STOP) return false;
        set(0, points[0]);
        return true;
    }
};

TEST(RootStep, SearchesRunSideBySideWithTheirOwnRecords) {
    Search two{2.0}, five{5.0};
    two.set(0, 1.0);
    // Both starting points lie on the same side of the root (1 and 1.44 are below 2, and 9 and
    // 8.41 above 5), so neither search begins with a bracket.
    two.set(1, 1.2);
    five.set(0, 3.0);
    five.set(1, 2.9);
    bool runningTwo = true, runningFive = true;
    // The cap of 200 rounds keeps a search that never stops from hanging the test; the flags
    // checked afterwards then fail.
    for (int i = 0; i < 200 && (runningTwo || runningFive); ++i) {
        if (runningTwo) runningTwo = two.step();
        if (runningFive) runningFive = five.step();
    }
    EXPECT_FALSE(runningTwo);
    EXPECT_FALSE(runningFive);
    EXPECT_NEAR(two.points[0], std::sqrt(2.0), 1e-13);
    EXPECT_NEAR(five.points[0], std::sqrt(5.0), 1e-13);
}

}  // namespace
