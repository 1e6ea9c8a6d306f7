// Nonlinear and mixed-integer nonlinear models solved through the C interface.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::List;
using zstest::ModelText;
using zstest::Session;

// Hock-Schittkowski problem 71:
//   min x1 x4 (x1 + x2 + x3) + x3
//   s.t. x1 x2 x3 x4 >= rhs25, x1^2 + x2^2 + x3^2 + x4^2 = 40, 1 <= x <= 5,
// from (1, 5, 5, 1). Optimum 17.0140173 at (1, 4.7429994, 3.8211503, 1.3794082).
ModelText hs71(double rhs25 = 25.0) {
  // All four columns share the box [1, 5]. Columns count from 0, so var(0) is x1 and var(3) is x4.
  ModelText m(4, 1.0, 5.0);
  m.start = {1, 5, 5, 1};
  List obj = m.list();
  // The stack holds x1 x4, then the sum x1 + x2 + x3 is built above it; the multiply joins the two
  // and the last plus adds x3.
  obj.var(0).var(3).op(ZS_OP_MULTIPLY);
  obj.var(0).var(1).op(ZS_OP_PLUS).var(2).op(ZS_OP_PLUS);
  obj.op(ZS_OP_MULTIPLY).var(2).op(ZS_OP_PLUS);
  m.objective(obj);
  List prod = m.list();
  prod.var(0).var(1).op(ZS_OP_MULTIPLY).var(2).op(ZS_OP_MULTIPLY).var(3).op(ZS_OP_MULTIPLY);
  // The right-hand side is a parameter so that a test can shift it slightly and measure how the
  // objective answers.
  prod.num(rhs25).op(ZS_OP_MINUS);
  m.row(prod, 'G');
  List sum = m.list();
  for (int j = 0; j < 4; ++j) {
    sum.var(j).num(2).op(ZS_OP_POWER);
    // The first square has nothing to be added to; a plus there would find only one operand on the
    // stack.
    if (j > 0) sum.op(ZS_OP_PLUS);
  }
  sum.num(40).op(ZS_OP_MINUS);
  m.row(sum, 'E');
  return m;
}

// Reads a ZS_DINFO item. It uses EXPECT because ASSERT cannot be used in a function that returns a
// value; after a failure the test goes on with whatever v holds.
double info(ZSmodel model, std::int32_t item) {
  double v = 0;
  EXPECT_EQ(ZSgetInfo(model, item, &v), ZS_OK) << item;
  return v;
}

// Counterpart of info() for ZS_IINFO items. The item decides the type written through the pointer,
// so the two helpers must not be swapped.
std::int32_t iinfo(ZSmodel model, std::int32_t item) {
  std::int32_t v = 0;
  EXPECT_EQ(ZSgetInfo(model, item, &v), ZS_OK) << item;
  return v;
}

TEST(SolveNlp, HockSchittkowski71IsALocalOptimum) {
  Session s;
  ASSERT_EQ(hs71().load(s.model), ZS_OK);
  std::int32_t status = 0;
  ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
  // The product terms make the model nonconvex, so the solver may claim no more than a local
  // optimum.
  EXPECT_EQ(status, ZS_STATUS_LOCAL_OPTIMAL);
  EXPECT_EQ(iinfo(s.model, ZS_IINFO_MODEL_STATUS), ZS_STATUS_LOCAL_OPTIMAL);
  EXPECT_NEAR(info(s.model, ZS_DINFO_POBJ), 17.0140173, 1e-6);
  EXPECT_GT(iinfo(s.model, ZS_IINFO_NLP_ITER), 0);
  EXPECT_LT(info(s.model, ZS_DINFO_PINFEAS), 1e-7);

  std::vector<double> x(4), slack(2), dual(2), rc(4);
  ASSERT_EQ(ZSgetPrimalSolution(s.model, x.data()), ZS_OK);
  const double ex[] = {1.0, 4.7429994, 3.8211503, 1.3794082};
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[j], ex[j], 1e-6) << j;
  ASSERT_EQ(ZSgetSlacks(s.model, slack.data()), ZS_OK);
  EXPECT_NEAR(slack[0], 0.0, 1e-6);  // the product row is active
  ASSERT_EQ(ZSgetDualSolution(s.model, dual.data()), ZS_OK);
  ASSERT_EQ(ZSgetReducedCosts(s.model, rc.data()), ZS_OK);
  // x1 rests on its lower bound: pushing it up costs its bound multiplier
  EXPECT_NEAR(rc[0], 1.0878712, 1e-5);
  // x2 lies strictly between its bounds, so no bound multiplier acts on it.
  EXPECT_NEAR(rc[1], 0.0, 1e-6);

  // A dual is the objective's rate of change with the row's right-hand side.
  Session t;
  // A second session solves the model with 25 raised by 0.01. The change in objective divided by
  // 0.01 approximates the first row's dual, with a tolerance that leaves room for curvature and
  // for the rounded 17.0140173.
  ASSERT_EQ(hs71(25.01).load(t.model), ZS_OK);
  ASSERT_EQ(ZSoptimize(t.model, ZS_METHOD_FREE, &status), ZS_OK);
  const double rate = (info(t.model, ZS_DINFO_POBJ) - 17.0140173) / 0.01;
  EXPECT_NEAR(dual[0], rate, 2e-3);
}

