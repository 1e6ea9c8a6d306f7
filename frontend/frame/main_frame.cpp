/*
 * Runs the main window around one shared action per command id. Toolbar clicks reach OnCommand,
 * which offers the id to the active text view, an active chart, the frame itself and at last the
 * application. After OnCreate has built the bars, PostStartMessage queues OnStartEngine, which
 * stays in the engine's command processor until the session ends. Closing meets that loop through
 * two flags, m_bDestroyed here and m_bEndRequested in the application. Command states are worked
 * out anew from the active window, the focus and the engine, then pushed to the actions and status
 * panes.
 */
#include "frontend/frame/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTextBlock>
#include <QThread>
#include <QToolBar>

#include <utility>

#include "engine/core/command_processor.h"
#include "engine/reports/value_access.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/dialogs/kbest_window.h"
#include "frontend/charts/chart_commands.h"
#include "frontend/charts/chart_document.h"
#include "frontend/charts/chart_view.h"
#include "frontend/charts/stat_dlg.h"
#include "frontend/dialogs/help_viewer.h"
#include "frontend/dialogs/parameter_snapshot.h"
#include "frontend/dialogs/small_dialogs.h"
#include "frontend/dialogs/splash_window.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/engine_values.h"
#include "frontend/documents/outline_view.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"
#include "frontend/frame/child_frames.h"
#include "frontend/frame/status_bar.h"
#include "frontend/frame/status_pane_texts.h"

namespace {

// Parameter numbers of the snapshot that the frame reads.
constexpr int kParamSplash = 25;
constexpr int kParamStatusBar = 29;
constexpr int kParamToolbar = 31;

// Parameter numbers count from 1 while the array counts from 0: parameter 25 is read from
// m_nValue[24]. A snapshot with only 24 values gives the fallback, as does a missing application
// or snapshot.
int snapshotValue(int parameter, int fallback) {
  CKESMOApp* app = CKESMOApp::Instance();
  if (!app || !app->m_tolerances || app->m_tolerances->m_nCount < parameter) return fallback;
  return app->m_tolerances->m_nValue[parameter - 1];
}

// A missing application counts as idle here, but as not solving in the helper below.
bool engineIdle() {
  CKESMOApp* app = CKESMOApp::Instance();
  return !app || app->IsEngineIdle() == 1;
}

bool solving() {
  CKESMOApp* app = CKESMOApp::Instance();
  return app && app->m_bSolveRunning != 0;
}

bool statusWindowVisible() {
  CKESMOApp* app = CKESMOApp::Instance();
  return app && app->m_pStatusWnd && app->m_pStatusWnd->isVisible();
}

// One row of the toolbar table. A separator row has no text, so the id must be tested before the
// rest is used.
struct ToolButton {
  int id;
  const char* text;
  QStyle::StandardPixmap icon;
};

constexpr int kSeparator = 0;
// Marks a button without a picture; BuildToolBar tests for it and never asks the style to draw it.
constexpr QStyle::StandardPixmap kNoIcon = QStyle::SP_CustomBase;

// The main toolbar, a separator between the groups.
const ToolButton kToolButtons[] = {
    {ID_FILE_NEW, "New", QStyle::SP_FileIcon},
    {ID_FILE_OPEN, "Open", QStyle::SP_DialogOpenButton},
    {ID_FILE_SAVE, "Save", QStyle::SP_DialogSaveButton},
    {ID_FILE_PRINT, "Print", kNoIcon},
    {kSeparator, nullptr, kNoIcon},
    {ID_EDIT_CUT, "Cut", kNoIcon},
    {ID_EDIT_COPY, "Copy", kNoIcon},
    {ID_EDIT_PASTE, "Paste", kNoIcon},
    {kSeparator, nullptr, kNoIcon},
    {ID_EDIT_UNDO, "Undo", QStyle::SP_ArrowBack},
    {ID_EDIT_REDO, "Redo", QStyle::SP_ArrowForward},
    {kSeparator, nullptr, kNoIcon},
    {ID_EDIT_FIND, "Find", kNoIcon},
    {ID_EDIT_GOTO_LINE, "Go To Line", kNoIcon},
    {ID_EDIT_MATCH_PAREN, "Match Parenthesis", kNoIcon},
    {kSeparator, nullptr, kNoIcon},
    {ID_SOLVE, "Solve", QStyle::SP_MediaPlay},
    {ID_SOLUTION, "Solution", kNoIcon},
    {ID_MATRIX_PICTURE, "Matrix Picture", kNoIcon},
    {ID_SOLVER_OPTIONS, "Options", kNoIcon},
    {kSeparator, nullptr, kNoIcon},
    {ID_WINDOW_PREVIOUS, "Previous", kNoIcon},
    {ID_WINDOW_CLOSE_ALL, "Close All", kNoIcon},
    {ID_WINDOW_TILE_HORZ, "Tile", kNoIcon},
    {kSeparator, nullptr, kNoIcon},
    {ID_HELP_FINDER, "Help Topics", QStyle::SP_DialogHelpButton},
    {ID_CONTEXT_HELP, "Context Help", QStyle::SP_TitleBarContextHelpButton},
};

// Commands that need a model window with its text view, text, and an idle engine.
const int kModelCommands[] = {32834, 40018, 40262, 40182, 40217, 40218, 32845, 40002, 40407,
                              40430, 40444, 40449, 40450, 40451, 40016, 40027, 40029, 40030,
                              40609, 32840};
// Commands that need a generated model besides.
const int kGeneratedCommands[] = {32836, 32837, 32839, 32841};

// The array length is deduced from the argument, so an id can be added to a list without keeping a
// count in step.
template <std::size_t N>
bool contains(const int (&list)[N], int id) {
  for (int x : list)
    if (x == id) return true;
  return false;
}

}  // namespace

