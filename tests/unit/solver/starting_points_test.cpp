// Starting points handed to the solver library before a solve.
#include "engine/solver/starting_points.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "common/engine_session.h"
#include "engine/core/pool.h"
#include "engine/solver/result_summary.h"
#include "engine/solver/solve_model.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/solver_environment.h"

namespace {

// Operations of the postfix programs below. PUSHNUM and PUSHVAR take the integer after them as a
// zero-based index, into the number list or the columns; the other codes work on what was pushed
// before.
constexpr std::int32_t PLUS = 1001, MINUS = 1002, MULTIPLY = 1003, POWER = 1005,
                       PUSHNUM = 1062, PUSHVAR = 1063;

// min (x^2 - 4)^2 + x over -3 <= x <= 3: a local minimum near x = 1.97 and the global one
// near x = -2.03, with a hump between them. Loaded with the start 0.
class TwoMinima : public ::testing::Test {
protected:
    void SetUp() override {
        KSMTYPE* s = session.state();
        s->BOUNDLIMIT = 1e307;
        ASSERT_EQ(CREATEZUMRA(s), 1);
        std::int32_t err = 0;
        s->ZSMODELHANDLE = ZSCREATEMODEL(&s->ZSENVHANDLE, &err);
        ASSERT_EQ(err, 0);
        const double numbers[] = {2, 4, 2};
        // Reads as x, 2, power, 4, minus, 2, power, x, plus. The operands 0, 1 and 2 after PUSHNUM
        // pick 2, 4 and 2 from the number list. The program has 14 integers, and all of them
        // belong to the objective.
        const std::int32_t code[] = {PUSHVAR, 0, PUSHNUM, 0, POWER, PUSHNUM, 1, MINUS,
                                     PUSHNUM, 2, POWER, PUSHVAR, 0, PLUS};
        // The library takes its scalars by address, so even constants need variables. With ncons
        // at 0 there are no row programs, and the arrays for their begins and lengths are null.
        std::int32_t ncons = 0, nobjs = 1, nvars = 1, nnums = 3, sense = 1,
                     lsize = static_cast<std::int32_t>(std::size(code)), noIndex = 0,
                     withStart = 1, objBegin = 0, objLength = lsize;
        const double lower[] = {-3}, upper[] = {3}, start[] = {0};
        ASSERT_EQ(ZSLOADNLPCODE(&s->ZSMODELHANDLE, &ncons, &nobjs, &nvars, &nnums, &sense, "",
                                "C", code, &lsize, &noIndex, nullptr, numbers, &withStart,
                                start, &objBegin, &objLength, nullptr, nullptr, lower, upper),
                  0);

        // The engine's side: one variable, mapped to the only column.
        s->VARCOUNT = 1;
        s->COLCOUNT = 1;
        s->GENBASE = 0;
        s->INTVARCOUNT = 0;
        // Engine variables count from 1 while the library's columns count from 0, so the entry for
        // the first column is 1.
        s->COLVARMAP = session.intBlock({1});
        // The 0 marks the variable as continuous, in line with INTVARCOUNT; the form tests below
        // depend on this.
        s->VARINTBLK = session.intBlock({0});
        std::int32_t type = BT_DOUBLE, n = 1, st = -1;
        // VARVALUES becomes a block of one double in the session's pool. solveFrom writes its
        // start there, so it must exist before any test body runs.
        SETBLK(&type, &n, session.pool(), s, &s->VARVALUES, &st);
        ASSERT_EQ(st, 0);
    }
    void TearDown() override {
        KSMTYPE* s = session.state();
        // TearDown runs even when SetUp stops at a failed assertion, so the model may not exist
        // yet.
        if (s->ZSMODELHANDLE != 0) ZSDELETEMODEL(&s->ZSMODELHANDLE);
        DELETEZUMRA(s);
    }
    // Passes x as the current value and solves once; the point found.
    double solveFrom(double x) {
        // The start goes into the engine's value block, not straight to the library. Whether it
        // gets any further is up to PASSSTART and the IPSTRT option, which the caller sets first.
        KSMTYPE* s = session.state();
        *session.at<double>(s->VARVALUES) = x;
        // Starting from -1 proves that PASSSTART writes the status itself, also when it passes
        // nothing.
        std::int32_t status = -1;
        PASSSTART(session.pool(), s, &status);
        EXPECT_EQ(status, 0);
        std::int32_t method = 0, solveStatus = -1;
        EXPECT_EQ(CALLSOLVER(s, &s->ZSMODELHANDLE, &method, &solveStatus), 0);
        double found = 0;
        EXPECT_EQ(ZSGETPRIMALSOLUTION(&s->ZSMODELHANDLE, &found), 0);
        return found;
    }

