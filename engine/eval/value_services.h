// Values the evaluators read from neighbouring subsystems: solution values, the member
// names of sets, the user function, the distribution evaluator and the run clock.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/ksmtype.h"

// Reduced cost of variable v and dual price of generated row g of the last solution.
double variableReducedCost(std::int32_t* pool, const KSMTYPE* state, std::int32_t v);
double rowDualPrice(std::int32_t* pool, const KSMTYPE* state, std::int32_t g);
// Allowable increase (up) or decrease of the objective coefficient of a variable or the
// right-hand side of a row; false when no range analysis is at hand.
bool objectRange(std::int32_t* pool, const KSMTYPE* state, bool variable, std::int32_t index,
                 bool up, double& value);
// Probability of scenario j (0-based) of the stochastic model.
double scenarioProbabilityOf(std::int32_t* pool, const KSMTYPE* state, std::int32_t j);
// @USER through the user function library; 0 when none is loaded.
double userFunction(KSMTYPE* state, std::int32_t n, double* values);
// Position of the member named `name` (case ignored) within primitive set q, 0 when absent;
// q = 0 searches every primitive set.
std::int32_t findPrimitiveMember(std::int32_t* pool, const KSMTYPE* state, std::int32_t q,
                                 std::string_view name);
// Distribution `code` for function 1 density, 2 distribution function, 3 inverse at x;
// status 0 done, 1 a failure that stops the evaluation, 2 undefined at these values.
double distributionValue(KSMTYPE* state, std::int32_t code, const double* params,
                         std::int32_t fn, double x, std::int32_t& status);
extern "C" {
// The same through the solver library's sampler, by address: params holds three places
// (those the distribution does not use are ignored); status 0 done, 1 no sampler, 2 a
// parameter or x refused.
double EVALDISTR(KSMTYPE* state, const std::int32_t* type, const double* params,
                 const std::int32_t* fn, const double* x, std::int32_t* status);
}
// The external solution status 0..9 of @STATUS().
double solutionStatusCode(KSMTYPE* state);
// Seconds of the run clock, for @TIME().
double runTimeSeconds(KSMTYPE* state);
