// Starting points handed to the solver library before a solve.
#include "engine/solver/starting_points.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/engine_session.h"
#include "engine/core/pool.h"
#include "engine/solver/solver_call_layer.h"

namespace {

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
        const std::int32_t code[] = {PUSHVAR, 0, PUSHNUM, 0, POWER, PUSHNUM, 1, MINUS,
                                     PUSHNUM, 2, POWER, PUSHVAR, 0, PLUS};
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
        s->COLVARMAP = session.intBlock({1});
        s->VARINTBLK = session.intBlock({0});
        std::int32_t type = BT_DOUBLE, n = 1, st = -1;
        SETBLK(&type, &n, session.pool(), s, &s->VARVALUES, &st);
        ASSERT_EQ(st, 0);
    }
    void TearDown() override {
        KSMTYPE* s = session.state();
        if (s->ZSMODELHANDLE != 0) ZSDELETEMODEL(&s->ZSMODELHANDLE);
        DELETEZUMRA(s);
    }
    // Passes x as the current value and solves once; the point found.
    double solveFrom(double x) {
        KSMTYPE* s = session.state();
        *session.at<double>(s->VARVALUES) = x;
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
        session.s().OPTIONCOPIES.IPSTRT = c.form;
        EXPECT_NEAR(solveFrom(c.start), c.near, 1e-3) << c.form << " from " << c.start;
    }
}

TEST_F(TwoMinima, IntegerOnlyFormsLeaveAContinuousModelAtItsLoadedStart) {
    // Form 5 keeps integer columns only: nothing of this model passes, and the solve
    // starts from the loaded 0, downhill to the left.
    session.s().OPTIONCOPIES.IPSTRT = 5;
    EXPECT_NEAR(solveFrom(1.5), -2.031, 1e-3);
}

TEST_F(TwoMinima, NoFormPassesNothing) {
    session.s().OPTIONCOPIES.IPSTRT = 0;
    EXPECT_NEAR(solveFrom(1.5), -2.031, 1e-3);
}

}  // namespace
