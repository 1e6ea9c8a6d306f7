/*
 * Turns a row's postfix words into a list of nodes, computes the row's value from them and classes
 * the row as constant, affine, quadratic or nonlinear. Tape::compile runs the words on a stack of
 * node indices, folds constant operations through applyOp and leaves the row's value in the last
 * node. Tape::evaluate walks the nodes in order with a point's values, also through applyOp, so
 * folding and evaluation share one arithmetic. analyseRow compiles, evaluates at the given point
 * where it can, then repeats the walk with a Sym per node instead of a number.
 */
#include "solverlib/src/tape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <numbers>
#include <optional>
#include <utility>

#include "solverlib/src/model_store.h"
#include "solverlib/src/row_functions.h"

namespace zumra {

namespace {

// Return codes of analyseRow, which translates each TapeStatus into one of them; compile and
// evaluate themselves report only TapeStatus.
constexpr std::int32_t kOk = 0;
constexpr std::int32_t kNotFinite = 11;
constexpr std::int32_t kNumericError = 2019;
constexpr std::int32_t kUnknownInstruction = 2020;
constexpr std::int32_t kMalformedInstructions = 2021;

// Arguments an instruction takes from the value stack; -1 for the n-ary codes whose
// count is their operand word, -2 for codes the evaluator does not know.
int fixedArity(std::int32_t c) {
  switch (c) {
    case code::PI:
    case code::E:
    case code::TRUE_:
    case code::PUSHNUM:
    case code::PUSHVAR:
    case code::PUSHNUM2:
    case code::PUSHVAR2:
    case code::PUSHRNDV:
      return 0;
    case code::MIN:
    case code::MAX:
    case code::USER:
    case code::MULTINV:
      return -1;
    default:
      break;
  }
  const int a = opArity(c);
  // A negative answer becomes -2, so that an unknown code is not mistaken for an n-ary one.
  return a < 0 ? -2 : a;
}

bool isVariadic(std::int32_t c) {
  return c == code::MIN || c == code::MAX || c == code::USER || c == code::MULTINV;
}

// Codes whose value does not depend on anything but their arguments (so a node on
// constants can be folded when the row is compiled).
bool isFoldable(std::int32_t c) { return c != code::USER; }

}  // namespace

std::string mnemonic(std::int32_t instruction) {
  if (instruction < code::FIRST || instruction > code::LAST) return {};
  return std::string(scalar_codes::MNEMONICS[static_cast<std::size_t>(instruction - code::FIRST)]);
}

// Writes result only when it returns Ok. A value that is infinite or NaN counts as NumericError,
// so no operation passes one on to later nodes.
TapeStatus applyOp(std::int32_t op, std::span<const double> a, double& result,
                   const EvalHooks* hooks) {
  if (op == code::USER) {
    if (hooks == nullptr || !hooks->user) return TapeStatus::Unsupported;
    double r = 0.0;
    if (!hooks->user(a, r) || !std::isfinite(r)) return TapeStatus::NumericError;
    result = r;
    return TapeStatus::Ok;
  }
  switch (op) {
    case code::PI:
      result = std::numbers::pi;
      return TapeStatus::Ok;
    case code::E:
      result = std::numbers::e;
      return TapeStatus::Ok;
    case code::TRUE_:
      result = 1.0;
      return TapeStatus::Ok;
    default:
      break;
  }
  const OpResult r = evalOp(op, a);
  switch (r.status) {
    case OpStatus::Ok:
      if (!std::isfinite(r.value)) return TapeStatus::NumericError;
      result = r.value;
      return TapeStatus::Ok;
    case OpStatus::Domain:
      return TapeStatus::NumericError;
    case OpStatus::Unknown:
      break;
  }
  return TapeStatus::Unsupported;
}

Tape Tape::compile(std::span<const std::int32_t> words, std::span<const double> constants,
                   TapeStatus& status, std::int32_t& errorWord) {
  Tape t;
  status = TapeStatus::Ok;
  errorWord = -1;
  std::vector<std::int32_t> stack;
  // One node per column however often the row names it. The map's order also gives columns_ sorted
  // and unique at the end.
  std::map<std::int32_t, std::int32_t> varNode;  // column -> its node
  std::vector<double> argValues;
  // A row's code has about one node, and one argument, per two words: reserved once rather
  // than grown from nothing for each of many short rows.
  t.nodes_.reserve(words.size() / 2 + 1);
  t.args_.reserve(words.size() / 2 + 1);
  stack.reserve(16);

  // Returns an empty tape, so a half-built one never reaches the caller; evaluate answers
  // Malformed for it.
  auto fail = [&](TapeStatus s, std::size_t w) {
    status = s;
    errorWord = static_cast<std::int32_t>(w);
    return Tape{};
  };
  auto addNode = [&](TapeNode n) {
    t.nodes_.push_back(n);
    return static_cast<std::int32_t>(t.nodes_.size() - 1);
  };

  std::size_t i = 0;
  while (i < words.size()) {
    const std::size_t at = i;
    const std::int32_t c = words[i++];
    // a matrix constraint's operands run on to its own length: no row value to take
    if (c == code::EP_POSD) return fail(TapeStatus::Unsupported, at);
    const int nOperands = operandWords(c);
    if (i + static_cast<std::size_t>(nOperands) > words.size())
      return fail(TapeStatus::Malformed, at);
    const std::int32_t operand = nOperands > 0 ? words[i] : 0;
    i += static_cast<std::size_t>(nOperands);

    // Neither touches the stack; the operand word of MARKER has been stepped over above.
    if (c == code::MARKER || c == code::NOOP) continue;
    // Unary plus leaves its argument as it is, so it needs a value on the stack but makes no node.
    if (c == code::POSATE) {
      if (stack.empty()) return fail(TapeStatus::Malformed, at);
      continue;
    }
    if (c == code::PUSHNUM || c == code::PUSHNUM2) {
      if (operand < 0 || static_cast<std::size_t>(operand) >= constants.size())
        return fail(TapeStatus::Malformed, at);
      TapeNode n;
      n.op = code::PUSHNUM;
      n.word = static_cast<std::int32_t>(at);
      n.value = constants[static_cast<std::size_t>(operand)];
      stack.push_back(addNode(n));
      continue;
    }
    if (c == code::PUSHVAR || c == code::PUSHVAR2) {
      if (operand < 0) return fail(TapeStatus::Malformed, at);
      auto it = varNode.find(operand);
      if (it == varNode.end()) {
        TapeNode n;
        n.op = code::PUSHVAR;
        n.operand = operand;
        n.word = static_cast<std::int32_t>(at);
        it = varNode.emplace(operand, addNode(n)).first;
      }
      stack.push_back(it->second);
      continue;
    }
    if (c == code::PUSHRNDV) {
      if (operand < 0) return fail(TapeStatus::Malformed, at);
      TapeNode n;
      n.op = code::PUSHRNDV;
      n.operand = operand;
      n.word = static_cast<std::int32_t>(at);
      t.usesRandom_ = true;
      stack.push_back(addNode(n));
      continue;
    }

    int arity = fixedArity(c);
    if (arity == -2) return fail(TapeStatus::Unsupported, at);
    if (arity == -1) {
      // For n-ary codes the operand word is the argument count. Zero is refused along with
      // negatives.
      arity = operand;
      if (arity < 1) return fail(TapeStatus::Malformed, at);
    }
    if (stack.size() < static_cast<std::size_t>(arity)) return fail(TapeStatus::Malformed, at);

    TapeNode n;
    n.op = c;
    n.operand = isVariadic(c) ? operand : 0;
    n.word = static_cast<std::int32_t>(at);
    n.argCount = arity;
    n.firstArg = static_cast<std::int32_t>(t.args_.size());
    // The arguments are the top arity entries, taken from the deepest up, so the one pushed first
    // comes first, as MINUS and DIVIDE need. With constants {5}, the words PUSHVAR 3 PUSHNUM 0
    // PLUS give node 0 for column 3, node 1 for 5, and node 2 for PLUS with arguments 0 and 1 and
    // word 4.
    const std::size_t base = stack.size() - static_cast<std::size_t>(arity);
    bool allConstant = true;
    argValues.clear();
    for (std::size_t k = base; k < stack.size(); ++k) {
      const TapeNode& arg = t.nodes_[static_cast<std::size_t>(stack[k])];
      allConstant = allConstant && arg.op == code::PUSHNUM;
      argValues.push_back(arg.value);
    }
    if (c == code::USER) t.usesUser_ = true;

    // Fold operations on constants now; one that fails stays, so that every
    // evaluation reports it.
    double folded = 0.0;
    // PI, E and TRUE_ have no arguments, so allConstant stays true and they become plain PUSHNUM
    // nodes here.
    if (allConstant && isFoldable(c) && applyOp(c, argValues, folded) == TapeStatus::Ok) {
      // The argument constants are the newest nodes when nothing else came between.
      std::size_t oldest = t.nodes_.size();
      for (std::size_t k = base; k < stack.size(); ++k)
        oldest = std::min(oldest, static_cast<std::size_t>(stack[k]));
      // When the test holds, the nodes cut off are exactly the arguments, all of them constants,
      // so no index in varNode or lower on the stack is left dangling. For a column followed by 2
      // 3 PLUS, nodes are column, 2, 3: oldest is 1, 1 + 2 equals 3, the list shrinks to one node
      // and the constant 5 becomes node 1.
      if (oldest + static_cast<std::size_t>(arity) == t.nodes_.size()) t.nodes_.resize(oldest);
      stack.resize(base);
      TapeNode k;
      k.op = code::PUSHNUM;
      k.word = static_cast<std::int32_t>(at);
      k.value = folded;
      stack.push_back(addNode(k));
      continue;
    }
    t.args_.insert(t.args_.end(), stack.begin() + static_cast<std::ptrdiff_t>(base), stack.end());
    stack.resize(base);
    stack.push_back(addNode(n));
  }
  // Catches an empty row as well as leftover values. No single instruction is to blame, so
  // errorWord is one past the last word.
  if (stack.size() != 1) return fail(TapeStatus::Malformed, words.size());
  // evaluate and analyseRow both take the last node as the row's value.
  if (stack.back() != static_cast<std::int32_t>(t.nodes_.size() - 1)) {
    // The value is an earlier node (a shared column): end on a copy of it.
    TapeNode n;
    n.op = code::POSATE;
    n.argCount = 1;
    n.firstArg = static_cast<std::int32_t>(t.args_.size());
    n.word = t.nodes_[static_cast<std::size_t>(stack.back())].word;
    t.args_.push_back(stack.back());
    addNode(n);
  }
  for (const auto& [col, node] : varNode) {
    (void)node;
    t.columns_.push_back(col);
  }
  return t;
}

// On failure result is left as it was, and entries of values from the failing node on are not from
// this evaluation. A caller that passes the same vector again saves an allocation.
TapeStatus Tape::evaluate(std::span<const double> x, double& result, const EvalHooks* hooks,
                          std::vector<double>* values, std::int32_t* failNode) const {
  if (nodes_.empty()) return TapeStatus::Malformed;
  std::vector<double> local;
  std::vector<double>& v = values != nullptr ? *values : local;
  v.resize(nodes_.size());
  std::vector<double> wide;
  std::array<double, 8> narrow{};
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const TapeNode& n = nodes_[i];
    TapeStatus s = TapeStatus::Ok;
    switch (n.op) {
      case code::PUSHNUM:
        v[i] = n.value;
        break;
      case code::PUSHVAR:
        // Compile cannot know the length of x, so the upper bound is tested here; negative columns
        // were refused there.
        if (static_cast<std::size_t>(n.operand) >= x.size()) {
          s = TapeStatus::Malformed;
          break;
        }
        v[i] = x[static_cast<std::size_t>(n.operand)];
        break;
      case code::PUSHRNDV: {
        const auto r = static_cast<std::size_t>(n.operand);
        v[i] = hooks != nullptr && r < hooks->randomValues.size() ? hooks->randomValues[r] : 0.0;
        break;
      }
      case code::POSATE:
        v[i] = v[static_cast<std::size_t>(args_[static_cast<std::size_t>(n.firstArg)])];
        break;
      default: {
        std::span<double> a;
        // Up to eight arguments fit the fixed array, so ordinary operations need no heap memory.
        // The span over wide is taken after the resize, which may move its storage.
        if (n.argCount <= static_cast<std::int32_t>(narrow.size())) {
          a = std::span<double>(narrow.data(), static_cast<std::size_t>(n.argCount));
        } else {
          wide.resize(static_cast<std::size_t>(n.argCount));
          a = wide;
        }
        for (std::int32_t k = 0; k < n.argCount; ++k)
          a[static_cast<std::size_t>(k)] =
              v[static_cast<std::size_t>(args_[static_cast<std::size_t>(n.firstArg + k)])];
        s = applyOp(n.op, a, v[i], hooks);
        break;
      }
    }
    if (s != TapeStatus::Ok) {
      if (failNode != nullptr) *failNode = static_cast<std::int32_t>(i);
      return s;
    }
  }
  result = v.back();
  return TapeStatus::Ok;
}

