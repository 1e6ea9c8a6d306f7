/*
 * Exercises the steps around a solve: checking the starting point, deciding whether a search for
 * further solutions goes on, saving and restoring options, and clearing stop requests. The tests
 * drive them through one state block and its pool. Starting values, integer flags and bounds reach
 * the check as pool blocks whose handles sit in the state, so they must be built before the check
 * runs. The outcome is read from return values, error fields and the captured output.
 */
#include "engine/solver/solve_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/console_state.h"
#include "common/test_host.h"
#include "engine/core/pool.h"
#include "engine/solver/parameter_commands.h"
#include "engine/solver/solve_info.h"

namespace {

class SolveSession : public ::testing::Test {
protected:
    void SetUp() override {
        state = consolestate::make();
        testhost::clear();
        consolestate::attachPool(state.get(), storage, 2'000'000);
        state->BOUNDLIMIT = 1e307;
    }
    std::int32_t* pool() { return reinterpret_cast<std::int32_t*>(storage.data()); }
    // Allocates a pool block of the right size and copies the values in. The pointer is looked up
    // from the handle only after the allocation has succeeded. A failed ASSERT here leaves this
    // helper but not the calling test.
    template <class T>
    void makeBlock(std::int32_t* h, std::int32_t type, const std::vector<T>& values) {
        std::int32_t n = static_cast<std::int32_t>(values.size()), st = 0;
        *h = 0;
        SETBLK(&type, &n, pool(), state.get(), h, &st);
        ASSERT_EQ(st, 0);
        std::copy(values.begin(), values.end(), blockPtr<T>(pool(), state.get(), *h));
    }

