// Files named by the user become windows: MPS, MPI and LP files through the engine's
// readers as model text, compound files as model documents, everything else as plain text.
#include <QMdiSubWindow>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include <sys/stat.h>

#include "engine/datalinks/model_import.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/document_windows.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"
#include "frontend/frame/child_frames.h"
#include "frontend/frame/main_frame.h"
#include "frontend/frame/status_bar.h"

namespace {

// The engine's file type of an import by extension; 0 for other files.
int importType(const std::string& path) {
  // OpenDocumentFile tests the result as a condition, so 0 has to remain the value for "not an
  // import".
  std::string ext = GetLowerExtension(path);
  if (ext == "mps") return MPFILE_MPS;
  if (ext == "mpi") return MPFILE_MPI;
  if (ext == "lp") return MPFILE_LP;
  return 0;
}

void lockPane0(const char* text) {
  if (g_pMainFrame && g_pMainFrame->GetStatusBar())
    g_pMainFrame->GetStatusBar()->LockPane0Text(QString::fromLatin1(text));
}

void unlockPane0() {
  if (g_pMainFrame && g_pMainFrame->GetStatusBar())
    g_pMainFrame->GetStatusBar()->UnlockPane0Text(QString());
}

// The whole file as text; false when it cannot be opened. *noMemory on allocation failure.
bool readPlainFile(const std::string& path, std::unique_ptr<char[]>& buffer, bool* noMemory) {
  *noMemory = false;
  // Folders and devices have no text to read.
  struct stat status {};
  // This comes before fopen because opening a folder for reading can succeed and opening a pipe
  // can block.
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  long length = -1;
  if (std::fseek(in, 0, SEEK_END) == 0) length = std::ftell(in);
  std::rewind(in);
  if (length < 0) {
    std::fclose(in);
    return false;
  }
  // The read asks for length + 1 bytes and the terminator needs a place at index length, so the
  // buffer must be larger than the file.
  buffer.reset(new (std::nothrow) char[static_cast<std::size_t>(length) + 16]);
  if (!buffer) {
    std::fclose(in);
    *noMemory = true;
    // True here means the file did open; the caller has to look at noMemory before using the
    // buffer.
    return true;
  }
  std::size_t got = std::fread(buffer.get(), 1, static_cast<std::size_t>(length) + 1, in);
  std::fclose(in);
  // The file may have grown since it was measured: with length 10, a read of 11 is cut to 10 and
  // the NUL goes to index 10.
  if (got > static_cast<std::size_t>(length)) got = static_cast<std::size_t>(length);
  buffer[got] = '\0';
  return true;
}

}  // namespace

CTextDoc* CKESMOApp::OpenDocumentFile(const char* pathText) {
  std::string path = pathText ? pathText : "";
  if (int type = importType(path)) {
    // An import runs through the engine's own state, so it is refused unless the engine is idle.
    // Other files skip this test.
    if (IsEngineIdle() != 1) {
      ShowAppMessage(1003);
      return nullptr;
    }
    ImportModelFile(path, type);
    return GetActiveTextDocument();
  }
  if (g_pMainFrame) g_pMainFrame->CloseEmptyUntitledWindow();
  // From here on every path must reach unlockPane0 at the end, so failures set or leave doc null
  // instead of returning.
  lockPane0("Reading document...");
  CTextDoc* doc = nullptr;
  if (IsCompoundFile(path.c_str())) {
    // A model document: the text template opens it and the document reads the file.
    doc = qobject_cast<CTextDoc*>(CreateDocumentOfKind(KIND_MODEL));
    if (doc && !doc->OnOpenDocument(path)) {
      if (QMdiSubWindow* frame = doc->GetFrame()) {
        // With the flag cleared, SaveModified returns true without a question, so a half-opened
        // document is not offered for saving.
        doc->SetModifiedFlag(false);
        frame->close();
      }
      doc = nullptr;
    }
  } else {
    std::unique_ptr<char[]> text;
    bool noMemory = false;
    // The order of the tests matters: a failed open leaves the buffer null with noMemory false,
    // while a failed allocation returns true. The window is created only once the text is in
    // memory, so neither failure leaves an empty one behind.
    if (!readPlainFile(path, text, &noMemory)) {
      ShowAppMessage(1006, path);
    } else if (noMemory) {
      ShowAppMessage(1007);
    } else if (!(doc = qobject_cast<CTextDoc*>(CreateDocumentOfKind(KIND_MODEL)))) {
      ShowAppMessage(1008);
    } else {
      int kept = 0;
      // Works on the buffer in place and reports through kept how much of it to use, so it must
      // run before SetText.
      CTextDoc::StripLineNumbers(doc, text.get(), &kept);
      CTextView* view = doc->GetView();
      if (view) view->ResetTextFormat();
      doc->SetText(std::string_view(text.get(), static_cast<std::size_t>(kept)));
      text.reset();
      if (view) view->ResetTextFormat();
      doc->SetPathName(path, true);
    }
  }
  if (doc) {
    // The window was created as KIND_MODEL whatever the file holds; the extension now decides.
    // "plan.ksm" becomes 11 and "notes.txt" becomes 0. This has to precede UpdateTitle and the
    // kind tests below.
    doc->SetDocumentKind(GetFileKind(path));
    doc->UpdateTitle();
    if (g_pMainFrame) g_pMainFrame->MoveLoneWindowTopLeft();
    if (doc->DocumentKind() != KIND_MODEL) doc->NormalizeLineEnds();
    if (CTextView* view = doc->GetView()) view->RequestFullRecolor();
    // The outline pane belongs to models.
    if (auto* frame = qobject_cast<CSplitterFrame*>(doc->GetFrame()))
      frame->ShowColumn(1, IsModelKind(doc->DocumentKind()));
  }
  unlockPane0();
  return doc;
}

