// A user function library for the tests: @USER(a, b, ...) is 100 times the number of
// arguments plus their sum.
#include <cstdint>

extern "C" void MYUSER(const std::int32_t* count, const double* values, double* result) {
    double sum = 0;
    for (std::int32_t k = 0; k < *count; ++k) sum += values[k];
    *result = 100.0 * *count + sum;
}
