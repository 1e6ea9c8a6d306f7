/*
 * Checks how a row of the model is classified with respect to one target variable. Each row is
 * stored as postfix code, and EVALROW walks it with a kind for each stack entry instead of just a
 * value. The class depends on the target, on which variables are already known and on whether the
 * constant parts can be computed. The last test calls CHKSTACK, which combines such kinds,
 * directly on arrays.
 */
#include <gtest/gtest.h>

#include "engine/eval/row_linearity.h"
#include "eval/eval_session.h"

using evaltest::Code;
using evaltest::Session;

namespace {

constexpr std::int32_t X = 1, Y = 2;

struct RowCase {
    const char* what;
    Code code;
    std::int32_t target;
    bool yKnown;
    std::int32_t expected;
};

// Stores the code as row 1 and classifies it. The block pointer is fetched after the row is
// stored, so it refers to the block as it is then. result starts at -1 so an unwritten class is
// noticed.
std::int32_t classify(Session& s, const Code& c, std::int32_t target) {
    s.rowCode(1, c);
    std::int32_t r = 1, t = target, result = -1;
    EVALROW(s.pool(), s.state(), &r, &t, blockPtr<std::int32_t>(s.pool(), s.state(), s.s().CODEBLOCK),
            &result);
    return result;
}

TEST(RowLinearity, ClassifiesRowsAgainstTheTarget) {
    // SOLVABLE needs the target to enter linearly with a coefficient that can be computed, and a
    // second unknown makes the row MIXED, even in a plain sum. Coefficients are tracked through
    // the row, so 2x - x - x ends at 0 and is FREE. UNDEFINED covers constant parts without a
    // finite value: 1e10 / 1e-300 would be 1e310 and exp(710) is about 2.2e308, both above the
    // largest double, near 1.8e308. exp(-800) merely underflows and does no harm.
    const RowCase cases[] = {
        {"x - 5", Code().var(X).num(5).op(OP_SUB), X, false, ROWCLASS_SOLVABLE},
        {"x - 5 for y", Code().var(X).num(5).op(OP_SUB), Y, false, ROWCLASS_FREE},
        {"x * y, y unknown", Code().var(X).var(Y).op(OP_MUL), X, false, ROWCLASS_MIXED},
        {"x + y, y unknown", Code().var(X).var(Y).op(OP_ADD), X, false, ROWCLASS_MIXED},
        {"x * y, y known", Code().var(X).var(Y).op(OP_MUL), X, true, ROWCLASS_SOLVABLE},
        {"x * x", Code().var(X).var(X).op(OP_MUL), X, false, ROWCLASS_NONLINEAR},
        {"x - x", Code().var(X).var(X).op(OP_SUB), X, false, ROWCLASS_FREE},
        {"2x - x - x", Code().num(2).var(X).op(OP_MUL).var(X).op(OP_SUB).var(X).op(OP_SUB), X, false,
         ROWCLASS_FREE},
        {"1 / x", Code().num(1).var(X).op(OP_DIV), X, false, ROWCLASS_NONLINEAR},
        {"x / 2", Code().var(X).num(2).op(OP_DIV), X, false, ROWCLASS_SOLVABLE},
        {"(x + 1e10) / 1e-300", Code().var(X).num(1e10).op(OP_ADD).num(1e-300).op(OP_DIV), X, false,
         ROWCLASS_UNDEFINED},
        {"x + log(0)", Code().var(X).num(0).op(OP_LOG).op(OP_ADD), X, false, ROWCLASS_UNDEFINED},
        {"x + exp(710)", Code().var(X).num(710).op(OP_EXP).op(OP_ADD), X, false, ROWCLASS_UNDEFINED},
        {"x + exp(-800)", Code().var(X).num(-800).op(OP_EXP).op(OP_ADD), X, false, ROWCLASS_SOLVABLE},
        {"sqr(x)", Code().var(X).op(OP_SQR), X, false, ROWCLASS_NONLINEAR},
        {"x ^ 1", Code().var(X).num(1).op(OP_POW), X, false, ROWCLASS_SOLVABLE},
        {"x + (-8)^(1/3)", Code().var(X).num(-8).num(1.0 / 3).op(OP_POW).op(OP_ADD), X, false,
         ROWCLASS_UNDEFINED},
        {"@if(y, 1, 2)", Code().var(Y).num(1).num(2).op(OP_IF), X, false, ROWCLASS_FREE},
        {"x + unifinv(0.5,1,3)", Code().var(X).num(0.5).num(1).num(3).op(OP_UNIFINV).op(OP_ADD), X,
         false, ROWCLASS_SOLVABLE},
        {"x + unifinv(1.5,1,3)", Code().var(X).num(1.5).num(1).num(3).op(OP_UNIFINV).op(OP_ADD), X,
         false, ROWCLASS_UNDEFINED},
        {"x + norminv(1.5,0,1)", Code().var(X).num(1.5).num(0).num(1).op(OP_NORMINV).op(OP_ADD), X,
         false, ROWCLASS_UNDEFINED},
        {"two entries left", Code().var(X).num(1), X, false, ROWCLASS_FAILED},
        {"jump on x", Code().var(X).op(OP_IFGOTO, 2).num(1), X, false, ROWCLASS_NONLINEAR},
    };
    for (const RowCase& c : cases) {
        Session s;
        s.variables(2);
        s.rows(1);
        // X stays unknown in these cases. With Y = 3 the product x * y becomes 3x, which is
        // linear.
        if (c.yKnown) s.known(Y, 3);
        EXPECT_EQ(classify(s, c.code, c.target), c.expected) << c.what;
    }
}

TEST(RowLinearity, KnownTargetIsNoLongerSolvedFor) {
    Session s;
    s.variables(2);
    s.rows(1);
    // With X fixed at 2 the row is the constant 2 - 5 = -3, and Y does not occur in it.
    s.known(X, 2);
    EXPECT_EQ(classify(s, Code().var(X).num(5).op(OP_SUB), Y), ROWCLASS_FREE);
}

TEST(RowLinearity, UndefinedRowNamesTheCodePosition) {
    Session s;
    s.variables(1);
    s.rows(1);
    // The square root of -1 fails on a constant, so no value of X can give the row a value.
    EXPECT_EQ(classify(s, Code().var(X).num(-1).op(OP_SQRT).op(OP_ADD), X),
              ROWCLASS_UNDEFINED);
    // The position is compared with NUMINS rather than a fixed number, so the check does not
    // depend on how much code the session holds.
    EXPECT_EQ(s.s().ERRINT1, s.s().NUMINS + 1);
    EXPECT_EQ(s.s().ERRINT3, s.s().ERRINT1);
}

TEST(RowLinearity, InvalidCodeIsAnInternalError) {
    Session s;
    s.variables(1);
    s.rows(1);
    // The expression evaluator accepts OP_WRITE, but inside a row it is an invalid instruction.
    EXPECT_EQ(classify(s, Code().var(X).op(OP_WRITE, 1), X), ROWCLASS_INTERNAL);
    EXPECT_NE(testhost::output().find("INVALID INSTRUCTION CODE"), std::string::npos);
}

TEST(RowLinearity, CheckStackCombinesKinds) {
    // The kinds lie bottom to top, and CHKSTACK looks at the n entries that end at depth.
    const std::int32_t kinds[] = {SK_KNOWN, SK_UNKNOWN, SK_LINEAR};
    std::int32_t n = 3, depth = 3, maxk = 0, mink = 0, flag = 0;
    // An unknown next to a linear entry makes the group mixed and sets the lowest flag bit.
    EXPECT_EQ(CHKSTACK(&n, kinds, &depth, &maxk, &mink, &flag), SK_MIXED);
    EXPECT_EQ(flag & 1, 1);
    EXPECT_EQ(maxk, SK_LINEAR);
    EXPECT_EQ(mink, SK_KNOWN);
    n = 2;
    depth = 2;
    // Without the linear entry the unknown one decides. The flag still holds its earlier value
    // here, so 0 must be written again.
    EXPECT_EQ(CHKSTACK(&n, kinds, &depth, &maxk, &mink, &flag), SK_UNKNOWN);
    EXPECT_EQ(flag, 0);
    n = 0;
    EXPECT_EQ(CHKSTACK(&n, kinds, &depth, &maxk, &mink, &flag), 0);
    // With no entries the minimum keeps its start value of 100, above the kinds used here.
    EXPECT_EQ(mink, 100);
    // 9 is no stack kind and must be reported, not combined.
    const std::int32_t bad[] = {SK_KNOWN, 9};
    n = 2;
    EXPECT_EQ(CHKSTACK(&n, bad, &depth, &maxk, &mink, &flag), ROWCLASS_INTERNAL);
}

}  // namespace
