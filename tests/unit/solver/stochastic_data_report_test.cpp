#include "engine/solver/stochastic_data_report.h"

#include <gtest/gtest.h>

#include <string>

#include "core/model_session.h"

namespace {

const char* const kNewsvendor =
    "MODEL:\n"
    "MIN = Q - 2*S;\n"
    "S <= Q;\n"
    "S <= D;\n"
    "S <= E;\n"
    "@SPSTGVAR(0, Q);\n"
    "@SPSTGVAR(1, S);\n"
    "@SPSTGRNDV(1, D);\n"
    "@SPSTGRNDV(2, E);\n"
    "@SPTABLESHAPE('DEM', 2, 1);\n"
    "@SPTABLEOUTC('DEM', 0.25, 50);\n"
    "@SPTABLEOUTC('DEM', 0.75, 100);\n"
    "@SPTABLEINST('DEM', 'D1');\n"
    "@SPTABLERNDV('D1', D);\n"
    "@SPDISTNORM(80, 5, E);\n"
    "END\n";

const std::string kRule = "   " + std::string(64, '-') + "\n";

class StochasticDataReport : public ModelSession {
protected:
    void generate() {
        run({"GEN", "QUIT"});
        testhost::clear();
    }
};

TEST_F(StochasticDataReport, TheStageListShowsTypesAndStagesOfEveryVariableAndRow) {
    load(kNewsvendor);
    generate();
    SPSTAGELIST(pool(), st());
    // A random variable of stage 2 is stored as the complement -3; rows without a stage
    // of their own show none, and the objective is not listed.
    EXPECT_EQ(out(), std::string("\n   VARIABLE  TYPE  STAGE   NAME\n") + kRule +
                         "          1  SP        0   Q\n"
                         "          2  SP        1   S\n"
                         "          3  RV        1   D\n"
                         "          4  RV        2   E\n"
                         "\n   CONSTRAINT STAGE   NAME\n" +
                         kRule +
                         "            2    ??   2\n"
                         "            3    ??   3\n"
                         "            4    ??   4\n");
}

TEST_F(StochasticDataReport, TheDataListingNamesDistributionsAndBindings) {
    load(kNewsvendor);
    generate();
    SPDATAREPORT(pool(), st());
    const std::string o = out();
    for (const char* line : {"   STOCHASTIC PROGRAMMING DATA:\n   NUMBER OF STAGES: 3\n",
                             "   DEM              SPTABLESHAPE     TABULAR\n"
                             "   SCENARIOS: 2\n   PROB, X(1),...,X(N):\n   0.25 50\n   0.75 100\n",
                             "   2                SPDISTNORM       NORMAL   80 5\n",
                             "   D                                        D1\n",
                             "   D1               DEM              D\n",
                             "   2_2              2                E\n"})
        EXPECT_NE(o.find(line), std::string::npos) << line << "\n----\n" << o;
    EXPECT_EQ(o.find("CORRELATION"), std::string::npos);
}

TEST_F(StochasticDataReport, ADeterministicModelListsNothing) {
    load("MODEL:\nMIN = X;\nX >= 1;\nEND\n");
    generate();
    SPSTAGELIST(pool(), st());
    SPDATAREPORT(pool(), st());
    EXPECT_EQ(out(), "");
}

}  // namespace
