// The executor's frame and core operations, run on hand-written instruction code.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>

#include "calc/exec_runner.h"
#include "engine/calc/calc_runner.h"
#include "engine/core/symbol_tables.h"

using exectest::assign;
using exectest::Code;
using exectest::number;
using exectest::Options;
using exectest::Session;

namespace {

// The distance of a jump whose opcode is at word `at` (0-based in the code) to `target`.
std::int32_t distance(std::size_t at, std::size_t target) {
    // The operand counts from its own word, at + 1. A jump at word 5 to word 2 gets 2 - 6 = -4.
    return static_cast<std::int32_t>(target) - static_cast<std::int32_t>(at + 1);
}

// A loop X = X + 1 that jumps back forever.
Code countingLoop(std::int32_t x) {
    // Nothing in the loop ends it, so a test must set INTERRUPTSTATUS before running it; the poll
    // made by the jumps then stops the run.
    Code c = assign(x, Code().var(x).num(1).op(OP_ADD));
    const std::size_t at = c.w.size();
    return c.op(OP_GOTO, distance(at, 0));
}

// The code must leave its value in stack entry 1, since that is what the run returns as its
// result.
struct ValueCase {
    const char* what;
    Code code;
    double expected;
};

TEST(ExecutorFrame, ComputesTheCoreOperators) {
    // Comparisons and logical operators give 1 or 0, and any nonzero number counts as true, also
    // -1. 0.1 + 0.2 differs from 0.3 in its last binary digits, so an exact comparison gives 0.
    // Dividing by 1e-10 shows that a small divisor is not taken for zero.
    const ValueCase cases[] = {
        {"add", Code().num(2).num(3).op(OP_ADD), 5},
        {"sub", Code().num(2).num(3).op(OP_SUB), -1},
        {"mul", Code().num(-2).num(3).op(OP_MUL), -6},
        {"div", Code().num(7).num(2).op(OP_DIV), 3.5},
        {"tiny quotient", Code().num(1e-300).num(1e-10).op(OP_DIV), 1e-290},
        {"no tolerance", Code().num(0.1).num(0.2).op(OP_ADD).num(0.3).op(OP_CMPEQ), 0},
        {"ne", Code().num(1).num(2).op(OP_CMPNE), 1},
        {"le", Code().num(2).num(2).op(OP_CMPLE), 1},
        {"ge", Code().num(1).num(2).op(OP_CMPGE), 0},
        {"lt", Code().num(1).num(2).op(OP_CMPLT), 1},
        {"gt", Code().num(3).num(2).op(OP_CMPGT), 1},
        {"and", Code().num(3).num(0).op(OP_AND), 0},
        {"or", Code().num(0).num(-1).op(OP_OR), 1},
        {"max", Code().num(4).num(9).op(OP_MAX), 9},
        {"min", Code().num(4).num(9).op(OP_MIN), 4},
        {"mod", Code().num(7).num(3).op(OP_MOD), 1},
        {"mod of a fraction", Code().num(7.5).num(2).op(OP_MOD), 1.5},
        {"operators in a row", Code().num(2).num(3).op(OP_MUL).num(4).op(OP_SUB).num(1).op(OP_CMPGT), 1},
        {"negate", Code().num(4).op(OP_NEGATE), -4},
        {"not", Code().num(0).op(OP_NOT), 1},
        {"if true", Code().num(1).num(10).num(20).op(OP_IF), 10},
        {"if false", Code().num(0).num(10).num(20).op(OP_IF), 20},
        {"infinity", Code().op(OP_PUSHINF), 1e307},
        {"version", Code().op(OP_VERSION), 19},
        {"zeros", Code().op(OP_PUSHZ, 3).op(OP_ADD).op(OP_ADD), 0},
        {"duplicate", Code().num(6).op(OP_DUPETOS).op(OP_MUL), 36},
        {"nop paren", Code().num(6).op(OP_NOPPAREN, 44), 6},
        {"skipped word", Code().num(6).op(1070, 1234), 6},
    };
    // Model mode takes the operators' short path for plain numbers.
    for (const bool calc : {true, false}) {
        for (const ValueCase& c : cases) {
            Session s;
            const auto r = exectest::run(s, c.code, Options{.calc = calc});
            EXPECT_EQ(r.errnum, 0) << c.what << (calc ? "" : " (model)");
            EXPECT_DOUBLE_EQ(r.result, c.expected) << c.what << (calc ? "" : " (model)");
        }
    }
}

struct ErrorCase {
    const char* what;
    Code code;
    std::int32_t errnum;
};

TEST(ExecutorFrame, EndsRunsWithTheirErrorNumbers) {
    // A division by zero does not end the run by itself: its error stays with the value until
    // something uses it, here the IFGOTO. Distance 1 leads to the word right after the operand, so
    // the jump serves purely as a use.
    Code ifgotoOnError = Code().num(1).num(0).op(OP_DIV).op(OP_IFGOTO, 1);
    // The order matters: the first ten cases are run again in model mode below. Cases that depend
    // on calc mode, such as the declaration and the warning, must stay behind them.
    const ErrorCase cases[] = {
        {"string and number", Code().str("ab").num(1).op(OP_ADD), 4},
        {"strings compared", Code().str("ab").str("cd").op(OP_CMPLT), 4},
        {"negated string", Code().str("ab").op(OP_NEGATE), 4},
        {"division by zero used", ifgotoOnError, 5},
        {"zero by zero used", Code().num(0).num(0).op(OP_DIV).op(OP_IFGOTO, 1), 5},
        {"mod by zero used", Code().num(1).num(0).op(OP_MOD).op(OP_IFGOTO, 1), 5},
        {"mod of a string", Code().str("ab").num(2).op(OP_MOD), 4},
        {"string condition", Code().str("ab").op(OP_IFGOTO, 1), 4},
        {"index position 0", Code().op(OP_PUSHX, 0), 9999},
        {"index position beyond the frame", Code().op(OP_PUSHX, 61), 9999},
        {"unsupported opcode", Code().op(OP_PUSHATX), 58},
        {"unknown word", Code().op(999), 58},
        {"import", Code().op(OP_IMPORT), 58},
        {"operator without operands", Code().op(OP_ADD), 9999},
        {"declaration in calc", Code().op(OP_BEGROW).num(1).op(OP_GIN).op(OP_ENDROW, ROW_DECL), 18},
        {"row that is no assignment", Code().op(OP_BEGROW).num(1).num(2).op(OP_SUB).op(OP_ENDROW, ROW_EQ), 18},
        {"warn in calc", Code().str("w").num(1).op(OP_WARN), 18},
    };
    for (const ErrorCase& c : cases) {
        Session s;
        const auto r = exectest::run(s, c.code);
        EXPECT_EQ(r.errnum, c.errnum) << c.what;
        EXPECT_EQ(r.failed, -1) << c.what;
    }
    // The operators' failures are the same in model mode.
    for (const ErrorCase& c : std::span(cases).first(10)) {
        Session s;
        const auto r = exectest::run(s, c.code, Options{.calc = false});
        EXPECT_EQ(r.errnum, c.errnum) << c.what << " (model)";
    }
    Session s;
    // A binary operator with a single operand on the stack must be caught in model mode too.
    EXPECT_EQ(exectest::run(s, Code().num(1).op(OP_MUL), Options{.calc = false}).errnum, 9999);
}

TEST(ExecutorFrame, UnsupportedCodesAreNamedOnTheScreen) {
    Session s;
    const auto r = exectest::run(s, Code().op(OP_PUSHATX));
    EXPECT_EQ(r.errnum, 58);
    EXPECT_NE(r.output.find(" Unsupported function code: 12"), std::string::npos) << r.output;
}

TEST(ExecutorFrame, AnEmptyStretchRunsNothing) {
    Session s;
    exectest::run(s, Code().num(1));  // words for the stretch to point into
    // The first word lies behind the last, 3 against 2, so no instruction is executed and both
    // error fields keep 0.
    const auto r = exectest::runRange(s, 3, 2);
    EXPECT_EQ(r.errnum, 0);
    EXPECT_EQ(r.failed, 0);
}

TEST(ExecutorFrame, AFullStackPrintsError85) {
    Session s;
    Code c;
    // 496 numbers fill the stack exactly. The failure comes from the instruction after them, which
    // finds no free entry; entry 1 still holds the first number, i = 0.
    for (int i = 0; i < 496; ++i) c.num(i);
    c.num(0);  // never reached
    const auto r = exectest::run(s, c);
    EXPECT_EQ(r.errnum, 100);
    EXPECT_NE(r.output.find("Stack overflow"), std::string::npos) << r.output;
    EXPECT_EQ(r.result, 0);  // entry 1 stays readable after the failure
    // A full stack stops whatever instruction follows, also one that would pop, in both
    // modes and whatever filled it; the last instruction may fill it.
    for (const bool calc : {true, false}) {
        Code full, fits;
        for (int i = 0; i < 495; ++i) full.num(7);
        full.op(OP_PUSHX, 1);
        // The copy has to be made before the ADD is appended. It ends with the PUSHX that brings
        // 495 entries to 496, so no instruction follows to find the stack full. In the other code
        // the ADD does, and it fails although it would have freed an entry.
        fits = full;
        full.op(OP_ADD);
        Session t;
        const auto f = exectest::run(t, full, Options{.calc = calc});
        EXPECT_EQ(f.errnum, 100) << calc;
        EXPECT_NE(f.output.find("Stack overflow"), std::string::npos) << f.output;
        EXPECT_EQ(exectest::run(t, fits, Options{.calc = calc}).errnum, 0) << calc;
    }
}

TEST(ExecutorFrame, TheResultIsEntryOneAlsoAfterAFailure) {
    Session s;
    // 42 lies below the two operands of the failing ADD, so entry 1 is untouched by the error.
    const auto r = exectest::run(s, Code().num(42).num(1).str("x").op(OP_ADD));
    EXPECT_EQ(r.errnum, 4);
    EXPECT_EQ(r.result, 42);
}

TEST(ExecutorFrame, JumpsAskForInterruptsEvery1001Jumps) {
    struct Case {
        std::int32_t interrupt, errnum;
    };
    // The host's answer chooses the error: 2 gives 32, 3 gives 33, while 1 and 4 both give 10.
    for (const Case c : {Case{1, 10}, Case{2, 32}, Case{3, 33}, Case{4, 10}}) {
        Session s;
        s.variables(1);
        s.state()->INTERRUPTSTATUS = c.interrupt;
        const auto r = exectest::run(s, countingLoop(1));
        EXPECT_EQ(r.errnum, c.errnum) << c.interrupt;
        // The 1001st jump asks and is not made: the body ran 1001 times.
        EXPECT_EQ(s.value(1), 1001) << c.interrupt;
    }
}

TEST(ExecutorFrame, ModelRunsJumpAndPollAsCalcRuns) {
    // @IF-like branches: c, IFGOTO else; 10, GOTO end; else: 20; end: a line mark.
    for (const bool calc : {true, false}) {
        for (const double cond : {0.0, 1.0, -2.0}) {
            Session s;
            Code c = Code().num(cond);
            const std::size_t branch = c.w.size();
            // The 0 only holds the place of the distance, which can be filled in once the length
            // of the code in between is known.
            c.op(OP_IFGOTO, 0).num(10);
            const std::size_t skip = c.w.size();
            c.op(OP_GOTO, 0);
            // At this point the size of the code is the word where the else branch will start, so
            // the distance must be set before 20 is appended.
            c.w[branch + 1] = distance(branch, c.w.size());
            c.num(20);
            c.w[skip + 1] = distance(skip, c.w.size());
            c.op(OP_LINEMARK, 14);
            const auto r = exectest::run(s, c, Options{.calc = calc});
            ASSERT_EQ(r.errnum, 0);
            // Only a zero condition takes the branch; -2 counts as true and leaves 10.
            EXPECT_EQ(r.result, cond == 0 ? 20 : 10) << cond << calc;
            EXPECT_EQ(r.line, 14);
        }
    }
    // 0, then 1 + forever: the 1001st jump asks the host and is not made.
    Session s;
    s.state()->INTERRUPTSTATUS = 2;
    // The starting 0 stays in front of the loop's top. Inside the loop it would add one entry per
    // pass and fill the stack of 496 long before the 1001st jump.
    Code loop = Code().num(0);
    const std::size_t top = loop.w.size();
    loop.num(1).op(OP_ADD);
    const std::size_t back = loop.w.size();
    loop.op(OP_GOTO, distance(back, top));
    const auto r = exectest::run(s, loop, Options{.calc = false});
    EXPECT_EQ(r.errnum, 32);
    EXPECT_EQ(r.result, 1001);
}

TEST(ExecutorFrame, ConditionalJumpsTakeTheZeroBranch) {
    // @IFC(X > 2: Y = 1; @ELSE Y = 2) for X = 5 and X = 1.
    for (const double x : {5.0, 1.0}) {
        Session s;
        s.variables(2);
        Code c = assign(1, number(x));
        // X = 5 makes the comparison 1, so the run falls through to Y = 1 and the GOTO skips the
        // else part. X = 1 makes it 0 and the IFGOTO goes straight to Y = 2.
        c.op(OP_BEGCND).var(1).num(2).op(OP_CMPGT).op(OP_ENDCND);
        const std::size_t branch = c.w.size();
        c.op(OP_IFGOTO, 0);
        c.append(assign(2, number(1)));
        const std::size_t skip = c.w.size();
        c.op(OP_GOTO, 0);
        c.w[branch + 1] = distance(branch, c.w.size());
        c.append(assign(2, number(2)));
        c.w[skip + 1] = distance(skip, c.w.size());
        const auto r = exectest::run(s, c);
        ASSERT_EQ(r.errnum, 0);
        EXPECT_EQ(s.value(2), x > 2 ? 1 : 2);
    }
}

TEST(ExecutorFrame, AssignmentsStoreTheValueAndMarkTheVariable) {
    Session s;
    s.variables(2);
    s.s().VARFIXPASS = s.block(BT_INT, 2);
    // A large pass number is put in first, so that the 0 found afterwards must have been written
    // by the assignment.
    s.at<std::int32_t>(s.s().VARFIXPASS)[1] = 2147483640;
    const auto r = exectest::run(s, assign(2, Code().num(3).num(4).op(OP_MUL)));
    ASSERT_EQ(r.errnum, 0);
    EXPECT_EQ(s.value(2), 12);
    EXPECT_EQ(s.at<std::int32_t>(s.s().VARSTATUS)[1], 6);
    EXPECT_EQ(s.at<std::int32_t>(s.s().VARFIXPASS)[1], 0);  // fixed before the first pass
    EXPECT_EQ(s.s().CALCASSIGNS, 1);
    // The assigned value is read back by the next statement.
    exectest::run(s, assign(1, Code().var(2).num(1).op(OP_ADD)));
    EXPECT_EQ(s.value(1), 13);
}

TEST(ExecutorFrame, AnAssignedDivisionByZeroIsRaisedWithItsLine) {
    Session s;
    s.variables(2);
    Code c;
    c.op(OP_BEGROW).op(OP_LINEMARK, 7).var(2).num(1).var(1).op(OP_DIV).op(OP_SUB).op(OP_ENDROW, ROW_EQ);
    const auto r = exectest::run(s, c);
    EXPECT_EQ(r.errnum, 5);
    EXPECT_EQ(r.line, 7);
    EXPECT_GT(r.record.INTS[0], 0);  // the instruction position
    EXPECT_EQ(r.record.INTS[0], r.record.INTS[2]);
    EXPECT_EQ(s.at<std::int32_t>(s.s().VARSTATUS)[1], 0);  // nothing was assigned
}

TEST(ExecutorFrame, AComparisonKeepsItsRightOperandsError) {
    // 5 > 1/X at X = 0 is not 1: the division's error follows the comparison.
    Session s;
    s.variables(1);
    Code c;
    c.op(OP_LINEMARK, 3).num(5).num(1).var(1).op(OP_DIV).op(OP_CMPGT);
    // The comparison's result has to be used, or its error would stay deferred and the run would
    // end with 0.
    c.op(OP_LINEMARK, 4).op(OP_IFGOTO, 1);
    const auto r = exectest::run(s, c);
    EXPECT_EQ(r.errnum, 5);
    EXPECT_EQ(r.line, 3);  // the line of the division, not of its use
}

TEST(ExecutorFrame, UnusedDeferredErrorsDoNotEndTheRun) {
    // @IF(X #GT# 0, 1/X, 0) at X = 0: the failing branch is not the one kept.
    Session s;
    s.variables(1);
    Code c;
    // The entries are the condition 0, then 1/X with its error, then 0. The zero condition keeps
    // the last and drops the failed one together with its error, so the IFGOTO meets a plain
    // number.
    c.var(1).num(0).op(OP_CMPGT).num(1).var(1).op(OP_DIV).num(0).op(OP_IF).op(OP_IFGOTO, 1);
    EXPECT_EQ(exectest::run(s, c).errnum, 0);
}

TEST(ExecutorFrame, ConditionalKeepsTheChosenEntryWhole) {
    // The else-value is a variable reference and stays one: it can be assigned to.
    Session s;
    s.variables(2);
    Code c;
    // The condition 0 picks variable 2, and the row then reads as variable 2 minus 9, which is an
    // assignment. Had the IF kept only the value, the row would be a number minus a number and end
    // with error 18.
    c.op(OP_BEGROW).num(0).var(1).var(2).op(OP_IF).num(9).op(OP_SUB).op(OP_ENDROW, ROW_EQ);
    ASSERT_EQ(exectest::run(s, c).errnum, 0);
    EXPECT_EQ(s.value(2), 9);
    EXPECT_EQ(s.value(1), 0);
}

TEST(ExecutorFrame, StringsConcatenate) {
    Session s;
    s.variables(1);
    // @STRLEN is a calc function; the length of a string is its value on the stack.
    const auto r = exectest::run(s, Code().str("ab").str("c").op(OP_ADD));
    ASSERT_EQ(r.errnum, 0);
    EXPECT_EQ(r.result, 3);
}

// A set loop over q that adds the first index position of each member into the sum.
Code sumOverSet(std::int32_t q) {
    Code c;
    // The zero pushed before the loop is the sum's start and also the result for an empty set,
    // where the first GETNEXT jumps straight to the POPSET.
    c.op(OP_PUSHZ, 1).op(OP_SETUP, q);
    const std::size_t next = c.w.size();
    c.op(OP_GETNEXT, 0).op(OP_PUSHX, 1).op(OP_ADD);
    const std::size_t back = c.w.size();
    // The jump returns to GETNEXT, not to SETUP, which would open another loop instead of moving
    // on to the next member.
    c.op(OP_GOTO, distance(back, next));
    c.w[next + 1] = distance(next, c.w.size());
    c.op(OP_POPSET);
    return c;
}

TEST(ExecutorSetLoops, VisitEveryMemberInOrder) {
    Session s;
    s.setTables();
    const std::int32_t primitive = s.addSet(4);
    const std::int32_t empty = s.addSet(0);
    const std::int32_t derived = s.addSet(3, {primitive});
    // The tuples hold positions in the parent set. The derived set's three members are 2, 3 and 4
    // of the primitive one, so the sum is 9 and not 1 + 2 + 3.
    s.tuples(derived, {2, 3, 4});
    const std::int32_t pairs = s.addSet(2, {primitive, primitive});
    // Two members of two positions each, (1,4) and (3,2); the loop adds only the first position, 1
    // + 3.
    s.tuples(pairs, {1, 4, 3, 2});
    EXPECT_EQ(exectest::run(s, sumOverSet(primitive)).result, 1 + 2 + 3 + 4);
    EXPECT_EQ(exectest::run(s, sumOverSet(empty)).result, 0);
    EXPECT_EQ(exectest::run(s, sumOverSet(derived)).result, 2 + 3 + 4);
    EXPECT_EQ(exectest::run(s, sumOverSet(pairs)).result, 1 + 3);
    EXPECT_EQ(exectest::run(s, Code().op(OP_SIZE, derived)).result, 3);
}

TEST(ExecutorSetLoops, NestUpToTheCompilersLimitAndNoDeeper) {
    for (const int depth : {31, 32}) {
        Session s;
        s.setTables();
        const std::int32_t q = s.addSet(1);
        Code c;
        // The loops are opened without fetching a member, since only the number of open ones
        // counts: 31 are accepted, the 32nd fails.
        for (int i = 0; i < depth; ++i) c.op(OP_SETUP, q);
        for (int i = 0; i < depth; ++i) c.op(OP_POPSET);
        const auto r = exectest::run(s, c);
        // Beyond it the message is that of too many nested @FOR operators.
        EXPECT_EQ(r.errnum, depth == 31 ? 0 : 13) << depth;
    }
}

TEST(ExecutorSetLoops, MembershipAndPosition) {
    Session s;
    s.setTables();
    const std::int32_t primitive = s.addSet(4);
    const std::int32_t derived = s.addSet(2, {primitive, primitive});
    s.tuples(derived, {1, 4, 3, 2});
    struct Case {
        const char* what;
        Code code;
        double expected;
    };
    // IN answers 1 or 0 and INDEX the position, counted from 1: (3,2) is the second tuple. A
    // combination that is not a member is a plain 0, not an error.
    const Case cases[] = {
        {"in primitive", Code().num(3).op(OP_IN, primitive), 1},
        {"not in primitive", Code().num(5).op(OP_IN, primitive), 0},
        {"rounded half away", Code().num(2.5).op(OP_INDEX, primitive), 3},
        {"index of a pair", Code().num(3).num(2).op(OP_INDEX, derived), 2},
        {"pair not a member", Code().num(2).num(2).op(OP_IN, derived), 0},
    };
    for (const Case& c : cases) {
        const auto r = exectest::run(s, c.code);
        EXPECT_EQ(r.errnum, 0) << c.what;
        EXPECT_EQ(r.result, c.expected) << c.what;
    }
}

TEST(ExecutorSetLoops, AttributeElementsAreAddressedThroughTheirSet) {
    Session s;
    s.variables(6);
    s.setTables();
    const std::int32_t q = s.addSet(3);
    // The set's variables start at slot 4, so A(1) to A(3) are slots 4 to 6 and A(2) is slot 5.
    s.at<std::int32_t>(s.s().SETVARBASE)[q - 1] = 4;
    s.at<std::int32_t>(s.s().SETATTRSTART)[q - 1] = 1;
    s.at<std::int32_t>(s.s().SETATTRSTART)[q] = 2;
    s.s().SYMTABS[SYMKIND_ATTR].COUNT = 1;
    // A(2) = 7; then A(4) is outside the set.
    Code c;
    c.op(OP_BEGROW).num(2).op(OP_PUSHS, 1).op(q).num(7).op(OP_SUB).op(OP_ENDROW, ROW_EQ);
    ASSERT_EQ(exectest::run(s, c).errnum, 0);
    EXPECT_EQ(s.value(5), 7);
    Code outside;
    outside.num(4).op(OP_PUSHS, 1).op(q).op(OP_IFGOTO, 1);
    const auto r = exectest::run(s, outside);
    EXPECT_EQ(r.errnum, 2);
    // The record names the set and the subscript that missed it, here 4 in a set of three.
    EXPECT_EQ(r.record.INTS[0], q);
    EXPECT_EQ(r.record.REALS[0], 4);
}

TEST(ExecutorSetLoops, ElementsOfEveryCombinationAreFoundByArithmetic) {
    // AB = A x B (2 x 3) with one attribute in slots 1..6, ABC = A x B x C (2 x 3 x 2)
    // with one in slots 7..18; slot v holds 100 + v.
    Session s;
    s.variables(18);
    for (std::int32_t v = 1; v <= 18; ++v) s.value(v) = 100 + v;
    s.setTables();
    const std::int32_t a = s.addSet(2), b = s.addSet(3), c = s.addSet(2);
    const std::int32_t ab = s.addSet(6, {a, b}, -3), abc = s.addSet(12, {a, b, c}, -3);
    auto* attrStart = s.at<std::int32_t>(s.s().SETATTRSTART);
    // Equal start values mean that a set has no attributes of its own: a, b and c own none, ab
    // owns attribute 1 and abc attribute 2.
    for (const std::int32_t q : {a, b, c, ab}) attrStart[q - 1] = 1;
    attrStart[abc - 1] = 2;
    attrStart[abc] = 3;
    s.s().SYMTABS[SYMKIND_ATTR].COUNT = 2;
    s.at<std::int32_t>(s.s().SETVARBASE)[ab - 1] = 1;
    s.at<std::int32_t>(s.s().SETVARBASE)[abc - 1] = 7;
    auto element = [](std::int32_t q, std::initializer_list<double> subscript) {
        Code code;
        for (const double x : subscript) code.num(x);
        // The 1 counts within the set q and is not the attribute's overall number: for abc it
        // reaches attribute 2, whose slots begin at 7.
        return code.op(OP_PUSHS, 1).op(q);
    };
    struct Case {
        const char* what;
        Code code;
        double value;
        std::int32_t errnum;
    };
    // The last subscript runs fastest. (2,3) in ab is element 1 * 3 + 3 = 6, and (1,2,1) in abc is
    // element (0 * 3 + 1) * 2 + 1 = 3, slot 9. Each subscript needs its own range check: (1,4)
    // would give element 4, which is a valid slot but belongs to (2,1).
    const Case cases[] = {
        {"first pair", element(ab, {1, 1}), 101, 0},
        {"last pair", element(ab, {2, 3}), 106, 0},
        {"a triple", element(abc, {1, 2, 1}), 109, 0},
        {"last triple", element(abc, {2, 3, 2}), 118, 0},
        {"fraction, rounded as any subscript", element(ab, {1.5, 1}), 104, 0},
        {"beyond its parent", element(ab, {1, 4}), 0, 2},
        {"below one", element(abc, {0, 1, 1}), 0, 2},
    };
    for (const bool calc : {true, false}) {
        for (const Case& k : cases) {
            Code code = k.code;
            if (k.errnum != 0) code.op(OP_IFGOTO, 1);  // the error, deferred, is raised by its use
            const auto r = exectest::run(s, code, Options{.calc = calc});
            EXPECT_EQ(r.errnum, k.errnum) << k.what << calc;
            if (k.errnum == 0) {
                EXPECT_EQ(r.result, k.value) << k.what << calc;
            }
        }
    }
}

TEST(ExecutorSetLoops, ShiftStackVarsMovesOnlyAttributeReferences) {
    Session s;
    s.s().NUMSCALARS = 3;
    // Variables up to NUMSCALARS, here 3, are scalars and keep their index. The third entry is a
    // number, so its 9 must not move although it is above 3; only 5 and 4 are shifted by 10.
    std::int32_t kinds[] = {calc::KIND_VARREF, calc::KIND_VARREF, calc::KIND_NUMBER, calc::KIND_VARREF};
    std::int32_t indexes[] = {2, 5, 9, 4};
    std::int32_t sp = 4, n = 10;
    SHIFTSTACKVARS(s.pool(), s.state(), kinds, indexes, &sp, &n);
    EXPECT_EQ(indexes[0], 2);
    EXPECT_EQ(indexes[1], 15);
    EXPECT_EQ(indexes[2], 9);
    EXPECT_EQ(indexes[3], 14);
}

TEST(RunCalc, HandsTheFailureAndItsLineToTheState) {
    Session s;
    s.variables(1);
    Code c;
    c.op(OP_BEGROW).op(OP_LINEMARK, 12).var(1).num(1).num(0).op(OP_DIV).op(OP_SUB).op(OP_ENDROW, ROW_EQ);
    std::int32_t first = s.load(c), last = s.s().NUMINS, status = 0;
    s.s().ERRINT2 = 77;  // not part of the failure: kept
    RUNCALC(s.pool(), s.state(), &first, &last, &status);
    EXPECT_EQ(status, 5);
    // The running flag must be taken back after a failure as well, not only after a complete run.
    EXPECT_EQ(s.s().CALCRUNNING, 0);
    EXPECT_EQ(s.s().LINEMARK, 12);
    EXPECT_GT(s.s().ERRINT1, 0);
    EXPECT_EQ(s.s().ERRINT2, 77);
}

}  // namespace
