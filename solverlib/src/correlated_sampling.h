// Rank reordering of sampled random parameters so that they follow the correlations a
// model declares.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace zumra::stoc {

struct StocModel;

// samples[k] holds draw k of the stage as (parameter, value) pairs, every draw listing the
// same parameters in the same order. Reorders the draws of each correlated parameter of
// `stage` so that their ranks follow the declared correlations (the marginal samples are
// kept). 0, ZS_ERR_INVALID_ARGUMENT for a correlation across stages, of a parameter of a
// joint discrete block, or a matrix that is not positive definite, ZS_ERR_NOT_AVAILABLE
// when the sample is too small for the parameters it correlates.
std::int32_t correlateSamples(const StocModel& sp, std::int32_t stage, std::int32_t seed,
                              std::vector<std::vector<std::pair<std::int32_t, double>>*>& samples);

// True when the correlations, taken as normal-score correlations of their type, form a
// positive definite matrix.
bool positiveDefinite(std::int32_t type, std::span<const std::int32_t> first,
                      std::span<const std::int32_t> second, std::span<const double> coefficient);

// True when the stage has a correlated parameter (it must then be sampled).
bool stageHasCorrelations(const StocModel& sp, std::int32_t stage);

}  // namespace zumra::stoc
