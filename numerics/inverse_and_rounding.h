// Inverse distributions, the error function, the normal density and loss, rounding,
// modulo, integer parts and the logarithmic means. The by-address wrappers (...F) are
// what every evaluator calls, so that all of them compute the same numbers.
#pragma once

#include <cstdint>

// Domain error of the inverse distributions; the value is then a negative penalty.
inline constexpr std::int32_t KERNEL_DOMAIN_ERROR = 11;
// Error code of LMTDF, RLMTDF and COMPUTEFUNCTIONF for arguments outside the domain (odd:
// a numeric failure), and for an operator code they do not compute.
inline constexpr std::int32_t KERNEL_NUMERIC_ERROR = 1;
inline constexpr std::int32_t KERNEL_UNKNOWN_FUNCTION = 2;
// Operator codes of the logarithmic-mean temperature difference and its reciprocal.
inline constexpr std::int32_t SCALAR_LMTD = 1178;
inline constexpr std::int32_t SCALAR_RLMTD = 1179;

extern "C" {
// The kernels, by value.
double NORMINV(double p, double mean, double sd, std::int32_t* code);
double UNIFINV(double p, double a, double b, std::int32_t* code);
double TRIANINV(double p, double low, double mode, double high, std::int32_t* code);
double EXPOINV(double p, double mean, std::int32_t* code);
double CERF(double x);
// Fills whichever of cdf, pdf and loss are not null; returns 0.
std::int32_t NORMDIST(double x, double* cdf, double* pdf, double* loss);
// Integer part toward zero, taken to the next whole number away from zero when x lies
// within a relative tolerance of it.
double FUZZINT(double x);
void ROUNDNEAR(double x, double n, double* r);
void ROUNDUP(double x, double n, double* r);
void ROUNDDOWN(double x, double n, double* r);
// (a - b)/ln(a/b) and its reciprocal; a and b must have the same sign.
double LOGMEAN(double a, double b);
double LOGMEANINV(double a, double b);
double SIGNEDPOW(double x, double e);

// The wrappers of the language functions.
double NORMINVF(double* p, double* mean, double* sd, std::int32_t* err);
double NORMSINVF(double* p);
double UNIFINVF(double* p, double* a, double* b, std::int32_t* err);
double TRIANINVF(double* p, double* low, double* mode, double* high);
double EXPOINVF(double* p, double* mean, std::int32_t* err);
double NORMSDENSF(double* x);
// y := FUZZINT(x), w := 1; returns 0.
std::int32_t INTPARTF(double* x, double* y, std::int32_t* w);
double ROUNDF(double* x, double* n);
double ROUNDUPF(double* x, double* n);
double ROUNDDOWNF(double* x, double* n);
// r := x - k*y with k the quotient truncated, less 1 when negative; y = 0: r := 0,
// returns 1.
std::int32_t FMODF(double* x, double* y, double* r);
// Logarithmic-mean temperature difference of (a, b) and its reciprocal; 0 on success,
// KERNEL_NUMERIC_ERROR (r := 0) unless a and b are non-zero and of the same sign.
std::int32_t LMTDF(double* a, double* b, double* r);
std::int32_t RLMTDF(double* a, double* b, double* r);
// The same by operator code over args[0], args[1].
std::int32_t COMPUTEFUNCTIONF(std::int32_t* op, double* args, double* r);
}
