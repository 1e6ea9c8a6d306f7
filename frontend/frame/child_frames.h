// The frames of the document windows: row lists and text windows (through the splitter
// frame) close by one rule, matrix pictures by another.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include "frontend/documents/document_base.h"
#include "frontend/documents/graphic_document.h"
#include "frontend/documents/outline_view.h"
#include "frontend/documents/text_view.h"

class QSplitter;

class CChildFrame : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit CChildFrame(QWidget* parent = nullptr);
  ~CChildFrame() override;

  void SetDocument(CDocument* doc);
  CDocument* GetActiveDocument() const { return m_pDocument; }
  // The window's view: the text view of a text window, else the frame's widget.
  virtual QWidget* GetActiveView() const { return widget(); }
  // The close rules; true when the window may close.
  bool OnClose();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QPointer<CDocument> m_pDocument;
};

class CSplitterFrame : public CChildFrame {
  Q_OBJECT
 public:
  explicit CSplitterFrame(QWidget* parent = nullptr);

  // Pane (0, 0) is the text view, column 1 the outline pane.
  void SetPanes(CTextView* text, COutlineView* outline);
  CTextView* GetTextView() const { return m_pText; }
  COutlineView* GetOutlineView() const { return m_pOutline; }
  QWidget* GetActiveView() const override;
  QSplitter* GetSplitter() const { return m_pSplitter; }
  // -1 when both columns show, else the hidden column.
  int HiddenColumn() const { return m_nHiddenColumn; }
  void ShowColumn(int column, bool show);

 private:
  QSplitter* m_pSplitter = nullptr;
  QPointer<CTextView> m_pText;
  QPointer<COutlineView> m_pOutline;
  int m_nHiddenColumn = -1;
};

class CChildFrameGraph : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit CChildFrameGraph(QWidget* parent = nullptr);
  void SetView(CGraphicView* view);
  CGraphicView* GetView() const { return m_pView; }
  bool OnClose();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QPointer<CGraphicView> m_pView;
};
