// Comparison of a kernel's value with its reference within an absolute or a relative
// tolerance (whichever is looser).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ios>

namespace kerneltest {

inline ::testing::AssertionResult near(double actual, double expected, double absTol,
                                       double relTol) {
    if (std::isnan(actual)) return ::testing::AssertionFailure() << "NaN, expected " << expected;
    const double allowed = std::max(absTol, relTol * std::fabs(expected));
    if (std::fabs(actual - expected) <= allowed) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << std::scientific << actual << " differs from " << expected << " by "
           << std::fabs(actual - expected) << " (allowed " << allowed << ")";
}

}  // namespace kerneltest
