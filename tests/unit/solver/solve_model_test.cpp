/*
 * Loads a two-variable linear program through the solver call layer, then solves it directly, as a
 * race between methods and through the whole solve routine. The state block holds the environment
 * and model handles that the calls work on, so the order is fixed: environment, model, load,
 * constants, objective and rows, build. The second fixture builds on the loaded model and adds a
 * pool, tolerances and a temporary working folder. Each successful solve has to reach the same
 * objective of 650.
 */
#include "engine/solver/solve_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/console_state.h"
#include "common/test_host.h"
#include "engine/core/pool.h"
#include "engine/generate/scalar_code.h"
#include "engine/solver/solve_session.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/solver_environment.h"

namespace {

// max 20x + 30y subject to x + 2y <= 40 and 3x + y <= 45, loaded row by row.
class LoadedLp : public ::testing::Test {
protected:
    void SetUp() override {
        state = consolestate::make();
        state->BOUNDLIMIT = 1e307;
        testhost::clear();
        // This call reports success with 1, while the ZS calls below report it with 0.
        ASSERT_EQ(CREATEZUMRA(state.get()), 1);
        std::int32_t err = 0;
        state->ZSMODELHANDLE = ZSCREATEMODEL(&state->ZSENVHANDLE, &err);
        ASSERT_EQ(err, 0);
        std::int64_t* m = &state->ZSMODELHANDLE;
        std::int32_t ncons = 2, nobjs = 1, nvars = 2;
        const double lower[2] = {0, 0}, upper[2] = {1e30, 1e30};
        ASSERT_EQ(ZSLOADLPINSTROWWISE(m, &ncons, &nobjs, &nvars, "CC", lower, upper), 0);
        // The PUSHNUM operands below index this list: 0 and 1 are the objective's 20 and 30, 2 and
        // 3 the first row's 2 and 40, 4 and 5 the second row's 3 and 45.
        const double numbers[] = {20, 30, 2, 40, 3, 45};
        std::int32_t count = 6, row = 0, sense = -1;
        ASSERT_EQ(ZSADDLRWNUMBERS(m, &count, numbers), 0);
        using namespace scode;
        const std::vector<std::int32_t> obj = {PUSHNUM, 0, PUSHVAR, 0, MULTIPLY, PUSHNUM, 1,
                                               PUSHVAR, 1, MULTIPLY, PLUS};
        // Each row is written as left side minus right side, here x + 2y - 40, and type L keeps
        // that difference at or below zero.
        const std::vector<std::int32_t> r1 = {PUSHVAR, 0, PUSHNUM, 2, PUSHVAR, 1,
                                              MULTIPLY, PLUS, PUSHNUM, 3, MINUS};
        const std::vector<std::int32_t> r2 = {PUSHNUM, 4, PUSHVAR, 0, MULTIPLY, PUSHVAR, 1,
                                              PLUS, PUSHNUM, 5, MINUS};
        std::int32_t n = static_cast<std::int32_t>(obj.size());
        ASSERT_EQ(ZSADDLRWOBJECTIVE(m, &sense, &n, obj.data(), &row), 0);
        n = static_cast<std::int32_t>(r1.size());
        ASSERT_EQ(ZSADDLRWCONSTRAINT(m, "L", &n, r1.data(), &row), 0);
        n = static_cast<std::int32_t>(r2.size());
        ASSERT_EQ(ZSADDLRWCONSTRAINT(m, "L", &n, r2.data(), &row), 0);
        ASSERT_EQ(ZSBUILDLRWMODEL(m), 0);
        state->MODELCLASS = 1;
        state->SOLVECLASS = 4;
    }
    // The handle is read from the state again because a race may have replaced the model. The
    // model goes before the environment it was created in.
    void TearDown() override {
        if (state->ZSMODELHANDLE != 0) ZSDELETEMODEL(&state->ZSMODELHANDLE);
        DELETEZUMRA(state.get());
    }
    double objective() {
        std::int32_t item = 11201;
        double v = 0;
        EXPECT_EQ(ZSGETINFOD(&state->ZSMODELHANDLE, &item, &v), 0);
        return v;
    }
    std::unique_ptr<KSMTYPE> state;
};

TEST_F(LoadedLp, OneSolveWithEachLinearMethodFindsTheOptimum) {
    for (std::int32_t method : {0, 1, 2, 3}) {
        std::int32_t status = -1;
        EXPECT_EQ(CALLSOLVER(state.get(), &state->ZSMODELHANDLE, &method, &status), 0);
        EXPECT_EQ(status, 2) << method;  // a basic optimum
        // Both rows are tight at x = 10, y = 15, which gives 200 + 450.
        EXPECT_NEAR(objective(), 650.0, 1e-6) << method;
    }
}

TEST_F(LoadedLp, TheRaceWinnersCopyBecomesTheCurrentModel) {
    const std::int64_t before = state->ZSMODELHANDLE;
    const std::int32_t cores[2] = {2, 3};
    std::int32_t status = -1;
    EXPECT_EQ(raceLinearMethods(state.get(), cores, 2, &status), 0);
    EXPECT_EQ(status, 2);
    EXPECT_NE(state->ZSMODELHANDLE, before);
    EXPECT_NEAR(objective(), 650.0, 1e-6);
    // The field is read as 32 characters rather than up to a terminator. Either method may finish
    // first, so both prefixes pass.
    const std::string name(state->FIRSTMETHOD, 32);
    EXPECT_TRUE(name.rfind("DUAL SIMPLEX ", 0) == 0 || name.rfind("BARRIER ", 0) == 0) << name;
    // The model from before the race is gone.
    std::int64_t old = before;
    std::int32_t item = 11201;
    double v = 0;
    EXPECT_NE(ZSGETINFOD(&old, &item, &v), 0);
    EXPECT_EQ(state->SOLVESTOP, 1);
}

TEST_F(LoadedLp, ARaceWithoutAnyMethodKeepsTheModel) {
    const std::int64_t before = state->ZSMODELHANDLE;
    // Two zero entries leave the race without a winner, so no copy can take the place of the
    // current handle.
    const std::int32_t cores[2] = {0, 0};
    std::int32_t status = -1;
    EXPECT_NE(raceLinearMethods(state.get(), cores, 2, &status), 0);
    EXPECT_EQ(status, 12);
    EXPECT_EQ(state->ZSMODELHANDLE, before);
}

TEST(FillValues, SetsTheFirstNValues) {
    // The fourth element keeps its 1.0 and would show a write past the count of three.
    std::vector<double> v(4, 1.0);
    std::int32_t n = 3;
    double x = -2.5;
    FILLVALUES(&n, v.data(), &x);
    EXPECT_EQ(v, (std::vector<double>{-2.5, -2.5, -2.5, 1.0}));
}

}  // namespace

