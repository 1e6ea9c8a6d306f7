/*
 * Checks the models that can be derived from a loaded one: the dual, a single scenario, and the
 * deterministic equivalent. A test loads a model text, has GEN build it in the solver library,
 * clears the captured output and calls a routine, then searches the output for the listing or the
 * refusal. Where a listing is made, the model lines and ZSMODELHANDLE are compared with copies
 * taken beforehand, because a derived model is only shown and must not replace the user's own.
 */
#include "engine/solver/derived_models.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/model_session.h"

namespace {

// The optimum is at X = 10, Y = 15, where both rows are tight: 20 * 10 + 30 * 15 = 650. The dual
// reaches the same value at A = 14, B = 2: 40 * 14 + 45 * 2 = 650.
const char* const kPlan =
    "MODEL:\n"
    "[PROFIT] MAX = 20 * X + 30 * Y;\n"
    "[A] X + 2 * Y <= 40;\n"
    "[B] 3 * X + Y <= 45;\n"
    "END\n";

class DerivedModels : public ModelSession {
protected:
    // The base SetUp has to come first, as the option is then set on the state it prepared.
    void SetUp() override {
        ModelSession::SetUp();
        st()->OPTIONCOPIES.OUTLEVEL = 2;
    }
    // Generates the model in the solver library and clears the output.
    void generate() {
        // Clearing after GEN matters to the tests that assert a text is absent: what they search
        // must come from the derived-model routine alone.
        run({"GEN", "QUIT"});
        testhost::clear();
    }
};

TEST_F(DerivedModels, TheDualIsListedAndEverythingComesBack) {
    load(kPlan);
    generate();
    const std::vector<std::string> before = lines();
    const std::int64_t handle = st()->ZSMODELHANDLE;
    ASSERT_NE(handle, 0);
    GENDUALMODEL(pool(), st());
    // The dual is the transpose: rows A and B become variables with costs 40 and 45, and columns X
    // and Y become rows. Column X holds 1 in A and 3 in B and costs 20, which gives A + 3 * B >=
    // 20. The objective row keeps its name while MAX turns into MIN.
    EXPECT_NE(out().find("\n MODEL:\n"
                         " [PROFIT] MIN= 40 * A + 45 * B;\n"
                         " [X] A + 3 * B >= 20;\n"
                         " [Y] 2 * A + B >= 30;\n"
                         " END\n\n"),
              std::string::npos)
        << out();
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(st()->ZSMODELHANDLE, handle);

    // The next solve takes the model as it was: the primal's optimum, 650.
    run({"GO", "SOLU", "QUIT"});
    EXPECT_NE(out().find("PROFIT        650.0000"), std::string::npos) << out();
}

TEST_F(DerivedModels, OnlyLinearProgramsHaveADual) {
    // The first two fail through an integer and a binary variable, the third through a squared
    // term in the objective, the fourth through a product in a row.
    const std::vector<std::string> models = {
        "MODEL:\nMAX = 5 * X + 4 * Y;\n6 * X + 4 * Y <= 24;\n@GIN(X);\nEND\n",
        "MODEL:\nMAX = 5 * X + 4 * Y;\n6 * X + 4 * Y <= 24;\n@BIN(Y);\nEND\n",
        "MODEL:\nMIN = (X - 2) ^ 2 + Y;\nX + Y >= 1;\nEND\n",
        "MODEL:\nMIN = X + Y;\nX * Y >= 1;\nEND\n",
    };
    for (const std::string& model : models) {
        load(model);
        generate();
        const std::vector<std::string> before = lines();
        GENDUALMODEL(pool(), st());
        EXPECT_NE(out().find("Dual models may only be generated for linear programs."),
                  std::string::npos)
            << model << out();
        // The refusal has to come before any listing starts, so not even the header may appear.
        EXPECT_EQ(out().find("MODEL:"), std::string::npos) << model;
        EXPECT_EQ(lines(), before);
    }
}

TEST_F(DerivedModels, AHiddenModelShowsNoDerivedModel) {
    load(kPlan);
    generate();
    st()->MODELHIDDEN = 1;
    GENDUALMODEL(pool(), st());
    EXPECT_NE(out().find("Command not available when model is hidden."), std::string::npos)
        << out();
    EXPECT_EQ(out().find("MODEL:"), std::string::npos);
}

TEST_F(DerivedModels, ADeterministicModelHasNeitherScenariosNorAnEquivalent) {
    load(kPlan);
    generate();
    const std::int32_t scenario = 1;
    GENSCENARIO(pool(), st(), &scenario);
    GENDETEQ(pool(), st());
    // Both routines give the same refusal, so a count of two shows that neither stayed silent.
    EXPECT_EQ(countOf(out(), "The model is not a stochastic program."), 2u) << out();
}

const char* const kNewsvendor =
    "MODEL:\n"
    "MIN = Q - 2*S;\n"
    "S <= Q;\n"
    "S <= D;\n"
    "@SPSTGVAR(0, Q);\n"
    "@SPSTGVAR(1, S);\n"
    "@SPSTGRNDV(1, D);\n"
    "@SPTABLESHAPE('DEM', 2, 1);\n"
    "@SPTABLEOUTC('DEM', 0.25, 50);\n"
    "@SPTABLEOUTC('DEM', 0.75, 100);\n"
    "@SPTABLEINST('DEM', 'D1');\n"
    "@SPTABLERNDV('D1', D);\n"
    "END\n";

// Each scenario keeps its own copy of the recourse, at its demand; the equivalent weights
// the copies by the scenario probabilities.
TEST_F(DerivedModels, AStochasticModelShowsItsScenariosAndItsEquivalent) {
    load(kNewsvendor);
    generate();
    ASSERT_GE(st()->STOCSTAGES, 1);
    const std::vector<std::string> before = lines();
    struct Case {
        std::int32_t scenario;
        const char* text;
    };
    for (const Case& c : {Case{1, " C2 <= 50;\n"}, Case{2, " C2 <= 100;\n"}}) {
        // GEN is run again for each case, and the handle is read after it, so that only
        // GENSCENARIO lies between the reading and the comparison.
        generate();
        const std::int64_t handle = st()->ZSMODELHANDLE;
        GENSCENARIO(pool(), st(), &c.scenario);
        // C1 stands for Q and C2 for S. The random D is replaced by its outcome and moves to the
        // right-hand side, so S <= D reads C2 <= 50 in scenario 1 and C2 <= 100 in scenario 2.
        EXPECT_NE(out().find(" TITLE  - Scenario " + std::to_string(c.scenario) + ";\n"
                             " [OBJ] MIN= C1 - 2 * C2;\n"
                             " [R1] - C1 + C2 <= 0;\n [R2]" + c.text),
                  std::string::npos)
            << out();
        EXPECT_EQ(lines(), before);
        EXPECT_EQ(st()->ZSMODELHANDLE, handle);
        testhost::clear();
    }
    // Scenarios count from 1 and there are two, so 0 and 3 are the nearest indices outside the
    // range.
    for (const std::int32_t scenario : {0, 3}) {
        GENSCENARIO(pool(), st(), &scenario);
        EXPECT_NE(out().find("Scenario index out of range."), std::string::npos) << out();
        EXPECT_EQ(out().find("MODEL:"), std::string::npos);
        testhost::clear();
    }
    generate();
    const std::int64_t handle = st()->ZSMODELHANDLE;
    GENDETEQ(pool(), st());
    // Q is shared as C1, while S is split into C2 and C3, one per scenario. The cost of -2 is
    // weighted by probability: -2 * 0.25 = -0.5 and -2 * 0.75 = -1.5. Both rows are repeated for
    // the second copy.
    EXPECT_NE(out().find(" [OBJ] MIN= C1 - 0.5 * C2 - 1.5 * C3;\n"
                         " [R1] - C1 + C2 <= 0;\n"
                         " [R2] C2 <= 50;\n"
                         " [R3] - C1 + C3 <= 0;\n"
                         " [R4] C3 <= 100;\n"
                         " END\n"),
              std::string::npos)
        << out();
    EXPECT_EQ(out().find("ZUMRA API"), std::string::npos) << out();
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(st()->ZSMODELHANDLE, handle);
    EXPECT_EQ(st()->NUMSCENARIOS, 2);
}

}  // namespace
