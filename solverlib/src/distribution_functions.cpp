/*
 * Evaluates densities, distribution functions and inverses of probability distributions chosen by
 * numeric type and kind. distributionOp finds the table row for an instruction, and
 * distributionValue checks the parameters of a type and mostly hands small density, distribution
 * or mass functions to the shared evaluators continuous and discrete. Continuous inverses are
 * found by bracketing, bisection and Newton steps, discrete ones by adding up masses. A false
 * return means a refused type, kind, parameter or argument, or a result that could not be
 * obtained, and the output must then be ignored.
 */
#include "solverlib/src/distribution_functions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace zumra {

namespace {

// Columns are the instruction, the type that distributionValue switches on, the kind, and the
// argument count, which is the parameters plus one for x: triangular has three parameters, hence
// 4. The array size must match the rows, since surplus entries would be zero-filled and match
// instruction 0. Types without a kDistCdf row still support that kind in distributionValue.
constexpr std::array<DistributionOp, 66> kOps = {{
    // beta
    {1139, 801, kDistDensity, 3},
    {1101, 801, kDistInverse, 3},
    {1100, 801, kDistCdf, 3},
    // Cauchy
    {1141, 802, kDistDensity, 3},
    {1104, 802, kDistInverse, 3},
    {1103, 802, kDistCdf, 3},
    // chi-square (its distribution function is PCX)
    {1142, 803, kDistDensity, 2},
    {1105, 803, kDistInverse, 2},
    // exponential
    {1143, 804, kDistDensity, 2},
    {1136, 804, kDistInverse, 2},
    {1106, 804, kDistCdf, 2},
    // F (its distribution function is PFD)
    {1144, 805, kDistDensity, 3},
    {1107, 805, kDistInverse, 3},
    // gamma
    {1145, 806, kDistDensity, 3},
    {1109, 806, kDistInverse, 3},
    {1108, 806, kDistCdf, 3},
    // Gumbel
    {1147, 807, kDistDensity, 3},
    {1113, 807, kDistInverse, 3},
    {1112, 807, kDistCdf, 3},
    // Laplace
    {1149, 808, kDistDensity, 3},
    {1116, 808, kDistInverse, 3},
    {1115, 808, kDistCdf, 3},
    // logistic
    {1151, 810, kDistDensity, 3},
    {1120, 810, kDistInverse, 3},
    {1119, 810, kDistCdf, 3},
    // lognormal
    {1152, 809, kDistDensity, 3},
    {1122, 809, kDistInverse, 3},
    {1121, 809, kDistCdf, 3},
    // normal
    {1154, 811, kDistDensity, 3},
    {1134, 811, kDistInverse, 3},
    {1125, 811, kDistCdf, 3},
    // Pareto
    {1155, 812, kDistDensity, 3},
    {1127, 812, kDistInverse, 3},
    {1126, 812, kDistCdf, 3},
    // Student t (its distribution function is PTD)
    {1157, 814, kDistDensity, 2},
    {1129, 814, kDistInverse, 2},
    // triangular
    {1158, 815, kDistDensity, 4},
    {1135, 815, kDistInverse, 4},
    {1130, 815, kDistCdf, 4},
    // uniform
    {1159, 816, kDistDensity, 3},
    {1137, 816, kDistInverse, 3},
    {1131, 816, kDistCdf, 3},
    // Weibull
    {1160, 817, kDistDensity, 3},
    {1133, 817, kDistInverse, 3},
    {1132, 817, kDistCdf, 3},
    // binomial (its distribution function is PBN)
    {1140, 701, kDistDensity, 3},
    {1102, 701, kDistInverse, 3},
    // geometric
    {1146, 705, kDistDensity, 2},
    {1111, 705, kDistInverse, 2},
    {1110, 705, kDistCdf, 2},
    // hypergeometric (its distribution function is PHG)
    {1148, 708, kDistDensity, 4},
    {1114, 708, kDistInverse, 4},
    // logarithmic
    {1150, 707, kDistDensity, 2},
    {1118, 707, kDistInverse, 2},
    {1117, 707, kDistCdf, 2},
    // negative binomial
    {1153, 704, kDistDensity, 3},
    {1124, 704, kDistInverse, 3},
    {1123, 704, kDistCdf, 3},
    // Poisson (its distribution function is PPS)
    {1156, 706, kDistDensity, 2},
    {1128, 706, kDistInverse, 2},
    // beta-binomial
    {1170, 819, kDistDensity, 4},
    {1169, 819, kDistInverse, 4},
    {1168, 819, kDistCdf, 4},
    // symmetric stable
    {1172, 820, kDistDensity, 2},
    {1173, 820, kDistInverse, 2},
    {1171, 820, kDistCdf, 2},
}};

// Relative change at which the series and continued fractions stop, a few units in the last place
// of a double.
constexpr double kEps = 1e-15;

// Regularised lower incomplete gamma P(a, x).
double gammaP(double a, double x) {
  // Also keeps log(x) below away from zero and negative values.
  if (x <= 0.0) return 0.0;
  // Logarithm of x^a e^-x / Gamma(a), the factor both branches share. Staying in logs avoids
  // overflow of the separate powers and gamma values for large a.
  const double lead = a * std::log(x) - x - std::lgamma(a);
  // The power series converges quickly below a + 1, the continued fraction above it. For a = 1 and
  // x = 0.5 the terms 1, 0.25, 0.0417 and so on add up to 1.2974, and times 0.3033 this gives
  // 0.3935, which is 1 - e^-0.5.
  if (x < a + 1.0) {
    double term = 1.0 / a;
    double sum = term;
    for (int n = 1; n < 1000; ++n) {
      term *= x / (a + n);
      sum += term;
      if (std::fabs(term) < std::fabs(sum) * kEps) break;
    }
    return std::min(1.0, sum * std::exp(lead));
  }
  // Continued fraction for Q(a, x) (modified Lentz).
  const double tiny = 1e-300;
  // In this branch x is at least a + 1, so b starts at 2 or more and the first division is sound.
  double b = x + 1.0 - a;
  double c = 1.0 / tiny;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i < 1000; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    // A vanishing denominator is replaced by a tiny number so that the recurrence can continue;
    // the next factor cancels its effect.
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1.0 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0) < kEps) break;
  }
  // The fraction yields the upper tail Q, so P is its complement; rounding must not push it below
  // 0.
  return std::max(0.0, 1.0 - std::exp(lead) * h);
}

