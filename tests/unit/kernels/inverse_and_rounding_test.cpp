// Inverse distributions, the error function and the rounding kernels.
#include <gtest/gtest.h>

#include <boost/math/distributions/normal.hpp>
#include <boost/math/special_functions/erf.hpp>

#include <cmath>
#include <numbers>
#include <vector>

#include "numerics/inverse_and_rounding.h"
#include "kernels/tolerance.h"

namespace {

using kerneltest::near;
namespace bm = boost::math;

// The kernels take their arguments by address, so these wrappers use their own by-value parameters
// as addressable copies and let the tables pass literals.
double roundNear(double x, double n) { return ROUNDF(&x, &n); }
double roundUp(double x, double n) { return ROUNDUPF(&x, &n); }
double roundDown(double x, double n) { return ROUNDDOWNF(&x, &n); }

// Null is passed for the density and the loss, so just the distribution function is asked for.
double normalCdf(double x) {
    double cdf = 0;
    NORMDIST(x, &cdf, nullptr, nullptr);
    return cdf;
}

TEST(NormalInverse, AgainstBoost) {
    const bm::normal normal;
    // Algorithm AS 70 is good to about 1.5e-8 in z.
    for (double p : {1e-15, 1e-10, 1e-6, 0.001, 0.025, 0.1, 0.3, 0.5, 0.6, 0.9, 0.975, 0.999999,
                     1.0 - 1e-12}) {
        // Starting from -1 makes the later check for 0 prove that the kernel wrote the code.
        std::int32_t code = -1;
        EXPECT_TRUE(near(NORMINV(p, 0, 1, &code), bm::quantile(normal, p), 1.5e-8, 0)) << p;
        EXPECT_EQ(code, 0);
    }
    // The inverse undoes the distribution function.
    for (double x : {-6.0, -2.5, -0.3, 0.0, 1.0, 4.2}) {
        double p = normalCdf(x);
        EXPECT_NEAR(NORMSINVF(&p), x, 1.5e-8) << x;
    }
}

TEST(NormalInverse, EdgesAndScaling) {
    std::int32_t code = -1;
    EXPECT_NEAR(NORMINV(0.975, 0, 1, &code), 1.959964, 1e-6);
    // The median of a normal distribution is its mean whatever the spread, hence 10 with a
    // standard deviation of 2.
    EXPECT_NEAR(NORMINV(0.5, 10, 2, &code), 10.0, 1e-7);
    // The true quantiles at 0 and 1 are infinite; the kernel answers with the finite values -1e30
    // and 1e30, compared exactly.
    EXPECT_EQ(NORMINV(0, 0, 1, &code), -1e30);
    EXPECT_EQ(NORMINV(1, 0, 1, &code), 1e30);
    double p = 0.8, mean = 3, sd = 2;
    std::int32_t err = -1;
    // The general quantile must be mean + sd * z. For p = 0.8, z is about 0.8416, giving about
    // 4.683.
    EXPECT_DOUBLE_EQ(NORMINVF(&p, &mean, &sd, &err), 3 + 2 * NORMSINVF(&p));
    EXPECT_EQ(err, 0);
}

TEST(SimpleInverses, ValuesAndDomainPenalties) {
    struct Case {
        double value;
        std::int32_t code;
        double expected;
        std::int32_t expectedCode;
    };
    // Each call gets its own code variable, since a shared one would hold just the last call's
    // code when the checks run.
    std::int32_t c1 = -1, c2 = -1, c3 = -1, c4 = -1, c5 = -1, c6 = -1, c7 = -1, c8 = -1;
    // Out of the domain the value is minus the sum of the violations. UNIFINV(-0.25, 6, 2) has p
    // short by 0.25 and bounds crossed by 4, giving -4.25; TRIANINV(1.2, 2, 1, 3) has p over by
    // 0.2 and a mode 1 below the lower end, giving -1.2. EXPOINV at p = 1 is no error: the
    // expected value takes the logarithm of 1e-11 in place of 0.
    const std::vector<Case> cases = {
        {UNIFINV(0.25, 2, 6, &c1), c1, 3.0, 0},
        {UNIFINV(1.5, 2, 6, &c2), c2, -0.5, KERNEL_DOMAIN_ERROR},
        {UNIFINV(-0.25, 6, 2, &c3), c3, -4.25, KERNEL_DOMAIN_ERROR},
        {EXPOINV(1, 2, &c4), c4, -2 * std::log(1e-11), 0},
        {EXPOINV(0.5, -1, &c5), c5, -1.0, KERNEL_DOMAIN_ERROR},
        {TRIANINV(0.5, 0, 0.5, 1, &c6), c6, 0.5, 0},
        {TRIANINV(0.3, 3, 3, 3, &c7), c7, 3.0, 0},
        {TRIANINV(1.2, 2, 1, 3, &c8), c8, -1.2, KERNEL_DOMAIN_ERROR},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Codes were written in evaluation order above, before the table was built.
        EXPECT_NEAR(cases[i].value, cases[i].expected, 1e-12) << "case " << i;
    }
    const std::vector<std::int32_t> codes = {c1, c2, c3, c4, c5, c6, c7, c8};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(codes[i], cases[i].expectedCode) << "case " << i;
    }
    EXPECT_NEAR(-2 * std::log(1e-11), 50.66, 0.01);
    // The triangular inverse is the quantile of both of its arms.
    std::int32_t c = 0;
    // With ends 0 and 4 and mode 1, the distribution function is 1/4 at the mode. So 0.125 falls
    // on the rising arm, at sqrt(0.5) = 0.707, and 0.875 on the falling arm, at 4 - sqrt(1.5) =
    // 2.775.
    EXPECT_NEAR(TRIANINV(0.125, 0, 1, 4, &c), std::sqrt(4 * 1 * 0.125), 1e-15);
    EXPECT_NEAR(TRIANINV(0.875, 0, 1, 4, &c), 4 - std::sqrt(3 * 4 * 0.125), 1e-15);
}

