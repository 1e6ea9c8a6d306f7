// A self-contained condition (constants, arguments, arithmetic, comparisons; see
// evalexpr::selfContained) prepared once for many arguments: its constants decoded and its
// operations checked, then run over a small stack of numbers alone.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/ksmtype.h"

namespace evalexpr {

class QuickCode {
public:
    // False when the code holds anything this form does not run; the caller then keeps
    // to the evaluator.
    bool prepare(KSMTYPE* state, std::span<const std::int32_t> code);
    // The value at the arguments (args[k - 1] for argument k), as the evaluator gives it;
    // false where the evaluator would meet an error, which is left to it to report.
    bool value(const std::int32_t* args, std::int32_t nargs, double& out) const;

private:
    // The operations by a dense number, so that the run's dispatch is one table jump.
    enum class Kind : std::uint8_t {
        Number, Argument, Negate, Not, Abs, Sign, Floor, Int, Sqrt, Sqr, Add, Sub, Mul, Div, Pow, Mod,
        Compare, And, Or, If
    };
    static Kind kindOf(std::int32_t op);
    struct Step {
        Kind kind = Kind::Number;
        std::int32_t op = 0;
        std::int32_t arg = 0;
        std::int32_t pops = 0;  // operands taken, less the result left
        bool constant = false;  // a binary operation whose right operand is `number`
        double number = 0;
    };
    std::vector<Step> steps_;
    std::int32_t depth_ = 0;
    double divLimit_ = 0, powLimit_ = 0;
};

}  // namespace evalexpr