TEST(SolveNlp, MaximisingTurnsTheDualSigns) {
  // max -(HS71 objective): the same point, negated objective and duals
  Session s;
  ModelText m = hs71();
  m.sense = ZS_MAX;
  // The whole objective is built again with a final negate and takes the place of the one hs71()
  // set; the rows, bounds and start are kept.
  List neg = m.list();
  neg.var(0).var(3).op(ZS_OP_MULTIPLY).var(0).var(1).op(ZS_OP_PLUS).var(2).op(ZS_OP_PLUS);
  neg.op(ZS_OP_MULTIPLY).var(2).op(ZS_OP_PLUS).op(ZS_OP_NEGATE);
  m.objective(neg, ZS_MAX);
  ASSERT_EQ(m.load(s.model), ZS_OK);
  Session r;
  ASSERT_EQ(hs71().load(r.model), ZS_OK);
  std::int32_t status = 0;
  ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
  ASSERT_EQ(ZSoptimize(r.model, ZS_METHOD_FREE, &status), ZS_OK);
  EXPECT_NEAR(info(s.model, ZS_DINFO_POBJ), -17.0140173, 1e-6);
  std::vector<double> dmax(2), dmin(2);
  ASSERT_EQ(ZSgetDualSolution(s.model, dmax.data()), ZS_OK);
  ASSERT_EQ(ZSgetDualSolution(r.model, dmin.data()), ZS_OK);
  // Turning the objective's sign turns every row's rate of change, so the two solves must give
  // opposite duals.
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(dmax[i], -dmin[i], 1e-5) << i;
}

TEST(SolveNlp, ConvexQuadraticConstraintsGiveAProvenOptimum) {
  // min x + y  s.t.  x^2 + y^2 <= 1, free: optimum -sqrt(2), convex so global
  Session s;
  // The columns have no finite bounds, so only the disc limits them; the optimum is at x = y =
  // -1/sqrt(2).
  ModelText m(2, -ZS_INFINITE_VALUE, ZS_INFINITE_VALUE);
  m.objective(m.list().var(0).var(1).op(ZS_OP_PLUS));
  m.row(m.list().var(0).op(ZS_OP_SQR).var(1).op(ZS_OP_SQR).op(ZS_OP_PLUS).num(1).op(ZS_OP_MINUS),
        'L');
  ASSERT_EQ(m.load(s.model), ZS_OK);
  std::int32_t status = 0;
  ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
  // Unlike the HS71 tests, the plain optimal code is required here: in a convex model a local
  // optimum is a global one.
  EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
  EXPECT_NEAR(info(s.model, ZS_DINFO_POBJ), -std::numbers::sqrt2, 1e-7);
}

