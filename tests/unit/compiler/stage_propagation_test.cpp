#include "engine/compiler/stage_propagation.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/model_session.h"
#include "engine/calc/stochastic_declarations.h"

namespace {

// S has no stage of its own: the rows around it decide.
const char* const kOpenStage =
    "MODEL:\n"
    "MIN = Q - 2*S;\n"
    "S <= Q;\n"
    "S <= D;\n"
    "@SPSTGVAR(0, Q);\n"
    "@SPSTGRNDV(1, D);\n"
    "@SPTABLESHAPE('DEM', 2, 1);\n"
    "@SPTABLEOUTC('DEM', 0.25, 50);\n"
    "@SPTABLEOUTC('DEM', 0.75, 100);\n"
    "@SPTABLEINST('DEM', 'D1');\n"
    "@SPTABLERNDV('D1', D);\n"
    "END\n";

class StagePropagation : public ModelSession {
protected:
    void SetUp() override {
        ModelSession::SetUp();
        load(kOpenStage);
        // Tracing keeps the scalar store after loading.
        st()->TRACELEVEL = 1;
        run({"GEN", "QUIT"});
        st()->TRACELEVEL = 0;
        ASSERT_GE(st()->GENSTATE, 1);
    }
    std::int32_t var(std::int32_t v) { return blockPtr<std::int32_t>(pool(), st(), st()->VARSTAGE)[v - 1]; }
    std::int32_t row(std::int32_t r) { return blockPtr<std::int32_t>(pool(), st(), st()->ROWSTAGE)[r - 1]; }
    void forgetStages() {
        blockPtr<std::int32_t>(pool(), st(), st()->VARSTAGE)[1] = SP_NOSTAGE;
        for (std::int32_t r = 2; r <= 3; ++r) blockPtr<std::int32_t>(pool(), st(), st()->ROWSTAGE)[r - 1] = SP_NOSTAGE;
    }
};

TEST_F(StagePropagation, StagesFlowBothWaysUntilNothingChanges) {
    forgetStages();
    std::int32_t status = -1;
    STAGEPROPAGATE(pool(), st(), &status);
    EXPECT_EQ(status, 0);
    // S meets the random variable of stage 1 through its second row, and so does its first.
    EXPECT_EQ(var(1), 0);
    EXPECT_EQ(var(2), 1);
    EXPECT_EQ(var(3), -2);
    EXPECT_EQ(row(2), 1);
    EXPECT_EQ(row(3), 1);
    EXPECT_EQ(blockPtr<std::int32_t>(pool(), st(), st()->VARSTAGEKNOWN)[1], 0);
    EXPECT_EQ(blockPtr<std::int32_t>(pool(), st(), st()->VARSTAGEKNOWN)[0], 1);
}

TEST_F(StagePropagation, RowByRowTheOneOpenVariableTakesItsRowsStage) {
    forgetStages();
    std::int32_t status = -1;
    STAGEBYROWS(pool(), st(), &status);
    EXPECT_EQ(status, 0);
    // S <= Q settles first (Q of stage 0 hands S stage 0); S <= D then takes D's stage 1.
    EXPECT_EQ(var(2), 0);
    EXPECT_EQ(row(2), 0);
    EXPECT_EQ(row(3), 1);
}

TEST_F(StagePropagation, ARowWithTwoOpenVariablesCannotBeSettled) {
    forgetStages();
    // Q and D open too: each row keeps two open variables.
    blockPtr<std::int32_t>(pool(), st(), st()->VARSTAGE)[0] = SP_NOSTAGE;
    blockPtr<std::int32_t>(pool(), st(), st()->VARSTAGE)[2] = SP_NOSTAGE;
    std::int32_t status = -1;
    STAGEBYROWS(pool(), st(), &status);
    EXPECT_EQ(status, 2);
}

TEST(StagePropagationPlain, ADeterministicModelIsLeftAlone) {
    std::int32_t status = -1;
    KSMTYPE s{};
    s.GENSTATE = -1;
    STAGEPROPAGATE(nullptr, &s, &status);
    EXPECT_EQ(status, 0);
    status = -1;
    STAGEBYROWS(nullptr, &s, &status);
    EXPECT_EQ(status, 0);
}

}  // namespace
