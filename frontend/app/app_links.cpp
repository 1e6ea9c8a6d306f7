// The application's side of the links that the callbacks, dialogs and charts declare in
// callbacks/app_links.h: it lives above them, beside the application object it reaches.
#include "frontend/callbacks/app_links.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QThread>

#include <cstdlib>
#include <memory>

#include "frontend/app/kesmo_app.h"
#include "frontend/callbacks/cv_stream.h"
#include "frontend/charts/stat_dlg.h"
#include "frontend/dialogs/dialog_base.h"
#include "frontend/dialogs/kbest_window.h"
#include "frontend/dialogs/session_dialogs.h"
#include "frontend/dialogs/small_dialogs.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/document_windows.h"
#include "frontend/documents/outline_view.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"
#include "frontend/frame/child_frames.h"
#include "frontend/frame/main_frame.h"
#include "frontend/frame/status_bar.h"

namespace applinks {
namespace {
// Gives free functions access to the application object, the main frame and the active text
// window. Each call looks its target up afresh, because the callers can run before the windows
// exist or without an application at all. When the target is missing, actions are mostly skipped
// and queries return a neutral value such as null, false or an empty string. Functions that need
// the application go through app(), those that need the frame test g_pMainFrame, and the two can
// be present independently of each other.
CKESMOApp* named = nullptr;

// An application set through UseApplication wins; otherwise the instance registered at start-up is
// used, which is null before InitInstance or InitEngine and after the destructor.
CKESMOApp* app() { return named != nullptr ? named : CKESMOApp::Instance(); }

// False also when no Qt application object exists, so a true result means that events may be
// processed from here.
bool onInterfaceThread() {
    QCoreApplication* qt = QCoreApplication::instance();
    return qt != nullptr && QThread::currentThread() == qt->thread();
}

QMainWindow* mainWindow() {
    CKESMOApp* a = app();
    return a != nullptr ? a->m_pMainWnd.data() : nullptr;
}

CKESMOStatBar* statusBar() { return g_pMainFrame != nullptr ? g_pMainFrame->GetStatusBar() : nullptr; }

CTextDoc* commandDocument() {
    CKESMOApp* a = app();
    return a != nullptr ? a->FindCommandDocument() : nullptr;
}

// The text view of the active text window, or null.
CTextView* activeTextView() {
    // Starts as "not text", so the view is accepted only if GetActiveTextView clears the flag; the
    // cast then still rejects a widget of another class.
    int notText = 1;
    QWidget* view = GetActiveTextView(&notText);
    return notText == 0 ? qobject_cast<CTextView*>(view) : nullptr;
}

bool isModelKind(int kind) {
    return kind == KIND_MODEL || kind == KIND_TEXT_MODEL || kind == KIND_OLDER_MODEL;
}
}  // namespace

// The pointer is kept without ownership, and the application's destructor does not clear it. Pass
// null before that object goes away; null also brings back the registered instance.
void UseApplication(CKESMOApp* application) { named = application; }

CKESMOApp* Application() { return app(); }

void PumpPendingMessages() {
    if (CKESMOApp* a = app()) {
        a->PumpPendingMessages();
        return;
    }
    // Without an application object the events are processed directly, but only on the interface
    // thread, since processEvents serves the thread that calls it.
    if (onInterfaceThread()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void RunIdleProcessing() {
    if (CKESMOApp* a = app()) a->RunIdleProcessing();
}

// Keeps three signs of a solve in step: the flag that OnSolve tests before it interrupts, the
// check on the Solve action and the status bar pane. The flag is set even when there is no frame
// to show the others.
void SetSolving(bool on) {
    if (CKESMOApp* a = app()) a->m_bSolveRunning = on ? 1 : 0;
    if (g_pMainFrame != nullptr) {
        QAction* solve = g_pMainFrame->CommandAction(ID_SOLVE);
        // The action must be checkable first, or the checked state would not show.
        solve->setCheckable(true);
        solve->setChecked(on);
    }
    if (CKESMOStatBar* bar = statusBar()) bar->SetIndicator(CKESMOStatBar::kSolvePane, on);
}

// Maps the dialog's choice to the caller's code: choice 0 gives 1 and choice 1 gives 4. Cancelling
// gives 0, as does any other choice.
int AskCalcInterrupt(QWidget* parent) {
    CIntCalcDlg dialog(parent);
    if (dialog.DoModal() != IDOK) return 0;
    switch (dialog.m_nChoice) {
    case 0: return 1;
    case 1: return 4;
    default: return 0;
    }
}

CStatDlg* StatusWindow() {
    CKESMOApp* a = app();
    return a != nullptr ? a->m_pStatusWnd.data() : nullptr;
}

QWidget* MainWindow() { return mainWindow(); }

QMdiArea* DocumentArea() { return g_pMainFrame != nullptr ? g_pMainFrame->MdiArea() : nullptr; }

bool HasMainFrame() { return g_pMainFrame != nullptr; }

void ShowFindReplace(bool replace) {
    if (g_pMainFrame != nullptr) g_pMainFrame->ShowFindReplace(replace);
}

void FindNextText() {
    if (g_pMainFrame != nullptr) g_pMainFrame->FindNextText();
}

void RunFrameCommand(int id) {
    if (g_pMainFrame != nullptr) g_pMainFrame->OnCommand(id);
}

void ToggleBrowserColumn(QMdiSubWindow* window) {
    if (auto* frame = qobject_cast<CSplitterFrame*>(window)) {
        // Column 1 is the browser. If HiddenColumn() is 1, shown is false, so the column is shown
        // and its outline loaded again; otherwise it is hidden and no reload is needed. Windows
        // that are not splitter frames are ignored.
        bool shown = frame->HiddenColumn() != 1;
        frame->ShowColumn(1, !shown);
        if (!shown)
            if (COutlineView* outline = frame->GetOutlineView()) outline->LoadOutlineObjects();
    }
}

// Prefers the active document if it is a model of any of the three kinds. Otherwise the last file
// is used without its folder, so "/data/plan.ksm" gives "plan.ksm"; that file may also be a
// command file, as TakeCommandsFile stores its path there too.
std::string CurrentModelName() {
    if (CTextDoc* doc = GetActiveTextDocument(); doc != nullptr && isModelKind(doc->DocumentKind()))
        return doc->GetDisplayName();
    CKESMOApp* a = app();
    if (a == nullptr || a->m_strLastFile.empty()) return {};
    return QFileInfo(QString::fromStdString(a->m_strLastFile)).fileName().toStdString();
}

// Without an application the caller gets an empty line with status 1, and the line buffer itself
// is not written.
std::int32_t RunEventLoop(char* line, std::int32_t* length, std::int32_t* status) {
    CKESMOApp* a = app();
    if (a == nullptr) {
        *length = 0;
        *status = 1;
        return 1;
    }
    return a->RunEventLoop(line, length, status);
}

bool HasCommandWindow() { return commandDocument() != nullptr; }

void OpenCommandWindow() {
    if (CKESMOApp* a = app()) a->OpenCommandWindow(0);
}

void AppendOutput(const char* text, int newline, int now) {
    if (CKESMOApp* a = app()) a->AppendOutput(text, newline, now);
}

void FlushOutput() {
    if (CKESMOApp* a = app()) a->FlushOutput();
}

bool IsCaptureActive() {
    CKESMOApp* a = app();
    return a != nullptr && a->IsCaptureActive() != 0;
}

bool CaptureListEmpty() {
    CKESMOApp* a = app();
    // No application counts as an empty list, so a caller need not test for both.
    return a == nullptr || a->m_captureList.empty();
}

void StartOutputCapture() {
    if (CKESMOApp* a = app()) a->StartOutputCapture();
}

std::string NewestCaptureText() {
    CKESMOApp* a = app();
    if (a == nullptr || a->m_captureList.empty()) return {};
    const CaptureBlock& block = a->m_captureList.back();
    if (block.data.empty()) return {};
    // The block is read as a C string: it must hold a terminating zero, and the text ends at the
    // first one. The empty test above keeps data() from being read when there is nothing in it.
    return std::string(block.data.data());
}

void DiscardCapturedOutput() {
    // TakeCapturedOutput hands over a buffer that the receiver must release with free; a null
    // result is harmless there.
    if (CKESMOApp* a = app()) std::free(a->TakeCapturedOutput());
}

void SetErrorCapture(bool on) {
    if (CKESMOApp* a = app()) a->m_bCaptureForEngine = on ? 1 : 0;
}

bool ErrorCaptureOn() {
    CKESMOApp* a = app();
    return a != nullptr && a->m_bCaptureForEngine != 0;
}

std::string CommandWindowLastLine() {
    CTextDoc* doc = commandDocument();
    CTextView* view = doc != nullptr ? doc->GetView() : nullptr;
    if (view == nullptr) return {};
    // The last block is the text after the final line break, so it is empty when the window's text
    // ends with one.
    return view->document()->lastBlock().text().toStdString();
}

bool Unattended() {
    CKESMOApp* a = app();
    return a != nullptr && a->m_bUnattended != 0;
}

bool LogOpen() {
    CKESMOApp* a = app();
    return a != nullptr && a->m_pLogFile != nullptr;
}

void WriteLog(const char* text, std::size_t length) {
    if (CKESMOApp* a = app()) a->WriteLog(text, length);
}

// Switches the display on only; start-up is where the flag is set back to 0.
void SetMemoryDisplay() {
    if (CKESMOApp* a = app()) a->m_bMemoryDisplay = 1;
}

bool MemoryDisplayOn() {
    CKESMOApp* a = app();
    return a != nullptr && a->m_bMemoryDisplay != 0;
}

void ShowStatusBar(bool show) {
    if (CKESMOStatBar* bar = statusBar()) bar->setVisible(show);
}

void BeginProgress(std::int32_t total, const char* text) {
    if (g_pMainFrame != nullptr) g_pMainFrame->BeginProgress(total, QString::fromLocal8Bit(text));
}

void StepProgress(std::int32_t done) {
    // Without a frame there is no progress to draw, but pending events are still handled so that a
    // long calculation does not block them.
    if (g_pMainFrame != nullptr)
        g_pMainFrame->StepProgress(done);
    else
        PumpPendingMessages();
}

void EndProgress() {
    if (g_pMainFrame != nullptr) g_pMainFrame->EndProgress();
}

void LockPane0(const char* text) {
    if (CKESMOStatBar* bar = statusBar()) bar->LockPane0Text(QString::fromLocal8Bit(text));
}

void UnlockPane0(const char* text) {
    if (CKESMOStatBar* bar = statusBar()) bar->UnlockPane0Text(QString::fromLocal8Bit(text));
}

void UpdateSolveButtons(int delta) {
    if (CKESMOApp* a = app()) a->UpdateSolveButtons(delta);
}

void SetEngineBusy(int done) {
    if (CKESMOApp* a = app()) a->SetEngineBusy(done);
}

// Uses the dialog that InitInstance made and falls back to a temporary one, so the prompt also
// works before that point or without an application.
void RunMoreDialog() {
    CKESMOApp* a = app();
    if (a != nullptr && a->m_moreDlg) {
        a->m_moreDlg->DoModal();
        return;
    }
    CMoreDlg dialog(nullptr);
    dialog.DoModal();
}

bool RunWarnDialog(const char* text) {
    CWarnDlg dialog(mainWindow(), text);
    return dialog.DoModal() == IDOK;
}

int RunPauseDialog(const std::string& text) {
    CKESMOApp* a = app();
    if (a != nullptr) {
        // The shared dialog may be needed before InitInstance has made it, so it is created here
        // on first use and kept for later calls.
        if (!a->m_pauseDlg) a->m_pauseDlg = std::make_shared<CPauseDlg>(nullptr);
        a->m_pauseDlg->m_strText = text;
        return a->m_pauseDlg->DoModal();
    }
    CPauseDlg dialog(nullptr);
    dialog.m_strText = text;
    return dialog.DoModal();
}

bool RunResponseDialog(const std::string& prompt, std::string* answer) {
    CGetrspDlg dialog(mainWindow());
    dialog.m_strPrompt = prompt;
    // A cancelled dialog leaves the caller's answer untouched; RunRuntimeDataDialog treats its
    // value the same way.
    if (dialog.DoModal() != IDOK) return false;
    *answer = dialog.m_strResponse;
    return true;
}

bool RunRuntimeDataDialog(const std::string& prompt, const std::string& name, double* value) {
    CRuntimeDataDlg dialog(mainWindow());
    dialog.m_strPrompt = prompt;
    dialog.m_strName = name;
    if (dialog.DoModal() != IDOK) return false;
    *value = dialog.m_dValue;
    return true;
}

bool RunFileDialog(bool open, std::string* path) {
    static const char* const kFilter =
        "Kesmo Models (*.km4)|*.km4|Kesmo Text Models (*.ksm)|*.ksm|Kesmo Data (*.kdt)|*.kdt|"
        "Kesmo Script (*.ktf)|*.ktf|Kesmo Report (*.kgr)|*.kgr|All Files (*.*)|*.*||";
    // Help on the dialog is the help of the Open or Save As command.
    constexpr int kCommandHelp = 0x10000;
    constexpr int kFileOpen = 57601, kFileSaveAs = 57604;
    CKESMOApp* a = app();
    if (a == nullptr) return false;
    // Serves as input and output: the dialog starts with this pattern and replaces it with the
    // chosen path. The caller's path is written only after success with a non-empty name.
    std::string chosen = "*.ktf";
    // The help number is the command id plus the offset: 65536 + 57601 = 123137 for opening and
    // 65536 + 57604 = 123140 for saving.
    if (a->DoFileDialog(open ? 1 : 0, chosen, open ? "File Open ..." : "File Save As ...",
                        kCommandHelp + (open ? kFileOpen : kFileSaveAs), std::string(), 4,
                        kFilter) != 1 ||
        chosen.empty())
        return false;
    *path = chosen;
    return true;
}

void ShowAppMessage(int number) {
    if (CKESMOApp* a = app()) a->ShowAppMessage(number);
}

void ShowErrorDialog(int number, const std::string& text) {
    if (CKESMOApp* a = app()) a->ShowErrorDialog(number, text);
}

void ShowKBestWindow() {
    CKESMOApp* a = app();
    // The window is made once in InitInstance and is not created here, so before that the call
    // does nothing.
    if (a != nullptr && a->m_pKBestWnd) a->m_pKBestWnd->ShowSolutions();
}

// Returns false without moving when the active window is not a text view on a model, so the caller
// can tell that the line was not shown.
bool GoToModelLine(std::int32_t line) {
    CTextView* view = activeTextView();
    CTextDoc* doc = view != nullptr ? view->GetDocument() : nullptr;
    if (doc == nullptr || !isModelKind(doc->DocumentKind())) return false;
    view->GoToLine(line);
    return true;
}

void ReloadOutline() {
    CTextView* view = activeTextView();
    CTextDoc* doc = view != nullptr ? view->GetDocument() : nullptr;
    if (doc == nullptr) return;
    if (COutlineView* outline = doc->GetOutlineView()) outline->LoadOutlineObjects();
}

bool MarkActiveAsOlderModel() {
    CTextView* view = activeTextView();
    CTextDoc* doc = view != nullptr ? view->GetDocument() : nullptr;
    if (doc == nullptr) return false;
    // The kind changes before the title is updated, so the title is built from the new kind. The
    // document still counts as a model for GoToModelLine and CurrentModelName.
    doc->SetDocumentKind(KIND_OLDER_MODEL);
    doc->UpdateTitle();
    view->RemoveSyntaxColors();
    return true;
}

void LoadModelWindow() {
    if (CKESMOApp* a = app()) a->LoadModelWindow(1);
}

std::string ProgramFolder() {
    CKESMOApp* a = app();
    return a != nullptr ? a->m_strProgramFolder : std::string();
}

void AddSolutionVariable(const char* name, double value, double second) {
    CKESMOApp* a = app();
    if (a == nullptr) return;
    // The stream is created on the first variable if start-up has not made it yet;
    // ResetSolutionVariables empties an existing stream but never creates one.
    if (!a->m_varStream) a->m_varStream = std::make_shared<CVStream>();
    a->m_varStream->AddVariable(name, value, second);
}

void ResetSolutionVariables() {
    CKESMOApp* a = app();
    if (a != nullptr && a->m_varStream) a->m_varStream->Reset();
}

// Without an application the destination is not written, so the caller must not count on its
// contents then.
void GetPointerValues(int pointer, int count, double* destination) {
    if (CKESMOApp* a = app()) a->GetPointerValues(pointer, count, destination);
}

void PutPointerValues(int pointer, int count, const double* source) {
    if (CKESMOApp* a = app()) a->PutPointerValues(pointer, count, source);
}

}  // namespace applinks
