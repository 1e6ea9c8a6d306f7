// Ranges of nonlinear models: on the model linearised at its optimum, checked against the
// rates at which re-solves with a moved right-hand side or objective coefficient change
// the solution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::List;
using zstest::ModelText;
using zstest::Session;

constexpr double kInf = std::numeric_limits<double>::infinity();

// min exp(x/2) - (3 + dx) x - (4 + dy) y + y^2/10
//   C1: x^2 + y^2 <= 8 + d1,  C2: x + 3y <= 7 + d2,  C3: x - y <= 2 + d3,  0 <= x, y <= 10.
// The optimum is a vertex of C1 and C2 with C3 slack, every multiplier positive.
struct Shifts {
    double d1 = 0, d2 = 0, d3 = 0, dx = 0, dy = 0;
};

ModelText model(const Shifts& s) {
    ModelText m(2, 0.0, 10.0);
    m.start = {1, 1};
    List obj = m.list();
    obj.num(0.5).var(0).op(ZS_OP_MULTIPLY).op(ZS_OP_EXP);
    obj.term(-(3 + s.dx), 0).term(-(4 + s.dy), 1);
    obj.var(1).op(ZS_OP_SQR).num(10).op(ZS_OP_DIVIDE).op(ZS_OP_PLUS);
    m.objective(obj);
    m.row(m.list().var(0).op(ZS_OP_SQR).var(1).op(ZS_OP_SQR).op(ZS_OP_PLUS).num(8 + s.d1).op(ZS_OP_MINUS),
          'L');
    m.row(m.list().term(1, 0, true).term(3, 1).num(7 + s.d2).op(ZS_OP_MINUS), 'L');
    m.row(m.list().term(1, 0, true).term(-1, 1).num(2 + s.d3).op(ZS_OP_MINUS), 'L');
    return m;
}

struct Point {
    std::vector<double> x = std::vector<double>(2), slack = std::vector<double>(3),
                        dual = std::vector<double>(3);
};

Point solve(const Shifts& s) {
    Session session;
    EXPECT_EQ(model(s).load(session.model), ZS_OK);
    std::int32_t status = 0;
    EXPECT_EQ(ZSoptimize(session.model, ZS_METHOD_FREE, &status), ZS_OK);
    EXPECT_TRUE(status == ZS_STATUS_LOCAL_OPTIMAL || status == ZS_STATUS_OPTIMAL) << status;
    Point p;
    EXPECT_EQ(ZSgetPrimalSolution(session.model, p.x.data()), ZS_OK);
    EXPECT_EQ(ZSgetSlacks(session.model, p.slack.data()), ZS_OK);
    EXPECT_EQ(ZSgetDualSolution(session.model, p.dual.data()), ZS_OK);
    return p;
}

// Central differences of the re-solves around the optimum as one shift moves.
Point rates(double Shifts::*shift) {
    constexpr double h = 1e-3;
    Shifts up, down;
    up.*shift = h;
    down.*shift = -h;
    const Point a = solve(up), b = solve(down);
    Point r;
    for (int j = 0; j < 2; ++j) r.x[j] = (a.x[j] - b.x[j]) / (2 * h);
    for (int i = 0; i < 3; ++i) {
        r.slack[i] = (a.slack[i] - b.slack[i]) / (2 * h);
        r.dual[i] = (a.dual[i] - b.dual[i]) / (2 * h);
    }
    return r;
}

// How far a quantity at `value` moving at `rate` per unit shift goes before it reaches
// `limit`, for a shift up (+1) or down (-1); infinite when it never does.
double reach(double value, double rate, double limit, int direction) {
    const double r = rate * direction;
    if (std::fabs(r) < 1e-9 || (limit - value) * r <= 0) return kInf;
    return (limit - value) / r;
}

