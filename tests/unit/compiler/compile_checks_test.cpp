// Whole compilations through COMPILE: the member check at the end, the set dump before a
// calc section, procedure arguments, and the statuses of misused functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "code_session.h"
#include "engine/compiler/compile_driver.h"
#include "engine/core/config.h"
#include "engine/core/model_text.h"
#include "engine/core/pool.h"

namespace {

// Every test gets its own session, but several compiles within a test run on the same one. A
// compile returns -1 on success and 0 on failure, and it clears the collected output first, so
// printed sees the latest compile only.
class CompileChecks : public ::testing::Test {
protected:
    std::int32_t compile(const std::string& text) { return session.compile(text); }
    bool printed(const std::string& text) const {
        return testhost::output().find(text) != std::string::npos;
    }
    std::int32_t word(std::int32_t handle, std::int32_t i) { return session.word(handle, i); }

    codetest::Session session;
};

// member and set carry the four-space indent with which the message prints them.
struct DuplicateCase {
    const char* model;
    const char* member;
    const char* set;
};

TEST_F(CompileChecks, ADuplicateMemberFailsTheCompile) {
    const std::vector<DuplicateCase> cases = {
        {"SETS:\n A /X Y X/;\nENDSETS\nEND\n", "    X", "    A"},
        {"SETS:\n A /X Y/;\n B /1 2/;\n C(A, B) /X 1, Y 2, X 1/;\nENDSETS\nEND\n", "    (X,1)",
         "    C"},
    };
    // The second model repeats a pair, not a single name: C lists X 1 twice, so the member is
    // reported as (X,1).
    for (const DuplicateCase& c : cases) {
        EXPECT_EQ(compile(c.model), 0) << c.model;
        EXPECT_TRUE(printed("[Error Code:  315]")) << c.model;
        EXPECT_TRUE(printed(std::string(c.member) + "\n  appears more than once in set:\n" + c.set))
            << testhost::output();
        // No snapshot of a failed compile: the same text is compiled again.
        EXPECT_NE(NEEDTOCOMPILE(session.pool(), session.state()), 0);
    }
    // The same three sets without the repeated pair compile with no message, so the failure above
    // is due to the repeat alone.
    EXPECT_EQ(compile("SETS:\n A /X Y/;\n B /1 2/;\n C(A, B) /X 1, Y 2/;\nENDSETS\nEND\n"), -1);
    EXPECT_EQ(testhost::output().find("Error Code"), std::string::npos) << testhost::output();
}

TEST_F(CompileChecks, DerivedSetsAreComputedByTheEndOfTheCompile) {
    ASSERT_EQ(compile("SETS:\n N /1..3/;\n U(N, N) | &1 #LT# &2;\nENDSETS\nEND\n"), -1);
    // U's members are the three pairs its condition admits.
    const std::int32_t h = session.s().SETCOUNT;
    ASSERT_GT(h, 0);
    // Of the 9 pairs over N, the condition keeps (1,2), (1,3) and (2,3). U is the second set,
    // hence word 2 of the block.
    EXPECT_EQ(word(h, 2), 3);
}

TEST_F(CompileChecks, TraceLevelOneDumpsTheSetsBeforeACalcSection) {
    session.s().TRACELEVEL = 1;
    ASSERT_EQ(compile("SETS:\n A /X Y/;\nENDSETS\nCALC:\n Z = 1;\nENDCALC\nEND\n"), -1);
    const std::string& out = testhost::output();
    const auto dump = out.find("    SET        PRIM SET ELEMENTS");
    const auto listing = out.find(" CALC/PROC SECTION I-LIST:");
    ASSERT_NE(dump, std::string::npos) << out;
    ASSERT_NE(listing, std::string::npos) << out;
    // Both texts come from one compile, so their offsets in the output give the order in which
    // they were printed.
    EXPECT_LT(dump, listing);
    // Without sets there is nothing to dump.
    ASSERT_EQ(compile("CALC:\n Z = 1;\nENDCALC\nEND\n"), -1);
    // Meaningful only because compile clears the output; otherwise the dump of the first model
    // would still be found.
    EXPECT_FALSE(printed("SET ELEMENTS"));
}

TEST_F(CompileChecks, ProcedureArgumentsAreCountedAndPassed) {
    // The calc section runs as part of the compile, so what the procedures write is already in the
    // output when it returns.
    ASSERT_EQ(compile("PROCEDURE SHOW(A, B):\n @WRITE(A + B, ' ');\nENDPROCEDURE\n"
                      "PROCEDURE NONE:\n @WRITE('-');\nENDPROCEDURE\n"
                      "CALC:\n SHOW(1, 2);\n X = 4;\n SHOW(X, X * 2);\n NONE;\nENDCALC\nEND\n"),
              -1);
    ASSERT_GT(session.s().PROCARGS, 0);
    // One count per procedure in order of definition: 2 for SHOW and 0 for NONE.
    EXPECT_EQ(word(session.s().PROCARGS, 1), 2);
    EXPECT_EQ(word(session.s().PROCARGS, 2), 0);
    // SHOW(1, 2) writes 1 + 2 = 3. With X at 4, SHOW(X, X * 2) writes 4 + 8 = 12, and NONE adds
    // the dash.
    EXPECT_TRUE(printed("3 12 -")) << testhost::output();
}

// code is the end of the message header: the number right-aligned in five columns plus the
// bracket, so that 23 cannot match a longer number such as 123.
struct StatusCase {
    const char* model;
    const char* code;
};

TEST_F(CompileChecks, MisusedStatementsGiveTheirMessages) {
    // The first three cases give 23 for a wrong argument count: one of two, none of one, and one
    // where none is taken. @DETERMINANT refuses both a constant and an attribute over a
    // single-index set with 372.
    const std::vector<StatusCase> cases = {
        {"PROCEDURE P(A, B):\n @WRITE(A);\nENDPROCEDURE\nCALC:\n P(1);\nENDCALC\nEND\n", "   23]"},
        {"PROCEDURE P(A):\n @WRITE(A);\nENDPROCEDURE\nCALC:\n P;\nENDCALC\nEND\n", "   23]"},
        {"PROCEDURE P:\n @WRITE(1);\nENDPROCEDURE\nCALC:\n P(1);\nENDCALC\nEND\n", "   23]"},
        {"CALC:\n @POSD(X);\nENDCALC\nEND\n", "  362]"},
        {"SETS:\n S /1..2/: A;\nENDSETS\n[R1] @SUM(S: A) <= 3;\n@SPCHANCE(R1);\nEND\n", "  335]"},
        {"CALC:\n E = @DETERMINANT(5);\nENDCALC\nEND\n", "  372]"},
        {"CALC:\n @SOLU(0, X, 'H', 4);\nENDCALC\nEND\n", "  286]"},
        {"SETS:\n S /1..2/: A;\nENDSETS\nCALC:\n E = @DETERMINANT(A);\nENDCALC\nEND\n",
         "  372]"},
    };
    // All cases share one session, so each compile after the first also starts from the state a
    // failed one left behind.
    for (const StatusCase& c : cases) {
        EXPECT_EQ(compile(c.model), 0) << c.model;
        EXPECT_TRUE(printed(std::string("[Error Code:") + c.code)) << c.model << testhost::output();
    }
}

TEST_F(CompileChecks, AnErrorInAConditionShowsTheConditionsLine) {
    // X is 0, so @LOG(X) fails while the condition is being evaluated. The message must quote the
    // line with the condition, not the statement inside the block.
    for (const char* head : {"@IFC(", "@WHILE("}) {
        const std::string model = std::string("CALC:\n X = 0;\n Y = 1;\n ") + head +
                                  "@LOG(X) #GT# 1:\n  Y = 2;\n );\nENDCALC\nEND\n";
        EXPECT_EQ(compile(model), 0);
        EXPECT_TRUE(printed(std::string("] ") + head + "@LOG(X) #GT# 1:")) << testhost::output();
    }
}

}  // namespace

