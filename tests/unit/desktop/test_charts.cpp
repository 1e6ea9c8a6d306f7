// A chart of the older family shows the current solution without a report printed first;
// its window is named after the chart, and Copy and Save give its picture.
#include "desktop_driver.h"

#include <QClipboard>
#include <QImage>
#include <QMdiArea>

#include "frontend/charts/chart_document.h"
#include "frontend/charts/chart_view.h"

using namespace desktop;

namespace {

// The script has no QUIT, so the engine waits again after GO and the later steps can go on using
// the chart window. @SOLVE stands before @CHART, so the chart takes the solved values of MAKE.
constexpr const char* kPlantChart =
    "SET TERSEO 2\n"
    "MODEL:\n"
    "SETS:\n"
    " PLANT /P1 P2 P3/: CAPACITY, MAKE;\n"
    "ENDSETS\n"
    "DATA:\n"
    " CAPACITY = 40 25 35;\n"
    "ENDDATA\n"
    "MAX = @SUM(PLANT: MAKE);\n"
    "@FOR(PLANT: MAKE <= CAPACITY);\n"
    "CALC:\n"
    " @SOLVE();\n"
    " @CHART( 'MAKE', 'BAR', 'Made');\n"
    "ENDCALC\n"
    "END\n"
    "GO\n";

// Gives null while there is no frame, no active child or a child holding another kind of widget,
// so a wait condition can call it before the chart exists.
CChartView* activeChart() {
  QMdiSubWindow* child = frame() ? frame()->GetActiveChild() : nullptr;
  return child ? qobject_cast<CChartView*>(child->widget()) : nullptr;
}

}  // namespace

TEST_F(Session, AnOlderChartCopiedAndSaved) {
  writeFile(path("chart.ktf"), kPlantChart);
  run({"-t" + path("chart.ktf")},
      {{"the chart window", [] { return activeChart() && engineWaiting()(); },
        [] {
          CChartView* view = activeChart();
          const CChartDirDoc* doc = view->GetDocument();
          // A failed ASSERT leaves only this step's lambda; it stands before the first use of doc.
          ASSERT_NE(doc, nullptr);
          // Solved values, by hand: each plant makes its capacity.
          EXPECT_EQ(doc->Data(), (std::vector<double>{40, 25, 35}));
          EXPECT_EQ(frame()->GetActiveChild()->windowTitle(), "Kesmo Chart - Made");
          frame()->GetActiveChild()->resize(640, 480);
          screenshot(frame(), "older_chart");
          // With the clipboard emptied first, the image found below can only come from Ctrl+C.
          QGuiApplication::clipboard()->clear();
          press(QKeySequence(Qt::CTRL | Qt::Key_C));
          EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
          press(QKeySequence(Qt::CTRL | Qt::Key_S));
        }},
       {"the save dialog", modalOf("QFileDialog"), [this] { answerFileDialog(path("made.svg")); }},
       {"saved", engineWaiting(),
        [this] {
          // SVG is text, so finding its root tag is enough here.
          EXPECT_NE(readFile(path("made.svg")).find("<svg"), std::string::npos);
          chooseMenu("File", "Save As...");
        }},
       {"the save as dialog", modalOf("QFileDialog"), [this] { answerFileDialog(path("made.png")); }},
       {"saved again", engineWaiting(),
        [this] {
          // QImage stays null unless the file decodes, so this checks for a real picture and not
          // just for a file of that name.
          QImage png(QString::fromStdString(path("made.png")));
          EXPECT_FALSE(png.isNull());
          press(QKeySequence(Qt::Key_F10));
        }}});
}
