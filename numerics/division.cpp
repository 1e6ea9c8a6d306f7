/*
 * Tests by multiplication before dividing; a divisor of magnitude 1 or more cannot enlarge the
 * quotient.
 */
#include "numerics/division.h"

#include <cmath>

extern "C" {

std::int32_t DIVIDEF(const double* a, const double* b, const double* limit, double* r) {
    const double x = *a, y = *b;
    if (std::fabs(y) < 1 && (y == 0 || std::fabs(x) > std::fabs(y) * *limit)) return 1;
    *r = x / y;
    return 0;
}

}  // extern "C"
