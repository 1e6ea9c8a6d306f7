// A model window's text to and from a named range of a workbook, through the spreadsheet
// link.
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/reports/value_access.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/documents/document_windows.h"
#include "frontend/documents/engine_values.h"
#include "frontend/documents/file_dialogs.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"
#include "frontend/frame/main_frame.h"
#include "links/spreadsheet/kesmxl.h"

namespace {

constexpr int kHelpTopic = 123137;
constexpr const char* kWorkbookFilter = "Excel (*.xl*)|*.xl*|All Files (*.*)|*.*||";
constexpr int kErrLinkStart = 133;
constexpr int kErrDisregarded = 61;
constexpr int kErrRangeTooSmall = 224;

// The open link; closed on every way out.
class LinkSession {
 public:
  LinkSession() = default;
  ~LinkSession() { Close(); }
  // A copy would hold the same handle and end the link a second time.
  LinkSession(const LinkSession&) = delete;
  LinkSession& operator=(const LinkSession&) = delete;
  bool Open() {
    // Success takes both a nonzero result and a nonzero handle. Otherwise m_open stays false and
    // Close() leaves the handle alone.
    m_open = XLXINIT(&m_handle) != 0 && m_handle != 0;
    return m_open;
  }
  void Close() {
    if (m_open) XLXEXIT(&m_handle);
    // Clearing the flag lets Close() run again, as in the destructor after an explicit call,
    // without a second XLXEXIT.
    m_open = false;
  }
  std::int64_t* Handle() { return &m_handle; }

 private:
  std::int64_t m_handle = 0;
  bool m_open = false;
};

// A link status as the engine's message, naming the range.
void reportLinkStatus(std::int32_t status, const std::string& range) {
  // A status without a case of its own is reported as 30; status 5, for example, becomes message
  // 13. Callers come here only with a nonzero status.
  int number = 30;
  switch (status) {
    case 3: number = 133; break;
    case 5: number = 13; break;
    case 6: number = 175; break;
    case 7: number = 27; break;
    default: break;
  }
  SetEngineMessageText(range.c_str());
  ShowEngineError(number);
}

// The workbook's range names; empty after a failure.
std::vector<std::string> rangeNames(std::int64_t* link) {
  std::int32_t size = 0, count = 0;
  // The first call passes no buffer and only asks for the size and count; the second, below, fills
  // a buffer of that size.
  if (XLXGETNAMES2(link, nullptr, &size, &count) == 0 || size <= 0 || count <= 0) return {};
  std::vector<char> buffer;
  try {
    buffer.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return {};
  }
  if (XLXGETNAMES2(link, buffer.data(), &size, &count) == 0 || count <= 0) return {};
  std::vector<std::string> names;
  const char* p = buffer.data();
  const char* end = buffer.data() + buffer.size();
  // The names lie one after another, each ended by a zero byte. With "A", 0, "BC", 0 the first
  // step takes "A" and moves 2 bytes, the second takes "BC" and moves 3, which reaches the end.
  // The bound on p stops the walk if count promises more names than the buffer holds.
  for (std::int32_t i = 0; i < count && p < end; ++i) {
    std::string name(p, strnlen(p, static_cast<std::size_t>(end - p)));
    p += name.size() + 1;
    names.push_back(std::move(name));
  }
  return names;
}

// The range dialog; the app's range name becomes its result (empty after Cancel).
bool chooseRange(CKESMOApp& app, const std::vector<std::string>& names, CRangeNamesDlg::Mode mode) {
  // The name from the last import or export is offered again, since both share m_strRangeName.
  CRangeNamesDlg dialog(names, app.m_strRangeName, mode, g_pMainFrame);
  dialog.DoModal();
  app.m_strRangeName = dialog.ResultName();
  return !app.m_strRangeName.empty();
}

std::string activeWorkbookPath(std::int64_t* link) {
  // Zero-filled, so the result is an empty string if the link writes nothing; the extra byte is
  // for the terminator.
  char path[XLX_TEXT_LEN + 1] = {};
  XLXGETNAMEOFACTIVEWORKBOOK(link, path);
  return path;
}

}  // namespace

