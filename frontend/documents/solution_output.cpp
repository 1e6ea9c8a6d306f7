#include "frontend/documents/solution_output.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryFile>

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/host.h"
#include "engine/reports/solution_report.h"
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
#include "frontend/frame/command_ids.h"
#include "engine/core/ksmtype.h"

#include <QTimer>
#include <functional>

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

namespace {

// The recorded values become those of the current solution: the engine's solution report,
// captured and dropped, records every variable and row afresh. Without it a chart showed
// only what an earlier printed report had left, and every report added its values again.
void recordCurrentSolution(CKESMOApp& app) {
  if (!g_pPool || !g_pState || g_pState->SOLUTIONOK != 1) return;
  if (!app.m_varStream) app.m_varStream = std::make_shared<CVStream>();
  app.m_varStream->Reset();
  if (app.StartOutputCapture() == 0) return;
  // Captured whatever the routing option says: this report is never shown.
  const int forEngine = app.m_bCaptureForEngine;
  app.m_bCaptureForEngine = 1;
  std::int32_t all = 1, headingLen = 0, selectionLen = 0, show = 0, stochastic = 0;
  OUTSOL(g_pPool, g_pState, &all, "", &headingLen, "", &selectionLen, &show, &stochastic);
  app.m_bCaptureForEngine = forEngine;
  std::free(app.TakeCapturedOutput());
}

}  // namespace

void ProduceSolutionReportOrChart(CSolutionDlg& settings) {
  CKESMOApp* app = CKESMOApp::Instance();
  if (!app || !g_pMainFrame) return;
  recordCurrentSolution(*app);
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
  frame->setWindowTitle(QString::fromStdString(chart->TitleText()));
  CChartDirDoc::UpdateChartTitle(chart);
  g_pMainFrame->MdiArea()->addSubWindow(frame);
  frame->show();
  g_pMainFrame->MdiArea()->setActiveSubWindow(frame);
}

namespace {

// Hands the text to the engine as a command file; false when the engine is busy (the user
// was told) or the file could not be written.
bool takeText(const std::string& script) {
  CKESMOApp* app = CKESMOApp::Instance();
  if (!app) return false;
  if (app->IsEngineIdle() != 1) {
    app->ShowAppMessage(1003);
    return false;
  }
  // A private file of its own; the engine opens it at once, so it can go when this returns.
  QTemporaryFile file(QDir::temp().filePath(QStringLiteral("kesmo_solve_XXXXXX.ktf")));
  if (!file.open()) return false;
  bool written = file.write(script.data(), static_cast<qint64>(script.size())) ==
                 static_cast<qint64>(script.size());
  file.close();
  if (!written) return false;
  std::string path = file.fileName().toStdString();
  // The private file names nothing the user sees (chart titles, file dialogs).
  const std::string lastFile = app->m_strLastFile;
  app->TakeCommandsFile(path.c_str());
  app->m_strLastFile = lastFile;
  return true;
}

// The window's text as the engine's model, followed by the command lines.
std::string modelScript(const CTextDoc& doc, const std::string& commands) {
  std::string text = doc.GetText();
  if (upper(text).find("MODEL:") == std::string::npos)
    return "MODEL:\r\n" + text + "\r\nEND\r\n" + commands;
  return text + "\r\n" + commands;
}

}  // namespace

void SolveModelText(CTextDoc& doc) {
  CKESMOApp* app = CKESMOApp::Instance();
  if (!app || app->IsEngineIdle() != 1) {
    if (app) app->ShowAppMessage(1003);
    return;
  }
  std::int32_t clear = 1;
  CLRSTS(&clear);
  takeText(modelScript(doc, "GO\r\n"));
}

void RunModelCommands(CTextDoc& doc, const std::string& commands) {
  takeText(modelScript(doc, commands));
}

void RunEngineCommands(const std::string& commands) { takeText(commands); }

void RunScriptText(CTextDoc& doc) { takeText(doc.GetText() + "\r\n"); }

namespace {

// Runs `then` once the engine has read the file just taken and waits for a line again.
void whenTakeDone(std::int32_t depth, std::function<void()> then) {
  auto* timer = new QTimer(g_pMainFrame);
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, depth, then] {
    CKESMOApp* app = CKESMOApp::Instance();
    if (!app || !g_pState) return timer->deleteLater();
    if (app->IsEngineIdle() != 1 || app->m_bLineReady != 0 || g_pState->TAKEDEPTH > depth) return;
    timer->stop();
    timer->deleteLater();
    then();
  });
  timer->start();
}

