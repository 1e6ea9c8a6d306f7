/*
 * Clamps each argument near the 32-bit limits, then rounds it; NaN fails both comparisons and
 * comes back as NaN.
 */
#include "numerics/clamps.h"

#include <cmath>

extern "C" {

double NINTCLAMP(double* x) {
    const double v = *x;
    if (v > CLAMP_LIMIT) return CLAMP_LIMIT;
    if (v <= -CLAMP_LIMIT) return -CLAMP_LIMIT;
    return std::round(v);
}

double CEILCLAMP(double* x) {
    const double v = *x;
    if (v >= CLAMP_LIMIT) return CLAMP_LIMIT;
    if (v < -CLAMP_LIMIT) return -CLAMP_LIMIT;
    const double n = std::round(v);
    // Rounding may land below v, so one is added: 2.3 rounds to 2 and becomes 3.
    return n < v ? n + 1.0 : n;
}

double FLOORCLAMP(double* x) {
    const double v = *x;
    if (v > CLAMP_LIMIT) return CLAMP_LIMIT;
    if (v < -CLAMP_LIMIT) return -CLAMP_LIMIT;
    const double n = std::round(v);
    return n > v ? n - 1.0 : n;
}

}  // extern "C"
