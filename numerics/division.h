// Division with the language's overflow rule, shared by every evaluator.
#pragma once

#include <cstdint>

extern "C" {
// r := a / b. When |b| < 1 and |a| > |b| * limit the quotient would pass the engine's
// infinity `limit`, and a zero divisor never divides: returns 1 with r untouched. Else 0.
std::int32_t DIVIDEF(const double* a, const double* b, const double* limit, double* r);
}