// The text is read completely before any window is touched, so a failure up to that point leaves
// the open documents as they were. The link is closed by the session's destructor on each return.
void CKESMOApp::ImportModelFromSpreadsheet() {
  LinkSession link;
  if (!link.Open()) {
    ShowEngineError(kErrLinkStart);
    return;
  }
  if (m_strWorkbookPath.empty()) m_strWorkbookPath = activeWorkbookPath(link.Handle());
  // The dialog edits a copy, so a cancelled choice does not replace the remembered workbook.
  std::string path = m_strWorkbookPath;
  if (DoFileDialog(1, path, "Excel workbook for import...", kHelpTopic, std::string(),
                   m_nLastFilterIndex, kWorkbookFilter) != 1 ||
      path.empty())
    return;
  m_strWorkbookPath = path;
  // Zero means failure here, while the range calls below return zero for success.
  if (XLXOPENFILE(link.Handle(), path.c_str()) == 0) {
    ShowAppMessage(1006, path);
    return;
  }
  std::vector<std::string> names = rangeNames(link.Handle());
  // With no names the dialog is not opened at all; that case and Cancel end in the same message.
  if (names.empty() || !chooseRange(*this, names, CRangeNamesDlg::Read)) {
    ShowEngineError(kErrDisregarded);
    return;
  }
  std::int32_t size = 0;
  std::int32_t status = XLXGETSIZEOFTEXTRANGE(link.Handle(), m_strRangeName.c_str(), &size);
  if (status != 0) {
    reportLinkStatus(status, m_strRangeName);
    return;
  }
  std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<std::size_t>(size) + 1]);
  if (!text) {
    ShowEngineError(kErrDisregarded);
    return;
  }
  // The capacity counts the terminator and matches the allocation: a size of 100 gives 101.
  std::int32_t capacity = size + 1, lines = 0;
  status = XLXREADSCRIPT(link.Handle(), m_strRangeName.c_str(), text.get(), &capacity, &lines);
  if (status != 0) {
    reportLinkStatus(status, m_strRangeName);
    return;
  }
  // CR LF becomes the editor's CR; a last line end is dropped.
  std::string model;
  // "a", CR, LF, "b" becomes "a", CR, "b": the CR is copied and the extra step passes over the LF.
  // Looking at p[1] stays within the text because p[0] is not the terminator.
  for (const char* p = text.get(); *p; ++p) {
    model += *p;
    if (p[0] == '\r' && p[1] == '\n') ++p;
  }
  // Drops one line end only, so a text ending in two keeps the first.
  if (!model.empty() && (model.back() == '\r' || model.back() == '\n')) model.pop_back();
  if (g_pMainFrame) g_pMainFrame->CloseEmptyUntitledWindow();
  CTextDoc* doc = NewDefaultDocument();
  if (!doc) {
    ShowEngineError(kErrDisregarded);
    return;
  }
  doc->SetText(model);
  if (CTextView* view = doc->GetView()) view->RequestFullRecolor();
  // Must come after SetText, because replacing the editor's text resets its modified state.
  doc->SetModifiedFlag(true);
  if (g_pMainFrame) g_pMainFrame->MoveLoneWindowTopLeft();
}

void CKESMOApp::ExportModelToSpreadsheet() {
  if (m_strWorkbookPath.empty()) {
    std::int64_t none = 0;
    // The session is opened only after the file dialog in this direction, so there is no handle to
    // pass yet.
    m_strWorkbookPath = activeWorkbookPath(&none);
  }
  std::string path = m_strWorkbookPath;
  if (DoFileDialog(1, path, "Excel workbook for model ouput...", kHelpTopic, std::string(),
                   m_nLastFilterIndex, kWorkbookFilter) != 1 ||
      path.empty())
    return;
  m_strWorkbookPath = path;
  QString folder = QFileInfo(QString::fromStdString(path)).absolutePath();
  // This changes the current folder of the whole process, so relative paths used later resolve
  // against the workbook's folder.
  if (!folder.isEmpty()) QDir::setCurrent(folder);
  LinkSession link;
  if (!link.Open()) {
    ShowEngineError(kErrLinkStart);
    return;
  }
  if (XLXOPENFILE(link.Handle(), path.c_str()) == 0) {
    ShowAppMessage(1006, path);
    return;
  }
  CTextDoc* doc = GetActiveTextDocument();
  std::string text = doc ? doc->GetText() : std::string();
  if (text.empty()) {
    ShowEngineError(kErrDisregarded);
    return;
  }
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[text.size() + 16]);
  // StreamOutText needs room for the text and its terminator and returns 0 if it does not fit; 100
  // characters get 116 bytes here.
  if (!buffer || !CTextDoc::StreamOutText(doc, buffer.get(), static_cast<int>(text.size() + 16))) {
    ShowEngineError(kErrDisregarded);
    return;
  }
  std::vector<std::string> names = rangeNames(link.Handle());
  if (names.empty() || !chooseRange(*this, names, CRangeNamesDlg::Write)) {
    ShowEngineError(kErrDisregarded);
    return;
  }
  std::int32_t needed = 0, available = 0;
  std::int32_t status = XLXWRITESTRINGTORANGE(link.Handle(), m_strWorkbookPath.c_str(),
                                              m_strRangeName.c_str(), buffer.get(), &needed, &available);
  if (status != 0) {
    reportLinkStatus(status, m_strRangeName);
    return;
  }
  // A zero status does not yet mean that the model fitted. If 12 are needed and 10 available, the
  // export ends in the error below and not in the success message.
  if (needed > available) {
    SetEngineIntValue(LK_MSGLEN1, available);
    SetEngineIntValue(LK_MSGOBJ, needed);
    SetEngineMessageText(m_strRangeName.c_str());
    ShowEngineError(kErrRangeTooSmall);
    return;
  }
  QMessageBox::information(g_pMainFrame, QStringLiteral("KESMO"),
                           QString::fromStdString("Model successfully written to:\n   " +
                                                  m_strWorkbookPath + "\n   Range: " + m_strRangeName));
}
