// The application's file commands: File Open, Take Commands, the older-syntax import and
// Log Output, their file dialogs, and the opening of new windows of a kind.
#include <QLineEdit>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/core/config.h"
#include "engine/core/ksmtype.h"
#include "engine/core/model_text.h"
#include "engine/reports/value_access.h"
#include "frontend/app/file_type_rule.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/charts/chart_document.h"
#include "frontend/charts/chart_window.h"
#include "frontend/dialogs/dialog_base.h"
#include "frontend/dialogs/parameter_snapshot.h"
#include "frontend/dialogs/small_dialogs.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/document_windows.h"
#include "frontend/documents/engine_values.h"
#include "frontend/documents/file_dialogs.h"
#include "frontend/documents/graphic_document.h"
#include "frontend/documents/row_list_document.h"
#include "frontend/documents/text_document.h"

namespace {
constexpr char kTakeFilter[] =
    "Kesmo Models (*.km4)|*.km4|Kesmo Text Models (*.ksm)|*.ksm|Kesmo Data (*.kdt)|*.kdt|"
    "Kesmo Script (*.ktf)|*.ktf|Kesmo Report (*.kgr)|*.kgr|All Files (*.*)|*.*||";
constexpr int kTopicFileOpen = 123137;
constexpr int kTopicTake = 98312;
constexpr int kTopicImportOlder = 98313;
constexpr int kTopicImportMps = 105547;
constexpr int kTopicLog = 132609;
constexpr unsigned kFileDialogFlags = 0x36;

// A filter list ("desc|pattern|...") in the form the type-change rule reads: one string per
// entry, as the platform passes it.
std::string nulSeparated(std::string_view bars) {
    std::string out(bars);
    for (char& c : out)
        if (c == '|') c = '\0';
    return out;
}

// Keeps the typed name's extension in step with each change of the file type.
void followTypeChanges(CFileDialog2& dialog, const std::string& filter) {
    // The filter is captured by value because the connection outlives this call. Passing the
    // dialog as context ends the connection with the dialog.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filter](const QString&) {
        // Looks up the name field of Qt's own file dialog by its object name. A native dialog has
        // no such child, and the typed name is then left alone.
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (edit == nullptr) return;
        const std::string renamed =
            FileNameForTypeChange(nulSeparated(filter), dialog.GetFilterIndex(), edit->text().toStdString());
        if (renamed != edit->text().toStdString()) edit->setText(QString::fromStdString(renamed));
    });
}
}  // namespace

// Returns 1 for both OK and Cancel; a cancel is recognised by the emptied path, so callers have to
// test both. Zero means the dialog ended in some other way, and path is then untouched. The chosen
// filter is remembered only on OK.
int CKESMOApp::DoFileDialog(int open, std::string& path, const std::string& title, int helpTopic,
                            const std::string& defaultExt, int filterIndex, const std::string& filter) {
    CFileDialog2 dialog(open != 0, defaultExt, path, kFileDialogFlags, filter, nullptr);
    // Set only while the dialog is up and cleared right after it, so a help topic does not linger
    // once the dialog has closed.
    m_nFileDialogHelpId = helpTopic;
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.nFilterIndex = filterIndex;
    followTypeChanges(dialog, filter);
    const int result = dialog.DoModal();
    m_nFileDialogHelpId = 0;
    if (result == IDOK) {
        path = dialog.GetPathName();
        m_nLastFilterIndex = dialog.GetFilterIndex();
        return 1;
    }
    if (result == IDCANCEL) {
        path.clear();
        return 1;
    }
    return 0;
}

void CKESMOApp::OnFileOpen() {
    CKESMOTolerances snapshot(g_pState);
    // Parameter numbers count from 1 and the snapshot array from 0, hence the subtraction.
    const int kind = DocumentKindForFileFormat(snapshot.m_nValue[param::FILFMT - 1]);
    const std::string filter = BuildFileFilterList(kind, -1);
    std::string path;
    if (DoFileDialog(1, path, "File Open...", kTopicFileOpen, std::string(), m_nLastFilterIndex, filter) != 1 ||
        path.empty())
        return;
    if (OpenDocumentFile(path.c_str()) != nullptr) {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        // The working folder follows the file only after it has opened. A bare file name has an
        // empty parent path, which is skipped because there is no folder to change to.
        if (!folder.empty() && chdir(folder.c_str()) != 0) {
            // The working folder stays as it was.
        }
    }
}

void CKESMOApp::OnTakeCommands() {
    std::string path;
    // Filter 4 is the fourth description and pattern pair of kTakeFilter, the *.ktf scripts. The
    // import below uses the same list with 6, its last pair, which shows all files.
    if (DoFileDialog(1, path, "Take Commands...", kTopicTake, std::string(), 4, kTakeFilter) == 1 &&
        !path.empty())
        TakeCommandsFile(path.c_str());
}

void CKESMOApp::OnImportOlderModel() {
    std::string path;
    if (DoFileDialog(1, path, "Import ZUMRA File...", kTopicImportOlder, std::string(), 6, kTakeFilter) == 1 &&
        !path.empty())
        TakeCommandsFile(path.c_str());
}

// Works as a toggle: with a log open it only closes it, and otherwise it asks for a name and opens
// one.
void CKESMOApp::OnLogOutput() {
    if (m_pLogFile != nullptr) {
        CloseLogFile();
        return;
    }
    std::string path;
    if (GetLogFileName(path) == 0 || path.empty()) return;
    if (!OpenLogFile(path)) ShowAppMessage(1005, path);
}