    std::unique_ptr<KSMTYPE> state;
    std::vector<std::int64_t> storage;
};

// The variable number counts from 1, so 0 means that no variable is reported.
struct StartCase {
    std::vector<double> values;
    std::vector<std::int32_t> integer;
    std::vector<double> lower, upper;
    bool passes;
    std::string text;  // a line of the message shown, empty when none
    std::int32_t variable;
};

// An integer variable must also fit a 32-bit integer: 3e9 is whole and below its bound of 5e9, yet
// it fails the integrality check.
TEST_F(SolveSession, StartingValuesAreCheckedForIntegralityThenBounds) {
    // A lower bound at minus BOUNDLIMIT is no limit at all, so the -9.0 below passes.
    const double freePair = -1e307;
    const std::vector<StartCase> cases = {
        {{1.0, 2.0}, {1, 0}, {0, 0}, {5, 5}, true, "", 0},
        {{1.0, 2.5}, {0, 1}, {0, 0}, {5, 5}, false,
         "The following variable violates its integrality condition:", 2},
        {{3e9, 0.0}, {1, 0}, {0, 0}, {5e9, 5}, false,
         "The following variable violates its integrality condition:", 1},
        {{1.0, 7.0}, {0, 0}, {0, 0}, {5, 5}, false,
         "The following variable violates its bounds:", 2},
        {{-0.5, 1.0}, {0, 0}, {0, 0}, {5, 5}, false,
         "The following variable violates its bounds:", 1},
        {{-9.0, 1.0}, {0, 0}, {0, 0}, {freePair, 5}, true, "", 0},
        {{5.0 + 1e-9, 1.0}, {0, 0}, {0, 0}, {5, 5}, true, "", 0},
    };
    // Bounds may be missed by up to this tolerance: 5.0 + 1e-9 passes against an upper bound of 5,
    // while 7.0 does not.
    state->OPTIONCOPIES.FLFTOL = 1e-7;
    state->OPTIONCOPIES.ABSINT = 1e-6;
    for (const StartCase& c : cases) {
        testhost::clear();
        state->NUMSCALARS = state->VARCOUNT = 2;
        state->ERRINT1 = 0;
        makeBlock(&state->VARVALUES, BT_DOUBLE, c.values);
        makeBlock(&state->VARINTBLK, BT_INT, c.integer);
        makeBlock(&state->VARLOWERBLK, BT_DOUBLE, c.lower);
        makeBlock(&state->VARUPPERBLK, BT_DOUBLE, c.upper);
        EXPECT_EQ(CHKINTSTART(pool(), state.get()) != 0, c.passes) << c.text;
        if (c.text.empty()) {
            EXPECT_EQ(testhost::output(), "");
        } else {
            EXPECT_NE(testhost::output().find(c.text), std::string::npos) << testhost::output();
            EXPECT_EQ(state->ERRINT1, c.variable);
        }
        // The same four handle fields are filled again for the next case, so their blocks are
        // released first.
        for (std::int32_t* h : {&state->VARVALUES, &state->VARINTBLK, &state->VARLOWERBLK,
                                &state->VARUPPERBLK})
            RLSBLK(state.get(), h);
    }
}

TEST_F(SolveSession, TheBoundMessageCarriesValueAndBounds) {
    state->NUMSCALARS = state->VARCOUNT = 1;
    makeBlock(&state->VARVALUES, BT_DOUBLE, std::vector<double>{12.0});
    makeBlock(&state->VARINTBLK, BT_INT, std::vector<std::int32_t>{0});
    makeBlock(&state->VARLOWERBLK, BT_DOUBLE, std::vector<double>{1.0});
    makeBlock(&state->VARUPPERBLK, BT_DOUBLE, std::vector<double>{10.0});
    EXPECT_EQ(CHKINTSTART(pool(), state.get()), 0);
    // The three reals are filled in the order value, lower bound, upper bound: 12 lies outside 1
    // to 10.
    EXPECT_EQ(state->ERRREAL1, 12.0);
    EXPECT_EQ(state->ERRREAL2, 1.0);
    EXPECT_EQ(state->ERRREAL3, 10.0);
}

TEST_F(SolveSession, KBestGoesOnOnlyAfterAnOptimumOrAFeasiblePointWithoutObjective) {
    struct Case {
        std::int32_t status, objrow;
        bool goesOn;
    };
    // Status 5 is the one that depends on the objective row: it goes on with row 0 and stops with
    // row 1. Status 3 stops even with row 0.
    for (const Case& c : std::vector<Case>{{1, 1, true}, {2, 1, true}, {8, 1, true},
                                           {5, 1, false}, {5, 0, true}, {3, 0, false},
                                           {12, 1, false}, {6, 1, false}}) {
        state->SOLSTATUS = c.status;
        state->OBJROW = c.objrow;
        EXPECT_EQ(KBESTCONTINUE(state.get()) != 0, c.goesOn) << c.status << " " << c.objrow;
    }
}

TEST_F(SolveSession, TheOptionSnapshotUndoesChangesMadeDuringARun) {
    state->PARAMIVAL[9] = 11;
    state->PARAMDVAL[2] = 1e-5;
    APPLYPARAMTABLE(state.get());
    // Integer and real options are kept in two separate blocks, so one entry of each kind is
    // changed to test both.
    std::int32_t hi = 0, hr = 0;
    SAVEOPTIONS(pool(), state.get(), &hi, &hr);
    ASSERT_GT(hi, 0);
    ASSERT_GT(hr, 0);
    state->PARAMIVAL[9] = 99;
    state->PARAMDVAL[2] = 1e-3;
    APPLYPARAMTABLE(state.get());
    RESTOREOPTIONS(pool(), state.get(), &hi, &hr);
    EXPECT_EQ(state->PARAMIVAL[9], 11);
    EXPECT_EQ(state->PARAMDVAL[2], 1e-5);
    EXPECT_EQ(hi, 0);
    EXPECT_EQ(hr, 0);
}

TEST_F(SolveSession, TheOlderSyntaxKeepsChangedOptionsButFreesTheSnapshot) {
    state->PARAMIVAL[9] = 11;
    APPLYPARAMTABLE(state.get());
    std::int32_t hi = 0, hr = 0;
    SAVEOPTIONS(pool(), state.get(), &hi, &hr);
    state->PARAMIVAL[9] = 99;
    // With this flag the restore skips the copying back, so 99 stays, but it still has to release
    // both blocks and zero their handles.
    state->OLDSYNTAX = 1;
    RESTOREOPTIONS(pool(), state.get(), &hi, &hr);
    EXPECT_EQ(state->PARAMIVAL[9], 99);
    EXPECT_EQ(hi, 0);
    EXPECT_EQ(hr, 0);
}

TEST_F(SolveSession, ResetInterruptClearsEveryStopRequest) {
    // A request can sit in any of these three fields, and one left over would still be there when
    // the next solve starts.
    state->PROGRESSWORDS[6] = 1;
    state->SOLVESTOP = 1;
    state->INTERRUPTSTATUS = 2;
    RESETINTERRUPT(state.get());
    EXPECT_EQ(state->PROGRESSWORDS[6], 0);
    EXPECT_EQ(state->SOLVESTOP, 0);
    EXPECT_EQ(state->INTERRUPTSTATUS, 0);
}

}  // namespace
