/*
 * Saves numbered solutions into a store and checks that restoring one by number brings back the
 * current solution's values exactly. makeCurrent derives the vectors and scalars from one number
 * k, save and restore pass them through the store, and expectCurrentIs recomputes the same
 * formulas, so exact comparison of doubles is sound. The state, the pool storage and the four
 * block handles are shared by these helpers, and the pool has to be attached before a block can be
 * made.
 */
#include "engine/solver/multiple_solutions.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/console_state.h"
#include "common/test_host.h"
#include "engine/core/pool.h"

namespace {

class MultipleSolutions : public ::testing::Test {
protected:
    void SetUp() override {
        state = consolestate::make();
        testhost::clear();
        consolestate::attachPool(state.get(), storage, 2'000'000);
        state->VARCOUNT = 3;
        // LASTROW is the last row index, not a count: rows 0 to 2 need the three entries given to
        // the row blocks below.
        state->LASTROW = 2;
        makeBlock(&state->VARVALUES, 3);
        makeBlock(&state->VARREDCOST, 3);
        makeBlock(&state->ROWSLACKS, 3);
        makeBlock(&state->ROWDUALS, 3);
    }
    // Runs while state and storage still exist; the fixture's members are destroyed only after
    // TearDown.
    void TearDown() override { RLSMULTISOL(state.get()); }

    std::int32_t* pool() { return reinterpret_cast<std::int32_t*>(storage.data()); }
    void makeBlock(std::int32_t* h, std::int32_t n) {
        std::int32_t type = BT_DOUBLE, st = 0;
        *h = 0;
        SETBLK(&type, &n, pool(), state.get(), h, &st);
        ASSERT_EQ(st, 0);
    }
    // Looks the address up on each call, so no pointer into the pool is held across a save or
    // restore.
    double* vec(std::int32_t h) { return blockPtr<double>(pool(), state.get(), h); }

    // Makes solution number k (1-based) current: values derived from k, status and objective.
    void makeCurrent(int k) {
        // For k = 2 this gives VARVALUES 20, 21, 22, VARREDCOST -2, -2.5, -3 and ROWDUALS 0.5, 1,
        // 1.5.
        for (int i = 0; i < 3; ++i) {
            vec(state->VARVALUES)[i] = 10.0 * k + i;
            vec(state->VARREDCOST)[i] = -k - 0.5 * i;
            vec(state->ROWSLACKS)[i] = 100.0 * k + i;
            vec(state->ROWDUALS)[i] = 0.25 * k * (i + 1);
        }
        // Solution 2 alone gets status 8, so going from 2 back to 1 must change the status too.
        state->SOLSTATUS = k == 2 ? 8 : 1;
        state->LASTOBJECTIVE = 1000.0 - k;
        state->LASTBOUND = 990.0 - k;
        state->LASTINFEAS = 1e-9 * k;
        state->PROGRESSWORDS[4] = state->LASTITERS = 7 * k;
        state->PROGRESSVALUES[2] = state->LASTOBJECTIVE;
        state->PROGRESSWORDS[5] = 3 * k;
        state->OPTIONCOPIES.DUALCO = k % 2;
    }
    void save() {
        std::int32_t st = -1;
        SAVEMULTISOL(pool(), state.get(), &st);
        ASSERT_EQ(st, 0);
    }
    std::int32_t restore(std::int32_t k) {
        std::int32_t st = -1;
        RESTOREMULTISOL(pool(), state.get(), &k, &st);
        return st;
    }
    void expectCurrentIs(int k) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(vec(state->VARVALUES)[i], 10.0 * k + i);
            EXPECT_EQ(vec(state->VARREDCOST)[i], -k - 0.5 * i);
            EXPECT_EQ(vec(state->ROWSLACKS)[i], 100.0 * k + i);
            EXPECT_EQ(vec(state->ROWDUALS)[i], 0.25 * k * (i + 1));
        }
        EXPECT_EQ(state->SOLSTATUS, k == 2 ? 8 : 1);
        EXPECT_EQ(state->LASTOBJECTIVE, 1000.0 - k);
        EXPECT_EQ(state->LASTBOUND, 990.0 - k);
        EXPECT_EQ(state->LASTINFEAS, 1e-9 * k);
        EXPECT_EQ(state->LASTITERS, 7 * k);
        EXPECT_EQ(state->OPTIONCOPIES.DUALCO, k % 2);
        EXPECT_EQ(state->PROGRESSVALUES[2], 1000.0 - k);
    }

    std::unique_ptr<KSMTYPE> state;
    std::vector<std::int64_t> storage;
};

TEST_F(MultipleSolutions, ObjectiveValuesComeInTheOrderFound) {
    for (int k = 1; k <= 3; ++k) {
        makeCurrent(k);
        save();
    }
    ASSERT_EQ(state->KBESTSTORED, 3);
    // The fourth element is a sentinel: with three solutions stored, it must still be -1
    // afterwards.
    std::vector<double> values(4, -1.0);
    GETMULTIMIPOBJVALS(pool(), state.get(), values.data());
    EXPECT_EQ(values, (std::vector<double>{999.0, 998.0, 997.0, -1.0}));
}

TEST_F(MultipleSolutions, RestoringTwoThenOneGivesBackTheFirstExactly) {
    for (int k = 1; k <= 3; ++k) {
        makeCurrent(k);
        save();
    }
    // Solution 3 is current here, so each restore has to replace the values; the second also shows
    // that restoring 2 did not disturb stored solution 1.
    EXPECT_EQ(restore(2), 0);
    expectCurrentIs(2);
    EXPECT_EQ(restore(1), 0);
    expectCurrentIs(1);
    EXPECT_EQ(state->KBESTSTORED, 3);
}

TEST_F(MultipleSolutions, ANumberOutsideTheStoreChangesNothing) {
    for (int k = 1; k <= 2; ++k) {
        makeCurrent(k);
        save();
    }
    // Solution 5 is never saved, so a stray copy from the store would show. With two stored, 3 is
    // the first number past the end.
    makeCurrent(5);
    for (std::int32_t k : {0, 3, -1}) {
        EXPECT_EQ(restore(k), 2) << k;
        expectCurrentIs(5);
    }
}

TEST_F(MultipleSolutions, ANameThatIsNoScalarVariableGivesNoTradeoffs) {
    makeCurrent(1);
    save();
    std::vector<double> values(2, -7.0);
    std::int32_t len = 7;
    EXPECT_EQ(GETMULTIMIPTRADEOFFS(pool(), state.get(), "NOSUCHX", &len, values.data()), 0);
    EXPECT_EQ(values[0], -7.0);
}

}  // namespace