void CKESMOApp::ImportModelFile(std::string path, int type) {
  // The blank start-up window gives way to the imported model.
  QMdiSubWindow* replace = nullptr;
  if (g_pMainFrame && g_pMainFrame->CountChildWindows() == 1) {
    auto* frame = qobject_cast<CSplitterFrame*>(g_pMainFrame->GetActiveChild());
    auto* doc = frame ? qobject_cast<CTextDoc*>(frame->GetActiveDocument()) : nullptr;
    // The window is replaced only if it is the sole one, holds a model kind, has no path and is
    // empty, so no user text is lost.
    if (doc && IsModelKind(doc->DocumentKind()) && doc->GetPathName().empty() && doc->GetView() &&
        doc->GetView()->document()->isEmpty())
      replace = frame;
  }
  if (!g_pPool || !g_pState) return;
  // The engine's flag is the reverse of the setting: fixed format on passes 0.
  std::int32_t freeFormat = m_bMpsFixedFormat ? 0 : 1;
  std::int32_t length = static_cast<std::int32_t>(path.size());
  std::int32_t kind = type;
  std::int32_t status = 0;
  LOADMPFILE(g_pPool, g_pState, path.c_str(), &length, &kind, &freeFormat, &status);
  // Nothing on screen has changed yet, so a failed read leaves the blank window in place.
  if (status != 0) return;
  std::int32_t size = 0;
  GETMODELSIZE(g_pPool, g_pState, &size);
  // A size of zero or less also leaves text null and so ends in message 1007.
  std::unique_ptr<char[]> text(size > 0 ? new (std::nothrow) char[static_cast<std::size_t>(size)] : nullptr);
  if (!text) {
    ShowAppMessage(1007);
    return;
  }
  GETMODEL(g_pPool, g_pState, text.get(), &size);
  // The size is taken to include the terminator: 100 leaves at most 99 characters, ending at index
  // 99. SetText below relies on this NUL to find the end.
  text[static_cast<std::size_t>(size) - 1] = '\0';
  if (replace) {
    if (auto* frame = qobject_cast<CChildFrame*>(replace))
      if (CDocument* doc = frame->GetActiveDocument()) doc->SetModifiedFlag(false);
    replace->close();
  }
  auto* doc = qobject_cast<CTextDoc*>(CreateDocumentOfKind(KIND_MODEL));
  if (doc) {
    // Only the display name is set, "blend" for "blend.mps". The path stays empty, so the document
    // is not tied to the imported file.
    doc->SetDisplayName(GetFileBaseName(path));
    doc->UpdateTitle();
    doc->SetText(text.get());
    if (CTextView* view = doc->GetView()) view->RequestFullRecolor();
    // Set after the text is in: the converted model has not been saved, so SaveModified will ask
    // about it.
    doc->SetModifiedFlag(true);
  }
  AddToRecentFileList(path);
}
