// Stochastic programs in the solver library: the scenario tree of discrete and sampled
// stages, the deterministic equivalent, and the scenario results of a solve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

// The tolerance is absolute, so it is equally strict for a probability of 0.2 and an objective of
// -70. Scenario counts, return codes and statuses are compared exactly.
constexpr double kTol = 1e-6;

// Buy x at 1 before the demand d is known, sell y <= min(x, d) at 2: min x - 2y.
ModelText newsvendor() {
    // Column 0 is x and column 1 is y. Rows carry their right-hand side inside the expression: the
    // letter compares the whole expression with zero, so y <= x is written as y - x with 'L'.
    ModelText m(2);
    m.objective(m.list().term(1, 0, true).term(-2, 1));
    m.row(m.list().term(1, 1, true).term(-1, 0), 'L');
    // The demand enters as an instruction that pushes stochastic parameter 0, which gives y - d <=
    // 0. The index must agree with the one used when the outcomes or the distribution are
    // attached.
    m.row(m.list().term(1, 1, true).op(ZS_OP_PUSHRNDV, 0).op(ZS_OP_MINUS), 'L');
    return m;
}

// Fits models with two variables, two rows and one random parameter, since the arrays have those
// lengths. The ASSERT macros return from this helper only: after a failure the test is marked
// failed, but the calling test carries on.
void declareTwoStages(ZSmodel model) {
    ASSERT_EQ(ZSsetNumStages(model, 2), 0);
    // x is decided in stage 0 and y in stage 1. The row y <= x also belongs to stage 1, because it
    // contains y, and the demand becomes known in stage 1.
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
    // One block of one parameter with three outcomes. The probabilities sum to 1, and each outcome
    // becomes one scenario, in the order given here.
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
    // Sales are min(100, d) for the demands 50, 100 and 150.
    const double sold[] = {50, 100, 100};
    for (std::int32_t k = 0; k < 3; ++k) {
        double x[2] = {0, 0}, obj = 0, p = 0, d = 0;
        ASSERT_EQ(ZSgetScenarioPrimalSolution(s.model, k, x, &obj), 0);
        ASSERT_EQ(ZSgetStocParOutcomes(s.model, k, &d, &p), 0);
        // x is a stage 0 decision, so it has to be the same in every scenario. A different value
        // here would mean the order had been chosen with knowledge of the demand.
        EXPECT_NEAR(x[0], 100, kTol);
        EXPECT_NEAR(x[1], sold[k], kTol);
        EXPECT_NEAR(p, probs[k], kTol);
        EXPECT_NEAR(d, demand[k], kTol);
        // The scenario costs are 0, -100 and -100. Weighted by 0.3, 0.5 and 0.2 they give the
        // expected -70 checked above.
        EXPECT_NEAR(obj, 100 - 2 * sold[k], kTol);
    }
    // The model itself answers with scenario 1 and the expected objective.
    double x[2] = {0, 0}, obj = 0;
    ASSERT_EQ(ZSgetPrimalSolution(s.model, x), 0);
    ASSERT_EQ(ZSgetObjective(s.model, &obj), 0);
    // Scenario 1 has index 0, where 50 units are sold. Its own cost would be 0, so the -70 on the
    // next line shows that the objective is the expectation and not that of the scenario whose
    // values are returned.
    EXPECT_NEAR(x[1], 50, kTol);
    EXPECT_NEAR(obj, -70, kTol);
    // Scenario indices run from 0 to 2, so 3 is the first one outside the range.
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
    // The equivalent comes back as a model handle of its own, which is measured and solved like an
    // ordinary model and deleted separately from the session's model.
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
    // Scenario 1 is the second outcome, with a demand of 30. With that demand known the best order
    // is 30, and the cost is 30 - 2 * 30 = -30.
    ZSmodel one = ZSgetScenarioModel(s.model, 1, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(ZSoptimize(one, 0, &status), 0);
    ASSERT_EQ(ZSgetObjective(one, &obj), 0);
    EXPECT_NEAR(obj, -30, kTol);  // knowing the demand of 30
    ZSdeleteModel(&one);
}

TEST(StochasticSolve, SampledStageIsSeededAndEquiprobable) {
    // Each call builds a new session and model, so the seed is the only thing that differs between
    // runs. EXPECT is used because ASSERT cannot return from a lambda that yields a value.
    auto solveWith = [](std::int32_t seed) {
        Session s;
        EXPECT_EQ(newsvendor().load(s.model), 0);
        declareTwoStages(s.model);
        const double args[] = {100, 20};
        EXPECT_EQ(ZSaddParamDistIndep(s.model, 0, ZS_DIST_NORMAL, 2, args), 0);
        // One size per stage: nothing is drawn in stage 0 and five values in stage 1, which makes
        // five scenarios of probability 1/5.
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
    // The draws are compared exactly, without a tolerance: the same seed has to reproduce the
    // sample to the last bit. For the other seed a single differing draw is enough.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(StochasticSolve, ThreeStagesMultiplyTheOutcomes) {
    // Stock carried over: x0 bought in stage 0, x1 in stage 1 after demand d1, sales s1, s2.
    // min x0 + x1 - 2 s1 - 2 s2; s1 <= x0, s1 <= d1, s2 <= x0 - s1 + x1, s2 <= d2.
    Session s;
    // Columns 0 to 3 are x0, x1, s1 and s2. The third row is the stock balance with all terms on
    // the left: s2 - x0 + s1 - x1 <= 0.
    ModelText m(4);
    m.objective(m.list().term(1, 0, true).term(1, 1).term(-2, 2).term(-2, 3));
    m.row(m.list().term(1, 2, true).term(-1, 0), 'L');
    m.row(m.list().term(1, 2, true).op(ZS_OP_PUSHRNDV, 0).op(ZS_OP_MINUS), 'L');
    m.row(m.list().term(1, 3, true).term(-1, 0).term(1, 2).term(-1, 1), 'L');
    m.row(m.list().term(1, 3, true).op(ZS_OP_PUSHRNDV, 1).op(ZS_OP_MINUS), 'L');
    ASSERT_EQ(m.load(s.model), 0);
    ASSERT_EQ(ZSsetNumStages(s.model, 3), 0);
    // x1 and s1 share stage 1, so both may depend on d1 but not on d2. The rows holding s2 wait
    // for stage 2, where d2 is known.
    const std::int32_t vstages[] = {0, 1, 1, 2}, cstages[] = {1, 1, 2, 2}, pstages[] = {1, 2};
    ASSERT_EQ(ZSloadVariableStages(s.model, vstages), 0);
    ASSERT_EQ(ZSloadConstraintStages(s.model, cstages), 0);
    ASSERT_EQ(ZSloadStocParData(s.model, 2, pstages), 0);
    const std::int32_t p0[] = {0}, p1[] = {1};
    const double half[] = {0.5, 0.5}, d1[] = {2, 6}, d2[] = {4, 8};
    // The demands are given as two separate blocks, so their outcomes combine freely: 2 * 2 = 4
    // scenarios of probability 0.25.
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
    // Only the first sale is checked because the purchase is not unique: x0 = 6 and x0 = 10 both
    // reach a profit of 8. Holding back a unit of s1 would lose 2 now to gain 2 * 0.5 = 1 later.
    EXPECT_NEAR(x[2], 2, kTol);  // the first scenario sells its demand of 2
}

}  // namespace

namespace {

// Buy x before two demands are known, sell y <= min(x, d0, d1) after.
zstest::ModelText twoDemands() {
    // Each demand has a row of its own, so both random parameters are used by the model.
    zstest::ModelText m(2);
    m.objective(m.list().term(1, 0, true).term(-2, 1));
    m.row(m.list().term(1, 1, true).term(-1, 0), 'L');
    m.row(m.list().term(1, 1, true).op(ZS_OP_PUSHRNDV, 0).op(ZS_OP_MINUS), 'L');
    m.row(m.list().term(1, 1, true).op(ZS_OP_PUSHRNDV, 1).op(ZS_OP_MINUS), 'L');
    return m;
}

// The rank of a value is the number of values strictly below it, so {3, 1, 2} becomes {2, 0, 1}
// and equal values share the lowest rank. Each value is compared with the whole vector, which is
// affordable for 400 draws.
std::vector<double> ranks(const std::vector<double>& v) {
    std::vector<double> r(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        r[i] = static_cast<double>(std::count_if(v.begin(), v.end(), [&](double x) { return x < v[i]; }));
    return r;
}

// The factor 1/n of the covariance and the variances cancels, so plain sums are enough. Both
// vectors must have the same length, and a constant vector gives 0/0, which is NaN.
double pearson(const std::vector<double>& a, const std::vector<double>& b) {
    const double n = static_cast<double>(a.size());
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
    double sab = 0, saa = 0, sbb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return sab / std::sqrt(saa * sbb);
}

// d0[k] and d1[k] belong to the same scenario k, and that pairing is what the correlation tests
// measure. Both vectors stay empty when rc is not 0.
struct Draws {
    std::int32_t rc = 0;
    std::vector<double> d0, d1;
};

// The sampled demands of 400 scenarios, with the correlations given.
Draws correlatedDraws(std::int32_t type, const std::vector<double>& coefficients) {
    constexpr std::int32_t n = 400;
    zstest::Session s;
    EXPECT_EQ(twoDemands().load(s.model), 0);
    EXPECT_EQ(ZSsetNumStages(s.model, 2), 0);
    const std::int32_t vstages[] = {0, 1}, cstages[] = {1, 1, 1}, pstages[] = {1, 1};
    EXPECT_EQ(ZSloadVariableStages(s.model, vstages), 0);
    EXPECT_EQ(ZSloadConstraintStages(s.model, cstages), 0);
    EXPECT_EQ(ZSloadStocParData(s.model, 2, pstages), 0);
    const double normal[] = {100, 20}, uniform[] = {50, 150};
    EXPECT_EQ(ZSaddParamDistIndep(s.model, 0, ZS_DIST_NORMAL, 2, normal), 0);
    EXPECT_EQ(ZSaddParamDistIndep(s.model, 1, ZS_DIST_UNIFORM, 2, uniform), 0);
    const std::int32_t sizes[] = {0, n};
    EXPECT_EQ(ZSloadSampleSizes(s.model, sizes), 0);
    Draws d;
    // Without coefficients no matrix is loaded and the type is not used: this gives the
    // uncorrelated sample the other runs are compared with.
    if (!coefficients.empty()) {
        const std::int32_t first[] = {0}, second[] = {1};
        d.rc = ZSloadCorrelationMatrix(s.model, type, 1, first, second, coefficients.data());
        // The code is handed back and not checked here, so that a test can expect a refusal.
        if (d.rc != 0) return d;
    }
    std::int32_t status = 0;
    d.rc = ZSsolveSP(s.model, &status);
    if (d.rc != 0) return d;
    for (std::int32_t k = 0; k < n; ++k) {
        double out[2] = {0, 0}, p = 0;
        EXPECT_EQ(ZSgetStocParOutcomes(s.model, k, out, &p), 0);
        d.d0.push_back(out[0]);
        d.d1.push_back(out[1]);
    }
    return d;
}

TEST(StochasticSolve, CorrelatedParametersFollowTheirCoefficientWithTheirOwnDraws) {
    // No run sets a seed, so the exact comparison of samples below relies on every new model
    // starting from the same one.
    const Draws plain = correlatedDraws(0, {});
    ASSERT_EQ(plain.rc, 0);
    struct Case {
        std::int32_t type;
        double coefficient;
    };
    // Spearman and Kendall targets are met in ranks, Pearson in the values.
    for (const Case c : {Case{2, 0.8}, Case{2, -0.6}, Case{1, 0.5}, Case{0, 0.7}}) {
        const Draws d = correlatedDraws(c.type, {c.coefficient});
        ASSERT_EQ(d.rc, 0) << c.type;
        // Spearman's coefficient is Pearson's taken on ranks. This value stands for type 2, while
        // types 0 and 1 replace it below.
        double got = pearson(ranks(d.d0), ranks(d.d1));
        if (c.type == 0) got = pearson(d.d0, d.d1);
        if (c.type == 1) {
            // Kendall's coefficient adds 1 for a pair of scenarios in which both demands move the
            // same way and subtracts 1 otherwise, then divides by the number of pairs, 400 * 399 /
            // 2 = 79800.
            double concordant = 0, pairs = 0;
            for (std::size_t i = 0; i < d.d0.size(); ++i)
                for (std::size_t j = i + 1; j < d.d0.size(); ++j, ++pairs)
                    concordant += ((d.d0[i] - d.d0[j]) * (d.d1[i] - d.d1[j]) > 0) ? 1 : -1;
            got = concordant / pairs;
        }
        EXPECT_NEAR(got, c.coefficient, 0.06) << c.type << " " << c.coefficient;
        // Only the pairing changes: each parameter keeps its own sample.
        std::vector<double> a = d.d0, b = plain.d0, e = d.d1, f = plain.d1;
        // Sorting removes the pairing and leaves the bare sample, which must equal the
        // uncorrelated one exactly.
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        std::sort(e.begin(), e.end());
        std::sort(f.begin(), f.end());
        EXPECT_EQ(a, b);
        EXPECT_EQ(e, f);
    }
}

TEST(StochasticSolve, ACorrelationMatrixThatIsNotPositiveDefiniteIsRefused) {
    // A coefficient of 1 gives the matrix [[1, 1], [1, 1]], whose determinant is 0: it is
    // semi-definite but not definite.
    EXPECT_EQ(correlatedDraws(0, {1.0}).rc, ZS_ERR_INVALID_ARGUMENT);
}

}  // namespace

// The measures of a newsvendor buying at 1 and selling at `price`, each computed here in
// closed form: alone, a scenario orders its demand; the expected cost of ordering q,
// f(q) = q - price * E[min(q, d)], is piecewise linear with its breaks at the demands.
struct MeasureCase {
    // The closed forms need a price above 1, since otherwise ordering the known demand would not
    // pay. The two vectors run in parallel and the probabilities sum to 1.
    double price;
    std::vector<double> probs, demand;
};

class StochasticMeasures : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(StochasticMeasures, MatchTheScenariosSolvedByHand) {
    const MeasureCase& c = GetParam();
    const auto cost = [&](double q) {
        double sold = 0;
        for (std::size_t k = 0; k < c.demand.size(); ++k) sold += c.probs[k] * std::min(q, c.demand[k]);
        return q - c.price * sold;
    };
    // A piecewise linear cost has its minimum at a break, so it is enough to try 0 and each
    // demand. In the first case the costs at 50, 100 and 150 are -50, -70 and -50, so rp is -70.
    double ws = 0, mean = 0, rp = cost(0);
    for (std::size_t k = 0; k < c.demand.size(); ++k) {
        ws += c.probs[k] * (1 - c.price) * c.demand[k];
        mean += c.probs[k] * c.demand[k];
        rp = std::min(rp, cost(c.demand[k]));
    }
    // ev is the cost if the demand were exactly its mean, and eev the expected cost when the order
    // planned for that mean meets the real demands. With price 3 and demands 50 and 150 the mean
    // is 100, ev is -200 and eev is 100 - 3 * 75 = -125.
    const double ev = (1 - c.price) * mean, eev = cost(mean);

    Session s;
    ModelText m(2);
    m.objective(m.list().term(1, 0, true).term(-c.price, 1));
    m.row(m.list().term(1, 1, true).term(-1, 0), 'L');
    m.row(m.list().term(1, 1, true).op(ZS_OP_PUSHRNDV, 0).op(ZS_OP_MINUS), 'L');
    ASSERT_EQ(m.load(s.model), 0);
    declareTwoStages(s.model);
    const std::int32_t params[] = {0};
    ASSERT_EQ(ZSaddDiscreteBlocks(s.model, 1, params, static_cast<std::int32_t>(c.probs.size()),
                                  c.probs.data(), c.demand.data(), nullptr, nullptr),
              0);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveSP(s.model, &status), 0);
    const auto item = [&](std::int32_t code) {
        // Starts as NaN so that a value which is never written fails the comparisons below, as NaN
        // is not near anything.
        double v = std::nan("");
        EXPECT_EQ(ZSgetStocInfo(s.model, code, 0, &v), 0) << code;
        return v;
    };
    EXPECT_NEAR(item(ZS_SINFO_EXPECTED_OBJ), rp, kTol);
    EXPECT_NEAR(item(ZS_SINFO_WAIT_AND_SEE), ws, kTol);
    // With price 3 and demands 50 and 150, rp is -150 and ws is -200, so knowing the demand is
    // worth 50. Ordering for the mean costs eev - rp = 25 more than the best order.
    EXPECT_NEAR(item(ZS_SINFO_EVPI), rp - ws, kTol);
    EXPECT_NEAR(item(ZS_SINFO_MEAN_VALUE), ev, kTol);
    EXPECT_NEAR(item(ZS_SINFO_MEAN_POLICY), eev, kTol);
    EXPECT_NEAR(item(ZS_SINFO_EVMU), eev - rp, kTol);
}

INSTANTIATE_TEST_SUITE_P(Newsvendors, StochasticMeasures,
                         ::testing::Values(MeasureCase{2, {0.3, 0.4, 0.3}, {50, 100, 150}},
                                           MeasureCase{3, {0.5, 0.5}, {50, 150}},
                                           MeasureCase{1.5, {0.2, 0.5, 0.3}, {20, 60, 90}},
                                           MeasureCase{4, {0.1, 0.6, 0.3}, {10, 40, 200}}));

TEST(StochasticSolve, MeasuresNeedASolve) {
    Session s;
    ASSERT_EQ(newsvendor().load(s.model), 0);
    declareTwoStages(s.model);
    double v = 0;
    // The stages are declared but nothing has been solved, so the request is answered with an
    // error code and not with a number.
    EXPECT_EQ(ZSgetStocInfo(s.model, ZS_SINFO_WAIT_AND_SEE, 0, &v), ZS_ERR_NO_SOLUTION);
}

TEST(StochasticSolve, AnInfeasibleProgramNamesTheScenarioInfeasibleOnItsOwn) {
    // Sales must reach the demand, from an order of at most 120: only demand 150 fails.
    Session s;
    ModelText m(2);
    m.objective(m.list().term(1, 0, true).term(-2, 1));
    m.row(m.list().term(1, 1, true).term(-1, 0), 'L');
    m.row(m.list().term(1, 1, true).op(ZS_OP_PUSHRNDV, 0).op(ZS_OP_MINUS), 'G');
    // The limit x <= 120 contains only x and therefore belongs to stage 0, which is why the last
    // entry of cstages is 0.
    m.row(m.list().term(1, 0, true).num(120).op(ZS_OP_MINUS), 'L');
    ASSERT_EQ(m.load(s.model), 0);
    ASSERT_EQ(ZSsetNumStages(s.model, 2), 0);
    const std::int32_t vstages[] = {0, 1}, cstages[] = {1, 1, 0}, pstages[] = {1};
    ASSERT_EQ(ZSloadVariableStages(s.model, vstages), 0);
    ASSERT_EQ(ZSloadConstraintStages(s.model, cstages), 0);
    ASSERT_EQ(ZSloadStocParData(s.model, 1, pstages), 0);
    const std::int32_t params[] = {0};
    // Demand 150 stands in the middle, so the expected index 1 can be mistaken neither for the
    // first nor for the last scenario.
    const double probs[] = {0.3, 0.4, 0.3}, demand[] = {50, 150, 100};
    ASSERT_EQ(ZSaddDiscreteBlocks(s.model, 1, params, 3, probs, demand, nullptr, nullptr), 0);
    std::int32_t status = 0;
    // The return code is left unchecked, as the outcome is read from the stochastic status and the
    // failed scenario below.
    ZSsolveSP(s.model, &status);
    double st = 0, failed = 0;
    ASSERT_EQ(ZSgetStocInfo(s.model, ZS_SINFO_STATUS, 0, &st), 0);
    EXPECT_EQ(st, ZS_STATUS_INFEASIBLE);
    ASSERT_EQ(ZSgetStocInfo(s.model, ZS_SINFO_FAILED_SCENARIO, 0, &failed), 0);
    EXPECT_EQ(failed, 1);
}