TEST(ErrorFunction, AgainstBoost) {
    // Cody's approximations: a few units in the last place.
    for (double x : {-30.0, -5.5, -2.0, -0.46875, -0.2, -1e-20, 0.0, 1e-9, 0.1, 0.46875, 0.47,
                     0.9, 1.7, 3.99, 4.0, 4.01, 6.0, 26.0, 27.0}) {
        // The arguments crowd around 0.46875 and 4, where Cody's method changes from one
        // approximation to the next, so a mismatch at a seam would show here.
        EXPECT_TRUE(near(CERF(x), bm::erf(x), 1e-300, 4e-16)) << x;
    }
}

TEST(NormalDistribution, CdfDensityAndLoss) {
    const bm::normal normal;
    for (double x : {-37.0, -10.0, -3.0, -0.5, 0.0, 0.8, 2.0, 6.0}) {
        double cdf = 0, pdf = 0, loss = 0;
        EXPECT_EQ(NORMDIST(x, &cdf, &pdf, &loss), 0);
        // The lower tail keeps its relative accuracy.
        EXPECT_TRUE(near(cdf, bm::cdf(normal, x), 1e-300, 1e-13)) << x;
        EXPECT_TRUE(near(pdf, bm::pdf(normal, x), 1e-300, 1e-15)) << x;
        // The expected loss is E[max(Z - x, 0)] = pdf(x) - x * (1 - cdf(x)). The complement is
        // computed directly because 1 - cdf would lose its digits for large x.
        const double expectedLoss = bm::pdf(normal, x) - x * bm::cdf(bm::complement(normal, x));
        // The two terms nearly cancel in the upper tail: at x = 6 both are about 6e-9 and differ
        // by about 1.6e-10, so the loss gets a looser bound than the density.
        EXPECT_TRUE(near(loss, expectedLoss, 1e-15, 1e-13)) << x;
        EXPECT_DOUBLE_EQ(NORMSDENSF(&x), pdf);
    }
    double cdf = 0, loss = 0;
    // At 40 the true loss is far below the smallest double and would underflow to zero, yet the
    // kernel must still return a tiny positive number. The density pointer may be null while the
    // loss is asked for.
    NORMDIST(40.0, &cdf, nullptr, &loss);
    EXPECT_EQ(cdf, 1.0);
    EXPECT_EQ(loss, 4.450147717014403e-308);
}

