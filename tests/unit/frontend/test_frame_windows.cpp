/*
 * Exercises the main frame and its child windows: status bar panes, the single progress display,
 * titles, lookup of the active view, closing rules, command states and the command window's input
 * and output. Most tests open windows through the document functions, act on the frame, then check
 * the window count, pane texts or returned flags. Where a close asks a question, the answer is
 * arranged beforehand, because the message box blocks the call that opens it. The status bar and
 * in-place toolbar tests do without the frame fixture.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressBar>
#include <QTextBlock>
#include <QTextCursor>

#include <cstdlib>
#include <cstring>

#include "dialog_driver.h"
#include "frontend/charts/chart_document.h"
#include "frontend/charts/chart_view.h"
#include "frame_fixture.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/document_windows.h"
#include "frontend/documents/graphic_document.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"
#include "frontend/frame/inplace_frame.h"
#include "frontend/frame/status_bar.h"

namespace {

using FrameWindows = FrameTest;

// While pane 0 is locked, both ways of setting its text are ignored, and the locked text stays
// until the unlock.
TEST(FrameStatusBar, PaneZeroLock) {
  CKESMOStatBar bar;
  bar.SetMessageText(QStringLiteral("Opens a file"));
  EXPECT_EQ(bar.PaneText(0), QStringLiteral("Opens a file"));
  bar.LockPane0Text(QStringLiteral("Reading document..."));
  EXPECT_TRUE(bar.IsPane0Locked());
  bar.SetMessageText(QStringLiteral("Saves the file"));  // a menu prompt stays out
  bar.SetPaneText(0, QStringLiteral("idle text"));
  EXPECT_EQ(bar.PaneText(0), QStringLiteral("Reading document..."));
  // Unlocking shows the text passed in, here an empty one; neither the text from before the lock
  // nor those refused during it come back.
  bar.UnlockPane0Text(QString());
  EXPECT_FALSE(bar.IsPane0Locked());
  EXPECT_EQ(bar.PaneText(0), QString());
  bar.SetMessageText(QStringLiteral("Saves the file"));
  EXPECT_EQ(bar.PaneText(0), QStringLiteral("Saves the file"));
  EXPECT_EQ(CKESMOStatBar::kIndicators[8], 61451);
  bar.SetIndicator(CKESMOStatBar::kSolvePane, true);
  EXPECT_EQ(bar.PaneText(CKESMOStatBar::kSolvePane), QStringLiteral("SOLVE"));
  bar.SetIndicator(CKESMOStatBar::kSolvePane, false);
  EXPECT_EQ(bar.PaneText(CKESMOStatBar::kSolvePane), QString());
}

TEST_F(FrameWindows, OneProgressAtATime) {
  CKESMOStatBar* bar = frame().GetStatusBar();
  ASSERT_EQ(frame().BeginProgress(1000000, QStringLiteral("Generating")), 1);
  // A second start is refused with 0 while one is running, and its text does not replace the first
  // one's.
  EXPECT_EQ(frame().BeginProgress(10, QStringLiteral("Other")), 0);
  EXPECT_EQ(bar->PaneText(0), QStringLiteral("Generating"));
  QProgressBar* control = frame().GetProgressControl();
  ASSERT_NE(control, nullptr);
  // The control counts in scaled units: 1000000 / 16 = 62500.
  EXPECT_EQ(control->maximum(), 62500);
  // Updates are due every 25000 units, a fortieth of the total, so one unit less leaves the bar at
  // 0.
  frame().StepProgress(24999);  // before the first update is due
  EXPECT_EQ(control->value(), 0);
  frame().StepProgress(25000);
  // Steps are given in unscaled units and divided for the control: 25000 / 16 = 1562.
  EXPECT_EQ(control->value(), 25000 / 16);
  frame().EndProgress();
  EXPECT_FALSE(frame().HasProgress());
  EXPECT_FALSE(bar->IsPane0Locked());
  EXPECT_EQ(bar->PaneText(0), QString());
  // A new start succeeds only because EndProgress gave the display free.
  EXPECT_EQ(frame().BeginProgress(10, QStringLiteral("Again")), 1);
  frame().EndProgress();
}

TEST_F(FrameWindows, CaretPane) {
  CTextDoc* doc = OpenNewTextWindow(KIND_MODEL);
  ASSERT_NE(doc, nullptr);
  doc->SetText("MODEL:\r\nMAX = X;\r\nX <= 3;\r\nEND\r\n");
  CTextView* view = doc->GetView();
  view->GoToLine(3);
  frame().UpdateCaretPane();
  EXPECT_EQ(frame().GetStatusBar()->PaneText(CKESMOStatBar::kCaretPane), QStringLiteral("Ln 3, Col 1"));
  QTextCursor c = view->textCursor();
  // One character is selected now; with a selection the pane is blank instead of showing a
  // position.
  c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
  view->setTextCursor(c);
  frame().UpdateCaretPane();
  EXPECT_EQ(frame().GetStatusBar()->PaneText(CKESMOStatBar::kCaretPane), QString());
}

TEST_F(FrameWindows, TitlesAndActiveView) {
  CTextDoc* model = OpenNewTextWindow(KIND_TEXT_MODEL);
  ASSERT_NE(model, nullptr);
  model->SetDisplayName("plan.ksm");
  model->UpdateTitle();
  EXPECT_EQ(model->GetFrame()->windowTitle(), QStringLiteral("Kesmo Model (Text Only) - plan.ksm"));
  // Starts at -1 so that a 0 can only have been written by the call.
  int notText = -1;
  EXPECT_EQ(GetActiveTextView(&notText), model->GetView());
  EXPECT_EQ(notText, 0);
  EXPECT_EQ(GetActiveTextDoc(&notText), model);

  CTextDoc* command = OpenNewTextWindow(KIND_COMMAND);
  // A command window's title is not built from a kind and a file name as the model's is: "Command"
  // gives "Command Window".
  command->SetTitle("Command");
  command->UpdateTitle();
  EXPECT_EQ(command->GetFrame()->windowTitle(), QStringLiteral("Command Window"));

  CGraphicDoc* picture = OpenNewGraphicWindow(KIND_MATRIX_PICTURE);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetFrame()->windowTitle(), QStringLiteral("Kesmo Matrix Picture"));
  // With a picture active the call still returns a view, not null. The flag of 1 is what tells the
  // caller that it must not be used as a text view.
  QWidget* view = GetActiveTextView(&notText);
  EXPECT_EQ(view, picture->GetView());
  EXPECT_EQ(notText, 1);
  EXPECT_EQ(frame().CountChildWindows(), 3);

  // A chart window on top: its chart view, not a text view.
  auto* chartFrame = new QMdiSubWindow;
  auto* chart = new CChartDirDoc(chartFrame);
  auto* chartView = new CChartView(chart);
  chartFrame->setWidget(chartView);
  // The sub-window was made without a parent; adding it to the area gives it one.
  frame().MdiArea()->addSubWindow(chartFrame);
  chartFrame->show();
  frame().MdiArea()->setActiveSubWindow(chartFrame);
  EXPECT_EQ(GetActiveTextView(&notText), chartView);
  EXPECT_EQ(notText, 1);
  // Unlike GetActiveTextView, this lookup gives null when the active window holds no text.
  EXPECT_EQ(GetActiveTextDocument(), nullptr);
}

TEST_F(FrameWindows, CloseRules) {
  CTextDoc* command = OpenNewTextWindow(KIND_COMMAND);
  command->SetText(": GO\r\n");
  // The flag is set so that the close would have something to ask about.
  command->SetModifiedFlag(true);
  // The command window closes without asking.
  EXPECT_TRUE(command->GetFrame()->close());
  settle();
  EXPECT_EQ(frame().CountChildWindows(), 0);

  CTextDoc* model = OpenNewTextWindow(KIND_MODEL);
  model->SetText("MAX = X;");
  model->SetModifiedFlag(true);
  QMdiSubWindow* window = model->GetFrame();
  // The answer has to be arranged before close(), which does not return until the box is
  // dismissed. Cancel keeps the window and makes close() return false; No, further down, discards
  // the text and lets it close.
  dialogdriver::whenModal([](QWidget* box) {
    static_cast<QMessageBox*>(box)->button(QMessageBox::Cancel)->click();
  });
  EXPECT_FALSE(window->close());
  settle();
  EXPECT_EQ(frame().CountChildWindows(), 1);
  dialogdriver::whenModal([](QWidget* box) {
    static_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
  });
  EXPECT_TRUE(window->close());
  settle();
  EXPECT_EQ(frame().CountChildWindows(), 0);
}

TEST_F(FrameWindows, FrameWithoutDocumentStaysOpen) {
  auto* lonely = new CChildFrame;
  frame().MdiArea()->addSubWindow(lonely);
  lonely->show();
  EXPECT_FALSE(lonely->close());
  EXPECT_EQ(frame().CountChildWindows(), 1);
  // This window refuses to close without a document, so the test deletes it; the destructor does
  // not ask.
  delete lonely;
}

TEST_F(FrameWindows, PictureClosesWhenNotDrawing) {
  CGraphicDoc* picture = OpenNewGraphicWindow(KIND_MATRIX_PICTURE);
  picture->SetPicture({"X X", " XX"});
  // With no drawing under way, nothing holds the picture window back from closing.
  EXPECT_EQ(picture->GetView()->DrawingCount(), 0);
  EXPECT_TRUE(picture->GetFrame()->close());
}

TEST_F(FrameWindows, CloseAllAndCloseOthers) {
  for (int i = 0; i < 3; ++i) OpenNewTextWindow(KIND_DATA);
  CTextDoc* keep = OpenNewTextWindow(KIND_MODEL);
  for (int i = 0; i < 2; ++i) OpenNewTextWindow(KIND_SCRIPT);
  // The active window is the one that is spared. Two script windows were opened after this one, so
  // it has to be activated again first.
  frame().MdiArea()->setActiveSubWindow(keep->GetFrame());
  frame().CloseOtherWindows();
  settle();
  ASSERT_EQ(frame().CountChildWindows(), 1);
  EXPECT_EQ(frame().GetActiveChild(), keep->GetFrame());

  OpenNewTextWindow(KIND_DATA);
  CTextDoc* modified = OpenNewTextWindow(KIND_MODEL);
  modified->SetText("MIN = X;");
  modified->SetModifiedFlag(true);
  // Cancel in the save question stops at that window.
  dialogdriver::whenModal([](QWidget* box) {
    static_cast<QMessageBox*>(box)->button(QMessageBox::Cancel)->click();
  });
  frame().OnWindowCloseAll();
  settle();
  // The kept model, the data window and the modified model are all still there after Cancel.
  EXPECT_EQ(frame().CountChildWindows(), 3);
  // With the flag cleared no question comes up; no answer is arranged for this second round.
  modified->SetModifiedFlag(false);
  frame().OnWindowCloseAll();
  settle();
  EXPECT_EQ(frame().CountChildWindows(), 0);
}

TEST_F(FrameWindows, CommandStates) {
  EXPECT_FALSE(frame().QueryCommandState(ID_WINDOW_CLOSE_ALL).enabled);
  EXPECT_FALSE(frame().QueryCommandState(ID_SOLVE).enabled);
  CTextDoc* model = OpenNewTextWindow(KIND_MODEL);
  EXPECT_TRUE(frame().QueryCommandState(ID_WINDOW_CLOSE_ALL).enabled);
  EXPECT_FALSE(frame().QueryCommandState(ID_SOLVE).enabled);  // no text yet
  // Going to a line needs text in the window, just as solving does.
  EXPECT_FALSE(frame().QueryCommandState(ID_EDIT_GOTO_LINE).enabled);
  model->SetText("MAX = X;");
  EXPECT_TRUE(frame().QueryCommandState(ID_SOLVE).enabled);
  EXPECT_TRUE(frame().QueryCommandState(ID_EDIT_GOTO_LINE).enabled);
  EXPECT_EQ(frame().CanRunModelCommand(), 1);
  // One window is open, so there is no previous one to go to; the data window opened next enables
  // the command.
  EXPECT_FALSE(frame().QueryCommandState(ID_WINDOW_PREVIOUS).enabled);
  OpenNewTextWindow(KIND_DATA);
  EXPECT_TRUE(frame().QueryCommandState(ID_WINDOW_PREVIOUS).enabled);
  EXPECT_EQ(frame().CanRunModelCommand(), 0);  // a data window is active
  // Passes when the command is unknown or when it is known but disabled; only known and enabled
  // together fail.
  EXPECT_FALSE(frame().QueryCommandState(40029).known && frame().QueryCommandState(40029).enabled);
}

TEST_F(FrameWindows, LoneBlankWindowGivesWay) {
  CTextDoc* blank = OpenNewTextWindow(KIND_MODEL);
  // The guarded pointer turns null if the window is deleted, so the check below can accept either
  // a deleted or a hidden window.
  QPointer<QMdiSubWindow> window = blank->GetFrame();
  frame().CloseEmptyUntitledWindow();
  settle();
  EXPECT_TRUE(window.isNull() || !window->isVisible());
  EXPECT_EQ(frame().CountChildWindows(), 0);
  CTextDoc* text = OpenNewTextWindow(KIND_MODEL);
  text->SetText("x");
  frame().CloseEmptyUntitledWindow();  // not empty: it stays
  EXPECT_EQ(frame().CountChildWindows(), 1);
  // Moved away first, so that the position (0, 0) can only come from MoveLoneWindowTopLeft.
  text->GetFrame()->move(120, 80);
  frame().MoveLoneWindowTopLeft();
  EXPECT_EQ(text->GetFrame()->pos(), QPoint(0, 0));
}

TEST_F(FrameWindows, EnterInTheCommandWindowMakesThePendingLine) {
  CTextDoc* command = OpenNewTextWindow(KIND_COMMAND);
  command->SetText(": ");
  CTextView* view = command->GetView();
  QTextCursor end(view->document());
  end.movePosition(QTextCursor::End);
  // The text is inserted at the caret, which must stand behind the ": " prompt for the line to
  // read as typed.
  view->setTextCursor(end);
  view->insertPlainText(QStringLiteral("SET ECHOIN 1"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  // The key goes straight to the view, so the test does not depend on which window has the focus.
  QApplication::sendEvent(view, &enter);
  EXPECT_EQ(view->IsLinePending(), 1);
  char line[800];
  int length = -1;
  CTextView::GetPendingInputLine(view, line, &length);
  // The pending line is the whole line, prompt included. Taking it clears the pending state, so
  // the second call gives length 0.
  EXPECT_EQ(std::string(line, static_cast<std::size_t>(length)), ": SET ECHOIN 1");
  EXPECT_EQ(view->IsLinePending(), 0);
  CTextView::GetPendingInputLine(view, line, &length);
  EXPECT_EQ(length, 0);
}

TEST_F(FrameWindows, ScriptLinesThenTheScriptIsFreed) {
  const char script[] = "SET TERSEO 1\r\nGO\r\nQUIT\r\n";
  // The script is handed over through two globals: the start of the buffer and the read position.
  // The size includes the NUL that ends the script.
  g_pScriptBuffer = static_cast<char*>(std::malloc(sizeof script));
  std::memcpy(g_pScriptBuffer, script, sizeof script);
  g_pScriptReadPos = g_pScriptBuffer;
  char line[800];
  int length = -1;
  const char* expected[] = {"SET TERSEO 1", "GO", "QUIT"};
  for (const char* e : expected) {
    // The buffer must last until the final line is taken; only the call that returns "QUIT" may
    // clear the globals.
    ASSERT_NE(g_pScriptBuffer, nullptr);
    // Lines come from the script while there is one, so no view is needed. With the script used
    // up, the same call gives length 0.
    CTextView::GetPendingInputLine(nullptr, line, &length);
    EXPECT_EQ(std::string(line, static_cast<std::size_t>(length)), e);
  }
  EXPECT_EQ(g_pScriptBuffer, nullptr);
  EXPECT_EQ(g_pScriptReadPos, nullptr);
  CTextView::GetPendingInputLine(nullptr, line, &length);
  EXPECT_EQ(length, 0);
}

TEST_F(FrameWindows, OutputKeepsTheWindowShort) {
  CTextDoc* command = OpenNewTextWindow(KIND_COMMAND);
  std::string lines;
  for (int i = 1; i <= 900; ++i) lines += "line " + std::to_string(i) + "\r\n";
  command->GetView()->AppendOutputText(lines.c_str());
  // Above 800 lines the 400 first go (the limits' defaults without an engine).
  QTextDocument* text = command->GetView()->document();
  EXPECT_EQ(text->blockCount(), 501);
  EXPECT_EQ(text->firstBlock().text(), QStringLiteral("line 401"));
}

TEST(FrameInPlace, ToolbarInTheContainersFrame) {
  QMainWindow container;
  CInPlaceFrame frame;
  EXPECT_EQ(frame.OnCreate(), 0);
  ASSERT_TRUE(frame.OnCreateControlBars(&container, nullptr));
  QList<QAction*> actions = frame.GetToolBar()->actions();
  std::vector<int> ids;
  // A separator carries no command, so it is entered as 0 to match its place in the command list.
  // The 16 entries therefore include the separators.
  for (QAction* a : actions) ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
  EXPECT_EQ(ids, CInPlaceFrame::ToolbarCommands());
  EXPECT_EQ(ids.size(), 16u);
  // Without a container window there is nowhere to put the toolbar, and the call reports failure.
  EXPECT_FALSE(frame.OnCreateControlBars(nullptr, nullptr));
}

}  // namespace
