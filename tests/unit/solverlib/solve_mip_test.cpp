// Integer programs by branch and cut through the C interface: plain integers, special
// ordered sets, semicontinuous columns, the duals of an integer solution, stops and limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::ModelText;
using zstest::Session;

constexpr double kTol = 1e-6;

// max x + y  s.t. -x + y <= 1;  3x + 2y <= 12;  2x + 3y <= 12;  x, y integer.
// The relaxation reaches 4.8 at (2.4, 2.4); the integer optimum is 4.
ModelText smallIntegerModel() {
    ModelText m(2);
    m.vartype = {'I', 'I'};
    m.objective(m.list().term(1, 0, true).term(1, 1), ZS_MAX);
    m.row(m.list().term(-1, 0, true).term(1, 1).num(1).op(ZS_OP_MINUS), 'L');
    m.row(m.list().term(3, 0, true).term(2, 1).num(12).op(ZS_OP_MINUS), 'L');
    m.row(m.list().term(2, 0, true).term(3, 1).num(12).op(ZS_OP_MINUS), 'L');
    return m;
}

TEST(IntegerProgram, FindsTheIntegerOptimumAndItsBound) {
    Session s;
    ASSERT_EQ(smallIntegerModel().load(s.model), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
    EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
    std::int32_t infoStatus = 0;
    ASSERT_EQ(ZSgetInfo(s.model, ZS_IINFO_MIP_STATUS, &infoStatus), ZS_OK);
    EXPECT_EQ(infoStatus, ZS_STATUS_OPTIMAL);
    double obj = 0, bound = 0;
    ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_MIP_OBJ, &obj), ZS_OK);
    ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_MIP_BESTBOUND, &bound), ZS_OK);
    EXPECT_NEAR(obj, 4.0, kTol);
    EXPECT_NEAR(bound, 4.0, 1e-4);
    std::vector<double> x(2), slack(3);
    ASSERT_EQ(ZSgetMIPSolution(s.model, x.data()), ZS_OK);
    ASSERT_EQ(ZSgetMIPSlacks(s.model, slack.data()), ZS_OK);
    EXPECT_NEAR(x[0] + x[1], 4.0, kTol);
    for (double v : x) EXPECT_NEAR(v, std::round(v), kTol);
    for (double v : slack) EXPECT_GE(v, -kTol);
    EXPECT_NEAR(slack[1], 12 - 3 * x[0] - 2 * x[1], kTol);
    std::int32_t type = 0;
    ASSERT_EQ(ZSgetInfo(s.model, ZS_IINFO_MODEL_TYPE, &type), ZS_OK);
    EXPECT_EQ(type, ZS_MODELTYPE_MILP);
}

TEST(IntegerProgram, AnyEntryChoosesTheSolverFromTheContent) {
    // ZSoptimize on an integer model still solves it as one (not its relaxation).
    Session s;
    ASSERT_EQ(smallIntegerModel().load(s.model), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
    double obj = 0;
    ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_MIP_OBJ, &obj), ZS_OK);
    EXPECT_NEAR(obj, 4.0, kTol);
    // The global entry reports an exact solver's optimum as global.
    ASSERT_EQ(ZSsolveGOP(s.model, &status), ZS_OK);
    EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
    std::int32_t gopStatus = 0;
    ASSERT_EQ(ZSgetInfo(s.model, ZS_IINFO_GOP_STATUS, &gopStatus), ZS_OK);
    EXPECT_EQ(gopStatus, ZS_STATUS_OPTIMAL);
    ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_GOP_OBJ, &obj), ZS_OK);
    EXPECT_NEAR(obj, 4.0, kTol);
}

TEST(IntegerProgram, InfeasibleIntegerModel) {
    // 2x = 1 with x integer.
    Session s;
    ModelText m(1, 0.0, 10.0);
    m.vartype = {'I'};
    m.objective(m.list().term(1, 0, true));
    m.row(m.list().term(2, 0, true).num(1).op(ZS_OP_MINUS), 'E');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
    EXPECT_EQ(status, ZS_STATUS_INFEASIBLE);
    std::vector<double> x(1);
    EXPECT_EQ(ZSgetMIPSolution(s.model, x.data()), ZS_ERR_NO_SOLUTION);
}

