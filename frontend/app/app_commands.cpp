// New windows, the options sheet, the application's Solve, the MPS import, taking a command
// file, and the dispatch of the application's commands by id.
#include <QMainWindow>

#include "engine/core/command_input.h"
#include "engine/core/config.h"
#include "frontend/app/file_type_rule.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/charts/stat_dlg.h"
#include "frontend/dialogs/options_sheet.h"
#include "frontend/dialogs/parameter_snapshot.h"
#include "frontend/documents/file_dialogs.h"
#include "frontend/documents/text_document.h"

// Carries out application commands, with OnCommand as the entry that maps an id to a handler. A
// new default document takes its kind from the file format held in the engine state at that
// moment, so a changed setting affects the next document. The MPS import and TakeCommandsFile both
// record their path in m_strLastFile, which other code here can use as the current file name. The
// import is refused unless the engine is idle, while Solve acts only during a solve.
CTextDoc* CKESMOApp::NewDefaultDocument() {
    CKESMOTolerances snapshot(g_pState);
    return qobject_cast<CTextDoc*>(CreateDocumentOfKind(DocumentKindForFileFormat(snapshot.m_nValue[param::FILFMT - 1])));
}

void CKESMOApp::OnFileNew() { NewDefaultDocument(); }

void CKESMOApp::OnFileNewDialog() {
    CFileNewDlg dialog(m_pMainWnd.data());
    const int entry = dialog.DoModal();
    // A negative entry means that nothing was chosen, so no document is made; entry 0 is a valid
    // choice.
    if (entry >= 0) CreateDocumentOfKind(DocumentKindForNewEntry(entry));
}

void CKESMOApp::ShowOptionsSheet() {
    COptionsPropertySheet sheet(QStringLiteral("Kesmo Options"), m_pMainWnd.data(), 0);
    sheet.DoModal();
}

// This command does not start a solve: it interrupts the one in progress through the status
// window, and without a running solve it does nothing.
void CKESMOApp::OnSolve() {
    if (m_bSolveRunning != 0 && m_pStatusWnd) m_pStatusWnd->OnInterrupt();
}

void CKESMOApp::OnImportMps() {
    if (IsEngineIdle() != 1) {
        ShowAppMessage(1003);
        return;
    }
    // The dialog works on a copy, so a cancelled choice leaves m_strLastFile as it was.
    std::string path = m_strLastFile;
    if (GetMpsFileName(path) != 1) return;
    m_strLastFile = path;
    ImportModelFile(m_strLastFile, 1);
}

void CKESMOApp::TakeCommandsFile(const char* path) {
    m_strLastFile = path;
    if (g_pPool != nullptr && g_pState != nullptr) TAKE(g_pPool, g_pState, path);
    // Set even when the engine is not bound and TAKE was skipped.
    m_bLineReady = 1;
}

bool CKESMOApp::OnCommand(int id) {
    switch (id) {
    case ID_FILE_OPEN: OnFileOpen(); return true;
    case ID_FILE_NEW: OnFileNew(); return true;
    case ID_FILE_NEW_DIALOG: OnFileNewDialog(); return true;
    case ID_FILE_LOG_OUTPUT: OnLogOutput(); return true;
    case ID_FILE_TAKE_COMMANDS:
        // The availability test is repeated at dispatch; an unavailable command does nothing but
        // still counts as handled, so the caller gets true.
        if (OnUpdateTakeCommands()) OnTakeCommands();
        return true;
    case ID_FILE_IMPORT_OLDER:
        if (OnUpdateImportOlderModel()) OnImportOlderModel();
        return true;
    case ID_FILE_EXCEL_READ_RANGE: ImportModelFromSpreadsheet(); return true;
    case ID_FILE_EXCEL_WRITE_RANGE: ExportModelToSpreadsheet(); return true;
    case ID_APP_EXIT: ExitApplication(); return true;
    case ID_FILE_PRINT_SETUP: return true;  // the printer is chosen when printing
    case ID_SOLVER_OPTIONS:
        if (OnUpdateOptions()) ShowOptionsSheet();
        return true;
    case ID_SOLVE: OnSolve(); return true;
    case ID_FILE_IMPORT_MPS: OnImportMps(); return true;
    case ID_WINDOW_COMMAND: OnCommandWindow(); return true;
    case ID_WINDOW_STATUS: OnStatusWindow(); return true;
    case ID_WINDOW_TILE_HORZ: OnWindowTile(); return true;
    case ID_HELP_AUTOUPDATE: OnAutoUpdate(); return true;
    default: return false;
    }
}