// Continued fraction of the incomplete beta function by the same Lentz scheme, without the leading
// factor, which betaI supplies. It converges fast only for x below about (a + 1) / (a + b + 2),
// and betaI picks its arguments accordingly.
double betaContinuedFraction(double a, double b, double x) {
  const double tiny = 1e-300;
  const double qab = a + b;
  const double qap = a + 1.0;
  const double qam = a - 1.0;
  double c = 1.0;
  double d = 1.0 - qab * x / qap;
  if (std::fabs(d) < tiny) d = tiny;
  d = 1.0 / d;
  double h = d;
  for (int m = 1; m < 10000; ++m) {
    const int m2 = 2 * m;
    // Each pass applies two coefficients, first the even-numbered one and then, at the second
    // assignment of aa, the odd-numbered one. Convergence is tested after the pair.
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1.0 + aa * d;
    if (std::fabs(d) < tiny) d = tiny;
    c = 1.0 + aa / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1.0 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1.0 + aa * d;
    if (std::fabs(d) < tiny) d = tiny;
    c = 1.0 + aa / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1.0 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0) < kEps) break;
  }
  return h;
}

// Regularised incomplete beta I_x(a, b).
double betaI(double a, double b, double x) {
  // The two end points return early because log(x) or log1p(-x) would be infinite there.
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  const double lead =
      std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x);
  // Above the threshold the symmetry I_x(a, b) = 1 - I_(1-x)(b, a) moves the work to the fast
  // side. With a = b = 1 and x = 0.8 the threshold is 0.5, so the fraction runs at 0.2 and the
  // result is 1 - 0.2 = 0.8.
  if (x < (a + 1.0) / (a + b + 2.0)) return std::exp(lead) * betaContinuedFraction(a, b, x) / a;
  return 1.0 - std::exp(lead) * betaContinuedFraction(b, a, 1.0 - x) / b;
}

// erfc keeps the relative accuracy of small lower-tail values, which 1 + erf would lose by
// cancellation.
double normalCdf(double z) { return 0.5 * std::erfc(-z / std::numbers::sqrt2); }

