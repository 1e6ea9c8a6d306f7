/*
 * Drives the Find and Replace windows the way a user does: a frame command opens one, its fields
 * are set, its buttons are clicked, and the result is read from the text view's selection and
 * contents. Match positions are character offsets from the start of the document, where a line end
 * counts as one. Most checks build on the caret left by the press before, so the order of presses
 * within a test matters.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCursor>

#include <vector>

#include "dialog_driver.h"
#include "frame_fixture.h"
#include "frontend/dialogs/dialog_base.h"
#include "frontend/dialogs/find_replace.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/document_windows.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"

namespace {

// Each helper takes the dialog or view it works on, so one test can hold a find window and a
// replace window side by side.
class FindReplace : public FrameTest {
 protected:
  void TearDown() override {
    // The find and replace windows are closed before the base class takes down its part.
    frame().CloseModelessDialogs(0);
    FrameTest::TearDown();
  }
  CTextView* OpenText(const char* text) {
    CTextDoc* doc = OpenNewTextWindow(KIND_MODEL);
    doc->SetText(text);
    CTextView* view = doc->GetView();
    // A fresh cursor on the document stands at offset 0, so searches start from the top. The undo
    // stack is emptied before the modified flag is cleared, which makes the loaded text the clean
    // state: undoing a later edit brings the document back to unmodified.
    view->setTextCursor(QTextCursor(view->document()));
    view->document()->clearUndoRedoStacks();
    view->document()->setModified(false);
    return view;
  }
  // The window a command opened, with its fields set.
  CFindReplaceDlg* Open(int command, const QString& what, const QString& with = QString()) {
    frame().OnCommand(command);
    CFindReplaceDlg* dialog = frame().GetFindReplaceDlg(command == ID_EDIT_REPLACE);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    EXPECT_TRUE(dialog->isVisible());
    Field(dialog, CFindReplaceDlg::kFindWhat)->setText(what);
    // The find window need not have a replacement field; the lookup then gives null and the text
    // is dropped.
    if (QLineEdit* replace = Field(dialog, CFindReplaceDlg::kReplaceWith)) replace->setText(with);
    return dialog;
  }
  // Looks the field up by the object name made from its control id; null when the dialog has no
  // such line edit.
  static QLineEdit* Field(QWidget* dialog, int id) {
    return dialog->findChild<QLineEdit*>(ControlName(id));
  }
  static void Press(QWidget* dialog, int id) {
    dialogdriver::click(dialog, ControlName(id).toLatin1().constData());
  }
  static int SelectionStart(CTextView* view) { return view->textCursor().selectionStart(); }
};

TEST_F(FindReplace, FindNextWrapsOnceFromTheTop) {
  CTextView* view = OpenText("alpha beta\nalpha gamma\n");
  CFindReplaceDlg* find = Open(ID_EDIT_FIND, QStringLiteral("alpha"));
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->IsFindOnly());
  std::vector<int> starts;
  for (int i = 0; i < 3; ++i) {
    Press(find, CFindReplaceDlg::kFindNext);
    starts.push_back(SelectionStart(view));
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("alpha"));
  }
  // "alpha beta" and its line end take 11 characters, so the second match starts at 11. The third
  // press wraps round to 0.
  EXPECT_EQ(starts, (std::vector<int>{0, 11, 0}));
  // Find Next repeats the window's search without it.
  frame().CloseModelessDialogs(0);
  frame().OnCommand(ID_EDIT_REPEAT);
  // The last press left the match at 0 selected, so the repeated search moves on to 11.
  EXPECT_EQ(SelectionStart(view), 11);
  // The pointer is used after the close, so closing must not destroy the dialog at once.
  EXPECT_FALSE(find->isVisible());

  // Up searches from the caret towards the top, then once more from the bottom.
  find = Open(ID_EDIT_FIND, QStringLiteral("alpha"));
  find->findChild<QRadioButton*>(ControlName(CFindReplaceDlg::kUp))->setChecked(true);
  Press(find, CFindReplaceDlg::kFindNext);
  // From the match at 11, Up reaches the one at 0. The next press finds nothing above and wraps to
  // the last match, 11 again.
  EXPECT_EQ(SelectionStart(view), 0);
  Press(find, CFindReplaceDlg::kFindNext);
  EXPECT_EQ(SelectionStart(view), 11);

  // Nothing found: text and selection stay as they were.
  Field(find, CFindReplaceDlg::kFindWhat)->setText(QStringLiteral("delta"));
  Press(find, CFindReplaceDlg::kFindNext);
  EXPECT_EQ(SelectionStart(view), 11);
  EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("alpha"));
  EXPECT_FALSE(view->document()->isModified());
}

// With no search to repeat, the command falls back to opening the find window. Before that the
// getter returns null, so asking for the window does not create it.
TEST_F(FindReplace, FindNextWithoutASearchOpensTheFindWindow) {
  OpenText("alpha");
  EXPECT_EQ(frame().GetFindReplaceDlg(false), nullptr);
  frame().OnCommand(ID_EDIT_REPEAT);
  ASSERT_NE(frame().GetFindReplaceDlg(false), nullptr);
  EXPECT_TRUE(frame().GetFindReplaceDlg(false)->isVisible());
}

TEST_F(FindReplace, MatchCaseAndWholeWord) {
  CTextView* view = OpenText("Cost cost costly");
  struct Case {
    bool matchCase;
    bool wholeWord;
    std::vector<int> starts;  // the matches in order, until the first comes again
  };
  // The words start at 0, 5 and 10. Match case drops "Cost" at 0, and whole word drops "costly" at
  // 10.
  const Case cases[] = {
      {false, false, {0, 5, 10}},
      {true, false, {5, 10}},
      {false, true, {0, 5}},
      {true, true, {5}},
  };
  CFindReplaceDlg* find = Open(ID_EDIT_FIND, QStringLiteral("cost"));
  ASSERT_NE(find, nullptr);
  for (const Case& c : cases) {
    find->findChild<QCheckBox*>(ControlName(CFindReplaceDlg::kMatchCase))->setChecked(c.matchCase);
    find->findChild<QCheckBox*>(ControlName(CFindReplaceDlg::kWholeWord))->setChecked(c.wholeWord);
    // The previous case left a match selected; each case has to start from the top or its first
    // match would differ.
    view->setTextCursor(QTextCursor(view->document()));
    std::vector<int> starts;
    // One press more than there are matches, so the wrap is checked too: for the last case the
    // presses give 5 and 5.
    for (std::size_t i = 0; i <= c.starts.size(); ++i) {
      Press(find, CFindReplaceDlg::kFindNext);
      starts.push_back(SelectionStart(view));
    }
    std::vector<int> expected = c.starts;
    expected.push_back(c.starts.front());
    EXPECT_EQ(starts, expected) << "match case " << c.matchCase << " whole word " << c.wholeWord;
  }
}

TEST_F(FindReplace, ReplaceOneThroughTheEditorsUndo) {
  CTextView* view = OpenText("Cost cost cost");
  CFindReplaceDlg* replace = Open(ID_EDIT_REPLACE, QStringLiteral("cost"), QStringLiteral("price"));
  ASSERT_NE(replace, nullptr);
  EXPECT_FALSE(replace->IsFindOnly());
  replace->findChild<QCheckBox*>(ControlName(CFindReplaceDlg::kMatchCase))->setChecked(true);
  // The first press only finds: the caret holds no match yet.
  Press(replace, CFindReplaceDlg::kReplace);
  EXPECT_EQ(view->toPlainText(), QStringLiteral("Cost cost cost"));
  EXPECT_EQ(SelectionStart(view), 5);
  // Now the selection is a match, so it is replaced. "price" is one letter longer than "cost",
  // which moves the next match from 10 to 11.
  Press(replace, CFindReplaceDlg::kReplace);
  EXPECT_EQ(view->toPlainText(), QStringLiteral("Cost price cost"));
  EXPECT_EQ(SelectionStart(view), 11);  // the next match is selected
  EXPECT_TRUE(view->GetDocument()->IsModified());
  view->undo();
  EXPECT_EQ(view->toPlainText(), QStringLiteral("Cost cost cost"));
  // A selection that is not a match is never replaced.
  QTextCursor other(view->document());
  other.setPosition(0);
  other.setPosition(4, QTextCursor::KeepAnchor);  // "Cost", another case
  view->setTextCursor(other);
  // Match case is still on, so the selected "Cost" does not count as a match and the press leaves
  // the text alone.
  Press(replace, CFindReplaceDlg::kReplace);
  EXPECT_EQ(view->toPlainText(), QStringLiteral("Cost cost cost"));
}

TEST_F(FindReplace, ReplaceAllIsOneUndoStep) {
  CTextView* view = OpenText("x = x + 1;\nxx = x;\n");
  CFindReplaceDlg* replace = Open(ID_EDIT_REPLACE, QStringLiteral("x"), QStringLiteral("(x)"));
  ASSERT_NE(replace, nullptr);
  // Without whole word, both letters of "xx" would be replaced as well.
  replace->findChild<QCheckBox*>(ControlName(CFindReplaceDlg::kWholeWord))->setChecked(true);
  Press(replace, CFindReplaceDlg::kReplaceAll);
  // A replacement holding the searched text is not searched again.
  EXPECT_EQ(view->toPlainText(), QStringLiteral("(x) = (x) + 1;\nxx = (x);\n"));
  EXPECT_TRUE(view->GetDocument()->IsModified());
  view->undo();
  EXPECT_EQ(view->toPlainText(), QStringLiteral("x = x + 1;\nxx = x;\n"));
  // A single undo takes back all three replacements and reaches the clean state set by OpenText.
  EXPECT_FALSE(view->GetDocument()->IsModified());

  // Nothing to replace: the text stays and no undo step is added.
  CFindSettings none;
  none.m_strFind = QStringLiteral("zeta");
  none.m_strReplace = QStringLiteral("eta");
  EXPECT_EQ(ReplaceAllInText(view, none), 0);
  // The undo above emptied the undo side of the stack, so an empty edit step left by the call
  // would show here.
  EXPECT_FALSE(view->document()->isUndoAvailable());
  // An empty replacement removes every match.
  CFindSettings remove;
  remove.m_strFind = QStringLiteral("x");
  // Whole word is off in fresh settings, so the two letters of "xx" count as well: 1 + 1 + 2 + 1 =
  // 5.
  EXPECT_EQ(ReplaceAllInText(view, remove), 5);
  EXPECT_EQ(view->toPlainText(), QStringLiteral(" =  + 1;\n = ;\n"));
}

TEST_F(FindReplace, CloseModelessDialogsClosesBoth) {
  OpenText("alpha");
  frame().OnCommand(ID_EDIT_FIND);
  frame().OnCommand(ID_EDIT_REPLACE);
  CFindReplaceDlg* find = frame().GetFindReplaceDlg(false);
  CFindReplaceDlg* replace = frame().GetFindReplaceDlg(true);
  ASSERT_NE(find, nullptr);
  ASSERT_NE(replace, nullptr);
  EXPECT_NE(find, replace);
  frame().OnCommand(ID_EDIT_FIND);  // one window of each at most
  EXPECT_EQ(frame().GetFindReplaceDlg(false), find);
  EXPECT_TRUE(find->isVisible());
  EXPECT_TRUE(replace->isVisible());
  // The result is a yes or no, not a count: two windows are open here and it is still 1.
  EXPECT_EQ(frame().IsFindReplaceOpen(), 1);
  frame().CloseModelessDialogs(0);
  EXPECT_FALSE(find->isVisible());
  EXPECT_FALSE(replace->isVisible());
  EXPECT_EQ(frame().IsFindReplaceOpen(), 0);
}

TEST_F(FindReplace, CloseAllWithOnlyAFindWindowOpen) {
  EXPECT_FALSE(frame().QueryCommandState(ID_WINDOW_CLOSE_ALL).enabled);
  frame().ShowFindReplace(false);
  EXPECT_EQ(frame().CountChildWindows(), 0);
  // An open find window is enough to enable Close All, even with no child window in the frame.
  EXPECT_TRUE(frame().QueryCommandState(ID_WINDOW_CLOSE_ALL).enabled);
  // With no text window, Find Next has nothing to act on and changes nothing.
  CFindReplaceDlg* find = frame().GetFindReplaceDlg(false);
  Field(find, CFindReplaceDlg::kFindWhat)->setText(QStringLiteral("alpha"));
  Press(find, CFindReplaceDlg::kFindNext);
  frame().OnWindowCloseAll();
  EXPECT_FALSE(find->isVisible());
  EXPECT_FALSE(frame().QueryCommandState(ID_WINDOW_CLOSE_ALL).enabled);
  frame().ShowFindReplace(true);
  EXPECT_TRUE(frame().QueryCommandState(ID_WINDOW_CLOSE_ALL).enabled);
  // Dismissing the dialog itself has to clear the state too, not just closing it through the
  // frame.
  frame().GetFindReplaceDlg(true)->reject();  // its Cancel
  EXPECT_FALSE(frame().QueryCommandState(ID_WINDOW_CLOSE_ALL).enabled);
}

}  // namespace
