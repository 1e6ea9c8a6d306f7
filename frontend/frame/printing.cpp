// Print and Print Preview of the active window: a text window prints its text in pages, a
// chart or picture window prints its picture scaled to the page. Without a printer, Print
// writes a PDF file that the user names.
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <string>

#include "frontend/app/kesmo_app.h"
#include "frontend/frame/child_frames.h"
#include "frontend/frame/main_frame.h"

namespace {

constexpr char kPdfFilter[] = "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*||";

// Draws the window's content on the printer's pages.
void renderOnPrinter(QWidget* view, QPrinter* printer) {
  if (auto* text = qobject_cast<QPlainTextEdit*>(view)) {
    // A copy, so that the page layout leaves the window's own text as it was.
    std::unique_ptr<QTextDocument> copy(text->document()->clone());
    copy->setDefaultFont(text->font());
    copy->print(printer);
    return;
  }
  QPainter painter;
  if (!painter.begin(printer)) return;
  const QRect page = painter.viewport();
  const QSize size = view->size();
  if (size.isEmpty()) return;
  const double scale = std::min(static_cast<double>(page.width()) / size.width(),
                                static_cast<double>(page.height()) / size.height());
  painter.scale(scale, scale);
  view->render(&painter);
}

}  // namespace

QWidget* CMainFrame::PrintableView() const {
  QMdiSubWindow* child = GetActiveChild();
  if (child == nullptr) return nullptr;
  if (auto* frame = qobject_cast<CSplitterFrame*>(child)) return frame->GetTextView();
  return child->widget();
}

bool CMainFrame::PrintActiveWindow(bool preview) {
  QWidget* view = PrintableView();
  if (view == nullptr) return false;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(GetActiveChild()->windowTitle());
  if (preview) {
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print Preview"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [view](QPrinter* p) { renderOnPrinter(view, p); });
    dialog.exec();
    return true;
  }
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    CKESMOApp* app = CKESMOApp::Instance();
    if (app == nullptr) return false;
    std::string path;
    if (app->DoFileDialog(0, path, "Print to File", 0, "pdf", 1, kPdfFilter) != 1 || path.empty())
      return false;
    if (!path.ends_with(".pdf") && path.find('.', path.rfind('/') + 1) == std::string::npos)
      path += ".pdf";
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
  } else {
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return false;
  }
  renderOnPrinter(view, &printer);
  return true;
}