// The incomplete beta gives the mass in both tails beyond |t|; half of it is one tail, and the
// sign of t decides the side. For nu = 1 and t = 1, x is 0.5, the tail 0.25 and the result 0.75.
double tCdf(double nu, double t) {
  const double x = nu / (nu + t * t);
  const double tail = 0.5 * betaI(nu / 2.0, 0.5, x);
  return t >= 0.0 ? 1.0 - tail : tail;
}

// Inverse of an increasing distribution function on [lo, hi] (either may be infinite)
// by bracketing and bisection.
double invert(const std::function<double(double)>& cdf, double p, double lo, double hi,
              double guess) {
  // An infinite end starts at the guess or at -1 (1 for the upper end), whichever lies further
  // out, so that the doubling below moves outwards: -1, -3, -7 and so on.
  double a = std::isfinite(lo) ? lo : std::min(guess, -1.0);
  double b = std::isfinite(hi) ? hi : std::max(guess, 1.0);
  if (!std::isfinite(lo))
    for (int i = 0; i < 2000 && cdf(a) > p; ++i) a = a * 2.0 - 1.0;
  if (!std::isfinite(hi))
    for (int i = 0; i < 2000 && cdf(b) < p; ++i) b = b * 2.0 + 1.0;
  for (int i = 0; i < 300; ++i) {
    const double m = 0.5 * (a + b);
    // The ends are neighbouring doubles and no value lies between them.
    if (m == a || m == b) break;
    // Keeps the distribution function below p at a and at or above p at b, so a flat stretch at p
    // resolves to its left end.
    if (cdf(m) < p)
      a = m;
    else
      b = m;
    // The tolerance is relative for |m| above 1 and absolute below, so quantiles near zero come
    // out coarser; the Newton steps in continuous refine them.
    if (b - a <= 1e-14 * std::max(1.0, std::fabs(m))) break;
  }
  return 0.5 * (a + b);
}

// A discrete distribution on 0, 1, 2, ... (or from `first`) by its mass function.
struct Discrete {
  // The helpers call it only from first to last, so it needs no range check of its own. The
  // functions stored here capture locals of distributionValue by reference, so a Discrete must not
  // outlive the case block that fills it.
  std::function<double(double)> mass;  // at whole numbers
  double first = 0.0;
  double last = std::numeric_limits<double>::infinity();
};

double discreteCdfWhole(const Discrete& d, double k) {
  if (k < d.first) return 0.0;
  // At the upper end the answer is exactly 1, free of the rounding in the sum. Below it the cost
  // grows with k, since each call adds the masses afresh.
  if (k >= d.last) return 1.0;
  double sum = 0.0;
  for (double j = d.first; j <= k; j += 1.0) {
    sum += d.mass(j);
    if (sum >= 1.0) return 1.0;
  }
  return std::min(sum, 1.0);
}

// Between whole numbers the value moves linearly, as the engine's own kernels do.
double discreteCdf(const Discrete& d, double x) {
  const double k = std::floor(x);
  const double f = discreteCdfWhole(d, k);
  if (x == k) return f;
  // The next mass is added in proportion, or nothing if k + 1 lies outside the support. For a
  // binomial with N = 2, P = 0.5 and x = 0.5 this is 0.25 + 0.5 * 0.5 = 0.5.
  return f + (x - k) * (k + 1.0 < d.first || k + 1.0 > d.last ? 0.0 : d.mass(k + 1.0));
}

double discreteMass(const Discrete& d, double x) {
  const double k = std::floor(x);
  // Whole numbers outside the support count as zero mass, so the interpolation runs down to 0 just
  // beyond either end.
  auto m = [&](double j) { return j < d.first || j > d.last ? 0.0 : d.mass(j); };
  if (x == k) return m(k);
  return m(k) + (x - k) * (m(k + 1.0) - m(k));
}

// Returns the smallest whole k whose cumulative mass reaches p, without interpolation, unlike the
// other two kinds.
bool discreteInverse(const Discrete& d, double p, double& result) {
  double sum = 0.0;
  for (double k = d.first; k <= d.last && k < 1e8; k += 1.0) {
    sum += d.mass(k);
    // The slack absorbs rounding in the sum; without it a p equal to F(k) could slip to k + 1.
    if (sum >= p - 1e-12) {
      result = k;
      return true;
    }
  }
  // On a bounded support a sum that rounding leaves short still ends at the last value. On an
  // unbounded one, running past 1e8 counts as failure.
  if (std::isfinite(d.last)) {
    result = d.last;
    return true;
  }
  return false;
}

