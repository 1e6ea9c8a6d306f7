// The index sets the compiler records for each named row, which later lookups of a row by
// its index values compare with the sets of the generated rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_session.h"
#include "engine/compiler/compile_driver.h"
#include "engine/core/model_release.h"
#include "engine/core/model_text.h"
#include "engine/core/pool.h"

namespace {

class NamedRowSets : public ::testing::Test {
protected:
    std::int32_t compile(const std::string& text) { return session.compile(text); }
    std::int32_t word(std::int32_t handle, std::int32_t i) { return session.word(handle, i); }
    std::vector<std::int32_t> setsOf(std::int32_t row) {
        std::vector<std::int32_t> out;
        const std::int32_t d = word(session.s().ROWNIDX, row);
        const std::int32_t start = word(session.s().ROWSETSTART, row);
        for (std::int32_t i = 0; i < d; ++i) out.push_back(word(session.s().ROWSETLIST, start + i));
        return out;
    }

    codetest::Session session;
};

TEST_F(NamedRowSets, EachRowHasThePrimitiveSetsOfItsLoops) {
    // Sets A = 1, B = 2 and C(A, B) = 3; rows numbered in order of their names.
    ASSERT_EQ(compile("SETS:\n A /1..3/: X;\n B /1..2/;\n C(A, B);\nENDSETS\n"
                      "[OBJ] MAX = @SUM(A(I): X(I));\n"
                      "@FOR(A(I): [CAP] X(I) <= 1);\n"
                      "@FOR(C(I, J): [LNK] X(I) <= J);\n"
                      "@FOR(A(I): @FOR(B(J) | J #GT# 1: [PAIR] X(I) <= J); [ONE] X(I) >= 0);\n"
                      "END\n"),
              -1)
        << testhost::output();
    ASSERT_GT(session.s().ROWNIDX, 0);
    const std::vector<std::vector<std::int32_t>> expected = {{}, {1}, {1, 2}, {1, 2}, {1}};
    for (std::size_t r = 0; r < expected.size(); ++r)
        EXPECT_EQ(setsOf(static_cast<std::int32_t>(r) + 1), expected[r]) << "row " << r + 1;
    EXPECT_EQ(word(session.s().ROWSETSTART, 1), 0);

    // The table goes with the compiled model.
    RLSCOMPANDGEN(session.pool(), session.state());
    EXPECT_EQ(session.s().ROWNIDX, 0);
    EXPECT_EQ(session.s().ROWSETSTART, 0);
    EXPECT_EQ(session.s().ROWSETLIST, 0);
}

}  // namespace