// Sets and semicontinuous columns change the answer of the relaxation.
TEST(IntegerProgram, SpecialSetsAndSemicontinuousColumns) {
    {
        // max 2a + 3b, a, b <= 1, a + b <= 10, SOS1 {a, b}: 3 (the relaxation: 5).
        Session s;
        ModelText m(2, 0.0, 1.0);
        m.objective(m.list().term(2, 0, true).term(3, 1), ZS_MAX);
        m.row(m.list().term(1, 0, true).term(1, 1).num(10).op(ZS_OP_MINUS), 'L');
        ASSERT_EQ(m.load(s.model), ZS_OK);
        const char types[] = {ZS_SET_SOS1};
        const std::int32_t cards[] = {0}, begins[] = {0}, counts[] = {2}, members[] = {0, 1};
        ASSERT_EQ(ZSloadSETSData(s.model, 1, types, cards, begins, counts, members, nullptr),
                  ZS_OK);
        std::int32_t status = 0;
        ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
        double obj = 0;
        ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_MIP_OBJ, &obj), ZS_OK);
        EXPECT_NEAR(obj, 3.0, kTol);
    }
    {
        // max a + 2b + 3c, a + b + c <= 10, c <= 4 as a row, all unbounded, SOS1 {a, b, c},
        // started from the feasible all-zero point: b = 10 (20).
        Session s;
        ModelText m(3);
        m.objective(m.list().term(1, 0, true).term(2, 1).term(3, 2), ZS_MAX);
        m.row(m.list().term(1, 0, true).term(1, 1).term(1, 2).num(10).op(ZS_OP_MINUS), 'L');
        m.row(m.list().term(1, 2, true).num(4).op(ZS_OP_MINUS), 'L');
        ASSERT_EQ(m.load(s.model), ZS_OK);
        const char types[] = {ZS_SET_SOS1};
        const std::int32_t cards[] = {0}, begins[] = {0}, counts[] = {3}, members[] = {0, 1, 2};
        ASSERT_EQ(ZSloadSETSData(s.model, 1, types, cards, begins, counts, members, nullptr),
                  ZS_OK);
        const double zeros[] = {0.0, 0.0, 0.0};
        ASSERT_EQ(ZSloadMIPVarStartPoint(s.model, zeros), ZS_OK);
        std::int32_t status = 0;
        ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
        EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
        double obj = 0;
        ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_MIP_OBJ, &obj), ZS_OK);
        EXPECT_NEAR(obj, 20.0, kTol);
    }
    {
        // Piecewise linear through (0,0), (1,3), (2,1), (3,4): max y with x <= 2.5. With SOS2
        // on the weights the best is y = 3 at x = 1; without, mixing (1,3) and (3,4) gives 3.75.
        Session s;
        ModelText m(6, 0.0, ZS_INFINITE_VALUE);  // l0..l3, x, y
        m.objective(m.list().var(5), ZS_MAX);
        m.row(m.list().term(1, 0, true).term(1, 1).term(1, 2).term(1, 3).num(1).op(ZS_OP_MINUS),
              'E');
        m.row(m.list().term(1, 1, true).term(2, 2).term(3, 3).term(-1, 4), 'E');
        m.row(m.list().term(3, 1, true).term(1, 2).term(4, 3).term(-1, 5), 'E');
        m.row(m.list().var(4).num(2.5).op(ZS_OP_MINUS), 'L');
        ASSERT_EQ(m.load(s.model), ZS_OK);
        const char types[] = {ZS_SET_SOS2};
        const std::int32_t cards[] = {0}, begins[] = {0}, counts[] = {4}, members[] = {0, 1, 2, 3};
        ASSERT_EQ(ZSloadSETSData(s.model, 1, types, cards, begins, counts, members, nullptr),
                  ZS_OK);
        std::int32_t status = 0;
        ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
        EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
        double obj = 0;
        ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_MIP_OBJ, &obj), ZS_OK);
        EXPECT_NEAR(obj, 3.0, kTol);
    }
    struct SetCase {
        char type;
        std::int32_t cardinality;
        double optimum;
    };
    // max a + 2b + 3c over [0, 10] each, no rows: SOS3 takes exactly one member at 1 (3);
    // a cardinality of 2 allows two nonzero members (50).
    for (const SetCase& c : {SetCase{ZS_SET_SOS3, 0, 3.0}, SetCase{ZS_SET_CARD, 2, 50.0}}) {
        Session s;
        ModelText m(3, 0.0, 10.0);
        m.objective(m.list().term(1, 0, true).term(2, 1).term(3, 2), ZS_MAX);
        ASSERT_EQ(m.load(s.model), ZS_OK);
        const char types[] = {c.type};
        const std::int32_t cards[] = {c.cardinality}, begins[] = {0}, counts[] = {3},
                           members[] = {0, 1, 2};
        ASSERT_EQ(ZSloadSETSData(s.model, 1, types, cards, begins, counts, members, nullptr),
                  ZS_OK);
        std::int32_t status = 0;
        ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK) << c.type;
        EXPECT_EQ(status, ZS_STATUS_OPTIMAL) << c.type;
        double obj = 0;
        ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_MIP_OBJ, &obj), ZS_OK);
        EXPECT_NEAR(obj, c.optimum, kTol) << c.type;
        std::vector<double> x(3);
        ASSERT_EQ(ZSgetMIPSolution(s.model, x.data()), ZS_OK);
        EXPECT_NEAR(x[2], c.type == ZS_SET_SOS3 ? 1.0 : 10.0, kTol);
    }
    {
        // min x with x >= 1, x semicontinuous in {0} or [3, 10]: 3 (the relaxation: 1).
        Session s;
        ModelText m(1, 0.0, 10.0);
        m.objective(m.list().var(0));
        m.row(m.list().var(0).num(1).op(ZS_OP_MINUS), 'G');
        ASSERT_EQ(m.load(s.model), ZS_OK);
        const std::int32_t cols[] = {0};
        const double lo[] = {3.0}, hi[] = {10.0};
        ASSERT_EQ(ZSloadSemiContData(s.model, 1, cols, lo, hi), ZS_OK);
        std::int32_t status = 0;
        ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
        double obj = 0;
        ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_MIP_OBJ, &obj), ZS_OK);
        EXPECT_NEAR(obj, 3.0, kTol);
    }
    {
        // min x + 2y, x + y >= 1.5, x <= 1, y in {0} or [2, 8], started at 0: the relaxation
        // puts y between 0 and its lower bound. x = 0, y = 2 (4).
        Session s;
        ModelText m(2);
        m.objective(m.list().term(1, 0, true).term(2, 1));
        m.row(m.list().term(1, 0, true).term(1, 1).num(1.5).op(ZS_OP_MINUS), 'G');
        m.row(m.list().var(0).num(1).op(ZS_OP_MINUS), 'L');
        ASSERT_EQ(m.load(s.model), ZS_OK);
        const std::int32_t cols[] = {1};
        const double lo[] = {2.0}, hi[] = {8.0};
        ASSERT_EQ(ZSloadSemiContData(s.model, 1, cols, lo, hi), ZS_OK);
        const double zeros[] = {0.0, 0.0};
        ASSERT_EQ(ZSloadMIPVarStartPoint(s.model, zeros), ZS_OK);
        std::int32_t status = 0;
        ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
        EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
        std::vector<double> x(2);
        ASSERT_EQ(ZSgetMIPSolution(s.model, x.data()), ZS_OK);
        EXPECT_NEAR(x[0], 0.0, kTol);
        EXPECT_NEAR(x[1], 2.0, kTol);
    }
}

