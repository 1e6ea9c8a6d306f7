/*
 * Searches and replaces in a plain text editor, and drives those operations from a window that is
 * built as either Find or Replace. Each button first copies the controls into the shared settings,
 * then asks m_target for the editor to work on, and then calls one of the three free functions.
 * Those functions depend only on the editor and settings they are given, so they also work without
 * the window. The window keeps a pointer to the settings, which must outlive it.
 */
#include "frontend/dialogs/find_replace.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <utility>

#include "frontend/dialogs/dialog_base.h"

namespace {

// The direction is a separate argument because some callers search down whatever m_bDown says.
QTextDocument::FindFlags findFlags(const CFindSettings& s, bool down) {
  QTextDocument::FindFlags flags;
  if (s.m_bMatchCase) flags |= QTextDocument::FindCaseSensitively;
  if (s.m_bWholeWord) flags |= QTextDocument::FindWholeWords;
  if (!down) flags |= QTextDocument::FindBackward;
  return flags;
}

// Whether the selection is exactly a match, so that Replace never replaces other text.
bool selectionIsMatch(QTextDocument* doc, const QTextCursor& selection, const CFindSettings& s) {
  if (!selection.hasSelection()) return false;
  // Searches down from the start of the selection and compares both ends. With "foo" as the search
  // text and "food" selected, the match ends one character early, so the selection is not taken as
  // a match.
  QTextCursor from(doc);
  from.setPosition(selection.selectionStart());
  QTextCursor match = doc->find(s.m_strFind, from, findFlags(s, true));
  return !match.isNull() && match.selectionStart() == selection.selectionStart() &&
         match.selectionEnd() == selection.selectionEnd();
}

}  // namespace

bool FindInText(QPlainTextEdit* edit, const CFindSettings& settings) {
  // Nothing to search or search for: returns false without the beep that marks a failed search.
  if (!edit || settings.m_strFind.isEmpty()) return false;
  QTextDocument* doc = edit->document();
  QTextDocument::FindFlags flags = findFlags(settings, settings.m_bDown);
  // Qt starts past a cursor's selection in the search direction, so repeated calls step from match
  // to match instead of finding the same one.
  QTextCursor found = doc->find(settings.m_strFind, edit->textCursor(), flags);
  if (found.isNull()) {
    // From the other end once more before giving up.
    QTextCursor restart(doc);
    // A new cursor stands at the start of the document, which suits a downward search; an upward
    // one has to begin at the end. If the selected match is the only one, this second pass finds
    // it again.
    if (!settings.m_bDown) restart.movePosition(QTextCursor::End);
    found = doc->find(settings.m_strFind, restart, flags);
  }
  if (found.isNull()) {
    QApplication::beep();
    return false;
  }
  edit->setTextCursor(found);
  return true;
}

// Replaces the selection if it is a match, then selects the next one, so the first call on
// unselected text only finds. The result tells whether a next match was found, not whether
// anything was replaced.
bool ReplaceInText(QPlainTextEdit* edit, const CFindSettings& settings) {
  if (!edit || settings.m_strFind.isEmpty()) return false;
  CFindSettings forward = settings;
  forward.m_bDown = true;
  QTextCursor selection = edit->textCursor();
  // A read-only editor skips the replacement but still moves to the next match.
  if (!edit->isReadOnly() && selectionIsMatch(edit->document(), selection, settings)) {
    selection.insertText(settings.m_strReplace);
    // textCursor() returned a copy, so the editor must be given the new position. It lies after
    // the inserted text, and the search below starts from there.
    edit->setTextCursor(selection);
  }
  return FindInText(edit, forward);
}

