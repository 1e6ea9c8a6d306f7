// Model-mode runs: rows and their records, loop levels, the pass rule, @WARN, @BLOCKROW
// and the variable domain declarations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "calc/exec_runner.h"
#include "engine/core/symbol_tables.h"

using exectest::Code;
using exectest::Options;
using exectest::Session;

namespace {

// Shared by the model-mode runs. A test of a later pass copies it and changes pass alone; a run
// given no options at all is a calc-mode run.
const Options kModel{false, 1, true};

// n decision variables with the default bounds [0, infinity).
void decisionVariables(Session& s, std::int32_t n) {
    // Variable numbers start at 1 and the blocks at 0, so entry v - 1 belongs to variable v.
    // VARFIXPASS gets its block here, after variables(n); a test that wants a variable fixed in a
    // given pass overwrites its entry after this call.
    s.variables(n);
    s.s().VARFIXPASS = s.block(BT_INT, n);
    for (std::int32_t v = 1; v <= n; ++v) {
        s.at<double>(s.s().VARUPPERBLK)[v - 1] = s.s().BOUNDLIMIT;
        s.at<std::int32_t>(s.s().VARFIXPASS)[v - 1] = 2147483640;
    }
}

// Reads the session's block at the moment of the call, so after a run it shows the bounds that the
// run left, not those set up before it.
double lower(Session& s, std::int32_t v) { return s.at<double>(s.s().VARLOWERBLK)[v - 1]; }
double upper(Session& s, std::int32_t v) { return s.at<double>(s.s().VARUPPERBLK)[v - 1]; }

// A declaration statement as the compiler writes it.
Code declaration(const Code& args, std::int32_t op) {
    // The arguments go between OP_BEGROW and the operator in the order they were pushed. For
    // Code().num(-5).var(1).num(10) and OP_BND that is lower bound, variable, upper bound.
    Code c;
    c.op(OP_BEGROW).append(args).op(op).op(OP_ENDROW, ROW_DECL);
    return c;
}

// The second row has no OP_ROWNAME, so its recorded name is 0. The objective is reported as a
// position among the new rows counted from 1, here 2.
TEST(ModelRows, RecordsEachNewRowForTheAnalyser) {
    Session s;
    decisionVariables(s, 2);
    Code c;
    // R5: X1 + X2 + X1 <= 2; then MIN = X2.
    c.op(OP_BEGROW).op(OP_ROWNAME, 5).var(1).var(2).op(OP_ADD).var(1).op(OP_ADD).num(2).op(OP_SUB);
    c.op(OP_ENDROW, ROW_LE);
    c.op(OP_BEGROW).var(2).op(OP_ENDROW, ROW_MIN);
    const auto r = exectest::run(s, c, kModel);
    ASSERT_EQ(r.errnum, 0);
    EXPECT_EQ(r.numdef, 2);
    EXPECT_EQ(r.objective, 2);
    EXPECT_EQ(r.work[1][0], 5);  // names
    EXPECT_EQ(r.work[1][1], 0);
    EXPECT_EQ(r.work[2][0], ROW_LE);  // types
    EXPECT_EQ(r.work[2][1], ROW_MIN);
    EXPECT_EQ(r.work[5][0], 2);  // cumulative variable counts: each variable once per row
    EXPECT_EQ(r.work[5][1], 3);
    // One list holds the variables of all rows, one row after the other: 1 and 2 from R5, where X1
    // occurs twice but is listed once, then 2 from the objective. The count 2 in work[5][0] tells
    // where the second row's part starts.
    EXPECT_EQ(r.work[6][0], 1);
    EXPECT_EQ(r.work[6][1], 2);
    EXPECT_EQ(r.work[6][2], 2);
}

// The limit is one objective per model whatever its direction: a MIN row after a MAX row fails
// just as a repeated one would.
TEST(ModelRows, ASecondObjectiveFails) {
    Session s;
    decisionVariables(s, 1);
    Code c;
    c.op(OP_BEGROW).var(1).op(OP_ENDROW, ROW_MAX).op(OP_BEGROW).var(1).op(OP_ENDROW, ROW_MIN);
    const auto r = exectest::run(s, c, kModel);
    EXPECT_EQ(r.errnum, 15);
    EXPECT_GT(r.record.INTS[2], 0);
}

TEST(ModelRows, ARowIsNewOnlyInTheFirstPassAfterItsValuesBecameKnown) {
    Session s;
    decisionVariables(s, 1);
    Code c;
    c.op(OP_BEGROW).var(1).num(1).op(OP_SUB).op(OP_ENDROW, ROW_GE);
    EXPECT_EQ(exectest::run(s, c, kModel).numdef, 1);
    // The session and the code stay the same and only the pass number changes, so the drop from 1
    // to 0 comes from the pass rule alone.
    Options second = kModel;
    second.pass = 2;
    EXPECT_EQ(exectest::run(s, c, second).numdef, 0);
}

TEST(ModelRows, ARowGovernedByAVariableFixedInPass2IsNewInPass3) {
    Session s;
    decisionVariables(s, 2);
    // X1 is 1, so the guard holds and the jump over the row is not taken. What delays the row is
    // the pass noted for X1: fixed in pass 2 makes the row new in pass 3, and passes 1 to 4 count
    // 0, 0, 1 and 0 rows.
    s.known(1, 1);
    s.at<std::int32_t>(s.s().VARFIXPASS)[0] = 2;
    Code c;
    c.op(OP_BEGFOR).op(OP_BEGCND).var(1).op(OP_ENDCND).op(OP_IFGOTO, 7);
    c.op(OP_BEGROW).var(2).num(1).op(OP_SUB).op(OP_ENDROW, ROW_GE).op(OP_ENDFOR);
    for (const std::int32_t pass : {1, 2, 3, 4}) {
        Options o = kModel;
        o.pass = pass;
        const auto r = exectest::run(s, c, o);
        ASSERT_EQ(r.errnum, 0) << pass;
        EXPECT_EQ(r.numdef, pass == 3 ? 1 : 0) << pass;
    }
}

// Both depths close each loop they open, so the code is balanced and error 13 can come only from
// the 32nd level.
TEST(ModelRows, LoopLevelsNestTo31) {
    for (const int depth : {31, 32}) {
        Session s;
        Code c;
        for (int i = 0; i < depth; ++i) c.op(OP_BEGFOR);
        for (int i = 0; i < depth; ++i) c.op(OP_ENDFOR);
        EXPECT_EQ(exectest::run(s, c, kModel).errnum, depth == 31 ? 0 : 13) << depth;
    }
}

TEST(ModelRows, AConditionOnAnUnfixedVariableNeedsAnotherPass) {
    Session s;
    decisionVariables(s, 1);
    // The stored value alone would make X1 > 1 true. The result is still 0, because a condition
    // goes by whether the variable is fixed, and not by the value it happens to hold.
    s.value(1) = 5;
    Code c;
    c.op(OP_BEGCND).var(1).num(1).op(OP_CMPGT).op(OP_ENDCND);
    const auto r = exectest::run(s, c, kModel);
    EXPECT_EQ(r.errnum, 0);
    EXPECT_EQ(r.failed, -1);
    EXPECT_EQ(r.result, 0);  // the condition counts as false in this pass
    // Once X1 is known to be 5, the same code gives 1 and failed returns to 0: an undecided
    // condition is no error, just a request for another pass.
    s.known(1, 5);
    const auto fixed = exectest::run(s, c, kModel);
    EXPECT_EQ(fixed.failed, 0);
    EXPECT_EQ(fixed.result, 1);
}

TEST(ModelRows, TheGuardOfANamedRowLeavesTheRowsName) {
    struct Case {
        double guard;
        std::int32_t rows;
    };
    // The first number is the value of the guard, the second the count of rows expected: a guard
    // of 0 skips the row, a guard of 1 lets it run.
    for (const Case k : {Case{0, 0}, Case{1, 1}}) {
        Session s;
        decisionVariables(s, 1);
        Code row;
        row.op(OP_BEGROW).op(OP_ROWNAME, 7).var(1).num(1).op(OP_SUB).op(OP_ENDROW, ROW_GE);
        Code c;
        c.op(OP_BEGCND).num(k.guard).op(OP_ENDCND);
        // The distance is taken from the finished row, its words plus one, so it stays right if
        // the row's code changes. The name 7 is reported even when the row is jumped over, so
        // messages about the guard can refer to the row.
        c.op(OP_IFGOTO, static_cast<std::int32_t>(row.w.size()) + 1).append(row);
        const auto r = exectest::run(s, c, kModel);
        ASSERT_EQ(r.errnum, 0) << k.guard;
        EXPECT_EQ(r.numdef, k.rows) << k.guard;
        EXPECT_EQ(r.rowName, 7) << k.guard;
        if (k.rows == 1) {
            EXPECT_EQ(r.work[1][0], 7);
        }
    }
}

TEST(ModelRows, ARowWhoseSubscriptOrConditionIsUndecidedIsLeftForAnotherPass) {
    // X1 is not fixed and stands inside the brackets, so its value decides what the row is. X2
    // stands outside them and may stay open, as in an ordinary row.
    for (const std::int32_t open : {OP_BEGSUBSCR, OP_BEGCND}) {
        const std::int32_t close = open == OP_BEGSUBSCR ? OP_ENDSUBSCR : OP_ENDCND;
        Session s;
        decisionVariables(s, 2);
        Code c;
        c.op(OP_BEGROW).op(OP_ROWNAME, 4).op(open).var(1).op(close).var(2).op(OP_ADD);
        c.op(OP_ENDROW, ROW_LE).op(OP_BEGROW).var(2).op(OP_ENDROW, ROW_MIN);
        const auto r = exectest::run(s, c, kModel);
        ASSERT_EQ(r.errnum, 0) << open;
        EXPECT_EQ(r.failed, -1) << open;
        EXPECT_EQ(r.numdef, 1) << open;  // the objective only
        // The objective takes the first place in the records: the row left out leaves no gap. The
        // error record still gets that row's name, 4, although errnum is 0.
        EXPECT_EQ(r.work[2][0], ROW_MIN) << open;
        EXPECT_EQ(r.record.INTS[0], 4) << open;
        EXPECT_GT(r.record.INTS[2], 0) << open;
    }
}

TEST(ModelRows, WarnNeedsItsTextAndCondition) {
    Session s;
    Code good;
    // A condition of 0 is a valid argument. The second code differs in having one operand too
    // many, which is refused with error 1 rather than ignored.
    good.op(OP_BEGROW).str("careful").num(0).op(OP_WARN).op(OP_ENDROW, ROW_DECL);
    EXPECT_EQ(exectest::run(s, good, kModel).errnum, 0);
    Code extra;
    extra.op(OP_BEGROW).str("careful").num(1).num(1).op(OP_WARN).op(OP_ENDROW, ROW_DECL);
    EXPECT_EQ(exectest::run(s, extra, kModel).errnum, 1);
}

TEST(ModelRows, BlockRowRecordsTheRowAndItsIndexes) {
    Session s;
    s.s().ROWNIDX = s.block(BT_INT, 4);
    s.at<std::int32_t>(s.s().ROWNIDX)[2] = 2;  // row family 3 has two indexes
    Code good;
    // The index values stand below the row reference, as the compiler leaves them.
    good.op(OP_BEGROW).op(OP_LINEMARK, 9).num(2).num(1).num(2).op(OP_PUSHSR, 3);
    good.op(OP_BLOCKROW);
    good.op(OP_ENDROW, ROW_DECL);
    const auto r = exectest::run(s, good, kModel);
    ASSERT_EQ(r.errnum, 0);
    // The record starts with row family 3, holds the index values 1 and 2 in the order they were
    // pushed, and carries the line mark 9 behind them.
    EXPECT_EQ(std::vector<std::int32_t>(r.work[7].begin(), r.work[7].begin() + 6),
              (std::vector<std::int32_t>{3, 2, 1, 2, 9, 0}));
    // The lowest operand, under the two index values, must be a whole number; 1.5 ends the run
    // with error 119.
    Code fractional;
    fractional.op(OP_BEGROW).num(1.5).num(1).num(2).op(OP_PUSHSR, 3).op(OP_BLOCKROW);
    fractional.op(OP_ENDROW, ROW_DECL);
    EXPECT_EQ(exectest::run(s, fractional, kModel).errnum, 119);
}

TEST(DomainDeclarations, BoundsMergeWithWhatIsThere) {
    Session s;
    decisionVariables(s, 1);
    ASSERT_EQ(exectest::run(s, declaration(Code().num(-5).var(1).num(10), OP_BND), kModel).errnum, 0);
    EXPECT_EQ(lower(s, 1), -5);
    EXPECT_EQ(upper(s, 1), 10);
    // A second declaration can tighten bounds but not loosen them: 0 replaces -5 as the higher
    // lower bound, while 20 gives way to the 10 already there.
    ASSERT_EQ(exectest::run(s, declaration(Code().num(0).var(1).num(20), OP_BND), kModel).errnum, 0);
    EXPECT_EQ(lower(s, 1), 0);
    EXPECT_EQ(upper(s, 1), 10);
    // Lower 3 above upper 2 leaves no value for the variable, which is error 12. A bound as large
    // as -2e307 has its own error, 11.
    const auto conflict = exectest::run(s, declaration(Code().num(3).var(1).num(2), OP_BND), kModel);
    EXPECT_EQ(conflict.errnum, 12);
    EXPECT_EQ(conflict.record.INTS[0], 1);
    EXPECT_EQ(exectest::run(s, declaration(Code().num(-2e307).var(1).num(0), OP_BND), kModel).errnum, 11);
}

TEST(DomainDeclarations, FreeBinaryAndInteger) {
    Session s;
    decisionVariables(s, 3);
    ASSERT_EQ(exectest::run(s, declaration(Code().var(1), OP_FREE), kModel).errnum, 0);
    // A free variable is stored as a pair that no real interval has, lower 0 above a negative
    // upper. Code that compares bounds has to recognise this pair before it treats lower > upper
    // as a conflict.
    EXPECT_EQ(lower(s, 1), 0);  // the free pair
    EXPECT_EQ(upper(s, 1), -s.s().BOUNDLIMIT);
    // Bounds given after OP_FREE replace the free pair. Merged like ordinary bounds, -1 would lose
    // to the stored 0 and the upper bound would stay at -BOUNDLIMIT.
    ASSERT_EQ(exectest::run(s, declaration(Code().num(-1).var(1).num(1), OP_BND), kModel).errnum, 0);
    EXPECT_EQ(lower(s, 1), -1);
    EXPECT_EQ(upper(s, 1), 1);

    ASSERT_EQ(exectest::run(s, declaration(Code().var(2), OP_BIN), kModel).errnum, 0);
    EXPECT_EQ(lower(s, 2), 0);
    EXPECT_EQ(upper(s, 2), 1);
    EXPECT_EQ(s.at<std::int32_t>(s.s().VARINTBLK)[1], 1);

    ASSERT_EQ(exectest::run(s, declaration(Code().num(2).var(3).num(5), OP_BND), kModel).errnum, 0);
    // The interval from 2 to 5 has no point in common with 0 to 1, so the binary declaration
    // conflicts. OP_GIN then succeeds and still finds the lower bound 2, so the refused statement
    // did not change it.
    EXPECT_EQ(exectest::run(s, declaration(Code().var(3), OP_BIN), kModel).errnum, 12);
    ASSERT_EQ(exectest::run(s, declaration(Code().var(3), OP_GIN), kModel).errnum, 0);
    EXPECT_EQ(lower(s, 3), 2);
}

TEST(DomainDeclarations, BoundsOnDecisionVariablesBecomeRows) {
    Session s;
    decisionVariables(s, 2);
    // The lower bound is X2, which has no fixed value yet. The statement is then put off as a
    // whole: even the constant upper bound 10 is not stored for X1.
    const auto r = exectest::run(s, declaration(Code().var(2).var(1).num(10), OP_BND), kModel);
    EXPECT_EQ(r.errnum, 0);
    EXPECT_EQ(r.failed, -1);  // the statement waits for a later pass as a row
    EXPECT_EQ(upper(s, 1), s.s().BOUNDLIMIT);
}

TEST(DomainDeclarations, PrioritiesAndSemicontinuousVariables) {
    Session s;
    decisionVariables(s, 2);
    ASSERT_EQ(exectest::run(s, declaration(Code().var(1).num(-3), OP_PRIORITY), kModel).errnum, 0);
    EXPECT_EQ(s.s().PRIORCOUNT, 1);
    // A negative priority is stored as 0 and remembered by NEGPRIORITY, so the run goes on without
    // an error.
    EXPECT_EQ(s.at<std::int32_t>(s.s().PRIORVALUES)[0], 0);
    EXPECT_EQ(s.s().NEGPRIORITY, -1);
    ASSERT_EQ(exectest::run(s, declaration(Code().num(2).var(2).num(8), OP_SEMIC), kModel).errnum, 0);
    EXPECT_EQ(s.s().SEMICCOUNT, 1);
    EXPECT_EQ(s.at<std::int32_t>(s.s().SEMICVARS)[0], 2);
    EXPECT_EQ(s.at<double>(s.s().SEMICUPPER)[0], 8);
    EXPECT_EQ(upper(s, 2), s.s().BOUNDLIMIT);  // the variable's own bounds stay
}

TEST(DomainDeclarations, VariableSetsKeepOneTypePerLabel) {
    Session s;
    decisionVariables(s, 2);
    ASSERT_EQ(exectest::run(s, declaration(Code().str("my set").var(1), OP_SOS2), kModel).errnum, 0);
    std::int32_t kind = 0, index = 0;
    // The label is looked up in its stored form, in capitals and with a comma for the blank.
    // FINDNAME gives an index that counts from 1, hence index - 1 below.
    FINDNAME(s.pool(), s.state(), "MY,SET", &kind, &index);
    EXPECT_EQ(kind, 7);
    EXPECT_EQ(s.at<std::int32_t>(s.s().SOSTYPE)[index - 1], 2);
    EXPECT_EQ(s.s().SOSMEMBERCOUNT, 1);
    // The label already belongs to a set of type 2, so using it for type 1 is error 36. A number
    // in place of the label is error 3.
    EXPECT_EQ(exectest::run(s, declaration(Code().str("my set").var(2), OP_SOS1), kModel).errnum, 36);
    EXPECT_EQ(exectest::run(s, declaration(Code().num(1).var(2), OP_SOS1), kModel).errnum, 3);

    ASSERT_EQ(exectest::run(s, declaration(Code().str("C").num(2), OP_CARD), kModel).errnum, 0);
    FINDNAME(s.pool(), s.state(), "C", &kind, &index);
    EXPECT_EQ(s.at<std::int32_t>(s.s().SOSCARD)[index - 1], 2);
    // A cardinality may be given once per label; repeating it is error 8 even when the number is
    // the same.
    EXPECT_EQ(exectest::run(s, declaration(Code().str("C").num(2), OP_CARD), kModel).errnum, 8);
}

TEST(DomainDeclarations, AllDifferentGroups) {
    Session s;
    decisionVariables(s, 1);
    ASSERT_EQ(exectest::run(s, declaration(Code().str("g").num(1).num(9), OP_ALLDIFF), kModel).errnum, 0);
    // Labels ignore case, so "G" adds X1 to the group that "g" created with the range 1 to 9. Two
    // numbers after the label set the range, a variable joins as a member.
    ASSERT_EQ(exectest::run(s, declaration(Code().str("G").var(1), OP_ALLDIFF), kModel).errnum, 0);
    std::int32_t kind = 0, index = 0;
    FINDNAME(s.pool(), s.state(), "G", &kind, &index);
    EXPECT_EQ(kind, SYMKIND_ALLDIFF);
    EXPECT_EQ(s.at<std::int32_t>(s.s().ALLDIFFLOW)[index - 1], 1);
    EXPECT_EQ(s.at<std::int32_t>(s.s().ALLDIFFHIGH)[index - 1], 9);
    EXPECT_EQ(s.s().ALLDIFFCOUNT, 1);
    EXPECT_EQ(s.at<std::int32_t>(s.s().ALLDIFFLIST)[0], 1);
    // Joining the group also marks X1 as an integer variable, with no OP_GIN needed.
    EXPECT_EQ(s.at<std::int32_t>(s.s().VARINTBLK)[0], 1);
}

TEST(DomainDeclarations, TakeEffectOnlyUnderThePassRule) {
    Session s;
    decisionVariables(s, 1);
    Options later = kModel;
    later.pass = 3;
    // In pass 3 the declaration is accepted without an error but has no effect, so the lower bound
    // stays 0. Calc mode, in contrast, refuses a declaration with error 18.
    ASSERT_EQ(exectest::run(s, declaration(Code().num(-5).var(1).num(10), OP_BND), later).errnum, 0);
    EXPECT_EQ(lower(s, 1), 0);
    EXPECT_EQ(exectest::run(s, declaration(Code().var(1), OP_GIN)).errnum, 18);  // calc mode
}

}  // namespace
