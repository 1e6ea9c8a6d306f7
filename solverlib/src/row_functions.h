// The numeric meaning of each instruction code on its argument values: the same
// domain rules and kernels as the engine's own evaluators, so a row has one value.
#pragma once

#include <cstdint>
#include <span>

#include "numerics/elementary_functions.h"

namespace zumra {

enum class OpStatus : std::uint8_t { Ok, Domain, Unknown };

struct OpResult {
  OpStatus status = OpStatus::Unknown;
  double value = 0.0;
};

// Stack arguments of a code with a fixed count; -1 for any other code.
int opArity(std::int32_t instruction);

// Value of the code on a (last argument last). Codes with an operand count (MIN, MAX,
// MULTINV) take all their arguments; USER is the tape's business.
OpResult evalOp(std::int32_t instruction, std::span<const double> a);

inline constexpr double kInfinity = elementary::kInfinity;
inline constexpr double kExpLimit = elementary::kExpLimit;

}  // namespace zumra