// The export file's name from a save dialog; empty after Cancel.
std::string exportFileName(const char* title, const char* extension, const char* filter) {
  CKESMOApp* app = CKESMOApp::Instance();
  std::string path;
  if (!app || app->DoFileDialog(0, path, title, 0, extension, 1, filter) != 1) return {};
  return path;
}

void showSolution() {
  auto settings = std::make_shared<CSolutionDlg>(g_pMainFrame);
  if (settings->exec() != QDialog::Accepted) return;
  CKESMOApp* app = CKESMOApp::Instance();
  if (!app || !g_pState) return;
  // The engine's report records the variables that the window then shows.
  const std::int32_t depth = g_pState->TAKEDEPTH;
  RunEngineCommands("SOLU\r\n");
  whenTakeDone(depth, [settings] { ProduceSolutionReportOrChart(*settings); });
}

}  // namespace

bool RunModelMenuCommand(CTextDoc& doc, int id) {
  switch (id) {
    case ID_GENERATE_DISPLAY: RunModelCommands(doc, "GEN\r\n"); return true;
    // Generated all the same, its listing sent nowhere.
    case ID_GENERATE_QUIET: RunModelCommands(doc, "DIV /dev/null\r\nGEN\r\nRVRT\r\n"); return true;
    case ID_GENERATE_NONLINEAR: RunModelCommands(doc, "SHOWNL\r\n"); return true;
    case ID_GENERATE_DUAL: RunModelCommands(doc, "DUAL\r\n"); return true;
    case ID_GENERATE_DETEQ: RunModelCommands(doc, "XDETEQ\r\n"); return true;
    case ID_GENERATE_SCENARIO: RunModelCommands(doc, "SCENE\r\n"); return true;
    case ID_LOOK: RunModelCommands(doc, "LOOK ALL\r\n"); return true;
    case ID_MATRIX_PICTURE:
    case ID_PICTURE_PERMUTED:
    case ID_PICTURE_SCALED:
    case ID_PICTURE_BLOCKS:
    case ID_PICTURE_LOWER:
    case ID_PICTURE_UPPER:
    case ID_PICTURE_NONLINEAR: RunModelCommands(doc, "PICTURE\r\n"); return true;
    case ID_MODEL_STATISTICS: RunModelCommands(doc, "STATS\r\n"); return true;
    case ID_DEBUG: RunModelCommands(doc, "DEBUG\r\n"); return true;
    case ID_EXPORT_MPS:
    case ID_EXPORT_MPI: {
      const bool mps = id == ID_EXPORT_MPS;
      std::string path = mps ? exportFileName("Export MPS File", "mps", "MPS Models (*.mps)|*.mps|All Files (*.*)|*.*||")
                             : exportFileName("Export MPI File", "mpi", "MPI Models (*.mpi)|*.mpi|All Files (*.*)|*.*||");
      if (path.empty()) return true;
      RunModelCommands(doc, std::string(mps ? "SMPS " : "SMPI ") + path + "\r\n");
      return true;
    }
    // The model's own output statements write the file, the workbook or the database.
    case ID_EXPORT_FILE:
    case ID_EXPORT_OLE:
    case ID_EXPORT_DATABASE: SolveModelText(doc); return true;
    case ID_RANGE: RunEngineCommands("RANGE\r\n"); return true;
    case ID_SOLUTION: showSolution(); return true;
    default: return false;
  }
}

// The model window's own commands: its text goes to the engine first.
namespace {
constexpr int kSolveCommand = 32833;
}  // namespace

void CTextDoc::ShowSolutionReportOrChart(CSolutionDlg& settings) {
  ProduceSolutionReportOrChart(settings);
}

bool CTextDoc::OnCommand(int id) {
  if (id == kSolveCommand && DocumentKind() == KIND_SCRIPT) {
    RunScriptText(*this);
    return true;
  }
  if (!IsModelKind(DocumentKind())) return false;
  if (id == kSolveCommand) {
    OnSolve();
    return true;
  }
  return RunModelMenuCommand(*this, id);
}

void CTextDoc::OnSolve() { SolveModelText(*this); }
