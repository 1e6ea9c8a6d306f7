// The application object's life: start-up, engine binding, shut-down and the destructor,
// which build and tear down the windows and dialogs of the other front-end areas.
#include "frontend/app/kesmo_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/command_processor.h"
#include "engine/core/config.h"
#include "engine/core/ksmtype.h"
#include "engine/core/model_release.h"
#include "engine/core/pool.h"
#include "engine/core/state_init.h"
#include "engine/solver/solver_environment.h"
#include "frontend/app/command_line_switches.h"
#include "frontend/callbacks/cv_stream.h"
#include "frontend/charts/stat_dlg.h"
#include "frontend/dialogs/kbest_window.h"
#include "frontend/dialogs/parameter_snapshot.h"
#include "frontend/dialogs/session_dialogs.h"
#include "frontend/dialogs/splash_window.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/text_document.h"
#include "frontend/frame/child_frames.h"
#include "frontend/frame/main_frame.h"

namespace {
// Brings the engine and the windows up in a fixed order and takes them down again. InitInstance
// finds the program folder, loads the runtime libraries and calls InitEngine, which allocates the
// state block, reads the configuration and sizes the pool from it; only then come the frame, the
// dialogs and the files named on the command line. A failed allocation stops start-up with false
// and leaves what was already built to the destructor. g_pState and g_pPool are used throughout
// the program but point into memory this object owns.
CKESMOApp* theInstance = nullptr;

constexpr std::int64_t kBytesPerMegabyte = 1048576;
constexpr int kParamMemory = param::MXMEMB;  // parameter number of the pool size in megabytes
constexpr int kMaxPath = 260;

}  // namespace

// Null until InitInstance or InitEngine has begun and again after the destructor, so callers must
// test it.
CKESMOApp* CKESMOApp::Instance() { return theInstance; }

bool CKESMOApp::InitEngine(int argc, char** argv) {
    theInstance = this;
    // InitInstance has already found the folder; this covers a call of InitEngine on its own.
    if (m_szProgramDir[0] == '\0') GetModulePath();
    const bool buffer = AllocateOutputBuffer();
    TraceStartup(250);
    if (!buffer) {
        ReportInitError(7);
        return false;
    }

    const std::int32_t stateSize = SIZEOFKSMTYPE();
    // A negative size is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number. The block is then at least sizeof(KSMTYPE): a reported size of -1 gives
    // exactly that.
    const std::size_t stateBytes = std::max<std::size_t>(static_cast<std::size_t>(std::max(stateSize, 0)),
                                                         sizeof(KSMTYPE));
    try {
        m_stateBlock.assign(stateBytes, 0);
    } catch (const std::bad_alloc&) {
        ReportInitError(1);
        return false;
    }
    // g_pState points into the vector's storage, so m_stateBlock must not be resized or cleared
    // while the engine is in use.
    g_pState = reinterpret_cast<KSMTYPE*>(m_stateBlock.data());
    TraceStartup(120);
    INIT(g_pState);
    TraceStartup(175);

    m_bEmbedded = 0;
    m_tLastEdit = -2147483647;
    m_pszOpenPath.reset();
    m_pszLogPath.reset();
    m_pszTakePath.reset();
    m_pPointerTable = nullptr;
    m_bCaptureForEngine = 0;
    m_bMpsFixedFormat = 1;
    TraceStartup(120);

    if (getcwd(m_szWorkDir, sizeof m_szWorkDir) == nullptr) m_szWorkDir[0] = '\0';
    m_strProgramFolder = m_szProgramDir;

    WNDPARAM(g_pState);
    TraceStartup(150);
    {
        // GETCONFIG takes writable buffers, so it gets copies of both folders; each copy is cut to
        // 259 characters and a terminating zero.
        char dir1[kMaxPath] = {};
        char dir2[kMaxPath] = {};
        std::snprintf(dir1, sizeof dir1, "%s", m_strProgramFolder.c_str());
        std::snprintf(dir2, sizeof dir2, "%s", m_szWorkDir);
        std::int32_t dirlen = kMaxPath;
        std::int32_t exists = 0;
        std::int32_t err = 0;
        GETCONFIG(g_pState, dir1, dir2, &dirlen, &exists, &err);
    }
    // Taken after GETCONFIG, so that the snapshot includes what that call put into the state; the
    // pool size below is read from it.
    m_tolerances = std::make_shared<CKESMOTolerances>(g_pState);
    m_tolerances->Retrieve();
    TraceStartup(160);

    m_strHelpFile = std::string(m_szProgramDir) + "Kesmo_19_Users_Manual.chm";
    if (!appFileExists(m_strHelpFile)) m_strHelpFile = m_strProgramFolder + "Kesmo_19_Users_Manual.chm";

    {
        // This first pass over the command line is only for the splash window. The pass that
        // involves the application comes in InitInstance, after the frame exists.
        CCommandLineInfo first;
        ParseCommandLine(first, argc, argv);
        if (first.m_nShellCommand == CCommandLineInfo::FileNew)
            first.m_nShellCommand = CCommandLineInfo::FileNothing;
        CSplashWnd::EnableSplash(first.m_bShowSplash ? 1 : 0);
    }
    TraceStartup(170);

    // Parameter numbers start at 1 and the array at 0, hence the -1. The product is formed in 64
    // bits: 4096 megabytes make 4294967296 bytes, which no longer fits in 32.
    const std::int64_t request = static_cast<std::int64_t>(m_tolerances->m_nValue[kParamMemory - 1]) *
                                 kBytesPerMegabyte;
    TraceStartup(180);
    std::int64_t size = AllocHeap(this, request, &m_pPoolBlock);
    // The size is passed by address, so the zero test and g_nPoolBytes use the value as it stands
    // after this call. m_nMemoryMB keeps the configured figure, not the size obtained.
    KESMHEAPSZ(g_pState, &size);
    if (size == 0) {
        ReportInitError(6);
        return false;
    }
    g_pPool = static_cast<std::int32_t*>(m_pPoolBlock);
    g_nPoolBytes = size;
    m_nMemoryMB = m_tolerances->m_nValue[kParamMemory - 1];
    INTMEM(g_pPool, g_pState);
    g_pState->POOLADDR = g_pPool;
    TraceStartup(207);

    return true;
}

