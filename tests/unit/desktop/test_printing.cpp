// A report in the command window prints to a PDF file on a machine without a printer, and
// shows in the print preview.
#include "desktop_driver.h"

#include <QDialog>
#include <QMdiArea>

using namespace desktop;

namespace {

// The pages of a PDF file: its page objects, not the page tree's root.
int pdfPages(const std::string& pdf) {
  int pages = 0;
  for (auto at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  return pages;
}

}  // namespace

TEST_F(Session, PrintAReportToAPdfFileAndPreviewIt) {
  // Long enough for more than one page.
  std::string script = "MODEL:\nSETS:\nS /1..120/: X;\nENDSETS\nMIN = @SUM(S: X);\n"
                       "@FOR(S(I): X(I) >= I);\nEND\nGO\n";
  writeFile(path("long.ktf"), script);
  const std::string pdf = path("report.pdf");
  run({"-t" + path("long.ktf")},
      {{"the solution", commandWindowHolds("Objective value:"),
        [] {
          chooseMenu("Window", "Command Window");
          press(QKeySequence(Qt::CTRL | Qt::Key_P));
        }},
       {"the print file dialog", modalOf("QFileDialog"), [&] { answerFileDialog(pdf); }},
       {"printed", engineWaiting(), [] { chooseMenu("File", "Print Preview"); }},
       {"the preview", modalOf("QPrintPreviewDialog"),
        [] {
          QWidget* preview = QApplication::activeModalWidget();
          preview->resize(800, 700);
          screenshot(preview, "print_preview");
          static_cast<QDialog*>(preview)->reject();
        }},
       {"exit", engineWaiting(), [] { press(QKeySequence(Qt::Key_F10)); }}});
  const std::string text = readFile(pdf);
  ASSERT_EQ(text.compare(0, 5, "%PDF-"), 0) << "no PDF written to " << pdf;
  EXPECT_GE(pdfPages(text), 2);
}

TEST_F(Session, SolutionDialogOpensAReport) {
  writeFile(path("plan.ktf"),
            "MODEL:\nSETS:\nS /1..3/: X;\nENDSETS\nMIN = @SUM(S: X);\n@FOR(S(I): X(I) >= I);\nEND\nGO\n");
  run({"-t" + path("plan.ktf")},
      {{"the solution", commandWindowHolds("Objective value:"),
        [] { chooseMenu("File", "New"); }},
       // Solution is a command of a model window.
       {"a model window", engineWaiting(), [] { chooseMenu("Solver", "Solution..."); }},
       {"the solution dialog", modalOf("CSolutionDlg"),
        [] {
          screenshot(QApplication::activeModalWidget(), "solution_dialog");
          static_cast<QDialog*>(QApplication::activeModalWidget())->accept();
        }},
       {"the report window",
        [] {
          for (CTextDoc* doc : CTextDoc::Documents())
            if (doc->DocumentKind() == 4 && doc->GetText().find("X( 3)") != std::string::npos)
              return engineWaiting()();
          return false;
        },
        [] {
          screenshot(frame(), "solution_report");
          press(QKeySequence(Qt::Key_F10));
        }}});
}