TEST(FuzzyIntegerPart, Table) {
    struct Case {
        double x, expected;
    };
    // The integer part cuts toward zero, except that a value a hair short of the next whole number
    // counts as that number: 2.99999999999999 lacks 1e-14 and gives 3, while 2.9999999999 lacks
    // 1e-10 and gives 2. At 1e14 even a half is carried up.
    for (const Case& c : std::vector<Case>{{2.99999999999999, 3},
                                           {2.9999999999, 2},
                                           {-2.5, -2},
                                           {-2.99999999999999, -3},
                                           {2.5, 2},
                                           {0.0, 0},
                                           {7.0, 7},
                                           {123456.99999999999, 123457},
                                           {0.99999999999999, 1},
                                           {1e-5, 0},
                                           // whole numbers stay, however large
                                           {1e14, 1e14},
                                           {-3e15, -3e15},
                                           {1e14 + 0.5, 1e14 + 1}}) {
        EXPECT_EQ(FUZZINT(c.x), c.expected) << c.x;
        double x = c.x, y = 0;
        // It starts at 0 so that the 1 expected below must come from the kernel; it is expected
        // for fractional and whole inputs alike.
        std::int32_t w = 0;
        EXPECT_EQ(INTPARTF(&x, &y, &w), 0);
        EXPECT_EQ(y, c.expected);
        EXPECT_EQ(w, 1);
    }
}

TEST(Rounding, Table) {
    struct Case {
        double x, n, nearest, up, down;
    };
    // A negative n rounds to the left of the decimal point, so 1250 with n = -2 works in hundreds.
    // Nearest takes halves away from zero, up means away from zero and down means toward it: -2.39
    // to one digit gives -2.4, -2.4 and -2.3. More digits than a double holds leave the value as
    // it is.
    for (const Case& c : std::vector<Case>{
             {2.345, 2, 2.35, 2.35, 2.34},
             {-2.5, 0, -3, -3, -2},
             {1250, -2, 1300, 1300, 1200},
             {2.301, 1, 2.3, 2.4, 2.3},
             {-2.39, 1, -2.4, -2.4, -2.3},
             {0, 3, 0, 0, 0},
             {2.0, 1, 2.0, 2.0, 2.0},
             {1249.9, -2, 1200, 1300, 1200},
             {1200.5, -2, 1200, 1300, 1200},  // a fraction beyond a multiple still rounds up
             {-0.0049, 2, -0.0, -0.01, -0.0},
             {123.456, 1.9999999999, 123.46, 123.46, 123.45},  // digits whole up to rounding
             {7.77, 20, 7.77, 7.77, 7.77},
             {5e20, -20, 5e20, 5e20, 5e20}}) {
        EXPECT_DOUBLE_EQ(roundNear(c.x, c.n), c.nearest) << c.x << " " << c.n;
        EXPECT_DOUBLE_EQ(roundUp(c.x, c.n), c.up) << c.x << " " << c.n;
        EXPECT_DOUBLE_EQ(roundDown(c.x, c.n), c.down) << c.x << " " << c.n;
        double r = -1;
        ROUNDNEAR(c.x, c.n, &r);
        // Both entry points of a rounding mode must agree to the last bit, so this compares
        // exactly where the table check allows a few units in the last place.
        EXPECT_EQ(r, roundNear(c.x, c.n));
        ROUNDUP(c.x, c.n, &r);
        EXPECT_EQ(r, roundUp(c.x, c.n));
        ROUNDDOWN(c.x, c.n, &r);
        EXPECT_EQ(r, roundDown(c.x, c.n));
    }
    EXPECT_TRUE(std::isinf(roundNear(INFINITY, 2)));
}

TEST(Modulo, Table) {
    struct Case {
        double x, y, expected;
        std::int32_t flag;
    };
    // The result takes the sign of the divisor: -7 by 3 gives 2 and 7 by -3 gives -2. A negative
    // exact multiple gives the divisor itself, so -6 by 3 is 3, unlike MODULOF, which gives 0. A
    // zero divisor returns 1 and sets the result to 0.
    for (const Case& c : std::vector<Case>{{7, 3, 1, 0},
                                           {-7, 3, 2, 0},
                                           {-6, 3, 3, 0},
                                           {-1, 3, 2, 0},
                                           {6, 3, 0, 0},
                                           {7.5, 2, 1.5, 0},
                                           {7, -3, -2, 0},
                                           {5, 0, 0, 1}}) {
        double x = c.x, y = c.y, r = -99;
        EXPECT_EQ(FMODF(&x, &y, &r), c.flag) << c.x << " " << c.y;
        EXPECT_DOUBLE_EQ(r, c.expected) << c.x << " " << c.y;
    }
}

