/*
 * Runs small programs in postfix code through the expression evaluator and checks status, result
 * and side effects. Code appends instructions in order, operands before their operator, and
 * Session evaluates them against its own tables. Simple operators are checked from tables of
 * cases, while texts, output, loops and set lookups have tests that also read the state fields the
 * evaluator fills. On a domain error the result is not a value but a measure of how far the
 * argument was out of range. Tests that call eval repeatedly on one Session keep its tables
 * between calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "engine/core/symbol_tables.h"
#include "eval/eval_session.h"

using evaltest::Code;
using evaltest::Session;

namespace {

// The left operand is pushed first, so the order matters for sub, div, pow and mod.
Code binary(double l, double r, std::int32_t op) { return Code().num(l).num(r).op(op); }
Code unary(double x, std::int32_t op) { return Code().num(x).op(op); }

struct NumberCase {
    const char* what;
    Code code;
    double expected;
};

TEST(ExpressionEvaluator, ComputesOperatorsAndFunctions) {
    // Largest magnitude expected here: exp(1000) is cut to it instead of becoming infinite, and
    // exp(-1000) gives its reciprocal instead of 0.
    const double inf = 1e307;
    // Some results differ from what the names suggest. OP_INT goes down (-2.5 gives -3) while
    // OP_FLOOR cuts toward zero (-2.5 gives -2). OP_WRAP maps 0 to 5 and 6 to 1 for length 5, so
    // it counts from 1. OP_MOD of -7 by 3 is 2, not the -1 of C. OP_MULTINV takes three weights
    // and three values: 0.5 lies between the running sums 0.3 and 0.6, so the second value, 8, is
    // picked.
    const NumberCase cases[] = {
        {"add", binary(2, 3, OP_ADD), 5},
        {"sub", binary(2, 3, OP_SUB), -1},
        {"div", binary(7, 2, OP_DIV), 3.5},
        {"(-2)^3", binary(-2, 3, OP_POW), -8},
        {"0^2", binary(0, 2, OP_POW), 0},
        {"signpower", binary(-2, 2, OP_SIGNPOWER), -4},
        {"exp(1000)", unary(1000, OP_EXP), inf},
        {"exp(-1000)", unary(-1000, OP_EXP), 1 / inf},
        {"wrap(0,5)", binary(0, 5, OP_WRAP), 5},
        {"wrap(6,5)", binary(6, 5, OP_WRAP), 1},
        {"int(-2.5)", unary(-2.5, OP_INT), -3},
        {"int(-3)", unary(-3, OP_INT), -3},
        {"int(2.7)", unary(2.7, OP_INT), 2},
        {"floor(-2.5)", unary(-2.5, OP_FLOOR), -2},
        {"mod(-6,3)", binary(-6, 3, OP_MOD), 0},
        {"mod(-7,3)", binary(-7, 3, OP_MOD), 2},
        {"mod(7,3)", binary(7, 3, OP_MOD), 1},
        {"cmp gt", binary(5, 1, OP_CMPGT), 1},
        {"cmp le", binary(5, 1, OP_CMPLE), 0},
        {"and", binary(2, 0, OP_AND), 0},
        {"or", binary(2, 0, OP_OR), 1},
        {"max", binary(2, 9, OP_MAX), 9},
        {"not", unary(0, OP_NOT), 1},
        {"sqr", unary(-3, OP_SQR), 9},
        {"fpa r=0", binary(0, 4, OP_FPA), 4},
        {"fpl", binary(1, 1, OP_FPL), 0.5},
        {"logb", binary(8, 2, OP_LOGB), 3},
        {"round", binary(2.345, 2, OP_ROUND), 2.35},
        {"if true", Code().num(1).num(10).num(20).op(OP_IF), 10},
        {"if false", Code().num(0).num(10).num(20).op(OP_IF), 20},
        {"smax", Code().num(3).num(8).num(-1).op(OP_SMAX, 3), 8},
        {"smin", Code().num(3).num(8).num(-1).op(OP_SMIN, 3), -1},
        {"unifinv", Code().num(0.5).num(1).num(3).op(OP_UNIFINV), 2},
        {"multinv", Code().num(0.5).num(0.3).num(0.3).num(0.4).num(7).num(8).num(9).op(OP_MULTINV, 7), 8},
        {"pi", Code().op(OP_PI), 3.141592653589793},
        {"normal cdf", Code().num(0).num(1).num(0).op(OP_PNORMCDF), 0.5},
        {"strlen", Code().str("abcd").op(OP_STRLEN), 4},
        {"text compare", Code().str("abc").str("A%C").op(OP_CMPEQ), 1},
        {"text star", Code().str("ab*").str("abcdef").op(OP_CMPEQ), 1},
        {"text order", Code().str("AB").str("ABC").op(OP_CMPLT), 1},
    };
    for (const NumberCase& c : cases) {
        // A fresh session for each case, so no error field or output carries over.
        Session s;
        const auto v = s.eval(c.code);
        EXPECT_EQ(v.status, EVAL_OK) << c.what;
        // The tolerance is relative for results above 1 in magnitude and absolute below that.
        EXPECT_NEAR(v.result, c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected))) << c.what;
    }
}

// A case whose arguments lie outside the operator's domain, with the number the evaluator leaves
// as its result.
struct DomainCase {
    const char* what;
    Code code;
    double measure;
};

TEST(ExpressionEvaluator, InverseNormalIsTheKernels) {
    // The kernel's rational approximation is good to about 1e-8 of the deviation.
    Session s;
    // Probability 0.5 gives the mean, 10. A deviation of 2 scales the approximation error to about
    // 2e-8, within the 1e-7 allowed.
    const auto v = s.eval(Code().num(0.5).num(10).num(2).op(OP_NORMINV));
    EXPECT_EQ(v.status, EVAL_OK);
    EXPECT_NEAR(v.result, 10, 1e-7);
}

TEST(ExpressionEvaluator, DomainErrorsReportTheirMeasure) {
    // The measures are negative and grow with the distance from the domain: sqrt(-3) gives -3 - 1
    // = -4, and normsinv(2) gives -|2 - 0.5| = -1.5. For a power both operands count, so 0^0 gives
    // -1 - 1 = -2.
    const DomainCase cases[] = {
        {"(-8)^(1/3)", binary(-8, 1.0 / 3, OP_POW), -std::fabs(1 - 8) - std::fabs(1 - 1.0 / 3)},
        {"0^0", binary(0, 0, OP_POW), -2},
        {"log(0)", unary(0, OP_LOG), -1},
        {"sqrt(-3)", unary(-3, OP_SQRT), -4},
        {"acosh(1)", unary(1, OP_ACOSH), 1 - 1.1},
        {"atanh(2)", unary(2, OP_ATANH), -2},
        {"1/0", binary(1, 0, OP_DIV), -1},
        {"0/0", binary(0, 0, OP_DIV), -1},
        {"mod(1,0)", binary(1, 0, OP_MOD), -1},
        {"normsinv(2)", unary(2, OP_NORMSINV), -1.5},
        {"unifinv(1.5)", Code().num(1.5).num(1).num(3).op(OP_UNIFINV), -1},
        {"norminv(1.5)", Code().num(1.5).num(0).num(1).op(OP_NORMINV), -1},
    };
    for (const DomainCase& c : cases) {
        Session s;
        const auto v = s.eval(c.code);
        EXPECT_EQ(v.status, EVAL_DOMAIN) << c.what;
        EXPECT_NEAR(v.result, c.measure, 1e-12) << c.what;
        // A zero measure could not be told from a met condition.
        EXPECT_NE(v.result, 0) << c.what;
    }
}

TEST(ExpressionEvaluator, DeferredErrorsFollowTheValueThatCarriesThem) {
    Session s;
    s.variables(1);
    s.known(1, 0);
    // @IF(X > 0, 1/X, 0) at X = 0: the failing branch is not chosen.
    Code guarded;
    // Postfix code computes both branches before OP_IF runs, so 1/X has already failed by then.
    // The error stays with that operand and is dropped together with it.
    guarded.var(1).num(0).op(OP_CMPGT).num(1).var(1).op(OP_DIV).num(0).op(OP_IF);
    auto v = s.eval(guarded);
    EXPECT_EQ(v.status, EVAL_OK);
    EXPECT_EQ(v.result, 0);
    // 5 > 1/X at X = 0 keeps the division's error.
    Code compare;
    // A comparison uses both operands, so an error in either one must reach its result.
    compare.num(5).num(1).var(1).op(OP_DIV).op(OP_CMPGT);
    v = s.eval(compare);
    EXPECT_EQ(v.status, EVAL_DOMAIN);
    // @SMAX over a failed operand yields that failure.
    Code smax;
    smax.num(2).num(1).var(1).op(OP_DIV).num(3).op(OP_SMAX, 3);
    v = s.eval(smax);
    EXPECT_EQ(v.status, EVAL_DOMAIN);
    // The -1 is the measure of 1/0, not a maximum over 2 and 3.
    EXPECT_EQ(v.result, -1);
}

TEST(ExpressionEvaluator, TextsAndTheirRules) {
    Session s;
    Code repeat;
    // A number to the left of a text repeats it. With the operands swapped, as tested below, the
    // product is an error.
    repeat.num(3).str("AB").op(OP_MUL).op(OP_WRITE, 1);
    auto v = s.eval(repeat);
    ASSERT_EQ(v.status, EVAL_OK);
    ASSERT_EQ(s.s().OUTITEMCOUNT, 1);
    // Kind 1 marks the item as text.
    EXPECT_EQ(s.at<std::int32_t>(s.s().OUTITEMKIND)[0], 1);
    EXPECT_STREQ(s.at<char>(s.s().OUTCHARS), "ABABAB");

    EXPECT_EQ(s.eval(Code().str("AB").num(3).op(OP_MUL)).status, EVAL_MIXED);
    EXPECT_EQ(s.eval(Code().str("AB").num(3).op(OP_SUB)).status, EVAL_TEXT);
    EXPECT_EQ(s.eval(Code().num(3).op(OP_STRLEN)).status, EVAL_STRLEN);
    // A line break counts as two characters by default and as one when the third argument of eval
    // is 1.
    EXPECT_EQ(s.eval(Code().num(2).op(OP_NEWLINE).op(OP_STRLEN)).result, 4);
    EXPECT_EQ(s.eval(Code().num(2).op(OP_NEWLINE).op(OP_STRLEN), {}, 1).result, 2);
    v = s.eval(Code().str("ab").str("cd").op(OP_ADD).op(OP_STRLEN));
    EXPECT_EQ(v.result, 4);
}

TEST(ExpressionEvaluator, FormatAcceptsOnlyCheckedFormats) {
    Session s;
    auto v = s.eval(Code().num(3.14159).str("%8.2f").op(OP_FORMAT).op(OP_WRITE, 1));
    ASSERT_EQ(v.status, EVAL_OK);
    // Width 8 pads the four characters of 3.14 with four spaces.
    EXPECT_STREQ(s.at<char>(s.s().OUTCHARS), "    3.14");
    // In the printf family %n writes through a pointer, and %*d reads its width from a further
    // argument. Neither has a matching operand here, so such formats must be refused before any
    // formatting. Text after the conversion is refused too.
    EXPECT_EQ(s.eval(Code().num(1).str("%n").op(OP_FORMAT)).status, EVAL_FORMAT);
    EXPECT_EQ(s.eval(Code().num(1).str("%*d").op(OP_FORMAT)).status, EVAL_FORMAT);
    EXPECT_EQ(s.eval(Code().num(1).str("%8.2fX").op(OP_FORMAT)).status, EVAL_FORMAT);
    v = s.eval(Code().str("ab").str("%-4s").op(OP_FORMAT).op(OP_WRITE, 1));
    EXPECT_STREQ(s.at<char>(s.s().OUTCHARS), "ab  ");
}

TEST(ExpressionEvaluator, WriteCollectsNumbersAndTexts) {
    Session s;
    // The operand 7 is larger than the three entries on the stack, and three items are written.
    auto v = s.eval(Code().num(1.5).str("x").num(-2).op(OP_WRITE, 7));
    ASSERT_EQ(v.status, EVAL_OK);
    EXPECT_EQ(s.s().OUTITEMCOUNT, 3);
    EXPECT_EQ(s.s().OUTITEMLAST, 3);
    EXPECT_EQ(s.s().OUTNUMCOUNT, 2);
    // One character and its null fill a slot of four.
    EXPECT_EQ(s.s().OUTCHARCOUNT, 4);
    EXPECT_EQ(s.at<double>(s.s().OUTNUMBERS)[1], -2);
    // The reference counts within the item's own kind, from 1: the third item is the second
    // number.
    EXPECT_EQ(s.at<std::int64_t>(s.s().OUTITEMREF)[2], 2);
}

// @SUM over a set: PUSHZ 1, SETUP q, head GETNEXT exit, body PUSHX k ADD, GOTO head, POPSET.
Code sumOverSet(std::int32_t q, std::int32_t framePos) {
    Code c;
    c.op(OP_PUSHZ, 1).op(OP_SETUP, q);
    // head at offset 4 (1-based within this code): GETNEXT j; body 5 words; GOTO; POPSET
    c.op(OP_GETNEXT, 8).op(OP_PUSHX, framePos).op(OP_ADD).op(OP_GOTO, -6).op(OP_POPSET);
    return c;
}

TEST(ExpressionEvaluator, SetLoops) {
    Session s;
    s.setTables();
    const std::int32_t four = s.addSet(4);
    const std::int32_t empty = s.addSet(0);
    auto v = s.eval(sumOverSet(four, 1));
    EXPECT_EQ(v.status, EVAL_OK);
    EXPECT_EQ(v.result, 1 + 2 + 3 + 4);
    // The head leaves the loop at once, so the 0 pushed before it remains as the sum.
    v = s.eval(sumOverSet(empty, 1));
    EXPECT_EQ(v.status, EVAL_OK);
    EXPECT_EQ(v.result, 0);
    // A full frame leaves no room for a loop's index.
    std::vector<std::int32_t> frame(60, 1);
    v = s.eval(sumOverSet(four, 61), frame);
    EXPECT_EQ(v.status, EVAL_OVERFLOW);
    EXPECT_NE(testhost::output().find("Stack overflow. Expression too complex."), std::string::npos);
}

TEST(ExpressionEvaluator, StopsAtBegrowOnlyWhenAsked) {
    Session s;
    Code c;
    // Without the stop request the marker has no effect and 1 + 2 = 3 results. With it, evaluation
    // ends while 1 is alone on the stack.
    c.num(1).op(OP_BEGROW).num(2).op(OP_ADD);
    auto v = s.eval(c);
    EXPECT_EQ(v.result, 3);
    v = s.eval(c, {}, 0, 1);
    EXPECT_EQ(v.result, 1);
    EXPECT_EQ(s.s().NUMINS - v.stopAt, 3 + 1 + 1 - 1);
}

TEST(ExpressionEvaluator, TooManyTextsAndUnknownVariables) {
    Session s;
    Code c;
    // The texts are left on the stack together, since nothing consumes them.
    for (int i = 0; i < 257; ++i) c.str("t");
    EXPECT_EQ(s.eval(c).status, EVAL_TEXTS);
    s.variables(2);
    s.known(1, 4);
    EXPECT_EQ(s.eval(Code().var(1)).rc, 0);
    EXPECT_EQ(s.eval(Code().var(1)).result, 4);
    // Variable 2 exists but was given no value, which shows in the return code rather than in the
    // status.
    EXPECT_EQ(s.eval(Code().var(2)).rc, -1);
}

TEST(ExpressionEvaluator, AttributeElementsAndMissingMembers) {
    Session s;
    s.setTables();
    s.variables(20);
    const std::int32_t q = s.addSet(3);
    s.at<std::int32_t>(s.s().SETVARBASE)[q - 1] = 10;
    s.at<std::int32_t>(s.s().SETATTRSTART)[q - 1] = 1;
    s.at<std::int32_t>(s.s().SETATTRSTART)[q] = 3;  // two attributes on the set
    // Base 10, two variables per member: 10 + (3 - 1) * 2 + (2 - 1) = 15 is the variable to be
    // read.
    s.known(10 + 2 * 2 + 1, 42);  // member 3, attribute 2
    auto v = s.eval(Code().num(3).op(OP_PUSHS, 2).op(q));
    EXPECT_EQ(v.status, EVAL_OK);
    EXPECT_EQ(v.result, 42);
    // Member 4 is past the end of a set of three. The error fields then name the set, the
    // attribute and the index that failed.
    v = s.eval(Code().num(4).op(OP_PUSHS, 2).op(q));
    EXPECT_EQ(v.status, EVAL_NOMEMBER);
    EXPECT_EQ(s.s().ERRINT1, q);
    EXPECT_EQ(s.s().ERRINT2, 2);
    EXPECT_EQ(s.s().ERRINT4, 1);
    EXPECT_EQ(s.s().ERRREAL1, 4);
}

// Member names come from the shared name table, from each set's own first entry on.
TEST(ExpressionEvaluator, MemberNamesOfEverySet) {
    Session s;
    s.setTables();
    const std::int32_t first = s.addSet(3);
    const std::int32_t second = s.addSet(3);
    // Insertion order fixes the entry numbers, P = 1 to Z = 6.
    for (const char* name : {"P", "Q", "R", "X", "Y", "Z"}) {
        std::int32_t len = 1, status = 0;
        HASHINSERT(s.pool(), s.state(), &s.s().MEMBERNAMES, &s.s().MEMBERCOUNT,
                   &s.s().MEMBERNAMECAP, name, &len, &s.s().MEMBERHASH, &s.s().MEMBERHASHSIZE,
                   &status);
        ASSERT_EQ(status, 0);
    }
    // Entries 4 to 6 belong to the second set, so its member k is entry 4 + k - 1.
    s.at<std::int32_t>(s.s().SETMEMBERSTART)[second - 1] = 4;
    Code c;
    // The sets alternate on purpose: a lookup that ignored a set's own start would give the same
    // name twice in a row.
    for (const double k : {1.0, 3.0}) {
        c.num(k).op(OP_PUSHSETN, second);
        c.num(k).op(OP_PUSHSETN, first);
    }
    auto v = s.eval(c.op(OP_WRITE, 4));
    ASSERT_EQ(v.status, EVAL_OK);
    // Each text takes its own four-character slot.
    const char* texts = s.at<char>(s.s().OUTCHARS);
    ASSERT_EQ(s.s().OUTCHARCOUNT, 16);
    for (const auto& [slot, name] : {std::pair{0, "X"}, {1, "P"}, {2, "Z"}, {3, "R"}})
        EXPECT_STREQ(texts + 4 * slot, name) << slot;
    // Member 4 would be entry 7, beyond both the set and the table.
    EXPECT_EQ(s.eval(Code().num(4).op(OP_PUSHSETN, second)).status, EVAL_NONAME);
}

TEST(ExpressionEvaluator, UnsupportedOpcodeStopsWithInternalError) {
    Session s;
    EXPECT_EQ(s.eval(Code().op(OP_SOLVE)).status, EVAL_INTERNAL);
    // The spaces belong to the match, because the opcode is printed right-aligned in a fixed
    // width.
    EXPECT_NE(testhost::output().find("UNSUPPORTED FUNCTION:         17"), std::string::npos);
}

}  // namespace
