/*
 * Decides when document windows may close and ties each document's lifetime to its frame. A close
 * event first asks OnClose; a refusal ignores the event, otherwise the document is told with
 * OnCloseDocument before the base class closes the window. Closing deletes the frame, and the
 * document goes with it as its child. The splitter frame adds panes to this, while the picture
 * frame has its own rule.
 */
#include "frontend/frame/child_frames.h"

#include <QCloseEvent>
#include <QSplitter>

#include "frontend/documents/document_base.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/graphic_document.h"
#include "frontend/documents/outline_view.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"

CChildFrame::CChildFrame(QWidget* parent) : QMdiSubWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
}

CChildFrame::~CChildFrame() = default;

void CChildFrame::SetDocument(CDocument* doc) {
  m_pDocument = doc;
  if (doc) {
    doc->setParent(this);  // the document lives as long as its window
    doc->SetFrame(this);
  }
}

bool CChildFrame::OnClose() {
  CDocument* doc = m_pDocument;
  // A frame without a document refuses to close, so SetDocument must come first.
  if (!doc) return false;
  // The command window (the first text document of its kind) never asks to be saved.
  for (CTextDoc* text : CTextDoc::Documents()) {
    if (text->DocumentKind() != KIND_COMMAND) continue;
    // With the flag cleared, SaveModified below has no change to ask about. Only the first command
    // window gets this; the loop stops there.
    if (text == doc) doc->SetModifiedFlag(false);
    break;
  }
  return doc->SaveModified();
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  if (!OnClose()) {
    event->ignore();
    return;
  }
  if (m_pDocument) m_pDocument->OnCloseDocument();
  QMdiSubWindow::closeEvent(event);
}

CSplitterFrame::CSplitterFrame(QWidget* parent) : CChildFrame(parent) {
  m_pSplitter = new QSplitter(Qt::Horizontal, this);
  setWidget(m_pSplitter);
}

void CSplitterFrame::SetPanes(CTextView* text, COutlineView* outline) {
  m_pText = text;
  m_pOutline = outline;
  // The order of adding fixes the column numbers ShowColumn uses: text 0, outline 1. Extra width
  // is shared 4 to 1.
  m_pSplitter->addWidget(text);
  if (outline) {
    m_pSplitter->addWidget(outline);
    m_pSplitter->setStretchFactor(0, 4);
    m_pSplitter->setStretchFactor(1, 1);
  }
}

QWidget* CSplitterFrame::GetActiveView() const { return m_pText; }

void CSplitterFrame::ShowColumn(int column, bool show) {
  // Gives null for a column that does not exist, such as 1 without an outline.
  QWidget* pane = m_pSplitter->widget(column);
  if (!pane) return;
  pane->setVisible(show);
  // One number remembers the hidden column, so showing the other column leaves it unchanged.
  if (!show)
    m_nHiddenColumn = column;
  else if (m_nHiddenColumn == column)
    m_nHiddenColumn = -1;
}

CChildFrameGraph::CChildFrameGraph(QWidget* parent) : QMdiSubWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
}

void CChildFrameGraph::SetView(CGraphicView* view) {
  m_pView = view;
  setWidget(view);
  if (CGraphicDoc* doc = view ? view->GetDocument() : nullptr) {
    doc->setParent(this);
    doc->SetFrame(this);
  }
}

bool CChildFrameGraph::OnClose() {
  // A picture being drawn keeps its window.
  if (m_pView && m_pView->DrawingCount() != 0) return false;
  CDocument* doc = m_pView ? m_pView->GetDocument() : nullptr;
  // Unlike CChildFrame, a frame without a view or document may close.
  return !doc || doc->SaveModified();
}

void CChildFrameGraph::closeEvent(QCloseEvent* event) {
  if (!OnClose()) {
    event->ignore();
    return;
  }
  // Must precede the base call, while the view and its document are still there.
  if (CDocument* doc = m_pView ? m_pView->GetDocument() : nullptr) doc->OnCloseDocument();
  QMdiSubWindow::closeEvent(event);
}