// One function of one variable per case, minimised over a box: the point found must be
// the known minimiser, which takes the function's derivatives to find.
TEST(SolveNlp, OneVariableFunctionsReachTheirMinimisers) {
  // f(x) built as postfix over x; each case names the point where f is least
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table may not capture anything. Each one
    // appends an expression that leaves a single value on the list's stack.
    void (*build)(List&);
    // The box, the starting point inside it and the expected minimiser, in the order the table
    // gives them.
    double lo, hi, start, xmin;
  };
  // The minimisers come from setting the derivative to zero. For sqrt x + 1/x, 1/(2 sqrt x) =
  // 1/x^2 gives x^1.5 = 2, so x = 2^(2/3), about 1.587. For the lognormal density the mode is
  // exp(mu - sigma^2) = exp(-0.25); its operands are pushed as mu, sigma, x.
  const Case cases[] = {
      {"x - ln x", [](List& l) { l.var(0).var(0).op(ZS_OP_LN).op(ZS_OP_MINUS); }, 0.1, 10, 5, 1.0},
      {"exp x - 2x",
       [](List& l) { l.var(0).op(ZS_OP_EXP).num(2).var(0).op(ZS_OP_MULTIPLY).op(ZS_OP_MINUS); }, -3,
       3, 2, std::numbers::ln2},
      {"-sin x", [](List& l) { l.var(0).op(ZS_OP_SIN).op(ZS_OP_NEGATE); }, 0, 3, 0.3,
       std::numbers::pi / 2},
      {"cosh(x - 1)", [](List& l) { l.var(0).num(1).op(ZS_OP_MINUS).op(ZS_OP_COSH); }, -4, 4, -3,
       1.0},
      {"x^4 - 4x (power)",
       [](List& l) {
         l.var(0).num(4).op(ZS_OP_POWER).num(4).var(0).op(ZS_OP_MULTIPLY).op(ZS_OP_MINUS);
       },
       -3, 3, 2.5, 1.0},
      {"sqrt(x) then 1/x: sqrt x + 1/x",
       [](List& l) { l.var(0).op(ZS_OP_SQRT).num(1).var(0).op(ZS_OP_DIVIDE).op(ZS_OP_PLUS); }, 0.2,
       9, 4, std::pow(2.0, 2.0 / 3.0)},
      {"atan(x)^2 + (x - 1)^2 / 10",
       [](List& l) {
         l.var(0).op(ZS_OP_ATAN).op(ZS_OP_SQR).var(0).num(1).op(ZS_OP_MINUS).op(ZS_OP_SQR).num(10);
         l.op(ZS_OP_DIVIDE).op(ZS_OP_PLUS);
       },
       -5, 5, 3, 0.0},  // stationarity is checked instead
      // a kink away from the minimiser: the derivative's sign on each side matters
      {"|x| + (x - 3)^2",
       [](List& l) {
         // On the box [1, 5] the slope is 1 + 2 (x - 3), zero at 2.5; the kink at 0 lies outside
         // the box.
         l.var(0).op(ZS_OP_ABS).var(0).num(3).op(ZS_OP_MINUS).op(ZS_OP_SQR).op(ZS_OP_PLUS);
       },
       1, 5, 4.5, 2.5},
      {"max(x, 4 - x) + x^2 / 4",
       [](List& l) {
         // The 2 given with ZS_OP_MAX is its argument count. Below the kink at x = 2 the slope is
         // -1 + x / 2, still negative at 1.5, so the minimiser is the upper bound itself.
         l.var(0).num(4).var(0).op(ZS_OP_MINUS).op(ZS_OP_MAX, 2).var(0).op(ZS_OP_SQR).num(4);
         l.op(ZS_OP_DIVIDE).op(ZS_OP_PLUS);
       },
       -5, 1.5, -4, 1.5},
      {"normal density: -PSN'(x) = -NORMSDENS(x - 0.5)",
       [](List& l) { l.var(0).num(0.5).op(ZS_OP_MINUS).op(ZS_OP_NORMSDENS).op(ZS_OP_NEGATE); }, -2,
       3, 1.5, 0.5},
      {"lognormal density (1152) at x with mu 0, sigma 0.5: mode exp(-0.25)",
       [](List& l) { l.num(0).num(0.5).var(0).op(1152).op(ZS_OP_NEGATE); }, 0.2, 3, 1.5,
       std::exp(-0.25)},
  };
  for (const Case& c : cases) {
    Session s;
    ModelText m(1, c.lo, c.hi);
    m.start = {c.start};
    List f = m.list();
    c.build(f);
    m.objective(f);
    ASSERT_EQ(m.load(s.model), ZS_OK) << c.name;
    std::int32_t status = 0;
    ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK) << c.name;
    // The table mixes convex and nonconvex functions, so either a proven or a local optimum is
    // accepted.
    EXPECT_TRUE(status == ZS_STATUS_LOCAL_OPTIMAL || status == ZS_STATUS_OPTIMAL)
        << c.name << " " << status;
    double x = 0;
    ASSERT_EQ(ZSgetPrimalSolution(s.model, &x), ZS_OK);
    // The case's name picks the check: a name that begins with "atan" is tested for a zero
    // derivative, and its xmin is not compared. Renaming that case would change what is tested.
    if (std::string(c.name).rfind("atan", 0) == 0) {
      // 2 atan(x)/(1 + x^2) + (x - 1)/5 = 0
      EXPECT_NEAR(2 * std::atan(x) / (1 + x * x) + (x - 1) / 5, 0.0, 1e-6) << c.name;
    } else {
      EXPECT_NEAR(x, c.xmin, 1e-5) << c.name;
    }
  }
}

// f(x) = x^4 - 3x^2 + x has its global minimum near -1.3008 (-3.5139) and a local one
// near 1.1309 (-1.0705), which a local solve from 2 finds.
ModelText twoMinima() {
  ModelText m(1, -3.0, 3.0);
  // 2 lies on the slope that leads down to the worse minimum near 1.1309, so a single local solve
  // stops there.
  m.start = {2.0};
  List f = m.list();
  f.var(0).num(4).op(ZS_OP_POWER).num(3).var(0).op(ZS_OP_SQR).op(ZS_OP_MULTIPLY).op(ZS_OP_MINUS);
  f.var(0).op(ZS_OP_PLUS);
  m.objective(f);
  return m;
}