int ReplaceAllInText(QPlainTextEdit* edit, const CFindSettings& settings) {
  if (!edit || edit->isReadOnly() || settings.m_strFind.isEmpty()) return 0;
  QTextDocument* doc = edit->document();
  QTextDocument::FindFlags flags = findFlags(settings, true);
  int count = 0;
  QTextCursor writer(doc);
  // Groups all replacements into one undo step.
  writer.beginEditBlock();
  // Each search starts after the text just put in, so a replacement is never searched again.
  for (QTextCursor from(doc);;) {
    QTextCursor match = doc->find(settings.m_strFind, from, flags);
    if (match.isNull()) break;
    // Setting the start and then the end with KeepAnchor selects the match, and insertText
    // overwrites that selection.
    writer.setPosition(match.selectionStart());
    writer.setPosition(match.selectionEnd(), QTextCursor::KeepAnchor);
    writer.insertText(settings.m_strReplace);
    // The writer now stands behind the inserted text. Replacing "a" by "aa" in "aaa" therefore
    // ends after three rounds with "aaaaaa" rather than running on.
    from = writer;
    ++count;
  }
  writer.endEditBlock();
  // After a replacement the editor's cursor goes behind the last one; with no match it stays where
  // it was.
  if (count > 0)
    edit->setTextCursor(writer);
  else
    QApplication::beep();
  return count;
}

// findOnly decides which controls exist: the direction group for Find, the replacement field and
// its two buttons for Replace. Later methods test those pointers before using them.
CFindReplaceDlg::CFindReplaceDlg(bool findOnly, CFindSettings* settings,
                                 std::function<QPlainTextEdit*()> target, QWidget* owner)
    : QDialog(owner), m_bFindOnly(findOnly), m_pSettings(settings), m_target(std::move(target)) {
  setObjectName(findOnly ? QStringLiteral("findDialog") : QStringLiteral("replaceDialog"));
  setWindowTitle(findOnly ? QStringLiteral("Find") : QStringLiteral("Replace"));
  // Not modal, so the user can edit the text between searches.
  setModal(false);
  auto* top = new QHBoxLayout(this);
  auto* fields = new QVBoxLayout;
  auto* grid = new QGridLayout;
  auto addEdit = [&](int row, int id, const char* label) {
    auto* edit = new QLineEdit;
    edit->setObjectName(ControlName(id));
    auto* text = new QLabel(QString::fromLatin1(label));
    // The buddy lets the label's shortcut move the focus to its field. The label uses N because F
    // belongs to Find Next.
    text->setBuddy(edit);
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
  };
  m_findEdit = addEdit(0, kFindWhat, "Fi&nd what:");
  if (!findOnly) m_replaceEdit = addEdit(1, kReplaceWith, "Re&place with:");
  fields->addLayout(grid);
  auto* options = new QHBoxLayout;
  auto* checks = new QVBoxLayout;
  m_wholeWord = new QCheckBox(QStringLiteral("Match &whole word only"));
  m_wholeWord->setObjectName(ControlName(kWholeWord));
  m_matchCase = new QCheckBox(QStringLiteral("Match &case"));
  m_matchCase->setObjectName(ControlName(kMatchCase));
  checks->addWidget(m_wholeWord);
  checks->addWidget(m_matchCase);
  options->addLayout(checks);
  if (findOnly) {
    auto* direction = new QGroupBox(QStringLiteral("Direction"));
    auto* row = new QHBoxLayout(direction);
    m_up = new QRadioButton(QStringLiteral("&Up"));
    m_up->setObjectName(ControlName(kUp));
    m_down = new QRadioButton(QStringLiteral("&Down"));
    m_down->setObjectName(ControlName(kDown));
    row->addWidget(m_up);
    row->addWidget(m_down);
    options->addWidget(direction);
  }
  fields->addLayout(options);
  fields->addStretch();
  top->addLayout(fields, 1);

  auto* buttons = new QVBoxLayout;
  QPushButton* findNext = AddButton(buttons, kFindNext, QStringLiteral("&Find Next"), true);
  connect(findNext, &QPushButton::clicked, this, &CFindReplaceDlg::OnFindNext);
  m_findButton = findNext;
  if (!findOnly) {
    QPushButton* replace = AddButton(buttons, kReplace, QStringLiteral("&Replace"));
    connect(replace, &QPushButton::clicked, this, &CFindReplaceDlg::OnReplace);
    QPushButton* all = AddButton(buttons, kReplaceAll, QStringLiteral("Replace &All"));
    connect(all, &QPushButton::clicked, this, &CFindReplaceDlg::OnReplaceAll);
    m_replaceButton = replace;
    m_replaceAllButton = all;
  }
  connect(AddButton(buttons, kCancel, QStringLiteral("Cancel")), &QPushButton::clicked, this,
          &CFindReplaceDlg::reject);
  buttons->addStretch();
  top->addLayout(buttons);
  // Keeps the buttons disabled while the search field is empty.
  connect(m_findEdit, &QLineEdit::textChanged, this, &CFindReplaceDlg::UpdateButtons);
}