// Both early returns matter: from.front() below needs a non-empty list. With into {1, 4, 7} and
// from {4, 9}, tail starts at 4, the union is {4, 7, 9} and into becomes {1, 4, 7, 9}.
void mergeColumns(std::vector<std::int32_t>& into, const std::vector<std::int32_t>& from) {
  if (from.empty()) return;
  if (into.empty()) {
    into = from;
    return;
  }
  // Only the part of into from from's first value on can interleave: long sums add a few
  // columns at the end each time, so this stays short.
  const auto tail = std::lower_bound(into.begin(), into.end(), from.front());
  std::vector<std::int32_t> merged;
  merged.reserve(static_cast<std::size_t>(into.end() - tail) + from.size());
  std::set_union(tail, into.end(), from.begin(), from.end(), std::back_inserter(merged));
  into.erase(tail, into.end());
  into.insert(into.end(), merged.begin(), merged.end());
}

namespace {

// A node's value as a polynomial of degree two at most, plus a remainder that is not.
struct Sym {
  double c = 0.0;
  std::map<std::int32_t, double> lin;
  std::map<std::pair<std::int32_t, std::int32_t>, double> quad;
  bool rest = false;                   // has a non-polynomial part
  std::vector<std::int32_t> restCols;  // columns of that part, sorted

