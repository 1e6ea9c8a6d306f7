/*
 * Checks the rules that tie file names to document kinds and build the filter lists of the file
 * dialogs. Expected filters are put together from the same FileFilterTable that the code uses, so
 * they test the choice and order of rows; one full text is spelled out to pin the format as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontend/documents/document_kinds.h"

namespace {

std::string rows(std::initializer_list<int> list) {
  std::string out;
  // Each table row ends in its own bar, so the single bar added at the end makes the double bar
  // that closes a list.
  for (int r : list) out += FileFilterTable[r];
  return out + "|";
}

// The case of the extension is ignored, and unknown, empty or absent ones give 0. In dir.km4/file
// the dot belongs to the folder, so that is 0 too.
TEST(DocumentKinds, KindFromExtension) {
  struct Case {
    const char* path;
    int kind;
  } cases[] = {{"a\\b.KM4", 1}, {"b.Ksm", 11},    {"b.txt", 0},       {"noextension", 0},
               {"x.krp", 2},    {"/m/d.KDT", 9},  {"run.ktf", 10},    {"old.ZtX", 16},
               {"dir.km4/file", 0}, {"a.b.km4", 1}, {"trailing.", 0}};
  for (const Case& c : cases) EXPECT_EQ(GetFileKind(c.path), c.kind) << c.path;
}

TEST(DocumentKinds, NamesAndExtensions) {
  EXPECT_STREQ(DocumentKindName(1), "Kesmo Model");
  EXPECT_STREQ(DocumentKindName(3), "Command Window");
  EXPECT_STREQ(DocumentKindName(23), "Excel Workbook");
  // A number past the last kind gives an empty name, not a null pointer.
  EXPECT_STREQ(DocumentKindName(24), "");
  EXPECT_EQ(GetLowerExtension("/w/Model.MPS"), "mps");
  EXPECT_EQ(GetFileBaseName("/w/dir/Model.MPS"), "Model");
  EXPECT_EQ(GetFileBaseName("plain"), "plain");
  EXPECT_EQ(ReplaceExtension("/w/a.b/c.mps", ".lp"), "/w/a.b/c.lp");
  EXPECT_EQ(ChangeExtensionToText("/w/m.km4"), "/w/m.ksm");
  // A path without an extension gets one added; with one, as above, it is replaced.
  EXPECT_EQ(ChangeExtensionToText("/w/m"), "/w/m.ksm");
  EXPECT_EQ(FileExists(""), 0);
  // A folder counts as existing, so a caller that needs a file has to check further.
  EXPECT_EQ(FileExists("/"), 1);
  EXPECT_EQ(FileExists("/no/such/file/here"), 0);
}

TEST(DocumentKinds, FilterOfAKind) {
  // The two model kinds offer each other's filter; reports offer theirs and all files.
  EXPECT_EQ(BuildFileFilter(11), rows({1, 0, 10}));
  EXPECT_EQ(BuildFileFilter(1), rows({0, 1, 10}));
  for (int kind = 2; kind <= 8; ++kind) EXPECT_EQ(BuildFileFilter(kind), rows({4, 10})) << kind;
  EXPECT_EQ(BuildFileFilter(0), rows({6, 10}));
  EXPECT_EQ(BuildFileFilter(23), rows({9, 10}));
  EXPECT_EQ(BuildFileFilter(11),
            "Kesmo Text Models (*.ksm)|*.ksm|Kesmo Models (*.km4)|*.km4|All Files (*.*)|*.*||");
}

TEST(DocumentKinds, FilterLists) {
  // The preferred row is moved to the front and the others keep their order. The second argument
  // names a row to leave out, as 9 does below; -1 leaves out none.
  EXPECT_EQ(BuildFileFilterList(9, -1), rows({2, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(BuildFileFilterList(10, 9), rows({3, 0, 1, 2, 4, 5, 6, 7, 8, 10}));
}

// Qt separates filters with two semicolons and patterns with blanks. A label that already shows
// its pattern is not given it twice, while "Scripts" gets its patterns in brackets.
TEST(DocumentKinds, DialogFilters) {
  EXPECT_EQ(FilterListForDialog("Excel (*.xl*)|*.xl*|All Files (*.*)|*.*||"),
            "Excel (*.xl*);;All Files (*.*)");
  EXPECT_EQ(FilterListForDialog("Scripts|*.ktf;*.txt||"), "Scripts (*.ktf *.txt)");
  EXPECT_EQ(FilterListForDialog(""), "");
}

TEST(DocumentKinds, NonBlank) {
  EXPECT_EQ(IsNonBlank("  \r\n \n"), 0);
  EXPECT_EQ(IsNonBlank(""), 0);
  EXPECT_EQ(IsNonBlank(nullptr), 0);
  EXPECT_EQ(IsNonBlank(" \r\nx"), 1);
}

}  // namespace
