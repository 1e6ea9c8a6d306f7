// The program's own modeless Find and Replace windows for text windows, and the searches
// they run on a text view.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// What to look for and how; the last search of the program, kept by the main frame.
struct CFindSettings {
  QString m_strFind;
  QString m_strReplace;
  bool m_bMatchCase = false;
  bool m_bWholeWord = false;
  bool m_bDown = true;
};

// Selects the next match from the caret in the search direction, once more from the top (or
// the bottom going up) when there is none before the end; false, with the text and caret
// left as they were, when there is none at all.
bool FindInText(QPlainTextEdit* edit, const CFindSettings& settings);
// Replaces the selection when it is a match, then selects the next match; false when no
// match is left.
bool ReplaceInText(QPlainTextEdit* edit, const CFindSettings& settings);
// Replaces every match of the whole text as one undo step; returns how many.
int ReplaceAllInText(QPlainTextEdit* edit, const CFindSettings& settings);

class CFindReplaceDlg : public QDialog {
  Q_OBJECT
 public:
  // Control ids of the window's fields and buttons.
  static constexpr int kFindNext = 1;
  static constexpr int kCancel = 2;
  static constexpr int kReplace = 1024;
  static constexpr int kReplaceAll = 1025;
  static constexpr int kWholeWord = 1040;
  static constexpr int kMatchCase = 1041;
  static constexpr int kUp = 1056;
  static constexpr int kDown = 1057;
  static constexpr int kFindWhat = 1152;
  static constexpr int kReplaceWith = 1153;

  // settings: the search the window shows and updates; target: the text it searches now.
  CFindReplaceDlg(bool findOnly, CFindSettings* settings,
                  std::function<QPlainTextEdit*()> target, QWidget* owner);

  bool IsFindOnly() const { return m_bFindOnly; }
  // Shows the window with the last search filled in (the selection's text when it is one
  // line) and brings it to the front.
  void ShowFor(QPlainTextEdit* edit);

 public slots:
  void OnFindNext();
  void OnReplace();
  void OnReplaceAll();

 private:
  bool TakeSettings();
  // The settings taken and the text window to act on; nullptr (with a beep when there is
  // no window) when there is nothing to do.
  QPlainTextEdit* TakeSettingsAndTarget();
  void UpdateButtons();

  bool m_bFindOnly;
  CFindSettings* m_pSettings;
  std::function<QPlainTextEdit*()> m_target;
  QLineEdit* m_findEdit;
  QLineEdit* m_replaceEdit = nullptr;
  QCheckBox* m_wholeWord;
  QCheckBox* m_matchCase;
  QRadioButton* m_up = nullptr;
  QRadioButton* m_down = nullptr;
  QWidget* m_findButton;
  QWidget* m_replaceButton = nullptr;
  QWidget* m_replaceAllButton = nullptr;
};