bool CKESMOApp::InitInstance(int argc, char** argv) {
    theInstance = this;
    if (GetModulePath() == 0) {
        appMessageBox("Unable to load module path.");
        return false;
    }
    m_strTraceFile.clear();
    // A file kesmo.trc in the program folder switches the trace on. The name is appended without a
    // separator, so m_szProgramDir must end with one. Flag and file name have to be set before the
    // first checkpoint.
    m_bTraceStartup = appFileExists(std::string(m_szProgramDir) + "kesmo.trc") ? 1 : 0;
    if (m_bTraceStartup != 0) m_strTraceFile = std::string(m_szProgramDir) + "kesmo.log";
    TraceStartup(100);
    if (LoadRuntimeLibraries() == 0) return false;
    TraceStartup(142);

    if (!InitEngine(argc, argv)) return false;

    m_bMemoryDisplay = 0;
    m_nBusy = 0;
    m_bSolveRunning = 0;
    m_pStatusWnd = nullptr;
    m_strProductName = "Kesmo";
    m_strExeName = "kesmo64";
    m_strExtModel = "km4";
    m_strExtReport = "krp";
    m_strExtData = "kdt";
    m_strExtTextModel = "ksm";
    m_strExtScript = "ktf";
    m_strExtOlderModel = "ztx";
    m_strTextModelFilter =
        "Kesmo Models (*.ksm)|*.ksm|Kesmo Report (*.kgr)|*.kgr|All Files (*.*)|*.*||";
    m_strAllFilesFilter = "All Files (*.*)|*.*||";
    m_strReportFilter = "Kesmo Report (*.kgr)|*.kgr|All Files (*.*)|*.*||";
    // Each filter is a description and a pattern separated by zero bytes, and the literal's own
    // terminator closes the list with a second zero. The arrays are static because the members
    // keep pointers to them after this function returns.
    static constexpr char kLogFilter[] = "All Files (*.*)\0*.*\0";
    static constexpr char kMpsFilter[] = "MPS Files (*.mps)\0*.mps\0";
    m_pszLogFilter = kLogFilter;
    m_pszMpsFilter = kMpsFilter;
    m_bLineReady = 0;
    m_bEndRequested = 0;
    m_bLogAppend = 0;
    m_bLogEcho = 0;
    CloseLogFile();
    m_nTileChoice = 0;
    m_bWarnTextFormat = 1;

    // Nothing to initialise for embedding here; the checkpoints keep their numbers.
    TraceStartup(260);
    TraceStartup(270);
    m_bWin9x = 0;
    TraceStartup(280);
    TraceStartup(290);
    // The profile: the recent-file list and settings live under the maker's name.
    QCoreApplication::setOrganizationName(QStringLiteral("ZUMRA Systems, Inc."));
    QCoreApplication::setApplicationName(QStringLiteral("KESMO"));
    // The program ends when the engine's session ends, not when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // A filter on the Qt application object sees events before the objects they are meant for, so
    // this object's eventFilter has to stay cheap.
    if (QCoreApplication* qt = QCoreApplication::instance()) qt->installEventFilter(this);
    TraceStartup(300);
    m_hFixedFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_hGuiFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    TraceStartup(310);
    // Each kind of window makes its own document, frame and view (documents/).
    TraceStartup(320);
    TraceStartup(330);
    TraceStartup(340);
    TraceStartup(348);
    TraceStartup(344);
    TraceStartup(350);
    TraceStartup(360);
    TraceStartup(370);

    auto* frame = new (std::nothrow) CMainFrame();
    if (frame == nullptr) {
        ReportInitError(10);
        return false;
    }
    // Stored before OnCreate, so the destructor also deletes a frame whose creation failed.
    // g_pMainFrame is set only after success; until then the functions that test it treat the
    // frame as absent.
    m_pMainWnd = frame;
    if (frame->OnCreate() == -1) {
        ReportInitError(11);
        return false;
    }
    TraceStartup(380);
    g_pMainFrame = frame;
    frame->setAcceptDrops(true);
    TraceStartup(390);
    TraceStartup(400);
    TraceStartup(402);
    TraceStartup(410);
    TraceStartup(412);

    // This pass must follow InitEngine, which clears the open, log and take paths that are tested
    // further down.
    CXCommandLineInfo cmdInfo(*this);
    ParseCommandLine(cmdInfo, argc, argv);
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew)
        cmdInfo.m_nShellCommand = CCommandLineInfo::FileNothing;
    TraceStartup(420);
    m_strPrompt = ": ";
    TraceStartup(430);

    m_moreDlg = std::make_shared<CMoreDlg>(nullptr);
    m_pauseDlg = std::make_shared<CPauseDlg>(nullptr);
    m_tileDlg = std::make_shared<CTileDlg>(nullptr);
    // AddSolutionVariable may already have created the stream, and replacing it would lose its
    // variables.
    if (!m_varStream) m_varStream = std::make_shared<CVStream>();

    m_pStatusWnd = new (std::nothrow) CStatDlg(frame);
    if (m_pStatusWnd == nullptr) {
        ReportInitError(12);
        return false;
    }
    TraceStartup(440);
    m_pKBestWnd = new (std::nothrow) CNextBestDlg(frame);
    if (m_pKBestWnd == nullptr) {
        ReportInitError(14);
        return false;
    }
    TraceStartup(442);

    // An embedded or automated start ends here: the frame is not shown, no file from the command
    // line is opened or taken, and no command window is made. The start message is still posted.
    if (cmdInfo.m_bRunEmbedded || cmdInfo.m_bRunAutomated) {
        TraceStartup(444);
        m_bEmbedded = 1;
        TraceStartup(448);
        frame->PostStartMessage();
        return true;
    }

    frame->showMaximized();
    TraceStartup(540);
    TraceStartup(490);

    if (m_pszOpenPath) {
        const std::string path = m_pszOpenPath.get();
        if (!appFileExists(path) || OpenDocumentFile(path.c_str()) == nullptr) ShowAppMessage(1006, path);
    }
    TraceStartup(500);
    if (m_pszLogPath) {
        if (!OpenLogFile(m_pszLogPath.get())) ShowAppMessage(1005, m_pszLogPath.get());
    }
    TraceStartup(520);
    // Unattended needs both a command file and Qt's offscreen platform. It is set before the file
    // is taken, so commands run from it already see the flag.
    m_bUnattended = m_pszTakePath && QGuiApplication::platformName() == QLatin1String("offscreen") ? 1 : 0;
    if (m_pszTakePath) TakeCommandsFile(m_pszTakePath.get());
    // AUTOKM.DAT in the working folder is taken after the file from the command line, so its path
    // is the one left in m_strLastFile.
    if (m_szWorkDir[0] != '\0' && appFileExists(std::string(m_szWorkDir) + "/AUTOKM.DAT"))
        TakeCommandsFile((std::string(m_szWorkDir) + "/AUTOKM.DAT").c_str());

    BuildKeywordTable();
    m_bAskLargeColoring = 1;
    TraceStartup(550);

    // There is always somewhere to type: the command window opens with the program, behind
    // the windows that start-up opens.
    const int opened = frame->CountChildWindows();
    // Remembered so that the window on top can be made active again after the command window
    // opens. The count above is also taken first, so the command window does not pass for a
    // document opened by start-up.
    QMdiSubWindow* top = frame->GetActiveChild();
    if (FindCommandDocument() == nullptr && OpenCommandWindow(1) != 0 && top != nullptr)
        frame->MdiArea()->setActiveSubWindow(top);

    // Any path on the command line suppresses the blank document, even if that file could not be
    // opened.
    if (!m_pszOpenPath && !m_pszLogPath && !m_pszTakePath && opened == 0) {
        NewDefaultDocument();
        if (QMdiSubWindow* child = frame->GetActiveChild()) {
            child->activateWindow();
            child->setFocus();
        }
    }
    TraceStartup(580);

    frame->PostStartMessage();
    TraceStartup(600);
    return true;
}

