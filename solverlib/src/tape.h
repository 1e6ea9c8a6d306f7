// Postfix instruction lists of the loaded rows: their codes, a compiled form that
// evaluates a row at a point, and the one-time analysis of a row's structure.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zumra {

// Instruction codes of a row (1000 plus the mnemonic's position).
namespace code {
inline constexpr std::int32_t NOOP = 1000;
inline constexpr std::int32_t PLUS = 1001;
inline constexpr std::int32_t MINUS = 1002;
inline constexpr std::int32_t MULTIPLY = 1003;
inline constexpr std::int32_t DIVIDE = 1004;
inline constexpr std::int32_t POWER = 1005;
inline constexpr std::int32_t EQUAL = 1006;
inline constexpr std::int32_t NOTEQUAL = 1007;
inline constexpr std::int32_t LTOREQ = 1008;
inline constexpr std::int32_t GTOREQ = 1009;
inline constexpr std::int32_t LTHAN = 1010;
inline constexpr std::int32_t GTHAN = 1011;
inline constexpr std::int32_t AND = 1012;
inline constexpr std::int32_t OR = 1013;
inline constexpr std::int32_t NOT = 1014;
inline constexpr std::int32_t PERCENT = 1015;
inline constexpr std::int32_t POSATE = 1016;
inline constexpr std::int32_t NEGATE = 1017;
inline constexpr std::int32_t ABS = 1018;
inline constexpr std::int32_t SQRT = 1019;
inline constexpr std::int32_t LOG10 = 1020;
inline constexpr std::int32_t LN = 1021;
inline constexpr std::int32_t PI = 1022;
inline constexpr std::int32_t SIN = 1023;
inline constexpr std::int32_t COS = 1024;
inline constexpr std::int32_t TAN = 1025;
inline constexpr std::int32_t ATAN2 = 1026;
inline constexpr std::int32_t ATAN = 1027;
inline constexpr std::int32_t ASIN = 1028;
inline constexpr std::int32_t ACOS = 1029;
inline constexpr std::int32_t EXP = 1030;
inline constexpr std::int32_t MOD = 1031;
inline constexpr std::int32_t E = 1032;
inline constexpr std::int32_t TRUE_ = 1033;
inline constexpr std::int32_t IF = 1034;
inline constexpr std::int32_t PSN = 1035;
inline constexpr std::int32_t PSL = 1036;
inline constexpr std::int32_t LGM = 1037;
inline constexpr std::int32_t SIGN = 1038;
inline constexpr std::int32_t FLOOR = 1039;
inline constexpr std::int32_t FPA = 1040;
inline constexpr std::int32_t FPL = 1041;
inline constexpr std::int32_t PEL = 1042;
inline constexpr std::int32_t PEB = 1043;
inline constexpr std::int32_t PPS = 1044;
inline constexpr std::int32_t PPL = 1045;
inline constexpr std::int32_t PTD = 1046;
inline constexpr std::int32_t PCX = 1047;
inline constexpr std::int32_t WRAP = 1048;
inline constexpr std::int32_t PBN = 1049;
inline constexpr std::int32_t PFS = 1050;
inline constexpr std::int32_t PFD = 1051;
inline constexpr std::int32_t PHG = 1052;
inline constexpr std::int32_t RAND = 1053;
inline constexpr std::int32_t USER = 1054;
inline constexpr std::int32_t MIN = 1057;
inline constexpr std::int32_t MAX = 1058;
inline constexpr std::int32_t PUSHNUM = 1062;
inline constexpr std::int32_t PUSHVAR = 1063;
inline constexpr std::int32_t NORMSDENS = 1064;
inline constexpr std::int32_t NORMINV = 1065;
inline constexpr std::int32_t TRIAINV = 1066;
inline constexpr std::int32_t EXPOINV = 1067;
inline constexpr std::int32_t UNIFINV = 1068;
inline constexpr std::int32_t MULTINV = 1069;
inline constexpr std::int32_t MARKER = 1070;
inline constexpr std::int32_t PUSHNUM2 = 1074;
inline constexpr std::int32_t PUSHVAR2 = 1075;
inline constexpr std::int32_t SQR = 1077;
inline constexpr std::int32_t SINH = 1078;
inline constexpr std::int32_t COSH = 1079;
inline constexpr std::int32_t TANH = 1080;
inline constexpr std::int32_t ASINH = 1081;
inline constexpr std::int32_t ACOSH = 1082;
inline constexpr std::int32_t ATANH = 1083;
inline constexpr std::int32_t LOGB = 1084;
inline constexpr std::int32_t LOGX = 1085;
inline constexpr std::int32_t LNX = 1086;
inline constexpr std::int32_t TRUNC = 1087;
inline constexpr std::int32_t NORMSINV = 1088;
inline constexpr std::int32_t INT = 1089;
inline constexpr std::int32_t PUSHRNDV = 1092;
inline constexpr std::int32_t PNORMPDF = 1093;
inline constexpr std::int32_t PNORMCDF = 1094;
inline constexpr std::int32_t EP_POSD = 1174;
inline constexpr std::int32_t EP_SIGNPOWER = 1182;
inline constexpr std::int32_t FIRST = 1000;
inline constexpr std::int32_t LAST = 1182;
}  // namespace code

// Operand words that follow an instruction code (EP_POSD is variable-length: 2 + 3n).
int operandWords(std::int32_t instruction);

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
  std::int32_t operand = 0;      // column for PUSHVAR, random index for PUSHRNDV, count for n-ary codes
  std::int32_t firstArg = 0;     // arguments are args[firstArg .. firstArg + argCount)
  std::int32_t argCount = 0;
  std::int32_t word = 0;         // 0-based word of the instruction in the row, for error reports
  double value = 0.0;            // the constant of a PUSHNUM node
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
                      std::vector<double>* values = nullptr, std::int32_t* failNode = nullptr) const;

 private:
  std::vector<TapeNode> nodes_;
  std::vector<std::int32_t> args_;
  std::vector<std::int32_t> columns_;
  bool usesUser_ = false;
  bool usesRandom_ = false;
};

// The row analysis (RowAnalysis, analyseRow) is declared with the stored model in
// model_store.h and defined in tape.cpp.

// The value of one operation on its argument values, as the evaluator computes it.
// Codes with no arguments of their own (PI, E, TRUE) take an empty span.
TapeStatus applyOp(std::int32_t op, std::span<const double> a, double& result,
                   const EvalHooks* hooks = nullptr);

// Mnemonic of a code ("PLUS"), or an empty string for a word outside 1000..1182.
std::string mnemonic(std::int32_t instruction);

}  // namespace zumra
