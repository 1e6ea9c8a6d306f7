/*
 * Implements a text document whose content lives in its view's editor; without a view, reading
 * gives empty text and SetText does nothing. Line ends are converted on the way in and out of the
 * editor. Opening and saving both set the path and refresh the title, and the file's path can also
 * change the document's kind. Documents are listed from construction until they are closed or
 * destroyed.
 */
#include "frontend/documents/text_document.h"

#include <QFile>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <cerrno>
#include <cstring>
#include <vector>

#include "frontend/app/file_type_rule.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/frame/container_item.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/text_lines.h"
#include "frontend/documents/ui_services.h"

namespace {
// The text template's documents, oldest first.
std::vector<CTextDoc*> textDocuments;
}  // namespace

CTextDoc::CTextDoc(int kind, QObject* parent) : CDocument(kind, parent) {
  textDocuments.push_back(this);
}

CTextDoc::~CTextDoc() {
  // Harmless if OnCloseDocument has already removed the entry. The app's command document is
  // cleared as well, so that it does not point at a destroyed object.
  std::erase(textDocuments, this);
  if (CKESMOApp* app = CKESMOApp::Instance(); app && app->m_pCommandDoc == this)
    app->m_pCommandDoc = nullptr;
}

void CTextDoc::OnCloseDocument() {
  if (CKESMOApp* app = CKESMOApp::Instance(); app && app->m_pCommandDoc == this)
    app->m_pCommandDoc = nullptr;
  std::erase(textDocuments, this);
}

const std::vector<CTextDoc*>& CTextDoc::Documents() { return textDocuments; }

bool CTextDoc::IsModified() const {
  QPlainTextEdit* view = ViewEditor();
  // Typing changes only the editor's flag, so that one decides while there is a view.
  return view ? view->document()->isModified() : CDocument::IsModified();
}

void CTextDoc::SetModifiedFlag(bool modified) {
  CDocument::SetModifiedFlag(modified);
  if (QPlainTextEdit* view = ViewEditor()) view->document()->setModified(modified);
}

std::string CTextDoc::TitleText() const {
  if (DocumentKind() == KIND_COMMAND || DocumentKind() == KIND_GRAPH)
    return DocumentKindName(DocumentKind());
  return CDocument::TitleText();
}

void CTextDoc::UpdateTitle() { RefreshWindowTitle(); }

std::string CTextDoc::GetText() const {
  QPlainTextEdit* view = ViewEditor();
  if (!view) return {};
  return CrLfFromEditorText(view->toPlainText().toStdString());
}

void CTextDoc::SetText(std::string_view text) {
  QPlainTextEdit* view = ViewEditor();
  if (!view) return;
  // This clears the undo history and the modified state, so a caller that wants the document
  // marked sets the flag afterwards.
  view->setPlainText(QString::fromStdString(EditorTextFromLines(text)));
}

void CTextDoc::NormalizeLineEnds() {
  QPlainTextEdit* view = ViewEditor();
  if (!view) return;
  // The editor keeps one separator per line; stray CRs inside a line become line ends.
  std::string text = view->toPlainText().toStdString();
  // Leaving early keeps the undo history of a text that needs no change.
  if (text.find('\r') == std::string::npos) return;
  bool modified = IsModified();
  SetText(NormalizeLineEndText(text));
  SetModifiedFlag(modified);
}

void CTextDoc::StripLineNumbers(CTextDoc*, char* text, int* length) {
  int kept = StripLineNumberPrefixes(text);
  if (length) *length = kept;
}

int CTextDoc::StreamOutText(CTextDoc* doc, char* buffer, int size) {
  if (!doc || !buffer || size < 1) return 0;
  std::string text = doc->GetText();
  // A text of 10 characters needs a size of 11; with 10 the result is 0 and the buffer stays
  // untouched.
  if (text.size() + 1 > static_cast<std::size_t>(size)) return 0;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 1;
}

bool CTextDoc::OnOpenDocument(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = file.readAll();
  SetText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  ResetViewTextFormat();
  SetPathName(path);
  // The kind is set before the title, because TitleText depends on it.
  SetDocumentKind(GetFileKind(path));
  UpdateTitle();
  return true;
}

bool CTextDoc::OnSaveDocument(const std::string& path) {
  QPlainTextEdit* view = ViewEditor();
  // Takes the editor's own line ends, not the CR LF of GetText, and the binary mode below writes
  // them unchanged.
  std::string text = view ? view->toPlainText().toStdString() : std::string();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // Kept now because fclose may overwrite errno.
  int failure = errno;
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here after a
  // successful fwrite.
  if (out && std::fclose(out) != 0) {
    written = false;
    failure = errno;
  }
  if (!written) {
    errno = failure;
    ShowLastErrorBox();
    return false;
  }
  // Path and modified flag change only after a complete write, so a failed save leaves the
  // document marked as it was.
  SetPathName(path);
  SetModifiedFlag(false);
  UpdateTitle();
  return true;
}

bool CTextDoc::DoFileSave() {
  if (GetPathName().empty()) return DoSaveAs();
  return OnSaveDocument(GetPathName());
}

bool CTextDoc::DoSaveAs() {
  CKESMOApp* app = CKESMOApp::Instance();
  if (!app) return false;
  std::string path = GetPathName().empty() ? GetDisplayName() : GetPathName();
  const std::string filter = BuildFileFilter(DocumentKind());
  if (app->DoFileDialog(0, path, "Save As", 0, std::string(), 1, filter) != 1 || path.empty())
    return false;
  path = FileNameWithFilterExtension(filter, app->m_nLastFilterIndex, path);
  if (!OnSaveDocument(path)) return false;
  // The window becomes what its file now is: a model saved as a script is a script.
  const int kind = GetFileKind(path);
  // OnSaveDocument leaves the kind alone, so the title is refreshed again here. A path of no known
  // kind keeps the present one.
  if (kind != KIND_NONE && kind != DocumentKind()) {
    SetDocumentKind(kind);
    UpdateTitle();
    RecolorView();
  }
  return true;
}

CKESMOCntrItem* CTextDoc::CreateClientItem(const std::string& description) {
  // The document owns the item and the caller only borrows the pointer, which stays valid when the
  // list grows because each item has its own allocation.
  m_items.push_back(std::make_unique<CKESMOCntrItem>(description, this));
  return m_items.back().get();
}
