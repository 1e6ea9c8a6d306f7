/*
 * Runs short instruction sequences for solution queries and solve-related statements, and checks
 * the value, the error number and sometimes the error record they leave. No solver is called: the
 * tests write the solution state, such as status, reduced costs and row count, straight into the
 * session before running the code. Most refusals are listed in tables, and every table entry gets
 * a fresh session so that one failure can't influence the next. A run reports its own error
 * number, so several runs may follow each other on one session.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "calc/function_runner.h"
#include "engine/datalinks/solver_log.h"

using calctest::Code;
using calctest::run;
using calctest::Session;
using calctest::written;

namespace {

// Run statuses the statements end with.
constexpr std::int32_t kString = 4, kArith = 5, kIntegerRanges = 17, kDualsOff = 20,
                       kRangesOff = 24, kReference = 25, kNeedText = 27, kRelease = 31,
                       kOpen = 75, kSolu = 79, kCalcCommand = 101, kSubmodel = 114,
                       kKBest = 139;

// Returns the session it was given, not a copy, so the caller goes on using the same object.
Session& withVariables(Session& s, std::int32_t n) {
    s.variables(n);
    return s;
}

TEST(SolutionQueries, StatusIterationsAndBoundOfTheLastSolve) {
    Session s;
    // The query translates the internal status: 3 is reported as 1 and 99 as 3, so the stored
    // number must not be expected back.
    s.s().SOLSTATUS = 3;  // infeasible
    s.s().LASTITERS = 17;
    s.s().LASTBOUND = -2.5;
    EXPECT_EQ(run(s, Code().op(OP_STATUS)).result, 1);
    EXPECT_EQ(run(s, Code().op(OP_ITERS)).result, 17);
    EXPECT_EQ(run(s, Code().op(OP_OBJBND)).result, -2.5);
    s.s().SOLSTATUS = 99;  // no status yet
    EXPECT_EQ(run(s, Code().op(OP_STATUS)).result, 3);
}

TEST(SolutionQueries, DualOfAVariableIsItsReducedCost) {
    Session s;
    withVariables(s, 2);
    // Variable numbers start at 1 and the array at 0, so this is the reduced cost of variable 2.
    s.at<double>(s.s().VARREDCOST)[1] = 4.25;
    s.s().OPTIONCOPIES.DUALCO = 1;
    s.s().LASTROW = 1;  // a generated, solved model
    const auto r = run(s, Code().var(2).op(OP_DUAL));
    EXPECT_EQ(r.errnum, 0);
    EXPECT_EQ(r.result, 4.25);
    // After a generation that failed there is no solution to ask about.
    s.s().LASTROW = 0;
    // The same query that gave 4.25 now fails with 149, although the reduced cost is still in
    // memory: the row count decides, not the array.
    EXPECT_EQ(run(s, Code().var(2).op(OP_DUAL)).errnum, 149);
}

TEST(SolutionQueries, DualRefusals) {
    struct Case {
        const char* what;
        Code code;
        // A function of 0 means that the error record is not checked. Otherwise it is the number
        // that tells which query was refused: 1 for DUAL here, and 2 and 3 for RANGEU and RANGED
        // further down.
        std::int32_t dualco, errnum, function;
    };
    const Case cases[] = {
        {"plain number", Code().num(3).op(OP_DUAL), 1, kReference, 1},
        {"text", Code().str("X").op(OP_DUAL), 1, kString, 0},
        {"duals disabled", Code().var(1).op(OP_DUAL), 0, kDualsOff, 0},
    };
    for (const Case& c : cases) {
        Session s;
        withVariables(s, 1);
        s.s().OPTIONCOPIES.DUALCO = c.dualco;
        const auto r = run(s, c.code);
        EXPECT_EQ(r.errnum, c.errnum) << c.what;
        if (c.function != 0) {
            EXPECT_EQ(r.record.INTS[0], c.function) << c.what;
        }
    }
}

TEST(SolutionQueries, DualPassesADeferredErrorOnSilently) {
    Session s;
    s.s().OPTIONCOPIES.DUALCO = 0;
    // Duals are switched off, so the query would normally end with error 20. The tagged result of
    // 1/0 has to be recognised before that check, which leaves the run without error or output.
    const auto quiet = run(s, Code().num(1).num(0).op(OP_DIV).op(OP_DUAL));
    EXPECT_EQ(quiet.errnum, 0);
    EXPECT_EQ(quiet.output, "");
    // The tag surfaces where the value is used, not as a disabled-duals error.
    EXPECT_EQ(run(s, written(Code().num(1).num(0).op(OP_DIV).op(OP_DUAL))).errnum, kArith);
}

TEST(SolutionQueries, RangeRefusals) {
    struct Case {
        const char* what;
        Code code;
        std::int32_t dualco, integers, errnum, function;
    };
    // Ranges need a DUALCO of 2, as 1 gives duals alone. The integer case has ranges enabled and
    // one integer variable, so it is the variable that causes the refusal.
    const Case cases[] = {
        {"integer model", Code().var(1).op(OP_RANGED), 2, 1, kIntegerRanges, 0},
        {"ranges disabled", Code().var(1).op(OP_RANGEU), 1, 0, kRangesOff, 0},
        {"number for RANGEU", Code().num(3).op(OP_RANGEU), 2, 0, kReference, 2},
        {"number for RANGED", Code().num(3).op(OP_RANGED), 2, 0, kReference, 3},
    };
    for (const Case& c : cases) {
        Session s;
        withVariables(s, 1);
        s.s().OPTIONCOPIES.DUALCO = c.dualco;
        s.s().NUMINTVARS = c.integers;
        const auto r = run(s, c.code);
        EXPECT_EQ(r.errnum, c.errnum) << c.what;
        if (c.function != 0) {
            EXPECT_EQ(r.record.INTS[0], c.function) << c.what;
        }
    }
}

TEST(SolveStatements, ReleaseMarksTheVariableReleased) {
    Session s;
    withVariables(s, 3);
    s.known(2, 7);
    const auto r = run(s, Code().var(2).op(OP_RELEASE));
    EXPECT_EQ(r.errnum, 0);
    // Index 1 is variable 2, whose status must become 2.
    EXPECT_EQ(s.at<std::int32_t>(s.s().VARSTATUS)[1], 2);
    // A plain 2 is refused even though variable 2 exists: the statement needs a reference, not a
    // variable's number.
    EXPECT_EQ(run(s, Code().num(2).op(OP_RELEASE)).errnum, kRelease);
}

TEST(SolveStatements, ArgumentErrors) {
    struct Case {
        const char* what;
        Code code;
        std::int32_t errnum;
    };
    // The operand of these statements is the number of arguments pushed before them, so it has to
    // match the pushes: 3 for a number and two texts. No model is set up, because the cases fail
    // before one would be needed.
    const Case cases[] = {
        {"@SOLU with two texts", Code().num(0).str("A").str("B").op(OP_SOLU, 3), kSolu},
        {"@SOLU with two numbers", Code().num(0).num(1).op(OP_SOLU, 2), kSolu},
        {"@GENSCENE submodel first", Code().op(OP_PUSHSUBM, 1).num(3).op(OP_GENSCEN, 2),
         kCalcCommand},
        {"@SMPS with a number", Code().str("F").op(OP_PUSHSUBM, 1).num(2).op(OP_SMPS, 3),
         kSubmodel},
        {"@SMPS without a file", Code().op(OP_PUSHSUBM, 1).op(OP_SMPS, 1), kNeedText},
        {"@SOLVERLOG with a number", Code().num(1).op(OP_SOLVERLOG, 1), kNeedText},
        {"@NEXTKBEST without K-best solutions", Code().op(OP_NEXTKBEST), kKBest},
    };
    for (const Case& c : cases) {
        Session s;
        EXPECT_EQ(run(s, c.code).errnum, c.errnum) << c.what;
    }
}

TEST(SolveStatements, SolverLogOpensAndCloses) {
    Session s;
    const auto dir = std::filesystem::path(::testing::TempDir()) / "calc_solverlog";
    std::filesystem::create_directories(dir);
    const std::string name = (dir / "run.log").string();
    // The level option is set before the log is opened, and the open log has to take it over as
    // its own level.
    s.s().OPTIONCOPIES.SOLVLG = 4;
    EXPECT_EQ(run(s, Code().str(name).op(OP_SOLVERLOG, 1)).errnum, 0);
    EXPECT_EQ(s.s().SOLVERLOGOPEN, -1);
    EXPECT_EQ(s.s().SOLVERLOGKEEP, 0);
    EXPECT_EQ(s.s().SOLVERLOGLEVEL, 4);
    EXPECT_TRUE(std::filesystem::exists(name));
    // Called without arguments, the statement closes the log.
    EXPECT_EQ(run(s, Code().op(OP_SOLVERLOG, 0)).errnum, 0);
    EXPECT_EQ(s.s().SOLVERLOGOPEN, 0);

    // The folder "none" is not created, so the file can't be opened and the run ends with 75.
    const auto bad = run(s, Code().str((dir / "none" / "x.log").string()).op(OP_SOLVERLOG, 1));
    EXPECT_EQ(bad.errnum, kOpen);
    // The log was closed above, so no open file is left in the folder when it is removed.
    std::filesystem::remove_all(dir);
}

}  // namespace