// Returns 1 with a path only when the user accepted and a file is selected. The echo and append
// choices are stored just in that case, and before OpenLogFile runs, which reads the append flag
// to choose between adding to the file and emptying it.
int CKESMOApp::GetLogFileName(std::string& path) {
    CLogFileDialog dialog(nullptr);
    dialog.setNameFilters(ConvertFileFilter("All Files (*.*)|*.*||"));
    dialog.setWindowTitle(QStringLiteral("Log Output..."));
    dialog.AddLogOptions(m_bLogEcho != 0, m_bLogAppend != 0);
    m_nFileDialogHelpId = kTopicLog;
    const bool ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    m_nFileDialogHelpId = 0;
    if (!ok) return 0;
    m_bLogEcho = dialog.EchoToScreen() ? 1 : 0;
    m_bLogAppend = dialog.AppendOutput() ? 1 : 0;
    path = dialog.selectedFiles().front().toStdString();
    return 1;
}

int CKESMOApp::GetMpsFileName(std::string& path) {
    CMPSFileDialog dialog(nullptr);
    dialog.setNameFilters(ConvertFileFilter("MPS Files (*.mps)|*.mps||"));
    dialog.setWindowTitle(QStringLiteral("Import MPS File..."));
    // Starts from the last accepted format; the member changes only on acceptance, so a cancel
    // keeps the earlier setting.
    dialog.AddFormatChoice(m_bMpsFixedFormat != 0);
    m_nFileDialogHelpId = kTopicImportMps;
    const bool ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    m_nFileDialogHelpId = 0;
    if (!ok) return 0;
    m_bMpsFixedFormat = dialog.FixedFormat() ? 1 : 0;
    path = dialog.selectedFiles().front().toStdString();
    return 1;
}

// Opens a window of the given kind and returns its document, or null if none could be opened.
// Kinds without a case of their own become text documents, which is why OpenCommandWindow and
// LoadModelWindow can cast the result to CTextDoc.
CDocument* CKESMOApp::CreateDocumentOfKind(int kind) {
    switch (kind) {
    case KIND_GRAPH:
    case KIND_MATRIX_PICTURE: {
        CGraphicDoc* doc = OpenNewGraphicWindow(kind);
        if (doc == nullptr) return nullptr;
        doc->SetDocumentKind(kind);
        doc->SetPictureTitle();
        return doc;
    }
    case KIND_CHART: {
        CChartDirDoc* doc = OpenChartWindow();
        if (doc == nullptr) return nullptr;
        CChartDirDoc::UpdateChartTitle(doc);
        return doc;
    }
    case KIND_ROW_LIST: {
        CRowListDoc* doc = OpenNewRowListWindow();
        if (doc == nullptr) return nullptr;
        doc->SetDocumentKind(KIND_ROW_LIST);
        doc->UpdateTitle();
        return doc;
    }
    default: {
        CTextDoc* doc = OpenNewTextWindow(kind);
        if (doc == nullptr) return nullptr;
        doc->SetDocumentKind(kind);
        doc->UpdateTitle();
        return doc;
    }
    }
}

// Opens a model window and fills it with the engine's current model text. The window is made
// before the counts are checked, so a result of 0 can still leave a new, empty window open. With
// setPath set, the last file name gets the text extension and becomes the document's path.
int CKESMOApp::LoadModelWindow(int setPath) {
    auto* doc = qobject_cast<CTextDoc*>(CreateDocumentOfKind(KIND_MODEL));
    if (doc == nullptr) {
        ShowAppMessage(1008);
        return 0;
    }
    if (EngineIntValue(LK_LINEENDSBASE, 0) <= 0) return 0;
    const std::int32_t lines = EngineIntValue(LK_MODELLINES, 0);
    if (lines <= 0) return 0;
    const std::int32_t chars = std::max(EngineIntValue(LK_MODELCHARS, 0), 0);
    std::vector<char> text;
    try {
        // Room for the characters, a CR LF for each of lines + 1 fetches, and a terminator: 10
        // lines with 200 characters need 200 + 22 + 1 = 223 bytes.
        text.assign(static_cast<std::size_t>(chars) + 2 * (static_cast<std::size_t>(lines) + 1) + 1, '\0');
    } catch (const std::bad_alloc&) {
        ShowAppMessage(1007);
        return 0;
    }
    // Declared outside the loop because it is carried from call to call and marks the end of the
    // whole text afterwards.
    std::int32_t len = 0;
    for (std::int32_t k = 1; k <= lines + 1; ++k) {
        // Each line with its CR LF; the buffer was sized from the engine's own counts.
        GTLINE(g_pPool, g_pState, &k, &len, text.data());
        if (len > static_cast<std::int32_t>(text.size()) - 1) break;
    }
    // The position is clamped to the last byte, so the terminator stays inside the buffer whatever
    // length came back.
    text[static_cast<std::size_t>(std::min<std::int32_t>(len, static_cast<std::int32_t>(text.size()) - 1))] = '\0';
    doc->SetText(text.data());
    if (setPath != 0) {
        m_strLastFile = ChangeExtensionToText(m_strLastFile);
        doc->SetPathName(m_strLastFile, true);
    }
    doc->SetDocumentKind(KIND_MODEL);
    doc->UpdateTitle();
    return 1;
}

int CKESMOApp::IsCompoundFile(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return 0;
    // Only the first byte is examined. It is kept as an int so that the end-of-file value of an
    // empty file stays distinct from real bytes; such a file gives 0, as does one that cannot be
    // opened.
    const int first = std::fgetc(f);
    std::fclose(f);
    return first == 0xD0 ? 1 : 0;
}
