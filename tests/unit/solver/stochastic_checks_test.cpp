/*
 * Feeds small two-variable recourse models through generation and looks for the error code and
 * text that a faulty stochastic structure brings. Each model shares the same objective and rows
 * and differs in its declarations, which the helper puts before END. A complete model closes the
 * set, to show that the checks also let one through.
 */
#include "engine/solver/stochastic_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "core/model_session.h"

namespace {

// A two-stage model: buy Q, then sell S of the demand D.
std::string model(const std::string& declarations) {
    // Q is put in stage 0 here, so the declarations have to place S and D. They must end with a
    // line break, or END would join their last line.
    return "MODEL:\n"
           "MIN = Q - 2*S;\n"
           "S <= Q;\n"
           "S <= D;\n"
           "@SPSTGVAR(0, Q);\n" +
           declarations + "END\n";
}

// Shape and instance only: outcomes and the binding to D are left to each case, so that one of
// them can be missing.
const char* const kTable =
    "@SPTABLESHAPE('DEM', 2, 1);\n"
    "@SPTABLEINST('DEM', 'D1');\n";

class StochasticChecks : public ModelSession {
protected:
    std::string generate(const std::string& text) {
        load(text.c_str());
        run({"GEN", "QUIT"});
        return out();
    }
};

TEST_F(StochasticChecks, TheFirstFaultOfTheStructureStopsGeneration) {
    struct Case {
        std::string declarations;
        const char* code;
        const char* text;
    };
    // The first case puts everything in stage 0 and so has one stage. The third has probabilities
    // of 0.3 + 0.3 = 0.6. The fourth has S in stage 2 but no random variable there.
    const Case cases[] = {
        {"@SPSTGVAR(0, S);\n@SPSTGVAR(0, D);\n", "307", "Stochastic programs must have at least two stages."},
        {"@SPSTGVAR(1, S);\n@SPSTGRNDV(1, D);\n" + std::string(kTable) + "@SPTABLERNDV('D1', D);\n",
         "304", "No outcomes declared for outcome table:\n    DEM"},
        {"@SPSTGVAR(1, S);\n@SPSTGRNDV(1, D);\n" + std::string(kTable) +
             "@SPTABLEOUTC('DEM', 0.3, 50);\n@SPTABLEOUTC('DEM', 0.3, 100);\n@SPTABLERNDV('D1', D);\n",
         "303", "Probabilities do not sum to 1 for outcome table:"},
        {"@SPSTGVAR(2, S);\n@SPSTGRNDV(1, D);\n@SPDISTNORM(100, 10, D);\n", "305",
         "No random variables assigned to stage:"},
        {"@SPSTGVAR(1, S);\n@SPSTGRNDV(1, D);\n", "323", "The following random variable is not assigned"},
        {"@SPSTGVAR(1, S);\n@SPSTGRNDV(1, D);\n@SPDISTNORM(100, 10, D);\n@SPCHANCE('C', '<=', 0.9);\n",
         "336", "Chance-constrained programs can currently have only one stage."},
    };
    for (const Case& c : cases) {
        const std::string o = generate(model(c.declarations));
        EXPECT_NE(o.find(std::string("[Error Code:  ") + c.code + "]"), std::string::npos) << c.declarations << o;
        EXPECT_NE(o.find(c.text), std::string::npos) << c.declarations << o;
        // Otherwise the message of one case could satisfy the search of the next.
        testhost::clear();
    }
}

TEST_F(StochasticChecks, ASoundModelPasses) {
    // Both stages are filled, the probabilities add up to 1, and D is bound to the table's
    // instance.
    const std::string sound = model(
        "@SPSTGVAR(1, S);\n@SPSTGRNDV(1, D);\n" + std::string(kTable) +
        "@SPTABLEOUTC('DEM', 0.5, 50);\n@SPTABLEOUTC('DEM', 0.5, 100);\n@SPTABLERNDV('D1', D);\n");
    EXPECT_EQ(generate(sound).find("Error Code"), std::string::npos) << out();
    std::int32_t status = -1;
    // The check is also called directly on the generated model; the status starts at -1, so the 0
    // must come from the call.
    CHKBLOCKS(pool(), st(), &status);
    EXPECT_EQ(status, 0);
}

}  // namespace
