// Chance-constrained programs in the solver library, checked against the optimum found by
// enumerating which scenarios may be violated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

constexpr double kTol = 1e-6;

// Products j = 0..n-1 ordered at cost[j] must cover their demands in every scenario but
// those the joint set lets go: min sum cost[j] q[j], q[j] - d[j] >= 0 held jointly with
// probability `level`.
struct ChanceCase {
    std::vector<double> cost;
    std::vector<double> probs;
    std::vector<double> demand;  // scenario by scenario, one value per product
    double level;
};

// Every set of scenarios whose probability stays within 1 - level may go uncovered; the
// others fix each order at their largest demand.
double enumerated(const ChanceCase& c) {
    const std::size_t n = c.cost.size(), s = c.probs.size();
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t mask = 0; mask < (std::size_t{1} << s); ++mask) {
        double lost = 0;
        for (std::size_t k = 0; k < s; ++k)
            if ((mask >> k) & 1U) lost += c.probs[k];
        if (lost > 1 - c.level + 1e-12) continue;
        double total = 0;
        for (std::size_t j = 0; j < n; ++j) {
            double q = 0;
            for (std::size_t k = 0; k < s; ++k)
                if (((mask >> k) & 1U) == 0) q = std::max(q, c.demand[k * n + j]);
            total += c.cost[j] * q;
        }
        best = std::min(best, total);
    }
    return best;
}

class ChanceConstrained : public ::testing::TestWithParam<ChanceCase> {};

TEST_P(ChanceConstrained, SolvesToTheEnumeratedOptimum) {
    const ChanceCase& c = GetParam();
    const auto n = static_cast<std::int32_t>(c.cost.size());
    const auto s = static_cast<std::int32_t>(c.probs.size());
    Session session;
    ModelText m(n);
    {
        auto obj = m.list();
        for (std::int32_t j = 0; j < n; ++j) obj.term(c.cost[static_cast<std::size_t>(j)], j, j == 0);
        m.objective(obj);
    }
    for (std::int32_t j = 0; j < n; ++j)
        m.row(m.list().term(1, j, true).op(ZS_OP_PUSHRNDV, j).op(ZS_OP_MINUS), 'G');
    ASSERT_EQ(m.load(session.model), 0);
    ASSERT_EQ(ZSsetNumStages(session.model, 1), 0);
    const std::vector<std::int32_t> zeros(static_cast<std::size_t>(n), 0);
    ASSERT_EQ(ZSloadVariableStages(session.model, zeros.data()), 0);
    ASSERT_EQ(ZSloadConstraintStages(session.model, zeros.data()), 0);
    ASSERT_EQ(ZSloadStocParData(session.model, n, zeros.data()), 0);
    std::vector<std::int32_t> params(static_cast<std::size_t>(n));
    for (std::int32_t j = 0; j < n; ++j) params[static_cast<std::size_t>(j)] = j;
    ASSERT_EQ(ZSaddDiscreteBlocks(session.model, n, params.data(), s, c.probs.data(), c.demand.data(),
                                  nullptr, nullptr),
              0);
    ASSERT_EQ(ZSaddChanceConstraint(session.model, 'G', c.level, 0, n, params.data()), 0);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveSP(session.model, &status), 0);
    EXPECT_TRUE(status == ZS_STATUS_OPTIMAL || status == ZS_STATUS_BASIC_OPTIMAL) << status;
    double objective = 0;
    ASSERT_EQ(ZSgetObjective(session.model, &objective), 0);
    EXPECT_NEAR(objective, enumerated(c), kTol);
    // The scenarios the solution leaves uncovered stay within the set's allowance.
    double lost = 0;
    for (std::int32_t k = 0; k < s; ++k) {
        double violation = 0;
        ASSERT_EQ(ZSgetStocCCPInfo(session.model, ZS_SINFO_CCP_VIOLATION, k, 0, &violation), 0);
        if (violation > 0) lost += c.probs[static_cast<std::size_t>(k)];
    }
    EXPECT_LE(lost, 1 - c.level + kTol);
}

