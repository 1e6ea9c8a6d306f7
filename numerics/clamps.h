// Rounding of doubles to integral values inside the 32-bit range (+-2147483640).
#pragma once

inline constexpr double CLAMP_LIMIT = 2147483640.0;

extern "C" {
// Nearest integer, halves away from zero.
double NINTCLAMP(double* x);
double CEILCLAMP(double* x);
double FLOORCLAMP(double* x);
}
