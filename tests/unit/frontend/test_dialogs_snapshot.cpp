// The parameter snapshot against the engine's table, and the readers of option fields.
#include <gtest/gtest.h>

#include <cmath>

#include "dialogs_engine.h"
#include "engine/core/config.h"
#include "frontend/dialogs/parameter_snapshot.h"

TEST(ParameterSnapshot, AFreshSnapshotHoldsTheWholeTable) {
    DialogsEngine engine;
    CKESMOTolerances t;
    ASSERT_EQ(t.m_nCount, 139);
    // The snapshot's arrays start at 0 while parameter numbers start at 1, so parameter 12 sits in
    // slot 11. PARAMTABLE and PARAMIVAL are indexed by the number itself, without the minus one.
    const int mx = param::MXMEMB - 1;
    EXPECT_EQ(mx, 11);
    EXPECT_EQ(t.m_nType[mx], kParamTypeInteger);
    const ParamDef& def = PARAMTABLE.entry[param::MXMEMB];
    EXPECT_EQ(t.m_nDefault[mx], def.intDefault);
    EXPECT_EQ(t.m_nMinimum[mx], def.intMin);
    EXPECT_EQ(t.m_nMaximum[mx], def.intMax);
    EXPECT_EQ(t.m_nValue[mx], engine.state()->PARAMIVAL[param::MXMEMB]);
    EXPECT_EQ(t.m_nType[param::ILFTOL - 1], kParamTypeReal);
    EXPECT_DOUBLE_EQ(t.m_dDefault[param::ILFTOL - 1], 3.0e-6);
    // Some numbers in the table have neither an integer nor a real value; code that walks the
    // slots has to look at the type first.
    EXPECT_EQ(t.m_nType[param::HURDLE - 1], kParamTypeNone);
    EXPECT_EQ(t.m_nType[139], 0);  // the spare slot
}

TEST(ParameterSnapshot, RecordSendsValuesAndResetRestoresDefaults) {
    DialogsEngine engine;
    CKESMOTolerances t;
    // These writes change the snapshot alone; Record carries them to the engine. The check reads a
    // second snapshot, since the first would show its own edits even if nothing had been sent.
    t.m_nValue[param::ITRLIM - 1] = 1234;
    t.m_dValue[param::INFTOL - 1] = 0.25;
    t.Record();
    CKESMOTolerances after;
    EXPECT_EQ(after.m_nValue[param::ITRLIM - 1], 1234);
    EXPECT_DOUBLE_EQ(after.m_dValue[param::INFTOL - 1], 0.25);

    // The reset works on the snapshot, so it needs its own Record before the engine sees the
    // defaults.
    after.ResetToDefaults();
    after.Record();
    CKESMOTolerances reset;
    // Covers the whole table and not just the two changed parameters; slots without a value type
    // are passed over.
    for (int i = 0; i < reset.m_nCount; ++i) {
        if (reset.m_nType[i] == kParamTypeInteger) {
            EXPECT_EQ(reset.m_nValue[i], reset.m_nDefault[i]) << i;
        } else if (reset.m_nType[i] == kParamTypeReal) {
            EXPECT_DOUBLE_EQ(reset.m_dValue[i], reset.m_dDefault[i]) << i;
        }
    }
}

TEST(ParameterSnapshot, WithoutAnEngineNothingIsRead) {
    // With a null engine the count is 0, and reset and record have to be harmless calls that leave
    // it so.
    CKESMOTolerances t(nullptr);
    EXPECT_EQ(t.m_nCount, 0);
    t.ResetToDefaults();
    t.Record();
    EXPECT_EQ(t.m_nCount, 0);
}

// Blanks around the word and its case are ignored, and n, no, non and none count. An empty text is
// not "none", nor is a longer word such as nonee.
TEST(OptionTexts, NoneTexts) {
    const struct {
        const char* text;
        int none;
    } cases[] = {{"  none  ", 1}, {"N", 1}, {"no", 1}, {"Non", 1}, {"NONE", 1},
                 {"", 0},         {"NOPE", 0}, {"nonee", 0}, {"n o", 0}};
    for (const auto& c : cases) EXPECT_EQ(IsNoneText(c.text), c.none) << c.text;
}

// Leading blanks and a sign are accepted, but a trailing blank makes the field bad. Bad text
// returns -1, so the flag must be read to tell it from a typed -1. An empty field is a plain 0,
// and a number too large is clamped to the int limits without being marked bad.
TEST(OptionTexts, IntegerFields) {
    const struct {
        const char* text;
        int value, none, bad;
    } cases[] = {
        {"12", 12, 0, 0},           {"12 ", -1, 0, 1},        {"none", 0, 1, 0},
        {"", 0, 0, 0},              {"  -7", -7, 0, 0},       {"+5", 5, 0, 0},
        {"1.5", -1, 0, 1},          {"abc", -1, 0, 1},        {"99999999999", 2147483647, 0, 0},
        {"-99999999999", -2147483647 - 1, 0, 0},
    };
    for (const auto& c : cases) {
        // The flags start at -9, which is neither 0 nor 1, so a path that forgets to set one of
        // them fails the test.
        int none = -9, bad = -9;
        EXPECT_EQ(ParseIntOption(c.text, &none, &bad), c.value) << c.text;
        EXPECT_EQ(none, c.none) << c.text;
        EXPECT_EQ(bad, c.bad) << c.text;
    }
}

// Sizes up to 1e200 are accepted, while -1e201 and 1e300 are bad. The C library's strtod would
// take nan, inf and 0x10 as numbers, so they need to be refused separately.
TEST(OptionTexts, RealFields) {
    const struct {
        const char* text;
        double value;
        int none, bad;
    } cases[] = {
        {"1e300", -1.0, 0, 1}, {"-2.5e-3", -0.0025, 0, 0}, {"1e200", 1e200, 0, 0},
        {"-1e201", -1.0, 0, 1}, {"none", 0.0, 1, 0},       {"", 0.0, 0, 0},
        {"3 ", -1.0, 0, 1},    {"x", -1.0, 0, 1},          {"nan", -1.0, 0, 1},
        {"inf", -1.0, 0, 1},   {"0x10", -1.0, 0, 1},       {".5", 0.5, 0, 0},
    };
    for (const auto& c : cases) {
        int none = -9, bad = -9;
        EXPECT_DOUBLE_EQ(ParseRealOption(c.text, &none, &bad), c.value) << c.text;
        EXPECT_EQ(none, c.none) << c.text;
        EXPECT_EQ(bad, c.bad) << c.text;
    }
}

// Small gaps count as equal: 1e-11 beside 1.0 and 1e-12 beside zero. Against zero the limit lies
// between 1e-12 and 2e-10, and a change of sign is a difference even when the sizes match.
TEST(OptionTexts, DiffersBeyondTolerance) {
    const struct {
        double a, b;
        int differs;
    } cases[] = {{1.0, 1.00000000001, 0}, {1.0, 1.0001, 1}, {1e-12, 0.0, 0}, {2e-10, 0.0, 1},
                 {5.0, 5.0, 0},           {-1.0, 1.0, 1},   {3.0, 1.0, 1},   {0.4, 1.0, 1},
                 {0.0, 0.0, 0}};
    for (const auto& c : cases) EXPECT_EQ(DiffersBeyondTolerance(&c.a, &c.b), c.differs) << c.a;
}
