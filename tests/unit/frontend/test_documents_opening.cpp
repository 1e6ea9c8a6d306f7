/*
 * Opens files through the application object in a real main frame and checks which window results.
 * Files in the MPS and LP formats are imported through the engine and become unsaved model
 * windows; others are loaded as text with the kind of their extension. Blank start-up windows are
 * replaced, and a failed open must leave the windows as they were. The last test scans lines for
 * keywords without a frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <QDialog>

#include "dialog_driver.h"
#include "dialogs_engine.h"
#include "frame_fixture.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/document_windows.h"
#include "frontend/documents/keyword_table.h"
#include "frontend/documents/syntax_colouring.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"
#include "frontend/frame/status_bar.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/solver_environment.h"

namespace {

// Minimize X + 2Y subject to X + Y >= 3; the row name NEED is what the import test looks for in
// the model text.
constexpr const char* kMps =
    "NAME          TWO\n"
    "ROWS\n"
    " N  COST\n"
    " G  NEED\n"
    "COLUMNS\n"
    "    X         COST           1.0   NEED           1.0\n"
    "    Y         COST           2.0   NEED           1.0\n"
    "RHS\n"
    "    RHS       NEED           3.0\n"
    "ENDATA\n";

class DocumentOpening : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // An import can leave a solver model behind. It is deleted first, while the engine's state is
    // still whole, and just when a handle is set.
    if (engine_.state()->ZSMODELHANDLE != 0) ZSDELETEMODEL(&engine_.state()->ZSMODELHANDLE);
    DELETEZUMRA(engine_.state());
    std::filesystem::remove_all(dir_);
    FrameTest::TearDown();
  }
  std::string file(const std::string& name, const std::string& text) {
    std::string path = (dir_ / name).string();
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is returned. Binary mode keeps \r\n as written.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  CTextDoc* active() { return GetActiveTextDocument(); }

  // Declared before app_, so the engine is built first and destroyed after it.
  DialogsEngine engine_;
  CKESMOApp app_;
  // The process number keeps test programs running at the same time out of each other's folder.
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("kesmo_open_" + std::to_string(::getpid()));
};

TEST_F(DocumentOpening, CapitalMpsAndLpImportAsModelWindows) {
  CTextDoc* blank = OpenNewTextWindow(KIND_MODEL);  // the start-up window gives way
  (void)blank;
  CTextDoc* doc = app_.OpenDocumentFile(file("two.MPS", kMps).c_str());
  settle();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(frame().CountChildWindows(), 1);
  EXPECT_EQ(doc->DocumentKind(), KIND_MODEL);
  EXPECT_EQ(doc->GetDisplayName(), "two");
  // The text was generated, not loaded, so the window has a name but no path and counts as
  // modified; a plain save cannot then write model text over the MPS file.
  EXPECT_TRUE(doc->GetPathName().empty());
  EXPECT_TRUE(doc->IsModified());
  EXPECT_NE(doc->GetText().find("[NEED] X + Y >= 3;"), std::string::npos) << doc->GetText();

  CTextDoc* lp = app_.OpenDocumentFile(
      file("small.lp", "Minimize\n obj: x + y\nSubject To\n c1: x + y >= 2\nEnd\n").c_str());
  settle();
  ASSERT_NE(lp, nullptr);
  // The first import is modified and so is not blank; the second one has to open beside it instead
  // of replacing it.
  EXPECT_NE(lp, doc);
  EXPECT_EQ(lp->GetDisplayName(), "small");
  EXPECT_EQ(frame().CountChildWindows(), 2);
}

TEST_F(DocumentOpening, AFailedImportOpensNoWindow) {
  CTextDoc* data = OpenNewTextWindow(KIND_DATA);
  data->SetText("keep me");
  // The section name COLUMS is misspelled, which makes the import fail. The window opened above
  // holds text, so it must neither be replaced nor closed.
  CTextDoc* doc = app_.OpenDocumentFile(file("bad.mps", "NAME X\nROWS\n N  COST\nCOLUMS\nENDATA\n").c_str());
  EXPECT_EQ(doc, data);  // whatever text window is active
  EXPECT_EQ(frame().CountChildWindows(), 1);
}

TEST_F(DocumentOpening, BusyEngineRefusesAnImport) {
  app_.m_nBusy = 1;
  // The refusal is shown in a message box that blocks OpenDocumentFile, so its handler is queued
  // before the call.
  dialogdriver::whenModal([](QWidget* box) { static_cast<QDialog*>(box)->reject(); });
  EXPECT_EQ(app_.OpenDocumentFile(file("two.mps", kMps).c_str()), nullptr);
  EXPECT_EQ(frame().CountChildWindows(), 0);
  app_.m_nBusy = 0;
}

TEST_F(DocumentOpening, PlainFilesOpenAsTextWithTheirKind) {
  OpenNewTextWindow(KIND_MODEL);  // blank, replaced
  // Each line carries a number and a bracket in front, as in a listing. Loading strips them but
  // keeps the blank that belongs to MAX = X and the \r\n endings, and the change does not mark the
  // document as modified.
  std::string path = file("plan.Ksm", "  1]MODEL:\r\n  2] MAX = X;\r\n  3]END\r\n");
  CTextDoc* doc = app_.OpenDocumentFile(path.c_str());
  settle();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(frame().CountChildWindows(), 1);
  EXPECT_EQ(doc->DocumentKind(), KIND_TEXT_MODEL);
  EXPECT_EQ(doc->GetText(), "MODEL:\r\n MAX = X;\r\nEND\r\n");
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->GetPathName(), std::filesystem::absolute(path).string());
  EXPECT_EQ(doc->GetFrame()->windowTitle(), QStringLiteral("Kesmo Model (Text Only) - plan.Ksm"));
  EXPECT_EQ(doc->GetView()->IsRecolorPending(), 1);
  // The status bar's first pane must be unlocked again once the load is over, or later messages
  // could not use it.
  EXPECT_FALSE(frame().GetStatusBar()->IsPane0Locked());

  CTextDoc* other = app_.OpenDocumentFile(file("notes.txt", "a\nb\n").c_str());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->DocumentKind(), KIND_NONE);
  EXPECT_EQ(frame().CountChildWindows(), 2);  // the first window had a file: it stays
}

TEST_F(DocumentOpening, MissingFileOrAFolderOpensNothing) {
  // A folder exists but cannot be read as a file, so it needs the same refusal as a missing path:
  // a message, no window and an unlocked status pane.
  for (const std::filesystem::path& path : {dir_ / "none.ksm", dir_}) {
    dialogdriver::whenModal([](QWidget* box) { static_cast<QDialog*>(box)->reject(); });
    EXPECT_EQ(app_.OpenDocumentFile(path.string().c_str()), nullptr) << path;
    EXPECT_EQ(frame().CountChildWindows(), 0);
    EXPECT_FALSE(frame().GetStatusBar()->IsPane0Locked());
  }
}

// The scanner gets the real table here. In the first line min and end are inside the comment, and
// its semicolon brings the scan back to code, so data at 32 is found.
TEST(DocumentColouring, KeywordsOutsideCommentsAndQuotes) {
  KeywordTable table;
  ASSERT_EQ(table.Build(), 1);
  KeywordTest test = [&](std::string& w) { return table.IsKeyword(w); };
  std::vector<WordSpan> spans;
  int state = ScanKeywordSpans("max = @sum(s: x) ! min and end; data", kScanCode, test, spans);
  EXPECT_EQ(state, kScanCode);
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0].start, 0);   // max
  EXPECT_EQ(spans[1].start, 6);   // @sum
  EXPECT_EQ(spans[1].length, 4);
  EXPECT_EQ(spans[2].start, 32);  // data, after the comment
  // The spans are cleared by hand before a scan that expects none, so that earlier finds are not
  // counted.
  spans.clear();
  state = ScanKeywordSpans("x = 'END' + \"MIN\"; ! runs on", kScanCode, test, spans);
  EXPECT_TRUE(spans.empty());
  EXPECT_EQ(state, kScanComment);
  // Starts in the comment state left by the line before: END is still comment, the semicolon
  // closes it, and SETS at 11 is the one keyword.
  state = ScanKeywordSpans("still END; SETS", state, test, spans);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].start, 11);
}

}  // namespace
