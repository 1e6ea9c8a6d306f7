/*
 * Checks rounding down, modulo, the guarded power and the seeded random numbers against small
 * tables and a recomputed generator step. The kernels take arguments and results by address, so
 * each case is copied into locals first. MODULOF and POWERF report trouble through a nonzero
 * return.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "numerics/language_arithmetic.h"

namespace {

TEST(LanguageArithmetic, WholeNumbersAndModulo) {
    for (auto [x, expected] : {std::pair{-3.0, -3.0}, {-2.5, -3.0}, {2.7, 2.0}, {0.0, 0.0},
                               {-0.5, -1.0}, {5.0, 5.0}}) {
        double v = x;
        EXPECT_EQ(INTF(&v), expected) << x;
    }
    struct Case {
        double x, y, r;
    } cases[] = {{-6, 3, 0}, {-7, 3, 2}, {7, 3, 1}, {7, -3, -2}, {6, -3, 0}, {7.5, 2, 1.5}};
    for (const Case& c : cases) {
        double x = c.x, y = c.y, r = -99;
        EXPECT_EQ(MODULOF(&x, &y, &r), 0);
        EXPECT_DOUBLE_EQ(r, c.r) << c.x << " " << c.y;
    }
    double x = 5, y = 0, r = 3;
    EXPECT_EQ(MODULOF(&x, &y, &r), 1);
    EXPECT_EQ(r, 0);
}

TEST(LanguageArithmetic, PowerRule) {
    const double lim = std::log(1e307);
    struct Case {
        double l, e;
        bool ok;
        double value;
    } cases[] = {{-2, 3, true, -8}, {-2, 2, true, 4},  {0, 2, true, 0},   {0, 0, false, -2},
                 {-8, 1.0 / 3, false, -std::fabs(1 - 8) - std::fabs(1 - 1.0 / 3)},
                 {10, 400, false, -798}, {10, -400, true, 0}, {2, 0.5, true, std::sqrt(2.0)}};
    for (const Case& c : cases) {
        double l = c.l, e = c.e, L = lim, result = 0, measure = 0;
        const bool ok = POWERF(&l, &e, &L, &result, &measure) == 0;
        EXPECT_EQ(ok, c.ok) << c.l << "^" << c.e;
        // A refused power is judged by its measure instead of its result: -8 to the power 1/3
        // gives -(7 + 2/3). An underflow such as 10^-400 is no failure and yields 0.
        EXPECT_NEAR(ok ? result : measure, c.value, 1e-12) << c.l << "^" << c.e;
    }
}

TEST(LanguageArithmetic, RandomNumbersFromTheSeedsFraction) {
    double a = 0.5, b = 7.5, c = -0.5, ra = 0, rb = 0, rc = 0;
    RANDGEN(&a, &ra);
    RANDGEN(&b, &rb);
    RANDGEN(&c, &rc);
    EXPECT_EQ(ra, rb);
    EXPECT_EQ(ra, rc);
    // The seed is replaced by its fraction, 7.5 becoming 0.5; the sign of -0.5 makes no difference
    // to the draw.
    EXPECT_EQ(b, 0.5);
    EXPECT_GT(ra, 0);
    EXPECT_LT(ra, 1);
    // 2^30 through two steps of the generator.
    std::int64_t s = 1073741824;
    // The 64-bit type matters: the products reach about 2^46, beyond 32 bits.
    s = s * 21309 % 2147483647;
    s = s * 34865 % 2147483647;
    EXPECT_DOUBLE_EQ(ra, static_cast<double>(s) * 4.656612873077393e-10);
}

}  // namespace
