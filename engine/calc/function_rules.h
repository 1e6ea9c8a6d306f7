// What the calc functions share: the argument rules every numeric function follows
// (deferred-error tags, text arguments, domain failures, the result's kind) and the entry
// point of each function family. Private to engine/calc.
#pragma once

#include <cstdint>

#include "engine/calc/executor.h"

namespace calc {

// The smallest argument @LOG and @LOG10 take, and the divisor bound of @MOD and @WRAP.
inline constexpr double EPS30 = 1e-30;

namespace fnrules {

// Entries of an n-argument function: the first argument is the deepest.
inline std::int32_t lowest(const ExecContext& ctx, std::int32_t n) { return ctx.sp - n + 1; }
inline double arg(const ExecContext& ctx, std::int32_t n, std::int32_t i) {
    return ctx.val[ctx.sp - n + i];
}
inline bool plain(const ExecContext& ctx, std::int32_t n, std::int32_t i) {
    return ctx.kind[ctx.sp - n + i] == KIND_NUMBER;
}

// How a function whose evaluation is skipped for a tagged argument leaves its entry.
enum class Skip { KeepFirst, ErrorKind };

// The shared start of an n-argument function: false when it must not be evaluated,
// because the run ended (a text argument: error 4; too few entries: 9999) or because
// an argument carries a deferred error, which the deepest entry then carries with the
// stack lowered to it. With textFirst the text test precedes the tag merge.
bool prepare(ExecContext& ctx, std::int32_t n, Skip skip = Skip::KeepFirst,
             bool textFirst = false);
// The result of an n-argument function: it replaces the arguments, with the kind combined
// over them.
void result(ExecContext& ctx, std::int32_t n, double v);
// A domain failure of an n-argument function (error 5, deferred when deferral is on); the
// record's constant flag says that the offending arguments were plain numbers.
void domainFailure(ExecContext& ctx, std::int32_t n, bool constant);

// The set that attribute a is defined over, and a's position among that set's
// attributes; 0 when no set holds it.
std::int32_t attributeSet(std::int32_t* pool, const KSMTYPE* state, std::int32_t a,
                          std::int32_t& position);

}  // namespace fnrules

// The families; each runs the instruction at ctx.ip and answers false for an opcode that
// is not its own.
bool runNumericOp(ExecContext& ctx, std::int32_t opcode);      // numeric_functions.cpp
// A numeric function whose result depends on its operands alone (not the clock, not a
// user routine).
bool pureNumericOp(std::int32_t opcode);
bool runProbabilityOp(ExecContext& ctx, std::int32_t opcode);  // probability_functions.cpp
bool runOutputOp(ExecContext& ctx, std::int32_t opcode);       // output_statements.cpp
bool runControlOp(ExecContext& ctx, std::int32_t opcode);      // control_statements.cpp
bool runDateOp(ExecContext& ctx, std::int32_t opcode);         // date_functions.cpp
bool runSolveOp(ExecContext& ctx, std::int32_t opcode);        // solve_statements.cpp
bool runSolutionQueryOp(ExecContext& ctx, std::int32_t opcode);  // solution_queries.cpp
bool runScenarioOp(ExecContext& ctx, std::int32_t opcode);      // scenario_functions.cpp
bool runRandomOp(ExecContext& ctx, std::int32_t opcode);      // random_functions.cpp
bool runMatrixOp(ExecContext& ctx, std::int32_t opcode);      // matrix_statements.cpp
bool runIntegralOp(ExecContext& ctx, std::int32_t opcode);    // integration.cpp
bool runDataOp(ExecContext& ctx, std::int32_t opcode);          // data_statements.cpp
bool runChartOp(ExecContext& ctx, std::int32_t opcode);         // chart_dispatch.cpp
bool runRLinkOp(ExecContext& ctx, std::int32_t opcode);        // r_statements.cpp

}  // namespace calc