// Refuses while the engine is busy. Otherwise the compiled model is released, the end is flagged
// and the quit message posted before the frame is destroyed; memory and libraries stay until the
// destructor.
void CKESMOApp::ExitApplication() {
    if (IsEngineIdle() != 1) {
        ShowAppMessage(1003);
        return;
    }
    // Ask to save every modified document; a cancel keeps the program running.
    if (g_pMainFrame != nullptr) {
        // The command window is marked unmodified, so the loop below does not ask to save it.
        if (CTextDoc* command = FindCommandDocument()) command->SetModifiedFlag(false);
        for (QMdiSubWindow* w : g_pMainFrame->MdiArea()->subWindowList()) {
            auto* child = qobject_cast<CChildFrame*>(w);
            if (child != nullptr && child->GetActiveDocument() != nullptr &&
                !child->GetActiveDocument()->SaveModified())
                return;
        }
    }
    if (g_pPool != nullptr && g_pState != nullptr) RLSCOMPANDGEN(g_pPool, g_pState);
    m_bEndRequested = 1;
    PostQuitMessage();
    if (g_pMainFrame != nullptr) g_pMainFrame->DestroyWindow();
}

void CKESMOApp::OnAutoUpdate() {
    if (g_pMainFrame != nullptr) g_pMainFrame->m_bUpdateCheckStarted = 1;
    CheckForUpdates(1);
}

