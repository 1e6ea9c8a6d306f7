#include "numerics/distributions.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

constexpr double kTwo30 = 1073741824.0;
constexpr double kTwo31 = 2147483648.0;
constexpr double kSqrt2Pi = 2.5066282749176025;
constexpr double kTwoOverPi = 0.6366197723675813;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool anyNaN(std::initializer_list<double> values) {
    return std::any_of(values.begin(), values.end(), [](double v) { return std::isnan(v); });
}

// Phi(z): Abramowitz and Stegun 26.2.17, flat beyond +-8. The lower tail is taken as the
// tail term itself rather than as 1 - (1 - tail), which only loses digits.
double normalCdf(double z) {
    const double a = std::min(std::fabs(z), 8.0);
    const double t = 1.0 / (1.0 + 0.2316419 * a);
    const double poly =
        t * (0.31938153 +
             t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
    const double tail = std::min(0.3989422803 * std::exp(-a * a / 2.0) * poly, 0.5);
    return z >= 0 ? 1.0 - tail : tail;
}

double normalDensity(double z) { return 0.3989422803 * std::exp(-z * z / 2.0); }

// Sums of unimodal series of positive terms, started at the largest term. Terms far
// below the largest one are dropped by each series' own threshold.
struct TermSums {
    double all = 0;       // every term taken
    double upTo = 0;      // terms of index <= the cut
    double weighted = 0;  // terms weighted as the series needs
    double next = 0;      // the term just above the cut
};

// --- Poisson -------------------------------------------------------------------------

double poissonCdf(double lambda, double x, double& loss) {
    if (lambda < 0) {
        loss = lambda * 1000.0 - 0.5;
        return loss;
    }
    if (lambda == 0) {
        loss = x < 0 ? -x : 0.0;
        return x < 0 ? 0.0 : 1.0;
    }
    if (x < 0 || std::isinf(lambda)) {
        loss = lambda - x;
        return 0;
    }
    if (std::isinf(x)) {
        loss = 0;
        return 1;
    }
    const double root = std::sqrt(lambda);
    const double z = (x - lambda) / root;
    if (z >= 6 && lambda > 6) {
        loss = 0;
        return 1;
    }
    if (z <= -5) {
        loss = lambda - x;
        return 0;
    }
    const double top = root * 6.0 + lambda;
    if (top > kTwo30) {
        const double f = normalCdf(z);
        // The loss of X, not of the standardised variable: scaled by the deviation.
        loss = root * (normalDensity(z) - z * (1.0 - f));
        return f;
    }
    // Terms t_k proportional to lambda^k/k!, relative to the mode, each way until they
    // are negligible. The loss is summed over the terms above x, which keeps it free of
    // cancellation for any x.
    const double mode = std::floor(lambda);
    const double n = std::floor(x);
    TermSums s;
    auto take = [&](double k, double t) {
        s.all += t;
        if (k <= n) {
            s.upTo += t;
        } else {
            s.weighted += (k - x) * t;
            if (k == n + 1) s.next = t;
        }
    };
    take(mode, 1.0);
    double t = 1.0;
    for (double k = mode; k >= 1; --k) {
        t *= k / lambda;
        take(k - 1, t);
        if (t <= 1e-11) break;
    }
    t = 1.0;
    for (double k = mode;; ++k) {
        t *= lambda / (k + 1);
        take(k + 1, t);
        if (t <= 1e-11) break;
    }
    loss = std::max(0.0, s.weighted / s.all);
    return std::min(1.0, (s.upTo + (x - n) * s.next) / s.all);
}

// --- Erlang --------------------------------------------------------------------------

// Terms t_k proportional to a^k/k! for k = 0..n, relative to the largest of them; tn is
// the term at n (0 when it lies beyond the cut-off) and the result their sum.
double erlangTerms(double a, double n, double& tn) {
    const double start = std::min(std::floor(a), n);
    double sum = 1.0;
    tn = start == n ? 1.0 : 0.0;
    double t = 1.0;
    for (double k = start; k < n; ++k) {
        t *= a / (k + 1);
        sum += t;
        if (k + 1 == n) tn = t;
        if (t <= 1e-14) break;
    }
    t = 1.0;
    for (double k = start; k >= 1; --k) {
        t *= k / a;
        sum += t;
        if (t <= 1e-14) break;
    }
    return sum;
}

double erlangPenalty(double a, double n) {
    double p = 0;
    if (n < 0) p += 10.0 * n;
    if (a < 0) p += 10.0 * a;
    return p;
}

// phi(z)/Phi(z) for z far in the lower tail, where Phi itself has no digits left.
double lowerMillsRatio(double z) {
    const double h = 1.0 / (z * z);
    return -z / (1.0 - h + 3.0 * h * h - 15.0 * h * h * h);
}

double erlangLoss(double a, double n) {
    const double penalty = erlangPenalty(a, n);
    if (penalty < 0) return penalty;
    if (a == 0) return 0;
    if (std::isinf(a)) return std::isinf(n) ? kNaN : 1.0;
    if (n >= kTwo31 || a >= kTwo31) {
        const double root = std::sqrt(a);
        const double z = (n - a) / root;
        if (z >= 6) return 0;
        const double phi = normalCdf(z);
        if (phi <= 1e-14) return std::min(1.0, lowerMillsRatio(z) / root);
        return std::exp(-z * z / 2.0) / (root * kSqrt2Pi * phi);
    }
    // Exact below 2^31: the sums stop once the terms are negligible, which also answers
    // lightly loaded systems whose blocking is tiny without a normal approximation.
    const double whole = std::floor(n);
    double tn = 0;
    const double sn = erlangTerms(a, whole, tn);
    const double tnext = tn * a / (whole + 1);
    const double bn = tn / sn;
    const double bnext = tnext / (sn + tnext);
    return (whole + 1 - n) * bn + (n - whole) * bnext;
}

double erlangBusy(double a, double n) {
    const double penalty = erlangPenalty(a, n);
    if (penalty < 0) return penalty;
    if (n <= a) return 1;
    if (n >= kTwo31) {
        const double root = std::sqrt(a);
        const double z = (n - a) / root;
        if (z >= 6) return 0;
        const double r = 1.0 / (1.0 - a / n);
        return r / (root * kSqrt2Pi * normalCdf(z) / std::exp(-z * z / 2.0) + r);
    }
    const double whole = std::floor(n);
    double tn = 0;
    const double sn = erlangTerms(a, whole, tn);
    const double tail = tn * a / (n - a);
    return ((whole + 1 - n) * tn + tail) / (sn + tail);
}

// --- Binomial ------------------------------------------------------------------------

// Distribution value of a series of terms relative to the mode, given the ratio of each
// term to its lower neighbour: the caller's up(k) = t_{k+1}/t_k and down(k) = t_{k-1}/t_k.
template <class Up, class Down>
double termSeriesCdf(double mode, double x, double cutoff, double maxUp, Up up, Down down,
                     double* lowest = nullptr) {
    const double n = std::floor(x);
    TermSums s;
    auto take = [&](double k, double t) {
        s.all += t;
        if (k <= n) s.upTo += t;
        if (k == n + 1) s.next = t;
    };
    take(mode, 1.0);
    double t = 1.0;
    double k = mode;
    while (k >= 1) {
        const double ratio = down(k);
        if (!(ratio > 0)) break;
        t *= ratio;
        --k;
        take(k, t);
        if (t <= cutoff) break;
    }
    if (lowest) *lowest = k;
    t = 1.0;
    double steps = 0;
    for (k = mode; steps < maxUp; ++k, ++steps) {
        const double ratio = up(k);
        if (!(ratio > 0)) break;
        t *= ratio;
        take(k + 1, t);
        if (t <= cutoff) break;
    }
    return std::min(1.0, (s.upTo + (x - n) * s.next) / s.all);
}

double binomialTerms(double n, double p, double x) {
    double penalty = 0;
    if (n < 0) penalty += 100.0 * n - 0.5;
    if (p > 1) penalty -= 0.5 + 100.0 * p;
    if (p < 0) penalty += 100.0 * p - 0.5;
    if (penalty < 0) return penalty;
    if (x < 0) return 0;
    if (x >= n) return 1;
    const double odds = p / (1.0 - p);
    const double inverseOdds = (1.0 - p) / p;
    return termSeriesCdf(
        std::floor(n * p), x, 1e-8, 1e7,
        [&](double k) { return k < n ? (n - k) / (k + 1) * odds : 0.0; },
        [&](double k) { return k / (n - k + 1) * inverseOdds; });
}

double binomialCdf(double n, double p, double x) {
    if (n < 0 || p < 0 || p > 1) return binomialTerms(n, p, x);
    if (std::isinf(n)) return p == 0 || x == n ? 1.0 : 0.0;
    const double mean = n * p;
    const double variance = (1.0 - p) * mean;
    if (variance <= 0 || 5.0 * std::sqrt(variance) + mean <= kTwo30) {
        const double whole = std::floor(n);
        const double fraction = n - whole;
        double f = binomialTerms(whole, p, x);
        if (fraction > 0) f = fraction * binomialTerms(whole + 1, p, x) + (1.0 - fraction) * f;
        return f;
    }
    return normalCdf((x - mean) / std::sqrt(variance));
}

// --- Hypergeometric ------------------------------------------------------------------

double hypergeometricTerms(double bigN, double k, double n, double x) {
    double penalty = 0;
    if (n < 0) penalty += 100.0 * n - 0.5;
    if (bigN < n) penalty += -0.5 + 100.0 * (bigN - n);
    if (k < 0) penalty += -0.5 + 100.0 * k;
    if (bigN < k) penalty += -10.0 - 100.0 * (k - bigN);
    if (penalty < 0) return penalty;
    if (x < 0) return 0;
    if (x >= n || x >= k) return 1;
    double lowest = 0;
    const double f = termSeriesCdf(
        std::floor(n * k / bigN), x, 1e-13, std::numeric_limits<double>::infinity(),
        [&](double j) {
            const double num = (k - j) * (n - j);
            const double den = (j + 1) * (bigN - k - n + j + 1);
            return num > 0 && den > 0 ? num / den : 0.0;
        },
        [&](double j) {
            const double num = j * (bigN - k - n + j);
            const double den = (k - j + 1) * (n - j + 1);
            return num > 0 && den > 0 ? num / den : 0.0;
        },
        &lowest);
    return lowest > x + 1 ? 0.0 : f;
}

double hypergeometricCdf(double bigN, double k, double n, double x) {
    if (n > 2147483646.0) return 2147483646.0 - n;
    const double whole = std::floor(n);
    const double fraction = n - whole;
    double f = hypergeometricTerms(bigN, k, whole, x);
    if (fraction > 0) {
        f = fraction * hypergeometricTerms(bigN, k, whole + 1, x) + (1.0 - fraction) * f;
    }
    return f;
}

// --- Finite source -------------------------------------------------------------------

// Mean number in the system of the birth-and-death chain with s whole servers and k whole
// sources, the terms taken from the start on until they are negligible, or for at most
// 1,000,000 terms each way (a queue of astronomically many sources, whose distribution
// is then nearly symmetric about its mode).
double finiteSourceExact(double s, double k, double r) {
    constexpr double kMaxTerms = 1e6;
    // Start near the mode: the busy sources of a light load, or all but the served ones of
    // a heavy one.
    const double m = std::max(r / (r / k + 1.0), (1.0 - s / r) * k);
    const double start = std::min(std::floor(m + 1), k);
    // Terms relative to the one at the start; rescaled when they grow large, together
    // with the sums and the start term's own value.
    constexpr double kHuge = 1e200;
    double unit = 1.0;
    double sum = 1.0;
    double weighted = start;
    auto rescale = [&](double& t) {
        if (t > kHuge) {
            t /= kHuge;
            unit /= kHuge;
            sum /= kHuge;
            weighted /= kHuge;
        }
    };
    double t = unit;
    for (double j = start; j <= k - 1 && j < start + kMaxTerms; ++j) {
        t *= r * (1.0 - j / k) / std::min(j + 1, s);
        sum += t;
        weighted += (j + 1) * t;
        if (t < 1e-12 * unit) break;
        rescale(t);
    }
    t = unit;
    for (double j = start; j >= 1 && j > start - kMaxTerms; --j) {
        t *= std::min(j, s) / (r * (1.0 - (j - 1) / k));
        sum += t;
        weighted += (j - 1) * t;
        if (t < 1e-12 * unit) break;
        rescale(t);
    }
    return weighted / sum;
}

double finiteSource(double s, double k, double r) {
    double penalty = 0;
    if (s < 1) penalty += 100.0 * s - 101.0;
    if (k < 0) penalty -= 1000.0 * (1.0 - k);
    if (r < 0) penalty -= 1000.0 * (1.0 - r);
    if (penalty < 0) return penalty;
    if (k == 0 || r == 0) return 0;  // nobody to serve
    if (std::isinf(k)) {
        // Unboundedly many sources: the queue with s servers and offered load r, which
        // grows without bound once the load reaches the servers.
        if (std::isinf(r) || r >= s) return std::numeric_limits<double>::infinity();
        return r + erlangBusy(r, s) * r / (s - r);
    }
    double m = r / (r / k + 1.0);
    if (k <= s) return m;
    if (r > 0) m = std::max(m, (1.0 - s / r) * k);
    if (m <= s && std::sqrt(m) * 4.0 + m <= s) return m;
    if (m > s + 25 && r * (1.0 / s - 1.0 / k) > 15) return m;
    if (s > 32700) return m;

    const double s0 = std::floor(s);
    const double fs = s - s0;
    const double k0 = std::floor(k);
    const double fk = k > 32700 ? 0.0 : k - k0;
    auto v = [&](double a, double b) { return finiteSourceExact(a, b, r); };
    const double base = v(s0, k0);
    if (fs == 0 && fk == 0) return base;
    if (fs < fk) {
        const double upK = v(s0, k0 + 1);
        return base + fk * (upK - base) + fs * (v(s0 + 1, k0 + 1) - upK);
    }
    const double upS = v(s0 + 1, k0);
    return base + fs * (upS - base) + fk * (v(s0 + 1, k0 + 1) - upS);
}

// --- Chi-square ----------------------------------------------------------------------

// ln Gamma(j+1) - (j + 1/2) ln j + j - ln sqrt(2 pi), for j > 0.
double stirlingError(double j) {
    if (j > 15) {
        const double h = 1.0 / (j * j);
        return (1.0 / 12 - (1.0 / 360 - (1.0 / 1260 - (1.0 / 1680 - h / 1188) * h) * h) * h) / j;
    }
    return std::lgamma(j + 1) - (j + 0.5) * std::log(j) + j - 0.91893853320467274178;
}

// j ln(j/lambda) + lambda - j without the cancellation near j = lambda.
double deviance(double j, double lambda) {
    if (std::fabs(j - lambda) < 0.1 * (j + lambda)) {
        double v = (j - lambda) / (j + lambda);
        double s = (j - lambda) * v;
        double e = 2.0 * j * v;
        v *= v;
        for (int i = 1; i < 1000; ++i) {
            e *= v;
            const double next = s + e / (2 * i + 1);
            if (next == s) return next;
            s = next;
        }
        return s;
    }
    return j * std::log(j / lambda) + lambda - j;
}

// e^-lambda lambda^j / Gamma(j+1) for real j >= 0.
double poissonTerm(double j, double lambda) {
    if (j == 0) return std::exp(-lambda);
    return std::exp(-deviance(j, lambda) - stirlingError(j)) /
           std::sqrt(2.0 * 3.14159265358979323846 * j);
}

// Sum of poissonTerm(j) over j = first, first+1, .., last, started at the largest term.
double poissonTermSum(double first, double last, double lambda) {
    if (last < first) return 0;
    double peak = first + std::max(0.0, std::ceil(lambda - 1.0 - first));
    peak = std::min(peak, last);
    const double top = poissonTerm(peak, lambda);
    if (top == 0) return 0;
    double sum = top;
    double t = top;
    for (double j = peak; j + 1 <= last; ++j) {
        t *= lambda / (j + 1);
        sum += t;
        if (t <= 1e-17 * sum) break;
    }
    t = top;
    for (double j = peak; j - 1 >= first; --j) {
        t *= j / lambda;
        sum += t;
        if (t <= 1e-17 * sum) break;
    }
    return sum;
}

// The finite series for whole degrees of freedom, with each sum started at its largest
// term so that the cost stays near the square root of the degrees of freedom.
double chiSquareTerms(double n, double x) {
    if (x <= 0) return 0;
    if (std::isinf(x)) return 1;
    const double lambda = x / 2.0;
    double p = 0;
    if (std::fmod(n, 2.0) == 0) {
        const double h = n / 2.0;
        p = lambda < h ? poissonTermSum(h, std::numeric_limits<double>::infinity(), lambda)
                       : 1.0 - poissonTermSum(0, h - 1, lambda);
    } else {
        p = 1.0 - 2.0 * normalCdf(-std::sqrt(x)) - poissonTermSum(0.5, (n - 2) / 2.0, lambda);
    }
    return std::clamp(p, 0.0, 1.0);
}

// Mixes a worker over the whole numbers around a fractional count.
template <class Worker>
double mixFractional(double nu, Worker worker) {
    const double whole = std::floor(nu);
    const double fraction = nu - whole;
    double result = 0;
    if (1.0 - fraction > 1e-8) result += (1.0 - fraction) * worker(whole);
    if (fraction > 1e-8) result += fraction * worker(whole + 1);
    return result;
}

double chiSquareCdf(double nu, double x) {
    if (nu < 1) return nu - 1;
    if (std::isinf(nu)) return std::isinf(x) ? kNaN : 0.0;
    if (nu >= 214748000.0) return normalCdf((x - nu) / std::sqrt(2.0 * nu));
    return mixFractional(nu, [x](double n) { return chiSquareTerms(n, x); });
}

// --- Student t -----------------------------------------------------------------------

double studentTerms(double x, double n) {
    if (n > 99999) return normalCdf(x);
    if (std::isinf(x)) return x > 0 ? 1.0 : 0.0;
    const double u = std::fabs(x) / std::sqrt(n);
    const double c = 1.0 / (1.0 + u * u);
    double tail = 0;  // two-sided tail P(|T| > |x|)
    if (std::fmod(n, 2.0) == 0) {
        double d = std::sqrt(c) * u;
        tail = 1.0 - d;
        for (double i = 1; i <= (n - 2) / 2; ++i) {
            const double w = 2 * i - 1;
            d *= c * w / (w + 1);
            tail -= d;
        }
    } else {
        tail = 1.0 - kTwoOverPi * std::atan(u);
        if (n >= 3) {
            double d = kTwoOverPi * c * u;
            tail -= d;
            for (double i = 1; i <= (n - 3) / 2; ++i) {
                const double w = 2 * i;
                d *= c * w / (w + 1);
                tail -= d;
            }
        }
    }
    tail = std::max(tail, 0.0);
    return x >= 0 ? 1.0 - tail / 2.0 : tail / 2.0;
}

double studentCdf(double x, double nu) {
    if (nu >= 214748000.0) return normalCdf(x);
    if (nu < 1) return nu - 1;
    return mixFractional(nu, [x](double n) { return studentTerms(x, n); });
}

// --- F -------------------------------------------------------------------------------

// A positive number as mantissa * 2^exponent: the F series multiply powers that
// underflow by sums that overflow, and only their product is of ordinary size.
struct Scaled {
    double mantissa = 1;
    long exponent = 0;
};

Scaled scaled(double v) {
    int e = 0;
    const double m = std::frexp(v, &e);
    return {m, e};
}

Scaled times(Scaled a, Scaled b) {
    Scaled r = scaled(a.mantissa * b.mantissa);
    r.exponent += a.exponent + b.exponent;
    return r;
}

double value(Scaled s) {
    if (s.mantissa == 0 || s.exponent < -1100) return 0;
    if (s.exponent > 1100) return std::numeric_limits<double>::infinity();
    return std::ldexp(s.mantissa, static_cast<int>(s.exponent));
}

// base^exponent for a whole or half-whole exponent, by repeated squaring.
Scaled power(double base, double exponent) {
    double whole = std::floor(exponent);
    Scaled result = scaled(exponent > whole ? std::sqrt(base) : 1.0);
    Scaled square = scaled(base);
    for (; whole >= 1; whole = std::floor(whole / 2)) {
        if (std::fmod(whole, 2.0) == 1) result = times(result, square);
        square = times(square, square);
    }
    return result;
}

// 1 + t_1 + ... + t_count with t_j = t_(j-1) * ratio(j).
template <class Ratio>
Scaled series(double count, Ratio ratio) {
    double term = 1.0;
    double sum = 1.0;
    long exponent = 0;
    for (double j = 1; j <= count; ++j) {
        term *= ratio(j);
        sum += term;
        if (sum > 0x1p600) {
            term = std::ldexp(term, -600);
            sum = std::ldexp(sum, -600);
            exponent += 600;
        }
    }
    Scaled r = scaled(sum);
    r.exponent += exponent;
    return r;
}

// Abramowitz and Stegun 26.6.4 to 26.6.8 for whole degrees of freedom m and n.
double fTerms(double m, double n, double x) {
    const double y = m * x / n;
    const double c = 1.0 / (1.0 + y);  // n/(n + m x)
    const double s2 = y / (1.0 + y);
    const bool mEven = std::fmod(m, 2.0) == 0;
    const bool nEven = std::fmod(n, 2.0) == 0;
    double p = 0;
    if (mEven && (!nEven || m <= n)) {
        // Upper tail c^(n/2) (1 + (n/2) s2 + ...), m/2 terms.
        const Scaled sum = series(m / 2 - 1, [&](double j) { return (n + 2 * j - 2) / (2 * j) * s2; });
        p = 1.0 - value(times(power(c, n / 2), sum));
    } else if (nEven) {
        // Lower tail s2^(m/2) (1 + (m/2) c + ...), n/2 terms.
        const Scaled sum = series(n / 2 - 1, [&](double j) { return (m + 2 * j - 2) / (2 * j) * c; });
        p = value(times(power(s2, m / 2), sum));
    } else {
        const double theta = std::atan(std::sqrt(y));
        const double sine = std::sqrt(s2);
        const double cosine = std::sqrt(c);
        double a = theta;
        if (n > 1) {
            double term = cosine;
            double sum = cosine;
            for (double j = 1; 2 * j + 1 <= n - 2; ++j) {
                term *= (2 * j) / (2 * j + 1) * c;
                sum += term;
            }
            a += sine * sum;
        }
        a *= kTwoOverPi;
        double beta = 0;
        if (m > 1) {
            // cos^n(theta) (2.4...(n-1))/(1.3...(n-2)) times the series in sin^2(theta).
            double ratios = 1.0;
            for (double j = 1; j <= (n - 1) / 2; ++j) ratios *= (2 * j) / (2 * j - 1);
            const Scaled sum =
                series(std::floor((m - 3) / 2), [&](double i) { return (n + 2 * i - 1) / (2 * i + 1) * s2; });
            beta = kTwoOverPi * sine * value(times(times(power(c, n / 2), scaled(ratios)), sum));
        }
        p = a - beta;
    }
    return std::clamp(p, 0.0, 1.0);
}

double fCdf(double nu1, double nu2, double x) {
    double penalty = 0;
    if (nu1 < 1) penalty += nu1 - 1;
    if (nu2 < 1) penalty += nu2 - 1;
    if (penalty < 0) return penalty;
    if (x <= 0) return 0;
    if (nu1 < 500 || nu2 < 500) {
        // One count far above the other: the larger one acts as infinite.
        if (nu1 * 750 <= nu2) return chiSquareCdf(nu1, nu1 * x);
        if (nu2 * 750 <= nu1) return 1.0 - chiSquareCdf(nu2, nu2 / x);
        const double m = std::floor(nu1);
        const double n = std::floor(nu2);
        const double f1 = nu1 - m;
        const double f2 = nu2 - n;
        double result = 0;
        auto corner = [&](double weight, double a, double b) {
            if (weight > 1e-8) result += weight * fTerms(a, b, x);
        };
        if (f1 + f2 <= 0.99999999) {
            corner(1.0 - f1 - f2, m, n);
            corner(f1, m + 1, n);
            corner(f2, m, n + 1);
        } else {
            corner(1.0 - f2, m + 1, n);
            corner(1.0 - f1, m, n + 1);
            if (f1 + f2 > 1.00000001) corner(f1 + f2 - 1.0, m + 1, n + 1);
        }
        return result;
    }
    return normalCdf((x - 1.0) / std::sqrt(2.0 / nu1 + 2.0 / nu2));
}

// ln Gamma by Stirling's series after raising the argument to 7 or more.
double logGamma(double x, double& err) {
    x = std::min(x, 1e31);
    if (x <= 8e-8) {
        err = 1.00000008 - x;
        return 16.635549545288086;
    }
    err = 0;
    double z = x;
    double product = 1.0;
    while (z < 7) {
        product *= z;
        z += 1;
    }
    const double h = 1.0 / (z * z);
    double result = (z - 0.5) * std::log(z) + 0.918938533204673 - z +
                    (0.083333333333333 - 0.002777777777778 * h + 0.000793650793651 * h * h -
                     0.000595238095238 * h * h * h) /
                        z;
    if (product != 1.0) result -= std::log(product);
    return result;
}

}  // namespace