    testsupport::EngineSession session{2'000'000};
};

TEST_F(TwoMinima, TheStartDecidesWhichLocalMinimumIsFound) {
    struct Case {
        std::int32_t form;  // IPSTRT
        double start, near;
    };
    // Forms 1, 3 and 7 (and 9, which is 7 without integers) pass continuous columns.
    for (const Case c : {Case{7, 1.5, 1.968}, Case{7, -1.5, -2.031}, Case{9, 1.5, 1.968},
                         Case{1, 1.5, 1.968}, Case{3, -1.5, -2.031}}) {
        // All cases share one loaded model, so each start must override the point where the solve
        // before it ended. From 1.5 the slope is -9.5 and leads right to 1.968; from -1.5 it is
        // 11.5 and leads left to -2.031.
        session.s().OPTIONCOPIES.IPSTRT = c.form;
        EXPECT_NEAR(solveFrom(c.start), c.near, 1e-3) << c.form << " from " << c.start;
    }
}

TEST_F(TwoMinima, IntegerOnlyFormsLeaveAContinuousModelAtItsLoadedStart) {
    // Form 5 keeps integer columns only: nothing of this model passes, and the solve
    // starts from the loaded 0, downhill to the left.
    session.s().OPTIONCOPIES.IPSTRT = 5;
    // Had 1.5 been passed, the result would be 1.968. The slope at the loaded 0 is 1, so the
    // descent goes left.
    EXPECT_NEAR(solveFrom(1.5), -2.031, 1e-3);
}

TEST_F(TwoMinima, NoFormPassesNothing) {
    // With 0 the value 1.5 is ignored in the same way, and PASSSTART still reports success.
    session.s().OPTIONCOPIES.IPSTRT = 0;
    EXPECT_NEAR(solveFrom(1.5), -2.031, 1e-3);
}

// max x0 + x1 + x2 over three rows x0 <= 1, x1 <= 1, x0 + x2 <= 1; engine row 1 is the
// objective, rows 2 to 4 the constraints, with @BLOCKROW blocks 1, 2 and 0.
class BlockRows : public ::testing::Test {
protected:
    void SetUp() override {
        KSMTYPE* s = session.state();
        s->BOUNDLIMIT = 1e307;
        ASSERT_EQ(CREATEZUMRA(s), 1);
        std::int32_t err = 0;
        s->ZSMODELHANDLE = ZSCREATEMODEL(&s->ZSENVHANDLE, &err);
        ASSERT_EQ(err, 0);
        // One constant serves all three rows: each is written as its left side minus 1 and
        // compared with zero.
        const double numbers[] = {1};
        // Objective and rows lie one after another in a single array of 26 integers, 8 + 5 + 5 +
        // 8. The begins and lengths below must be changed along with it.
        const std::int32_t code[] = {PUSHVAR, 0, PUSHVAR, 1, PLUS, PUSHVAR, 2, PLUS,  // obj
                                     PUSHVAR, 0, PUSHNUM, 0, MINUS,                   // row 1
                                     PUSHVAR, 1, PUSHNUM, 0, MINUS,                   // row 2
                                     PUSHVAR, 0, PUSHVAR, 2, PLUS, PUSHNUM, 0, MINUS};
        // The sense is -1 because this model maximizes; the other fixture minimizes with 1. No
        // start is loaded, so that pointer is null.
        std::int32_t ncons = 3, nobjs = 1, nvars = 3, nnums = 1, sense = -1,
                     lsize = static_cast<std::int32_t>(std::size(code)), noIndex = 0,
                     withStart = 0, objBegin = 0, objLength = 8;
        // The objective takes places 0 to 7, so the rows begin at 8, 8 + 5 = 13 and 13 + 5 = 18.
        const std::int32_t begin[] = {8, 13, 18}, length[] = {5, 5, 8};
        const double lower[] = {0, 0, 0}, upper[] = {1e30, 1e30, 1e30};
        ASSERT_EQ(ZSLOADNLPCODE(&s->ZSMODELHANDLE, &ncons, &nobjs, &nvars, &nnums, &sense,
                                "LLL", "CCC", code, &lsize, &noIndex, nullptr, numbers,
                                &withStart, nullptr, &objBegin, &objLength, begin, length,
                                lower, upper),
                  0);
        s->GENBASE = 0;
        // The engine counts the objective as a row, so four rows stand against the library's three
        // constraints.
        s->LASTGENROW = 4;
        s->OBJROW = 1;
        s->SCDUMMYROW = 0;
        s->ROWORDER = session.intBlock({1, 2, 3, 4});
        // One entry for each engine row, the objective first. Its 0 must be dropped on the way to
        // the library, or every constraint would get the block of the row before it.
        s->ROWBLOCK = session.intBlock({0, 1, 2, 0});
        // Matches the two nonzero entries of ROWBLOCK.
        s->BLOCKROWCOUNT = 2;
    }
    void TearDown() override {
        KSMTYPE* s = session.state();
        if (s->ZSMODELHANDLE != 0) ZSDELETEMODEL(&s->ZSMODELHANDLE);
        DELETEZUMRA(s);
    }
    testsupport::EngineSession session{2'000'000};
};

TEST_F(BlockRows, TheRowBlocksReachTheLibraryWithoutTheObjective) {
    KSMTYPE* s = session.state();
    std::int32_t status = -1;
    LOADBLOCKS(session.pool(), s, &status);
    ASSERT_EQ(status, 0);
    // Block 0 counts too, so the numbers 0, 1 and 2 make three blocks.
    EXPECT_EQ(s->BLOCKCOUNT, 3);
    std::int32_t nblock = 0, type = -1;
    // The fill values differ on purpose: -1 in the column array tells the library not to write it,
    // so 7 is used to ask for the column blocks and to show that they were overwritten.
    std::vector<std::int32_t> rows(3, -1), cols(3, 7);
    ASSERT_EQ(ZSGETBLOCKSTRUCTURE2(&s->ZSMODELHANDLE, &nblock, rows.data(), cols.data(), &type),
              0);
    EXPECT_EQ(nblock, 3);
    EXPECT_EQ(type, 0);
    // The entries of ROWBLOCK, 0, 1, 2, 0, without the first one.
    EXPECT_EQ(rows, (std::vector<std::int32_t>{1, 2, 0}));
    EXPECT_EQ(cols, (std::vector<std::int32_t>{0, 0, 0}));
    // Asking for the column blocks with -1 leaves them unwritten.
    cols.assign(3, -1);
    ASSERT_EQ(ZSGETBLOCKSTRUCTURE2(&s->ZSMODELHANDLE, &nblock, rows.data(), cols.data(), &type),
              0);
    EXPECT_EQ(cols, (std::vector<std::int32_t>{-1, -1, -1}));
}

TEST_F(BlockRows, WithoutBlockRowsEveryRowIsInBlockZero) {
    KSMTYPE* s = session.state();
    // ROWBLOCK still holds 1 and 2; the zero count alone makes LOADBLOCKS put all rows into block
    // 0.
    s->BLOCKROWCOUNT = 0;
    std::int32_t status = -1;
    LOADBLOCKS(session.pool(), s, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(s->BLOCKCOUNT, 1);
    std::int32_t nblock = 0;
    std::vector<std::int32_t> rows(3, -1), cols(3, -1);
    // The type is not needed here, and the call accepts null for it. The columns stay at -1 and
    // are not asked for.
    ASSERT_EQ(ZSGETBLOCKSTRUCTURE2(&s->ZSMODELHANDLE, &nblock, rows.data(), cols.data(), nullptr),
              0);
    EXPECT_EQ(nblock, 1);
    EXPECT_EQ(rows, (std::vector<std::int32_t>{0, 0, 0}));
}

TEST_F(BlockRows, ALibraryRefusalIsReported) {
    KSMTYPE* s = session.state();
    // The bad number sits on engine row 3, a constraint, so it is among the entries that go to the
    // library.
    s->ROWBLOCK = session.intBlock({0, 1, -4, 0});  // a negative block number
    std::int32_t status = -1;
    LOADBLOCKS(session.pool(), s, &status);
    // The caller gets status 2, while the error fields name the library function and hold its
    // nonzero code.
    EXPECT_EQ(status, 2);
    EXPECT_STREQ(s->ERRFILE, "ZSloadBlockStructure");
    EXPECT_NE(s->ERRINT1, 0);
}

TEST_F(BlockRows, TheSummaryCountsTheBlocksBesideTheLinkingOne) {
    KSMTYPE* s = session.state();
    std::int32_t status = -1;
    // The blocks must be loaded first: this sets BLOCKCOUNT to 3, from which the summary takes off
    // block 0 and prints 2.
    LOADBLOCKS(session.pool(), s, &status);
    ASSERT_EQ(status, 0);
    s->OPTIONCOPIES.OUTLEVEL = 0;
    s->BANNERSHOWN = 1;
    // No solve runs, so the result fields are filled by hand. The objective of 3 is just a figure
    // to print; the model's own maximum is 2.
    s->SOLSTATUS = 1;
    s->SOLVECLASS = 4;
    s->MODELCLASS = 1;
    s->LASTOBJECTIVE = 3;
    s->LASTINFEAS = s->LASTBOUND = -1e307;
    s->RUNTIMER[2] = 0.25;
    // Cleared just before the call, so that the search sees the summary alone.
    testhost::clear();
    RESULTSUMMARY(session.pool(), s);
    // Eleven blanks and one digit: the count is right-aligned in a field of twelve.
    EXPECT_NE(testhost::output().find("  Number of decomposition blocks:           " +
                                      std::string(11, ' ') + "2\n"),
              std::string::npos)
        << testhost::output();
}

}  // namespace