// A semicontinuous column needs a finite upper bound for its indicator row.
TEST(IntegerProgram, SemicontinuousColumnWithoutUpperBoundIsRefused) {
    Session s;
    ModelText m(1);
    m.objective(m.list().var(0));
    m.row(m.list().var(0).num(1).op(ZS_OP_MINUS), 'G');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    const std::int32_t cols[] = {0};
    const double lo[] = {3.0}, hi[] = {ZS_INFINITE_VALUE};
    ASSERT_EQ(ZSloadSemiContData(s.model, 1, cols, lo, hi), ZS_OK);
    std::int32_t status = 0;
    EXPECT_EQ(ZSsolveMIP(s.model, &status), ZS_ERR_NOT_AVAILABLE);
}

TEST(IntegerProgram, DualsOfTheIntegerSolutionComeFromTheFixedProgram) {
    // max 3x + 2y  s.t.  x <= 3.5;  x + y <= 5;  x integer, y continuous: x = 3, y = 2, 13.
    // With x fixed at 3 the second row prices at 2, and x's reduced cost is 3 - 2 = 1.
    Session s;
    ModelText m(2);
    m.vartype = {'I', 'C'};
    m.objective(m.list().term(3, 0, true).term(2, 1), ZS_MAX);
    m.row(m.list().var(0).num(3.5).op(ZS_OP_MINUS), 'L');
    m.row(m.list().term(1, 0, true).term(1, 1).num(5).op(ZS_OP_MINUS), 'L');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
    ASSERT_EQ(status, ZS_STATUS_OPTIMAL);
    std::vector<double> primal(2), dual(2), rc(2);
    ASSERT_EQ(
        ZSgetDualMIPsolution(s.model, primal.data(), dual.data(), rc.data(), nullptr, nullptr),
        ZS_OK);
    EXPECT_NEAR(primal[0], 3, kTol);
    EXPECT_NEAR(primal[1], 2, kTol);
    EXPECT_NEAR(dual[0], 0, kTol);
    EXPECT_NEAR(dual[1], 2, kTol);
    EXPECT_NEAR(rc[0], 1, kTol);
    EXPECT_NEAR(rc[1], 0, kTol);
    // The continuous calls answer with the same values after an integer solve.
    std::vector<double> dual2(2);
    ASSERT_EQ(ZSgetDualSolution(s.model, dual2.data()), ZS_OK);
    EXPECT_NEAR(dual2[1], 2, kTol);
    double obj = 0, bound = 0, best = 0;
    ASSERT_EQ(ZSgetCurrentMIPSolutionInfo(s.model, &obj, &bound, &best), ZS_OK);
    EXPECT_NEAR(obj, 13, kTol);
    EXPECT_NEAR(best, 13, kTol);
}

