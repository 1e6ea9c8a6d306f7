// The row-list window: a list of the generated model's rows.
#pragma once

#include <QListWidget>
#include <QPointer>

#include <string>
#include <vector>

#include "frontend/documents/document_base.h"

// Owns the rows and knows nothing of its views, which learn of changes through rowsChanged alone.
class CRowListDoc : public CDocument {
  Q_OBJECT
 public:
  explicit CRowListDoc(QObject* parent = nullptr);
  ~CRowListDoc() override;
  static const std::vector<CRowListDoc*>& Documents();
  void OnCloseDocument() override;
  // Renews the window title.
  void UpdateTitle();
  void SetRows(std::vector<std::string> rows);
  // Refers to the document's own storage, so the contents change with the next SetRows.
  const std::vector<std::string>& Rows() const { return m_rows; }

 signals:
  void rowsChanged();

 private:
  std::vector<std::string> m_rows;
};

class CRowListView : public QListWidget {
  Q_OBJECT
 public:
  explicit CRowListView(CRowListDoc* doc, QWidget* parent = nullptr);
  CRowListDoc* GetDocument() const { return m_pDocument; }

 private:
  void Reload();
  // Turns null when the document is deleted; Reload then leaves the list empty.
  QPointer<CRowListDoc> m_pDocument;
};
