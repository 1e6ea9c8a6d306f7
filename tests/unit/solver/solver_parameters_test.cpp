/*
 * Checks how options turn into solver settings, partly through functions that just compute a value
 * and partly by reading parameters back from the library. The SolverLimits fixture makes a real
 * environment and an empty model, since the setters write to the model handle. Failures show up as
 * text in the captured output, so an empty output is itself a result.
 */
#include "engine/solver/solver_parameters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/console_state.h"
#include "common/test_host.h"
#include "engine/core/timers.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/solver_environment.h"

namespace {

TEST(SolverParameters, ProbingLevelsMapToLibraryCodes) {
    // The code doesn't rise evenly with the level: 0 and -1 share 1022, 1 gives 0, and 28 gives a
    // negative code.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 1022}, {1, 0}, {2, 62}, {3, 126}, {7, 2046}, {28, -2}, {-1, 1022}};
    for (const auto& [level, code] : cases) EXPECT_EQ(probingCode(level), code) << level;
}

TEST(SolverParameters, MultistartCountFollowsTheModelsSize) {
    struct Case {
        std::int32_t nlvars, rows, vars, multis, nslpsv, count;
    };
    // Without nonlinear variables the count is 1 even though MULTIS asks for 9. With MULTIS at 0,
    // five rows and seven variables give 5, but one more row gives 1. A MULTIS of 4 is taken as it
    // is, and NSLPSV brings the count to 0.
    const Case cases[] = {{0, 5, 7, 9, 0, 1}, {3, 5, 7, 0, 0, 5}, {3, 6, 7, 0, 0, 1},
                          {3, 6, 7, 4, 0, 4}, {3, 2, 2, 0, 1, 0}};
    for (const Case& c : cases) {
        auto state = consolestate::make();
        state->NLPMODEL = c.nlvars;
        state->NUMROWS = c.rows;
        state->NUMVARS = c.vars;
        state->OPTIONCOPIES.MULTIS = c.multis;
        state->OPTIONCOPIES.NSLPSV = c.nslpsv;
        EXPECT_EQ(multistartCount(state.get()), c.count);
    }
}

class SolverLimits : public ::testing::Test {
protected:
    void SetUp() override {
        state = consolestate::make();
        testhost::clear();
        ASSERT_EQ(CREATEZUMRA(state.get()), 1);
        std::int32_t err = 0;
        state->ZSMODELHANDLE = ZSCREATEMODEL(&state->ZSENVHANDLE, &err);
        ASSERT_EQ(err, 0);
    }
    void TearDown() override {
        // The model goes before the environment it was created in. The handle can be zero here,
        // after a failed SetUp or a test that deleted the model itself.
        if (state->ZSMODELHANDLE != 0) ZSDELETEMODEL(&state->ZSMODELHANDLE);
        DELETEZUMRA(state.get());
    }
    std::int32_t modelInt(std::int32_t code) {
        std::int32_t v = 0;
        // EXPECT is needed because the fatal ASSERT macros can't be used in a function that
        // returns a value.
        EXPECT_EQ(ZSGETMODELINTPARAMETER(&state->ZSMODELHANDLE, &code, &v), 0) << code;
        return v;
    }
    std::unique_ptr<KSMTYPE> state;
};

TEST_F(SolverLimits, NoIterationLimitIsTheLargeCountForOneCodeAndNoneForTheOthers) {
    std::int32_t flags = 0;
    SETSOLVERLIMITS(state.get(), &flags);
    // With no limit set, this parameter gets a number just under the largest 32-bit integer, where
    // the others get -1.
    EXPECT_EQ(modelInt(3166), 2147483640);
    EXPECT_EQ(modelInt(4030), -1);
    EXPECT_EQ(modelInt(2513), -1);
    EXPECT_EQ(modelInt(1252), -1);
    EXPECT_EQ(testhost::output(), "");
}

TEST_F(SolverLimits, TheTimeLimitCountsTheRunTimeAlreadyUsed) {
    state->OPTIONCOPIES.TIMLIM = 10;
    state->OPTIONCOPIES.ITRLIM = 500;
    struct Case {
        double used;
        std::int32_t passed;
    };
    // With a limit of 10, 3.2 seconds used leave 6.8, passed as 7; 9.7 leave 0.3, passed as 1; 25
    // leave less than nothing, and still 1 is passed.
    for (const Case& c : {Case{3.2, 7}, Case{9.7, 1}, Case{25.0, 1}}) {
        state->RUNTIMER[0] = TIMENOW(state.get()) - c.used;
        std::int32_t flags = 0;
        SETSOLVERLIMITS(state.get(), &flags);
        EXPECT_EQ(modelInt(1252), c.passed) << c.used;
        EXPECT_EQ(modelInt(5300), c.passed) << c.used;
        EXPECT_EQ(modelInt(4030), 500);
    }
    // A nonzero flag lifts the time limit and one iteration limit although both options are still
    // set; code 3166 keeps the 500.
    std::int32_t lifted = 1;
    SETSOLVERLIMITS(state.get(), &lifted);
    EXPECT_EQ(modelInt(1252), -1);
    EXPECT_EQ(modelInt(4030), -1);
    EXPECT_EQ(modelInt(3166), 500);
}

TEST_F(SolverLimits, EveryOptionReachesTheLibraryWithoutAFailure) {
    OptionCopies& o = state->OPTIONCOPIES;
    o.FLFTOL = o.LOPTOL = o.NOPTOL = 1e-7;
    o.FNFTOL = 1e-6;
    o.NODESL = 0;
    o.REFRAQ = 0;
    SETSOLVERPARAMS(state.get());
    // A refused parameter would write an error message, so silence means that no call failed.
    EXPECT_EQ(testhost::output(), "");
    EXPECT_EQ(modelInt(5304), 4);
    EXPECT_EQ(modelInt(4032), 200);
}

TEST_F(SolverLimits, OnlyTheFirstFailureOfARunIsReported) {
    ZSDELETEMODEL(&state->ZSMODELHANDLE);
    // Zeroing the handle also keeps TearDown from deleting the model a second time.
    state->ZSMODELHANDLE = 0;  // every model call now fails
    SETSOLVERPARAMS(state.get());
    const std::string out = testhost::output();
    const std::string code = "The ZUMRA API returned the following error code:";
    // Must be fatal: with no message at all, the next search would find nothing either and pass.
    ASSERT_NE(out.find(code), std::string::npos) << out;
    // The search starts one character after the first hit, so it finds just a second message.
    EXPECT_EQ(out.find(code, out.find(code) + 1), std::string::npos) << out;
    EXPECT_NE(out.find("ZSsetParameter"), std::string::npos);
}

}  // namespace