// The shift a right-hand side can take while the slack row keeps its slack and the columns
// stay between their bounds: where the first of them meets its limit.
double rhsRoom(const Point& p, const Point& r, int direction) {
    double room = kInf;
    room = std::min(room, reach(p.slack[2], r.slack[2], 0.0, direction));
    for (int j = 0; j < 2; ++j) {
        room = std::min(room, reach(p.x[j], r.x[j], 0.0, direction));
        room = std::min(room, reach(p.x[j], r.x[j], 10.0, direction));
    }
    return room;
}

// The shift an objective coefficient can take while the binding rows' multipliers keep
// their signs.
double costRoom(const Point& p, const Point& r, int direction) {
    return std::min(reach(p.dual[0], r.dual[0], 0.0, direction),
                    reach(p.dual[1], r.dual[1], 0.0, direction));
}

void expectRange(double library, double expected, const char* what) {
    if (std::isinf(expected)) {
        EXPECT_GE(library, 1e30) << what;
    } else {
        EXPECT_NEAR(library, expected, 1e-3 * std::max(1.0, expected)) << what;
    }
}

TEST(NlpRanges, TheLinearisationAtTheOptimumAgreesWithReSolves) {
    Session s;
    ASSERT_EQ(model({}).load(s.model), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
    std::vector<double> rowDec(3), rowInc(3), colDec(2), colInc(2), boundDec(2), boundInc(2);
    ASSERT_EQ(ZSgetNLPRanges(s.model, rowDec.data(), rowInc.data(), colDec.data(), colInc.data(),
                             boundDec.data(), boundInc.data()),
              ZS_OK);

    const Point p = solve({});
    // The vertex: C1 and C2 bind, C3 has room, x and y lie inside their bounds.
    ASSERT_NEAR(p.slack[0], 0, 1e-6);
    ASSERT_NEAR(p.slack[1], 0, 1e-6);
    ASSERT_GT(p.slack[2], 0.1);

    // Binding rows: as far as the re-solves' rates carry the first basic quantity to its limit.
    const Point r1 = rates(&Shifts::d1), r2 = rates(&Shifts::d2);
    expectRange(rowInc[0], rhsRoom(p, r1, 1), "C1 increase");
    expectRange(rowDec[0], rhsRoom(p, r1, -1), "C1 decrease");
    expectRange(rowInc[1], rhsRoom(p, r2, 1), "C2 increase");
    expectRange(rowDec[1], rhsRoom(p, r2, -1), "C2 decrease");
    // The slack row rises freely and falls until it binds.
    EXPECT_GE(rowInc[2], 1e30);
    EXPECT_NEAR(rowDec[2], p.slack[2], 1e-6);

    // Objective coefficients: a re-solve with the coefficient moved shifts the multipliers;
    // the range ends where the first of them reaches zero.
    const Point rx = rates(&Shifts::dx), ry = rates(&Shifts::dy);
    // The model's coefficient is -(3 + dx): a rise of dx is a fall of the coefficient.
    expectRange(colDec[0], costRoom(p, rx, 1), "x decrease");
    expectRange(colInc[0], costRoom(p, rx, -1), "x increase");
    expectRange(colDec[1], costRoom(p, ry, 1), "y decrease");
    expectRange(colInc[1], costRoom(p, ry, -1), "y increase");

    // Columns between their bounds move until they meet one.
    for (int j = 0; j < 2; ++j) {
        EXPECT_NEAR(boundDec[j], p.x[j], 1e-6) << j;
        EXPECT_NEAR(boundInc[j], 10 - p.x[j], 1e-6) << j;
    }
}

TEST(NlpRanges, WithoutAnOptimumThereAreNone) {
    Session s;
    ASSERT_EQ(model({}).load(s.model), ZS_OK);
    std::vector<double> a(3), b(3);
    EXPECT_EQ(ZSgetNLPRanges(s.model, a.data(), b.data(), nullptr, nullptr, nullptr, nullptr),
              ZS_ERR_NO_SOLUTION);
}

}  // namespace
