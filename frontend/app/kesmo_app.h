// The desktop program's single application object: start-up and shut-down, the command loop
// and the engine's output path, and the application's own file and window commands.
#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <list>
#include <memory>
#include <string>
#include <vector>

struct KSMTYPE;
class QEvent;
class QMainWindow;
class QTimer;
class CMainFrame;
class CStatDlg;
class CNextBestDlg;
class CMoreDlg;
class CPauseDlg;
class CTileDlg;
class CVStream;
class CKESMOTolerances;
class CDocument;
class CTextDoc;
class CTextView;
class KeywordTable;
namespace automation {
class Variant;
}

// The engine's blocks, passed to every engine call: the memory pool (4-byte words), the state
// block and the pool's size in bytes. The main frame's address: the frame clears it when it
// goes.
extern std::int32_t* g_pPool;
extern KSMTYPE* g_pState;
extern std::int64_t g_nPoolBytes;
extern CMainFrame* g_pMainFrame;

// The automation script being read by the command loop (heap copy, NUL-terminated) and its
// read position; both null when no script is being read.
extern char* g_pScriptBuffer;
extern char* g_pScriptReadPos;

// Command ids of the application's own commands.
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_WINDOW_TILE_HORZ = 57651;
inline constexpr int ID_FILE_NEW_DIALOG = 32879;
inline constexpr int ID_FILE_LOG_OUTPUT = 32832;
inline constexpr int ID_FILE_TAKE_COMMANDS = 32776;
inline constexpr int ID_FILE_IMPORT_OLDER = 32777;
inline constexpr int ID_FILE_EXCEL_READ_RANGE = 40614;
inline constexpr int ID_FILE_EXCEL_WRITE_RANGE = 40609;
inline constexpr int ID_SOLVER_OPTIONS = 32846;
inline constexpr int ID_SOLVE = 32833;
inline constexpr int ID_FILE_IMPORT_MPS = 40011;
inline constexpr int ID_WINDOW_COMMAND = 32775;
inline constexpr int ID_WINDOW_STATUS = 40090;
inline constexpr int ID_HELP_AUTOUPDATE = 40026;

// One element of the output capture stack.
struct CaptureBlock {
    std::vector<char> data;  // the captured text, NUL-terminated
    int used = 0;
    int capacity = 0;
};

// What the platform's own command-line walk keeps: the shell command, the first plain
// parameter and the embedding/automation/splash flags.
struct CCommandLineInfo {
    enum ShellCommand { FileNew, FileOpen, FilePrint, FileNothing, AppRegister, AppUnregister };
    virtual ~CCommandLineInfo() = default;
    virtual void ParseParam(const char* param, bool isSwitch, bool isLast);
    ShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;
    bool m_bShowSplash = true;
};

class CKESMOApp : public QObject {
    Q_OBJECT
public:
    CKESMOApp();
    ~CKESMOApp() override;
    CKESMOApp(const CKESMOApp&) = delete;
    CKESMOApp& operator=(const CKESMOApp&) = delete;

    // The single instance, null before InitInstance and after the destructor.
    static CKESMOApp* Instance();

    // Start-up. False ends the program after the failure was shown.
    bool InitInstance(int argc, char** argv);
    // The engine's part of start-up: output buffer, state block, configuration, parameter
    // snapshot and memory pool. False after the failure was shown.
    bool InitEngine(int argc, char** argv);
    bool AllocateOutputBuffer();
    int GetModulePath();
    void TraceStartup(int checkpoint);
    int LoadRuntimeLibraries();
    void FreeRuntimeLibraries();
    void ReportInitError(int code);
    int ExitInstance();
    void ExitApplication();
    int CheckForUpdates(int interactive);
    // Walks the command line over a parser; argument 0 is the program.
    void ParseCommandLine(CCommandLineInfo& info, int argc, char** argv);

