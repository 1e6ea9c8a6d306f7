#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/compiler/generator_support.h"
#include "eval/eval_session.h"

namespace {

// Every generation executes the model rows again, so a second GO appends every set
// membership a second time: the arrays must still hold each member once.
TEST(SosMemberships, RepeatedMembershipsArePlacedOnce) {
    evaltest::Session s;
    KSMTYPE& st = s.s();
    constexpr std::int32_t nv = 3;
    s.variables(nv);
    st.NUMVARSTOTAL = nv;
    st.GENBASE = 0;
    st.VARCOLPOS = s.block(BT_INT, nv);
    for (std::int32_t v = 1; v <= nv; ++v) {
        s.at<std::int32_t>(st.VARCOLPOS)[v - 1] = v;
        s.at<double>(st.VARUPPERBLK)[v - 1] = st.BOUNDLIMIT;
    }
    auto ints = [&s](const std::vector<std::int32_t>& values) {
        const std::int32_t h = s.block(BT_INT, static_cast<std::int32_t>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) s.at<std::int32_t>(h)[i] = values[i];
        return h;
    };
    st.SYMTABS[7].COUNT = 2;
    st.SOSTYPE = ints({1, 2});
    st.SOSCARD = ints({-1, -1});
    // Set 1 {3, 1}, set 2 {2, 3}, declared twice over.
    st.SOSMEMBERS = ints({3, 2, 1, 3, 3, 2, 1, 3});
    st.SOSMEMBERSET = ints({1, 2, 1, 2, 1, 2, 1, 2});
    st.SOSMEMBERCOUNT = 8;
    std::int32_t status = -1;
    BUILDSOSARRAYS(s.pool(), s.state(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(st.SOSMEMBERCOUNT, 4);
    const std::int32_t* begin = s.at<std::int32_t>(st.SOSBEGIN);
    EXPECT_EQ(std::vector<std::int32_t>(begin, begin + 3), (std::vector<std::int32_t>{0, 2, 4}));
    const std::int32_t* cols = s.at<std::int32_t>(st.SOSMEMBERCOL);
    EXPECT_EQ(std::vector<std::int32_t>(cols, cols + 4), (std::vector<std::int32_t>{2, 0, 1, 2}));
}

}  // namespace