namespace {

// SOLVEIT on the loaded model, with a pool and the current folder a fresh one.
class WholeSolve : public LoadedLp {
protected:
    void SetUp() override {
        LoadedLp::SetUp();
        consolestate::attachPool(state.get(), storage, 1'000'000);
        OptionCopies& o = state->OPTIONCOPIES;
        o.FLFTOL = o.LOPTOL = o.NOPTOL = 1e-7;
        o.FNFTOL = 1e-6;
        // The rows counted here are the objective, as row 1, and the two constraints.
        state->NUMROWS = 3;
        state->NUMVARS = 2;
        state->OBJROW = 1;
        state->GENSTATE = -1;  // not a stochastic model
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.file(""));
    }
    // The interrupt flag and the current folder outlive the state, so both are put back for the
    // next test. The folder is left here, before dir is destroyed with the fixture.
    void TearDown() override {
        std::filesystem::current_path(saved);
        testhost::interruptRequested = 0;
        LoadedLp::TearDown();
    }
    std::int32_t* pool() { return reinterpret_cast<std::int32_t*>(storage.data()); }
    std::vector<std::int64_t> storage;
    consolestate::TempDir dir;
    std::filesystem::path saved;
};

TEST_F(WholeSolve, ATracedSolveLeavesItsDumpsInTheCurrentFolder) {
    state->TRACELEVEL = 1;
    SOLVEIT(pool(), state.get());
    EXPECT_EQ(state->SOLSTATUS, 1);
    EXPECT_NEAR(state->LASTOBJECTIVE, 650.0, 1e-6);
    for (const char* name : {"KESMO.MPS", "KESMO.ZTX", "KESMO.PAR"})
        EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
}

TEST_F(WholeSolve, AnUntracedSolveWritesNoFiles) {
    SOLVEIT(pool(), state.get());
    EXPECT_EQ(state->SOLSTATUS, 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("")));
}

TEST_F(WholeSolve, AnInterruptBeforeTheSolveStopsIt) {
    testhost::interruptRequested = 1;
    SOLVEIT(pool(), state.get());
    EXPECT_NE(testhost::output().find("A user interrupt occurred."), std::string::npos)
        << testhost::output();
    // Minus BOUNDLIMIT marks an objective for which no value was found.
    EXPECT_EQ(state->LASTOBJECTIVE, -1e307);
}

TEST_F(WholeSolve, PrimalTwoWithoutABarrierCoreIsRefused) {
    state->OPTIONCOPIES.LCORES = 2;
    state->OPTIONCOPIES.LCORE1 = 4;
    state->OPTIONCOPIES.LCORE2 = 2;
    SOLVEIT(pool(), state.get());
    EXPECT_NE(testhost::output().find("Primal2 may not be run without barrier"), std::string::npos)
        << testhost::output();
    // This is also the status of a race that had no method to run.
    EXPECT_EQ(state->SOLSTATUS, 12);
}

}  // namespace
