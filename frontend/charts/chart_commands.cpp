/*
 * Carries out a chart window's Copy and Save by drawing the document afresh at the view's current
 * size. Save and Save As take one path: saveAs asks for a name, completes its extension and passes
 * it to SaveChartPicture, which picks the format from that extension. A view without a document
 * copies and writes nothing.
 */
#include "frontend/charts/chart_commands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <string>

#include "frontend/app/kesmo_app.h"
#include "frontend/charts/chart_document.h"
#include "frontend/charts/chart_view.h"
#include "frontend/frame/command_ids.h"

namespace {

// The order of the entries matters: saveAs takes filter index 2 to mean SVG.
constexpr char kPictureFilter[] =
    "PNG Pictures (*.png)|*.png|SVG Pictures (*.svg)|*.svg|All Files (*.*)|*.*||";

QSize pictureSize(const CChartView& view) {
  const QSize size = view.size();
  // A view with no area yet still gives a usable picture size.
  return size.width() > 0 && size.height() > 0 ? size : QSize(640, 480);
}

bool saveAs(const CChartView& view) {
  CKESMOApp* app = CKESMOApp::Instance();
  if (!app) return false;
  std::string path;
  if (app->DoFileDialog(0, path, "Save Chart As", 0, "png", 1, kPictureFilter) != 1 || path.empty())
    return false;
  // A name without an extension takes that of the chosen type.
  const std::size_t slash = path.rfind('/');
  // The search starts after the last slash, so a dot in a folder name is no extension: "/a.b/plot"
  // gains one, while "plot.txt" keeps its name and is written as PNG.
  if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
    path += app->m_nLastFilterIndex == 2 ? ".svg" : ".png";
  return SaveChartPicture(view, path.c_str());
}

}  // namespace

bool SaveChartPicture(const CChartView& view, const char* path) {
  const CChartDirDoc* doc = view.GetDocument();
  if (!doc) return false;
  const QSize size = pictureSize(view);
  const QString file = QString::fromUtf8(path);
  if (file.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
    QSvgGenerator svg;
    svg.setFileName(file);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QString::fromStdString(doc->Title()));
    // Declared after svg so that it is destroyed first; a painter must not outlive its device.
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    // An SVG has no background of its own, so white is painted first.
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    CChartView::DrawChart(painter, QRect(QPoint(0, 0), size), *doc);
    return painter.end();
  }
  return CChartView::RenderChart(*doc, size.width(), size.height()).save(file, "PNG");
}

bool ChartOffersCommand(int id) { return id != ID_EDIT_CUT && id != ID_EDIT_PASTE; }

bool RunChartCommand(CChartView& view, int id) {
  const CChartDirDoc* doc = view.GetDocument();
  switch (id) {
    case ID_EDIT_COPY:
      if (doc) {
        const QSize size = pictureSize(view);
        QGuiApplication::clipboard()->setImage(CChartView::RenderChart(*doc, size.width(), size.height()));
      }
      return true;
    case ID_FILE_SAVE:
    // True says the command was recognised, even when the dialog was cancelled or the write
    // failed.
    case ID_FILE_SAVE_AS: saveAs(view); return true;
    case ID_EDIT_CUT:
    case ID_EDIT_PASTE: return true;  // a chart has no text to cut or paste into
    default: return false;
  }
}
