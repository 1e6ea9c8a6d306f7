/*
 * Checks the numeric and probability functions by pushing operands, applying one operator and
 * comparing what @WRITE prints. Exact results sit in tables of cases that expectCases runs, each
 * in a new session, while approximated ones are parsed back and compared within a tolerance. A
 * domain failure is only noted on the value, so the @WRITE that written() appends is what brings
 * it out as an error. The last tests cover errors that behave differently: text operands and
 * refused degrees of freedom.
 */
#include <gtest/gtest.h>

#include <string>

#include "calc/function_runner.h"

using calctest::Code;
using calctest::run;
using calctest::Session;
using calctest::written;

namespace {

// Operands are pushed left to right, so the first argument lies deepest on the stack; the ATAN2
// case relies on this order.
Code one(double x, std::int32_t op) { return Code().num(x).op(op); }
Code two(double x, double y, std::int32_t op) { return Code().num(x).num(y).op(op); }
// These operators take any number of operands, so the count goes into the code as the operator's
// argument: {3, 8, -1} gives 3.
Code list(std::initializer_list<double> xs, std::int32_t op) {
    Code c;
    for (double x : xs) c.num(x);
    return c.op(op, static_cast<std::int32_t>(xs.size()));
}

// The code leaves its value on the stack and must not write it, as expectCases adds the @WRITE.
struct Case {
    const char* what;
    Code code;
    const char* printed;  // what @WRITE shows; nullptr: a domain failure (error 5)
};

// The printed text must match exactly, so a case checks the sixteen-digit format along with the
// value. The label what is there to identify the failing case, since all cases share these lines.
void expectCases(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        Session s;
        const auto r = run(s, written(c->code));
        if (c->printed == nullptr) {
            EXPECT_EQ(r.errnum, calc::XERR_ARITH) << c->what;
        } else {
            EXPECT_EQ(r.errnum, 0) << c->what;
            EXPECT_EQ(r.output, c->printed) << c->what;
        }
    }
}