INSTANTIATE_TEST_SUITE_P(
    ServiceLevels, ChanceConstrained,
    ::testing::Values(
        // A newsvendor at 90%: the two rarest high demands may go unmet.
        ChanceCase{{1}, {0.05, 0.05, 0.3, 0.3, 0.3}, {200, 150, 100, 80, 50}, 0.9},
        ChanceCase{{1}, {0.1, 0.2, 0.3, 0.4}, {40, 30, 20, 10}, 0.75},
        // Two products held jointly: which scenario to give up depends on both demands.
        ChanceCase{{1, 2}, {0.1, 0.1, 0.2, 0.6}, {90, 10, 20, 60, 50, 50, 30, 30}, 0.8},
        ChanceCase{{3, 1}, {0.15, 0.15, 0.1, 0.6}, {90, 10, 20, 60, 50, 50, 30, 30}, 0.7}));

TEST(ChanceConstrainedSolve, ANonlinearRowGoesToTheNonlinearBranchAndBound) {
    // min q with q^2 >= d in 75% of the scenarios: d = 16 (p 0.25) may go unmet, so
    // q^2 covers 9: q = 3.
    Session session;
    ModelText m(1);
    m.upper[0] = 10;
    m.objective(m.list().term(1, 0, true));
    m.row(m.list().var(0).op(ZS_OP_SQR).op(ZS_OP_PUSHRNDV, 0).op(ZS_OP_MINUS), 'G');
    ASSERT_EQ(m.load(session.model), 0);
    ASSERT_EQ(ZSsetNumStages(session.model, 1), 0);
    const std::int32_t zero[] = {0};
    ASSERT_EQ(ZSloadStocParData(session.model, 1, zero), 0);
    const double probs[] = {0.25, 0.25, 0.5}, values[] = {16, 9, 4};
    ASSERT_EQ(ZSaddDiscreteBlocks(session.model, 1, zero, 3, probs, values, nullptr, nullptr), 0);
    ASSERT_EQ(ZSaddChanceConstraint(session.model, 'G', 0.75, 0, 1, zero), 0);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveSP(session.model, &status), 0);
    double q = 0;
    ASSERT_EQ(ZSgetPrimalSolution(session.model, &q), 0);
    EXPECT_NEAR(q, 3, 1e-5);
}

// A '<=' set: products j, at most `cap` each, earn price[j] per unit and must leave their
// joint demand rows q[j] - d[j] >= 0 violated with probability 1 - level or more; a row
// counts as violated when it misses by the margin.
struct AtMostCase {
    std::vector<double> price;
    std::vector<double> probs;
    std::vector<double> demand;  // scenario by scenario, one value per product
    double level, cap;
};

constexpr double kMargin = 1e-5;

// Every choice of one product (or none) to fall short in each scenario whose failing
// scenarios weigh 1 - level or more: each product stays below its smallest demand chosen.
double enumerated(const AtMostCase& c) {
    const std::size_t n = c.price.size(), s = c.probs.size();
    double best = -std::numeric_limits<double>::infinity();
    std::vector<std::size_t> pick(s, 0);  // 0 none, j + 1 product j
    for (;;) {
        double failed = 0;
        std::vector<double> q(n, c.cap);
        for (std::size_t k = 0; k < s; ++k) {
            if (pick[k] == 0) continue;
            failed += c.probs[k];
            q[pick[k] - 1] = std::min(q[pick[k] - 1], c.demand[k * n + pick[k] - 1] - kMargin);
        }
        if (failed >= 1 - c.level - 1e-12 && *std::min_element(q.begin(), q.end()) >= 0) {
            double total = 0;
            for (std::size_t j = 0; j < n; ++j) total += c.price[j] * q[j];
            best = std::max(best, total);
        }
        std::size_t k = 0;
        while (k < s && ++pick[k] > n) pick[k++] = 0;
        if (k == s) break;
    }
    return best;
}

class AtMostChance : public ::testing::TestWithParam<AtMostCase> {};

