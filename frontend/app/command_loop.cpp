// The command loop that hands the engine its lines, the message pump of the callbacks, the
// command window and the application's Window commands.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <ctime>

#include "engine/core/ksmtype.h"
#include "engine/reports/value_access.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/charts/stat_dlg.h"
#include "frontend/dialogs/dialog_base.h"
#include "frontend/dialogs/session_dialogs.h"
#include "frontend/dialogs/splash_window.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/document_windows.h"
#include "frontend/documents/engine_values.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"
#include "frontend/frame/main_frame.h"

namespace {
// False before the Qt application object exists as well as on other threads, so the callers below
// simply do nothing in both cases.
bool onInterfaceThread() {
    QCoreApplication* qt = QCoreApplication::instance();
    return qt != nullptr && QThread::currentThread() == qt->thread();
}
}  // namespace

// Tells whether an event should restart idle work. It is more than a query: a counted mouse move
// is remembered, so asking twice about the same move gives true, then false.
bool CKESMOApp::IsIdleMessage(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseMove: {
        const auto* move = static_cast<const QMouseEvent*>(event);
        const QPoint at = move->globalPosition().toPoint();
        const int type = static_cast<int>(event->type());
        // A move with the same type and position as the last one counted is no news. The toolkit
        // may deliver one move to several objects, and without this test each delivery would
        // restart idle work.
        if (type == m_nLastMouseType && at.x() == m_nLastMouseX && at.y() == m_nLastMouseY)
            return false;
        m_nLastMouseType = type;
        m_nLastMouseX = at.x();
        m_nLastMouseY = at.y();
        return true;
    }
    // What the user or a timer does starts idle work again; the toolkit's own painting and
    // layout traffic does not, or the idle work's own updates would never let it rest.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::Close:
    case QEvent::Drop:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::FocusIn:
        return true;
    default:
        return false;
    }
}

bool CKESMOApp::eventFilter(QObject* watched, QEvent* event) {
    // The splash window sees the event first. Returning true stops delivery, so an event it
    // consumes reaches no widget and does not count towards idle work.
    if (CSplashWnd::FilterAppMessage(event)) return true;
    if (IsIdleMessage(event)) m_bIdleMessageSeen = true;
    return QObject::eventFilter(watched, event);
}

// Returns whether another idle call is wanted. Call 0 refreshes the command states and asks for
// more; call 1 does nothing and ends the round, so each round does one refresh.
bool CKESMOApp::OnIdle(int count) {
    if (count == 0) {
        if (g_pMainFrame != nullptr) g_pMainFrame->UpdateCommandStates();
        return true;
    }
    return false;
}

