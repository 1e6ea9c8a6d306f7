// Density (or mass), distribution function and inverse of the library's 24
// distributions, by the distribution type codes 701..820.
#pragma once

#include <cstdint>
#include <span>

namespace zumra {

inline constexpr std::int32_t kDistDensity = 1;
inline constexpr std::int32_t kDistCdf = 2;
inline constexpr std::int32_t kDistInverse = 3;

// An instruction code that evaluates a distribution function.
struct DistributionOp {
  std::int32_t instruction;
  std::int32_t type;       // 701..820
  std::int32_t kind;       // kDistDensity, kDistCdf or kDistInverse
  std::int32_t arguments;  // parameters plus the point
};

// The entry of an instruction code, or null when it is no distribution function.
const DistributionOp* distributionOp(std::int32_t instruction);

// The function of the given kind at x (a probability for the inverse), with the
// distribution's parameters in their usual order. False when a parameter or x lies
// outside the domain.
bool distributionValue(std::int32_t type, std::int32_t kind, std::span<const double> params,
                       double x, double& result);

}  // namespace zumra
