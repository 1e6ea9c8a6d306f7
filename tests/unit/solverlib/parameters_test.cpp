// Parameters of environments and models, and parameter files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "load_helpers.h"
#include "solverlib/include/zumra.h"

namespace {

using zstest::Session;

// Sets parameters on environments and models and reads them back, directly or by way of parameter
// files. Reading through a model looks first at the model's own value, then at its environment's,
// then at the default, and several tests rely on that order to tell where a value came from. The
// tests also pin down which codes and values the setters accept, and that a refused file changes
// nothing. Each test makes its own sessions, so no setting passes from one test to another.
TEST(SolverParameters, ModelTakesItsOwnValueElseTheEnvironmentsElseTheDefault) {
    Session s;
    // Starts at a value that is not expected, so the 4 below must come from the call.
    std::int32_t v = -5;
    ASSERT_EQ(ZSgetModelIntParameter(s.model, ZS_IPARAM_MIP_NODESELRULE, &v), ZS_OK);
    EXPECT_EQ(v, 4);  // default

    // Set on the environment after the model exists: the model follows.
    ASSERT_EQ(ZSsetEnvIntParameter(s.env, ZS_IPARAM_MIP_NODESELRULE, 2), ZS_OK);
    ZSgetModelIntParameter(s.model, ZS_IPARAM_MIP_NODESELRULE, &v);
    EXPECT_EQ(v, 2);

    ASSERT_EQ(ZSsetModelIntParameter(s.model, ZS_IPARAM_MIP_NODESELRULE, 5), ZS_OK);
    ZSgetModelIntParameter(s.model, ZS_IPARAM_MIP_NODESELRULE, &v);
    EXPECT_EQ(v, 5);
    // The model's own value hides the environment's without changing it.
    ZSgetEnvIntParameter(s.env, ZS_IPARAM_MIP_NODESELRULE, &v);
    EXPECT_EQ(v, 2);

    // A second model on the environment does not see the first model's value.
    std::int32_t rc = 0;
    // Created after both settings, so it shows that a new model takes the environment's 2 and not
    // the 5 of its sibling.
    ZSmodel other = ZScreateModel(s.env, &rc);
    ZSgetModelIntParameter(other, ZS_IPARAM_MIP_NODESELRULE, &v);
    EXPECT_EQ(v, 2);
    // This model was made here beside the session's own, so the test deletes it itself.
    ZSdeleteModel(&other);
}

TEST(SolverParameters, TypesAndRanges) {
    Session s;
    // asInt picks the setter, not the parameter's type, so a case can send a value through the
    // setter of the other type. The value is kept as a double and cast only for the integer
    // setter; the fraction and the NaN never reach the cast.
    struct Case {
        const char* what;
        std::int32_t code;
        bool asInt;
        double value;
        std::int32_t rc;
    } cases[] = {
        {"double parameter takes an integer", ZS_DPARAM_MIP_ITRLIM, true, 500, ZS_OK},
        {"integer parameter takes a whole double", ZS_IPARAM_MIP_HEULEVEL, false, 2.0, ZS_OK},
        {"integer parameter refuses a fraction", ZS_IPARAM_MIP_HEULEVEL, false, 2.5,
         ZS_ERR_INVALID_PARAMETER_VALUE},
        {"tolerance above its range", ZS_DPARAM_MIP_INTTOL, false, 0.75,
         ZS_ERR_INVALID_PARAMETER_VALUE},
        {"node rule below its range", ZS_IPARAM_MIP_NODESELRULE, true, -1,
         ZS_ERR_INVALID_PARAMETER_VALUE},
        {"unknown code", 424242, true, 1, ZS_ERR_INVALID_PARAMETER},
        {"not a number", ZS_DPARAM_MIP_RELOPTTOL, false, std::nan(""),
         ZS_ERR_INVALID_PARAMETER_VALUE},
    };
    // Each case goes to the model and to the environment, which must apply the same rules and
    // return the same code.
    for (const auto& c : cases) {
        const std::int32_t rc =
            c.asInt ? ZSsetModelIntParameter(s.model, c.code, static_cast<std::int32_t>(c.value))
                    : ZSsetModelDouParameter(s.model, c.code, c.value);
        EXPECT_EQ(rc, c.rc) << c.what;
        const std::int32_t rcEnv =
            c.asInt ? ZSsetEnvIntParameter(s.env, c.code, static_cast<std::int32_t>(c.value))
                    : ZSsetEnvDouParameter(s.env, c.code, c.value);
        EXPECT_EQ(rcEnv, c.rc) << c.what;
    }
    double d = 0;
    // The 500 went in through the integer setter and is read back as a double; no later case uses
    // this code.
    ZSgetModelDouParameter(s.model, ZS_DPARAM_MIP_ITRLIM, &d);
    EXPECT_EQ(d, 500.0);
    std::int32_t i = 0;
    EXPECT_EQ(ZSgetModelIntParameter(s.model, 424242, &i), ZS_ERR_INVALID_PARAMETER);
}

TEST(SolverParameters, EverySettingOfTheEngineIsAccepted) {
    // The codes the engine writes before a solve, with values of the kind it passes.
    Session s;
    // A single value, 1, is used for all these codes, so it must lie in the range of each one. A
    // new code that does not admit 1 needs its own check below.
    const std::int32_t ints[] = {1251, 1053, 5409, 2550, 4034, 1562, 5417, 2520, 2505, 5317,
                                 5318, 5319, 5323, 5301, 5304, 2509, 2508, 2510, 2511, 5303,
                                 4041, 4029, 4031, 4037, 1266, 5326, 5335, 5324, 5328, 5327,
                                 5309, 5314, 5315, 2521, 2519, 2514, 5310, 5334, 1027, 6417,
                                 6408, 6412, 6414, 2523, 1552, 1553, 2524, 1256, 2526, 4032,
                                 6619, 2501, 1048, 1049, 8016, 5369, 2554, 4044, 5397, 2545,
                                 4030, 3166, 2513, 5300, 1252, 6406, 1559, 1039};
    const std::int32_t doubles[] = {1254, 2506, 5306, 2507, 5305, 5322, 5347, 5308, 5307,
                                    5311, 5338, 5339, 6400, 6404, 6405, 1257, 5355, 2553,
                                    5342, 1558};
    for (std::int32_t code : ints) {
        EXPECT_EQ(ZSsetEnvIntParameter(s.env, code, 1), ZS_OK) << code;
        EXPECT_EQ(ZSsetModelIntParameter(s.model, code, 1), ZS_OK) << code;
    }
    // Negative values must pass here, so a lower limit of 0 for these parameters would break the
    // test.
    EXPECT_EQ(ZSsetModelIntParameter(s.model, ZS_IPARAM_MIP_PRELEVEL, -2), ZS_OK);
    EXPECT_EQ(ZSsetModelIntParameter(s.model, ZS_IPARAM_LP_ITRLMT, -1), ZS_OK);
    // Seven below the largest 32-bit integer: a very large limit must be accepted as it is.
    EXPECT_EQ(ZSsetModelIntParameter(s.model, ZS_IPARAM_ITRLMT, 2147483640), ZS_OK);
    for (std::int32_t code : doubles) {
        EXPECT_EQ(ZSsetEnvDouParameter(s.env, code, 1e-6), ZS_OK) << code;
        EXPECT_EQ(ZSsetModelDouParameter(s.model, code, 1e-6), ZS_OK) << code;
    }
    EXPECT_EQ(ZSsetModelDouParameter(s.model, ZS_DPARAM_MIP_ITRLIM, -1.0), ZS_OK);
    EXPECT_EQ(ZSsetModelStocIntParameter(s.model, 6601, 3), ZS_OK);
    EXPECT_EQ(ZSsetModelStocDouParameter(s.model, 6616, -1.0), ZS_OK);
}

TEST(SolverParameters, FileWrittenAndReadBackGivesTheSameValues) {
    Session s;
    const std::string file = ::testing::TempDir() + "zumra_params.par";
    // Set on the environment only, while the node rule is set on the model. The file is written
    // from the model, so it must hold inherited values as well as the model's own.
    ZSsetEnvDouParameter(s.env, ZS_DPARAM_MIP_RELOPTTOL, 1.0 / 3.0);
    ZSsetModelIntParameter(s.model, ZS_IPARAM_MIP_NODESELRULE, 6);
    ASSERT_EQ(ZSwriteModelParameter(s.model, file.c_str()), ZS_OK);

    // A separate session with its own environment, so the values can have come only from the file.
    Session t;
    ASSERT_EQ(ZSreadModelParameter(t.model, file.c_str()), ZS_OK);
    double d = 0;
    std::int32_t i = 0;
    ZSgetModelDouParameter(t.model, ZS_DPARAM_MIP_RELOPTTOL, &d);
    ZSgetModelIntParameter(t.model, ZS_IPARAM_MIP_NODESELRULE, &i);
    // Exact comparison: the decimal text in the file must restore the same double, which a third
    // printed with too few digits would not.
    EXPECT_EQ(d, 1.0 / 3.0);
    EXPECT_EQ(i, 6);
    std::remove(file.c_str());
}

TEST(SolverParameters, BadFilesAreRefusedWholeAndTellWhere) {
    Session s;
    const std::string file = ::testing::TempDir() + "zumra_bad.par";
    struct Case {
        const char* text;
        std::int32_t rc;
        std::int32_t line;
    } cases[] = {
        {"# comment\n5304 2\n5304\n", ZS_ERR_FILE_SYNTAX, 3},
        {"5304 2 extra\n", ZS_ERR_FILE_SYNTAX, 1},
        {"\n\n999999 1\n", ZS_ERR_INVALID_PARAMETER, 3},
        {"5304 2\n5319 1.5\n", ZS_ERR_INVALID_PARAMETER_VALUE, 2},
        {"5304 two\n", ZS_ERR_FILE_SYNTAX, 1},
    };
    for (const auto& c : cases) {
        // Set again before each read, so the check at the end of the loop does not lean on the
        // case before.
        ZSsetModelIntParameter(s.model, ZS_IPARAM_MIP_NODESELRULE, 5);
        {
            // The inner block closes the stream, and so flushes the text, before the library opens
            // the file.
            std::ofstream out(file, std::ios::trunc);
            out << c.text;
        }
        EXPECT_EQ(ZSreadModelParameter(s.model, file.c_str()), c.rc) << c.text;
        std::int32_t line = 0;
        char text[128];
        ZSgetFileError(s.model, &line, text, sizeof text);
        EXPECT_EQ(line, c.line) << c.text;
        // Nothing of a refused file is kept.
        std::int32_t v = 0;
        ZSgetModelIntParameter(s.model, ZS_IPARAM_MIP_NODESELRULE, &v);
        EXPECT_EQ(v, 5) << c.text;
    }
    std::remove(file.c_str());
    // The file was removed just above, so this read meets a missing file.
    EXPECT_EQ(ZSreadModelParameter(s.model, file.c_str()), ZS_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(ZSwriteModelParameter(s.model, "/nonexistent-dir/x.par"), ZS_ERR_CANNOT_OPEN_FILE);
}

TEST(SolverParameters, EnvironmentFiles) {
    Session s;
    const std::string file = ::testing::TempDir() + "zumra_env.par";
    ZSsetEnvIntParameter(s.env, ZS_IPARAM_MIP_HEULEVEL, 7);
    ASSERT_EQ(ZSwriteEnvParameter(s.env, file.c_str()), ZS_OK);
    // The value is read into this session's environment but checked through its model, which has
    // no value of its own and so must follow the environment.
    Session t;
    ASSERT_EQ(ZSreadEnvParameter(t.env, file.c_str()), ZS_OK);
    std::int32_t v = 0;
    ZSgetModelIntParameter(t.model, ZS_IPARAM_MIP_HEULEVEL, &v);
    EXPECT_EQ(v, 7);
    std::remove(file.c_str());
}

}  // namespace