// Only connects the timer; OnCreate starts it once the panes it writes to exist.
CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("KESMO"));
  m_pMdiArea = new QMdiArea(this);
  setCentralWidget(m_pMdiArea);
  connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this] { UpdateCommandStates(); });
  connect(&m_timer, &QTimer::timeout, this, &CMainFrame::OnTimer);
  setAcceptDrops(true);
}

CMainFrame::~CMainFrame() {
  // The closing document windows must not reach a frame that is going.
  disconnect(m_pMdiArea, nullptr, this, nullptr);
  // Nor the Find and Replace windows, which ask the frame for its active view.
  delete m_pFindDlg.data();
  delete m_pReplaceDlg.data();
  // Must run in this body: the status bar is a child that goes only in the base class destructor,
  // and ending the progress still unlocks its text.
  EndProgress();
  m_timer.stop();
  // DestroyWindow may have cleared the global already, and a pointer to another frame is left
  // alone.
  if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

// The toolbar comes first, so its actions exist with their texts before the menus are built. The
// status bar must exist before the clock pane is filled.
int CMainFrame::OnCreate() {
  BuildToolBar();
  if (!m_pToolBar) return -1;
  // The edit commands beside Find that the toolbar does not show.
  for (auto [id, text] :
       {std::pair{ID_EDIT_REPEAT, "Find Next"}, std::pair{ID_EDIT_REPLACE, "Replace"}})
    CommandAction(id, QString::fromLatin1(text))->setStatusTip(QString::fromLatin1(text));
  BuildMenuBar();
  // Without a snapshot value the fallbacks apply: the toolbar and status bar show, the splash
  // window does not.
  m_pToolBar->setVisible(snapshotValue(kParamToolbar, 1) != 0);
  // Solve and Browser start pressed and disabled; the first state update sets them.
  for (int id : {ID_SOLVE, ID_BROWSER}) {
    QAction* a = CommandAction(id);
    a->setCheckable(true);
    a->setChecked(true);
    a->setEnabled(false);
  }
  m_pStatusBar = new CKESMOStatBar(this);
  m_pStatusBar->setObjectName(QStringLiteral("statusbar%1").arg(kStatusBarId));
  setStatusBar(m_pStatusBar);
  m_pStatusBar->setVisible(snapshotValue(kParamStatusBar, 1) != 0);
  m_pToolBar->setWindowTitle(QStringLiteral("KESMO"));
  if (snapshotValue(kParamSplash, 0) != 0) CSplashWnd::ShowSplashScreen(this);
  m_timer.start(kTimerPeriodMs);
  // The first timer tick comes only after 30 seconds, so the clock is filled here.
  UpdateClockPane();
  return 0;
}

void CMainFrame::BuildToolBar() {
  m_pToolBar = new QToolBar(this);
  m_pToolBar->setObjectName(QStringLiteral("toolbar%1").arg(kToolbarBarId));
  addToolBar(Qt::TopToolBarArea, m_pToolBar);
  for (const ToolButton& b : kToolButtons) {
    if (b.id == kSeparator) {
      m_pToolBar->addSeparator();
      continue;
    }
    QAction* a = CommandAction(b.id, QString::fromLatin1(b.text));
    if (b.icon != kNoIcon) a->setIcon(style()->standardIcon(b.icon));
    a->setStatusTip(QString::fromLatin1(b.text));
    m_pToolBar->addAction(a);
  }
}

// Finds or makes the single action of an id, so enabling it once changes it wherever it is shown.
// A text, once set, stays; an action made without one takes the first text a later call brings.
// The toolbar makes ID_SOLVE as "Solve", for instance, and OnCreate's later call without a text
// gets that same action. The frame owns the actions and the map only points to them.
QAction* CMainFrame::CommandAction(int id, const QString& text) {
  auto it = m_actions.find(id);
  if (it != m_actions.end()) {
    if (!text.isEmpty() && it->second->text().isEmpty()) it->second->setText(text);
    return it->second;
  }
  auto* a = new QAction(text, this);
  a->setData(id);
  connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
  m_actions.emplace(id, a);
  return a;
}

// The first taker ends the routing, so a text view can claim an id that the frame also handles.
// ActiveTextView is null for a chart window, which is therefore asked through its own cast. What
// nobody takes goes to the application.
void CMainFrame::OnCommand(int id, std::int64_t second) {
  m_lastCommand = {id, second};
  if (CTextView* view = ActiveTextView(); view && view->OnCommand(id)) return;
  if (QMdiSubWindow* child = GetActiveChild())
    if (auto* chart = qobject_cast<CChartView*>(child->widget()); chart && RunChartCommand(*chart, id))
      return;
  if (OnFrameCommand(id)) return;
  if (CKESMOApp* app = CKESMOApp::Instance()) app->OnCommand(id);
}

// True means that the frame owns the command, even if nothing happened, as when Close Window finds
// no window. Only false lets the id go on to the application.
bool CMainFrame::OnFrameCommand(int id) {
  switch (id) {
    case ID_WINDOW_CLOSE_ALL: OnWindowCloseAll(); return true;
    case ID_WINDOW_CLOSE_OTHERS: CloseOtherWindows(); return true;
    case ID_WINDOW_PREVIOUS: ActivateNextWindow(); return true;
    case ID_DATABASE_USER: OnDatabaseUser(); return true;
    case ID_FILE_PRINT: PrintActiveWindow(false); return true;
    case ID_FILE_PRINT_PREVIEW: PrintActiveWindow(true); return true;
    case ID_FILE_CLOSE_WINDOW:
      if (QMdiSubWindow* child = GetActiveChild()) child->close();
      return true;
    case ID_WINDOW_CASCADE: m_pMdiArea->cascadeSubWindows(); return true;
    case ID_WINDOW_ARRANGE: m_pMdiArea->tileSubWindows(); return true;
    case ID_HELP_ABOUT:
      QMessageBox::about(this, QStringLiteral("About Kesmo"),
                         QStringLiteral("Kesmo, an optimisation modelling system."));
      return true;
    case ID_HELP_FINDER:
    case ID_DEFAULT_HELP: WinHelp(0x10000u + ID_HELP_FINDER); return true;
    case ID_HELP:
    case ID_CONTEXT_HELP: WinHelp(0x10000u + static_cast<std::uint32_t>(LastCommandId())); return true;
    default: return false;
  }
}

// Queued, so the caller returns at once and the engine starts from the event loop.
void CMainFrame::PostStartMessage() {
  QMetaObject::invokeMethod(this, &CMainFrame::OnStartEngine, Qt::QueuedConnection);
}

void CMainFrame::OnStartEngine() {
  // A second start message must not enter the command processor again.
  if (m_bStarted) return;
  // Only the program's own message loop runs the engine: a start message that a message pump
  // of start-up dispatched early waits for that loop, so that the end can leave it.
  if (QThread::currentThread()->loopLevel() == 0) {
    // Loop level 0 means that events are being dispatched with no event loop running. The zero
    // timer queues the start once more, and this repeats until a loop has been entered.
    QTimer::singleShot(0, this, &CMainFrame::OnStartEngine);
    return;
  }
  // Set before the processor runs, because that call does not return until the session ends and a
  // start message dispatched meanwhile must turn back at the top.
  m_bStarted = true;
  QMdiSubWindow* child = GetActiveChild();
  if (auto* frame = qobject_cast<CSplitterFrame*>(child)) {
    if (auto* doc = qobject_cast<CTextDoc*>(frame->GetActiveDocument())) doc->UpdateTitle();
  }
  // The session ends with the program: an exit that the user cancels (a save prompt
  // answered with Cancel after QUIT) starts the command processor again.
  for (;;) {
    if (g_pPool && g_pState) {
      std::int64_t context = 0;
      COMMND(g_pPool, g_pState, &context);
    }
    CKESMOApp* app = CKESMOApp::Instance();
    if (!app) return;
    // An exit the user already confirmed (File, Exit) asks nothing a second time.
    if (!m_bDestroyed && !app->m_bEndRequested) app->ExitApplication();
    // Goes round again only while neither end flag is set and the engine's pool and state still
    // exist. After a cancelled exit both flags are still clear, so COMMND is called anew; after
    // DestroyWindow both are set and the function returns.
    if (m_bDestroyed || app->m_bEndRequested || !g_pPool || !g_pState) return;
  }
}

// Ends the window in steps and can be called twice, since m_bDestroyed turns the second call away.
// The timer and progress bar stop first, and the global is cleared at once so that code testing it
// no longer uses a frame about to go.
void CMainFrame::DestroyWindow() {
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  m_timer.stop();
  EndProgress();
  hide();
  if (g_pMainFrame == this) g_pMainFrame = nullptr;
  // Tells OnStartEngine's loop that the end is settled, so it neither asks about the exit again
  // nor restarts the processor.
  if (CKESMOApp* app = CKESMOApp::Instance()) app->m_bEndRequested = 1;
  // Deletion must wait: closeEvent calls this and is still running in the object, and
  // OnStartEngine reads m_bDestroyed after the command processor returns.
  deleteLater();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // The default answer is to stay open. If all checks pass, DestroyWindow hides and deletes the
  // frame itself, so the event stays ignored then too.
  event->ignore();
  CKESMOApp* app = CKESMOApp::Instance();
  if (app && app->IsEngineIdle() != 1) {
    app->ShowAppMessage(1003);
    return;
  }
  // Cleared before the loop below, so that the command window's text does not count as unsaved
  // work.
  if (CTextDoc* command = app ? app->FindCommandDocument() : nullptr) command->SetModifiedFlag(false);
  for (QMdiSubWindow* w : m_pMdiArea->subWindowList()) {
    auto* child = qobject_cast<CChildFrame*>(w);
    // The first document that refuses keeps the whole program open. Nothing has been closed by
    // then, though documents earlier in the list may already have been saved.
    if (child && child->GetActiveDocument() && !child->GetActiveDocument()->SaveModified()) return;
  }
  DestroyWindow();
}

bool CMainFrame::event(QEvent* event) {
  // Handled here so that tips go to the status bar's own message text and not to Qt's temporary
  // message. Qt sends an empty tip when the pointer leaves, which clears the text by the same
  // path.
  if (event->type() == QEvent::StatusTip) {
    if (m_pStatusBar) m_pStatusBar->SetMessageText(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  CKESMOApp* app = CKESMOApp::Instance();
  if (!app) return;
  // Addresses that are not local files are passed over, and the rest of the drop still opens.
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) app->OpenDocumentFile(url.toLocalFile().toStdString().c_str());
  event->acceptProposedAction();
}

void CMainFrame::OnTimer() {
  UpdateClockPane();
  if (!m_bUpdateCheckStarted) {
    // Set before the call, so that a tick arriving during the check cannot start a second one. The
    // check thus begins at the first tick, about 30 seconds after OnCreate.
    m_bUpdateCheckStarted = 1;
    if (CKESMOApp* app = CKESMOApp::Instance()) app->CheckForUpdates(0);
  }
}

int CMainFrame::BeginProgress(int total, const QString& text) {
  // One run at a time: a nested call gets 0 and leaves the running bar's total, scale and text
  // untouched.
  if (m_pProgress || !m_pStatusBar) return 0;
  m_nProgressTotal = total;
  auto* bar = new QProgressBar(m_pStatusBar);
  bar->setObjectName(QStringLiteral("progress1"));
  bar->setTextVisible(false);
  bar->setGeometry(m_pStatusBar->PaneRect(CKESMOStatBar::kProgressPane));
  ProgressPlan plan = PlanProgress(total);
  // The bar counts in units of this scale: with a scale of 2, a count of 70000 shows as 35000. It
  // must not be 0, since StepProgress and EndProgress divide by it.
  m_nProgressScale = plan.scale;
  bar->setRange(0, plan.range);
  bar->setValue(0);
  bar->show();
  m_pProgress = bar;
  m_nProgressStep = plan.step;
  m_nNextProgressUpdate = m_nProgressStep;
  // Holds the text in pane 0 for the length of the run; EndProgress must release it.
  m_pStatusBar->LockPane0Text(text);
  return 1;
}

void CMainFrame::StepProgress(int done) {
  // Messages are pumped on every call, also when no bar exists or no redraw is due, which keeps
  // the windows responsive during long work. It has to come before the test of m_pProgress,
  // because a pumped message can end the progress and delete the bar.
  if (CKESMOApp* app = CKESMOApp::Instance()) app->PumpPendingMessages();
  if (!m_pProgress || done < m_nNextProgressUpdate) return;
  m_pProgress->setValue(done / m_nProgressScale);
  // Sets the next count that redraws. With a step of 25 and a total of 100, a report of 30 sets
  // 55, and a report of 80 sets 100 instead of 105, so the last report still reaches the bar.
  m_nNextProgressUpdate = std::min(done + m_nProgressStep, m_nProgressTotal);
}

void CMainFrame::EndProgress() {
  // Without a bar this does nothing, so DestroyWindow and the destructor may both call it.
  if (!m_pProgress) return;
  m_pProgress->setValue(m_nProgressTotal / m_nProgressScale);
  delete m_pProgress.data();
  m_pProgress = nullptr;
  if (m_pStatusBar) m_pStatusBar->UnlockPane0Text(QString());
}

int CMainFrame::CountChildWindows() const {
  return static_cast<int>(m_pMdiArea->subWindowList().size());
}

QMdiSubWindow* CMainFrame::GetActiveChild() const {
  if (QMdiSubWindow* current = m_pMdiArea->currentSubWindow()) return current;
  // Fallback for when Qt names no current window: stacking order runs from bottom to top, so the
  // last entry is the topmost. The result is null only when there are no document windows.
  QList<QMdiSubWindow*> order = m_pMdiArea->subWindowList(QMdiArea::StackingOrder);
  return order.isEmpty() ? nullptr : order.last();
}

// The Find, Replace and k-best windows go in any case, the status window only when hideStatus is
// not 0.
void CMainFrame::CloseModelessDialogs(int hideStatus) {
  for (CFindReplaceDlg* dialog : {m_pFindDlg.data(), m_pReplaceDlg.data()})
    if (dialog) dialog->close();
  CKESMOApp* app = CKESMOApp::Instance();
  if (!app) return;
  if (app->m_pKBestWnd) app->m_pKBestWnd->hide();
  if (hideStatus && app->m_pStatusWnd) app->m_pStatusWnd->OnCancel();
}

void CMainFrame::ShowFindReplace(bool replace) {
  // A reference, so the dialog made below is stored in the member and found again by the next
  // call.
  QPointer<CFindReplaceDlg>& dialog = replace ? m_pReplaceDlg : m_pFindDlg;
  if (!dialog) {
    // Both windows share m_findSettings, which FindNextText uses too, so a search begun in one can
    // go on in the other. The view is passed as a function, not a pointer, so the dialog works on
    // whichever text window is active at that moment.
    dialog = new CFindReplaceDlg(!replace, &m_findSettings,
                                 [this]() -> QPlainTextEdit* { return ActiveTextView(); }, this);
    // Closing the window of one, or opening it, changes whether Close All applies.
    connect(dialog, &QDialog::finished, this, [this] { UpdateCommandStates(); });
  }
  dialog->ShowFor(ActiveTextView());
  UpdateCommandStates();
}

void CMainFrame::FindNextText() {
  CTextView* view = ActiveTextView();
  if (m_findSettings.m_strFind.isEmpty()) {
    ShowFindReplace(false);
    return;
  }
  FindInText(view, m_findSettings);
}

int CMainFrame::IsFindReplaceOpen() const {
  for (const CFindReplaceDlg* dialog : {m_pFindDlg.data(), m_pReplaceDlg.data()})
    if (dialog && dialog->isVisible()) return 1;
  return 0;
}

void CMainFrame::SetToolbarEnabled(int enable) {
  if (m_pToolBar) m_pToolBar->setEnabled(enable != 0);
}

// Null for a chart or any window other than a splitter frame, and when no window is open; callers
// must test it.
CTextView* CMainFrame::ActiveTextView() const {
  auto* frame = qobject_cast<CSplitterFrame*>(GetActiveChild());
  return frame ? frame->GetTextView() : nullptr;
}

bool CMainFrame::TextViewHasText() const {
  CTextView* view = ActiveTextView();
  return view && !view->document()->isEmpty();
}

int CMainFrame::CanRunModelCommand() const {
  CTextView* view = ActiveTextView();
  if (!view || !view->GetDocument() || !IsModelKind(view->GetDocument()->DocumentKind())) return 0;
  auto* frame = qobject_cast<CSplitterFrame*>(GetActiveChild());
  // Focus in the outline pane switches the model commands off, even though the text beside it is a
  // model.
  if (frame && frame->GetOutlineView() && frame->GetOutlineView()->hasFocus()) return 0;
  return !view->document()->isEmpty() && engineIdle() ? 1 : 0;
}

// Needs the keyboard focus in a text or outline view, but takes the document kind from the active
// window. With the focus in a dialog the answer is 0, even if a model window is on top.
int CMainFrame::IsModelViewActive() const {
  QWidget* focus = QApplication::focusWidget();
  if (!qobject_cast<CTextView*>(focus) && !qobject_cast<COutlineView*>(focus)) return 0;
  CTextView* view = ActiveTextView();
  int kind = view && view->GetDocument() ? view->GetDocument()->DocumentKind() : 0;
  return kind == KIND_MODEL || kind == KIND_TEXT_MODEL ? 1 : 0;
}

int CMainFrame::IsBrowserShown() const {
  auto* frame = qobject_cast<CSplitterFrame*>(GetActiveChild());
  return frame && frame->GetOutlineView() && frame->HiddenColumn() != 1 ? 1 : 0;
}

// Acts only if the sole window is a text window with no path and no text, so no work is lost.
void CMainFrame::CloseEmptyUntitledWindow() {
  QList<QMdiSubWindow*> children = m_pMdiArea->subWindowList();
  if (children.size() != 1) return;
  auto* frame = qobject_cast<CSplitterFrame*>(children.front());
  CTextDoc* doc = frame ? qobject_cast<CTextDoc*>(frame->GetActiveDocument()) : nullptr;
  if (!doc || !doc->GetPathName().empty() || !frame->GetTextView()) return;
  if (!frame->GetTextView()->document()->isEmpty()) return;
  // Text typed and then erased can leave the document marked as modified; clearing the mark lets
  // the window close without a save prompt.
  doc->SetModifiedFlag(false);
  frame->close();
}

void CMainFrame::MoveLoneWindowTopLeft() {
  QList<QMdiSubWindow*> children = m_pMdiArea->subWindowList();
  if (children.size() != 1 || children.front()->isMaximized()) return;
  auto* frame = qobject_cast<CSplitterFrame*>(children.front());
  if (frame && frame->GetTextView()) frame->GetTextView()->MoveFrameToTopLeft();
}

void CMainFrame::OnWindowCloseAll() {
  CloseModelessDialogs(1);
  CKESMOApp* app = CKESMOApp::Instance();
  if (CTextDoc* command = app ? app->FindCommandDocument() : nullptr) command->SetModifiedFlag(false);
  QMdiSubWindow* lastSent = nullptr;
  for (;;) {
    QMdiSubWindow* child = GetActiveChild();
    // A window that refuses to close stays active and comes back as the same child, which ends the
    // loop. If the top window closes and the second refuses, that one and the windows beneath it
    // remain.
    if (!child || child == lastSent) break;
    lastSent = child;
    child->close();
  }
}

void CMainFrame::CloseOtherWindows() {
  CloseModelessDialogs(1);
  CKESMOApp* app = CKESMOApp::Instance();
  if (CTextDoc* command = app ? app->FindCommandDocument() : nullptr) command->SetModifiedFlag(false);
  QMdiSubWindow* keep = GetActiveChild();
  if (!keep) return;
  // From the top of the window order down; the first window that refuses ends the loop.
  QList<QMdiSubWindow*> order = m_pMdiArea->subWindowList(QMdiArea::StackingOrder);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    QPointer<QMdiSubWindow> child = *it;
    if (child == keep || !child) continue;
    if (!child->close()) break;
  }
  // Runs after a refusal as well, since closing windows can have made another one active.
  m_pMdiArea->setActiveSubWindow(keep);
}

void CMainFrame::ActivateNextWindow() {
  if (m_pMdiArea->subWindowList().isEmpty()) return;
  m_pMdiArea->activateNextSubWindow();
  if (QMdiSubWindow* child = GetActiveChild()) {
    auto* frame = qobject_cast<CChildFrame*>(child);
    QWidget* view = frame ? frame->GetActiveView() : child->widget();
    // Some command states, such as those of Browser and Print Setup, look at the focus widget, so
    // the focus has to follow the window change.
    if (view) view->setFocus();
  }
}

void CMainFrame::OnDatabaseUser() {
  CDBUserDlg dialog(this);
  dialog.exec();
}

void CMainFrame::WinHelp(std::uint32_t helpId) { ShowHelpForId(this, helpId); }

void CMainFrame::UpdateClockPane() {
  if (!m_pStatusBar) return;
  QTime now = QTime::currentTime();
  // Called on each tick and each state update, so an unchanged minute writes nothing. The last
  // hour and minute start at -1, which no clock time equals, so the first call fills the pane.
  if (now.hour() == m_nLastHour && now.minute() == m_nLastMinute) return;
  m_nLastHour = now.hour();
  m_nLastMinute = now.minute();
  m_pStatusBar->SetPaneText(m_nClockPane,
                            QString::fromStdString(ClockPaneText(m_nLastHour, m_nLastMinute)));
}

void CMainFrame::UpdateCaretPane() {
  if (!m_pStatusBar) return;
  CTextView* view = ActiveTextView();
  // A selection has no single caret place to show, so the pane is blanked just as it is without a
  // text view.
  if (!view || view->textCursor().hasSelection()) {
    m_pStatusBar->SetPaneText(CKESMOStatBar::kCaretPane, QString());
    return;
  }
  QTextCursor caret = view->textCursor();
  int line = caret.blockNumber() + 1;
  int column = caret.position() - caret.block().position() + 1;
  m_pStatusBar->SetPaneText(CKESMOStatBar::kCaretPane, QString::fromStdString(CaretPaneText(line, column)));
}

// Starts from known, enabled and unchecked; a branch changes only what differs, so the log and
// status window entries set just the check mark. The first matching branch decides, so an id added
// to one of the lists at the top never reaches the later tests.
CMainFrame::CommandState CMainFrame::QueryCommandState(int id) const {
  CommandState s;
  s.known = true;
  CKESMOApp* app = CKESMOApp::Instance();
  CTextView* view = ActiveTextView();
  int children = CountChildWindows();
  if (id == ID_SOLVE) {
    // A script window runs its commands the way a model window solves its model.
    const int kind = view && view->GetDocument() ? view->GetDocument()->DocumentKind() : KIND_NONE;
    // A running solve keeps the button enabled and pressed whatever window is on top. Otherwise a
    // model or script window with text is needed.
    s.enabled = solving() || ((IsModelKind(kind) || kind == KIND_SCRIPT) && TextViewHasText());
    s.checked = solving();
  } else if (contains(kModelCommands, id)) {
    s.enabled = CanRunModelCommand() == 1;
  } else if (contains(kGeneratedCommands, id)) {
    bool model = view && view->GetDocument() && IsModelKind(view->GetDocument()->DocumentKind());
    // Either count above 0 is enough to treat the model as generated.
    bool generated = EngineIntValue(LK_LASTROW, 0) > 0 || EngineIntValue(LK_GENCOUNT7, 0) > 0;
    s.enabled = model && engineIdle() && generated;
  } else if (id == ID_EDIT_GOTO_LINE || id == ID_EDIT_MATCH_PAREN) {
    s.enabled = TextViewHasText();
  } else if (id == ID_EDIT_SELECT_FONT) {
    s.enabled = view && view->textCursor().hasSelection();
  } else if (id == ID_FILE_LOG_OUTPUT) {
    s.checked = app && app->m_pLogFile;
  } else if (id == ID_WINDOW_STATUS) {
    s.checked = statusWindowVisible();
  } else if (id == ID_WINDOW_COMMAND || id == ID_INSERT_OBJECT || id == ID_FILE_SAVE_AS) {
    s.enabled = true;
  } else if (id == ID_WINDOW_CLOSE_ALL) {
    s.enabled = children > 0 || statusWindowVisible() || IsFindReplaceOpen() == 1;
  } else if (id == ID_WINDOW_PREVIOUS || id == ID_WINDOW_TILE_HORZ) {
    s.enabled = children > 1;
  } else if (id == ID_BROWSER) {
    s.enabled = IsModelViewActive() == 1;
    s.checked = IsBrowserShown() == 1;
  } else if (id == ID_EDIT_PASTE_SPECIAL) {
    s.enabled = view && view->GetDocument() && view->GetDocument()->DocumentKind() == KIND_MODEL;
  } else if (id == ID_FILE_SAVE || id == ID_EDIT_PASTE || id == ID_EDIT_CUT || id == ID_EDIT_COPY) {
    QMdiSubWindow* child = GetActiveChild();
    const bool chart = child && qobject_cast<CChartView*>(child->widget());
    // A chart window answers for each of these commands itself; for other windows it is enough
    // that one is open.
    s.enabled = chart ? ChartOffersCommand(id) : children > 0;
  } else if (id == ID_FILE_PRINT_SETUP) {
    s.enabled = qobject_cast<CTextView*>(QApplication::focusWidget()) != nullptr;
  } else if (id == ID_FILE_PRINT || id == ID_FILE_PRINT_PREVIEW) {
    // Whatever window is on top prints; the focus may be in the menu that chose the command.
    s.enabled = PrintableView() != nullptr;
  } else if (id == ID_FILE_CLOSE_WINDOW || id == ID_WINDOW_CASCADE || id == ID_WINDOW_ARRANGE) {
    s.enabled = children > 0;
  } else if (id == ID_EDIT_SELECT_ALL) {
    s.enabled = view != nullptr;
  } else if (id == ID_FILE_TAKE_COMMANDS && app) {
    s.enabled = app->OnUpdateTakeCommands();
  } else if (id == ID_FILE_IMPORT_OLDER && app) {
    s.enabled = app->OnUpdateImportOlderModel();
  } else if (id == ID_SOLVER_OPTIONS && app) {
    s.enabled = app->OnUpdateOptions();
  } else if (id == ID_HELP_AUTOUPDATE && app) {
    s.checked = app->OnUpdateAutoUpdate();
  } else {
    // Leaves the action as it is. The branches that also test app end up here when there is no
    // application.
    s.known = false;
  }
  return s;
}

void CMainFrame::UpdateCommandStates() {
  for (auto& [id, action] : m_actions) {
    CommandState s = QueryCommandState(id);
    if (!s.known) continue;
    action->setEnabled(s.enabled);
    // An action becomes checkable when its state is first checked and remains so, which lets a
    // later update take the mark off again. When the log file opens, its entry gains a mark, and
    // once it closes setChecked(false) removes it. Commands that are never checked stay plain.
    if (s.checked || action->isCheckable()) {
      action->setCheckable(true);
      action->setChecked(s.checked);
    }
  }
  // A window activated before OnCreate has made the status bar updates the actions only.
  if (!m_pStatusBar) return;
  CTextView* view = ActiveTextView();
  // Without a text view the overwrite and modified indicators go off, while the solve indicator
  // does not depend on the window.
  m_pStatusBar->SetIndicator(CKESMOStatBar::kOverwritePane, view && view->overwriteMode());
  m_pStatusBar->SetIndicator(CKESMOStatBar::kModifiedPane,
                             view && view->GetDocument() && view->GetDocument()->IsModified());
  m_pStatusBar->SetIndicator(CKESMOStatBar::kSolvePane, solving());
  UpdateCaretPane();
  UpdateClockPane();
}
