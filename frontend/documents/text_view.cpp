/*
 * Turns an editor widget into the text window's view and the command window's line source. Enter
 * in a command window stores the caret line as pending, and GetPendingInputLine hands it out ahead
 * of the in-memory script held in globals. Edits to uncoloured text of a coloured kind raise a
 * recolour flag, and RecolorAll later clears it and switches the colorer on. Commands the view
 * does not know go on to its document, whose view-side methods are defined here too.
 */
#include "frontend/documents/text_view.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <cstdlib>
#include <ctime>

#include "engine/core/command_input.h"
#include "engine/reports/value_access.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/dialogs/dialog_base.h"
#include "frontend/dialogs/small_dialogs.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/engine_values.h"
#include "frontend/documents/syntax_colouring.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_lines.h"
#include "frontend/frame/command_ids.h"

namespace {

int askKeyword(std::string& word) {
  CKESMOApp* app = CKESMOApp::Instance();
  return app ? app->IsKeyword(word) : 0;
}

// The kinds whose text is coloured.
bool colouredKind(int kind) {
  return kind == KIND_MODEL || kind == KIND_TEXT_MODEL || kind == KIND_DATA || kind == KIND_SCRIPT;
}

}  // namespace

CTextView::CTextView(CTextDoc* doc, QWidget* parent) : QPlainTextEdit(parent), m_pDocument(doc) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setLineWrapMode(QPlainTextEdit::NoWrap);
  m_pColorer = new CSyntaxColorer(document(), askKeyword);
  if (doc) doc->SetView(this);
  // New, typed and pasted text is coloured too, once the user pauses.
  connect(document(), &QTextDocument::contentsChanged, this, [this] {
    // An enabled colorer needs no request, and colours taken off on purpose must stay off. The
    // pending flag also keeps a burst of typing from starting a timer for every key.
    if (m_bColorsRemoved || IsColoring() || m_bRecolorPending || !m_pDocument ||
        !colouredKind(m_pDocument->DocumentKind()))
      return;
    m_bRecolorPending = 1;
    // The command loop colours pending texts as it turns: this wakes it once the pause
    // it waits for has passed, even when nothing else happens meanwhile.
    const int delayMs = std::max(0, EngineIntValue(LK_SCLRDL, 0)) * 1000 + 50;
    // The empty handler is enough, because the timer event itself turns the loop. A setting of 2
    // wakes it after 2050 ms.
    QTimer::singleShot(delayMs, this, [] {});
  });
}

CTextView::~CTextView() = default;

void CTextView::SetPendingLine(const std::string& line) {
  m_strPendingLine = line;
  m_bLinePending = 1;
}

void CTextView::GetPendingInputLine(CTextView* view, char* line, int* length) {
  *length = 0;
  // The caller's buffer must hold this many characters; only *length tells where the line ends.
  int capacity = EngineIntValue(LK_LINECAP, 800);
  // A typed line wins and leaves the script position untouched, so the script resumes at the next
  // call.
  if (view && view->m_bLinePending == 1) {
    *length = CopyTypedLine(view->m_strPendingLine, line, capacity);
    view->m_bLinePending = 0;
    view->m_strPendingLine.clear();
    return;
  }
  if (!g_pScriptBuffer) return;
  const char* position = g_pScriptReadPos;
  // The script is released together with its last line, so the next call finds no buffer and
  // returns length 0. The read position points into that buffer and is cleared with it.
  bool usedUp = TakeScriptLine(&position, line, capacity, length);
  g_pScriptReadPos = const_cast<char*>(position);
  if (usedUp) {
    g_pScriptReadPos = nullptr;
    std::free(g_pScriptBuffer);
    g_pScriptBuffer = nullptr;
    if (g_pState) UNDOMEMTAKE(g_pState);
  }
}

void CTextView::AppendOutputText(const char* text) {
  if (!text) return;
  // A separate cursor inserts at the end, so a selection the user has made is not overwritten by
  // output.
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(QString::fromLatin1(EditorTextFromLines(text).c_str()));
  int limit = EngineIntValue(LK_WNLINE, 800);
  int lines = document()->blockCount();
  if (limit > 0 && lines > limit) {
    // Trimming a whole batch avoids cutting at every new line. With limit 800 and trim 400, 801
    // lines drop 400 and keep 401; 1500 lines drop 700 and keep 800. At least the last line stays.
    int remove = std::max(EngineIntValue(LK_WNTRIM, 400), lines - limit);
    remove = std::min(remove, lines - 1);
    QTextCursor head(document());
    head.movePosition(QTextCursor::Start);
    head.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, remove);
    head.removeSelectedText();
  }
  QTextCursor caret(document());
  caret.movePosition(QTextCursor::End);
  setTextCursor(caret);
  ensureCursorVisible();
}