TEST(SolveNlp, MultistartFindsTheBetterLocalOptimumAndReportsItAsLocal) {
  Session local;
  ASSERT_EQ(twoMinima().load(local.model), ZS_OK);
  std::int32_t status = 0;
  ASSERT_EQ(ZSoptimize(local.model, ZS_METHOD_FREE, &status), ZS_OK);
  // The expected value is rounded to four decimals, hence the wide tolerance of 1e-3.
  EXPECT_NEAR(info(local.model, ZS_DINFO_POBJ), -1.0705, 1e-3);

  Session global;
  ASSERT_EQ(twoMinima().load(global.model), ZS_OK);
  // Eight local searches replace the single one; at least one must start in the valley near
  // -1.3008.
  ASSERT_EQ(ZSsetModelIntParameter(global.model, ZS_IPARAM_NLP_MAXLOCALSEARCH, 8), ZS_OK);
  ASSERT_EQ(ZSsolveGOP(global.model, &status), ZS_OK);
  // Comparing several local optima proves nothing about the rest of the box, so even the better
  // point is reported as local.
  EXPECT_EQ(status, ZS_STATUS_LOCAL_OPTIMAL);
  EXPECT_EQ(iinfo(global.model, ZS_IINFO_GOP_STATUS), ZS_STATUS_LOCAL_OPTIMAL);
  EXPECT_NEAR(info(global.model, ZS_DINFO_GOP_OBJ), -3.5139, 1e-3);
  EXPECT_EQ(iinfo(global.model, ZS_IINFO_MSW_RUNS), 8);
  // Run numbers count from 0, so with 8 runs the best lies in 0 to 7.
  const std::int32_t best = iinfo(global.model, ZS_IINFO_MSW_BEST);
  EXPECT_GE(best, 1);  // not the first run, which started at 2
  EXPECT_LT(best, 8);
}

TEST(SolveNlp, ATimeLimitEndsAMultistartSearchWithTheBestPointSoFar) {
  Session s;
  ASSERT_EQ(twoMinima().load(s.model), ZS_OK);
  // So many searches cannot finish within the time limit, which makes the limit the thing that
  // ends the solve.
  ASSERT_EQ(ZSsetModelIntParameter(s.model, ZS_IPARAM_NLP_MAXLOCALSEARCH, 100000000), ZS_OK);
  ASSERT_EQ(ZSsetModelIntParameter(s.model, ZS_IPARAM_SOLVER_TIMLMT, 1), ZS_OK);
  std::int32_t status = 0;
  ASSERT_EQ(ZSsolveGOP(s.model, &status), ZS_OK);
  // the runs that finished found local optima; the limit stopped the others
  EXPECT_EQ(status, ZS_STATUS_LOCAL_OPTIMAL);
  // Fewer completed runs than asked for shows that the search was cut short; the call itself still
  // returned ZS_OK.
  EXPECT_LT(iinfo(s.model, ZS_IINFO_MSW_RUNS), 100000000);
  EXPECT_NEAR(info(s.model, ZS_DINFO_GOP_OBJ), -3.5139, 1e-3);
}

TEST(SolveNlp, ACallbackThatAsksToStopInterrupts) {
  Session s;
  ASSERT_EQ(hs71().load(s.model), ZS_OK);
  int calls = 0;
  // The lambda captures nothing so that it converts to a C callback; the counter reaches it
  // through the data pointer and must outlive the solve.
  auto stop = [](ZSmodel, int32_t location, void* data) -> int32_t {
    EXPECT_EQ(location, ZS_LOC_NLP);
    ++*static_cast<int*>(data);
    // A nonzero return asks the solver to stop.
    return 1;
  };
  ASSERT_EQ(ZSsetCallback(s.model, stop, &calls), ZS_OK);
  std::int32_t status = 0;
  EXPECT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_ERR_INTERRUPTED);
  // Exactly one call: once the callback has asked to stop, it is not called again.
  EXPECT_EQ(calls, 1);
  // Which code appears depends on whether the point held at the stop meets the rows. The start
  // does not: 1 + 25 + 25 + 1 = 52, not 40.
  EXPECT_TRUE(status == ZS_STATUS_FEASIBLE || status == ZS_STATUS_UNKNOWN) << status;
}

TEST(SolveNlp, AnIterationLimitEndsWithoutAnOptimum) {
  Session s;
  ASSERT_EQ(hs71().load(s.model), ZS_OK);
  ASSERT_EQ(ZSsetModelIntParameter(s.model, ZS_IPARAM_NLP_ITRLMT, 2), ZS_OK);
  std::int32_t status = 0;
  // Reaching the iteration limit is a normal end with ZS_OK, unlike a callback's stop, which
  // returns ZS_ERR_INTERRUPTED.
  ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
  EXPECT_TRUE(status == ZS_STATUS_FEASIBLE || status == ZS_STATUS_UNKNOWN) << status;
  EXPECT_LE(iinfo(s.model, ZS_IINFO_NLP_ITER), 2);
}