// Logarithm of the binomial coefficient, so large n does not overflow. Requires 0 <= k <= n, which
// the callers ensure through first and last.
double logChoose(double n, double k) {
  return std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0);
}

// Symmetric alpha-stable with unit scale, through its characteristic function
// exp(-|t|^alpha) integrated over t.
double stableIntegral(double alpha, double x, bool density) {
  // At this t the factor exp(-t^alpha) has fallen to e^-40, so the rest of the integral is
  // negligible. For alpha = 1 the cut is at 40, for alpha = 2 at about 6.3.
  const double top = std::pow(40.0, 1.0 / alpha);
  // More panels are used as |x| grows, because cos(xt) and sin(xt) oscillate faster. For alpha = 1
  // and x = 4 this gives 40 * 5 * 4 = 800. Clamping before the cast keeps the value within int.
  const int panels = static_cast<int>(std::clamp(top * (1.0 + std::fabs(x)) * 4.0, 200.0, 2e5));
  // Nodes and weights of the five-point Gauss-Legendre rule on [-1, 1]; entry k of one array
  // belongs to entry k of the other.
  static constexpr std::array<double, 5> gx = {0.0, 0.5384693101056831, 0.9061798459386640,
                                               -0.5384693101056831, -0.9061798459386640};
  static constexpr std::array<double, 5> gw = {0.5688888888888889, 0.4786286704993665,
                                               0.2369268850561891, 0.4786286704993665,
                                               0.2369268850561891};
  const double h = top / panels;
  double sum = 0.0;
  for (int i = 0; i < panels; ++i) {
    const double mid = (i + 0.5) * h;
    for (std::size_t k = 0; k < gx.size(); ++k) {
      // The nodes lie strictly inside a panel, so t is positive and the division by t below never
      // meets zero.
      const double t = mid + 0.5 * h * gx[k];
      const double e = std::exp(-std::pow(t, alpha));
      sum += gw[k] * (density ? e * std::cos(x * t) : e * std::sin(x * t) / t);
    }
  }
  // Scales the rule from [-1, 1] to the half width of a panel.
  sum *= 0.5 * h;
  return density ? sum / std::numbers::pi : 0.5 + sum / std::numbers::pi;
}

// x is a point for the density and distribution function, but the probability for the inverse. lo
// and hi bound the support, and guess helps only to place the bracket at an infinite end.
bool continuous(std::int32_t kind, double x, double& r, const std::function<double(double)>& pdf,
                const std::function<double(double)>& cdf, double lo, double hi, double guess) {
  switch (kind) {
    case kDistDensity:
      r = pdf(x);
      return std::isfinite(r);
    case kDistCdf:
      r = cdf(x);
      return std::isfinite(r);
    case kDistInverse:
      // Written as a negated range test so that NaN is refused too.
      if (!(x >= 0.0 && x <= 1.0)) return false;
      if (x == 0.0 && std::isfinite(lo)) {
        r = lo;
        return true;
      }
      if (x == 1.0 && std::isfinite(hi)) {
        r = hi;
        return true;
      }
      // The end in question is infinite here, so no finite quantile exists.
      if (x == 0.0 || x == 1.0) return false;
      r = invert(cdf, x, lo, hi, guess);
      // Bisection leaves the last bits; Newton steps on the density take them, kept only
      // while they bring the distribution function closer to p.
      for (int step = 0; step < 3 && std::isfinite(r); ++step) {
        const double miss = cdf(r) - x;
        const double slope = pdf(r);
        if (miss == 0.0 || !(slope > 0.0) || !std::isfinite(slope)) break;
        const double next = r - miss / slope;
        // A step that leaves the support, fails to reduce the miss or is NaN ends the refinement
        // with the last good r.
        if (!(next >= lo && next <= hi) || !(std::fabs(cdf(next) - x) < std::fabs(miss))) break;
        r = next;
      }
      return std::isfinite(r);
    default:
      return false;
  }
}