namespace {

// A function plot names the procedure it samples; anywhere else a procedure name is refused.
TEST(CompileProcedureArguments, AFunctionPlotTakesItsProcedure) {
    codetest::Session session;
    // The chart record is shared by the whole process and compile does not clear it. Without this,
    // calls.front() could belong to an earlier test.
    testhost::chartCalls().clear();
    ASSERT_EQ(session.compile("PROCEDURE SQUARE:\n Y = X * X;\nENDPROCEDURE\n"
                              "CALC:\n @CHARTPCURVE('Square', 'x', 'y', SQUARE, X, 0, 2, 'x^2', Y);\n"
                              "ENDCALC\nEND\n"),
              -1)
        << testhost::output();
    const auto& calls = testhost::chartCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().name, "CHART2CREATE");
    const auto data = std::find_if(calls.begin(), calls.end(),
                                   [](const testhost::ChartCall& c) { return c.name == "CHART2LOADDATA"; });
    ASSERT_NE(data, calls.end());
    // The last sampled point is x = 2, y = 4.
    ASSERT_FALSE(data->values.empty());
    // The values end with the y of the last sample, and SQUARE computes 2 * 2 there.
    EXPECT_NEAR(data->values.back(), 4.0, 1e-9);

    // The same procedure given to @WRITE fails the compile, so a procedure name is not accepted as
    // an ordinary value.
    EXPECT_EQ(session.compile("PROCEDURE SQUARE:\n Y = X * X;\nENDPROCEDURE\n"
                              "CALC:\n @WRITE(SQUARE);\nENDCALC\nEND\n"),
              0);
}

}  // namespace