TEST(SolveNlp, AnInfeasibleModelIsLocallyInfeasible) {
  // x^2 + y^2 <= 1 and (x - 3)^2 + y^2 <= 1 have no common point
  Session s;
  ModelText m(2, -5, 5);
  // The start meets the first row (0.5 <= 1) but not the second (6.5 > 1). The centres are 3 apart
  // and the radii add up to 2, so no point meets both.
  m.start = {0.5, 0.5};
  m.objective(m.list().var(0).var(1).op(ZS_OP_PLUS));
  m.row(m.list().var(0).op(ZS_OP_SQR).var(1).op(ZS_OP_SQR).op(ZS_OP_PLUS).num(1).op(ZS_OP_MINUS),
        'L');
  m.row(m.list()
            .var(0)
            .num(3)
            .op(ZS_OP_MINUS)
            .op(ZS_OP_SQR)
            .var(1)
            .op(ZS_OP_SQR)
            .op(ZS_OP_PLUS)
            .num(1)
            .op(ZS_OP_MINUS),
        'L');
  ASSERT_EQ(m.load(s.model), ZS_OK);
  std::int32_t status = 0;
  ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
  // convex: the solver's infeasibility certificate stands
  EXPECT_EQ(status, ZS_STATUS_INFEASIBLE);
}

TEST(SolveNlp, FeasiblePointsThatRunOffAreUnbounded) {
  // min x - x^3 over a free x
  Session s;
  ModelText m(1, -ZS_INFINITE_VALUE, ZS_INFINITE_VALUE);
  // The start matters: beyond x = 0.577 the function falls without end (-6 at 2, -990 at 10), but
  // to the left of that there is a local minimum at -0.577.
  m.start = {2};
  m.objective(m.list().var(0).var(0).num(3).op(ZS_OP_POWER).op(ZS_OP_MINUS));
  ASSERT_EQ(m.load(s.model), ZS_OK);
  std::int32_t status = 0;
  ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
  EXPECT_EQ(status, ZS_STATUS_UNBOUNDED);
}

TEST(SolveNlp, UserFunctionsAreCalledWithTheirArguments) {
  // min (u(x, 3) - 1)^2 with u(a, b) = a * b: x = 1/3
  Session s;
  ModelText m(1, -10, 10);
  m.start = {2};
  List f = m.list();
  // The 2 is the number of arguments taken from the stack, x and 3. The user function returns 3x,
  // so (3x - 1)^2 is zero at x = 1/3.
  f.var(0).num(3).op(ZS_OP_USER, 2).num(1).op(ZS_OP_MINUS).op(ZS_OP_SQR);
  m.objective(f);
  ASSERT_EQ(m.load(s.model), ZS_OK);
  int calls = 0;
  // The value goes back through result, while the return code 0 reports success. The data pointer
  // carries the call counter.
  auto product = [](ZSmodel, int32_t n, double* args, void* data, double* result) -> int32_t {
    ++*static_cast<int*>(data);
    EXPECT_EQ(n, 2);
    *result = args[0] * args[1];
    return 0;
  };
  ASSERT_EQ(ZSsetUsercalc(s.model, product, &calls), ZS_OK);
  std::int32_t status = 0;
  ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
  double x = 0;
  ASSERT_EQ(ZSgetPrimalSolution(s.model, &x), ZS_OK);
  EXPECT_NEAR(x, 1.0 / 3.0, 1e-5);
  // The exact number of calls is the solver's affair; the test asks only that the function was
  // really used.
  EXPECT_GT(calls, 0);
}

TEST(SolveNlp, RowsWithoutColumnsAreSettledBeforeTheSolve) {
  // (x - 1)^4 with a row that folded to a constant: satisfied, then not
  for (const double c : {2.0, -2.0}) {
    Session s;
    ModelText m(1, -5, 5);
    m.objective(m.list().var(0).num(1).op(ZS_OP_MINUS).num(4).op(ZS_OP_POWER));
    // This row has no column: 2 >= 0 holds, -2 >= 0 fails and makes the model infeasible whatever
    // x is.
    m.row(m.list().num(c), 'G');
    // exp(x) <= 10 allows x up to about 2.303, so it does not bind at x = 1.
    m.row(m.list().var(0).op(ZS_OP_EXP).num(10).op(ZS_OP_MINUS), 'L');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
    if (c > 0) {
      EXPECT_EQ(status, ZS_STATUS_LOCAL_OPTIMAL);
      double x = 0;
      ASSERT_EQ(ZSgetPrimalSolution(s.model, &x), ZS_OK);
      EXPECT_NEAR(x, 1.0, 1e-2);  // a flat minimum: the point is found to the fourth root
      // Filled with -1 so that the zero expected for the constant row must have been written by
      // the call.
      std::vector<double> dual(2, -1.0);
      ASSERT_EQ(ZSgetDualSolution(s.model, dual.data()), ZS_OK);
      EXPECT_EQ(dual[0], 0.0);
    } else {
      EXPECT_EQ(status, ZS_STATUS_INFEASIBLE);
    }
  }
}

