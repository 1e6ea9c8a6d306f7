#include "engine/solver/derived_models.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/model_session.h"

namespace {

const char* const kPlan =
    "MODEL:\n"
    "[PROFIT] MAX = 20 * X + 30 * Y;\n"
    "[A] X + 2 * Y <= 40;\n"
    "[B] 3 * X + Y <= 45;\n"
    "END\n";

class DerivedModels : public ModelSession {
protected:
    void SetUp() override {
        ModelSession::SetUp();
        st()->OPTIONCOPIES.OUTLEVEL = 2;
    }
    // Generates the model in the solver library and clears the output.
    void generate() {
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
    EXPECT_EQ(countOf(out(), "The model is not a stochastic program."), 2u) << out();
}

// The library holds no stochastic programs: what a stochastic model would need of it is
// named as missing.
TEST_F(DerivedModels, StochasticModelsNameTheMissingLibraryRoutine) {
    load(kPlan);
    generate();
    st()->STOCSTAGES = 2;
    const std::int32_t scenario = 1;
    GENSCENARIO(pool(), st(), &scenario);
    EXPECT_NE(out().find("ZUMRA API routine: ZSgetStocInfo"), std::string::npos) << out();
    testhost::clear();
    GENDETEQ(pool(), st());
    EXPECT_NE(out().find("ZUMRA API routine: ZSgetDeteqModel"), std::string::npos) << out();
    testhost::clear();
    GENDUALMODEL(pool(), st());
    EXPECT_NE(out().find("Dual models may only be generated for linear programs."),
              std::string::npos)
        << out();
    st()->STOCSTAGES = 0;
}

}  // namespace
