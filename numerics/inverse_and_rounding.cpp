/*
 * Computes inverse distributions, the error function, normal density and loss, tolerant rounding
 * and logarithmic means; the by-address entry points pass their values on to shared kernels. The
 * error function and the normal distribution rest on one rational approximation, and the rounding
 * routines cut digits with FUZZINT, so its tolerance shapes their results. A kernel that reports a
 * domain error returns the summed violations as a negative number beside the code. The logarithmic
 * means do not check signs themselves; LMTDF and RLMTDF do that first. Nothing is kept between
 * calls.
 */
#include "numerics/inverse_and_rounding.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
// Ten times the double-precision epsilon: the relative gap up to which the logarithmic means treat
// a and b as equal.
constexpr double kTinyTie = 2.220446049250313e-15;

// W. J. Cody's rational Chebyshev approximations: erf for |x| <= 0.46875, erfc beyond.
// Returns erfc(|x|) when complement is set, else erf(x).
double cody(double x, bool complement) {
    static constexpr double a[5] = {3.16112374387056560e00, 1.13864154151050156e02,
                                    3.77485237685302021e02, 3.20937758913846947e03,
                                    1.85777706184603153e-1};
    static constexpr double b[4] = {2.36012909523441209e01, 2.44024637934444173e02,
                                    1.28261652607737228e03, 2.84423683343917062e03};
    static constexpr double c[9] = {5.64188496988670089e-1, 8.88314979438837594e00,
                                    6.61191906371416295e01, 2.98635138197400131e02,
                                    8.81952221241769090e02, 1.71204761263407058e03,
                                    2.05107837782607147e03, 1.23033935479799725e03,
                                    2.15311535474403846e-8};
    static constexpr double d[8] = {1.57449261107098347e01, 1.17693950891312499e02,
                                    5.37181101862009858e02, 1.62138957456669019e03,
                                    3.29079923573345963e03, 4.36261909014324716e03,
                                    3.43936767414372164e03, 1.23033935480374942e03};
    static constexpr double p[6] = {3.05326634961232344e-1, 3.60344899949804439e-1,
                                    1.25781726111229246e-1, 1.60837851487422766e-2,
                                    6.58749161529837803e-4, 1.63153871373020978e-2};
    static constexpr double q[5] = {2.56852019228982242e00, 1.87295284992346725e00,
                                    5.27905102951428412e-1, 6.05183413124413191e-2,
                                    2.33520497626869185e-3};
    constexpr double kInvSqrtPi = 0.5641895835477563;
    const double y = std::fabs(x);
    if (y <= 0.46875) {
        // A tiny y has its square taken as 0, which leaves y * a[3] / b[3], about 1.12838 y, the
        // slope of erf at 0.
        const double ysq = y > 1.11e-16 ? y * y : 0.0;
        double num = a[4] * ysq;
        double den = ysq;
        for (int i = 0; i < 3; ++i) {
            num = (num + a[i]) * ysq;
            den = (den + b[i]) * ysq;
        }
        const double erfAbs = y * (num + a[3]) / (den + b[3]);
        if (complement) return 1.0 - erfAbs;
        return x < 0 ? -erfAbs : erfAbs;
    }
    // Stays 0 from y = 26.543 on, where erfc is near the bottom of the double range; erf then
    // comes out as exactly 1 or -1.
    double erfc = 0;
    if (y <= 4.0) {
        double num = c[8] * y;
        double den = y;
        for (int i = 0; i < 7; ++i) {
            num = (num + c[i]) * y;
            den = (den + d[i]) * y;
        }
        erfc = (num + c[7]) / (den + d[7]);
    } else if (y < 26.543) {
        const double h = 1.0 / (y * y);
        double num = p[5] * h;
        double den = h;
        for (int i = 0; i < 4; ++i) {
            num = (num + p[i]) * h;
            den = (den + q[i]) * h;
        }
        erfc = (kInvSqrtPi - h * (num + p[4]) / (den + q[4])) / y;
    }
    if (erfc != 0) {
        // e^(-y^2) as two factors, so that rounding y^2 costs no digits.
        const double split = std::trunc(y * 16.0) / 16.0;
        erfc *= std::exp(-split * split) * std::exp(-(y - split) * (y + split));
    }
    if (complement) return erfc;
    const double erfAbs = (0.5 - erfc) + 0.5;
    return x < 0 ? -erfAbs : erfAbs;
}

