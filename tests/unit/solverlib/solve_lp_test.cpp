// Linear and convex quadratic programs solved through the C interface, checked against
// values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

// Absolute tolerance for the linear tests, whose answers are small exact numbers; the quadratic
// tests below use looser literals of 1e-5 and 1e-4.
constexpr double kTol = 1e-6;

// max 3x + 5y + z  s.t.  x <= 4;  2y <= 12;  3x + 2y + 3z <= 18;  x, y, z >= 0.
// Optimum x = 2, y = 6, z = 0, objective 36; duals 0, 1.5, 1; reduced cost of z -2.
ModelText plantModel(std::int32_t sense) {
    ModelText m(3);
    const double s = sense == ZS_MAX ? 1.0 : -1.0;  // the minimised form negates the objective
    // Expressions are postfix, and the true flag marks the first term of a sum. For ZS_MIN the
    // coefficients become -3, -5, -1, so the optimum keeps its point and its objective is -36.
    m.objective(m.list().term(3 * s, 0, true).term(5 * s, 1).term(1 * s, 2), sense);
    // The right-hand side sits inside the row's expression: x 4 minus with type 'L' reads x - 4 <=
    // 0. Duals, slacks and ranges still refer to the 4 as a right-hand side.
    m.row(m.list().term(1, 0, true).num(4).op(ZS_OP_MINUS), 'L');
    m.row(m.list().term(2, 1, true).num(12).op(ZS_OP_MINUS), 'L');
    m.row(m.list().term(3, 0, true).term(2, 1).term(3, 2).num(18).op(ZS_OP_MINUS), 'L');
    return m;
}

struct MethodCase {
    std::int32_t method;
    std::int32_t sense;
};

class LinearMethods : public ::testing::TestWithParam<MethodCase> {};

TEST_P(LinearMethods, SolvesThePlantModelWithItsDualValues) {
    const MethodCase c = GetParam();
    Session s;
    ASSERT_EQ(plantModel(c.sense).load(s.model), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSoptimize(s.model, c.method, &status), ZS_OK);
    // Both codes count as solved, since one body runs for simplex, barrier and the free choice of
    // method.
    EXPECT_TRUE(status == ZS_STATUS_OPTIMAL || status == ZS_STATUS_BASIC_OPTIMAL) << status;
    std::int32_t infoStatus = 0;
    ASSERT_EQ(ZSgetInfo(s.model, ZS_IINFO_MODEL_STATUS, &infoStatus), ZS_OK);
    EXPECT_EQ(infoStatus, status);

    // The objective, duals and reduced costs turn their sign with the sense; the point and the
    // slacks do not.
    const double sign = c.sense == ZS_MAX ? 1.0 : -1.0;
    double obj = 0;
    ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_POBJ, &obj), ZS_OK);
    EXPECT_NEAR(obj, 36.0 * sign, kTol);

    std::vector<double> x(3), dual(3), slack(3), rc(3);
    ASSERT_EQ(ZSgetPrimalSolution(s.model, x.data()), ZS_OK);
    ASSERT_EQ(ZSgetDualSolution(s.model, dual.data()), ZS_OK);
    ASSERT_EQ(ZSgetSlacks(s.model, slack.data()), ZS_OK);
    ASSERT_EQ(ZSgetReducedCosts(s.model, rc.data()), ZS_OK);
    // Slacks are 4 - 2, 12 - 12 and 18 - 6 - 12. The duals price x at 3 * 1 = 3 and y at 2 * 1.5 +
    // 2 * 1 = 5, and leave z at 1 - 3 * 1 = -2. They also reproduce the objective: 12 * 1.5 + 18 *
    // 1 = 36.
    const double ex[] = {2, 6, 0};
    const double edual[] = {0, 1.5, 1};  // d objective / d right-hand side, for the maximum
    const double eslack[] = {2, 0, 0};
    const double erc[] = {0, 0, -2};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(x[k], ex[k], kTol) << k;
        EXPECT_NEAR(dual[k], sign * edual[k], kTol) << k;
        EXPECT_NEAR(slack[k], eslack[k], kTol) << k;
        EXPECT_NEAR(rc[k], sign * erc[k], kTol) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    MethodsAndSenses, LinearMethods,
    ::testing::Values(MethodCase{ZS_METHOD_PRIMAL, ZS_MAX}, MethodCase{ZS_METHOD_DUAL, ZS_MAX},
                      MethodCase{ZS_METHOD_BARRIER, ZS_MAX}, MethodCase{ZS_METHOD_FREE, ZS_MAX},
                      MethodCase{ZS_METHOD_DUAL, ZS_MIN}, MethodCase{ZS_METHOD_BARRIER, ZS_MIN}));

