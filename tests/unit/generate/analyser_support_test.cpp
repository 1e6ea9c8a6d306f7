/*
 * Calls the analyser's support routines directly, without a model text. Format checking and kind
 * merging run on plain local buffers, the latter with null pool and state. The two marking
 * routines need a session: the test fills its lists and set tables by hand, calls the routine,
 * then reads the byte marks, one for each variable.
 */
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
        // The check writes into its argument, as %F coming back as %f shows below, so it gets a
        // writable copy and not the literal.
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
    // VK_TEXT and 5 are there to be overwritten: a count of 0 must still store a result in the
    // first elements.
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

#include "eval/eval_session.h"

namespace {

TEST(AnalyserSupport, MarksAllDifferentAndPositiveDefiniteVariables) {
    evaltest::Session s;
    s.variables(12);
    s.s().ALLDIFFGROUPS = 1;
    s.s().ALLDIFFCOUNT = 2;
    s.s().ALLDIFFLIST = s.block(BT_INT, 2);
    s.at<std::int32_t>(s.s().ALLDIFFLIST)[0] = 3;
    s.at<std::int32_t>(s.s().ALLDIFFLIST)[1] = 5;
    std::int32_t status = -1;
    MARKALLDIFF(s.pool(), s.state(), &status);
    ASSERT_EQ(status, 0);
    const auto* marks = s.at<unsigned char>(s.s().ALLDIFFMARK);
    EXPECT_EQ(marks[2] + marks[4], 2);
    EXPECT_EQ(marks[0] + marks[1] + marks[3], 0);

    // Attribute 2 of the two on a three-member set is positive semi-definite: every
    // member's element of it is marked.
    s.setTables();
    // SETATTRSTART 1 and 3 give the set attributes 1 and 2. Its variables start at 4, with each
    // member's attributes side by side, so attribute 2 of member m is 4 + (m - 1) * 2 + 1: 5, 7
    // and 9.
    const std::int32_t q = s.addSet(3);
    s.at<std::int32_t>(s.s().SETATTRSTART)[q - 1] = 1;
    s.at<std::int32_t>(s.s().SETATTRSTART)[q] = 3;
    s.at<std::int32_t>(s.s().SETVARBASE)[q - 1] = 4;
    s.s().POSDCOUNT = 1;
    s.s().POSDLIST = s.block(BT_INT, 1);
    s.at<std::int32_t>(s.s().POSDLIST)[0] = 2;
    MARKPOSD(s.pool(), s.state(), &status);
    ASSERT_EQ(status, 0);
    const auto* posd = s.at<unsigned char>(s.s().POSDMARK);
    for (std::int32_t v = 1; v <= 12; ++v)
        EXPECT_EQ(posd[v - 1], (v == 5 || v == 7 || v == 9) ? 1 : 0) << v;
}

}  // namespace
