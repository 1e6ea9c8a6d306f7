#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_host.h"
#include "engine/compiler/generation_driver.h"
#include "engine/core/model_text.h"
#include "engine/generate/scalar_store.h"
#include "eval/eval_session.h"

namespace {

// The scalar store a generation left behind.
struct Store {
    std::int32_t rows = 0, columns = 0, objBeg = 0, objLen = 0;
    std::vector<std::int32_t> words, beg, len;
    std::vector<double> constants;
    bool operator==(const Store&) const = default;
};

class LongRows : public ::testing::Test {
protected:
    evaltest::Session s;
    KSMTYPE& st = s.s();

    void TearDown() override { RLSSCALARINS(s.pool(), s.state()); }

    Store generate(const std::string& text, std::int32_t threads) {
        st.OPTIONCOPIES.MREGEN = 2;
        st.OPTIONCOPIES.NTHRDS = threads;
        st.TRACELEVEL = 1;  // keeps the store to compare
        std::int32_t n = static_cast<std::int32_t>(text.size());
        LOADMODEL(s.pool(), s.state(), text.c_str(), &n);
        std::int32_t nsub = 0, compiled = 0, skip = 0, mode = 0;
        EXPECT_EQ(GENMODEL(s.pool(), s.state(), &nsub, nullptr, &compiled, &skip, &mode), -1)
            << testhost::output();
        Store r;
        r.rows = st.LASTGENROW;
        r.columns = st.COLCOUNT;
        r.objBeg = st.SCOBJBEG;
        r.objLen = st.SCOBJLEN;
        if (const std::int32_t* w = heapElems<std::int32_t>(st.SCINSTR)) r.words.assign(w, w + st.SCINSCOUNT);
        if (const double* c = heapElems<double>(st.SCNUMBERS)) r.constants.assign(c, c + st.SCNUMCOUNT);
        const std::int32_t m = st.LASTGENROW - st.GENBASE - (st.OBJROW > 0 ? 1 : 0) + st.SCDUMMYROW;
        for (std::int32_t i = 0; i < m; ++i) {
            r.beg.push_back(heapElems<std::int32_t>(st.SCROWBEG)[i]);
            r.len.push_back(heapElems<std::int32_t>(st.SCROWLEN)[i]);
        }
        return r;
    }
};

// Rows long enough to be walked in member ranges, in the shapes that may or may not be
// split: conditions, nested loops, functions of the index, and terms after the opening
// loop.
const char* const kLongRows =
    "MODEL:\n"
    "SETS:\n"
    "S /1..17000/: X;\n"
    "T /1..2/;\n"
    "P(S, T): Y;\n"
    "ENDSETS\n"
    "MIN = @SUM(S(I): (I + 1) * X(I) + @SIN(I) * X(I)) + @SUM(P(I, J) | J #NE# 2: J * Y(I, J)) + 4;\n"
    "@SUM(S(I) | I #GT# 7: X(I) / 3 + 1) >= 5;\n"
    "@SUM(S(I): @SUM(T(J): Y(I, J) * @IF(J #EQ# 1, 2, I))) <= 100;\n"
    "@SUM(P(I, J): Y(I, J) - X(I) * 0.5) >= -3;\n"
    "@SUM(S(I) | I #LE# 3: X(I)) >= 1;\n"
    "END\n";

TEST_F(LongRows, TheSameStoreForEveryThreadCount) {
    const Store one = generate(kLongRows, 1);
    ASSERT_GE(one.rows, 5);
    ASSERT_GT(one.words.size(), 17000u * 6);
    for (std::int32_t threads : {2, 4, 8}) {
        const Store many = generate(kLongRows, threads);
        EXPECT_TRUE(many == one) << threads;
    }
}

}  // namespace
