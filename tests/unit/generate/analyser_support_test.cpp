#include <gtest/gtest.h>

#include <string>

#include "engine/eval/expression_evaluator.h"
#include "engine/generate/analyser_support.h"

namespace {

TEST(AnalyserSupport, FormatCheck) {
    struct Case {
        const char* format;
        bool numeric, ok;
    } cases[] = {{"%8.2f", true, true},   {"%-10s", false, true}, {"%8.2f", false, false},
                 {"%123f", true, false},  {"%8.2fx", true, false}, {"%d", true, false},
                 {"8.2f", true, false},   {"%n", true, false},    {"%*d", true, false},
                 {"%lf", true, false},    {"%+.3E", true, true},  {"%F", true, true},
                 {"%12.345f", true, false}, {"%S", false, true}};
    for (const Case& c : cases) {
        std::string text = c.format;
        std::int32_t numeric = c.numeric ? -1 : 0;
        EXPECT_EQ(CHKFMTSPEC(text.data(), &numeric) != 0, c.ok) << c.format;
    }
    std::string lowered = "%F";
    std::int32_t numeric = -1;
    CHKFMTSPEC(lowered.data(), &numeric);
    EXPECT_EQ(lowered, "%f");
}

TEST(AnalyserSupport, CombinedKindOfNoOperandsIsANumber) {
    std::int32_t kinds[1] = {VK_TEXT}, idx[1] = {5}, n = 0;
    COMBINEKINDS(nullptr, nullptr, kinds, idx, &n);
    EXPECT_EQ(kinds[0], VK_NUMBER);
    EXPECT_EQ(idx[0], -1);
    std::int32_t k2[2] = {VK_NUMBER, VK_UNKNOWN}, i2[2] = {-1, -1};
    n = 2;
    COMBINEKINDS(nullptr, nullptr, k2, i2, &n);
    EXPECT_EQ(k2[0], VK_UNKNOWN);
}

}  // namespace