TEST_P(AtMostChance, SolvesToTheEnumeratedOptimum) {
    const AtMostCase& c = GetParam();
    const auto n = static_cast<std::int32_t>(c.price.size());
    const auto s = static_cast<std::int32_t>(c.probs.size());
    Session session;
    ModelText m(n);
    for (std::int32_t j = 0; j < n; ++j) m.upper[static_cast<std::size_t>(j)] = c.cap;
    {
        auto obj = m.list();
        for (std::int32_t j = 0; j < n; ++j) obj.term(-c.price[static_cast<std::size_t>(j)], j, j == 0);
        m.objective(obj);
    }
    for (std::int32_t j = 0; j < n; ++j)
        m.row(m.list().term(1, j, true).op(ZS_OP_PUSHRNDV, j).op(ZS_OP_MINUS), 'G');
    ASSERT_EQ(m.load(session.model), 0);
    ASSERT_EQ(ZSsetNumStages(session.model, 1), 0);
    const std::vector<std::int32_t> zeros(static_cast<std::size_t>(n), 0);
    ASSERT_EQ(ZSloadStocParData(session.model, n, zeros.data()), 0);
    std::vector<std::int32_t> params(static_cast<std::size_t>(n));
    for (std::int32_t j = 0; j < n; ++j) params[static_cast<std::size_t>(j)] = j;
    ASSERT_EQ(ZSaddDiscreteBlocks(session.model, n, params.data(), s, c.probs.data(), c.demand.data(),
                                  nullptr, nullptr),
              0);
    ASSERT_EQ(ZSaddChanceConstraint(session.model, 'L', c.level, 0, n, params.data()), 0);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveSP(session.model, &status), 0);
    double objective = 0;
    ASSERT_EQ(ZSgetObjective(session.model, &objective), 0);
    EXPECT_NEAR(-objective, enumerated(c), kTol);
    // The scenarios the solution leaves violated weigh at least 1 - level.
    double failed = 0;
    for (std::int32_t k = 0; k < s; ++k) {
        double violation = 0;
        ASSERT_EQ(ZSgetStocCCPInfo(session.model, ZS_SINFO_CCP_VIOLATION, k, 0, &violation), 0);
        if (violation > 0) failed += c.probs[static_cast<std::size_t>(k)];
    }
    EXPECT_GE(failed, 1 - c.level - kTol);
}

INSTANTIATE_TEST_SUITE_P(
    ServiceCaps, AtMostChance,
    ::testing::Values(
        // One product: the demand must beat the stock in 35% of the scenarios.
        AtMostCase{{1}, {0.05, 0.05, 0.3, 0.3, 0.3}, {200, 150, 100, 80, 50}, 0.65, 500},
        // Two products: either may fall short in a scenario, the cheaper choice wins.
        AtMostCase{{1, 1}, {0.25, 0.25, 0.25, 0.25}, {10, 90, 50, 50, 90, 10, 60, 60}, 0.5, 100},
        AtMostCase{{3, 1}, {0.1, 0.2, 0.3, 0.4}, {90, 10, 20, 60, 50, 50, 30, 30}, 0.6, 100},
        // Level 1 asks for nothing: both products at their caps.
        AtMostCase{{2, 1}, {0.5, 0.5}, {10, 20, 30, 40}, 1.0, 100}));

TEST(ChanceConstrainedSolve, AnEqualityMissedOnEitherSideIsViolated) {
    // max q <= 10 with q = d (d 1 or 2) holding at most half the time: q = 10 misses both.
    Session session;
    ModelText m(1);
    m.upper[0] = 10;
    m.objective(m.list().term(-1, 0, true));
    m.row(m.list().term(1, 0, true).op(ZS_OP_PUSHRNDV, 0).op(ZS_OP_MINUS), 'E');
    ASSERT_EQ(m.load(session.model), 0);
    ASSERT_EQ(ZSsetNumStages(session.model, 1), 0);
    const std::int32_t zero[] = {0};
    ASSERT_EQ(ZSloadStocParData(session.model, 1, zero), 0);
    const double probs[] = {0.5, 0.5}, values[] = {1, 2};
    ASSERT_EQ(ZSaddDiscreteBlocks(session.model, 1, zero, 2, probs, values, nullptr, nullptr), 0);
    ASSERT_EQ(ZSaddChanceConstraint(session.model, 'L', 0.5, 0, 1, zero), 0);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveSP(session.model, &status), 0);
    double q = 0;
    ASSERT_EQ(ZSgetPrimalSolution(session.model, &q), 0);
    EXPECT_NEAR(q, 10, kTol);
    for (std::int32_t k = 0; k < 2; ++k) {
        double violation = 0;
        ASSERT_EQ(ZSgetStocCCPInfo(session.model, ZS_SINFO_CCP_VIOLATION, k, 0, &violation), 0);
        EXPECT_NEAR(violation, 10 - values[k], kTol);
    }
}

}  // namespace