extern "C" {

double PNORMCDF(double* z, double* p, double* w) {
    *w = *z;
    *p = normalCdf(*z);
    return *p;
}

double LGAMMA(double* x, double* result, double* err) {
    if (std::isnan(*x)) {
        *err = 0;
        return *result = kNaN;
    }
    *result = logGamma(*x, *err);
    return *result;
}

double POISCDF(double* lambda, double* x, double* f, double* w1, double* w2, double* loss,
               double* w3) {
    double l = kNaN;
    const double value = anyNaN({*lambda, *x}) ? kNaN : poissonCdf(*lambda, *x, l);
    *f = value;
    *loss = l;
    *w1 = *w2 = *w3 = *lambda < 0 ? value : 0.0;
    return value;
}

double ERLLOSS(double* a, double* n, double* result, double* w) {
    *w = 0;
    return *result = anyNaN({*a, *n}) ? kNaN : erlangLoss(*a, *n);
}

double ERLBUSY(double* a, double* n, double* result, double* w) {
    *w = 0;
    return *result = anyNaN({*a, *n}) ? kNaN : erlangBusy(*a, *n);
}

double BINOCDF(double* n, double* p, double* x, double* result, double* w) {
    *w = 0;
    return *result = anyNaN({*n, *p, *x}) ? kNaN : binomialCdf(*n, *p, *x);
}

double HYPGCDF(double* bigN, double* k, double* n, double* x, double* result, double* w) {
    *w = 0;
    return *result = anyNaN({*bigN, *k, *n, *x}) ? kNaN : hypergeometricCdf(*bigN, *k, *n, *x);
}

double FINSOURCE(double* s, double* k, double* r, double* result, double* w) {
    *w = 0;
    return *result = anyNaN({*s, *k, *r}) ? kNaN : finiteSource(*s, *k, *r);
}

double FDISTCDF(double* nu1, double* nu2, double* x, double* result, double* w) {
    *w = 0;
    return *result = anyNaN({*nu1, *nu2, *x}) ? kNaN : fCdf(*nu1, *nu2, *x);
}

double CHISQCDF(double* nu, double* x, double* result, double* w) {
    *w = 0;
    return *result = anyNaN({*nu, *x}) ? kNaN : chiSquareCdf(*nu, *x);
}

double TDISTCDF(double* x, double* nu, double* result, double* w) {
    *w = 0;
    return *result = anyNaN({*x, *nu}) ? kNaN : studentCdf(*x, *nu);
}

}  // extern "C"
