/*
 * Supplies the floor, modulo, power and random-number operations of the language. INTF builds on
 * INTPARTF and so shares its tolerance. RANDGEN keeps no state and writes back just the fraction
 * of the seed, so the same seed repeats the same number.
 */
#include "numerics/language_arithmetic.h"

#include <cmath>

#include "numerics/inverse_and_rounding.h"

extern "C" {

double INTF(double* x) {
    double whole = 0;
    std::int32_t w = 0;
    INTPARTF(x, &whole, &w);
    // The integer part cuts toward zero; below zero that is one too high unless x was
    // whole already.
    if (*x < 0 && whole > *x) whole -= 1;
    return whole;
}

std::int32_t MODULOF(double* x, double* y, double* r) {
    if (*y == 0) {
        *r = 0;
        return 1;
    }
    const double q = *x / *y;
    double k = std::trunc(q);
    // -7 mod 3 lowers k from -2 to -3 and gives 2; -6 mod 3 has an exact quotient and gives 0.
    if (q < 0 && k != q) k -= 1;
    *r = *x - k * *y;
    return 0;
}

std::int32_t POWERF(double* l, double* e, double* explimit, double* result, double* measure) {
    double base = *l;
    const double ex = *e;
    if (base == 0) {
        if (ex > 0) {
            *result = 0;
            return 0;
        }
        *measure = -1 - std::fabs(ex - 1);
        return 1;
    }
    bool negate = false;
    if (base < 0) {
        base = -base;
        const double r = std::fabs(std::fmod(ex, 2.0));
        if (r == 1) {
            negate = true;
        } else if (r != 0) {
            *measure = -std::fabs(1 - base) - std::fabs(1 - ex);
            return 1;
        }
    }
    if (std::fabs(ex) > 1) {
        const double b = base >= 1 ? base : 1 / base;
        const double q = std::fabs(ex) / *explimit;
        // 0.25 * b + 1 exceeds ln b for b >= 1, so the cheap first test can skip the logarithm
        // without missing an overflow. With explimit 700, 10^400 gives 2.30 * 0.571 > 1 and is
        // undefined; 10^-400 becomes 0.
        if ((0.25 * b + 1) * q > 1 && std::log(b) * q > 1) {
            if ((base > 1 && ex > 0) || (base < 1 && ex < 0)) {
                *measure = -2 * std::fabs(ex - 1);
                return 1;
            }
            *result = 0;
            return 0;
        }
    }
    const double p = std::pow(base, ex);
    *result = negate ? -p : p;
    return 0;
}
}

namespace {

// a*s mod 2^31 - 1 without overflow (Schrage): m = a*q + r.
std::int32_t congruentialStep(std::int32_t s, std::int32_t a, std::int32_t q, std::int32_t r) {
    // For 0 < s < 2^31 - 1 and r < q both products stay below 2^31, so their difference fits.
    std::int32_t t = a * (s % q) - r * (s / q);
    if (t < 0) t += 2147483647;
    return t;
}

}  // namespace

extern "C" double RANDGEN(double* u, double* r) {
    double f = std::fabs(*u);
    if (f < 4503599627370496.0) f -= std::floor(f);
    else f = 0;
    *u = f;
    std::int32_t s = static_cast<std::int32_t>(f * 2147483648.0);
    // 0 and 2^31 - 1 would make the steps yield 0 forever; 1 replaces them, keeping r strictly
    // between 0 and 1.
    if (s < 1 || s == 2147483647) s = 1;
    s = congruentialStep(s, 21309, 100778, 5245);
    s = congruentialStep(s, 34865, 61594, 8837);
    *r = s * 4.656612873077393e-10;
    return *r;
}
