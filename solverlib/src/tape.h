// Postfix instruction lists of the loaded rows: their codes, a compiled form that
// evaluates a row at a point, and the one-time analysis of a row's structure.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "numerics/scalar_codes.h"

namespace zumra {

// Instruction codes of a row, under the names this library's code reads.
namespace code {
using namespace scalar_codes;
inline constexpr std::int32_t PI = PI_;
inline constexpr std::int32_t E = E_;
inline constexpr std::int32_t PUSHNUM2 = PUSHNUM_ALT;
inline constexpr std::int32_t PUSHVAR2 = PUSHVAR_ALT;
inline constexpr std::int32_t FIRST = FIRSTCODE;
inline constexpr std::int32_t LAST = LASTCODE;
}  // namespace code

// Operand words that follow an instruction code (EP_POSD, whose count varies, is not
// evaluated at all). Inline: the load asks it of every word of a large model.
inline int operandWords(std::int32_t instruction) {
  switch (instruction) {
    case code::PUSHNUM:
    case code::PUSHVAR:
    case code::PUSHNUM2:
    case code::PUSHVAR2:
    case code::PUSHRNDV:
    case code::MIN:
    case code::MAX:
    case code::USER:
    case code::MULTINV:
    case code::MARKER:
      return 1;
    default:
      return 0;
  }
}

enum class TapeStatus : std::uint8_t {
  Ok,
  Malformed,     // stack underflow, leftover values, an operand word missing, a bad index
  Unsupported,   // a code the evaluator has no rule for
  NumericError,  // a value outside an operation's domain (log of a negative number, ...)
};

// Services a row may need while it is evaluated.
struct EvalHooks {
  // @USER: the arguments; returns false when the user function fails.
  std::function<bool(std::span<const double> args, double& result)> user;
  // Values of random parameters (PUSHRNDV operand indexes it); missing entries read 0.
  std::span<const double> randomValues;
};

// One node of a compiled row: an operation on the values of earlier nodes.
struct TapeNode {
  std::int32_t op = code::NOOP;  // instruction code; PUSHNUM for a constant, PUSHVAR for a column
  std::int32_t operand = 0;  // column for PUSHVAR, random index for PUSHRNDV, count for n-ary codes
  std::int32_t firstArg = 0;  // arguments are args[firstArg .. firstArg + argCount)
  std::int32_t argCount = 0;
  std::int32_t word = 0;  // 0-based word of the instruction in the row, for error reports
  double value = 0.0;     // the constant of a PUSHNUM node
};

// A row compiled from postfix into nodes with explicit arguments; nodes come in
// evaluation order and the last node is the row's value. Immutable once built, so
// any number of threads may evaluate it at once.
class Tape {
 public:
  Tape() = default;
  static Tape compile(std::span<const std::int32_t> words, std::span<const double> constants,
                      TapeStatus& status, std::int32_t& errorWord);

  bool empty() const { return nodes_.empty(); }
  const std::vector<TapeNode>& nodes() const { return nodes_; }
  const std::vector<std::int32_t>& args() const { return args_; }
  std::span<const std::int32_t> argsOf(const TapeNode& n) const {
    return {args_.data() + n.firstArg, static_cast<std::size_t>(n.argCount)};
  }
  // Columns referred to, sorted and unique.
  const std::vector<std::int32_t>& columns() const { return columns_; }
  bool usesUser() const { return usesUser_; }
  bool usesRandom() const { return usesRandom_; }

  // The row's value at x (x indexed by column). values, when given, receives every
  // node's value (sized to nodes().size()). failNode receives the failing node.
  TapeStatus evaluate(std::span<const double> x, double& result, const EvalHooks* hooks = nullptr,
                      std::vector<double>* values = nullptr,
                      std::int32_t* failNode = nullptr) const;

 private:
  std::vector<TapeNode> nodes_;
  std::vector<std::int32_t> args_;
  std::vector<std::int32_t> columns_;
  bool usesUser_ = false;
  bool usesRandom_ = false;
};

// Adds the sorted, unique columns of from to the sorted, unique columns of into.
void mergeColumns(std::vector<std::int32_t>& into, const std::vector<std::int32_t>& from);

// The row analysis (RowAnalysis, analyseRow) is declared with the stored model in
// model_store.h and defined in tape.cpp.

// The value of one operation on its argument values, as the evaluator computes it.
// Codes with no arguments of their own (PI, E, TRUE) take an empty span.
TapeStatus applyOp(std::int32_t op, std::span<const double> a, double& result,
                   const EvalHooks* hooks = nullptr);

// Mnemonic of a code ("PLUS"), or an empty string for a word outside 1000..1182.
std::string mnemonic(std::int32_t instruction);

}  // namespace zumra
