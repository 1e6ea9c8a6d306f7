// Samplers: the distributions' values against closed forms and table values, the inverse
// against the distribution function, and the seeded streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "solverlib/include/zumra.h"

namespace {

// Tests the samplers of the C interface: density, distribution function and inverse at known
// points, the inverse checked through the distribution function, refused input, and seeded
// streams. The class ties one sampler handle to a scope: the constructor creates it and sets its
// parameters by position, and the destructor deletes it. Tests then evaluate either through eval,
// which expects success and gives the value, or through code, which gives the return code, so that
// a refusal can itself be the expected result.
class Sampler {
public:
    Sampler(int32_t type, std::vector<double> params) {
        // Starts at -1, so a create call that left it unwritten would not pass for a success.
        int32_t err = -1;
        h_ = ZSsampCreate(0, type, &err);
        EXPECT_EQ(err, ZS_OK);
        for (std::size_t k = 0; k < params.size(); ++k)
            EXPECT_EQ(ZSsampSetDistrParam(h_, static_cast<int32_t>(k), params[k]), ZS_OK);
    }
    ~Sampler() { ZSsampDelete(&h_); }
    // Not copyable: two owners of one handle would each delete it.
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;
    ZSsampler handle() const { return h_; }
    double eval(int32_t fn, double x) const {
        // If the call fails without writing r, the caller gets a number far from any value
        // expected here, so its own comparison fails too.
        double r = -12345;
        EXPECT_EQ(ZSsampEvalDistr(h_, fn, x, &r), ZS_OK) << fn << " at " << x;
        return r;
    }
    // Drops the value and expects nothing, so it can also probe points where the function may be
    // undefined.
    int32_t code(int32_t fn, double x) const {
        double r = 0;
        return ZSsampEvalDistr(h_, fn, x, &r);
    }

private:
    ZSsampler h_ = 0;
};

struct Known {
    const char* name;
    int32_t type;
    // The order has meaning, and the expected values pin it down. Gamma takes scale, then shape:
    // {1, 2} at 1 gives 1 - 2/e, which is shape 2. Weibull {2, 3} at 2 gives 1 - exp(-(2/2)^3), so
    // the scale comes first there too. Triangular takes low, high, mode: {0, 2, 1} at 0.5 gives
    // 0.25 / (2 * 1) = 0.125.
    std::vector<double> params;
    int32_t fn;
    // A point of the distribution, but a probability when fn is ZS_DISTFUNC_INV.
    double x;
    double expected;
};

const double pi = std::numbers::pi;

// Values worked out by hand from closed forms, or standard table values.
const Known kKnown[] = {
    {"beta(2,3) cdf", 801, {2, 3}, ZS_DISTFUNC_CDF, 0.5, 0.6875},  // 6x^2-8x^3+3x^4
    {"beta(2,3) pdf", 801, {2, 3}, ZS_DISTFUNC_PDF, 0.5, 1.5},     // 12 x (1-x)^2
    {"cauchy cdf", 802, {1, 2}, ZS_DISTFUNC_CDF, 3, 0.75},
    {"cauchy pdf", 802, {0, 1}, ZS_DISTFUNC_PDF, 0, 1 / pi},
    {"chi-square(2) cdf", 803, {2}, ZS_DISTFUNC_CDF, 2, 1 - std::exp(-1.0)},
    {"chi-square(3) 0.95", 803, {3}, ZS_DISTFUNC_INV, 0.95, 7.814727903251178},
    {"exponential cdf", 804, {2}, ZS_DISTFUNC_CDF, 0.5, 1 - std::exp(-1.0)},
    {"exponential pdf", 804, {2}, ZS_DISTFUNC_PDF, 0.5, 2 * std::exp(-1.0)},
    {"F(2,2) cdf", 805, {2, 2}, ZS_DISTFUNC_CDF, 3, 0.75},  // x / (1 + x)
    {"gamma(2, 1) cdf", 806, {2, 1}, ZS_DISTFUNC_CDF, 2, 1 - std::exp(-1.0)},
    {"gamma(1, 2) cdf", 806, {1, 2}, ZS_DISTFUNC_CDF, 1, 1 - 2 * std::exp(-1.0)},
    {"gumbel cdf", 807, {0, 1}, ZS_DISTFUNC_CDF, 0, std::exp(-1.0)},
    {"laplace cdf", 808, {1, 2}, ZS_DISTFUNC_CDF, 3, 1 - 0.5 * std::exp(-1.0)},
    {"lognormal cdf", 809, {0, 1}, ZS_DISTFUNC_CDF, 1, 0.5},
    {"logistic cdf", 810, {0, 1}, ZS_DISTFUNC_CDF, std::log(3.0), 0.75},
    {"normal 0.975", 811, {0, 1}, ZS_DISTFUNC_INV, 0.975, 1.959963984540054},
    {"normal pdf", 811, {1, 2}, ZS_DISTFUNC_PDF, 1, 1 / (2 * std::sqrt(2 * pi))},
    {"pareto cdf", 812, {1, 2}, ZS_DISTFUNC_CDF, 2, 0.75},
    {"t(1) cdf", 814, {1}, ZS_DISTFUNC_CDF, 1, 0.75},
    {"t(10) 0.975", 814, {10}, ZS_DISTFUNC_INV, 0.975, 2.228138851986274},
    {"triangular cdf", 815, {0, 2, 1}, ZS_DISTFUNC_CDF, 0.5, 0.125},
    {"triangular pdf", 815, {0, 2, 1}, ZS_DISTFUNC_PDF, 1, 1},
    {"uniform cdf", 816, {2, 6}, ZS_DISTFUNC_CDF, 3, 0.25},
    {"weibull cdf", 817, {2, 3}, ZS_DISTFUNC_CDF, 2, 1 - std::exp(-1.0)},
    {"beta-binomial(2,1,1) pmf", 819, {2, 1, 1}, ZS_DISTFUNC_PDF, 1, 1.0 / 3},
    {"stable(2) cdf", 820, {2}, ZS_DISTFUNC_CDF, 0, 0.5},
    {"stable(1) is Cauchy", 820, {1}, ZS_DISTFUNC_CDF, 1, 0.75},
    {"stable(2) pdf", 820, {2}, ZS_DISTFUNC_PDF, 0, 1 / (2 * std::sqrt(pi))},
    {"binomial pmf", 701, {4, 0.5}, ZS_DISTFUNC_PDF, 2, 0.375},
    {"binomial cdf", 701, {4, 0.5}, ZS_DISTFUNC_CDF, 2, 0.6875},
    {"negative binomial cdf", 704, {1, 0.5}, ZS_DISTFUNC_CDF, 1, 0.75},
    {"geometric pmf", 705, {0.25}, ZS_DISTFUNC_PDF, 2, 0.25 * 0.75 * 0.75},
    {"poisson pmf", 706, {2}, ZS_DISTFUNC_PDF, 2, 2 * std::exp(-2.0)},
    {"poisson cdf", 706, {2}, ZS_DISTFUNC_CDF, 1, 3 * std::exp(-2.0)},
    {"logarithmic pmf", 707, {0.5}, ZS_DISTFUNC_PDF, 1, 0.5 / std::log(2.0)},
    {"hypergeometric pmf", 708, {10, 4, 3}, ZS_DISTFUNC_PDF, 1, 0.5},  // 4*15/120
    {"binomial inverse", 701, {4, 0.5}, ZS_DISTFUNC_INV, 0.6, 2},
};

TEST(Sampling, KnownValues) {
    for (const Known& k : kKnown) {
        Sampler s(k.type, k.params);
        // The tolerance is absolute for expected values up to 1 and relative above: 7.81 is
        // allowed about 7.8e-9.
        EXPECT_NEAR(s.eval(k.fn, k.x), k.expected, 1e-9 * std::max(1.0, std::fabs(k.expected)))
            << k.name;
    }
}

// The inverse gives back the probability through the distribution function.
TEST(Sampling, InverseInvertsTheContinuousDistributionFunctions) {
    const struct {
        int32_t type;
        std::vector<double> params;
    } cases[] = {{801, {2, 3}},   {802, {1, 2}},  {803, {4}},    {804, {0.5}},
                 {805, {3, 7}},   {806, {2, 3}},  {807, {1, 2}}, {808, {0, 1}},
                 {809, {0.5, 1}}, {810, {2, 1}},  {811, {3, 2}}, {812, {1, 3}},
                 {814, {5}},      {815, {0, 3, 1}}, {816, {-1, 1}}, {817, {2, 1.5}},
                 {820, {1.5}}};
    for (const auto& c : cases) {
        Sampler s(c.type, c.params);
        // Takes p = 0.05, 0.20, up to 0.95. The limit is 0.96 so that rounding in the repeated sum
        // cannot drop the last step.
        for (double p = 0.05; p < 0.96; p += 0.15) {
            const double x = s.eval(ZS_DISTFUNC_INV, p);
            // Type 820 is held to a tolerance a hundred times wider than the others.
            const double tol = c.type == 820 ? 1e-7 : 1e-9;
            EXPECT_NEAR(s.eval(ZS_DISTFUNC_CDF, x), p, tol * p) << c.type << " at " << p;
        }
    }
}

// For the discrete ones the inverse is the least whole k whose distribution function
// reaches p.
TEST(Sampling, DiscreteInverseIsTheLeastWholeNumberReachingP) {
    const struct {
        int32_t type;
        std::vector<double> params;
    } cases[] = {{701, {10, 0.3}}, {704, {3, 0.4}}, {705, {0.3}}, {706, {4}},
                 {707, {0.6}},     {708, {20, 7, 5}}, {819, {8, 2, 3}}};
    for (const auto& c : cases) {
        Sampler s(c.type, c.params);
        for (double p = 0.05; p < 0.96; p += 0.15) {
            const double k = s.eval(ZS_DISTFUNC_INV, p);
            EXPECT_EQ(k, std::floor(k));
            // The slack lets the sum behind the distribution function fall short of p by rounding
            // alone.
            EXPECT_GE(s.eval(ZS_DISTFUNC_CDF, k), p - 1e-12) << c.type;
            // Below the first possible value the call may be refused; then there is no smaller k
            // to rule out. Example for type 705 with 0.3: the function is 0.3 at 0 and 0.51 at 1,
            // so p = 0.35 must give 1, since 0.3 is still below p.
            if (s.code(ZS_DISTFUNC_CDF, k - 1) == ZS_OK) {
                EXPECT_LT(s.eval(ZS_DISTFUNC_CDF, k - 1), p) << c.type;
            }
        }
    }
}

TEST(Sampling, RefusesWhatIsOutsideTheDomain) {
    // Setting a zero deviation succeeds, as the constructor expects; the refusal comes only when
    // the distribution is evaluated.
    Sampler normal(811, {0, 0});
    EXPECT_EQ(normal.code(ZS_DISTFUNC_CDF, 1), ZS_ERR_INVALID_ARGUMENT);
    Sampler unit(811, {0, 1});
    EXPECT_EQ(unit.code(ZS_DISTFUNC_INV, 1.5), ZS_ERR_INVALID_ARGUMENT);
    // 0.5 is a valid point and a valid probability, so only the function code 4 can be the cause.
    EXPECT_EQ(unit.code(4, 0.5), ZS_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(ZSsampSetDistrParam(unit.handle(), 3, 1), ZS_ERR_INVALID_INDEX);
    int32_t err = 0;
    EXPECT_EQ(ZSsampCreate(0, 813, &err), 0u);
    EXPECT_EQ(err, ZS_ERR_INVALID_ARGUMENT);
    // The type is one that works elsewhere, so the error must come from the first argument, which
    // names no live handle; the constructor above passes 0 there.
    EXPECT_EQ(ZSsampCreate(987654321, 811, &err), 0u);
    EXPECT_EQ(err, ZS_ERR_INVALID_HANDLE);
    ZSsampler gone = 42;
    EXPECT_EQ(ZSsampDelete(&gone), ZS_ERR_INVALID_HANDLE);
}

TEST(Sampling, TheSameSeedGivesTheSameStream) {
    Sampler a(811, {10, 2}), b(811, {10, 2});
    std::vector<double> x(50), y(50), z(50);
    ASSERT_EQ(ZSsampSetSeed(a.handle(), 1234), ZS_OK);
    ASSERT_EQ(ZSsampSetSeed(b.handle(), 1234), ZS_OK);
    ASSERT_EQ(ZSsampGenerate(a.handle(), ZS_SAMP_MONTECARLO, 50, x.data()), ZS_OK);
    ASSERT_EQ(ZSsampGenerate(b.handle(), ZS_SAMP_MONTECARLO, 50, y.data()), ZS_OK);
    // Exact equality, not nearness: the same seed has to repeat every bit.
    EXPECT_EQ(x, y);
    ASSERT_EQ(ZSsampSetSeed(b.handle(), 99), ZS_OK);
    ASSERT_EQ(ZSsampGenerate(b.handle(), ZS_SAMP_MONTECARLO, 50, z.data()), ZS_OK);
    EXPECT_NE(x, z);
}

TEST(Sampling, LatinSquareSamplesFillEverySlice) {
    Sampler u(816, {0, 1});
    ASSERT_EQ(ZSsampSetSeed(u.handle(), 7), ZS_OK);
    std::vector<double> x(20);
    ASSERT_EQ(ZSsampGenerate(u.handle(), ZS_SAMP_LATINSQUARE, 20, x.data()), ZS_OK);
    std::vector<int> slices(20, 0);
    for (double v : x) {
        ASSERT_GT(v, 0);
        ASSERT_LT(v, 1);
        // The two assertions above keep the index within 0 to 19; a draw of 0.37 falls in slice 7.
        ++slices[static_cast<std::size_t>(v * 20)];
    }
    EXPECT_EQ(slices, std::vector<int>(20, 1));
    // Draws handed out slice by slice would come sorted, so this shows that the order is mixed.
    EXPECT_FALSE(std::is_sorted(x.begin(), x.end()));
}

}  // namespace
