/*
 * Holds the rows of a row-list window and mirrors them in a list widget: SetRows replaces the rows
 * and emits rowsChanged, on which the view reloads itself completely.
 */
#include "frontend/documents/row_list_document.h"

#include <vector>

#include "frontend/documents/document_kinds.h"

namespace {
std::vector<CRowListDoc*> rowListDocuments;
}  // namespace

CRowListDoc::CRowListDoc(QObject* parent) : CDocument(KIND_ROW_LIST, parent) {
  rowListDocuments.push_back(this);
}

CRowListDoc::~CRowListDoc() {
  std::erase(rowListDocuments, this);
}

void CRowListDoc::OnCloseDocument() {
  // A closed document leaves the list at once, even if it is deleted later.
  std::erase(rowListDocuments, this);
}

const std::vector<CRowListDoc*>& CRowListDoc::Documents() { return rowListDocuments; }

void CRowListDoc::UpdateTitle() { RefreshWindowTitle(); }

void CRowListDoc::SetRows(std::vector<std::string> rows) {
  m_rows = std::move(rows);
  emit rowsChanged();
}

CRowListView::CRowListView(CRowListDoc* doc, QWidget* parent) : QListWidget(parent), m_pDocument(doc) {
  if (doc) connect(doc, &CRowListDoc::rowsChanged, this, &CRowListView::Reload);
  // Shows rows the document already had, for which no signal will come.
  Reload();
}

void CRowListView::Reload() {
  clear();
  if (!m_pDocument) return;
  for (const std::string& row : m_pDocument->Rows()) addItem(QString::fromLatin1(row.c_str()));
}
