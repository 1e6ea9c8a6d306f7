// The elementary operations of a row on numbers (arithmetic, powers, logarithms, the
// trigonometric and hyperbolic functions) with the solver library's domain rules: the
// library evaluates rows with them, and the generator folds constants with them, so a
// folded coefficient is the number the library would have computed.
#pragma once

#include <cstdint>
#include <span>

namespace elementary {

inline constexpr double kInfinity = 1e307;
inline constexpr double kExpLimit = 706.89362355713710;  // ln 1e307

enum class Result : std::uint8_t { Ok, Domain, NotElementary };

// Value of the instruction code on a (last argument last); NotElementary for codes
// outside this family or with the wrong number of arguments.
Result value(std::int32_t code, std::span<const double> a, double& r);

}  // namespace elementary
