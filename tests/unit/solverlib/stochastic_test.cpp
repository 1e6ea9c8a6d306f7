// Stochastic programs in the solver library: the scenario tree of discrete and sampled
// stages, the deterministic equivalent, and the scenario results of a solve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

constexpr double kTol = 1e-6;

// Buy x at 1 before the demand d is known, sell y <= min(x, d) at 2: min x - 2y.
ModelText newsvendor() {
    ModelText m(2);
    m.objective(m.list().term(1, 0, true).term(-2, 1));
    m.row(m.list().term(1, 1, true).term(-1, 0), 'L');
    m.row(m.list().term(1, 1, true).op(ZS_OP_PUSHRNDV, 0).op(ZS_OP_MINUS), 'L');
    return m;
}

void declareTwoStages(ZSmodel model) {
    ASSERT_EQ(ZSsetNumStages(model, 2), 0);
    const std::int32_t vstages[] = {0, 1}, cstages[] = {1, 1}, pstages[] = {1};
    ASSERT_EQ(ZSloadVariableStages(model, vstages), 0);
    ASSERT_EQ(ZSloadConstraintStages(model, cstages), 0);
    ASSERT_EQ(ZSloadStocParData(model, 1, pstages), 0);
}

TEST(StochasticSolve, DiscreteDemandGivesTheExpectedValueOptimum) {
    Session s;
    ASSERT_EQ(newsvendor().load(s.model), 0);
    declareTwoStages(s.model);
    const std::int32_t params[] = {0};
    const double probs[] = {0.3, 0.5, 0.2}, demand[] = {50, 100, 150};
    ASSERT_EQ(ZSaddDiscreteBlocks(s.model, 1, params, 3, probs, demand, nullptr, nullptr), 0);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveSP(s.model, &status), 0);
    EXPECT_TRUE(status == ZS_STATUS_OPTIMAL || status == ZS_STATUS_BASIC_OPTIMAL);
    double count = 0, expected = 0;
    ASSERT_EQ(ZSgetStocInfo(s.model, ZS_SINFO_NUM_SCENARIOS, 0, &count), 0);
    ASSERT_EQ(ZSgetStocInfo(s.model, ZS_SINFO_EXPECTED_OBJ, 0, &expected), 0);
    EXPECT_EQ(count, 3);
    // Critical ratio 1/2: order the median demand, 100; profit 2 * 85 - 100.
    EXPECT_NEAR(expected, -70, kTol);
    const double sold[] = {50, 100, 100};
    for (std::int32_t k = 0; k < 3; ++k) {
        double x[2] = {0, 0}, obj = 0, p = 0, d = 0;
        ASSERT_EQ(ZSgetScenarioPrimalSolution(s.model, k, x, &obj), 0);
        ASSERT_EQ(ZSgetStocParOutcomes(s.model, k, &d, &p), 0);
        EXPECT_NEAR(x[0], 100, kTol);
        EXPECT_NEAR(x[1], sold[k], kTol);
        EXPECT_NEAR(p, probs[k], kTol);
        EXPECT_NEAR(d, demand[k], kTol);
        EXPECT_NEAR(obj, 100 - 2 * sold[k], kTol);
    }
    // The model itself answers with scenario 1 and the expected objective.
    double x[2] = {0, 0}, obj = 0;
    ASSERT_EQ(ZSgetPrimalSolution(s.model, x), 0);
    ASSERT_EQ(ZSgetObjective(s.model, &obj), 0);
    EXPECT_NEAR(x[1], 50, kTol);
    EXPECT_NEAR(obj, -70, kTol);
    EXPECT_EQ(ZSgetScenarioPrimalSolution(s.model, 3, x, &obj), ZS_ERR_INVALID_INDEX);
}

