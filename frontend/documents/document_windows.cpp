/*
 * Opens text, picture and row-list windows in the main frame, and finds the view and document
 * behind the active one. Each maker builds an MDI frame, a new document and its view, sets the
 * title and passes the frame to showInFrame; without a main frame it creates nothing and returns
 * null. The lookups go the other way, from the active child to its view and from that view to its
 * document.
 */
#include "frontend/documents/document_windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "frontend/app/kesmo_app.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/graphic_document.h"
#include "frontend/documents/outline_view.h"
#include "frontend/documents/row_list_document.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"
#include "frontend/frame/child_frames.h"
#include "frontend/frame/main_frame.h"

namespace {

// Needs a main frame, which each maker has checked before calling. The frame joins the MDI area
// first, since the area can only activate a window it holds.
void showInFrame(QMdiSubWindow* frame) {
  g_pMainFrame->MdiArea()->addSubWindow(frame);
  frame->resize(640, 420);
  frame->show();
  g_pMainFrame->MdiArea()->setActiveSubWindow(frame);
}

}  // namespace

CTextDoc* OpenNewTextWindow(int kind) {
  if (!g_pMainFrame) return nullptr;
  auto* frame = new CSplitterFrame;
  auto* doc = new CTextDoc(kind);
  frame->SetDocument(doc);
  auto* view = new CTextView(doc);
  auto* outline = new COutlineView(doc);
  frame->SetPanes(view, outline);
  // The outline shows for models only.
  if (!IsModelKind(kind)) frame->ShowColumn(1, false);
  doc->UpdateTitle();
  showInFrame(frame);
  view->setFocus();
  return doc;
}

CGraphicDoc* OpenNewGraphicWindow(int kind) {
  if (!g_pMainFrame) return nullptr;
  auto* frame = new CChildFrameGraph;
  auto* doc = new CGraphicDoc(kind);
  frame->SetView(new CGraphicView(doc));
  doc->SetPictureTitle();
  showInFrame(frame);
  return doc;
}

CRowListDoc* OpenNewRowListWindow() {
  if (!g_pMainFrame) return nullptr;
  auto* frame = new CChildFrame;
  auto* doc = new CRowListDoc;
  frame->SetDocument(doc);
  frame->setWidget(new CRowListView(doc));
  doc->UpdateTitle();
  showInFrame(frame);
  return doc;
}

QWidget* GetActiveTextView(int* notTextWindow) {
  // The flag also stays 0 when null is returned, so 0 means a text window only together with a
  // non-null view.
  if (notTextWindow) *notTextWindow = 0;
  if (!g_pMainFrame) return nullptr;
  QMdiSubWindow* child = g_pMainFrame->GetActiveChild();
  if (!child) return nullptr;
  if (auto* text = qobject_cast<CSplitterFrame*>(child)) return text->GetTextView();
  if (notTextWindow) *notTextWindow = 1;
  return child->widget();
}

CDocument* GetActiveTextDoc(int* notTextWindow) {
  QWidget* view = GetActiveTextView(notTextWindow);
  if (!view) return nullptr;
  if (auto* text = qobject_cast<CTextView*>(view)) return text->GetDocument();
  if (auto* picture = qobject_cast<CGraphicView*>(view)) return picture->GetDocument();
  if (auto* rows = qobject_cast<CRowListView*>(view)) return rows->GetDocument();
  return nullptr;
}

CTextDoc* GetActiveTextDocument() {
  int notText = 0;
  // The cast turns a picture or row-list document into null, so the flag can be ignored.
  return qobject_cast<CTextDoc*>(GetActiveTextDoc(&notText));
}