  // Judges by the entries present, not their coefficients: x - x keeps an entry for x with
  // coefficient 0 and is not constant here. analyseRow drops such zeros at the end.
  bool isConstant() const { return !rest && lin.empty() && quad.empty(); }
  bool isAffine() const { return !rest && quad.empty(); }
  // The remainder has no coefficient to scale, so rest and restCols stay as they are, even for a
  // factor of 0.
  void scale(double f) {
    c *= f;
    for (auto& [k, v] : lin) v *= f;
    for (auto& [k, v] : quad) v *= f;
  }
  std::vector<std::int32_t> allCols() const {
    std::vector<std::int32_t> cols = restCols;
    for (const auto& [k, v] : lin) cols.push_back(k);
    for (const auto& [k, v] : quad) {
      cols.push_back(k.first);
      cols.push_back(k.second);
    }
    std::sort(cols.begin(), cols.end());
    cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
    return cols;
  }
};

// Products of long linear forms would make too many terms to be worth keeping.
constexpr std::size_t kMaxQuadTerms = 200000;

// Adds the shorter operand into the longer, so a long sum built term by term does not copy its
// whole length each time. Subtraction is not commutative, so only a sum may swap.
Sym add(Sym a, Sym b, double sign) {
  if (a.lin.size() + a.quad.size() < b.lin.size() + b.quad.size() && sign > 0) std::swap(a, b);
  a.c += sign * b.c;
  for (const auto& [k, v] : b.lin) a.lin[k] += sign * v;
  for (const auto& [k, v] : b.quad) a.quad[k] += sign * v;
  if (b.rest) {
    a.rest = true;
    mergeColumns(a.restCols, b.restCols);
  }
  return a;
}

// Gives up on the form of an operation: even the linear and quadratic terms of its arguments
// become mere columns of the remainder.
Sym opaque(std::vector<Sym>& args) {
  Sym r;
  r.rest = true;
  for (const Sym& a : args) mergeColumns(r.restCols, a.allCols());
  return r;
}

// Multiplies out two affine forms, or gives nothing when the degree would pass two or the terms be
// too many. (x + 2)*(y + 3) gives constant 6, 3x, 2y and one xy entry; squaring x + y reaches the
// key (x, y) twice, so its coefficient is 2.
std::optional<Sym> product(const Sym& a, const Sym& b) {
  if (!a.isAffine() || !b.isAffine()) return std::nullopt;
  if (a.lin.size() * b.lin.size() > kMaxQuadTerms) return std::nullopt;
  Sym r;
  r.c = a.c * b.c;
  for (const auto& [k, v] : a.lin) r.lin[k] += v * b.c;
  for (const auto& [k, v] : b.lin) r.lin[k] += v * a.c;
  for (const auto& [i, vi] : a.lin)
    for (const auto& [j, vj] : b.lin) r.quad[{std::min(i, j), std::max(i, j)}] += vi * vj;
  return r;
}

// The value of one operation on the symbolic values of its arguments.
Sym combine(std::int32_t op, std::vector<Sym>& args) {
  switch (op) {
    case code::POSATE:
      return std::move(args[0]);
    case code::PLUS:
      return add(std::move(args[0]), std::move(args[1]), 1.0);
    case code::MINUS:
      return add(std::move(args[0]), std::move(args[1]), -1.0);
    case code::NEGATE: {
      Sym r = std::move(args[0]);
      r.scale(-1.0);
      return r;
    }
    case code::PERCENT: {
      Sym r = std::move(args[0]);
      r.scale(0.01);
      return r;
    }
    case code::MULTIPLY:
      if (args[0].isConstant()) {
        Sym r = std::move(args[1]);
        r.scale(args[0].c);
        return r;
      }
      if (args[1].isConstant()) {
        Sym r = std::move(args[0]);
        r.scale(args[1].c);
        return r;
      }
      // product only reads its arguments, so they are still whole for opaque when it gives
      // nothing.
      if (auto p = product(args[0], args[1])) return std::move(*p);
      return opaque(args);
    case code::DIVIDE:
      // A zero divisor has no reciprocal to scale by, so it falls through to opaque.
      if (args[1].isConstant() && args[1].c != 0.0) {
        Sym r = std::move(args[0]);
        r.scale(1.0 / args[1].c);
        return r;
      }
      return opaque(args);
    case code::POWER:
      if (args[1].isConstant() && args[1].c == 1.0) return std::move(args[0]);
      if (args[1].isConstant() && args[1].c == 2.0) {
        if (auto p = product(args[0], args[0])) return std::move(*p);
      }
      return opaque(args);
    case code::SQR:
      if (auto p = product(args[0], args[0])) return std::move(*p);
      return opaque(args);
    default:
      return opaque(args);
  }
}

}  // namespace