TEST(LinearRanges, ObjectiveAndRightHandSideRangesOfThePlantModel) {
    for (std::int32_t sense : {ZS_MAX, ZS_MIN}) {
        Session s;
        ASSERT_EQ(plantModel(sense).load(s.model), ZS_OK);
        std::int32_t status = 0;
        // Ranges belong to an optimal basis, and the primal simplex ends at one.
        ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_PRIMAL, &status), ZS_OK);
        std::vector<double> odec(3), oinc(3), rdec(3), rinc(3);
        ASSERT_EQ(ZSgetObjectiveRanges(s.model, odec.data(), oinc.data()), ZS_OK);
        ASSERT_EQ(ZSgetConstraintRanges(s.model, rdec.data(), rinc.data()), ZS_OK);
        // For the maximum: c_x in [1, 7.5], c_y in [2, inf), c_z in (-inf, 3]. The minimised
        // form has the negated coefficients, so its falls are the maximum's rises.
        const double big = 1e29;
        // While x and y stay basic, the third dual is c_x / 3 and z's reduced cost is 1 - c_x, so
        // c_x >= 1, a fall of 2. The second dual is (5 - 2 c_x / 3) / 2, which reaches zero at c_x
        // = 7.5, a rise of 4.5.
        std::vector<double> dec = {2, 3, big}, inc = {4.5, big, 2};
        if (sense == ZS_MIN) std::swap(dec, inc);
        for (int k = 0; k < 3; ++k) {
            // An endless range is tested as at least 1e29, so the check does not depend on the
            // exact value reported for infinity.
            if (dec[k] >= big)
                EXPECT_GE(odec[k], big) << k;
            else
                EXPECT_NEAR(odec[k], dec[k], kTol) << k;
            if (inc[k] >= big)
                EXPECT_GE(oinc[k], big) << k;
            else
                EXPECT_NEAR(oinc[k], inc[k], kTol) << k;
        }
        // Rows: 4 may fall by 2 and rise without end; 12 in [6, 18]; 18 in [12, 24].
        EXPECT_NEAR(rdec[0], 2, kTol);
        // The first row is slack by 2 at x = 2, so raising its limit changes nothing. Right-hand
        // side ranges depend on feasibility alone, hence no swap for the minimised form.
        EXPECT_GE(rinc[0], big);
        // With right-hand side b here, y = b / 2 and x = (18 - b) / 3; x must stay within [0, 4],
        // which gives b in [6, 18].
        EXPECT_NEAR(rdec[1], 6, kTol);
        EXPECT_NEAR(rinc[1], 6, kTol);
        EXPECT_NEAR(rdec[2], 6, kTol);
        EXPECT_NEAR(rinc[2], 6, kTol);
    }
}

