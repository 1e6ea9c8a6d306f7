/*
 * Keeps the text lines of a matrix picture in a document and paints them in a view. SetPicture
 * replaces the lines and emits pictureChanged, which schedules a repaint; paintEvent then reads
 * the lines back through DrawPicture. The view registers itself with the document, and each side's
 * pointer becomes null when the other is destroyed. A file-wide list holds the documents that are
 * not yet closed.
 */
#include "frontend/documents/graphic_document.h"

#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>

#include <vector>

#include "frontend/documents/document_kinds.h"

namespace {
std::vector<CGraphicDoc*> graphicDocuments;

// Raises the drawing count for as long as a drawing runs.
class DrawingScope {
 public:
  explicit DrawingScope(int& count) : m_count(count) { ++m_count; }
  // Lowering the count in the destructor also covers the early return in DrawPicture.
  ~DrawingScope() { --m_count; }
  DrawingScope(const DrawingScope&) = delete;
  DrawingScope& operator=(const DrawingScope&) = delete;

 private:
  int& m_count;
};
}  // namespace

CGraphicDoc::CGraphicDoc(int kind, QObject* parent) : CDocument(kind, parent) {
  graphicDocuments.push_back(this);
}

CGraphicDoc::~CGraphicDoc() {
  std::erase(graphicDocuments, this);
}

void CGraphicDoc::OnCloseDocument() {
  // The destructor erases again, which does nothing once the entry is gone.
  std::erase(graphicDocuments, this);
}

void CGraphicDoc::SetView(CGraphicView* view) {
  m_pView = view;
  if (view) connect(view, &QObject::destroyed, this, [this] { m_pView = nullptr; });
}

const std::vector<CGraphicDoc*>& CGraphicDoc::Documents() { return graphicDocuments; }

void CGraphicDoc::SetPictureTitle() { RefreshWindowTitle(); }

std::string CGraphicDoc::TitleText() const { return DocumentKindName(DocumentKind()); }

void CGraphicDoc::SetPicture(std::vector<std::string> lines) {
  m_lines = std::move(lines);
  emit pictureChanged();
}

CGraphicView::CGraphicView(CGraphicDoc* doc, QWidget* parent) : QWidget(parent), m_pDocument(doc) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  if (doc) {
    doc->SetView(this);
    connect(doc, &CGraphicDoc::pictureChanged, this, qOverload<>(&QWidget::update));
  }
}

void CGraphicView::DrawPicture(QPainter& painter) {
  DrawingScope scope(m_nDrawing);
  if (!m_pDocument) return;
  painter.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QFontMetrics metrics(painter.font());
  // drawText takes a baseline, so the first line sits one ascent below the margin of 4. With
  // ascent 12 and height 16 the baselines are 16, 32 and 48.
  int y = metrics.ascent() + 4;
  for (const std::string& line : m_pDocument->Picture()) {
    painter.drawText(4, y, QString::fromLatin1(line.c_str()));
    y += metrics.height();
  }
}

void CGraphicView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawPicture(painter);
}