TEST(NumericFunctions, ValuesAndDomains) {
    // Some results differ from what C programmers expect. OP_FLOOR cuts toward zero (-2.5 gives
    // -2) and OP_INT goes down (-2.5 gives -3). OP_MOD takes the sign of the divisor: 7 and -3
    // leave -2. OP_WRAP runs from 1 to the modulus, so 0 wraps to 5 where a remainder would be 0.
    const Case cases[] = {
        {"abs", one(-2.5, OP_ABS), "2.5"},
        {"sign of 0", one(0, OP_SIGN), "0"},
        {"sign of -3", one(-3, OP_SIGN), "-1"},
        {"exp(-800) is 0", one(-800, OP_EXP), "0"},
        {"exp(707) overflows", one(707, OP_EXP), nullptr},
        {"log(1e-31)", one(1e-31, OP_LOG), nullptr},
        {"log(1e-30)", one(1e-30, OP_LOG), "-69.07755278982137"},
        {"log10(1000)", one(1000, OP_LOG10), "3"},
        {"pow(-8, 1/3)", two(-8, 1.0 / 3, OP_POWFN), nullptr},
        {"pow(-2, 3)", two(-2, 3, OP_POWFN), "-8"},
        {"pow(0, 0)", two(0, 0, OP_POWFN), nullptr},
        {"pow(0, 2)", two(0, 2, OP_POWFN), "0"},
        {"pow(10, 400)", two(10, 400, OP_POWFN), nullptr},
        {"pow(10, -400)", two(10, -400, OP_POWFN), "0"},
        {"power operator", two(2, 10, OP_POW), "1024"},
        {"signpower(-2, 2)", two(-2, 2, OP_SIGNPOWER), "-4"},
        {"wrap(0, 5)", two(0, 5, OP_WRAP), "5"},
        {"wrap(6, 5)", two(6, 5, OP_WRAP), "1"},
        {"wrap(3, 0)", two(3, 0, OP_WRAP), nullptr},
        {"mod(5, 0)", two(5, 0, OP_MOD), nullptr},
        {"mod(-1, 3)", two(-1, 3, OP_MOD), "2"},
        // An exact multiple leaves nothing over.
        {"mod(-6, 3)", two(-6, 3, OP_MOD), "0"},
        {"mod(7, -3)", two(7, -3, OP_MOD), "-2"},
        {"floor(-2.5)", one(-2.5, OP_FLOOR), "-2"},
        {"floor snaps", one(2.9999999999999996, OP_FLOOR), "3"},
        {"int(-2.5)", one(-2.5, OP_INT), "-3"},
        // A negative whole number is its own integer part.
        {"int(-3)", one(-3, OP_INT), "-3"},
        {"int(2.7)", one(2.7, OP_INT), "2"},
        {"atan2(0, 0)", two(0, 0, OP_ATAN2), nullptr},
        {"atan2 takes X first", two(0, 1, OP_ATAN2), "1.570796326794897"},
        {"logb(8, 2)", two(8, 2, OP_LOGB), "3"},
        {"logb(8, 1)", two(8, 1, OP_LOGB), nullptr},
        {"logb(-8, 2)", two(-8, 2, OP_LOGB), nullptr},
        {"acosh(0.5)", one(0.5, OP_ACOSH), nullptr},
        {"acosh(1)", one(1, OP_ACOSH), "0"},
        {"atanh(1)", one(1, OP_ATANH), nullptr},
        {"asin(2)", one(2, OP_ASIN), nullptr},
        {"sqrt(-1)", one(-1, OP_SQRT), nullptr},
        {"sqrt(2.25)", one(2.25, OP_SQRT), "1.5"},
        {"sqr(-3)", one(-3, OP_SQR), "9"},
        {"round", two(2.345, 2, OP_ROUND), "2.35"},
        {"roundup", two(2.341, 2, OP_ROUNDUP), "2.35"},
        {"rounddown", two(-2.349, 2, OP_ROUNDDOWN), "-2.34"},
        {"smax keeps the largest", list({3, 8, -1}, OP_SMAX), "8"},
        {"smin keeps the smallest", list({3, 8, -1}, OP_SMIN), "-1"},
        {"pi", Code().op(OP_PI), "3.141592653589793"},
        {"lmtd of opposite signs", two(2, -1, OP_LMTD), nullptr},
        {"negative zero prints 0", Code().num(-0.0), "0"},
        {"abs of negative zero", one(-0.0, OP_ABS), "0"},
    };
    expectCases(std::begin(cases), std::end(cases));
}

TEST(ProbabilityFunctions, ValuesAndDomains) {
    // OP_MULTINV takes p, then all probabilities, then as many values. For p = 0.5 the sums are
    // 0.2 and 0.5, so the second value, 20, is the first to reach p. When the sum stays below p,
    // as 0.5 does for 0.9, the last value is returned.
    const Case cases[] = {
        {"fpa(0, 10)", two(0, 10, OP_FPA), "10"},
        {"fpa(-0.1, 10)", two(-0.1, 10, OP_FPA), nullptr},
        {"fpl(0.1, 0)", two(0.1, 0, OP_FPL), "1"},
        {"fpl(1, 1)", two(1, 1, OP_FPL), "0.5"},
        {"psl(0)", one(0, OP_PSL), "0.3989422803"},
        {"normsinv(1.2)", one(1.2, OP_NORMSINV), nullptr},
        {"norminv with negative sigma", Code().num(0.5).num(0).num(-1).op(OP_NORMINV), nullptr},
        {"triainv low above high", Code().num(0.5).num(3).num(1).num(2).op(OP_TRIAINV), nullptr},
        {"triainv mode above high", Code().num(0.5).num(1).num(3).num(2).op(OP_TRIAINV), nullptr},
        {"expoinv(0, 2)", two(0, 2, OP_EXPOINV), "0"},
        {"expoinv negative mean", two(0.5, -2, OP_EXPOINV), nullptr},
        {"unifinv(0.5, 1, 3)", Code().num(0.5).num(1).num(3).op(OP_UNIFINV), "2"},
        {"unifinv b below a", Code().num(0.5).num(3).num(1).op(OP_UNIFINV), nullptr},
        {"multinv reaches p", list({0.5, 0.2, 0.3, 0.5, 10, 20, 30}, OP_MULTINV), "20"},
        {"multinv at p = 0", list({0, 0.2, 0.8, 10, 20}, OP_MULTINV), "10"},
        {"multinv runs out", list({0.9, 0.2, 0.3, 10, 20}, OP_MULTINV), "20"},
        {"multinv p above 1", list({1.5, 0.2, 0.8, 10, 20}, OP_MULTINV), nullptr},
        {"lgm(0)", one(0, OP_LGM), nullptr},
    };
    expectCases(std::begin(cases), std::end(cases));
}

