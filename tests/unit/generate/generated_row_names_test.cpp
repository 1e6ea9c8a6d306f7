/*
 * Generates a small model and reads its row names twice without solving: from the engine, through
 * the row order, and from the solver model after LOADNAMES. The fixture holds the session, and its
 * teardown releases the scalar store whether the test passed or not. Both lists are sorted before
 * comparing, so the loading order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/compiler/generation_driver.h"
#include "engine/core/model_text.h"
#include "engine/generate/scalar_store.h"
#include "engine/generate/solver_names.h"
#include "engine/messages/message_format.h"
#include "engine/solver/solver_call_layer.h"
#include "eval/eval_session.h"

namespace {

// A generated model names its rows by the model's names before any solve.
class GeneratedRowNames : public ::testing::Test {
protected:
    evaltest::Session s;
    KSMTYPE& st = s.s();

    void TearDown() override { RLSSCALARINS(s.pool(), s.state()); }

    // GENMODEL returns -1 on success. With compiled at 0 no separate COMPILE call is needed before
    // it.
    bool generate(const std::string& text) {
        std::int32_t n = static_cast<std::int32_t>(text.size());
        LOADMODEL(s.pool(), s.state(), text.c_str(), &n);
        std::int32_t nsub = 0, compiled = 0, skip = 0, mode = 0;
        return GENMODEL(s.pool(), s.state(), &nsub, nullptr, &compiled, &skip, &mode) == -1;
    }
    // The engine row at each solver-model position, in loading order.
    std::vector<std::string> engineNames() {
        std::vector<std::string> names;
        for (std::int32_t p = st.GENBASE + 1; p <= st.LASTGENROW; ++p)
            names.push_back(msgfmt::rowName(s.pool(), s.state(),
                                            s.at<std::int32_t>(st.ROWORDER)[p - 1], 80));
        return names;
    }
};

// The objective is row 1, the two CAP rows are 2 and 3, TOTAL is 4 and the last constraint is 5.
// The first and the last have no name, so their numbers stand in.
const char* const kModel =
    "MODEL:\n"
    "SETS:\n"
    "S /A1 A2/: X;\n"
    "ENDSETS\n"
    "MAX = @SUM(S(I): X(I));\n"
    "@FOR(S(I): [CAP] X(I) <= 4);\n"
    "[TOTAL] @SUM(S(I): X(I)) <= 7;\n"
    "X(1) + 2 * X(2) >= 1;\n"
    "END\n";

TEST_F(GeneratedRowNames, RowsCarryTheirModelNamesBeforeASolve) {
    ASSERT_TRUE(generate(kModel)) << testhost::output();
    EXPECT_EQ(st.LASTROW, st.LASTGENROW);
    std::vector<std::string> names = engineNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"1", "5", "CAP( A1)", "CAP( A2)", "TOTAL"}));
}

TEST_F(GeneratedRowNames, TheSolverModelGetsTheModelsRowNames) {
    ASSERT_TRUE(generate(kModel)) << testhost::output();
    std::int32_t mode = 0, status = -1;
    LOADNAMES(s.pool(), s.state(), &mode, &status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> names;
    // The solver counts constraints from 0 and the objective is not among them, which leaves four
    // of the five rows and no "1".
    for (std::int32_t i = 0; i < 4; ++i) {
        char name[ZSNAMECAP] = {};
        ASSERT_EQ(ZSGETCONSTRAINTNAMEI(&st.ZSMODELHANDLE, &i, name), 0);
        names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    // The solver's names have no blank after the parenthesis: "CAP( A1)" in the engine is
    // "CAP(A1)" here.
    EXPECT_EQ(names, (std::vector<std::string>{"5", "CAP(A1)", "CAP(A2)", "TOTAL"}));
}

}  // namespace