TEST(LinearStatus, InfeasibleAndUnboundedModels) {
    struct Case {
        const char* what;
        std::int32_t method;
        bool feasible;
        std::vector<std::int32_t> expected;
    };
    // The dual simplex may also answer with the undecided code, because a model whose dual is
    // infeasible can itself be either infeasible or unbounded.
    const Case cases[] = {
        {"infeasible, primal", ZS_METHOD_PRIMAL, false, {ZS_STATUS_INFEASIBLE}},
        {"infeasible, dual",
         ZS_METHOD_DUAL,
         false,
         {ZS_STATUS_INFEASIBLE, ZS_STATUS_INFEASIBLE_OR_UNBOUNDED}},
        {"unbounded, primal", ZS_METHOD_PRIMAL, true, {ZS_STATUS_UNBOUNDED}},
        {"unbounded, dual",
         ZS_METHOD_DUAL,
         true,
         {ZS_STATUS_UNBOUNDED, ZS_STATUS_INFEASIBLE_OR_UNBOUNDED}},
    };
    for (const Case& c : cases) {
        Session s;
        ModelText m(2);
        // max x + y with x - y <= 1, and x + y <= -1 (infeasible with x, y >= 0) or not.
        m.objective(m.list().term(1, 0, true).term(1, 1), ZS_MAX);
        m.row(m.list().term(1, 0, true).term(-1, 1).num(1).op(ZS_OP_MINUS), 'L');
        // Adding 1 puts -1 on the right: x + y + 1 <= 0. Without this row, x = y can grow for
        // ever, since x - y stays at 0 and the objective is 2x.
        if (!c.feasible) m.row(m.list().term(1, 0, true).term(1, 1).num(1).op(ZS_OP_PLUS), 'L');
        ASSERT_EQ(m.load(s.model), ZS_OK) << c.what;
        std::int32_t status = 0;
        // An infeasible or unbounded model is an answer, not an error: the call returns ZS_OK and
        // the verdict is in status.
        ASSERT_EQ(ZSoptimize(s.model, c.method, &status), ZS_OK) << c.what;
        EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), status), c.expected.end())
            << c.what << ": " << status;
    }
}

TEST(LinearObjective, ConstantOfTheObjectiveCounts) {
    Session s;
    // With x in [2, 10] the minimum is at x = 2, so 2 + 10 = 12; the row x <= 8 is not binding.
    ModelText m(1, 2.0, 10.0);
    m.objective(m.list().term(1, 0, true).num(10).op(ZS_OP_PLUS));
    m.row(m.list().term(1, 0, true).num(8).op(ZS_OP_MINUS), 'L');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
    double obj = 0;
    ASSERT_EQ(ZSgetObjective(s.model, &obj), ZS_OK);
    EXPECT_NEAR(obj, 12.0, kTol);
}

// min (x - 1)^2 + (y - 2)^2  s.t.  x + y <= 2: the point (0.5, 1.5), objective 0.5, and
// raising the right-hand side lowers the objective at rate 1.
ModelText circleModel(std::int32_t sense) {
    ModelText m(2, -100.0, 100.0);
    // Appends (col - centre)^2 as a product of two equal differences and leaves one value on the
    // postfix stack, so two calls need a single plus to join them.
    auto sq = [&](zstest::List& l, std::int32_t col, double centre) {
        l.var(col)
            .num(centre)
            .op(ZS_OP_MINUS)
            .var(col)
            .num(centre)
            .op(ZS_OP_MINUS)
            .op(ZS_OP_MULTIPLY);
    };
    auto obj = m.list();
    sq(obj, 0, 1.0);
    sq(obj, 1, 2.0);
    obj.op(ZS_OP_PLUS);
    // Maximising the negated, concave function is still a convex program, so the test expects the
    // same model type for both senses.
    if (sense == ZS_MAX) obj.op(ZS_OP_NEGATE);
    m.objective(obj, sense);
    m.row(m.list().term(1, 0, true).term(1, 1).num(2).op(ZS_OP_MINUS), 'L');
    return m;
}

TEST(QuadraticProgram, ConvexObjectiveIsSolvedWithItsDual) {
    for (std::int32_t sense : {ZS_MIN, ZS_MAX}) {
        Session s;
        ASSERT_EQ(circleModel(sense).load(s.model), ZS_OK);
        std::int32_t type = 0;
        ASSERT_EQ(ZSgetInfo(s.model, ZS_IINFO_MODEL_TYPE, &type), ZS_OK);
        EXPECT_EQ(type, ZS_MODELTYPE_CONVEX_QP);
        std::int32_t status = 0;
        ASSERT_EQ(ZSoptimizeQP(s.model, &status), ZS_OK);
        EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
        const double sign = sense == ZS_MIN ? 1.0 : -1.0;
        double obj = 0;
        ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_POBJ, &obj), ZS_OK);
        EXPECT_NEAR(obj, 0.5 * sign, 1e-5);
        std::vector<double> x(2), dual(1), slack(1);
        ASSERT_EQ(ZSgetPrimalSolution(s.model, x.data()), ZS_OK);
        ASSERT_EQ(ZSgetDualSolution(s.model, dual.data()), ZS_OK);
        ASSERT_EQ(ZSgetSlacks(s.model, slack.data()), ZS_OK);
        EXPECT_NEAR(x[0], 0.5, 1e-5);
        EXPECT_NEAR(x[1], 1.5, 1e-5);
        // At the optimum the objective's slope along x is 2 * (0.5 - 1) = -1, which is the rate
        // for the right-hand side; the maximised form gives +1.
        EXPECT_NEAR(dual[0], -1.0 * sign, 1e-4);
        EXPECT_NEAR(slack[0], 0.0, 1e-5);
    }
}