// Values of the approximating kernels, to their accuracy.
TEST(ProbabilityFunctions, KernelApproximations) {
    struct Near {
        const char* what;
        Code code;
        double value;
    };
    // Some expected values can be worked out by hand. OP_PBN with 0.5, 4 and 2 is (1 + 4 + 6) / 16
    // = 0.6875, and OP_PEL with load 2 and 3 servers is (8/6) / (1 + 2 + 2 + 8/6) = 0.2105.
    const Near cases[] = {
        {"psn(0)", one(0, OP_PSN), 0.5},
        {"psn(1.96)", one(1.96, OP_PSN), 0.9750021048517795},
        {"normsinv(0.5)", one(0.5, OP_NORMSINV), 0},
        {"normsinv(0.975)", one(0.975, OP_NORMSINV), 1.959963984540054},
        {"norminv(0.5, 3, 2)", Code().num(0.5).num(3).num(2).op(OP_NORMINV), 3},
        {"lgm(1)", one(1, OP_LGM), 0},
        {"lgm(10)", one(10, OP_LGM), 12.80182748008147},
        {"pel(2, 3)", two(2, 3, OP_PEL), 0.2105263157894737},
        {"pps(2, 1)", two(2, 1, OP_PPS), 0.4060058497098381},
        {"pbn(0.5, 4, 2)", Code().num(0.5).num(4).num(2).op(OP_PBN), 0.6875},
    };
    for (const Near& c : cases) {
        Session s;
        const auto r = run(s, written(c.code));
        // An error must stop the test here: std::stod throws when the output is empty.
        ASSERT_EQ(r.errnum, 0) << c.what;
        EXPECT_NEAR(std::stod(r.output), c.value, 1e-6) << c.what;
    }
}

TEST(NumericFunctions, TextArgumentEndsTheRun) {
    Session s;
    EXPECT_EQ(run(s, written(Code().str("a").op(OP_ABS))).errnum, calc::XERR_STRING);
    // The text sits between two numbers, so each operand of OP_USER has to be checked, not just
    // the top one.
    EXPECT_EQ(run(s, written(Code().num(1).str("a").num(2).op(OP_USER, 3))).errnum,
              calc::XERR_STRING);
}

TEST(NumericFunctions, DeferredErrorTravelsToWhereTheValueIsUsed) {
    // sqrt(-1) is noted on its value; abs() of that value is not evaluated, and the error
    // is raised only when @WRITE uses it.
    Session s;
    // The noted error passes through abs() unchanged, so the code reported is still the one from
    // the square root.
    const auto r = run(s, written(one(-1, OP_SQRT).op(OP_ABS)));
    EXPECT_EQ(r.errnum, calc::XERR_ARITH);
    EXPECT_EQ(r.output, "");
    // Without a use the run goes on and ends normally.
    EXPECT_EQ(run(s, one(-1, OP_SQRT).num(2).op(OP_ADD)).errnum, 0);
}

TEST(ProbabilityFunctions, RefusedDegreesOfFreedomReportTheValue) {
    Session s;
    const auto r = run(s, written(two(-2, 1, OP_PTD)));
    // This refusal has an error number of its own instead of the general arithmetic one, and the
    // record carries the offending value, -2, for the message.
    EXPECT_EQ(r.errnum, 86);
    EXPECT_EQ(r.record.REALS[0], -2);
}

}  // namespace