void CTextView::GoToLine(int line) {
  // Lines count from 1 here and blocks from 0. A line below 1 goes to the first, one past the end
  // to the last.
  QTextBlock block = document()->findBlockByNumber(std::max(line, 1) - 1);
  if (!block.isValid()) block = document()->lastBlock();
  QTextCursor cursor(block);
  setTextCursor(cursor);
  centerCursor();
}

void CTextView::MoveFrameToTopLeft() {
  CTextDoc* doc = m_pDocument;
  QMdiSubWindow* frame = doc ? doc->GetFrame() : nullptr;
  if (frame) frame->move(0, 0);
}

bool CTextView::IsColoring() const { return m_pColorer->IsEnabled(); }

void CTextView::RecolorAll() {
  // Cleared before any early return, so a refused or unsuitable text is not offered again until
  // something requests it.
  m_bRecolorPending = 0;
  if (!m_pDocument || !colouredKind(m_pDocument->DocumentKind())) return;
  // A limit of 0 or less means no limit. Once the user has declined further questions, longer
  // texts are left as they are without asking.
  int limit = EngineIntValue(LK_SCLRLM, 1000);
  if (limit > 0 && document()->blockCount() > limit) {
    CKESMOApp* app = CKESMOApp::Instance();
    if (!app || !app->m_bAskLargeColoring) return;
    auto colour = QMessageBox::question(
        this, QStringLiteral("KESMO"),
        QStringLiteral("This text has more lines than the syntax coloring line limit (%1). "
                       "Color it anyway?")
            .arg(limit));
    auto again = QMessageBox::question(
        this, QStringLiteral("KESMO"),
        QStringLiteral("Ask again for texts beyond the syntax coloring line limit?"));
    // Stored whatever the first answer was, and for the whole application rather than this view.
    app->m_bAskLargeColoring = again == QMessageBox::Yes ? 1 : 0;
    if (colour != QMessageBox::Yes) return;
  }
  // Colouring is not an edit, so the modified state is saved and put back around it.
  bool modified = document()->isModified();
  m_bColorsRemoved = 0;
  m_pColorer->SetScript(m_pDocument->DocumentKind() == KIND_SCRIPT);
  m_pColorer->SetEnabled(true);
  document()->setModified(modified);
}

void CTextView::RemoveSyntaxColors() {
  // Set before the colorer is switched off: a contentsChanged during the switch would otherwise
  // find colouring disabled and request it again.
  m_bColorsRemoved = 1;
  bool modified = document()->isModified();
  m_pColorer->SetEnabled(false);
  document()->setModified(modified);
}

void CTextView::ResetTextFormat() {
  QTextCursor all(document());
  all.select(QTextCursor::Document);
  all.setCharFormat(QTextCharFormat());
  // Resetting the format is itself an undoable change that marks the text modified, so both traces
  // are wiped after it, not before.
  document()->clearUndoRedoStacks();
  document()->setModified(false);
}

bool CTextView::OnCommand(int id) {
  switch (id) {
    case ID_EDIT_CUT: cut(); return true;
    case ID_EDIT_COPY: copy(); return true;
    case ID_EDIT_PASTE: paste(); return true;
    case ID_EDIT_UNDO: undo(); return true;
    case ID_EDIT_REDO: redo(); return true;
    case ID_EDIT_SELECT_ALL: selectAll(); return true;
    case ID_EDIT_FIND:
    case ID_EDIT_REPLACE:
      applinks::ShowFindReplace(id == ID_EDIT_REPLACE);
      return true;
    case ID_EDIT_REPEAT:
      applinks::FindNextText();
      return true;
    case ID_EDIT_GOTO_LINE: {
      // The dialog gets the caret's line counted from 1 and the number of lines as its upper
      // figure.
      CGoToDlg dialog(this, textCursor().blockNumber() + 1, document()->blockCount());
      if (dialog.DoModal() == IDOK) GoToLine(dialog.m_nLine);
      return true;
    }
    case ID_EDIT_MATCH_PAREN: MatchParenthesis(); return true;
    case ID_FILE_SAVE:
      if (m_pDocument) m_pDocument->DoFileSave();
      return true;
    case ID_FILE_SAVE_AS:
      if (m_pDocument) m_pDocument->DoSaveAs();
      return true;
    case ID_INSERT_OBJECT:
      if (m_pDocument) m_pDocument->CreateClientItem(std::string());
      return true;
    case ID_BROWSER:
      if (m_pDocument) applinks::ToggleBrowserColumn(m_pDocument->GetFrame());
      return true;
    default: break;
  }
  // Only ids without a case above reach the document, and its answer tells the caller whether
  // anyone handled the command.
  if (m_pDocument) return m_pDocument->OnCommand(id);
  return false;
}