    // Command loop and output path.
    std::int32_t RunEventLoop(char* line, std::int32_t* length, std::int32_t* status);
    // Whether an event handled by the loop starts a new idle phase.
    bool IsIdleMessage(const QEvent* event);
    // The idle work of one turn; false when there is no more.
    bool OnIdle(int count);
    // Sees every event first: the splash window, then the idle test.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void PumpPendingMessages();
    void RunIdleProcessing();
    int OpenCommandWindow(int withPrompt);
    CTextDoc* FindCommandDocument();
    int IsOpenTextDocument(CTextDoc* doc);
    int IsEngineIdle() const { return m_nBusy < 1 ? 1 : 0; }
    void SetEngineBusy(int done);
    void UpdateSolveButtons(int delta);
    void AppendOutput(const char* text, int newline, int now);
    void FlushOutput();
    int IsCaptureActive();
    int StartOutputCapture();
    // The caller owns the returned text (free it with std::free).
    char* TakeCapturedOutput();
    // Writes text to the log file when one is open; false after a write failure.
    bool WriteLog(const char* text, std::size_t length);
    // Marks the program's end: the command loop hands the engine the end status, and a
    // loop that is pumping returns.
    void PostQuitMessage();
    bool QuitPosted() const { return m_bQuitPosted; }

    // File, take, import and log commands.
    int DoFileDialog(int open, std::string& path, const std::string& title, int helpTopic,
                     const std::string& defaultExt, int filterIndex, const std::string& filter);
    int GetLogFileName(std::string& path);
    int GetMpsFileName(std::string& path);
    // The new window's document (a CTextDoc for the text kinds), or null.
    CDocument* CreateDocumentOfKind(int kind);
    int LoadModelWindow(int setPath);
    static int IsCompoundFile(const char* path);
    // Opens the log file (emptied unless m_bLogAppend); false when it cannot be opened.
    bool OpenLogFile(const std::string& path);
    void CloseLogFile();

    // New windows, options, MPS import, take and command states.
    CTextDoc* NewDefaultDocument();
    void TakeCommandsFile(const char* path);
    bool OnUpdateTakeCommands() const { return IsEngineIdle() == 1; }
    bool OnUpdateImportOlderModel() const { return IsEngineIdle() == 1; }
    bool OnUpdateOptions() const { return IsEngineIdle() == 1; }
    bool OnUpdateAutoUpdate() const;

    // Runs one application command by id; false when the application has no such command.
    bool OnCommand(int id);

    // Opening documents, model-file import and spreadsheet model exchange (documents/).
    CTextDoc* OpenDocumentFile(const char* path);
    void ImportModelFile(std::string path, int type);
    void ImportModelFromSpreadsheet();
    void ExportModelToSpreadsheet();
    // Keyword table of syntax colouring (documents/).
    int BuildKeywordTable();
    int IsKeyword(std::string& word);
    void GetKeywordTableSize(int* width, int* count);

    // The front end's own messages (1001 to 1016) and the error dialog they share with the
    // engine's messages.
    void ShowAppMessage(int number, const std::string& path = {});
    void ShowErrorDialog(int number, const std::string& text);

    // Automation: runs a caller's script in a nested command processor with the caller's
    // arrays lent for @POINTER; returns the status. The pointer callbacks' bodies.
    long RunScriptCore(automation::Variant* script, automation::Variant* divertFile,
                       automation::Variant* pointerCount, automation::Variant* values,
                       automation::Variant* starts);
    void GetPointerValues(int pointerNumber, int count, double* destination);
    void PutPointerValues(int pointerNumber, int count, const double* source);
    // The automation pointer table: m_pPointerTable points into the block; each entry's room
    // is the number of values of the caller's array from its start on.
    int m_nPointerCount = 0;
    int m_nPointerBase = 0;
    std::unique_ptr<double*[]> m_pointerTableBlock;
    std::unique_ptr<std::int64_t[]> m_pointerRoom;

public slots:
    void OnFileOpen();
    void OnFileNew();
    void OnFileNewDialog();
    void OnLogOutput();
    void OnTakeCommands();
    void OnImportOlderModel();
    void OnImportMps();
    void ShowOptionsSheet();
    void OnSolve();
    void OnCommandWindow();
    void OnStatusWindow();
    void OnWindowTile();
    void OnAutoUpdate();

public:
    // Start-up trace.
    int m_bTraceStartup = 0;
    std::string m_strTraceFile;
    // Folders and names; folders end in '/'.
    char m_szProgramDir[260] = {};
    std::string m_strProgramFolder;
    char m_szWorkDir[260] = {};
    std::string m_strHelpFile;
    std::string m_strProductName;
    std::string m_strExeName;
    std::string m_strExtModel, m_strExtReport, m_strExtData, m_strExtTextModel, m_strExtScript,
        m_strExtOlderModel;
    std::string m_strTextModelFilter, m_strAllFilesFilter, m_strReportFilter;
    const char* m_pszLogFilter = nullptr;
    const char* m_pszMpsFilter = nullptr;
    std::string m_strPrompt;
    std::string m_strLastFile;
    // Values of the switches -o, -l and -t: null, or a 256-byte buffer.
    std::unique_ptr<char[]> m_pszOpenPath, m_pszLogPath, m_pszTakePath;

