/*
 * Solves a small two-scenario model and checks what the engine keeps afterwards: a word for each
 * scenario, the statistics of the random variable, and the scenario left loaded. The results sit
 * in pool blocks reached through handles in the state, which the fixture's two helpers read by
 * zero-based index.
 */
#include "engine/solver/stochastic_report.h"

#include <gtest/gtest.h>

#include "core/model_session.h"

namespace {

// D is 1 or 3 with probability 0.5 each; buying Q = 3 and selling S = min(Q, D) is optimal.
const char* const kModel =
    "MODEL:\n"
    "MIN = Q - 3*S;\n"
    "S <= Q;\n"
    "S <= D;\n"
    "@SPSTGVAR(0, Q);\n"
    "@SPSTGVAR(1, S);\n"
    "@SPSTGRNDV(1, D);\n"
    "@SPTABLESHAPE('DEM', 2, 1);\n"
    "@SPTABLEOUTC('DEM', 0.5, 1);\n"
    "@SPTABLEOUTC('DEM', 0.5, 3);\n"
    "@SPTABLEINST('DEM', 'D1');\n"
    "@SPTABLERNDV('D1', D);\n"
    "END\n";

class StochasticResults : public ModelSession {
protected:
    double real(std::int32_t h, std::int32_t i) { return blockPtr<double>(pool(), st(), h)[i]; }
    std::int32_t word(std::int32_t h, std::int32_t i) { return blockPtr<std::int32_t>(pool(), st(), h)[i]; }
};

TEST_F(StochasticResults, TheSolveKeepsEveryScenarioAndTheStatisticsOfItsRandomVariables) {
    load(kModel);
    run({"TERSE", "GO", "QUIT"});
    ASSERT_EQ(out().find("Error Code"), std::string::npos) << out();
    ASSERT_EQ(st()->NUMSCENARIOS, 2);
    ASSERT_EQ(st()->RNDVARCOUNT, 1);
    for (std::int32_t s = 0; s < 2; ++s) EXPECT_EQ(word(st()->SPSCENAVAIL, s), 0);
    // The mean is 0.5 * 1 + 0.5 * 3 = 2. Both values lie 1 away from it, so the deviation weighted
    // by probability is 1.
    EXPECT_DOUBLE_EQ(real(st()->SPRVMEAN, 0), 2.0);
    EXPECT_DOUBLE_EQ(real(st()->SPRVSTDDEV, 0), 1.0);
    EXPECT_DOUBLE_EQ(real(st()->SPRVMIN, 0), 1.0);
    EXPECT_DOUBLE_EQ(real(st()->SPRVMAX, 0), 3.0);
    // The last scenario is loaded, with its probability; the objective stays the expected one.
    EXPECT_DOUBLE_EQ(st()->SPSCENPROB, 0.5);
    // Expected value: 3 - 3 * (0.5 * 1 + 0.5 * 3) = -3. The last scenario alone would give 3 - 9 =
    // -6.
    EXPECT_NEAR(st()->LASTOBJECTIVE, -3.0, 1e-9);
}

TEST_F(StochasticResults, AModelThatIsNotStochasticLoadsNoScenario) {
    // No model is loaded. The answer comes back as 3 in avail, and the 7 shows that status is left
    // untouched.
    std::int32_t scenario = 1, avail = -1, status = 7;
    SPGETSCENSOL(pool(), st(), &scenario, &avail, &status);
    EXPECT_EQ(avail, 3);
    EXPECT_EQ(status, 7);
}

}  // namespace