// erfc of any sign.
double erfcSigned(double v) {
    // cody ignores the sign when asked for the complement, so a negative v is reflected: erfc(-1)
    // = 2 - 0.1573 = 1.8427.
    const double upper = cody(v, true);
    return v < 0 ? 2.0 - upper : upper;
}

// Digits of the rounding routines: at most 14 either way, nudged so that a count that is
// whole up to rounding stays whole.
double roundingDigits(double n) {
    if (n > 14) n = 14.00000001;
    if (n < -14) n = -14;
    // The cap comes before this nudge, so the count stays within 14 either way. 1.999999995
    // becomes 2.000000005 and counts as 2 digits; 2.7 also counts as 2.
    n += n >= 0 ? 1e-8 : -1e-8;
    return FUZZINT(n);
}

enum class RoundMode { Near, Up, Down };

// Rounds the magnitude and puts the sign back at the end, so Up means away from zero and Down
// toward it. Positive n counts decimals, negative n powers of ten. Zero, infinities and NaN come
// back unchanged.
double roundTo(double x, double n, RoundMode mode) {
    if (x == 0 || !std::isfinite(x)) return x;
    const double k = roundingDigits(n);
    const double a = std::fabs(x);
    const double scale = std::pow(10.0, std::fabs(k));
    // r = FUZZINT(10^k v)/10^k, with 10^k applied so that it stays exact for k < 0.
    const auto cut = [&](double v) {
        // With k = -2, 1234 becomes 12.34, is cut to 12 and scaled back to 1200.
        return k >= 0 ? FUZZINT(v * scale) / scale : FUZZINT(v / scale) * scale;
    };
    const auto oneUnitUp = [&](double r) { return k > 0 ? (scale * r + 1.0) / scale : r + scale; };
    double result = 0;
    // Nothing is raised here, but FUZZINT still absorbs binary noise: 0.29 * 100 is
    // 28.999999999999996, which counts as 29, so 0.29 at two digits stays 0.29.
    if (mode == RoundMode::Down) {
        result = cut(a);
    } else if (k >= 0) {
        const double whole = std::floor(a);
        const double f = a - whole;
        double r = cut(f);
        if (mode == RoundMode::Near) {
            const double half = 5.0 * std::pow(10.0, -(k + 1));
            // The 1e-15 window treats a tie blurred by binary storage as a tie, and ties go up.
            // 1.005 at two digits has f just under 0.005 and r = 0; the gap to half is about
            // 1e-16, so r becomes 0.01 and the result 1.01.
            if (std::fabs((f - r) - half) < 1e-15 || f - r > half) r = oneUnitUp(r);
        } else if (std::fabs(r - f) > 1e-15) {
            r = oneUnitUp(r);
        }
        result = whole + r;
    } else if (mode == RoundMode::Near) {
        // Rounding to tens or more: the fraction cannot move the result.
        const double f = std::floor(a);
        double r = cut(f);
        // For k = -2 this is 50: 1250.7 gives f = 1250 and r = 1200, a tie, so the result is 1300.
        const double half = 5.0 * std::pow(10.0, -(k + 1));
        if (std::fabs((f - r) - half) < 1e-15 || f - r > half) r = oneUnitUp(r);
        result = r;
    } else {
        // Away from zero: a fraction beyond a whole multiple still raises it.
        double r = cut(a);
        // At k = -2, 1200.5 is cut to 1200 and raised to 1300, while 1200 stays.
        if (std::fabs(r - a) > 1e-15) r = oneUnitUp(r);
        result = r;
    }
    return x < 0 ? -result : result;
}

// ln(a/b), as log1p((a - b)/b) when a and b are close, so that no digits are lost there.
double logRatio(double a, double b) {
    // Two negative arguments work as well, since their ratio is positive.
    const double ratio = a / b;
    if (ratio > 0.5 && ratio < 2.0) return std::log1p((a - b) / b);
    return std::log(ratio);
}

bool sameSignNonZero(double a, double b) {
    return std::isfinite(a) && std::isfinite(b) && ((a > 0 && b > 0) || (a < 0 && b < 0));
}

}  // namespace

