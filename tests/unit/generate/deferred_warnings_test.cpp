// @WARN met by the structural analysis on worker threads reaches the host on the thread
// that called the engine, in the order of the model's statements.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/test_host.h"
#include "engine/calc/deferred_warnings.h"
#include "engine/compiler/compile_driver.h"
#include "engine/compiler/generation_driver.h"
#include "engine/core/model_text.h"
#include "engine/generate/scalar_store.h"
#include "eval/eval_session.h"

namespace {

class Warnings : public ::testing::TestWithParam<std::int32_t> {
protected:
    evaltest::Session s;
    KSMTYPE& st = s.s();

    void SetUp() override { testhost::warnings().clear(); }
    void TearDown() override { RLSSCALARINS(s.pool(), s.state()); }

    // Every expression is marked thread safe, so that @WARN really runs on the workers.
    void generate(const std::string& text) {
        std::int32_t n = static_cast<std::int32_t>(text.size());
        LOADMODEL(s.pool(), s.state(), text.c_str(), &n);
        std::int32_t mode = 0;
        ASSERT_EQ(COMPILE(s.pool(), s.state(), &mode), -1) << testhost::output();
        std::int32_t* safe = s.at<std::int32_t>(st.EXPRSAFE);
        for (std::int32_t i = 1; i <= st.NUMEXP; ++i) safe[i - 1] = 1;
        std::int32_t nsub = 0, compiled = 1, skip = 0;
        mode = 0;
        GENMODEL(s.pool(), s.state(), &nsub, nullptr, &compiled, &skip, &mode);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const testhost::Warning& w : testhost::warnings()) t.push_back(w.text);
        return t;
    }
};

TEST_P(Warnings, ComeOnTheCallingThreadInStatementOrder) {
    st.OPTIONCOPIES.NTHRDS = GetParam();
    std::string text = "MODEL:\nMIN = X + Y;\nX + Y >= 1;\n";
    std::vector<std::string> expected;
    for (int k = 1; k <= 16; ++k) {
        const std::string name = "warning " + std::to_string(k);
        // Every third condition is false: those stay silent.
        text += "@WARN('" + name + "', " + (k % 3 == 0 ? "0" : "1") + " #GT# 0);\n";
        if (k % 3 != 0) expected.push_back(name);
    }
    text += "X = 0.5;\n@WARN('fixed too small', X #LT# 1);\nEND\n";
    generate(text);
    std::vector<std::string> seen = texts();
    ASSERT_FALSE(seen.empty()) << testhost::output();
    // The warning on the fixed variable is decided in the later pass, after the others.
    EXPECT_EQ(seen.back(), "fixed too small");
    seen.pop_back();
    EXPECT_EQ(seen, expected);
    for (const testhost::Warning& w : testhost::warnings())
        EXPECT_EQ(w.thread, std::this_thread::get_id()) << w.text;
}

INSTANTIATE_TEST_SUITE_P(ThreadCounts, Warnings, ::testing::Values(1, 4, 8));

TEST(DeferredWarnings, ScopesNestAndRestoreTheOuterSink) {
    EXPECT_EQ(deferredwarn::sink(), nullptr);
    std::vector<std::string> outer, inner;
    {
        const deferredwarn::Scope a(outer);
        EXPECT_EQ(deferredwarn::sink(), &outer);
        {
            const deferredwarn::Scope b(inner);
            EXPECT_EQ(deferredwarn::sink(), &inner);
        }
        EXPECT_EQ(deferredwarn::sink(), &outer);
        // Another thread has no sink of its own.
        std::thread([] { EXPECT_EQ(deferredwarn::sink(), nullptr); }).join();
    }
    EXPECT_EQ(deferredwarn::sink(), nullptr);
}

}  // namespace
