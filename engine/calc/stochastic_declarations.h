// The stochastic declarations of model sections and the store they fill.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ksmtype.h"

// Distribution codes of the parameter array (0 attribute table, 1 outcome table, 2.. the
// parametric ones in statement order) and the number of parameters of each.
inline constexpr std::int32_t SPDIST_TABLE = 0;
inline constexpr std::int32_t SPDIST_OUTCOMES = 1;
inline constexpr std::int32_t SPDIST_LAST = 27;
std::int32_t spDistParamCount(std::int32_t code);

// Symbol kinds of the store: distributions, live distributions, chance-constrained sets.
inline constexpr std::int32_t SYMKIND_SPDIST = 8;
inline constexpr std::int32_t SYMKIND_SPLIVE = 9;
inline constexpr std::int32_t SYMKIND_SPCCP = 10;
// A variable or row without a stage.
inline constexpr std::int32_t SP_NOSTAGE = 2147483640;
// A stored variable stage as a stage number: a random variable keeps its as the complement.
inline std::int32_t spStageOf(std::int32_t stored) { return stored < 0 ? -stored - 1 : stored; }
// The parameter words of distribution d (its code first); null when it has none.
const double* spDistParams(std::int32_t* pool, const KSMTYPE* state, std::int32_t d);

// The set that attribute a is defined on (0 when none) and its variable slots, one per
// member in member order.
std::int32_t spAttributeSlots(std::int32_t* pool, const KSMTYPE* state, std::int32_t a,
                              std::vector<std::int32_t>& slots);

// Where each member of two-dimensional set q falls in the table of its parents' members
// (row-major: (row - 1) * columns + column - 1); empty unless every pair is there once.
std::vector<std::int32_t> spTableCells(std::int32_t* pool, const KSMTYPE* state, std::int32_t q);

// What a distribution table gives one of its live distributions: the random variables,
// the probability of each scenario and the outcomes, one row of randoms.size() values per
// scenario.
struct SpTableOutcomes {
    std::vector<std::int32_t> randoms;
    std::vector<double> probs, values;
};
// The outcomes of live distribution l bound to distribution table d; false when the table
// no longer matches its attributes.
bool spTableOutcomes(std::int32_t* pool, const KSMTYPE* state, std::int32_t d, std::int32_t l,
                     SpTableOutcomes& out);

extern "C" {
// Makes the store able to hold stage *stage: status 0, 1 no memory, 2 negative stage.
void SETSTAGES(std::int32_t* pool, KSMTYPE* state, std::int32_t* stage, std::int32_t* status);
}

namespace calc {
class ExecContext;
// Runs a stochastic declaration at ctx.ip; false when the opcode is not one.
bool runStochasticOp(ExecContext& ctx, std::int32_t opcode);
}  // namespace calc
