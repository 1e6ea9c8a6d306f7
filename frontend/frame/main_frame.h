// The desktop program's main window: the document windows, the toolbar, the status bar
// with its progress bar and clock, the command states, and the engine's start.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <map>

#include "frontend/dialogs/find_replace.h"
#include "frontend/frame/command_ids.h"

class CKESMOStatBar;
class CTextDoc;
class CTextView;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;
class QToolBar;

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  // Toolbar and status bar ids, the frame resource.
  static constexpr int kToolbarBarId = 59392;
  static constexpr int kStatusBarId = 59393;
  static constexpr int kFrameResource = 128;
  static constexpr int kTimerPeriodMs = 30000;

  explicit CMainFrame(QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Builds toolbar, status bar and timer; -1 when that fails.
  int OnCreate();

  QMdiArea* MdiArea() const { return m_pMdiArea; }
  CKESMOStatBar* GetStatusBar() const { return m_pStatusBar; }
  QToolBar* GetToolBar() const { return m_pToolBar; }
  // The action of a command id; made on first use, shared by menus and the toolbar.
  QAction* CommandAction(int id, const QString& text = QString());

  // Routes a command: the active view and its document, then the frame, then the
  // application. Both words of the latest command are kept first.
  void OnCommand(int id, std::int64_t second = 0);
  int LastCommandId() const { return static_cast<int>(m_lastCommand[0]); }

  // Posts the start message; its handler runs the engine's command processor.
  void PostStartMessage();
  // Stops the timer, destroys the window and ends the command loop.
  void DestroyWindow();

  // Progress bar over pane 1.
  int BeginProgress(int total, const QString& text);
  void StepProgress(int done);
  void EndProgress();
  bool HasProgress() const { return m_pProgress != nullptr; }
  QProgressBar* GetProgressControl() const { return m_pProgress; }

  int CountChildWindows() const;
  QMdiSubWindow* GetActiveChild() const;
  void CloseModelessDialogs(int hideStatus);
  // The program's own Find window (replace false) or Replace window over the active text
  // view; one of each at most, made on first use.
  void ShowFindReplace(bool replace);
  // Repeats the last search in the active text view; opens the Find window without one.
  void FindNextText();
  // 1 while the Find or the Replace window is open.
  int IsFindReplaceOpen() const;
  CFindReplaceDlg* GetFindReplaceDlg(bool replace) const {
    return replace ? m_pReplaceDlg.data() : m_pFindDlg.data();
  }
  void SetToolbarEnabled(int enable);
  int CanRunModelCommand() const;
  int IsModelViewActive() const;
  int IsBrowserShown() const;
  void CloseEmptyUntitledWindow();
  void MoveLoneWindowTopLeft();

  void OnWindowCloseAll();
  void CloseOtherWindows();
  void ActivateNextWindow();
  void OnDatabaseUser();
  void WinHelp(std::uint32_t helpId);
  // Print (false) or Print Preview (true) of the active window; false when nothing printed.
  bool PrintActiveWindow(bool preview);

  void UpdateClockPane();
  void UpdateCaretPane();
  // Where a command stands: known says whether the frame decides it.
  struct CommandState {
    bool known = false;
    bool enabled = true;
    bool checked = false;
  };
  CommandState QueryCommandState(int id) const;
  // Applies the command states to every action and the indicator panes.
  void UpdateCommandStates();

  // Set while the one-time update check has started (or was done by hand).
  int m_bUpdateCheckStarted = 0;

 public slots:
  // The start message: runs the engine's command processor for the program's whole run.
  void OnStartEngine();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  // F1 on a highlighted menu entry opens the help of its command.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Files dropped on the frame open as documents.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private slots:
  void OnTimer();

 private:
  bool OnFrameCommand(int id);
  void BuildToolBar();
  void BuildMenuBar();
  // The widget that Print draws: the text view of a text window, else the window's view.
  QWidget* PrintableView() const;
  // The text view of the active text window, or null.
  CTextView* ActiveTextView() const;
  bool TextViewHasText() const;

  int m_nProgressRangeLimit = 65535;
  int m_nProgressScale = 1;
  int m_nLastHour = -1;
  int m_nLastMinute = -1;
  int m_nClockPane = 8;
  std::array<std::int64_t, 2> m_lastCommand{};
  int m_nProgressStep = 1;
  int m_nProgressTotal = 0;
  int m_nNextProgressUpdate = 0;
  int m_nProgressUpdatesPerRun = 40;
  QPointer<QProgressBar> m_pProgress;

  QMdiArea* m_pMdiArea = nullptr;
  CKESMOStatBar* m_pStatusBar = nullptr;
  QToolBar* m_pToolBar = nullptr;
  QTimer m_timer;
  std::map<int, QAction*> m_actions;
  CFindSettings m_findSettings;
  QPointer<CFindReplaceDlg> m_pFindDlg;
  QPointer<CFindReplaceDlg> m_pReplaceDlg;
  bool m_bStarted = false;
  bool m_bDestroyed = false;
};
