// The matrix picture window: its document and the view that draws the picture.
#pragma once

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

#include "frontend/documents/document_base.h"

class CGraphicView;

class CGraphicDoc : public CDocument {
  Q_OBJECT
 public:
  explicit CGraphicDoc(int kind = 13, QObject* parent = nullptr);
  ~CGraphicDoc() override;
  static const std::vector<CGraphicDoc*>& Documents();
  void OnCloseDocument() override;

  // Renews the window title from the kind (12 or 13).
  void SetPictureTitle();
  std::string TitleText() const override;

  // The picture: one text line per row, one character per column.
  void SetPicture(std::vector<std::string> lines);
  const std::vector<std::string>& Picture() const { return m_lines; }

  CGraphicView* GetView() const { return m_pView; }
  void SetView(CGraphicView* view);

 signals:
  void pictureChanged();

 private:
  std::vector<std::string> m_lines;
  CGraphicView* m_pView = nullptr;  // cleared when the view goes
};

class CGraphicView : public QWidget {
  Q_OBJECT
 public:
  explicit CGraphicView(CGraphicDoc* doc, QWidget* parent = nullptr);
  CGraphicDoc* GetDocument() const { return m_pDocument; }
  // Non-zero exactly while a picture is being drawn.
  int DrawingCount() const { return m_nDrawing; }
  void DrawPicture(QPainter& painter);

 protected:
  void paintEvent(QPaintEvent* event) override;
  QSize sizeHint() const override { return {480, 360}; }

 private:
  QPointer<CGraphicDoc> m_pDocument;
  int m_nDrawing = 0;
};
