// The main frame's status bar: a message pane, a stretching pane under the progress bar and
// seven indicators.
#pragma once

#include <QStatusBar>
#include <QString>

#include <array>

class QLabel;

class CKESMOStatBar : public QStatusBar {
  Q_OBJECT
 public:
  static constexpr int kPaneCount = 9;
  static constexpr int kClockPane = 8;
  static constexpr int kCaretPane = 7;
  static constexpr int kSolvePane = 6;
  static constexpr int kModifiedPane = 5;
  static constexpr int kOverwritePane = 4;
  static constexpr int kProgressPane = 1;
  // Indicator ids in pane order (0: the separator of the message pane).
  static const std::array<int, kPaneCount> kIndicators;

  explicit CKESMOStatBar(QWidget* parent = nullptr);

  // Writes pane 0, repaints at once and keeps menu prompts and idle updates out of it.
  void LockPane0Text(const QString& text);
  // Writes pane 0, repaints it and lets prompts in again.
  void UnlockPane0Text(const QString& text);
  bool IsPane0Locked() const { return m_pane0Locked; }
  // A menu prompt or idle message for pane 0; dropped while the pane is locked.
  void SetMessageText(const QString& text);

  void SetPaneText(int pane, const QString& text);
  QString PaneText(int pane) const;
  // An indicator pane shows its text when on and is blank when off.
  void SetIndicator(int pane, bool on);
  // Where the progress bar goes, in the bar's coordinates.
  QRect PaneRect(int pane) const;

 private:
  std::array<QLabel*, kPaneCount> m_panes{};
  std::array<QString, kPaneCount> m_indicatorTexts{};
  bool m_pane0Locked = false;
};
