/*
 * Shows the engine's sets, attributes and rows as a three-branch tree and ties the pane to its
 * text document. The tree is filled only when LoadOutlineObjects is called, and each call rebuilds
 * it from nothing.
 */
#include "frontend/documents/outline_view.h"

#include <QComboBox>
#include <QTreeWidgetItem>

#include "frontend/documents/name_lists.h"
#include "frontend/documents/text_document.h"

COutlineView::COutlineView(CTextDoc* doc, QWidget* parent) : QTreeWidget(parent), m_pDocument(doc) {
  setHeaderHidden(true);
  if (doc) doc->SetOutlineView(this);
}

void COutlineView::LoadOutlineObjects() {
  clear();
  struct Group {
    const char* title;
    void (*fill)(QComboBox*);
  } groups[] = {{"Sets", FillSetNameList},
                {"Attributes", FillAttributeNameList},
                {"Rows", FillRowNameList}};
  for (const Group& g : groups) {
    // The same name walk as the dialogs' lists.
    QComboBox names;
    // The combo box is never shown; it only collects the names, whose texts are copied into tree
    // items before it goes out of scope.
    g.fill(&names);
    auto* top = new QTreeWidgetItem(this, QStringList(QString::fromLatin1(g.title)));
    for (int i = 0; i < names.count(); ++i) new QTreeWidgetItem(top, QStringList(names.itemText(i)));
  }
}

void CTextDoc::SetOutlineView(COutlineView* view) {
  m_pOutline = view;
  if (view) connect(view, &QObject::destroyed, this, [this] { m_pOutline = nullptr; });
}
