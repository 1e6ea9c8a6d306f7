// The file dialog's type-change rule and the kinds of new windows.
#include <gtest/gtest.h>

#include <string>

#include "frontend/app/file_type_rule.h"
#include "frontend/documents/document_kinds.h"

namespace {
// The lists are written with bars because a string built from a literal holding real nulls would
// end at the first one. The closing "||" becomes the double null that ends the list.
std::string nul(std::string bars) {
    for (char& c : bars)
        if (c == '|') c = '\0';
    return bars;
}
// Each label and its pattern form one entry, and entries count from 1: index 4 is *.ktf and index
// 6 is *.*.
const std::string kTake = nul(
    "Kesmo Models (*.km4)|*.km4|Kesmo Text Models (*.ksm)|*.ksm|Kesmo Data (*.kdt)|*.kdt|"
    "Kesmo Script (*.ktf)|*.ktf|Kesmo Report (*.kgr)|*.kgr|All Files (*.*)|*.*||");
}  // namespace

TEST(AppFileRules, TypeChangeFollowsExtension) {
    struct Case {
        int index;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {4, "plan.ksm", "plan.ktf"},
        {4, "/home/u/m/plan.ksm", "/home/u/m/plan.ktf"},
        {4, "plan", "plan"},            // no extension: as typed
        {6, "plan.ksm", "plan.ksm"},    // All Files
        {0, "plan.ksm", "plan.ksm"},
        {9, "plan.ksm", "plan.ksm"},    // past the list
        {1, "\"a.ksm\" \"b.ksm\"", "\"a.ksm\" \"b.ksm\""},
        {1, "dir.v2/plan", "dir.v2/plan"},
        {1, ".ksm", ".ksm"},
        {2, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileNameForTypeChange(kTake, c.index, c.name), c.expected);
    }
    // The pattern's extension is copied literally, wildcard included, so m.ksm becomes m.xl*. The
    // five-letter extension of entry 2 leaves the name alone.
    EXPECT_EQ(FileNameForTypeChange(nul("Excel (*.xl*)|*.xl*|Long (*.abcde)|*.abcde||"), 1, "m.ksm"), "m.xl*");
    EXPECT_EQ(FileNameForTypeChange(nul("Excel (*.xl*)|*.xl*|Long (*.abcde)|*.abcde||"), 2, "m.ksm"), "m.ksm");
}

TEST(AppFileRules, KindsOfNewWindows) {
    EXPECT_EQ(DocumentKindForFileFormat(0), KIND_TEXT_MODEL);
    EXPECT_EQ(DocumentKindForFileFormat(1), KIND_MODEL);
    EXPECT_EQ(DocumentKindForFileFormat(2), KIND_OLDER_MODEL);
    const int kinds[] = {KIND_MODEL, KIND_TEXT_MODEL, KIND_DATA, KIND_SCRIPT, KIND_OLDER_MODEL};
    // The New dialog's order differs from the FILFMT order: entry 0 is KIND_MODEL, while format 0
    // is KIND_TEXT_MODEL.
    for (int entry = 0; entry < 5; ++entry) EXPECT_EQ(DocumentKindForNewEntry(entry), kinds[entry]);
    EXPECT_EQ(DocumentKindForNewEntry(-1), 0);
}