TEST(SolveNlp, EveryColumnFixedIsDecidedAtItsOnlyPoint) {
  // x = y = 1: x + y^2 <= rhs holds for 5, not for 1
  for (const double rhs : {5.0, 1.0}) {
    Session s;
    // Equal lower and upper bounds leave no free column, so (1, 1) is the only candidate.
    ModelText m(2, 1.0, 1.0);
    m.objective(m.list().var(0).op(ZS_OP_EXP).var(1).op(ZS_OP_MULTIPLY));
    m.row(m.list().var(0).var(1).op(ZS_OP_SQR).op(ZS_OP_PLUS).num(rhs).op(ZS_OP_MINUS), 'L');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
    // At (1, 1) the row's left side is 1 + 1 = 2, so the right-hand side decides: 5 passes and 1
    // fails.
    EXPECT_EQ(status, rhs > 2 ? ZS_STATUS_OPTIMAL : ZS_STATUS_INFEASIBLE) << rhs;
    // The objective exp(1) * 1 is reported for the infeasible case too. It is evaluated at one
    // point, not iterated to, hence the tight tolerance.
    EXPECT_NEAR(info(s.model, ZS_DINFO_POBJ), std::numbers::e, 1e-12);
  }
}

TEST(SolveNlp, TheSolversLogGoesToTheLogFunction) {
  Session s;
  ASSERT_EQ(hs71().load(s.model), ZS_OK);
  std::vector<std::string> lines;
  auto collect = [](uint64_t, const char* line, void* data) {
    // push_back copies the text into a std::string, so the line need not stay valid after the
    // callback returns.
    static_cast<std::vector<std::string>*>(data)->push_back(line);
  };
  ASSERT_EQ(ZSsetModelLogFunc(s.model, collect, &lines), ZS_OK);
  std::int32_t status = 0;
  ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);
  bool exitLine = false;
  for (const std::string& l : lines) exitLine = exitLine || l.find("EXIT") != std::string::npos;
  EXPECT_TRUE(exitLine);
  // Each callback delivers one line without its line break. The list cannot be empty if the check
  // above passed.
  for (const std::string& l : lines) EXPECT_EQ(l.find('\n'), std::string::npos);
}

TEST(SolveNlp, CopiesSolvedOnSeveralThreadsAtOnceAgree) {
  Session s;
  ASSERT_EQ(hs71().load(s.model), ZS_OK);
  std::vector<ZSmodel> copies;
  for (int k = 0; k < 4; ++k) {
    std::int32_t rc = 0;
    // The copy is returned as a handle and the error code comes through rc. The test owns the
    // copies and deletes them itself at the end.
    copies.push_back(ZScopyModel(s.model, &rc));
    ASSERT_EQ(rc, ZS_OK);
  }
  // Both vectors get their full size before the threads start, so each thread writes its own
  // element without a lock and nothing moves. The -1 marks a code that was not stored.
  std::vector<double> objective(copies.size(), 0.0);
  std::vector<std::int32_t> codes(copies.size(), -1);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < copies.size(); ++k)
    threads.emplace_back([&, k] {
      std::int32_t status = 0;
      // the multistart copy draws its starts on its own
      if (k == 3) ZSsetModelIntParameter(copies[k], ZS_IPARAM_NLP_MAXLOCALSEARCH, 3);
      codes[k] = ZSoptimize(copies[k], ZS_METHOD_FREE, &status);
      ZSgetInfo(copies[k], ZS_DINFO_POBJ, &objective[k]);
    });
  // All results are read after the joins; before that a thread could still be writing them.
  for (auto& t : threads) t.join();
  for (std::size_t k = 0; k < copies.size(); ++k) {
    EXPECT_EQ(codes[k], ZS_OK) << k;
    EXPECT_NEAR(objective[k], 17.0140173, 1e-6) << k;
    ZSdeleteModel(&copies[k]);
  }
}

// min (x - 2.3)^2 + (y - 1.7)^2  s.t.  x + y <= 3.5, x integer in 0..5, 0 <= y <= 5:
// x = 2, y = 1.5, objective 0.13 (x = 3 gives 1.93).
ModelText convexMinlp() {
  // Without the integer condition the optimum would be (2.05, 1.45) with objective 0.125, so the
  // expected 0.13 at x = 2 shows that branching took place.
  ModelText m(2, 0.0, 5.0);
  m.vartype = {'I', 'C'};
  List f = m.list();
  f.var(0).num(2.3).op(ZS_OP_MINUS).op(ZS_OP_SQR).var(1).num(1.7).op(ZS_OP_MINUS).op(ZS_OP_SQR);
  f.op(ZS_OP_PLUS);
  m.objective(f);
  m.row(m.list().var(0).var(1).op(ZS_OP_PLUS).num(3.5).op(ZS_OP_MINUS), 'L');
  return m;
}