TEST(StochasticSolve, DeterministicEquivalentHasOneCopyPerNode) {
    Session s;
    ASSERT_EQ(newsvendor().load(s.model), 0);
    declareTwoStages(s.model);
    const std::int32_t params[] = {0};
    const double probs[] = {0.5, 0.5}, demand[] = {10, 30};
    ASSERT_EQ(ZSaddDiscreteBlocks(s.model, 1, params, 2, probs, demand, nullptr, nullptr), 0);
    std::int32_t rc = 0;
    ZSmodel de = ZSgetDeteqModel(s.model, 2, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_NE(de, 0u);
    std::int32_t nvars = 0, ncons = 0;
    ASSERT_EQ(ZSgetDimensions(de, &nvars, &ncons, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr),
              0);
    // x once, y and both rows per demand outcome.
    EXPECT_EQ(nvars, 3);
    EXPECT_EQ(ncons, 4);
    std::int32_t status = 0;
    ASSERT_EQ(ZSoptimize(de, 0, &status), 0);
    double obj = 0;
    ASSERT_EQ(ZSgetObjective(de, &obj), 0);
    // Order 30: -30 + 0.5 * 2 * (10 + 30) = 10; order 10: -10 + 20 = 10 as well.
    EXPECT_NEAR(obj, -10, kTol);
    ZSdeleteModel(&de);
    ZSmodel one = ZSgetScenarioModel(s.model, 1, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(ZSoptimize(one, 0, &status), 0);
    ASSERT_EQ(ZSgetObjective(one, &obj), 0);
    EXPECT_NEAR(obj, -30, kTol);  // knowing the demand of 30
    ZSdeleteModel(&one);
}

TEST(StochasticSolve, SampledStageIsSeededAndEquiprobable) {
    auto solveWith = [](std::int32_t seed) {
        Session s;
        EXPECT_EQ(newsvendor().load(s.model), 0);
        declareTwoStages(s.model);
        const double args[] = {100, 20};
        EXPECT_EQ(ZSaddParamDistIndep(s.model, 0, ZS_DIST_NORMAL, 2, args), 0);
        const std::int32_t sizes[] = {0, 5};
        EXPECT_EQ(ZSloadSampleSizes(s.model, sizes), 0);
        EXPECT_EQ(ZSsetModelStocIntParameter(s.model, ZS_SPARAM_SEED, seed), 0);
        std::int32_t status = 0;
        EXPECT_EQ(ZSsolveSP(s.model, &status), 0);
        std::vector<double> d(5);
        for (std::int32_t k = 0; k < 5; ++k) {
            double p = 0;
            EXPECT_EQ(ZSgetStocParOutcomes(s.model, k, &d[static_cast<std::size_t>(k)], &p), 0);
            EXPECT_NEAR(p, 0.2, kTol);
        }
        return d;
    };
    const std::vector<double> a = solveWith(7), b = solveWith(7), c = solveWith(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(StochasticSolve, ThreeStagesMultiplyTheOutcomes) {
    // Stock carried over: x0 bought in stage 0, x1 in stage 1 after demand d1, sales s1, s2.
    // min x0 + x1 - 2 s1 - 2 s2; s1 <= x0, s1 <= d1, s2 <= x0 - s1 + x1, s2 <= d2.
    Session s;
    ModelText m(4);
    m.objective(m.list().term(1, 0, true).term(1, 1).term(-2, 2).term(-2, 3));
    m.row(m.list().term(1, 2, true).term(-1, 0), 'L');
    m.row(m.list().term(1, 2, true).op(ZS_OP_PUSHRNDV, 0).op(ZS_OP_MINUS), 'L');
    m.row(m.list().term(1, 3, true).term(-1, 0).term(1, 2).term(-1, 1), 'L');
    m.row(m.list().term(1, 3, true).op(ZS_OP_PUSHRNDV, 1).op(ZS_OP_MINUS), 'L');
    ASSERT_EQ(m.load(s.model), 0);
    ASSERT_EQ(ZSsetNumStages(s.model, 3), 0);
    const std::int32_t vstages[] = {0, 1, 1, 2}, cstages[] = {1, 1, 2, 2}, pstages[] = {1, 2};
    ASSERT_EQ(ZSloadVariableStages(s.model, vstages), 0);
    ASSERT_EQ(ZSloadConstraintStages(s.model, cstages), 0);
    ASSERT_EQ(ZSloadStocParData(s.model, 2, pstages), 0);
    const std::int32_t p0[] = {0}, p1[] = {1};
    const double half[] = {0.5, 0.5}, d1[] = {2, 6}, d2[] = {4, 8};
    ASSERT_EQ(ZSaddDiscreteBlocks(s.model, 1, p0, 2, half, d1, nullptr, nullptr), 0);
    ASSERT_EQ(ZSaddDiscreteBlocks(s.model, 1, p1, 2, half, d2, nullptr, nullptr), 0);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveSP(s.model, &status), 0);
    double count = 0, expected = 0;
    ASSERT_EQ(ZSgetStocInfo(s.model, ZS_SINFO_NUM_SCENARIOS, 0, &count), 0);
    ASSERT_EQ(ZSgetStocInfo(s.model, ZS_SINFO_EXPECTED_OBJ, 0, &expected), 0);
    EXPECT_EQ(count, 4);
    // Selling now or later pays the same, so s1 = min(x0, d1); stock for stage 2 is worth
    // buying up to 4 (sold for sure) and leftover stock is free, which makes the profit of a
    // scenario min(x0, d1) + 4: at best 0.5 * (2 + 6) + 4 = 8 with x0 >= 6.
    EXPECT_NEAR(expected, -8, kTol);
    double x[4] = {0, 0, 0, 0}, obj = 0;
    ASSERT_EQ(ZSgetScenarioPrimalSolution(s.model, 0, x, &obj), 0);
    EXPECT_NEAR(x[2], 2, kTol);  // the first scenario sells its demand of 2
}

}  // namespace
