/*
 * Compares the printed listings of stages, distributions and bindings with expected text. A model
 * is loaded and generated, the output of generation is thrown away, and then the report functions
 * write from the engine's state. No solve is needed. The stage list is compared as a whole, the
 * longer data listing by pieces.
 */
#include "engine/solver/stochastic_data_report.h"

#include <gtest/gtest.h>

#include <string>

#include "core/model_session.h"

namespace {

// D comes from a two-row outcome table in stage 1 and E from a normal distribution in stage 2, so
// one model covers both kinds of listing.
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

// Three blanks and 64 dashes, the line under both headings of the stage list.
const std::string kRule = "   " + std::string(64, '-') + "\n";

class StochasticDataReport : public ModelSession {
protected:
    // Needs a loaded model. Clearing afterwards matters because the tests compare the output
    // exactly, or search it for lines that must come from the report.
    void generate() {
        run({"GEN", "QUIT"});
        testhost::clear();
    }
};

TEST_F(StochasticDataReport, TheStageListShowsTypesAndStagesOfEveryVariableAndRow) {
    load(kNewsvendor);
    generate();
    // Variables appear in the order in which the model first uses them. Constraints start at 2
    // because the objective is row 1, and unnamed rows show their number as the name.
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
    // Stages 0, 1 and 2 give the count of 3. The bindings are listed from both sides: D points to
    // the instance D1, and D1 points to the table DEM and back to D. E has the same link through
    // 2_2, an instance name the model text doesn't contain.
    for (const char* line : {"   STOCHASTIC PROGRAMMING DATA:\n   NUMBER OF STAGES: 3\n",
                             "   DEM              SPTABLESHAPE     TABULAR\n"
                             "   SCENARIOS: 2\n   PROB, X(1),...,X(N):\n   0.25 50\n   0.75 100\n",
                             "   2                SPDISTNORM       NORMAL   80 5\n",
                             "   D                                        D1\n",
                             "   D1               DEM              D\n",
                             "   2_2              2                E\n"})
        EXPECT_NE(o.find(line), std::string::npos) << line << "\n----\n" << o;
    // The model declares no correlation, so that section must be left out entirely.
    EXPECT_EQ(o.find("CORRELATION"), std::string::npos);
}

TEST_F(StochasticDataReport, ADistributionTableNamesItsAttributesAndBindsTheWholeAttribute) {
    // DV holds one value for each pair of scenario and member, and P one probability for each
    // scenario. The single @SPDISTTABLE call therefore covers D( A) and D( B) together.
    load("MODEL:\n"
         "SETS:\n SC /1..2/: P;\n RV /A, B/: D, S;\n OUT(SC, RV): DV;\nENDSETS\n"
         "DATA:\n P = 0.4 0.6;\n DV = 1 2 3 4;\nENDDATA\n"
         "MIN = Q - @SUM(RV(I): S(I));\n"
         "@FOR(RV(I): S(I) <= Q; S(I) <= D(I); @SPSTGVAR(1, S(I)); @SPSTGRNDV(1, D(I)));\n"
         "@SPSTGVAR(0, Q);\n"
         "@SPDISTTABLE(DV, D, P);\n"
         "END\n");
    generate();
    SPDATAREPORT(pool(), st());
    const std::string o = out();
    // The table's name DV_P joins the two attribute names, and its instance adds _1. Both members
    // must point to that one instance, which lists them both.
    for (const char* line : {"   DV_P             SPDISTTABLE      TABULAR\n"
                             "   OUTCOMES ATTR: DV\n   PROB ATTR: P\n",
                             "   D( A)                                    DV_P_1\n",
                             "   D( B)                                    DV_P_1\n",
                             "   DV_P_1           DV_P             D( A) D( B)\n"})
        EXPECT_NE(o.find(line), std::string::npos) << line << "\n----\n" << o;
}

TEST_F(StochasticDataReport, ADeterministicModelListsNothing) {
    load("MODEL:\nMIN = X;\nX >= 1;\nEND\n");
    generate();
    SPSTAGELIST(pool(), st());
    SPDATAREPORT(pool(), st());
    // An exact comparison with the empty text, so not even a heading may be written by either
    // report.
    EXPECT_EQ(out(), "");
}

}  // namespace