TEST(SolveMinlp, ConvexMixedIntegerModelIsSolvedByBranchAndBound) {
  Session s;
  ASSERT_EQ(convexMinlp().load(s.model), ZS_OK);
  std::int32_t status = 0;
  ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK);
  // Convex subproblems give valid bounds, so the search can prove its point optimal.
  EXPECT_EQ(status, ZS_STATUS_OPTIMAL);
  EXPECT_EQ(iinfo(s.model, ZS_IINFO_MIP_STATUS), ZS_STATUS_OPTIMAL);
  EXPECT_NEAR(info(s.model, ZS_DINFO_MIP_OBJ), 0.13, 1e-6);
  std::vector<double> x(2);
  ASSERT_EQ(ZSgetMIPSolution(s.model, x.data()), ZS_OK);
  EXPECT_NEAR(x[0], 2.0, 1e-6);
  EXPECT_NEAR(x[1], 1.5, 1e-6);
  // the duals of the continuous problem with x fixed at 2: d obj / d 3.5 = 2 (y - 1.7) = -0.4
  // and the fixed integer's reduced cost 2 (x - 2.3) - (-0.4) = -0.2
  std::vector<double> dual(1), rc(2);
  // Null pointers stand for outputs the test does not want; here only the duals and reduced costs
  // are fetched.
  ASSERT_EQ(ZSgetDualMIPsolution(s.model, nullptr, dual.data(), rc.data(), nullptr, nullptr),
            ZS_OK);
  EXPECT_NEAR(dual[0], -0.4, 1e-5);
  EXPECT_NEAR(rc[0], -0.2, 1e-5);
  EXPECT_NEAR(rc[1], 0.0, 1e-5);
}

TEST(SolveMinlp, NonconvexMixedIntegerModelReportsALocalOptimum) {
  // min sin(3 y) + (x - 1.2)^2 with x integer in 0..3, 0 <= y <= 2: x = 1; sin(3y) least
  // at y = pi/2 within [0, 2]
  Session s;
  ModelText m(2, 0.0, 3.0);
  // The constructor gives both columns the upper bound 3; y is cut to 2 afterwards.
  m.upper[1] = 2.0;
  m.vartype = {'I', 'C'};
  m.start = {0, 1.2};
  List f = m.list();
  f.num(3).var(1).op(ZS_OP_MULTIPLY).op(ZS_OP_SIN).var(0).num(1.2).op(ZS_OP_MINUS).op(ZS_OP_SQR);
  f.op(ZS_OP_PLUS);
  m.objective(f);
  ASSERT_EQ(m.load(s.model), ZS_OK);
  std::int32_t status = 0;
  ASSERT_EQ(ZSoptimize(s.model, ZS_METHOD_FREE, &status), ZS_OK);  // chooses by content
  // The sine makes the model nonconvex in y, so the search's result is reported as local.
  EXPECT_EQ(status, ZS_STATUS_LOCAL_OPTIMAL);
  std::vector<double> x(2);
  ASSERT_EQ(ZSgetMIPSolution(s.model, x.data()), ZS_OK);
  EXPECT_NEAR(x[0], 1.0, 1e-6);
  EXPECT_NEAR(x[1], std::numbers::pi / 2, 1e-5);
  // The sine term reaches -1 at 3y = 3 pi / 2, and x = 1 adds 0.2^2 = 0.04; x = 2 would add 0.64.
  EXPECT_NEAR(info(s.model, ZS_DINFO_MIP_OBJ), -1.0 + 0.04, 1e-6);
}

TEST(SolveMinlp, ACallbackThatAsksToStopInterruptsTheSearch) {
  Session s;
  ASSERT_EQ(convexMinlp().load(s.model), ZS_OK);
  int calls = 0;
  auto stop = [](ZSmodel, int32_t location, void* data) -> int32_t {
    // With an integer column the callback location is ZS_LOC_MIP, where the continuous solve
    // reports ZS_LOC_NLP.
    EXPECT_EQ(location, ZS_LOC_MIP);
    ++*static_cast<int*>(data);
    return 1;
  };
  ASSERT_EQ(ZSsetCallback(s.model, stop, &calls), ZS_OK);
  std::int32_t status = 0;
  EXPECT_EQ(ZSsolveMIP(s.model, &status), ZS_ERR_INTERRUPTED);
  EXPECT_GE(calls, 1);
}