TEST(QuadraticProgram, NonconvexObjectiveIsSolvedLocallyAndSaysSo) {
    // min -(x - 1)^2 over [0, 3]: concave, so the quadratic simplex cannot take it.
    Session s;
    ModelText m(1, 0.0, 3.0);
    // Both ends of [0, 3] are local minima, -1 at 0 and -4 at 3, parted by the hump at x = 1.
    // Starting at 2.5 leads downhill to 3.
    m.start = {2.5};
    m.objective(
        m.list().var(0).num(1).op(ZS_OP_MINUS).var(0).num(1).op(ZS_OP_MINUS).op(ZS_OP_MULTIPLY).op(
            ZS_OP_NEGATE));
    m.row(m.list().var(0).num(3).op(ZS_OP_MINUS), 'L');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::int32_t type = 0;
    ASSERT_EQ(ZSgetInfo(s.model, ZS_IINFO_MODEL_TYPE, &type), ZS_OK);
    EXPECT_EQ(type, ZS_MODELTYPE_QP);
    std::int32_t status = 0;
    ASSERT_EQ(ZSoptimizeQP(s.model, &status), ZS_OK);
    // The same quadratic entry accepts the nonconvex model, but its answer is claimed only as a
    // local optimum.
    EXPECT_EQ(status, ZS_STATUS_LOCAL_OPTIMAL);
    double x = 0;
    ASSERT_EQ(ZSgetPrimalSolution(s.model, &x), ZS_OK);
    EXPECT_NEAR(x, 3.0, 1e-5);
}

TEST(LinearRanges, IntegerModelRangesComeFromTheFixedProgram) {
    // max 3x + 2y, x <= 3.5, x + y <= 5, x integer: with x fixed at 3 the second row's
    // right-hand side may move within [3, inf) (y >= 0), and y's cost within [0, inf).
    Session s;
    ModelText m(2);
    m.vartype = {'I', 'C'};
    m.objective(m.list().term(3, 0, true).term(2, 1), ZS_MAX);
    m.row(m.list().var(0).num(3.5).op(ZS_OP_MINUS), 'L');
    m.row(m.list().term(1, 0, true).term(1, 1).num(5).op(ZS_OP_MINUS), 'L');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
    std::vector<double> rdec(2), rinc(2), odec(2), oinc(2);
    // The relaxation would give other ranges: at x = 3.5, y = 1.5 the second right-hand side could
    // fall by only 1.5, and y's cost could rise by only 1 before y displaced x.
    ASSERT_EQ(ZSgetConstraintRanges(s.model, rdec.data(), rinc.data()), ZS_OK);
    ASSERT_EQ(ZSgetObjectiveRanges(s.model, odec.data(), oinc.data()), ZS_OK);
    // With x fixed at 3, y = rhs - 3 reaches its bound of zero when 5 has fallen to 3.
    EXPECT_NEAR(rdec[1], 2.0, kTol);
    EXPECT_GE(rinc[1], 1e29);
    EXPECT_NEAR(odec[1], 2.0, kTol);
    EXPECT_GE(oinc[1], 1e29);
}

TEST(LinearSolve, AModelWithoutColumnsIsJudgedByItsConstants) {
    for (double rhs : {1.0, -1.0}) {
        Session s;
        ModelText m(0);
        // The row is a bare constant compared with zero: 1 >= 0 holds and -1 >= 0 does not, which
        // alone decides the status.
        m.row(m.list().num(rhs), 'G');  // rhs >= 0
        ASSERT_EQ(m.load(s.model), ZS_OK);
        std::int32_t status = 0;
        ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
        EXPECT_EQ(status, rhs > 0 ? ZS_STATUS_OPTIMAL : ZS_STATUS_INFEASIBLE);
    }
}

}  // namespace