// Handles what is queued and returns without waiting. Event handlers run inside this call, so a
// caller's member state may have changed when it comes back.
void CKESMOApp::PumpPendingMessages() {
    if (!onInterfaceThread()) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void CKESMOApp::RunIdleProcessing() {
    if (!onInterfaceThread()) return;
    for (int count = 0; OnIdle(count); ++count) {
    }
}

// Blocks until there is something for the engine. On a line, `line` and `length` are filled and
// status is 0; on a ready or end flag, length is 0 and status carries the end flag. Both return 0,
// while a quit returns the value of ExitInstance.
std::int32_t CKESMOApp::RunEventLoop(char* line, std::int32_t* length, std::int32_t* status) {
    // Starting idle gives the command states one refresh on entry, before any event has arrived.
    bool idle = true;
    int idleCount = 0;
    if (g_pScriptBuffer != nullptr) {
        // Keeps the loop turning while script lines wait.
        if (!m_pScriptTimer) m_pScriptTimer = std::make_unique<QTimer>();
        m_pScriptTimer->start(1);
        m_bScriptTimerRunning = true;
    }
    *status = 0;
    m_bMemoryDisplay = 1;
    // Shared by the three ways out of the loop, so the one-millisecond timer does not go on firing
    // after the loop has returned.
    auto stopScriptTimer = [this] {
        if (m_bScriptTimerRunning && m_pScriptTimer) m_pScriptTimer->stop();
        m_bScriptTimerRunning = false;
    };
    // The view that can hand over a line now: a typed line, or the next script line.
    auto handoverView = [this]() -> CTextView* {
        // A typed line needs an open command document, but waiting script lines do not. In both
        // cases the active window must hold a text view, since the line is fetched through it.
        if (FindCommandDocument() == nullptr && g_pScriptBuffer == nullptr) return nullptr;
        int notText = 0;
        auto* view = qobject_cast<CTextView*>(GetActiveTextView(&notText));
        if (view != nullptr && (view->IsLinePending() == 1 || g_pScriptBuffer != nullptr)) return view;
        return nullptr;
    };
    for (;;) {
        while (idle) {
            if (!OnIdle(idleCount)) idle = false;
            ++idleCount;
        }
        // Cleared just before the pump, so that a mark found afterwards was set by eventFilter
        // during this turn.
        m_bIdleMessageSeen = false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The flags are tested after the first pump because its handlers may have set them.
        // Waiting is allowed only when nothing can be returned: a wait with a line pending would
        // hold it back until the next event, and no wait at all would keep the processor busy.
        if (!m_bLineReady && !m_bEndRequested && !m_bQuitPosted && handoverView() == nullptr)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Tested before the line and end flags, so a quit wins when several are set in the same
        // turn.
        if (m_bQuitPosted) {
            // The quit is taken once; the end flag set with it ends the engine's next read.
            // The line buffer holds no line, so none is handed over.
            m_bQuitPosted = false;
            stopScriptTimer();
            *length = 0;
            return ExitInstance();
        }
        if (m_bIdleMessageSeen) {
            idle = true;
            idleCount = 0;
        }
        if (m_bLineReady != 0 || m_bEndRequested != 0) {
            stopScriptTimer();
            *length = 0;
            *status = m_bEndRequested;
            // Only the ready flag is used up here; the end flag stays set, so a later call also
            // returns at this point.
            m_bLineReady = 0;
            return 0;
        }
        // Recolour texts once the user has paused for the colouring delay.
        const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
        // Walks a copy of the list, so a document opened or closed during recolouring cannot
        // invalidate the iteration.
        for (CTextDoc* doc : std::vector<CTextDoc*>(CTextDoc::Documents())) {
            CTextView* view = doc->GetView();
            if (view == nullptr || view->IsRecolorPending() == 0) continue;
            const std::int32_t delay = EngineIntValue(LK_SCLRDL, 0);
            // With a delay of 3 and the last edit at second 100, nothing happens at 102 and the
            // view is recoloured at 103. A negative edit time skips the delay.
            if (m_tLastEdit < 0 || now - m_tLastEdit >= delay) view->RecolorAll();
        }
        if (CTextView* view = handoverView()) {
            stopScriptTimer();
            int n = 0;
            CTextView::GetPendingInputLine(view, line, &n);
            *length = n;
            *status = 0;
            return 0;
        }
    }
}

CTextDoc* CKESMOApp::FindCommandDocument() {
    for (CTextDoc* doc : CTextDoc::Documents())
        if (doc->DocumentKind() == KIND_COMMAND) return doc;
    return nullptr;
}

// Compares addresses without following the pointer, so it can be asked about a document that may
// already have been closed.
int CKESMOApp::IsOpenTextDocument(CTextDoc* doc) {
    const auto& docs = CTextDoc::Documents();
    return std::find(docs.begin(), docs.end(), doc) != docs.end() ? 1 : 0;
}

// Brings the existing command window forward or makes a new one, and leaves its document in
// m_pCommandDoc, which FlushOutput reads straight after the call. An existing window keeps its
// text whatever withPrompt says. Zero means there is no main frame or no text document could be
// made.
int CKESMOApp::OpenCommandWindow(int withPrompt) {
    if (g_pMainFrame == nullptr) return 0;
    if (CTextDoc* doc = FindCommandDocument()) {
        if (QMdiSubWindow* frame = doc->GetFrame()) g_pMainFrame->MdiArea()->setActiveSubWindow(frame);
        m_pCommandDoc = doc;
        return 1;
    }
    CDocument* made = CreateDocumentOfKind(KIND_COMMAND);
    auto* doc = qobject_cast<CTextDoc*>(made);
    if (doc == nullptr) return 0;
    doc->SetTitle("Command");
    doc->UpdateTitle();
    if (withPrompt != 0) doc->SetText(m_strPrompt);
    if (CTextView* view = doc->GetView()) {
        QTextCursor caret = view->textCursor();
        // Puts the caret behind the prompt. Without a prompt the new document is empty, its
        // character count is 1 for the closing paragraph mark, and the caret goes to 0 instead of
        // past the end.
        caret.setPosition(std::min<int>(static_cast<int>(m_strPrompt.size()),
                                        view->document()->characterCount() - 1));
        view->setTextCursor(caret);
    }
    m_pCommandDoc = doc;
    return 1;
}

// Zero marks the start of a piece of work and any other value its end. Starts nest, so two starts
// and one end leave the count at 1; a surplus end stops at 0.
void CKESMOApp::SetEngineBusy(int done) {
    if (done == 0)
        ++m_nBusy;
    else
        m_nBusy = std::max(0, m_nBusy - 1);
}

// Counts running solves and shows the result on the solve command. Only the sign of delta matters,
// and 0 resets the count: +1, +1, -1 leaves 1 and the button stays down, and another -1 releases
// and disables it.
void CKESMOApp::UpdateSolveButtons(int delta) {
    PumpPendingMessages();
    delta = std::clamp(delta, -1, 1);
    if (delta == 0)
        m_nSolveCount = 0;
    else
        m_nSolveCount = std::max(0, m_nSolveCount + delta);
    if (g_pMainFrame != nullptr) {
        QAction* solve = g_pMainFrame->CommandAction(ID_SOLVE);
        // QAction ignores setChecked while it is not checkable, so this has to come first.
        solve->setCheckable(true);
        if (m_nSolveCount > 0) {
            solve->setChecked(true);
            solve->setEnabled(true);
        } else {
            solve->setChecked(false);
            // Pumping between the two changes lets the released button be drawn before it is
            // greyed.
            PumpPendingMessages();
            solve->setEnabled(false);
            PumpPendingMessages();
        }
    }
    PumpPendingMessages();
}

void CKESMOApp::OnCommandWindow() {
    if (OpenCommandWindow(1) == 0) ShowAppMessage(1008);
}

void CKESMOApp::OnStatusWindow() {
    if (!m_pStatusWnd) return;
    if (m_pStatusWnd->isVisible())
        m_pStatusWnd->hide();
    else
        m_pStatusWnd->show();
}

void CKESMOApp::OnWindowTile() {
    if (g_pMainFrame == nullptr || g_pMainFrame->CountChildWindows() == 0) return;
    // The dialog is made once and kept. Its choice is set from the stored one each time, so a
    // cancelled change does not show up at the next opening.
    if (!m_tileDlg) m_tileDlg = std::make_shared<CTileDlg>(nullptr);
    m_tileDlg->m_nChoice = m_nTileChoice;
    if (m_tileDlg->DoModal() != IDOK) return;
    m_nTileChoice = m_tileDlg->m_nChoice;
    QMdiArea* area = g_pMainFrame->MdiArea();
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : area->subWindowList())
        if (w->isEnabled() && w->isVisible()) windows.push_back(w);
    if (windows.empty()) return;
    const QRect room = area->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        // A maximised or minimised window must return to its normal state first, or the geometry
        // set below would not be what the user sees.
        windows[static_cast<std::size_t>(i)]->showNormal();
        if (m_nTileChoice == 1) {
            // Whole-number division can leave a strip free: three windows in a width of 1000 get
            // 333 each, at 0, 333 and 666, and the last pixel column stays uncovered.
            const int w = room.width() / n;
            windows[static_cast<std::size_t>(i)]->setGeometry(i * w, 0, w, room.height());
        } else {
            const int h = room.height() / n;
            windows[static_cast<std::size_t>(i)]->setGeometry(0, i * h, room.width(), h);
        }
    }
}
