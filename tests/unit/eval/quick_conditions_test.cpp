/*
 * Compares the quick form of a condition with the full evaluator on the same code words. prepare
 * takes the code and either accepts it or refuses it, and value then computes it from an argument
 * array alone. The first test sweeps argument pairs through both paths, and the second fixes which
 * code is refused. A refusal or a declined value is reported by a false return and not by an error
 * status.
 */
#include "engine/eval/quick_conditions.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "eval/eval_session.h"

namespace {

using evaltest::Code;

// A condition in the quick form gives the evaluator's value at every argument, and
// declines exactly where the evaluator meets an error.
TEST(QuickConditions, AgreeWithTheEvaluator) {
    evaltest::Session s;
    // Each call returns a new Code that pushes one argument, so the cases can chain onto it
    // without sharing a program.
    const auto a = [] { return Code().op(OP_PUSHATX, 1); };
    const auto b = [] { return Code().op(OP_PUSHATX, 2); };
    // The cases mix constants before, after and between arguments, since each arrangement places
    // the operands differently. Some fail at part of the arguments by design: division computes a
    // / (b - 2), which has no value at b = 2.
    const struct {
        const char* name;
        Code code;
    } cases[] = {
        {"mod ne", a().append(b()).op(OP_ADD).num(3).op(OP_MOD).num(0).op(OP_CMPNE)},
        {"mod eq", Code().num(7).append(a()).op(OP_MUL).num(3).append(b()).op(OP_MUL).op(OP_ADD)
                       .num(10).op(OP_MOD).num(0).op(OP_CMPEQ)},
        {"compare and or", a().append(b()).op(OP_CMPLT).append(a()).num(2).op(OP_CMPGE).op(OP_AND)
                               .append(b()).num(4).op(OP_CMPEQ).op(OP_OR)},
        {"le gt not", a().append(b()).op(OP_CMPLE).op(OP_NOT).append(a()).num(3).op(OP_CMPGT).op(OP_SUB)},
        {"division", a().append(b()).num(2).op(OP_SUB).op(OP_DIV)},
        {"mod by zero", a().append(b()).num(2).op(OP_SUB).op(OP_MOD)},
        {"power", a().num(0.5).op(OP_SUB).append(b()).num(2).op(OP_DIV).op(OP_POW)},
        {"roots", a().append(b()).op(OP_SUB).op(OP_SQRT).op(OP_SQR)},
        {"if", a().append(b()).op(OP_CMPGT).append(a()).append(b()).op(OP_NEGATE).op(OP_IF)},
        {"rounding", a().num(2.5).op(OP_DIV).op(OP_FLOOR).append(b()).num(-1.5).op(OP_MUL).op(OP_INT)
                         .op(OP_ADD).op(OP_ABS).append(a()).append(b()).op(OP_SUB).op(OP_SIGN).op(OP_MUL)},
        {"parenthesis", a().op(OP_NOPPAREN, 44).append(b()).op(OP_ADD)},
        {"numbers in a row", Code().num(2).num(3).op(OP_POW).append(a()).op(OP_MUL).num(4).op(OP_SUB).num(5)
                                 .op(OP_CMPLE).num(1).op(OP_OR)},
        {"numbers before arguments", Code().num(0.1).append(a()).op(OP_ADD).num(-3).append(b()).op(OP_MUL)
                                         .op(OP_SUB).num(0.7).append(b()).op(OP_ADD).op(OP_DIV)},
        {"constant divisors", a().num(4).op(OP_DIV).append(b()).num(2.5).op(OP_MOD).op(OP_ADD).num(-3).op(OP_MOD)},
    };
    for (const auto& c : cases) {
        evalexpr::QuickCode quick;
        // An assertion, because value has a meaning only after code was accepted.
        ASSERT_TRUE(quick.prepare(s.state(), c.code.w)) << c.name;
        std::int32_t agreed = 0, declined = 0;
        // 36 pairs in all. For division the six with j = 2 have a zero divisor and the other 30
        // give a value.
        for (std::int32_t i = 0; i <= 5; ++i) {
            for (std::int32_t j = 0; j <= 5; ++j) {
                // The third argument is a spare that no case reads.
                const std::array<std::int32_t, 3> args{i, j, 0};
                double want = 0, got = 0;
                const bool evaluated = evalexpr::evaluateQuietly(s.pool(), s.state(), c.code.w, args.data(), want) == EVAL_OK;
                const bool quickly = quick.value(args.data(), 3, got);
                // Both directions count: a value where the evaluator fails is as wrong as a
                // refusal where it succeeds.
                ASSERT_EQ(quickly, evaluated) << c.name << " at " << i << ", " << j;
                if (evaluated) {
                    // Equality is exact, without a tolerance. The quick form must therefore round
                    // as the evaluator does at each step, and regrouping a sum that starts with
                    // 0.1 could already break this.
                    ASSERT_EQ(got, want) << c.name << " at " << i << ", " << j;
                }
                (evaluated ? agreed : declined) += 1;
            }
        }
        // Without this, a case that declined everywhere would pass the loop.
        EXPECT_GT(agreed, 0) << c.name;
        const std::string name = c.name;
        // These four must also meet a failure, or their domain checks would go untested.
        if (name == "division" || name == "mod by zero" || name == "power" || name == "roots") {
            EXPECT_GT(declined, 0) << c.name;
        }
    }
}

TEST(QuickConditions, TakeOnlyWhatNeedsNothingShared) {
    evaltest::Session s;
    evalexpr::QuickCode quick;
    // One reason for each refusal: a variable lives in the shared tables, the sine is not taken
    // over, OP_ADD finds no operands, and empty code leaves no result.
    EXPECT_FALSE(quick.prepare(s.state(), Code().var(1).num(1).op(OP_ADD).w));
    EXPECT_FALSE(quick.prepare(s.state(), Code().num(1).op(OP_SIN).w));
    EXPECT_FALSE(quick.prepare(s.state(), Code().op(OP_ADD).w));
    EXPECT_FALSE(quick.prepare(s.state(), {}));
    // The object is used again after four refusals, so prepare must leave nothing behind that
    // spoils the next code.
    EXPECT_TRUE(quick.prepare(s.state(), Code().num(2).num(3).op(OP_MUL).w));
    double v = 0;
    // Code made of constants reads no argument, so a null array of length 0 is enough.
    ASSERT_TRUE(quick.value(nullptr, 0, v));
    EXPECT_EQ(v, 6);
}

}  // namespace