TEST(LogarithmicMean, ValuesAndCloseArguments) {
    // For equal arguments (a - b) / log(a / b) is 0/0; the mean is its limit, the common value.
    EXPECT_EQ(LOGMEAN(2, 2), 2.0);
    EXPECT_NEAR(LOGMEAN(std::numbers::e, 1), std::numbers::e - 1, 1e-15);
    EXPECT_NEAR(LOGMEANINV(std::numbers::e, 1), 1 / (std::numbers::e - 1), 1e-15);
    EXPECT_EQ(LOGMEANINV(4, 4), 0.25);
    // Close arguments: LM(a, a(1+d)) = a (1 + d/2 - d^2/12 + ...).
    for (double d : {1e-6, 1e-9, 1e-12}) {
        const double a = 300.0;
        const double expected = a * (1 + d / 2 - d * d / 12);
        // The plain quotient would fail here: at d = 1e-12 the difference of the arguments keeps
        // only about four correct digits, while the bound is about two units in the last place.
        EXPECT_TRUE(near(LOGMEAN(a, a * (1 + d)), expected, 0, 4e-16)) << d;
        EXPECT_TRUE(near(LOGMEANINV(a, a * (1 + d)), 1 / expected, 0, 4e-16)) << d;
    }
    // Far apart.
    for (double b : {1e-9, 1e3, 1e9}) {
        // The long double constant carries the whole reference computation into that type, so
        // where it is wider than double the rounding to double comes last.
        const long double a = 1e-6L;
        const double expected = static_cast<double>((b - a) / std::log(b / a));
        EXPECT_TRUE(near(LOGMEAN(1e-6, b), expected, 0, 4e-16)) << b;
    }
    // Tiny magnitudes are means of their own size, not ties.
    EXPECT_TRUE(near(LOGMEAN(1e-20, 2e-20), 1e-20 / std::log(2.0), 0, 1e-15));
}

TEST(LogarithmicMean, TemperatureDifferenceWrappers) {
    struct Case {
        double a, b;
        std::int32_t code;
        double lmtd;
    };
    // The order of the two differences doesn't matter and two negative ones give a negative mean:
    // 3 and 1 give 2 / log(3) = 1.82. Opposite signs, a zero or an infinity have no mean here, so
    // they return the error code with a result of 0.
    for (const Case& c : std::vector<Case>{{3, 1, 0, 2 / std::log(3.0)},
                                           {1, 3, 0, 2 / std::log(3.0)},
                                           {-3, -1, 0, -2 / std::log(3.0)},
                                           {5, 5, 0, 5},
                                           {1, -1, KERNEL_NUMERIC_ERROR, 0},
                                           {0, 2, KERNEL_NUMERIC_ERROR, 0},
                                           {INFINITY, 2, KERNEL_NUMERIC_ERROR, 0}}) {
        double a = c.a, b = c.b, r = -1, rr = -1;
        EXPECT_EQ(LMTDF(&a, &b, &r), c.code) << c.a << " " << c.b;
        EXPECT_NEAR(r, c.lmtd, 1e-15);
        EXPECT_EQ(RLMTDF(&a, &b, &rr), c.code);
        // On failure r is 0, so the reciprocal relation holds just for the successful cases.
        if (c.code == 0) {
            EXPECT_NEAR(rr * r, 1.0, 1e-15);
        }
        double args[2] = {c.a, c.b}, viaCode = -1;
        std::int32_t op = SCALAR_LMTD;
        // The call through the function code must give the same status and the same bits as the
        // direct call, in failing cases too.
        EXPECT_EQ(COMPUTEFUNCTIONF(&op, args, &viaCode), c.code);
        EXPECT_EQ(viaCode, r);
    }
    double args[2] = {3, 1}, r = -1;
    // 1000 names no function, so the dispatcher must refuse it.
    std::int32_t op = 1000;
    EXPECT_EQ(COMPUTEFUNCTIONF(&op, args, &r), KERNEL_UNKNOWN_FUNCTION);
}

TEST(SignedPower, Table) {
    EXPECT_DOUBLE_EQ(SIGNEDPOW(2, 3), 8);
    // The sign of the base is kept and the power applied to its magnitude, so -2 squared is -4 and
    // the cube root of -8 is real.
    EXPECT_DOUBLE_EQ(SIGNEDPOW(-2, 2), -4);
    EXPECT_DOUBLE_EQ(SIGNEDPOW(-8, 1.0 / 3), -2);
    // A tiny base counts as zero: the plain power would be 1e-8. A zero base gives 0 even for a
    // negative exponent, not infinity.
    EXPECT_EQ(SIGNEDPOW(1e-16, 0.5), 0.0);
    EXPECT_EQ(SIGNEDPOW(0, -1), 0.0);
}

}  // namespace