// A hard equality knapsack system (market split): branch and cut needs a long search.
ModelText marketSplit(std::uint32_t seed, int rows, int columns) {
    ModelText m(columns + 2 * rows);
    for (int j = 0; j < columns; ++j) {
        m.vartype[static_cast<std::size_t>(j)] = 'B';
        m.upper[static_cast<std::size_t>(j)] = 1.0;
    }
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> coef(0, 99);
    auto obj = m.list();
    for (int i = 0; i < 2 * rows; ++i) obj.term(1, columns + i, i == 0);
    m.objective(obj);
    for (int i = 0; i < rows; ++i) {
        auto row = m.list();
        double sum = 0;
        for (int j = 0; j < columns; ++j) {
            const int a = coef(gen);
            sum += a;
            row.term(a, j, j == 0);
        }
        row.term(1, columns + 2 * i).term(-1, columns + 2 * i + 1);
        row.num(std::floor(sum / 2)).op(ZS_OP_MINUS);
        m.row(row, 'E');
    }
    return m;
}

struct StopCounter {
    int calls = 0;
    int stopAt = 0;
    int insideOk = 0;
};

std::int32_t stopAfter(ZSmodel model, std::int32_t location, void* data) {
    auto* c = static_cast<StopCounter*>(data);
    ++c->calls;
    std::int32_t iters = -1;
    double bound = 0;
    if (ZSgetCallbackInfo(model, location, ZS_IINFO_CB_ITER, &iters) == ZS_OK && iters >= 0 &&
        ZSgetCallbackInfo(model, location, ZS_DINFO_CB_BOUND, &bound) == ZS_OK)
        ++c->insideOk;
    return c->calls >= c->stopAt ? 1 : 0;
}