// Also runs after a start-up that stopped halfway, so members may still be null; delete, free and
// reset accept that.
CKESMOApp::~CKESMOApp() {
    m_pOutputBuffer.reset();
    delete m_pStatusWnd.data();
    delete m_pKBestWnd.data();
    m_pszOpenPath.reset();
    m_pszLogPath.reset();
    m_pszTakePath.reset();
    CloseLogFile();
    // The windows go before the engine they call.
    delete m_pMainWnd.data();
    m_moreDlg.reset();
    m_pauseDlg.reset();
    m_tileDlg.reset();
    std::free(m_pPoolBlock);
    m_pPoolBlock = nullptr;
    g_pPool = nullptr;
    g_nPoolBytes = 0;
    if (m_varStream) m_varStream->FreePackedCopy();
    // The engine state is released only if it lies in this object's own block. The library calls
    // need that memory, so they come before the block is cleared, and the runtime libraries are
    // freed after both.
    if (g_pState != nullptr && g_pState == reinterpret_cast<KSMTYPE*>(m_stateBlock.data())) {
        FREELIBRARY(g_pState);
        DELETEZUMRA(g_pState);
        g_pState = nullptr;
    }
    m_stateBlock.clear();
    FreeRuntimeLibraries();
    // Another application object may have registered itself since, and its entry must stay.
    if (theInstance == this) theInstance = nullptr;
}
