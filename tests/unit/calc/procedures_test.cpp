// Calls of calc procedures inside one run, and RUNPROC.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "calc/exec_runner.h"
#include "engine/calc/calc_runner.h"

using exectest::Code;
using exectest::Session;

namespace {

// Stores the procedures' code as the compiler does: one code block, a start table and the
// argument count of each.
void storeProcedures(Session& s, const std::vector<Code>& procs, const std::vector<std::int32_t>& nargs) {
    std::vector<std::int32_t> words, starts;
    for (const Code& p : procs) {
        // Starts are 1-based word positions in the shared block, so a procedure's start is taken
        // before its words are appended. Procedures of 1 and 5 words give starts 1 and 2.
        starts.push_back(static_cast<std::int32_t>(words.size()) + 1);
        words.insert(words.end(), p.w.begin(), p.w.end());
    }
    // A closing entry one past the last word lets the end of the last procedure be found like that
    // of the others. In the example of 1 and 5 words it is 7, and procedure 2 covers words 2 to 6.
    starts.push_back(static_cast<std::int32_t>(words.size()) + 1);
    const auto n = static_cast<std::int32_t>(procs.size());
    s.s().PROCCODE = s.block(BT_INT, static_cast<std::int32_t>(words.size()));
    std::memcpy(s.at<std::int32_t>(s.s().PROCCODE), words.data(), words.size() * 4);
    // The start table needs n + 1 words because of the closing entry, while the argument table has
    // one word per procedure.
    s.s().PROCSEG = s.block(BT_INT, n + 1);
    std::memcpy(s.at<std::int32_t>(s.s().PROCSEG), starts.data(), starts.size() * 4);
    s.s().PROCARGS = s.block(BT_INT, n);
    std::memcpy(s.at<std::int32_t>(s.s().PROCARGS), nargs.data(), nargs.size() * 4);
    // The count covers the procedures alone, not the closing entry of the start table.
    s.s().SYMTABS[11].COUNT = n;
}

// X = X + 1; @IFC(X < limit: CALL 1); the procedure calls itself until X reaches limit.
Code recursive(std::int32_t x, double limit) {
    // The jump of 3 is counted from IFGOTO's own operand word: that word and the two of EXECPROC
    // are passed, which lands on ENDPROC. Starting from X = 0, call number k sets X to k, so a
    // limit of 32 makes exactly 32 nested calls.
    Code c = exectest::assign(x, Code().var(x).num(1).op(OP_ADD));
    c.var(x).num(limit).op(OP_CMPLT).op(OP_IFGOTO, 3).op(OP_EXECPROC, 1).op(OP_ENDPROC);
    return c;
}

TEST(Procedures, ArgumentsAreUsedByPositionAndDroppedOnReturn) {
    Session s;
    s.variables(1);
    // PROC(A, B): X = A - B, then two values pushed and left behind.
    Code proc = exectest::assign(1, Code().op(OP_PUSHDUMMYVAR, 1).op(OP_PUSHDUMMYVAR, 2).op(OP_SUB));
    proc.num(5).num(6).op(OP_ENDPROC);
    storeProcedures(s, {proc}, {2});
    Code main;
    // With two arguments declared, the top two entries 10 and 3 become A and B, giving X = 7. The
    // 100 below them belongs to the caller and must still be there after the return.
    main.num(100).num(10).num(3).op(OP_EXECPROC, 1);
    // The caller's block is noted before the run, because a call makes the procedures' block
    // current and the return has to switch back.
    const std::int32_t first = s.load(main), block = s.s().CODEBLOCK;
    const auto r = exectest::runRange(s, first, s.s().NUMINS);
    ASSERT_EQ(r.errnum, 0);
    EXPECT_EQ(s.value(1), 7);
    EXPECT_EQ(r.result, 100);  // entry 1 survives; the arguments and leftovers are gone
    EXPECT_EQ(s.s().CODEBLOCK, block);
}

TEST(Procedures, AReferenceArgumentCanBeAssignedThrough) {
    Session s;
    s.variables(2);
    // PROC(T): T = 42.
    Code proc;
    // The assignment is written as a row, T - 42 = 0. Its left side is the dummy argument, which
    // here holds a reference to variable 2, so the value has to land in that variable and not in
    // the argument's stack entry.
    proc.op(OP_BEGROW).op(OP_PUSHDUMMYVAR, 1).num(42).op(OP_SUB).op(OP_ENDROW, ROW_EQ).op(OP_ENDPROC);
    storeProcedures(s, {proc}, {1});
    ASSERT_EQ(exectest::run(s, Code().var(2).op(OP_EXECPROC, 1)).errnum, 0);
    EXPECT_EQ(s.value(2), 42);
}

TEST(Procedures, NestAt32CallsAndFailOn33) {
    for (const double depth : {32.0, 33.0}) {
        Session s;
        s.variables(1);
        storeProcedures(s, {recursive(1, depth)}, {0});
        const std::int32_t first = s.load(Code().op(OP_EXECPROC, 1)), block = s.s().CODEBLOCK;
        const auto r = exectest::runRange(s, first, s.s().NUMINS);
        // With a limit of 33 the 32nd call sets X to 32, which is still below the limit, so a 33rd
        // call is tried and ends with error 7. The error record carries the allowed depth, 32.
        EXPECT_EQ(r.errnum, depth == 32 ? 0 : 7) << depth;
        if (r.errnum == 7) {
            EXPECT_EQ(r.record.INTS[0], 32);
        }
        // Also after the failure the caller's code is current again.
        EXPECT_EQ(s.s().CODEBLOCK, block) << depth;
    }
}

TEST(Procedures, RunningOffTheEndOfAProcedureEndsTheRun) {
    Session s;
    s.variables(1);
    // This procedure has no ENDPROC, so execution reaches the end of its code without a return.
    storeProcedures(s, {exectest::assign(1, Code().num(5))}, {0});
    Code main;
    main.op(OP_EXECPROC, 1);
    main.append(exectest::assign(1, Code().num(6)));
    const std::int32_t first = s.load(main), block = s.s().CODEBLOCK;
    const auto r = exectest::runRange(s, first, s.s().NUMINS);
    EXPECT_EQ(r.errnum, 0);
    EXPECT_EQ(s.value(1), 5);  // the caller's statement after the call never ran
    EXPECT_EQ(s.s().CODEBLOCK, block);
    // The reported last instruction is still the end of the caller's code, not a position inside
    // the procedure's block.
    EXPECT_EQ(r.last, s.s().NUMINS);
}

TEST(Procedures, RefuseArgumentsOfOtherKinds) {
    struct Case {
        const char* what;
        Code push;
        std::int32_t errnum;
    };
    const Case cases[] = {
        {"number", Code().num(1), 0},
        {"string", Code().str("ab"), 0},
        {"attribute reference", Code().op(OP_PSHATREF, 1), 0},
        {"set reference", Code().op(OP_PSHSTREF, 1), 136},
        {"procedure reference", Code().op(OP_PROCPTR, 1), 136},
        {"omitted argument", Code().op(OP_PUSHDEFARG), 136},
        {"deferred error", Code().num(1).num(0).op(OP_DIV), 136},
    };
    for (const Case& c : cases) {
        Session s;
        // The procedure consists of ENDPROC alone and takes one argument, so an error can come
        // just from how the call treats what was pushed. The division 1/0 leaves a deferred error
        // on the stack, and the call turns it down with 136.
        storeProcedures(s, {Code().op(OP_ENDPROC)}, {1});
        Code main = c.push;
        main.op(OP_EXECPROC, 1);
        EXPECT_EQ(exectest::run(s, main).errnum, c.errnum) << c.what;
    }
}

TEST(Procedures, EndprocOutsideACallDoesNothing) {
    Session s;
    // Were ENDPROC to end the run or drop stack entries here, the 3 would not be there to give 3 +
    // 4 = 7.
    const auto r = exectest::run(s, Code().num(3).op(OP_ENDPROC).num(4).op(OP_ADD));
    EXPECT_EQ(r.errnum, 0);
    EXPECT_EQ(r.result, 7);
}

TEST(Procedures, RunprocRunsOneProcedureOnItsOwnBlock) {
    Session s;
    s.variables(1);
    storeProcedures(s, {Code().op(OP_ENDPROC), exectest::assign(1, Code().num(8))}, {0, 0});
    const std::int32_t block = s.s().CODEBLOCK;
    // Procedure numbers start at 1, so 2 picks the one that assigns 8. The status starts at -1 to
    // show that a success really writes 0.
    std::int32_t k = 2, status = -1;
    RUNPROC(s.pool(), s.state(), &k, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(s.value(1), 8);
    EXPECT_EQ(s.s().CODEBLOCK, block);
    // One past the last procedure has to fail even though the start table holds a third, closing
    // entry.
    k = 3;
    RUNPROC(s.pool(), s.state(), &k, &status);
    EXPECT_NE(status, 0);
}

}  // namespace