void CFindReplaceDlg::ShowFor(QPlainTextEdit* edit) {
  QString what = m_pSettings->m_strFind;
  if (edit) {
    // A selection within one line is what the user wants to look for.
    QString selected = edit->textCursor().selectedText();
    // selectedText marks a line break with the paragraph separator, so a selection over several
    // lines is passed over and the last search text is kept.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) what = selected;
  }
  m_findEdit->setText(what);
  if (m_replaceEdit) m_replaceEdit->setText(m_pSettings->m_strReplace);
  m_wholeWord->setChecked(m_pSettings->m_bWholeWord);
  m_matchCase->setChecked(m_pSettings->m_bMatchCase);
  if (m_down) {
    m_down->setChecked(m_pSettings->m_bDown);
    m_up->setChecked(!m_pSettings->m_bDown);
  }
  // Needed even though textChanged is connected: setText sends no signal when the text stays the
  // same, as when an empty field is set to empty.
  UpdateButtons();
  show();
  // The window may already be open behind another one, where show alone would not bring it
  // forward.
  raise();
  activateWindow();
  m_findEdit->selectAll();
  m_findEdit->setFocus();
}

// Controls this window lacks leave their settings alone, so Find keeps the stored replacement and
// Replace keeps the stored direction. The settings are stored even if the search text is empty and
// the result is false.
bool CFindReplaceDlg::TakeSettings() {
  m_pSettings->m_strFind = m_findEdit->text();
  if (m_replaceEdit) m_pSettings->m_strReplace = m_replaceEdit->text();
  m_pSettings->m_bWholeWord = m_wholeWord->isChecked();
  m_pSettings->m_bMatchCase = m_matchCase->isChecked();
  if (m_down) m_pSettings->m_bDown = m_down->isChecked();
  return !m_pSettings->m_strFind.isEmpty();
}

QPlainTextEdit* CFindReplaceDlg::TakeSettingsAndTarget() {
  if (!TakeSettings()) return nullptr;
  // The editor is asked for on each press, so the search follows whichever one m_target names at
  // that moment. Only a missing editor beeps; empty search text returns null silently.
  QPlainTextEdit* edit = m_target ? m_target() : nullptr;
  if (!edit) QApplication::beep();
  return edit;
}

void CFindReplaceDlg::UpdateButtons() {
  bool any = !m_findEdit->text().isEmpty();
  // The Find window has no replace buttons, hence the null test.
  for (QWidget* b : {m_findButton, m_replaceButton, m_replaceAllButton})
    if (b) b->setEnabled(any);
}

void CFindReplaceDlg::OnFindNext() {
  QPlainTextEdit* edit = TakeSettingsAndTarget();
  if (!edit) return;
  // Works on a copy, so that forcing the direction down does not overwrite the stored choice.
  CFindSettings search = *m_pSettings;
  // The Replace window always searches down.
  if (!m_bFindOnly) search.m_bDown = true;
  FindInText(edit, search);
}

void CFindReplaceDlg::OnReplace() {
  QPlainTextEdit* edit = TakeSettingsAndTarget();
  if (!edit) return;
  // The settings can go in unchanged, since ReplaceInText forces the downward direction itself.
  ReplaceInText(edit, *m_pSettings);
}

void CFindReplaceDlg::OnReplaceAll() {
  QPlainTextEdit* edit = TakeSettingsAndTarget();
  if (!edit) return;
  // Covers the whole document from its start, whatever the cursor position or stored direction.
  ReplaceAllInText(edit, *m_pSettings);
}