bool discrete(std::int32_t kind, double x, double& r, const Discrete& d) {
  switch (kind) {
    case kDistDensity:
      r = discreteMass(d, x);
      return std::isfinite(r);
    case kDistCdf:
      r = discreteCdf(d, x);
      return std::isfinite(r);
    case kDistInverse:
      if (!(x >= 0.0 && x <= 1.0)) return false;
      return discreteInverse(d, x, r);
    default:
      return false;
  }
}

}  // namespace

// Linear search over the table. The pointer refers to static storage and stays valid for the life
// of the program; an unlisted instruction gives null.
const DistributionOp* distributionOp(std::int32_t instruction) {
  for (const DistributionOp& d : kOps)
    if (d.instruction == instruction) return &d;
  return nullptr;
}

bool distributionValue(std::int32_t type, std::int32_t kind, std::span<const double> params,
                       double x, double& r) {
  // A parameter missing from the span reads as 0.5 instead of running past its end. The checks
  // below are mostly written as negated comparisons so that NaN parameters are refused.
  auto p = [&](std::size_t i) { return i < params.size() ? params[i] : 0.5; };
  const double inf = std::numeric_limits<double>::infinity();
  switch (type) {
    case 801: {  // beta (A, B)
      const double a = p(0), b = p(1);
      if (!(a > 0.0 && b > 0.0)) return false;
      return continuous(
          kind, x, r,
          [&](double v) {
            if (v < 0.0 || v > 1.0) return 0.0;
            return std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                            (a - 1.0) * std::log(v) + (b - 1.0) * std::log1p(-v));
          },
          [&](double v) { return betaI(a, b, v); }, 0.0, 1.0, 0.5);
    }
    case 802: {  // Cauchy (LOC, SCALE)
      const double m = p(0), s = p(1);
      if (!(s > 0.0)) return false;
      return continuous(
          kind, x, r,
          [&](double v) {
            const double z = (v - m) / s;
            return 1.0 / (std::numbers::pi * s * (1.0 + z * z));
          },
          [&](double v) { return 0.5 + std::atan((v - m) / s) / std::numbers::pi; }, -inf, inf, m);
    }
    case 803: {  // chi-square (DF)
      const double k = p(0);
      if (!(k > 0.0)) return false;
      // A chi-square variable is a gamma variable with shape k / 2 and scale 2, hence the halved
      // arguments to gammaP.
      return continuous(
          kind, x, r,
          [&](double v) {
            if (v <= 0.0) return 0.0;
            return std::exp((k / 2.0 - 1.0) * std::log(v) - v / 2.0 - k / 2.0 * std::numbers::ln2 -
                            std::lgamma(k / 2.0));
          },
          [&](double v) { return gammaP(k / 2.0, v / 2.0); }, 0.0, inf, k);
    }
    case 804: {  // exponential (rate)
      const double l = p(0);
      if (!(l > 0.0)) return false;
      // expm1 keeps small probabilities accurate where 1 - exp would cancel.
      return continuous(
          kind, x, r, [&](double v) { return v < 0.0 ? 0.0 : l * std::exp(-l * v); },
          [&](double v) { return v < 0.0 ? 0.0 : -std::expm1(-l * v); }, 0.0, inf, 1.0 / l);
    }
    case 805: {  // F (DF1, DF2)
      const double d1 = p(0), d2 = p(1);
      if (!(d1 > 0.0 && d2 > 0.0)) return false;
      return continuous(
          kind, x, r,
          [&](double v) {
            if (v <= 0.0) return 0.0;
            // Summed in logs, since the powers of d1 * v and d2 overflow for large degrees of
            // freedom. The distribution function maps v to d1 v / (d1 v + d2) in the incomplete
            // beta: with d1 = d2 = 2 and v = 1 that is 0.5, giving 0.5.
            const double lg =
                0.5 * (d1 * std::log(d1 * v) + d2 * std::log(d2) -
                       (d1 + d2) * std::log(d1 * v + d2)) -
                std::log(v) -
                (std::lgamma(d1 / 2) + std::lgamma(d2 / 2) - std::lgamma((d1 + d2) / 2));
            return std::exp(lg);
          },
          [&](double v) { return v <= 0.0 ? 0.0 : betaI(d1 / 2, d2 / 2, d1 * v / (d1 * v + d2)); },
          0.0, inf, 1.0);
    }
    case 806: {  // gamma (SCALE, SHAPE)
      // The scale comes first and the shape second, as in the Pareto and Weibull cases.
      const double s = p(0), k = p(1);
      if (!(s > 0.0 && k > 0.0)) return false;
      return continuous(
          kind, x, r,
          [&](double v) {
            // With shape 1 this is the exponential distribution, whose density at 0 is 1 / s.
            if (v <= 0.0) return k == 1.0 && v == 0.0 ? 1.0 / s : 0.0;
            return std::exp((k - 1.0) * std::log(v / s) - v / s - std::lgamma(k)) / s;
          },
          [&](double v) { return gammaP(k, v / s); }, 0.0, inf, k * s);
    }
    case 807: {  // Gumbel (LOC, SCALE), largest extreme value
      const double m = p(0), s = p(1);
      if (!(s > 0.0)) return false;
      return continuous(
          kind, x, r,
          [&](double v) {
            const double z = (v - m) / s;
            return std::exp(-z - std::exp(-z)) / s;
          },
          [&](double v) { return std::exp(-std::exp(-(v - m) / s)); }, -inf, inf, m);
    }
    case 808: {  // Laplace (LOC, SCALE)
      const double m = p(0), s = p(1);
      if (!(s > 0.0)) return false;
      return continuous(
          kind, x, r, [&](double v) { return std::exp(-std::fabs(v - m) / s) / (2.0 * s); },
          [&](double v) {
            // Both halves meet at 0.5 when v equals m.
            return v < m ? 0.5 * std::exp((v - m) / s) : 1.0 - 0.5 * std::exp(-(v - m) / s);
          },
          -inf, inf, m);
    }
    case 810: {  // logistic (LOC, SCALE)
      const double m = p(0), s = p(1);
      if (!(s > 0.0)) return false;
      return continuous(
          kind, x, r,
          [&](double v) {
            // The density is symmetric, so using |v - m| keeps the exponential at 1 or below and
            // avoids overflow far to the left.
            const double e = std::exp(-std::fabs(v - m) / s);
            return e / (s * (1.0 + e) * (1.0 + e));
          },
          [&](double v) { return 1.0 / (1.0 + std::exp(-(v - m) / s)); }, -inf, inf, m);
    }
    case 809: {  // lognormal (MU, SIGMA)
      const double m = p(0), s = p(1);
      if (!(s > 0.0)) return false;
      return continuous(
          kind, x, r,
          [&](double v) {
            if (v <= 0.0) return 0.0;
            const double z = (std::log(v) - m) / s;
            return std::exp(-0.5 * z * z) / (v * s * std::sqrt(2.0 * std::numbers::pi));
          },
          [&](double v) { return v <= 0.0 ? 0.0 : normalCdf((std::log(v) - m) / s); }, 0.0, inf,
          std::exp(m));
    }
    case 811: {  // normal (MU, SIGMA)
      const double m = p(0), s = p(1);
      if (!(s > 0.0)) return false;
      return continuous(
          kind, x, r,
          [&](double v) {
            const double z = (v - m) / s;
            return std::exp(-0.5 * z * z) / (s * std::sqrt(2.0 * std::numbers::pi));
          },
          [&](double v) { return normalCdf((v - m) / s); }, -inf, inf, m);
    }
    case 812: {  // Pareto (SCALE, SHAPE)
      const double s = p(0), a = p(1);
      if (!(s > 0.0 && a > 0.0)) return false;
      // The support starts at the scale. With scale 1 and shape 2, v = 2 gives 1 - 0.25 = 0.75.
      return continuous(
          kind, x, r,
          [&](double v) { return v < s ? 0.0 : a * std::pow(s, a) / std::pow(v, a + 1.0); },
          [&](double v) { return v < s ? 0.0 : 1.0 - std::pow(s / v, a); }, s, inf, 2.0 * s);
    }
    case 814: {  // Student t (DF)
      const double nu = p(0);
      if (!(nu > 0.0)) return false;
      return continuous(
          kind, x, r,
          [&](double v) {
            return std::exp(std::lgamma((nu + 1) / 2) - std::lgamma(nu / 2) -
                            0.5 * std::log(nu * std::numbers::pi) -
                            (nu + 1) / 2 * std::log1p(v * v / nu));
          },
          [&](double v) { return tCdf(nu, v); }, -inf, inf, 0.0);
    }
    case 815: {  // triangular (LOW, HIGH, MODE)
      // The mode is the third parameter, after both limits.
      const double lo = p(0), hi = p(1), mo = p(2);
      if (!(lo <= mo && mo <= hi)) return false;
      // Points outside the limits are refused here, as in the uniform case, whereas most
      // continuous types return 0 or 1. For the inverse x is a probability, so the test does not
      // apply.
      if (kind != kDistInverse && (x < lo || x > hi)) return false;
      // All three parameters coincide, and the formulas below would divide by zero.
      if (hi == lo) {
        r = kind == kDistDensity ? 0.0 : (kind == kDistCdf ? 1.0 : lo);
        return true;
      }
      return continuous(
          kind, x, r,
          [&](double v) {
            if (v < lo || v > hi) return 0.0;
            if (v < mo) return 2.0 * (v - lo) / ((hi - lo) * (mo - lo));
            if (v > mo) return 2.0 * (hi - v) / ((hi - lo) * (hi - mo));
            return 2.0 / (hi - lo);
          },
          [&](double v) {
            if (v <= lo) return 0.0;
            if (v >= hi) return 1.0;
            // Reaching this line means lo < v <= mo, so mo - lo is positive; likewise hi - mo is
            // positive on the last line. For limits 0 and 4 with mode 1, v = 1 gives 1 / 4 = 0.25
            // and v = 2 gives 1 - 4 / 12 = 0.667.
            if (v <= mo) return (v - lo) * (v - lo) / ((hi - lo) * (mo - lo));
            return 1.0 - (hi - v) * (hi - v) / ((hi - lo) * (hi - mo));
          },
          lo, hi, mo);
    }
    case 816: {  // uniform (LOW, HIGH)
      const double lo = p(0), hi = p(1);
      if (!(lo <= hi)) return false;
      if (kind != kDistInverse && (x < lo || x > hi)) return false;
      // The inverse has a closed form, so no bisection is needed: limits 2 and 6 with probability
      // 0.25 give 3.
      if (kind == kDistInverse) {
        if (!(x >= 0.0 && x <= 1.0)) return false;
        r = lo + (hi - lo) * x;
        return true;
      }
      if (hi == lo) {
        r = kind == kDistDensity ? 0.0 : 1.0;
        return true;
      }
      r = kind == kDistDensity ? 1.0 / (hi - lo) : (x - lo) / (hi - lo);
      return true;
    }
    case 817: {  // Weibull (SCALE, SHAPE)
      const double s = p(0), k = p(1);
      if (!(s > 0.0 && k > 0.0)) return false;
      return continuous(
          kind, x, r,
          [&](double v) {
            if (v < 0.0) return 0.0;
            return k / s * std::pow(v / s, k - 1.0) * std::exp(-std::pow(v / s, k));
          },
          [&](double v) { return v <= 0.0 ? 0.0 : -std::expm1(-std::pow(v / s, k)); }, 0.0, inf, s);
    }
    case 701: {  // binomial (N, P)
      const double n = std::floor(p(0)), q = p(1);
      if (!(p(0) >= 0.0 && q >= 0.0 && q <= 1.0)) return false;
      Discrete d;
      d.last = n;
      d.mass = [&](double k) {
        // P of 0 or 1 puts all mass on one value; the general formula would multiply zero by an
        // infinite logarithm.
        if (q == 0.0) return k == 0.0 ? 1.0 : 0.0;
        if (q == 1.0) return k == n ? 1.0 : 0.0;
        return std::exp(logChoose(n, k) + k * std::log(q) + (n - k) * std::log1p(-q));
      };
      return discrete(kind, x, r, d);
    }
    case 705: {  // geometric (P): failures before the first success
      const double q = p(0);
      if (!(q > 0.0 && q <= 1.0)) return false;
      Discrete d;
      d.mass = [&](double k) {
        return q == 1.0 ? (k == 0.0 ? 1.0 : 0.0) : q * std::pow(1.0 - q, k);
      };
      // The closed form 1 - (1 - q)^(k + 1) replaces the summation and is interpolated as in
      // discreteCdf. For q = 0.5 and x = 1.5 the values 0.75 and 0.875 give 0.8125.
      if (kind == kDistCdf) {
        const double k = std::floor(x);
        auto whole = [&](double j) { return j < 0.0 ? 0.0 : 1.0 - std::pow(1.0 - q, j + 1.0); };
        r = whole(k) + (x - k) * (whole(k + 1.0) - whole(k));
        return true;
      }
      return discrete(kind, x, r, d);
    }
    case 708: {  // hypergeometric (N, NDEF, K): K drawn from N holding NDEF marked
      const double bigN = std::floor(p(0)), m = std::floor(p(1)), n = std::floor(p(2));
      if (!(p(0) >= 1.0 && p(1) >= 0.0 && p(2) >= 1.0) || m > bigN || n > bigN) return false;
      Discrete d;
      // If draws and marked items together exceed the population, some marked ones must be drawn.
      // With N = 10, NDEF = 7 and K = 5 the support runs from 2 to 5.
      d.first = std::max(0.0, n + m - bigN);
      d.last = std::min(n, m);
      d.mass = [&](double k) {
        return std::exp(logChoose(m, k) + logChoose(bigN - m, n - k) - logChoose(bigN, n));
      };
      return discrete(kind, x, r, d);
    }
    case 707: {  // logarithmic (P)
      const double q = p(0);
      if (!(q > 0.0 && q < 1.0)) return false;
      Discrete d;
      d.first = 1.0;
      // log1p(-q) is negative, so the leading minus makes the mass positive.
      d.mass = [&](double k) { return -std::pow(q, k) / (k * std::log1p(-q)); };
      return discrete(kind, x, r, d);
    }
    case 704: {  // negative binomial (R, P): failures before the R-th success
      // R is not rounded down; lgamma and the incomplete beta accept fractional values.
      const double rr = p(0), q = p(1);
      if (!(rr > 0.0 && q > 0.0 && q < 1.0)) return false;
      Discrete d;
      d.mass = [&](double k) {
        return std::exp(std::lgamma(k + rr) - std::lgamma(rr) - std::lgamma(k + 1.0) +
                        rr * std::log(q) + k * std::log1p(-q));
      };
      if (kind == kDistCdf) {
        // The sum of the masses up to j equals I_q(R, j + 1), which spares adding them. For R = 1,
        // q = 0.5 and j = 1 this is 0.75, as in the geometric case.
        auto whole = [&](double j) { return j < 0.0 ? 0.0 : betaI(rr, j + 1.0, q); };
        const double k = std::floor(x);
        r = whole(k) + (x - k) * (whole(k + 1.0) - whole(k));
        return true;
      }
      return discrete(kind, x, r, d);
    }
    case 706: {  // Poisson (LAMBDA)
      const double l = p(0);
      if (!(l > 0.0)) return false;
      Discrete d;
      d.mass = [&](double k) { return std::exp(k * std::log(l) - l - std::lgamma(k + 1.0)); };
      return discrete(kind, x, r, d);
    }
    case 819: {  // beta-binomial (N, ALPHA, BETA)
      const double n = std::floor(p(0)), a = p(1), b = p(2);
      if (!(p(0) >= 0.0 && a >= 0.0 && b >= 0.0) || !(x >= 0.0 && x <= n)) return false;
      if (!(a > 0.0 && b > 0.0)) return false;
      auto lbeta = [](double u, double v) {
        return std::lgamma(u) + std::lgamma(v) - std::lgamma(u + v);
      };
      Discrete d;
      d.last = n;
      d.mass = [&](double k) {
        // Ratio of beta functions taken in logs. With both shape parameters 1 every count is
        // equally likely: N = 2 and k = 1 give 2 * (1/6) = 1/3.
        return std::exp(logChoose(n, k) + lbeta(k + a, n - k + b) - lbeta(a, b));
      };
      return discrete(kind, x, r, d);
    }
    case 820: {  // symmetric stable (ALPHA)
      const double a = p(0);
      if (!(a > 0.0 && a <= 2.0)) return false;
      // Each evaluation runs a full quadrature, which makes the inverse costly. The distribution
      // function is clamped because quadrature error can carry it slightly outside [0, 1].
      return continuous(
          kind, x, r, [&](double v) { return stableIntegral(a, v, true); },
          [&](double v) { return std::clamp(stableIntegral(a, v, false), 0.0, 1.0); }, -inf, inf,
          0.0);
    }
    default:
      return false;
  }
}

}  // namespace zumra