extern "C" {

double NORMINV(double p, double mean, double sd, std::int32_t* code) {
    const double c = p > 0.5 ? 1.0 - p : p;
    double z = 1e30;
    if (c > 1e-18) {
        // Odeh and Evans, Applied Statistics algorithm AS 70.
        const double d = std::sqrt(-std::log(c * c));
        z = d + ((((-0.453642210148e-4 * d - 0.0204231210245) * d - 0.342242088547) * d - 1.0) * d -
                 0.322232431088) /
                    ((((0.0038560700634 * d + 0.10353775285) * d + 0.531103462366) * d +
                      0.588581570495) *
                         d +
                     0.099348462606);
    }
    if (p < 0.5) z = -z;
    *code = 0;
    return mean + sd * z;
}

// Violations add up rather than stopping at the first, so the penalty grows with the distance from
// the domain: a = 3, b = 1, p = -0.5 returns -2.5.
double UNIFINV(double p, double a, double b, std::int32_t* code) {
    double penalty = 0;
    bool violated = false;
    if (b < a) {
        penalty += b - a;
        violated = true;
    }
    if (p < 0) {
        penalty += p;
        violated = true;
    }
    if (p > 1) {
        penalty += 1.0 - p;
        violated = true;
    }
    *code = violated ? KERNEL_DOMAIN_ERROR : 0;
    return violated ? penalty : a + (b - a) * p;
}

double EXPOINV(double p, double mean, std::int32_t* code) {
    double penalty = 0;
    bool violated = false;
    if (mean < 0) {
        penalty += mean;
        violated = true;
    }
    if (p < 0) {
        penalty += p;
        violated = true;
    }
    if (p > 1) {
        penalty += 1.0 - p;
        violated = true;
    }
    *code = violated ? KERNEL_DOMAIN_ERROR : 0;
    if (violated) return penalty;
    double q = 1.0 - p;
    // p = 1 would need the logarithm of 0; this caps the result at about 25.33 times the mean.
    if (q == 0) q = 1e-11;
    return -mean * std::log(q);
}

double TRIANINV(double p, double low, double mode, double high, std::int32_t* code) {
    double penalty = 0;
    bool violated = false;
    if (mode < low) {
        penalty += mode - low;
        violated = true;
    }
    if (high < mode) {
        penalty += high - mode;
        violated = true;
    }
    if (p < 0) {
        penalty += p;
        violated = true;
    }
    if (p > 1) {
        penalty += 1.0 - p;
        violated = true;
    }
    *code = violated ? KERNEL_DOMAIN_ERROR : 0;
    if (violated) return penalty;
    // The order checks have passed, so equal ends mean mode equals them too; returning here avoids
    // 0/0 in f.
    if (high == low) return high;
    // f is the probability at the mode and picks the side to invert. With low 0, mode 2, high 10,
    // f is 0.2: p = 0.2 gives 0 + sqrt(10 * 2 * 0.2) = 2, the mode itself, and p = 0.6 gives 10 -
    // sqrt(8 * 10 * 0.4), about 4.34.
    const double f = (mode - low) / (high - low);
    if (p > f) return high - std::sqrt((high - mode) * (high - low) * (1.0 - p));
    return low + std::sqrt((high - low) * (mode - low) * p);
}

// NaN fails each range test in cody and would come out as 1, so it is returned here first.
double CERF(double x) { return std::isnan(x) ? x : cody(x, false); }

std::int32_t NORMDIST(double x, double* cdf, double* pdf, double* loss) {
    const double density = 0.3989422804014327 * std::exp(-x * x / 2.0);
    if (cdf) *cdf = 0.5 * erfcSigned(-x / kSqrt2);
    if (pdf) *pdf = density;
    // The loss is density minus x times the upper tail. For large x the two nearly cancel, and the
    // floor keeps the result positive.
    if (loss) *loss = std::max(density - x * 0.5 * erfcSigned(x / kSqrt2), 4.450147717014403e-308);
    return 0;
}

double FUZZINT(double x) {
    const double magnitude = std::fabs(x);
    // Tiny values skip the logarithm, which is minus infinity at 0. The tolerance follows the
    // decimal size of x: 1234.5 has e = 3 and tolerance 1.1e-11.
    const double e = magnitude <= 2.220446049250313e-16 ? 0.0 : std::trunc(std::log10(magnitude));
    const double tolerance = 1.1 * std::pow(10.0, e - 14.0);
    const double i = std::trunc(x);
    // A whole number is its own integer part, even where the tolerance exceeds 1.
    if (i == x) return i;
    if (x > 0 && (i + 1) - x < tolerance) return i + 1;
    if (x < 0 && x - (i - 1) < tolerance) return i - 1;
    return i;
}

void ROUNDNEAR(double x, double n, double* r) { *r = roundTo(x, n, RoundMode::Near); }
void ROUNDUP(double x, double n, double* r) { *r = roundTo(x, n, RoundMode::Up); }
void ROUNDDOWN(double x, double n, double* r) { *r = roundTo(x, n, RoundMode::Down); }

// Ties are judged relative to the size of the arguments.
double LOGMEAN(double a, double b) {
    const double diff = a - b;
    // Equal arguments would give 0/0; the mean tends to their common value, which the plain
    // average supplies. Two zeros also land here and give 0.
    if (std::fabs(diff) <= kTinyTie * std::max(std::fabs(a), std::fabs(b))) return (a + b) / 2.0;
    return diff / logRatio(a, b);
}

double LOGMEANINV(double a, double b) {
    const double diff = a - b;
    if (std::fabs(diff) <= kTinyTie * std::max(std::fabs(a), std::fabs(b))) return 2.0 / (a + b);
    return logRatio(a, b) / diff;
}

// Keeps the sign of x, so -3 with exponent 2 gives -9. Within about 2.2e-15 of zero the result is
// 0 whatever the exponent, even a negative one.
double SIGNEDPOW(double x, double e) {
    if (x > 2.220446049250313e-15) return std::pow(x, e);
    if (x < -2.220446049250313e-15) return -std::pow(-x, e);
    return 0;
}

double NORMINVF(double* p, double* mean, double* sd, std::int32_t* err) {
    return NORMINV(*p, *mean, *sd, err);
}

double NORMSINVF(double* p) {
    std::int32_t code = 0;
    return NORMINV(*p, 0.0, 1.0, &code);
}

double UNIFINVF(double* p, double* a, double* b, std::int32_t* err) {
    return UNIFINV(*p, *a, *b, err);
}

// The code is dropped, so outside the domain the caller receives just the negative penalty.
double TRIANINVF(double* p, double* low, double* mode, double* high) {
    std::int32_t code = 0;
    return TRIANINV(*p, *low, *mode, *high, &code);
}

double EXPOINVF(double* p, double* mean, std::int32_t* err) { return EXPOINV(*p, *mean, err); }

double NORMSDENSF(double* x) {
    double pdf = 0;
    NORMDIST(*x, nullptr, &pdf, nullptr);
    return pdf;
}

std::int32_t INTPARTF(double* x, double* y, std::int32_t* w) {
    *y = FUZZINT(*x);
    *w = 1;
    return 0;
}

double ROUNDF(double* x, double* n) { return roundTo(*x, *n, RoundMode::Near); }
double ROUNDUPF(double* x, double* n) { return roundTo(*x, *n, RoundMode::Up); }
double ROUNDDOWNF(double* x, double* n) { return roundTo(*x, *n, RoundMode::Down); }

std::int32_t FMODF(double* x, double* y, double* r) {
    if (*y == 0) {
        *r = 0;
        return 1;
    }
    const double q = *x / *y;
    double k = std::trunc(q);
    // Unlike MODULOF, this also lowers an exact negative quotient: x = -6, y = 3 gives k = -3 and
    // r = 3, not 0.
    if (q < 0) k -= 1;
    *r = *x - k * *y;
    return 0;
}

std::int32_t LMTDF(double* a, double* b, double* r) {
    if (!sameSignNonZero(*a, *b)) {
        *r = 0;
        return KERNEL_NUMERIC_ERROR;
    }
    *r = LOGMEAN(*a, *b);
    return 0;
}

std::int32_t RLMTDF(double* a, double* b, double* r) {
    if (!sameSignNonZero(*a, *b)) {
        *r = 0;
        return KERNEL_NUMERIC_ERROR;
    }
    *r = LOGMEANINV(*a, *b);
    return 0;
}

std::int32_t COMPUTEFUNCTIONF(std::int32_t* op, double* args, double* r) {
    if (*op == SCALAR_LMTD) return LMTDF(&args[0], &args[1], r);
    if (*op == SCALAR_RLMTD) return RLMTDF(&args[0], &args[1], r);
    *r = 0;
    return KERNEL_UNKNOWN_FUNCTION;
}

}  // extern "C"