std::int32_t analyseRow(std::span<const std::int32_t> code, std::span<const double> numbers,
                        std::span<const double> point, RowAnalysis& out) {
  out = RowAnalysis{};
  TapeStatus status = TapeStatus::Ok;
  std::int32_t errorWord = -1;
  const Tape t = Tape::compile(code, numbers, status, errorWord);
  if (status == TapeStatus::Unsupported) return kUnknownInstruction;
  if (status != TapeStatus::Ok) return kMalformedInstructions;
  out.columns = t.columns();
  // Columns are sorted, so testing the largest covers them all. Rows with user functions or random
  // parameters skip the evaluation below, and this is their only check against point.
  if (!out.columns.empty() &&
      (out.columns.back() < 0 || static_cast<std::size_t>(out.columns.back()) >= point.size()))
    return kMalformedInstructions;

  // The row must have a value where the solve starts. A user function or random
  // parameters have none until the solve provides them.
  if (!t.usesUser() && !t.usesRandom()) {
    double v = 0.0;
    const TapeStatus e = t.evaluate(point, v);
    if (e == TapeStatus::NumericError) return kNumericError;
    if (e == TapeStatus::Unsupported) return kUnknownInstruction;
    if (e != TapeStatus::Ok) return kMalformedInstructions;
    // Operations have already refused infinities and NaN, so this catches a row that is just a
    // constant or a column with such a value.
    if (!std::isfinite(v)) return kNotFinite;
  }

  const auto& nodes = t.nodes();
  std::vector<Sym> sym(nodes.size());
  std::vector<Sym> args;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const TapeNode& n = nodes[i];
    // Every node but a column's is used once, so its value can be moved on.
    auto take = [&](std::int32_t a) -> Sym {
      const auto ai = static_cast<std::size_t>(a);
      if (nodes[ai].op == code::PUSHVAR) return sym[ai];
      return std::move(sym[ai]);
    };
    Sym r;
    switch (n.op) {
      case code::PUSHNUM:
        r.c = n.value;
        break;
      case code::PUSHVAR:
        r.lin[n.operand] = 1.0;
        break;
      case code::PUSHRNDV:
        // A random parameter is a remainder without columns, so it never passes for a constant:
        // multiplied by x, it makes x a nonlinear column.
        r.rest = true;
        break;
      default: {
        args.clear();
        for (std::int32_t a : t.argsOf(n)) args.push_back(take(a));
        r = combine(n.op, args);
        break;
      }
    }
    sym[i] = std::move(r);
  }

  Sym& row = sym.back();
  // Filled for nonlinear rows too, so a column can appear both here and in nonlinearColumns, as x
  // does in x + SIN(x).
  for (const auto& [k, v] : row.lin)
    if (v != 0.0) out.linear.push_back({k, v});
  if (row.rest) {
    out.kind = RowKind::Nonlinear;
    std::vector<std::int32_t> cols = row.restCols;
    // Beside a remainder, quadratic terms are not listed separately; their columns join the
    // nonlinear ones.
    for (const auto& [k, v] : row.quad) {
      if (v == 0.0) continue;
      cols.push_back(k.first);
      cols.push_back(k.second);
    }
    std::sort(cols.begin(), cols.end());
    cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
    out.nonlinearColumns = std::move(cols);
    return kOk;
  }
  out.constant = row.c;
  // Coefficients are those of the product as written, neither halved nor doubled: 3*x*x gives (x,
  // x, 3).
  for (const auto& [k, v] : row.quad)
    if (v != 0.0) out.quadratic.push_back({k.first, k.second, v});
  if (!out.quadratic.empty()) {
    out.kind = RowKind::Quadratic;
    for (const QuadraticTerm& q : out.quadratic) {
      out.nonlinearColumns.push_back(q.col1);
      out.nonlinearColumns.push_back(q.col2);
    }
    std::sort(out.nonlinearColumns.begin(), out.nonlinearColumns.end());
    out.nonlinearColumns.erase(
        std::unique(out.nonlinearColumns.begin(), out.nonlinearColumns.end()),
        out.nonlinearColumns.end());
  } else {
    // Cancelled terms are gone by now, so x - x + 5 is Constant with value 5, though columns still
    // lists x.
    out.kind = out.linear.empty() ? RowKind::Constant : RowKind::Affine;
  }
  return kOk;
}

}  // namespace zumra
