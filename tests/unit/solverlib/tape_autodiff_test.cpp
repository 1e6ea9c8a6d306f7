// The row evaluator, the row analysis and the derivatives, tested on their own. The
// library exports only its C interface, so its evaluator is compiled in here.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "solverlib/src/autodiff.cpp"
#include "solverlib/src/distribution_functions.cpp"
#include "solverlib/src/row_functions.cpp"
#include "solverlib/src/tape.cpp"

namespace {

using zumra::AdWorkspace;
using zumra::RowAnalysis;
using zumra::RowDerivatives;
using zumra::RowKind;
using zumra::Tape;
using zumra::TapeStatus;
namespace code = zumra::code;

// A postfix row with its own constants.
struct Row {
  // Every row starts with the same two words, followed by the instructions in postfix order.
  // Constants live in their own array and are referred to by index: num(3).var(0).op(MULTIPLY)
  // appends PUSHNUM 0 PUSHVAR 0 MULTIPLY and stores 3 as constant 0.
  std::vector<std::int32_t> words{code::MARKER, -101};
  std::vector<double> numbers;
  Row& num(double v) {
    words.push_back(code::PUSHNUM);
    // The index is taken before the constant is appended, when the size still equals the position
    // the constant will get. Swapping the two steps would point one past it.
    words.push_back(static_cast<std::int32_t>(numbers.size()));
    numbers.push_back(v);
    return *this;
  }
  Row& var(std::int32_t c) {
    words.push_back(code::PUSHVAR);
    words.push_back(c);
    return *this;
  }
  Row& op(std::int32_t c) {
    words.push_back(c);
    return *this;
  }
  // For codes followed by an operand word, such as MAX with its number of arguments.
  Row& op(std::int32_t c, std::int32_t operand) {
    words.push_back(c);
    words.push_back(operand);
    return *this;
  }
  // EXPECT records a row that does not compile but still returns the tape, since ASSERT cannot be
  // used in a function with a result.
  Tape tape() const {
    TapeStatus s = TapeStatus::Ok;
    std::int32_t w = -1;
    Tape t = Tape::compile(words, numbers, s, w);
    EXPECT_EQ(s, TapeStatus::Ok);
    return t;
  }
};

// Evaluates without hooks. It serves as the reference the derivatives are differenced against, so
// a failure to evaluate is recorded here and not in each caller.
double evalRow(const Tape& t, std::span<const double> x) {
  double v = 0.0;
  EXPECT_EQ(t.evaluate(x, v), TapeStatus::Ok);
  return v;
}

TEST(RowAnalysis, KindsAndTerms) {
  const std::vector<double> at = {1.0, 2.0, 3.0};
  // The same analysis object is passed to all the blocks below, so analyseRow has to clear what
  // the previous row left. Otherwise the second quadratic row would report two quadratic terms and
  // not one.
  RowAnalysis a;
  {
    Row r;
    // Builds 3x + 2y - 4. The subtracted number has to come back as the constant -4.
    r.num(3).var(0).op(code::MULTIPLY).num(2).var(1).op(code::MULTIPLY).op(code::PLUS).num(4);
    r.op(code::MINUS);
    ASSERT_EQ(zumra::analyseRow(r.words, r.numbers, at, a), 0);
    EXPECT_EQ(a.kind, RowKind::Affine);
    EXPECT_DOUBLE_EQ(a.constant, -4.0);
    ASSERT_EQ(a.linear.size(), 2u);
    EXPECT_EQ(a.linear[0].column, 0);
    EXPECT_DOUBLE_EQ(a.linear[0].coef, 3.0);
    EXPECT_DOUBLE_EQ(a.linear[1].coef, 2.0);
  }
  {
    // (x + 1)(y - 2) = xy - 2x + y - 2
    Row r;
    r.var(0).num(1).op(code::PLUS).var(1).num(2).op(code::MINUS).op(code::MULTIPLY);
    ASSERT_EQ(zumra::analyseRow(r.words, r.numbers, at, a), 0);
    EXPECT_EQ(a.kind, RowKind::Quadratic);
    EXPECT_DOUBLE_EQ(a.constant, -2.0);
    ASSERT_EQ(a.linear.size(), 2u);
    EXPECT_DOUBLE_EQ(a.linear[0].coef, -2.0);
    EXPECT_DOUBLE_EQ(a.linear[1].coef, 1.0);
    // The product xy is a single entry with the smaller column first, not two halves mirrored
    // across the diagonal.
    ASSERT_EQ(a.quadratic.size(), 1u);
    EXPECT_EQ(a.quadratic[0].col1, 0);
    EXPECT_EQ(a.quadratic[0].col2, 1);
    EXPECT_DOUBLE_EQ(a.quadratic[0].coef, 1.0);
    EXPECT_EQ(a.nonlinearColumns, (std::vector<std::int32_t>{0, 1}));
  }
  {
    // (x / 2)^2 by the power code
    Row r;
    // The exponent is a constant 2, so the power counts as quadratic, and the division by 2 is
    // squared along with x: 1/4.
    r.var(2).num(2).op(code::DIVIDE).num(2).op(code::POWER);
    ASSERT_EQ(zumra::analyseRow(r.words, r.numbers, at, a), 0);
    EXPECT_EQ(a.kind, RowKind::Quadratic);
    ASSERT_EQ(a.quadratic.size(), 1u);
    EXPECT_DOUBLE_EQ(a.quadratic[0].coef, 0.25);
  }
  {
    // x exp(y) + 3z: the linear term is split off
    Row r;
    r.var(0).var(1).op(code::EXP).op(code::MULTIPLY).num(3).var(2).op(code::MULTIPLY);
    r.op(code::PLUS);
    ASSERT_EQ(zumra::analyseRow(r.words, r.numbers, at, a), 0);
    EXPECT_EQ(a.kind, RowKind::Nonlinear);
    ASSERT_EQ(a.linear.size(), 1u);
    EXPECT_EQ(a.linear[0].column, 2);
    EXPECT_DOUBLE_EQ(a.linear[0].coef, 3.0);
    // z appears in columns but not among the nonlinear ones, because its only term was moved to
    // the linear part. x and y stay together, as x exp(y) is linear in x only for a fixed y.
    EXPECT_EQ(a.nonlinearColumns, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(a.columns, (std::vector<std::int32_t>{0, 1, 2}));
  }
  {
    // x - x + 5: the column is referred to but has no coefficient
    Row r;
    // The two coefficients of x cancel, which makes the row constant, yet the column must still be
    // listed as referred to.
    r.var(0).var(0).op(code::MINUS).num(5).op(code::PLUS);
    ASSERT_EQ(zumra::analyseRow(r.words, r.numbers, at, a), 0);
    EXPECT_EQ(a.kind, RowKind::Constant);
    EXPECT_DOUBLE_EQ(a.constant, 5.0);
    EXPECT_EQ(a.columns, (std::vector<std::int32_t>{0}));
  }
  {
    // constants fold: 2 * 3 + x
    Row r;
    r.num(2).num(3).op(code::MULTIPLY).var(1).op(code::PLUS);
    ASSERT_EQ(zumra::analyseRow(r.words, r.numbers, at, a), 0);
    EXPECT_EQ(a.kind, RowKind::Affine);
    EXPECT_DOUBLE_EQ(a.constant, 6.0);
  }
}

// The row is also evaluated at the given point, so the answer depends on it: 2019 means an
// operation has no value there, 2020 that a code has no rule, 2021 that the row is malformed, and
// 0 that it can be used.
TEST(RowAnalysis, LoadCodes) {
  const std::vector<double> at = {-1.0, 2.0};
  struct Case {
    const char* name;
    std::function<void(Row&)> build;
    std::int32_t expected;
  };
  // At x0 = -1 the logarithm has no value and the divisor x0 + 1 is 0. The point has two
  // coordinates, so column 2 lies outside it.
  const Case cases[] = {
      {"log of a negative number", [](Row& r) { r.var(0).op(code::LN); }, 2019},
      {"division by zero", [](Row& r) { r.var(1).var(0).num(1).op(code::PLUS).op(code::DIVIDE); },
       2019},
      {"a code without a rule", [](Row& r) { r.var(0).var(1).op(1055); }, 2020},
      {"an operator without its arguments", [](Row& r) { r.var(0).op(code::PLUS); }, 2021},
      {"two values left", [](Row& r) { r.var(0).var(1); }, 2021},
      {"a constant that is not there",
       [](Row& r) {
         // Written word by word because num() would also store the constant. Here index 7 refers
         // to an empty array.
         r.words.push_back(code::PUSHNUM);
         r.words.push_back(7);
       },
       2021},
      {"a column beyond the point", [](Row& r) { r.var(2); }, 2021},
      {"an operand word missing", [](Row& r) { r.var(0).words.push_back(code::MAX); }, 2021},
      {"sqrt of a positive value", [](Row& r) { r.var(1).op(code::SQRT); }, 0},
  };
  for (const Case& c : cases) {
    Row r;
    c.build(r);
    RowAnalysis a;
    EXPECT_EQ(zumra::analyseRow(r.words, r.numbers, at, a), c.expected) << c.name;
  }
}

TEST(RowEvaluation, OperationsFollowTheEvaluatorsRules) {
  // When ok is false the operation must be refused, and the value in the table is ignored.
  struct Case {
    std::int32_t op;
    std::vector<double> args;
    bool ok;
    double value;
  };
  const double pi = std::numbers::pi;
  // INT rounds down, -2.5 to -3, while FLOOR rounds towards zero, -2.5 to -2, and lifts a value
  // just below 3 to 3. MOD gives -7 mod 3 = 2, not -1. WRAP maps onto 1 to 5, so 0 becomes 5 and 6
  // becomes 1. IF takes its first branch for anything but 0, NaN included. MULTINV runs through
  // the cumulative probabilities 0.2, 0.6 and 1.0, and 0.5 falls into the second step, whose value
  // is 20.
  const Case cases[] = {
      {code::POWER, {2, 3}, true, 8},
      {code::POWER, {-2, 3}, true, -8},
      {code::POWER, {-2, 2}, true, 4},
      {code::POWER, {-2, 2.5}, false, 0},
      {code::POWER, {0, 0}, false, 0},
      {code::POWER, {0, 2}, true, 0},
      {code::EP_SIGNPOWER, {-2, 2}, true, -4},
      {code::EXP, {800}, false, 0},
      {code::EXP, {-800}, true, 0},
      {code::LN, {1e-31}, false, 0},
      {code::DIVIDE, {1, 0}, false, 0},
      {code::WRAP, {0, 5}, true, 5},
      {code::WRAP, {6, 5}, true, 1},
      {code::INT, {-2.5}, true, -3},
      {code::INT, {-2}, true, -2},
      {code::FLOOR, {-2.5}, true, -2},
      {code::FLOOR, {2.99999999999999}, true, 3},
      {code::MOD, {-7, 3}, true, 2},
      {code::MOD, {-6, 3}, true, 0},
      {code::MOD, {5, 0}, false, 0},
      {code::ATAN2, {0, 1}, true, pi / 2},  // the point (0, 1)
      {code::ATAN2, {0, 0}, false, 0},
      {code::LOGB, {8, 2}, true, 3},
      {code::LOGB, {8, 1}, false, 0},
      {code::IF, {0, 4, 5}, true, 5},
      {code::IF, {NAN, 4, 5}, true, 4},
      {code::LTHAN, {NAN, 1}, true, 0},
      {code::NOTEQUAL, {NAN, 1}, true, 1},
      {code::MAX, {1, 7, 3}, true, 7},
      {code::MIN, {4, -1, 3}, true, -1},
      {code::MULTINV, {0.5, 0.2, 0.4, 0.4, 10, 20, 30}, true, 20},
      {code::MULTINV, {0.5, 1.2, 0.4, 0.4, 10, 20, 30}, false, 0},
      {code::FPA, {0, 5}, true, 5},
      {code::FPL, {0.1, 1}, true, 1 / 1.1},
      {code::PSN, {0}, true, 0.5},
      {1167, {0.5, 10, 5}, true, 0.623046875},  // @PBN(p, n, x)
      {code::PPS, {2, 2}, true, 0.6766764},
      {code::NORMINV, {0.5, 10, 2}, true, 10},
      {code::NORMINV, {1.5, 10, 2}, false, 0},
      {code::UNIFINV, {0.25, 2, 6}, true, 3},
      {code::TRIAINV, {0.5, 0, 0.5, 1}, true, 0.5},
      {code::ACOSH, {0.5}, false, 0},
      {1163, {2.345, 2}, true, 2.35},                  // ROUND
      {1178, {2, 1}, true, 1 / std::log(2.0)},         // LMTD
      {1125, {0, 1, 1.959963984540054}, true, 0.975},  // normal distribution function
      {1154, {0, 0, 1}, false, 0},                     // sigma must be positive
  };
  for (const Case& c : cases) {
    double v = 0.0;
    const TapeStatus s = zumra::applyOp(c.op, c.args, v);
    EXPECT_EQ(s == TapeStatus::Ok, c.ok) << zumra::mnemonic(c.op);
    // The value is compared only after a success that was expected. A wrong status has already
    // been reported, and v would then mean nothing.
    if (c.ok && s == TapeStatus::Ok) {
      EXPECT_NEAR(v, c.value, 1e-6) << zumra::mnemonic(c.op);
    }
  }
}

// 0.5 and 7.5 share the fraction 0.5, and 0 and 3 share the fraction 0, so each pair must give the
// same number. The result lies strictly between 0 and 1, so it can be passed on to an inverse
// distribution.
TEST(RowEvaluation, RandIsAFunctionOfTheSeedsFraction) {
  double a = 0, b = 0, c = 0, d = 0;
  ASSERT_EQ(zumra::applyOp(code::RAND, std::vector<double>{0.5}, a), TapeStatus::Ok);
  ASSERT_EQ(zumra::applyOp(code::RAND, std::vector<double>{7.5}, b), TapeStatus::Ok);
  ASSERT_EQ(zumra::applyOp(code::RAND, std::vector<double>{0}, c), TapeStatus::Ok);
  ASSERT_EQ(zumra::applyOp(code::RAND, std::vector<double>{3}, d), TapeStatus::Ok);
  EXPECT_EQ(a, b);
  EXPECT_EQ(c, d);
  EXPECT_GT(a, 0.0);
  EXPECT_LT(a, 1.0);
}

// Derivatives against differences of the evaluator itself.
struct DerivCase {
  // x must have one value for each column the row uses, numbered from 0 without gaps, since the
  // test indexes the gradient and the point alike.
  const char* name;
  std::function<void(Row&)> build;
  std::vector<double> x;
};

// The points keep away from kinks and domain limits, so the small steps of the difference
// quotients stay on one smooth piece. A new case has to respect this too.
std::vector<DerivCase> derivCases() {
  return {
      {"x y z",
       [](Row& r) { r.var(0).var(1).op(code::MULTIPLY).var(2).op(code::MULTIPLY); },
       {1.3, -0.7, 2.1}},
      {"x / y^2",
       [](Row& r) { r.var(0).var(1).num(2).op(code::POWER).op(code::DIVIDE); },
       {1.3, -0.7}},
      {"x^y", [](Row& r) { r.var(0).var(1).op(code::POWER); }, {1.7, 2.3}},
      {"signpower(x, 2.5) y",
       [](Row& r) { r.var(0).num(2.5).op(code::EP_SIGNPOWER).var(1).op(code::MULTIPLY); },
       {-1.4, 0.6}},
      {"sqrt(x y)", [](Row& r) { r.var(0).var(1).op(code::MULTIPLY).op(code::SQRT); }, {1.3, 0.7}},
      {"ln x + log10 y",
       [](Row& r) { r.var(0).op(code::LN).var(1).op(code::LOG10).op(code::PLUS); },
       {1.3, 0.7}},
      {"exp(x) sin(y) + cos(x y)",
       [](Row& r) {
         r.var(0).op(code::EXP).var(1).op(code::SIN).op(code::MULTIPLY).var(0).var(1);
         r.op(code::MULTIPLY).op(code::COS).op(code::PLUS);
       },
       {0.4, 1.1}},
      {"tan, atan, asin, acos",
       [](Row& r) {
         // y / 3 keeps the argument of acos at 0.37, inside [-1, 1], although y itself is 1.1.
         r.var(0).op(code::TAN).var(1).op(code::ATAN).op(code::MULTIPLY).var(0).op(code::ASIN);
         r.op(code::PLUS).var(1).num(3).op(code::DIVIDE).op(code::ACOS).op(code::PLUS);
       },
       {0.4, 1.1}},
      {"atan2(x, y) (x y)",
       [](Row& r) {
         r.var(0).var(1).op(code::ATAN2).var(0).var(1).op(code::MULTIPLY).op(code::MULTIPLY);
       },
       {0.4, -1.1}},
      {"hyperbolic",
       [](Row& r) {
         // The shifts keep the arguments in their domains: acosh gets y + 2 = 3.1, which is above
         // 1, and atanh gets x / 3, which is below 1.
         r.var(0).op(code::SINH).var(1).op(code::COSH).op(code::PLUS).var(0).var(1);
         r.op(code::MULTIPLY).op(code::TANH).op(code::PLUS).var(0).op(code::ASINH).op(code::PLUS);
         r.var(1).num(2).op(code::PLUS).op(code::ACOSH).op(code::PLUS).var(0).num(3);
         r.op(code::DIVIDE).op(code::ATANH).op(code::PLUS);
       },
       {0.4, 1.1}},
      {"sqr and logb",
       [](Row& r) {
         // LOGB takes the value first and the base second. The base is x + 1 = 1.4, so the
         // derivative with respect to the base is tested as well.
         r.var(0)
             .var(1)
             .op(code::MULTIPLY)
             .op(code::SQR)
             .var(1)
             .var(0)
             .num(1)
             .op(code::PLUS)
             .op(code::LOGB)
             .op(code::PLUS);
       },
       {0.4, 1.1}},
      {"normal functions",
       [](Row& r) {
         // The factors 0.5 and 0.4 turn y = 1.1 into the probabilities 0.55 and 0.44, as the
         // inverse functions need values between 0 and 1. x also serves as the mean of NORMINV, so
         // its parameters are differentiated too.
         r.var(0).op(code::PSN).var(1).op(code::PSL).op(code::MULTIPLY).var(0).op(code::NORMSDENS);
         r.op(code::PLUS).var(1).num(0.5).op(code::MULTIPLY).op(code::NORMSINV).op(code::PLUS);
         r.var(1).num(0.4).op(code::MULTIPLY).var(0).num(2).op(code::NORMINV);
         r.op(code::PLUS);
       },
       {0.4, 1.1}},
      {"erf and inverse distributions",
       [](Row& r) {
         // The scaled y again provides probabilities, 0.55 and 0.33. x appears as a distribution
         // parameter, once for the exponential inverse and once as the lower end of the uniform
         // one.
         r.var(0).op(1166).var(1).num(0.5).op(code::MULTIPLY).var(0).op(code::EXPOINV);
         r.op(code::PLUS).var(1).num(0.3).op(code::MULTIPLY).var(0).num(4).op(code::UNIFINV);
         r.op(code::PLUS);
       },
       {0.4, 1.1}},
      // no formula: central differences of the kernels
      {"gamma function and beta distribution",
       [](Row& r) {
         r.var(0).num(2).op(code::PLUS).op(code::LGM).num(2).var(1).num(2).op(code::MULTIPLY);
         r.var(0).op(1100).op(code::PLUS);
       },
       {0.4, 1.1}},
      {"annuity and beta density",
       [](Row& r) {
         r.var(0).num(0.1).op(code::MULTIPLY).var(1).num(5).op(code::MULTIPLY).op(code::FPA);
         r.num(2).var(1).num(1).op(code::PLUS).var(0).num(0.5).op(code::MULTIPLY).op(1139);
         r.op(code::MULTIPLY);
       },
       {0.4, 1.1}},
      {"piecewise: |x| max(x, y) + if(x > 0, y^2, x)",
       [](Row& r) {
         // At this point y is the larger value and x > 0 holds, so the row behaves like x y + y^2.
         // The distances of 0.7 and 0.4 to the switches are far larger than the difference steps.
         r.var(0).op(code::ABS).var(0).var(1).op(code::MAX, 2).op(code::MULTIPLY);
         r.var(0).num(0).op(code::GTHAN).var(1).op(code::SQR).var(0).op(code::IF).op(code::PLUS);
       },
       {0.4, 1.1}},
  };
}

TEST(RowDerivatives, GradientsAndHessiansMatchDifferences) {
  for (const DerivCase& c : derivCases()) {
    Row r;
    c.build(r);
    const Tape t = r.tape();
    const RowDerivatives d(t);
    AdWorkspace ws;
    const auto cols = d.columns();
    const std::size_t n = cols.size();
    ASSERT_EQ(n, c.x.size()) << c.name;
    std::vector<double> grad(n);
    double v = 0.0;
    // The gradient call also returns the row's value, which must agree with the plain evaluator.
    // The workspace is shared by all the calls for one row.
    ASSERT_EQ(d.gradient(c.x, v, grad, nullptr, ws), TapeStatus::Ok) << c.name;
    EXPECT_NEAR(v, evalRow(t, c.x), 1e-12) << c.name;
    for (std::size_t j = 0; j < n; ++j) {
      std::vector<double> xp = c.x, xm = c.x;
      const double h = 1e-6;
      xp[j] += h;
      xm[j] -= h;
      const double fd = (evalRow(t, xp) - evalRow(t, xm)) / (2 * h);
      // The bound is relative for slopes above 1 and absolute below, so that large derivatives are
      // not held to an unreachable number of digits.
      EXPECT_NEAR(grad[j], fd, 1e-5 * std::max(1.0, std::fabs(fd))) << c.name << " d/dx" << j;
    }
    // Hessian: differences of the gradient
    std::vector<double> hess(d.hessianPattern().size(), 0.0);
    ASSERT_EQ(d.addHessian(c.x, 1.0, hess, nullptr, ws), TapeStatus::Ok) << c.name;
    std::vector<double> full(n * n, 0.0);
    for (std::size_t e = 0; e < hess.size(); ++e) {
      const auto [i, j] = d.hessianPattern()[e];
      // The pattern lists just one triangle. Each entry is mirrored to get the full matrix, and a
      // diagonal entry is simply written twice with the same value.
      full[static_cast<std::size_t>(i) * n + static_cast<std::size_t>(j)] = hess[e];
      full[static_cast<std::size_t>(j) * n + static_cast<std::size_t>(i)] = hess[e];
    }
    for (std::size_t j = 0; j < n; ++j) {
      std::vector<double> xp = c.x, xm = c.x, gp(n), gm(n);
      // The step is larger than for the gradient and the bound looser. Gradients of kernels
      // without a formula are differences themselves, and their error is divided by 2h here.
      const double h = 1e-5;
      xp[j] += h;
      xm[j] -= h;
      double vp = 0, vm = 0;
      ASSERT_EQ(d.gradient(xp, vp, gp, nullptr, ws), TapeStatus::Ok);
      ASSERT_EQ(d.gradient(xm, vm, gm, nullptr, ws), TapeStatus::Ok);
      for (std::size_t i = 0; i < n; ++i) {
        const double fd = (gp[i] - gm[i]) / (2 * h);
        // Comparing the full matrix also tests the pattern: an entry missing from it stays 0 and
        // fails wherever the difference is not 0.
        EXPECT_NEAR(full[i * n + j], fd, 2e-4 * std::max(1.0, std::fabs(fd)))
            << c.name << " d2/dx" << i << "dx" << j;
      }
    }
  }
}

TEST(RowDerivatives, SeparableRowsTakeOneSweep) {
  // sum of x_i^2 over 50 columns: a diagonal Hessian, recovered in one sweep
  Row r;
  for (int j = 0; j < 50; ++j) {
    // In postfix order the first square stands alone, and each further one is followed by the PLUS
    // that adds it to the sum so far.
    r.var(j).op(code::SQR);
    if (j > 0) r.op(code::PLUS);
  }
  const Tape t = r.tape();
  const RowDerivatives d(t);
  EXPECT_EQ(d.hessianPattern().size(), 50u);
  // Each row of a diagonal Hessian has one entry, so the contributions of all 50 columns can be
  // told apart after a single combined sweep.
  EXPECT_EQ(d.hessianSweeps(), 1u);
  std::vector<double> x(50, 1.5), hess(50, 0.0);
  AdWorkspace ws;
  // The second argument weights the row: the second derivative of x^2 is 2, and 0.5 * 2 gives the
  // 1 expected in each entry.
  ASSERT_EQ(d.addHessian(x, 0.5, hess, nullptr, ws), TapeStatus::Ok);
  for (double h : hess) EXPECT_DOUBLE_EQ(h, 1.0);

  // x0 x1 + x2 x3: two entries off the diagonal, none on it
  Row p;
  p.var(0).var(1).op(code::MULTIPLY).var(2).var(3).op(code::MULTIPLY).op(code::PLUS);
  const Tape tp = p.tape();
  const RowDerivatives dp(tp);
  // Entries are written with the larger column first. The diagonal must not be listed, since
  // products of two different columns have no second derivative there.
  EXPECT_EQ(dp.hessianPattern(), (std::vector<zumra::HessianEntry>{{1, 0}, {3, 2}}));
}

TEST(RowDerivatives, ComparisonsAndRoundingHaveNoDerivative) {
  Row r;
  r.var(0).var(1).op(code::LTHAN).var(0).op(code::FLOOR).op(code::PLUS).var(1).op(code::SIGN);
  r.op(code::PLUS);
  const Tape t = r.tape();
  const RowDerivatives d(t);
  // All three operations are piecewise constant, so not even entries that are known to be zero may
  // appear in the pattern.
  EXPECT_TRUE(d.hessianPattern().empty());
  std::vector<double> x = {0.3, 2.2}, g(2);
  double v = 0;
  AdWorkspace ws;
  ASSERT_EQ(d.gradient(x, v, g, nullptr, ws), TapeStatus::Ok);
  EXPECT_EQ(g, (std::vector<double>{0.0, 0.0}));
  // At (0.3, 2.2) the comparison gives 1, the floor 0 and the sign 1. A zero gradient does not
  // excuse a wrong value.
  EXPECT_DOUBLE_EQ(v, 2.0);
}

TEST(RowDerivatives, UserFunctionsAreDifferencedThroughTheHook) {
  Row r;
  // The operand word is the number of arguments the user function takes from the stack.
  r.var(0).var(1).op(code::USER, 2);
  const Tape t = r.tape();
  const RowDerivatives d(t);
  zumra::EvalHooks hooks;
  // The hook reports success through its result and delivers the value through out. The library
  // sees only values of a^2 b, so all derivatives have to come from differences.
  hooks.user = [](std::span<const double> a, double& out) {
    out = a[0] * a[0] * a[1];
    return true;
  };
  std::vector<double> x = {1.5, 2.0}, g(2), h(d.hessianPattern().size());
  double v = 0;
  AdWorkspace ws;
  ASSERT_EQ(d.gradient(x, v, g, &hooks, ws), TapeStatus::Ok);
  // At (1.5, 2) the value is 2.25 * 2 = 4.5, and the slopes are 2ab = 6 and a^2 = 2.25.
  EXPECT_DOUBLE_EQ(v, 4.5);
  EXPECT_NEAR(g[0], 6.0, 1e-6);
  EXPECT_NEAR(g[1], 2.25, 1e-6);
  ASSERT_EQ(d.addHessian(x, 1.0, h, &hooks, ws), TapeStatus::Ok);
  // Nothing is known about the structure of a user function, so the whole triangle is in the
  // pattern, including (1,1), which is 0 for this function. The exact values are 2b = 4, 2a = 3
  // and 0.
  ASSERT_EQ(d.hessianPattern().size(), 3u);  // (0,0), (1,0), (1,1)
  EXPECT_NEAR(h[0], 4.0, 1e-4);
  EXPECT_NEAR(h[1], 3.0, 1e-4);
  EXPECT_NEAR(h[2], 0.0, 1e-4);
  // without the hook the row has no value
  EXPECT_EQ(d.gradient(x, v, g, nullptr, ws), TapeStatus::Unsupported);
}

// Each continuous family: known values, and the inverse undoing the distribution function.
TEST(Distributions, ValuesAndInverses) {
  // The parameters come in the order the library expects, which varies from family to family.
  struct Case {
    const char* name;
    std::int32_t type;
    std::vector<double> params;
    double x;
    double cdf;  // NaN when not checked
  };
  // The values fix the meaning and order of the parameters. Gamma {2, 3} is scale 2 and shape 3:
  // at x = 4 the ratio is 2 and the probability 1 - exp(-2) * (1 + 2 + 2). The exponential takes a
  // rate, and Pareto {1, 2} at 2 gives 1 - (1/2)^2 = 0.75. The triangular one lists both ends
  // before the mode, and the stable one with alpha 2 is a normal distribution of variance 2.
  const Case cases[] = {
      {"beta", 801, {2, 3}, 0.5, 0.6875},
      {"Cauchy", 802, {1, 2}, 3, 0.75},
      {"chi-square", 803, {2}, 5.991464547107979, 0.95},
      {"exponential", 804, {2}, 1, 1 - std::exp(-2.0)},
      {"F", 805, {3, 7}, 1.5, NAN},
      {"gamma", 806, {2, 3}, 4, 1 - 5 * std::exp(-2.0)},
      {"Gumbel", 807, {0, 1}, 0, std::exp(-1.0)},
      {"Laplace", 808, {1, 2}, 1, 0.5},
      {"logistic", 810, {0, 1}, 0, 0.5},
      {"lognormal", 809, {0, 1}, 1, 0.5},
      {"normal", 811, {0, 1}, 1.959963984540054, 0.975},
      {"Pareto", 812, {1, 2}, 2, 0.75},
      {"Student t", 814, {1}, 1, 0.75},
      {"triangular", 815, {0, 2, 1}, 1, 0.5},
      {"uniform", 816, {2, 6}, 3, 0.25},
      {"Weibull", 817, {2, 1}, 2, 1 - std::exp(-1.0)},
      {"symmetric stable, alpha 2", 820, {2}, 1.0, 0.5 * std::erfc(-0.5)},
  };
  for (const Case& c : cases) {
    double f = 0, p = 0, back = 0;
    ASSERT_TRUE(zumra::distributionValue(c.type, zumra::kDistCdf, c.params, c.x, p)) << c.name;
    // The F case has no listed value. Its p still goes through the inverse and the density check
    // below.
    if (!std::isnan(c.cdf)) {
      EXPECT_NEAR(p, c.cdf, 1e-6) << c.name;
    }
    // The inverse receives the computed p, not the rounded value from the table, so an error in
    // the table cannot disturb the round trip.
    ASSERT_TRUE(zumra::distributionValue(c.type, zumra::kDistInverse, c.params, p, back)) << c.name;
    EXPECT_NEAR(back, c.x, 1e-6 * std::max(1.0, std::fabs(c.x))) << c.name;
    // the density is the distribution function's slope
    ASSERT_TRUE(zumra::distributionValue(c.type, zumra::kDistDensity, c.params, c.x, f)) << c.name;
    double pp = 0, pm = 0;
    const double h = 1e-5;
    ASSERT_TRUE(zumra::distributionValue(c.type, zumra::kDistCdf, c.params, c.x + h, pp));
    ASSERT_TRUE(zumra::distributionValue(c.type, zumra::kDistCdf, c.params, c.x - h, pm));
    // The triangular case is evaluated at its mode, where the density has a corner. The central
    // difference is then off by a term of order h, and not h squared as for a smooth density.
    if (c.type != 815) {
      EXPECT_NEAR(f, (pp - pm) / (2 * h), 1e-5) << c.name;
    }
  }
}

TEST(Distributions, DiscreteFamilies) {
  double v = 0;
  // Poisson with mean 2: the probability of 2 is 2^2 / 2! * exp(-2).
  ASSERT_TRUE(zumra::distributionValue(706, zumra::kDistDensity, std::vector<double>{2}, 2, v));
  EXPECT_NEAR(v, 2 * std::exp(-2.0), 1e-12);
  ASSERT_TRUE(
      zumra::distributionValue(701, zumra::kDistDensity, std::vector<double>{10, 0.5}, 5, v));
  // There are 252 ways to choose 5 of 10, out of 2^10 = 1024 equally likely results.
  EXPECT_NEAR(v, 252.0 / 1024.0, 1e-12);
  ASSERT_TRUE(
      zumra::distributionValue(701, zumra::kDistInverse, std::vector<double>{10, 0.5}, 0.6, v));
  // The inverse of a discrete family is the smallest value whose distribution function reaches the
  // probability, so 0.6 lies above F(4) and leads to 5.
  EXPECT_EQ(v, 5.0);  // F(4) = 0.377, F(5) = 0.623
  ASSERT_TRUE(zumra::distributionValue(705, zumra::kDistCdf, std::vector<double>{0.5}, 1, v));
  // Counting starts at 0: P(0) + P(1) = 0.5 + 0.25.
  EXPECT_NEAR(v, 0.75, 1e-12);
  ASSERT_TRUE(zumra::distributionValue(704, zumra::kDistCdf, std::vector<double>{1, 0.5}, 1, v));
  EXPECT_NEAR(v, 0.75, 1e-12);  // the geometric case of the negative binomial
  ASSERT_TRUE(
      zumra::distributionValue(708, zumra::kDistDensity, std::vector<double>{10, 4, 3}, 1, v));
  // One of the 4 marked items and two of the 6 others, out of the 120 ways to draw 3 from 10.
  EXPECT_NEAR(v, 4.0 * 15.0 / 120.0, 1e-12);
  // parameters outside the domain are refused
  EXPECT_FALSE(zumra::distributionValue(701, zumra::kDistCdf, std::vector<double>{10, 1.2}, 3, v));
  EXPECT_FALSE(zumra::distributionValue(707, zumra::kDistDensity, std::vector<double>{2}, 1, v));
  // A probability of exactly 1 is still a valid parameter. Only acceptance is tested, not the
  // value.
  EXPECT_TRUE(zumra::distributionValue(705, zumra::kDistDensity, std::vector<double>{1}, 0, v));
  // Here the parameters are valid and it is x = 2 that lies outside [0, 1]: the call is refused,
  // where a distribution function could also have answered 1.
  EXPECT_FALSE(zumra::distributionValue(816, zumra::kDistCdf, std::vector<double>{0, 1}, 2, v));
}

}  // namespace
