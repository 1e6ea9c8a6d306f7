// Successive best integer solutions: each differs on the binary columns from all found before,
// the model's own rows stay as loaded, and running out of solutions reads as infeasible.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

constexpr double kTol = 1e-6;

// max 10a + 7b + 5c + 2d  s.t.  4a + 3b + 2c + 2d <= 7, all binary.
// Best: {a,b} 17, then {a,c} 15, then {b,c,d} 14.
ModelText knapsack() {
    ModelText m(4, 0.0, 1.0);
    m.vartype = {'B', 'B', 'B', 'B'};
    m.objective(m.list().term(10, 0, true).term(7, 1).term(5, 2).term(2, 3), ZS_MAX);
    m.row(m.list().term(4, 0, true).term(3, 1).term(2, 2).term(2, 3).num(7).op(ZS_OP_MINUS), 'L');
    return m;
}

double mipObjective(ZSmodel model) {
    double obj = 0;
    EXPECT_EQ(ZSgetInfo(model, ZS_DINFO_MIP_OBJ, &obj), ZS_OK);
    return obj;
}

std::int32_t rowCount(ZSmodel model) {
    std::int32_t n = 0, m = 0;
    EXPECT_EQ(ZSgetDimensions(model, &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr),
              ZS_OK);
    return m;
}

TEST(NextBest, KnapsackGivesItsSolutionsInOrderOfObjective) {
    Session s;
    ASSERT_EQ(knapsack().load(s.model), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
    ASSERT_EQ(status, ZS_STATUS_OPTIMAL);
    EXPECT_NEAR(mipObjective(s.model), 17.0, kTol);

    const struct {
        double objective;
        std::vector<double> x;
    } expected[] = {{15.0, {1, 0, 1, 0}}, {14.0, {0, 1, 1, 1}}};
    for (const auto& e : expected) {
        ASSERT_EQ(ZSgetNextBestMIPSol(s.model, &status), ZS_OK);
        EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
        EXPECT_NEAR(mipObjective(s.model), e.objective, kTol);
        std::vector<double> x(4);
        ASSERT_EQ(ZSgetMIPSolution(s.model, x.data()), ZS_OK);
        for (std::size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], e.x[j], kTol) << j;
        // Only the model's own row: the exclusions are not rows of the model.
        EXPECT_EQ(rowCount(s.model), 1);
        std::vector<double> slacks(2, -99.0);
        ASSERT_EQ(ZSgetMIPSlacks(s.model, slacks.data()), ZS_OK);
        EXPECT_NEAR(slacks[0], 7.0 - (4 * x[0] + 3 * x[1] + 2 * x[2] + 2 * x[3]), kTol);
        EXPECT_EQ(slacks[1], -99.0);
    }
}

TEST(NextBest, ANewSolveStartsTheExclusionsAfresh) {
    Session s;
    ASSERT_EQ(knapsack().load(s.model), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
    ASSERT_EQ(ZSgetNextBestMIPSol(s.model, &status), ZS_OK);
    ASSERT_EQ(ZSgetNextBestMIPSol(s.model, &status), ZS_OK);
    EXPECT_NEAR(mipObjective(s.model), 14.0, kTol);
    ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
    EXPECT_NEAR(mipObjective(s.model), 17.0, kTol);
    ASSERT_EQ(ZSgetNextBestMIPSol(s.model, &status), ZS_OK);
    EXPECT_NEAR(mipObjective(s.model), 15.0, kTol);
}

TEST(NextBest, RunningOutOfSolutionsIsInfeasibleAndStaysSo) {
    // min x + 2y  s.t.  x + y = 1: two solutions.
    Session s;
    ModelText m(2, 0.0, 1.0);
    m.vartype = {'B', 'B'};
    m.objective(m.list().term(1, 0, true).term(2, 1));
    m.row(m.list().term(1, 0, true).term(1, 1).num(1).op(ZS_OP_MINUS), 'E');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
    EXPECT_NEAR(mipObjective(s.model), 1.0, kTol);
    ASSERT_EQ(ZSgetNextBestMIPSol(s.model, &status), ZS_OK);
    EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
    EXPECT_NEAR(mipObjective(s.model), 2.0, kTol);
    for (int call = 0; call < 2; ++call) {
        status = 0;
        ASSERT_EQ(ZSgetNextBestMIPSol(s.model, &status), ZS_OK);
        EXPECT_EQ(status, ZS_STATUS_INFEASIBLE);
        std::int32_t infoStatus = 0;
        ASSERT_EQ(ZSgetInfo(s.model, ZS_IINFO_MIP_STATUS, &infoStatus), ZS_OK);
        EXPECT_EQ(infoStatus, ZS_STATUS_INFEASIBLE);
    }
    EXPECT_EQ(rowCount(s.model), 1);
}

// max x + 2y, x + y <= 4, x integer in [0, 5], y binary: (3, 1) first; the next solution
// has the other binary pattern, with x optimised again: (4, 0); then there is none.
TEST(NextBest, GeneralIntegersAreOptimisedAgainUnderEachBinaryPattern) {
    Session s;
    ModelText m(2, 0.0, 5.0);
    m.vartype = {'I', 'B'};
    m.upper[1] = 1.0;
    m.objective(m.list().term(1, 0, true).term(2, 1), ZS_MAX);
    m.row(m.list().term(1, 0, true).term(1, 1).num(4).op(ZS_OP_MINUS), 'L');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
    EXPECT_NEAR(mipObjective(s.model), 5.0, kTol);
    ASSERT_EQ(ZSgetNextBestMIPSol(s.model, &status), ZS_OK);
    EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
    EXPECT_NEAR(mipObjective(s.model), 4.0, kTol);
    std::vector<double> x(2);
    ASSERT_EQ(ZSgetMIPSolution(s.model, x.data()), ZS_OK);
    EXPECT_NEAR(x[0], 4.0, kTol);
    EXPECT_NEAR(x[1], 0.0, kTol);
    ASSERT_EQ(ZSgetNextBestMIPSol(s.model, &status), ZS_OK);
    EXPECT_EQ(status, ZS_STATUS_INFEASIBLE);
}

TEST(NextBest, RefusesWhatItCannotDoSoundly) {
    std::int32_t status = 0;
    {
        // Nothing solved yet.
        Session s;
        ASSERT_EQ(knapsack().load(s.model), ZS_OK);
        EXPECT_EQ(ZSgetNextBestMIPSol(s.model, &status), ZS_ERR_NO_SOLUTION);
    }
    {
        Session s;
        EXPECT_EQ(ZSgetNextBestMIPSol(s.model, &status), ZS_ERR_NOT_LOADED);
    }
}

}  // namespace