TEST(IntegerProgram, CallbackThatAsksToStopEndsTheSearchWithTheInterruptCode) {
    Session s;
    ASSERT_EQ(marketSplit(7, 4, 34).load(s.model), ZS_OK);
    StopCounter counter;
    counter.stopAt = 3;
    ASSERT_EQ(ZSsetCallback(s.model, &stopAfter, &counter), ZS_OK);
    std::int32_t status = 0;
    EXPECT_EQ(ZSsolveMIP(s.model, &status), ZS_ERR_INTERRUPTED);
    EXPECT_GE(counter.calls, 3);
    EXPECT_EQ(counter.insideOk, counter.calls);
    EXPECT_TRUE(status == ZS_STATUS_FEASIBLE || status == ZS_STATUS_UNKNOWN) << status;
    std::int32_t infoStatus = 0;
    ASSERT_EQ(ZSgetInfo(s.model, ZS_IINFO_MIP_STATUS, &infoStatus), ZS_OK);
    EXPECT_EQ(infoStatus, status);
    if (status == ZS_STATUS_FEASIBLE) {
        std::vector<double> x(34 + 8);
        EXPECT_EQ(ZSgetMIPSolution(s.model, x.data()), ZS_OK);
    }
    // Outside a callback the callback items have no value.
    std::int32_t iters = 0;
    EXPECT_EQ(ZSgetCallbackInfo(s.model, ZS_LOC_MIP, ZS_IINFO_CB_ITER, &iters),
              ZS_ERR_NOT_IN_CALLBACK);
}

TEST(IntegerProgram, TimeLimitEndsTheSearchWithTheBestPointFound) {
    Session s;
    ASSERT_EQ(marketSplit(11, 4, 34).load(s.model), ZS_OK);
    ASSERT_EQ(ZSsetModelDouParameter(s.model, ZS_IPARAM_MIP_TIMLIM, 1.0), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
    // The slack columns make every split feasible: a point exists, optimality is not proven.
    EXPECT_EQ(status, ZS_STATUS_FEASIBLE);
    double obj = 0, bound = 0;
    ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_MIP_OBJ, &obj), ZS_OK);
    ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_MIP_BESTBOUND, &bound), ZS_OK);
    EXPECT_LE(bound, obj + kTol);
}

TEST(IntegerProgram, CompleteStartingPointIsUsedAndAcceptedWhenFeasible) {
    Session s;
    ModelText m = smallIntegerModel();
    ASSERT_EQ(m.load(s.model), ZS_OK);
    const double start[] = {2, 2};
    ASSERT_EQ(ZSloadMIPVarStartPoint(s.model, start), ZS_OK);
    const std::int32_t prio[] = {5, 1};
    ASSERT_EQ(ZSloadVarPriorities(s.model, prio), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
    EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
    double obj = 0;
    ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_MIP_OBJ, &obj), ZS_OK);
    EXPECT_NEAR(obj, 4.0, kTol);
}

// max 5x + 4y  s.t. 4y <= 24;  x + 2y <= 6;  x, y integer, x open above: 30 at (6, 0).
// A singleton row beside an open column once made the search's node reduction abort.
TEST(IntegerProgram, SingletonRowAndOpenColumnWithAndWithoutAStart) {
    struct Case {
        const char* what;
        bool start;
        std::int32_t preLevel;  // -1 the default
    };
    const Case cases[] = {{"no start", false, -1},
                          {"a start, preprocessed", true, -1},
                          {"a start, not preprocessed", true, 0},
                          {"no start, not preprocessed", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        ModelText m(2);
        m.vartype = {'I', 'I'};
        m.objective(m.list().term(5, 0, true).term(4, 1), ZS_MAX);
        m.row(m.list().term(4, 1, true).num(24).op(ZS_OP_MINUS), 'L');
        m.row(m.list().term(1, 0, true).term(2, 1).num(6).op(ZS_OP_MINUS), 'L');
        ASSERT_EQ(m.load(s.model), ZS_OK);
        if (c.start) {
            const double start[] = {4, 1};  // feasible, 24
            ASSERT_EQ(ZSloadMIPVarStartPoint(s.model, start), ZS_OK);
        }
        if (c.preLevel >= 0) {
            ASSERT_EQ(ZSsetModelIntParameter(s.model, ZS_IPARAM_MIP_PRELEVEL, c.preLevel), ZS_OK);
        }
        std::int32_t status = 0;
        ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
        EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
        double obj = 0;
        ASSERT_EQ(ZSgetInfo(s.model, ZS_DINFO_MIP_OBJ, &obj), ZS_OK);
        EXPECT_NEAR(obj, 30.0, kTol);
        std::vector<double> x(2);
        ASSERT_EQ(ZSgetMIPSolution(s.model, x.data()), ZS_OK);
        EXPECT_NEAR(x[0], 6.0, kTol);
        EXPECT_NEAR(x[1], 0.0, kTol);
    }
}

}  // namespace
