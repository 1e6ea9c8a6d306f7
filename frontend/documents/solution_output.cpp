#include "frontend/documents/solution_output.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryFile>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/host.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/callbacks/cv_stream.h"
#include "frontend/charts/chart_document.h"
#include "frontend/charts/chart_types.h"
#include "frontend/charts/chart_view.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/document_windows.h"
#include "frontend/documents/solution_dialog.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"
#include "frontend/frame/main_frame.h"

namespace {

constexpr int kSolutionReportKind = 4;

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// "*" takes every variable; a name takes itself and its members NAME(...).
bool selected(const std::string& pattern, const std::string& name) {
  if (pattern.empty() || pattern == "*") return true;
  std::string p = upper(pattern), n = upper(name);
  return n == p || (n.size() > p.size() && n.compare(0, p.size(), p) == 0 && n[p.size()] == '(');
}

}  // namespace

void ProduceSolutionReportOrChart(CSolutionDlg& settings) {
  CKESMOApp* app = CKESMOApp::Instance();
  if (!app || !g_pMainFrame) return;
  std::vector<CVStream::Variable> chosen;
  if (app->m_varStream)
    for (const auto& v : app->m_varStream->Variables())
      if (selected(settings.m_strTemplate, v.name)) chosen.push_back(v);

  if (settings.m_nReportOrChart != 1) {
    CTextDoc* doc = OpenNewTextWindow(kSolutionReportKind);
    if (!doc) return;
    std::string text;
    char line[256];
    for (const auto& v : chosen) {
      std::snprintf(line, sizeof line, "%32s %18.6g %18.6g\r\n", v.name.c_str(), v.value, v.second);
      text += line;
    }
    doc->SetText(text);
    doc->SetModifiedFlag(false);
    return;
  }
  auto* chart = new CChartDirDoc;
  int index = settings.m_nChartType >= 0 && settings.m_nChartType < 12 ? settings.m_nChartType : 0;
  int code = ChartTypeFromWord(CSolutionDlg::kChartTypeNames[index]);
  chart->SetChartType(code < 0 ? 0 : code);
  chart->SetTitle(settings.m_strHeader.empty() ? settings.m_strTemplate : settings.m_strHeader);
  std::string labels;
  std::vector<double> values;
  for (const auto& v : chosen) {
    labels += v.name;
    labels += '\0';
    values.push_back(v.value);
  }
  auto n = static_cast<std::int32_t>(values.size());
  chart->SetLabels(n, labels.data());
  chart->LoadData(n, values.data());
  chart->SetHistogramBins(settings.m_nHistogramBins);
  auto* frame = new QMdiSubWindow;
  frame->setAttribute(Qt::WA_DeleteOnClose);
  chart->setParent(frame);
  frame->setWidget(new CChartView(chart));
  frame->setWindowTitle(QString::fromLatin1(DocumentKindName(KIND_CHART)));
  CChartDirDoc::UpdateChartTitle(chart);
  g_pMainFrame->MdiArea()->addSubWindow(frame);
  frame->show();
  g_pMainFrame->MdiArea()->setActiveSubWindow(frame);
}

void SolveModelText(CTextDoc& doc) {
  CKESMOApp* app = CKESMOApp::Instance();
  if (!app) return;
  if (app->IsEngineIdle() != 1) {
    app->ShowAppMessage(1003);
    return;
  }
  std::int32_t clear = 1;
  CLRSTS(&clear);
  std::string text = doc.GetText();
  std::string script;
  if (upper(text).find("MODEL:") == std::string::npos)
    script = "MODEL:\r\n" + text + "\r\nEND\r\nGO\r\n";
  else
    script = text + "\r\nGO\r\n";
  // A private file of its own; the engine opens it at once, so it can go when this returns.
  QTemporaryFile file(QDir::temp().filePath(QStringLiteral("kesmo_solve_XXXXXX.ktf")));
  if (!file.open()) return;
  bool written = file.write(script.data(), static_cast<qint64>(script.size())) ==
                 static_cast<qint64>(script.size());
  file.close();
  if (!written) return;
  std::string path = file.fileName().toStdString();
  app->TakeCommandsFile(path.c_str());
}
