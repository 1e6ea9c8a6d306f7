// Arithmetic of the modelling language that every evaluator shares: @INT, @MOD and the
// power operator with its domain rule. Plain functions on doubles passed by address.
#pragma once

#include <cstdint>

extern "C" {
// The whole number at or below x (with the integer-part tolerance): a negative whole
// number is its own @INT, @INT(-2.5) is -3.
double INTF(double* x);
// r := x - k*y with k the quotient rounded down, so that an exact multiple gives 0 and
// the sign of r follows y. y = 0: r := 0, returns 1; else 0.
std::int32_t MODULOF(double* x, double* y, double* r);
// l raised to e with the language's domain rule: 0 to a power <= 0 and a negative base
// with a fractional exponent are undefined, and a power that would overflow (judged with
// explimit = ln of the largest value) is undefined when it grows, 0 when it vanishes.
// Returns 0 with *result set, or 1 with *measure = the size of the violation (negative).
std::int32_t POWERF(double* l, double* e, double* explimit, double* result, double* measure);
}

extern "C" {
// The @RAND value r in (0, 1) for seed u: two congruential steps modulo 2^31 - 1 with
// multipliers 21309 and 34865 from the seed's fraction; u := that fraction of |u|.
double RANDGEN(double* u, double* r);
}
