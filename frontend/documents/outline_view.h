// The outline pane of a text window: the model's sets, attributes and named rows.
#pragma once

#include <QPointer>
#include <QTreeWidget>

#include "frontend/documents/text_document.h"

class COutlineView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit COutlineView(CTextDoc* doc, QWidget* parent = nullptr);
  CTextDoc* GetDocument() const { return m_pDocument; }
  // Reloads the pane from the engine's names.
  void LoadOutlineObjects();

 private:
  QPointer<CTextDoc> m_pDocument;
};
