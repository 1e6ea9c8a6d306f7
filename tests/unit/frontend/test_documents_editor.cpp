// The editor's small rules: script comment lines, the colouring of new and pasted text,
// and the extension Save As gives a file name.
#include <gtest/gtest.h>

#include <QApplication>

#include <string>
#include <vector>

#include "frame_fixture.h"
#include "frontend/app/file_type_rule.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/document_windows.h"
#include "frontend/documents/syntax_colouring.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"

namespace {

// Stands in for the real keyword table with a short list. It compares the word as it is, without
// upper-casing it, so the scripts in these tests write their keywords in capitals.
int keywordIfUpper(std::string& word) {
  for (const char* k : {"MODEL", "END", "GO", "MAX", "SOLU", "SETS", "TAKE"})
    if (word == k) return 1;
  return 0;
}

// The keywords of each line of a script, in order.
std::vector<std::vector<std::string>> scriptKeywords(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> out;
  // The state returned for one line is the input for the next, so the lines must be scanned in
  // order; that is how a comment or an open model carries over.
  int state = kScanCode;
  for (const std::string& line : lines) {
    // A fresh list for each line keeps its words apart. A line without keywords still adds an
    // empty entry, so the results match the script line by line.
    std::vector<WordSpan> spans;
    state = ScanScriptLine(line, state, keywordIfUpper, spans);
    std::vector<std::string> words;
    for (const WordSpan& s : spans) words.push_back(line.substr(s.start, s.length));
    out.push_back(words);
  }
  return out;
}

}  // namespace

// The first line has a comment mark and no semicolon. If the comment ran on, TAKE on the next line
// would be lost. After MODEL: the comment closes at its semicolon, and MAX on the following line
// is found.
TEST(ScriptColouring, ACommentLineEndsWithItsLine) {
  const auto words = scriptKeywords({"! solve the plan, then report", "TAKE data", "MODEL:",
                                     "! a model comment ends at its semicolon;", "MAX = X;", "END", "GO", "SOLU"});
  const std::vector<std::vector<std::string>> expected = {
      {}, {"TAKE"}, {"MODEL"}, {}, {"MAX"}, {"END"}, {"GO"}, {"SOLU"}};
  EXPECT_EQ(words, expected);
}

// The comment opened on the second line lasts until the semicolon on the third, so the first MAX
// there is skipped and the single one expected is the MAX after it.
TEST(ScriptColouring, InsideTheModelACommentRunsToItsSemicolon) {
  const auto words = scriptKeywords({"MODEL:", "! two lines", "MAX ; MAX = X;", "END", "GO"});
  const std::vector<std::vector<std::string>> expected = {{"MODEL"}, {}, {"MAX"}, {"END"}, {"GO"}};
  EXPECT_EQ(words, expected);
}

// The index counts from 1. All Files, as well as an index of 0 or 9 outside the list, adds
// nothing, and a name that has an extension keeps it. The dot in the folder a.b does not count as
// one.
TEST(SaveAsName, TakesTheChosenTypesExtension) {
  const std::string filter = "Kesmo Text Models (*.ksm)|*.ksm|Kesmo Models (*.km4)|*.km4|All Files (*.*)|*.*||";
  const struct {
    int index;
    const char* name;
    const char* saved;
  } cases[] = {
      {1, "/tmp/plan", "/tmp/plan.ksm"},      {2, "/tmp/plan", "/tmp/plan.km4"},
      {3, "/tmp/plan", "/tmp/plan"},          {1, "/tmp/plan.txt", "/tmp/plan.txt"},
      {1, "/tmp/a.b/plan", "/tmp/a.b/plan.ksm"}, {0, "/tmp/plan", "/tmp/plan"},
      {9, "/tmp/plan", "/tmp/plan"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileNameWithFilterExtension(filter, c.index, c.name), c.saved) << c.index << c.name;
}

using EditorWindows = FrameTest;

TEST_F(EditorWindows, NewAndPastedModelTextIsColoured) {
  CTextDoc* doc = OpenNewTextWindow(KIND_MODEL);
  ASSERT_NE(doc, nullptr);
  CTextView* view = doc->GetView();
  // An empty new window has nothing to colour, so the 1 seen after the insert comes from the
  // inserted text.
  EXPECT_EQ(view->IsRecolorPending(), 0);
  view->insertPlainText(QStringLiteral("MAX = X;"));
  EXPECT_EQ(view->IsRecolorPending(), 1);
  // Not the command window's output.
  CTextDoc* command = OpenNewTextWindow(KIND_COMMAND);
  // The text contains MAX, a keyword, so it is the kind of window and not the wording that keeps
  // output from being queued.
  command->GetView()->AppendOutputText("MAX = 1\r\n");
  EXPECT_EQ(command->GetView()->IsRecolorPending(), 0);
  settle();
}
