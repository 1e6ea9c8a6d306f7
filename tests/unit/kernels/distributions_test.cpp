// The probability and queueing kernels against Boost.Math and against independent sums.
#include <gtest/gtest.h>

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/hypergeometric.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/poisson.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <cmath>
#include <vector>

#include "numerics/distributions.h"
#include "kernels/tolerance.h"

namespace {

using kerneltest::near;
namespace bm = boost::math;

// The kernels take every argument by address and also return their result, so this wrapper and
// those below supply locals for the extra outputs and hand back the returned value.
double phi(double z) {
    double p = 0, w = 0;
    return PNORMCDF(&z, &p, &w);
}

struct PoissonResult {
    double f, loss;
};

// Two results are needed here, so both are read from the output arguments and the return value is
// ignored.
PoissonResult poisson(double lambda, double x) {
    double f = 0, w1 = 0, w2 = 0, loss = 0, w3 = 0;
    POISCDF(&lambda, &x, &f, &w1, &w2, &loss, &w3);
    return {f, loss};
}

// The server count is a double, which lets the tests pass fractional and negative counts.
double erlLoss(double a, double n) {
    double r = 0, w = 0;
    return ERLLOSS(&a, &n, &r, &w);
}

double erlBusy(double a, double n) {
    double r = 0, w = 0;
    return ERLBUSY(&a, &n, &r, &w);
}

double binomial(double n, double p, double x) {
    double r = 0, w = 0;
    return BINOCDF(&n, &p, &x, &r, &w);
}

// Population, marked items, sample size and x all go in as doubles, so the edge tests can pass a
// size such as 3e9 that a 32-bit integer could not hold.
double hypergeometric(double bigN, double k, double n, double x) {
    double r = 0, w = 0;
    return HYPGCDF(&bigN, &k, &n, &x, &r, &w);
}

// Takes the servers, the sources and the load, in that order. The load is the total over all
// sources, so one source contributes r / k.
double finiteSource(double s, double k, double r) {
    double out = 0, w = 0;
    return FINSOURCE(&s, &k, &r, &out, &w);
}

double fCdf(double a, double b, double x) {
    double r = 0, w = 0;
    return FDISTCDF(&a, &b, &x, &r, &w);
}

double chiSquare(double nu, double x) {
    double r = 0, w = 0;
    return CHISQCDF(&nu, &x, &r, &w);
}

double student(double x, double nu) {
    double r = 0, w = 0;
    return TDISTCDF(&x, &nu, &r, &w);
}

// Erlang B by its stable recurrence B(k) = a B(k-1) / (k + a B(k-1)).
double erlangB(double a, int n) {
    // With no servers every call is lost, so the recurrence starts at 1. For a = 1 it gives 1 / (1
    // + 1) = 0.5 with one server and 0.5 / (2 + 0.5) = 0.2 with two.
    double b = 1.0;
    for (int k = 1; k <= n; ++k) b = a * b / (k + a * b);
    return b;
}

// Erlang C from Erlang B.
double erlangC(double a, int n) {
    // Holds only for a < n, where the queue is stable; callers must check that. For a = 1 and n =
    // 2, b is 0.2 and the result is 0.4 / (2 - 0.8) = 1/3.
    const double b = erlangB(a, n);
    return n * b / (n - a * (1.0 - b));
}

// Mean number in system of the finite-source queue, by the full chain (rescaled as the
// terms grow).
double finiteSourceChain(int s, int k, double r) {
    // The empty system has weight 1, and the other states are weighed relative to it. With s = 1,
    // k = 2 and r = 1 the weights are 1, 1 and 0.5, so the mean is (1 + 2 * 0.5) / 2.5 = 0.8.
    long double t = 1, sum = 1, weighted = 0;
    for (int j = 0; j < k; ++j) {
        // Going from j to j + 1 in the system, only the k - j sources outside can arrive and at
        // most s servers work. The factor reaches 0 at j = k, where the loop has already ended.
        t *= static_cast<long double>(r) * (1.0L - static_cast<long double>(j) / k) /
             std::min(j + 1, s);
        sum += t;
        weighted += (j + 1) * t;
        // All three values are divided by the same number, which leaves their ratio unchanged.
        // Scaling only some of them would spoil the mean. With 100 servers and a load of 200 the
        // terms can nearly double at each step, so they would otherwise overflow.
        if (t > 1e300L) {
            t /= 1e300L;
            sum /= 1e300L;
            weighted /= 1e300L;
        }
    }
    return static_cast<double>(weighted / sum);
}

// --- Normal --------------------------------------------------------------------------

TEST(NormalCdf, WithinTheApproximationsBound) {
    const bm::normal normal;
    // Abramowitz and Stegun 26.2.17 is good to 7.5e-8 absolutely.
    for (double z = -8.0; z <= 8.0; z += 0.125) {
        EXPECT_TRUE(near(phi(z), bm::cdf(normal, z), 7.5e-8, 0)) << "z = " << z;
    }
}

TEST(NormalCdf, SymmetryCentreAndFlatTails) {
    for (double z : {0.1, 0.5, 1.0, 1.96, 3.0, 5.5, 7.9}) {
        EXPECT_NEAR(phi(z) + phi(-z), 1.0, 1e-15) << z;
    }
    EXPECT_NEAR(phi(0), 0.5, 1e-9);
    EXPECT_GE(phi(0), 0.5);
    // Arguments beyond 8 in size give exactly the value at 8, so phi(-10) is as positive as
    // phi(-8) rather than 0.
    EXPECT_EQ(phi(10), phi(8));
    EXPECT_EQ(phi(-10), phi(-8));
    EXPECT_GT(phi(-8), 0.0);  // the lower tail keeps its digits
    // Calls the kernel directly because the wrapper hides the two outputs: one must hold the
    // argument, the other the same result as the return value.
    double z = 1.5, p = 0, w = 0;
    PNORMCDF(&z, &p, &w);
    EXPECT_EQ(w, 1.5);
    EXPECT_DOUBLE_EQ(p, phi(1.5));
}

// --- Log gamma -----------------------------------------------------------------------

TEST(LogGamma, AgainstBoost) {
    // Stirling's series from 7 on: about 2e-11 absolutely, 1e-13 relatively for large x.
    for (double x : {1e-7, 1e-3, 0.1, 0.5, 1.0, 1.5, 2.0, 3.7, 6.99, 7.0, 10.0, 55.5, 1e3, 1e6,
                     1e15}) {
        // The indicator starts at -1, so finding 0 shows that the kernel wrote it.
        double r = 0, err = -1;
        LGAMMA(&x, &r, &err);
        EXPECT_EQ(err, 0.0) << x;
        // Log gamma is 0 at 1 and 2, where only the absolute tolerance can help. At 1e15 it is
        // about 3.4e16, far too large for 3e-11, and the relative tolerance takes over.
        EXPECT_TRUE(near(r, bm::lgamma(x), 3e-11, 1e-13)) << "x = " << x;
    }
}

TEST(LogGamma, EdgeArguments) {
    struct Case {
        double x, value, indicator;
    };
    // All three arguments return the same value, and only the indicator tells them apart. It
    // follows 1.00000008 - x: 2.00000008 for -1, 1.00000008 for 0 and 1.0 for 8e-8. The test above
    // shows that 1e-7 is already computed normally.
    for (const Case& c : std::vector<Case>{{-1.0, 16.635549545288086, 2.00000008},
                                           {0.0, 16.635549545288086, 1.00000008},
                                           {8e-8, 16.635549545288086, 1.0}}) {
        double x = c.x, r = 0, err = 0;
        LGAMMA(&x, &r, &err);
        EXPECT_EQ(r, c.value) << c.x;
        EXPECT_NEAR(err, c.indicator, 1e-15) << c.x;
    }
    double big = 1e40, capped = 1e31, r1 = 0, r2 = 0, e = 0;
    // The result no longer grows between 1e31 and 1e40, so the two must be exactly equal.
    EXPECT_EQ(LGAMMA(&big, &r1, &e), LGAMMA(&capped, &r2, &e));
}

// --- Poisson -------------------------------------------------------------------------

TEST(Poisson, AgainstBoostAndDirectLoss) {
    struct Case {
        double lambda, x;
    };
    // Exact sums stop at terms of 1e-11 of the mode: 1e-10 relative or 1e-12 absolute.
    for (const Case& c : std::vector<Case>{{0.5, 0}, {0.5, 3}, {2, 0}, {2, 2}, {2, 5},
                                           {7.5, 4}, {7.5, 12}, {40, 30}, {40, 55},
                                           {1000, 950}, {1000, 1040}, {1e6, 998000},
                                           {1e6, 1001500}}) {
        const bm::poisson dist(c.lambda);
        const PoissonResult r = poisson(c.lambda, c.x);
        EXPECT_TRUE(near(r.f, bm::cdf(dist, c.x), 1e-12, 1e-10))
            << "lambda " << c.lambda << " x " << c.x;
        // E[max(X - x, 0)] = lambda P(X >= x) - x P(X > x), as k p(k) = lambda p(k - 1).
        const double atLeast = c.x == 0 ? 1.0 : bm::cdf(bm::complement(dist, c.x - 1));
        // For lambda = 2 and x = 2 this is 2 * 0.5940 - 2 * 0.3233 = 0.5413, the published value
        // checked in the next test.
        const double loss = c.lambda * atLeast - c.x * bm::cdf(bm::complement(dist, c.x));
        EXPECT_TRUE(near(r.loss, loss, 1e-10, 1e-9)) << "lambda " << c.lambda << " x " << c.x;
    }
}

TEST(Poisson, PublishedPointsAndInterpolation) {
    const PoissonResult r = poisson(2, 2);
    EXPECT_NEAR(r.f, 0.6767, 5e-5);
    EXPECT_NEAR(r.loss, 0.5413, 5e-5);
    // A fractional x is interpolated between its whole neighbours, and 2.5 lies halfway, so both
    // outputs are plain averages.
    const PoissonResult half = poisson(2, 2.5);
    EXPECT_NEAR(half.f, (poisson(2, 2).f + poisson(2, 3).f) / 2, 1e-15);
    EXPECT_NEAR(half.loss, (poisson(2, 2).loss + poisson(2, 3).loss) / 2, 1e-12);
}

TEST(Poisson, DomainEdges) {
    double lambda = -1, x = 3, f = 0, w1 = 0, w2 = 0, loss = 0, w3 = 0;
    POISCDF(&lambda, &x, &f, &w1, &w2, &loss, &w3);
    // A negative mean puts the same negative code in both outputs, which no probability or loss
    // can equal.
    EXPECT_EQ(f, -1000.5);
    EXPECT_EQ(loss, -1000.5);
    EXPECT_EQ(poisson(0, -2).f, 0.0);
    // When all the probability lies above x the loss is simply lambda - x: 0 + 2 here, and 3 + 1 =
    // 4 for a mean of 3 and x = -1.
    EXPECT_EQ(poisson(0, -2).loss, 2.0);
    EXPECT_EQ(poisson(0, 3).f, 1.0);
    EXPECT_EQ(poisson(3, -1).f, 0.0);
    EXPECT_EQ(poisson(3, -1).loss, 4.0);
    // Far above the mean (no cancellation in the loss), far below it.
    EXPECT_EQ(poisson(3, 1e20).f, 1.0);
    EXPECT_EQ(poisson(3, 1e20).loss, 0.0);
    // The true probability is tiny but positive; this far below the mean the kernel returns
    // exactly 0 and the loss becomes 100 - 40.
    EXPECT_EQ(poisson(100, 40).f, 0.0);
    EXPECT_EQ(poisson(100, 40).loss, 60.0);
}

TEST(Poisson, HugeMeanUsesTheNormalApproximationInUnitsOfX) {
    // Beyond 2^30 the loss is the deviation times the standard normal loss, continuous
    // with the exact sums below the switch.
    const double lambda = 1.1e9;
    // One standard deviation above the mean, so the standardized argument is 1.
    const double x = lambda + std::sqrt(lambda);
    const PoissonResult r = poisson(lambda, x);
    // The tolerance leaves no room for a continuity correction: half a unit of x would move the
    // result by about 3.6e-6.
    EXPECT_NEAR(r.f, phi(1.0), 1e-12);
    // The normal density at 1 less the upper tail, about 0.2420 - 0.1587 = 0.0833. Times the
    // deviation of about 33166 this is a loss near 2763.
    const double standardLoss = 0.3989422803 * std::exp(-0.5) - (1 - phi(1.0));
    EXPECT_NEAR(r.loss, std::sqrt(lambda) * standardLoss, 1e-6 * std::sqrt(lambda));
    const double below = 1.0e9;
    const PoissonResult exact = poisson(below, below + std::sqrt(below));
    // 1.0e9 lies below 2^30 and 1.1e9 above it, so the two calls take different methods. Dividing
    // each loss by its own deviation makes them comparable.
    EXPECT_NEAR(exact.loss / std::sqrt(below), r.loss / std::sqrt(lambda), 2e-3);
}

// --- Erlang --------------------------------------------------------------------------

TEST(Erlang, LossAndWaitingAgainstRecurrences) {
    struct Case {
        double a;
        int n;
    };
    // Sums stop at terms of 1e-14 of the largest: 1e-12 relative.
    for (const Case& c : std::vector<Case>{{1, 1}, {1, 7}, {0.5, 7}, {2, 3}, {5, 8}, {10, 12},
                                           {50, 60}, {500, 550}, {500, 480}, {20000, 20300},
                                           {1e5, 102500}}) {
        // Blocking can be extremely small, so the absolute tolerance is set to practically nothing
        // and the relative one decides.
        EXPECT_TRUE(near(erlLoss(c.a, c.n), erlangB(c.a, c.n), 1e-300, 1e-11))
            << "a " << c.a << " n " << c.n;
        // The waiting formula needs fewer erlangs than servers; this leaves out the cases 1 with 1
        // and 500 with 480, which are checked for loss only.
        if (c.n > c.a) {
            EXPECT_TRUE(near(erlBusy(c.a, c.n), erlangC(c.a, c.n), 1e-300, 1e-11))
                << "a " << c.a << " n " << c.n;
        }
    }
}

TEST(Erlang, EdgeCases) {
    EXPECT_DOUBLE_EQ(erlLoss(1, 1), 0.5);
    EXPECT_NEAR(erlLoss(1, 1.5), (erlangB(1, 1) + erlangB(1, 2)) / 2, 1e-15);
    // With load equal to or above the server count no steady state exists, and the kernel reports
    // that every arrival waits.
    EXPECT_EQ(erlBusy(2, 2), 1.0);
    EXPECT_EQ(erlBusy(3, 2), 1.0);
    EXPECT_EQ(erlLoss(0, 4), 0.0);
    // The penalty is ten times each negative argument, added up: -10 for one -1, -20 for two of
    // them and -20 for a single -2.
    EXPECT_EQ(erlLoss(2, -1), -10.0);
    EXPECT_EQ(erlLoss(-1, -1), -20.0);
    EXPECT_EQ(erlBusy(-2, 3), -20.0);
    // Lightly loaded: tiny but not zero.
    EXPECT_GT(erlLoss(1, 7), 7e-5);
    // Beyond 2^31: heavily overloaded blocking is about 1 - n/a, not 1.
    EXPECT_NEAR(erlLoss(3e9, 1e9), 2.0 / 3.0, 1e-4);
    EXPECT_EQ(erlLoss(3e9, 4e9), 0.0);
}

// --- Binomial ------------------------------------------------------------------------

TEST(Binomial, AgainstBoost) {
    struct Case {
        double n, p, x;
    };
    // Terms below 1e-8 of the mode are dropped: 1e-9 absolute and relative.
    for (const Case& c : std::vector<Case>{{10, 0.5, 5}, {10, 0.5, 0}, {10, 0.1, 2},
                                           {20, 0.95, 17}, {1, 0.3, 0}, {100, 0.37, 30},
                                           {1000, 0.001, 3}, {5e6, 0.3, 1.5e6 - 1000},
                                           {5e6, 0.3, 1.5e6 + 500}, {2e7, 0.5, 1e7}}) {
        // The large cases sit close to their mean: for n = 5e6 and p = 0.3 the deviation is about
        // 1025, so x lies about one below and half of one above it.
        const bm::binomial dist(c.n, c.p);
        EXPECT_TRUE(near(binomial(c.n, c.p, c.x), bm::cdf(dist, c.x), 1e-9, 1e-9))
            << "n " << c.n << " p " << c.p << " x " << c.x;
    }
}

TEST(Binomial, EdgeCases) {
    // The first six of the eleven coefficients add up to 638, and 638 / 1024 = 0.623046875.
    EXPECT_NEAR(binomial(10, 0.5, 5), 0.623046875, 1e-9);
    EXPECT_LT(binomial(10, 1.2, 5), 0.0);
    EXPECT_LT(binomial(10, -0.1, 5), 0.0);
    EXPECT_LT(binomial(-3, 0.5, 1), 0.0);
    EXPECT_EQ(binomial(10, 0.5, -1), 0.0);
    EXPECT_EQ(binomial(10, 0.5, 10), 1.0);
    EXPECT_EQ(binomial(10, 0, 0), 1.0);
    EXPECT_EQ(binomial(10, 1, 9), 0.0);
    // Fractional x and fractional n move linearly.
    EXPECT_NEAR(binomial(10, 0.5, 4.5), (binomial(10, 0.5, 4) + binomial(10, 0.5, 5)) / 2, 1e-12);
    // The fraction 0.25 is the weight of the larger n, and x stays at 4 in both terms.
    EXPECT_NEAR(binomial(10.25, 0.5, 4),
                0.75 * binomial(10, 0.5, 4) + 0.25 * binomial(11, 0.5, 4), 1e-12);
}

// --- Hypergeometric ------------------------------------------------------------------

TEST(Hypergeometric, AgainstBoost) {
    struct Case {
        unsigned bigN, k, n;
        double x;
    };
    for (const Case& c : std::vector<Case>{{50, 5, 10, 1}, {50, 5, 10, 0}, {20, 10, 10, 5},
                                           {100, 30, 20, 2}, {100, 30, 20, 9}, {1000, 600, 700, 400},
                                           {10000, 200, 3000, 50}}) {
        // Boost takes the marked items, the sample and then the population, whereas the kernel
        // takes the population first.
        const bm::hypergeometric dist(c.k, c.n, c.bigN);
        EXPECT_TRUE(near(hypergeometric(c.bigN, c.k, c.n, c.x), bm::cdf(dist, c.x), 1e-12, 1e-10))
            << c.bigN << " " << c.k << " " << c.n << " " << c.x;
    }
}

TEST(Hypergeometric, EdgeCases) {
    EXPECT_EQ(hypergeometric(50, 5, 10, -1), 0.0);
    EXPECT_EQ(hypergeometric(50, 5, 10, 5), 1.0);   // x >= K
    EXPECT_EQ(hypergeometric(50, 20, 10, 10), 1.0);  // x >= n
    EXPECT_EQ(hypergeometric(10, 9, 5, 3), 0.0);     // at least 4 marked items are drawn
    EXPECT_LT(hypergeometric(5, 2, 10, 1), 0.0);     // sample larger than the population
    EXPECT_LT(hypergeometric(50, 60, 10, 1), 0.0);   // more marked than the population
    // Sizes above 2147483646 are refused, and the result is the limit less the size, here
    // -852516354.
    EXPECT_EQ(hypergeometric(50, 5, 3e9, 1), 2147483646.0 - 3e9);
    EXPECT_NEAR(hypergeometric(50, 5, 10, 1.5),
                (hypergeometric(50, 5, 10, 1) + hypergeometric(50, 5, 10, 2)) / 2, 1e-12);
}

// --- Finite source -------------------------------------------------------------------

TEST(FiniteSource, ExactChainAndShortcuts) {
    struct Case {
        int s, k;
        double r;
    };
    // Exact: terms below 1e-12 of the start are dropped.
    for (const Case& c : std::vector<Case>{{1, 5, 2}, {2, 10, 3}, {3, 20, 6}, {5, 40, 12},
                                           {10, 200, 20}, {2, 50, 40},
                                           // most sources queue, far beyond 32767 of them
                                           {100, 100000, 200}}) {
        EXPECT_TRUE(near(finiteSource(c.s, c.k, c.r), finiteSourceChain(c.s, c.k, c.r), 1e-12, 1e-10))
            << c.s << " " << c.k << " " << c.r;
    }
    // Few sources per server: every source is served at once.
    EXPECT_DOUBLE_EQ(finiteSource(5, 4, 2), 2.0 / (0.5 + 1.0));
    EXPECT_DOUBLE_EQ(finiteSource(100, 1000, 5), 5.0 / (5.0 / 1000 + 1.0));
    EXPECT_EQ(finiteSource(3, 10, 0), 0.0);
}

TEST(FiniteSource, FractionalArgumentsInterpolate) {
    // The names refer to the server count, not to the result: fewer servers leave more in the
    // system. That is why the bounds below take the minimum and maximum of all the corners.
    const double low = finiteSource(2, 10, 3);
    const double high = finiteSource(3, 10, 3);
    const double mid = finiteSource(2.5, 10, 3);
    EXPECT_NEAR(mid, (low + high) / 2, 1e-12);
    const double v = finiteSource(2.25, 10.5, 3);
    EXPECT_GT(v, std::min({low, high, finiteSource(2, 11, 3), finiteSource(3, 11, 3)}) - 1e-12);
    EXPECT_LT(v, std::max({low, high, finiteSource(2, 11, 3), finiteSource(3, 11, 3)}) + 1e-12);
}

TEST(FiniteSource, Penalties) {
    // A mean number in the system cannot be negative, so these codes cannot be mistaken for a
    // result.
    EXPECT_DOUBLE_EQ(finiteSource(0.5, 10, 3), -51.0);
    EXPECT_DOUBLE_EQ(finiteSource(2, -1, 3), -2000.0);
    EXPECT_DOUBLE_EQ(finiteSource(2, 10, -1), -2000.0);
}

// --- F, chi-square, t ----------------------------------------------------------------

TEST(FDistribution, AllParitiesAgainstBoost) {
    // Finite series in double precision: 1e-12 absolute.
    for (double m : {1.0, 2.0, 3.0, 4.0, 7.0, 10.0, 31.0}) {
        for (double n : {1.0, 2.0, 5.0, 6.0, 11.0, 40.0, 123.0}) {
            const bm::fisher_f dist(m, n);
            for (double x : {0.05, 0.5, 1.0, 2.5, 9.0}) {
                EXPECT_TRUE(near(fCdf(m, n, x), bm::cdf(dist, x), 1e-12, 0))
                    << "m " << m << " n " << n << " x " << x;
            }
        }
    }
}

TEST(FDistribution, EdgesAndLimits) {
    EXPECT_EQ(fCdf(3, 4, 0), 0.0);
    EXPECT_EQ(fCdf(3, 4, -1), 0.0);
    EXPECT_DOUBLE_EQ(fCdf(0.5, 4, 1), -0.5);
    // Each count below 1 adds its shortfall: (0.5 - 1) + (0.25 - 1) = -1.25.
    EXPECT_DOUBLE_EQ(fCdf(0.5, 0.25, 1), -1.25);
    // Fractional degrees of freedom interpolate between the whole ones.
    EXPECT_NEAR(fCdf(2.5, 4, 1.5), (fCdf(2, 4, 1.5) + fCdf(3, 4, 1.5)) / 2, 1e-12);
    // Interpolation runs over a triangle of whole points rather than all four corners. The
    // fractions 0.5 and 0.75 add up to more than 1, so (2, 4) drops out: (3, 5) weighs 0.5 + 0.75
    // - 1, (3, 4) weighs 1 - 0.75 and (2, 5) weighs 1 - 0.5.
    EXPECT_NEAR(fCdf(2.5, 4.75, 1.5),
                0.25 * fCdf(3, 4, 1.5) + 0.5 * fCdf(2, 5, 1.5) + 0.25 * fCdf(3, 5, 1.5), 1e-12);
    // One count vastly larger: the chi-square limit, whichever count that is.
    const bm::chi_squared chi5(5);
    // With a huge second count, 5 times the ratio is chi-square with 5 degrees, and 5 * 2 = 10.
    // With a huge first count the ratio is 5 over the chi-square, so being at most 0.5 means a
    // chi-square of at least 10, hence the complement.
    EXPECT_NEAR(fCdf(5, 1e8, 2), bm::cdf(chi5, 10.0), 1.5e-7);
    EXPECT_NEAR(fCdf(1e8, 5, 0.5), bm::cdf(bm::complement(chi5, 10.0)), 1.5e-7);
}

TEST(ChiSquare, AgainstBoost) {
    struct Case {
        double nu, x, absTol;
    };
    // Even counts: exact sums, 1e-13. Odd counts carry the normal approximation's 7.5e-8
    // twice through 1 - 2 Phi(-sqrt x).
    for (const Case& c : std::vector<Case>{
             {2, 0.1, 1e-13},     {2, 5, 1e-13},        {4, 3, 1e-13},       {10, 30, 1e-13},
             {10, 2, 1e-13},      {2, 12, 1e-13},       {100, 70, 1e-13},    {100, 150, 1e-13},
             {5000, 4900, 1e-12}, {1e6, 1.002e6, 1e-11}, {1, 0.5, 1.5e-7},    {1, 8.5, 1.5e-7},
             {3, 2, 1.5e-7},      {7, 14, 1.5e-7},      {101, 120, 1.5e-7},  {20001, 19800, 1.5e-7}}) {
        const bm::chi_squared dist(c.nu);
        // The tolerance is set per case since even counts are far more exact than odd ones; a
        // single bound would hide a loss of digits in the even sums.
        EXPECT_TRUE(near(chiSquare(c.nu, c.x), bm::cdf(dist, c.x), c.absTol, 0))
            << "nu " << c.nu << " x " << c.x;
    }
}

TEST(ChiSquare, EdgeCases) {
    EXPECT_DOUBLE_EQ(chiSquare(0.5, 3), -0.5);
    EXPECT_EQ(chiSquare(4, 0), 0.0);
    EXPECT_EQ(chiSquare(4, -2), 0.0);
    // Small counts keep their long upper tail.
    EXPECT_LT(chiSquare(2, 12.5), 0.999);
    EXPECT_NEAR(chiSquare(2.5, 3), (chiSquare(2, 3) + chiSquare(3, 3)) / 2, 1e-15);
    // For a count this large the result is that of the normal approximation, and x equal to the
    // count is its centre.
    EXPECT_NEAR(chiSquare(3e8, 3e8), phi(0), 1e-15);
}

TEST(StudentT, AgainstBoost) {
    // Finite series: 1e-13 absolute.
    for (double nu : {1.0, 2.0, 3.0, 4.0, 5.0, 9.0, 30.0, 101.0, 2000.0}) {
        const bm::students_t dist(nu);
        for (double x : {-40.0, -3.0, -1.0, -0.2, 0.0, 0.7, 2.0, 6.0}) {
            EXPECT_TRUE(near(student(x, nu), bm::cdf(dist, x), 1e-13, 0))
                << "nu " << nu << " x " << x;
        }
    }
}

TEST(StudentT, EdgeCases) {
    EXPECT_EQ(student(0, 5), 0.5);
    EXPECT_DOUBLE_EQ(student(1, 0.25), -0.75);
    EXPECT_NEAR(student(1.3, 4.5), (student(1.3, 4) + student(1.3, 5)) / 2, 1e-15);
    EXPECT_EQ(student(1.3, 3e8), phi(1.3));
    // Must be exactly equal, so the kernel has switched to the normal distribution by 200000
    // degrees. At 2000 the test above still needs the series, since the normal value would miss
    // its bound of 1e-13.
    EXPECT_EQ(student(1.3, 200000), phi(1.3));
    EXPECT_NEAR(student(-1.3, 6) + student(1.3, 6), 1.0, 1e-15);
}

// Comparisons with NaN are false, so range checks may not catch it; the result must still be NaN,
// not a probability or a penalty. NaN is also unequal to itself, which rules out EXPECT_EQ here.
TEST(Kernels, NaNArgumentsGiveNaN) {
    const double nan = std::nan("");
    EXPECT_TRUE(std::isnan(poisson(nan, 2).f));
    EXPECT_TRUE(std::isnan(binomial(10, nan, 2)));
    EXPECT_TRUE(std::isnan(chiSquare(3, nan)));
    EXPECT_TRUE(std::isnan(erlLoss(nan, 3)));
}

}  // namespace
