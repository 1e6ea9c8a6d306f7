// The stochastic declarations of model sections and the store they fill.
#pragma once

#include <cstdint>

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

extern "C" {
// Makes the store able to hold stage *stage: status 0, 1 no memory, 2 negative stage.
void SETSTAGES(std::int32_t* pool, KSMTYPE* state, std::int32_t* stage, std::int32_t* status);
}

namespace calc {
class ExecContext;
// Runs a stochastic declaration at ctx.ip; false when the opcode is not one.
bool runStochasticOp(ExecContext& ctx, std::int32_t opcode);
}  // namespace calc