TEST(SolveMinlp, SpecialOrderedSetsHoldInNonlinearModels) {
  // min sum (x_j - j - 1)^2 over 0 <= x <= 5: one nonzero (SOS1) gives x2 = 3 and 1 + 4;
  // two neighbours (SOS2) give x1 = 2, x2 = 3 and 1
  struct Case {
    char type;
    double objective;
    std::vector<double> x;
  };
  // Alone, each column would sit at 1, 2 or 3, and holding it at zero costs 1, 4 or 9. SOS1 keeps
  // the dearest, costing 1 + 4 = 5; SOS2 drops only the first, costing 1.
  const Case cases[] = {{ZS_SET_SOS1, 5.0, {0, 0, 3}}, {ZS_SET_SOS2, 1.0, {0, 2, 3}}};
  for (const Case& c : cases) {
    Session s;
    ModelText m(3, 0.0, 5.0);
    List f = m.list();
    for (int j = 0; j < 3; ++j) {
      f.var(j).num(j + 1.0).op(ZS_OP_MINUS).op(ZS_OP_SQR);
      if (j > 0) f.op(ZS_OP_PLUS);
    }
    m.objective(f);
    ASSERT_EQ(m.load(s.model), ZS_OK);
    const char types[] = {c.type};
    // One set starting at position 0 with three members. Their order matters for SOS2, where only
    // neighbours in the list may both be nonzero.
    const std::int32_t cards[] = {0}, begins[] = {0}, counts[] = {3}, members[] = {0, 1, 2};
    ASSERT_EQ(ZSloadSETSData(s.model, 1, types, cards, begins, counts, members, nullptr), ZS_OK);
    // Priorities may steer the order of branching but must not change the optimum.
    const std::int32_t priorities[] = {3, 2, 1};
    ASSERT_EQ(ZSloadVarPriorities(s.model, priorities), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK) << c.type;
    EXPECT_EQ(status, ZS_STATUS_OPTIMAL) << c.type;
    EXPECT_NEAR(info(s.model, ZS_DINFO_MIP_OBJ), c.objective, 1e-6) << c.type;
    std::vector<double> x(3);
    ASSERT_EQ(ZSgetMIPSolution(s.model, x.data()), ZS_OK);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(x[j], c.x[j], 1e-6) << c.type << j;
  }
}

TEST(SolveMinlp, SemicontinuousColumnsAreZeroOrWithinTheirRange) {
  // min (x - a)^2 + (y - 3)^2  s.t.  x + y <= 4, x = 0 or 2 <= x <= 5:
  // a = 0.5 leaves x off (0.25); a = 2.5 holds x at 2 (y = 2, 0.25 + 1)
  struct Case {
    double a, objective, x, y;
  };
  // For a = 0.5, x = 0 costs 0.25, while x = 2 would force y to 2 and cost 2.25 + 1. For a = 2.5
  // the relaxation would choose x = 1.75, inside the forbidden gap between 0 and 2; x = 2 costs
  // 1.25 and x = 0 costs 6.25.
  const Case cases[] = {{0.5, 0.25, 0.0, 3.0}, {2.5, 1.25, 2.0, 2.0}};
  for (const Case& c : cases) {
    Session s;
    ModelText m(2, 0.0, 10.0);
    List f = m.list();
    f.var(0).num(c.a).op(ZS_OP_MINUS).op(ZS_OP_SQR).var(1).num(3).op(ZS_OP_MINUS).op(ZS_OP_SQR);
    f.op(ZS_OP_PLUS);
    m.objective(f);
    m.row(m.list().var(0).var(1).op(ZS_OP_PLUS).num(4).op(ZS_OP_MINUS), 'L');
    ASSERT_EQ(m.load(s.model), ZS_OK);
    const std::int32_t column[] = {0};
    const double lower[] = {2.0}, upper[] = {5.0};
    // The range [2, 5] is loaded separately, after the model, for column 0 alone; y keeps its
    // plain bounds of 0 to 10.
    ASSERT_EQ(ZSloadSemiContData(s.model, 1, column, lower, upper), ZS_OK);
    std::int32_t status = 0;
    ASSERT_EQ(ZSsolveMIP(s.model, &status), ZS_OK) << c.a;
    EXPECT_EQ(status, ZS_STATUS_OPTIMAL) << c.a;
    EXPECT_NEAR(info(s.model, ZS_DINFO_MIP_OBJ), c.objective, 1e-6) << c.a;
    std::vector<double> x(2);
    ASSERT_EQ(ZSgetMIPSolution(s.model, x.data()), ZS_OK);
    EXPECT_NEAR(x[0], c.x, 1e-6) << c.a;
    EXPECT_NEAR(x[1], c.y, 1e-6) << c.a;
  }
}

}  // namespace