bool CTextView::MatchParenthesis() {
  QTextCursor caret = textCursor();
  QString text = toPlainText();
  int at = caret.position();
  static const QString opens = QStringLiteral("([{");
  static const QString closes = QStringLiteral(")]}");
  // The bracket after the caret, else the one before it.
  for (int pos : {at, at - 1}) {
    if (pos < 0 || pos >= text.size()) continue;
    QChar c = text[pos];
    int open = opens.indexOf(c), close = closes.indexOf(c);
    if (open < 0 && close < 0) continue;
    // An opening bracket searches forward, a closing one backward. Only brackets of the same shape
    // count, so "(]" does not disturb the depth of "(".
    int step = open >= 0 ? 1 : -1;
    QChar self = c, other = open >= 0 ? closes[open] : opens[close];
    int depth = 0;
    // In "(a(b))" with the caret at 0 the depth runs 1, 2, 1, 0 and the caret lands at 6.
    // Searching backward, it lands in front of the opening bracket.
    for (int i = pos; i >= 0 && i < text.size(); i += step) {
      if (text[i] == self) ++depth;
      if (text[i] == other && --depth == 0) {
        caret.setPosition(step > 0 ? i + 1 : i);
        setTextCursor(caret);
        return true;
      }
    }
    // An unmatched bracket after the caret ends the search; the one before the caret is then not
    // tried.
    return false;
  }
  return false;
}

void CTextView::keyPressEvent(QKeyEvent* event) {
  if (CKESMOApp* app = CKESMOApp::Instance()) app->m_tLastEdit = std::time(nullptr);
  bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // While a line still waits, Enter only breaks the line, so the waiting one is not overwritten.
  if (enter && m_pDocument && m_pDocument->DocumentKind() == KIND_COMMAND && !m_bLinePending) {
    // Read before the caret moves, so Enter on an earlier line enters that line again. The line
    // break then goes in at the end of the text, not in the middle of the old line.
    SetPendingLine(textCursor().block().text().toStdString() + "\r\n");
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
  }
  QPlainTextEdit::keyPressEvent(event);
}

void CTextView::focusInEvent(QFocusEvent* event) {
  // With several command windows, the one focused last becomes the application's command document.
  if (m_pDocument && m_pDocument->DocumentKind() == KIND_COMMAND)
    if (CKESMOApp* app = CKESMOApp::Instance()) app->m_pCommandDoc = m_pDocument;
  QPlainTextEdit::focusInEvent(event);
}

void CTextView::contextMenuEvent(QContextMenuEvent* event) {
  // The caller owns the standard menu, and exec returns only after it closes, so it can be freed
  // at the end of this scope.
  std::unique_ptr<QMenu> menu(createStandardContextMenu());
  if (applinks::HasMainFrame()) {
    menu->addSeparator();
    for (int id : {ID_BROWSER, ID_WINDOW_CLOSE_OTHERS}) {
      QAction* a = menu->addAction(id == ID_BROWSER ? QStringLiteral("&Browser")
                                                    : QStringLiteral("Close All Except This"));
      connect(a, &QAction::triggered, this, [id] {
        applinks::RunFrameCommand(id);
      });
    }
  }
  menu->exec(event->globalPos());
}

void CTextDoc::SetView(CTextView* view) {
  m_pView = view;
  // m_pView is a plain pointer, so this signal is what keeps it from dangling when the view is
  // destroyed first.
  if (view) connect(view, &QObject::destroyed, this, [this] { m_pView = nullptr; });
}

QPlainTextEdit* CTextDoc::ViewEditor() const { return m_pView; }

void CTextDoc::ResetViewTextFormat() {
  if (m_pView) m_pView->ResetTextFormat();
}

// Only raises the view's flag; the colouring itself happens later, when RecolorAll runs.
void CTextDoc::RecolorView() {
  if (m_pView) m_pView->RequestFullRecolor();
}