    // Output buffer: capacity characters and a NUL.
    static constexpr int kOutputCapacity = 1600;
    std::unique_ptr<char[]> m_pOutputBuffer;
    int m_nOutputCapacity = 0;
    int m_nOutputUsed = 0;
    int m_nOutputLogged = 0;  // of the used characters, those already in the log file
    std::list<CaptureBlock> m_captureList;

    // Objects of the other front-end areas that the application keeps; their types are
    // only declared here, so the owners create them with their deleters.
    std::shared_ptr<CKESMOTolerances> m_tolerances;
    int m_nMemoryMB = 0;
    QPointer<CStatDlg> m_pStatusWnd;
    QPointer<CNextBestDlg> m_pKBestWnd;
    std::shared_ptr<CMoreDlg> m_moreDlg;
    std::shared_ptr<CPauseDlg> m_pauseDlg;
    std::shared_ptr<CTileDlg> m_tileDlg;
    std::shared_ptr<CVStream> m_varStream;

    // The main window (the main frame as a Qt window).
    QPointer<QMainWindow> m_pMainWnd;

    // Log file and its choices.
    std::FILE* m_pLogFile = nullptr;
    int m_bLogAppend = 0;
    int m_bLogEcho = 0;

    // Command-loop flags and counters.
    int m_bLineReady = 0;
    int m_bEndRequested = 0;
    int m_bEmbedded = 0;
    int m_bCaptureForEngine = 0;
    int m_bMemoryDisplay = 0;
    int m_bSolveRunning = 0;
    int m_bMpsFixedFormat = 1;
    int m_bAskLargeColoring = 0;
    int m_bWarnTextFormat = 1;
    // Set for a script run (-t) where no one can see a window (the offscreen platform):
    // error dialogs then write their text to the command window instead of waiting.
    int m_bUnattended = 0;
    int m_nBusy = 0;
    int m_nSolveCount = 0;
    int m_nLastFilterIndex = 0;
    int m_nFileDialogHelpId = 0;
    CTextDoc* m_pCommandDoc = nullptr;
    std::int64_t m_tLastEdit = -2147483647;
    double** m_pPointerTable = nullptr;
    int m_bWin9x = 0;
    // The system's fixed-pitch and user-interface fonts, taken at start-up.
    QFont m_hFixedFont;
    QFont m_hGuiFont;
    int m_nTileChoice = 0;  // 0 horizontal, 1 vertical; kept for the run
    // The workbook and range last chosen by the spreadsheet commands.
    std::string m_strWorkbookPath;
    std::string m_strRangeName;
    std::shared_ptr<KeywordTable> m_keywordTable;

private:
    bool m_bQuitPosted = false;
    bool m_bScriptTimerRunning = false;
    std::unique_ptr<QTimer> m_pScriptTimer;
    bool m_bIdleMessageSeen = false;
    int m_nLastMouseType = 0;
    int m_nLastMouseX = -1;
    int m_nLastMouseY = -1;
    // Blocks start-up allocated, freed by the destructor.
    void* m_pPoolBlock = nullptr;
    std::vector<char> m_stateBlock;
    std::vector<void*> m_loadedLibraries;
};

// The pool for a request of `request` bytes, as start-up sizes it: the whole request when it
// can be had, else a bisection between 64,000 bytes and the request down to an interval of
// 10,000 bytes, less a reserve of 512,000 bytes, truncated to a multiple of 8. `tryAlloc`
// answers whether a block of that many bytes can be had (it frees its probe). Returns the
// size, 0 when no pool can be had.
std::int64_t SizeMemoryPool(std::int64_t request, bool (*tryAlloc)(std::int64_t, void*),
                            void* context);
// Sizes and allocates the pool over the heap; *pool receives the block (std::free it), null
// on failure.
std::int64_t AllocHeap(CKESMOApp* app, std::int64_t request, void** pool);

// A regular file at `path`.
bool appFileExists(const std::string& path);
// The program's own warning box, for failures of start-up.
void appMessageBox(const std::string& text);
