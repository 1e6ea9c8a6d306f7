// A K-best solve brings up the chooser of the stored solutions; choosing one makes it the
// current solution and reports it.
#include "desktop_driver.h"

#include <QPushButton>
#include <QTreeWidget>

#include "frontend/dialogs/kbest_window.h"

using namespace desktop;

namespace {

// The three best fillings of a knapsack of weight 7: values 17 (A, B), 15 (A, C) and
// 14 (B, C, D), by hand.
constexpr const char* kKnapsack =
    "SET KBESTS 3\n"
    "MODEL:\n"
    "MAX = 10*A + 7*B + 5*C + 2*D;\n"
    "4*A + 3*B + 2*C + 2*D <= 7;\n"
    "@BIN(A); @BIN(B); @BIN(C); @BIN(D);\n"
    "END\n"
    "GO\n";

// Null until the application and its chooser exist, so the wait condition below can call it at any
// time.
CNextBestDlg* chooser() { return CKESMOApp::Instance() ? CKESMOApp::Instance()->m_pKBestWnd.data() : nullptr; }

}  // namespace

TEST_F(Session, ChooseAKBestSolution) {
  writeFile(path("knapsack.ktf"), kKnapsack);
  // Declared outside run() because one step counts into it and the next step's condition reads it,
  // both by reference.
  int reportsBefore = 0;
  run({}, {{"start", engineWaiting(), [] { press(QKeySequence(Qt::Key_F11)); }},
           {"the take dialog", modalOf("QFileDialog"), [this] { answerFileDialog(path("knapsack.ktf")); }},
           {"the chooser",
            [] { return chooser() && chooser()->isVisible() && engineWaiting()(); },
            [&] {
              CNextBestDlg* dialog = chooser();
              EXPECT_EQ(dialog->SolutionCount(), 3);
              EXPECT_NE(commandText().find("K-Best termination cause: Solution limit reached."),
                        std::string::npos);
              auto* list = dialog->findChild<QTreeWidget*>();
              ASSERT_NE(list, nullptr);
              ASSERT_EQ(list->topLevelItemCount(), 3);
              screenshot(dialog, "kbest_chooser");
              const std::string all = commandText();
              // Counts the reports already in the command window, moving one character past each
              // hit. The next step waits for one more than this count, so an earlier report cannot
              // pass for the one that Select brings.
              for (auto at = all.find("Objective value:"); at != std::string::npos;
                   at = all.find("Objective value:", at + 1))
                ++reportsBefore;
              // Rows count from 0, so this is the second best solution: A and C, weight 4 + 2 = 6,
              // value 10 + 5 = 15. It is made current before Select is clicked.
              list->setCurrentItem(list->topLevelItem(1));
              // The button is found by its caption, mnemonic ampersand included.
              for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == "&Select") b->click();
            }},
           {"the second solution's report",
            [&] { return commandWindowHolds("Objective value:", reportsBefore + 1)(); },
            [] {
              const std::string all = commandText();
              // Only the text from the last report on is searched, so a 15 printed earlier does
              // not count.
              const std::string last = all.substr(all.rfind("Objective value:"));
              EXPECT_NE(last.find("15.00000"), std::string::npos) << last;
              chooser()->hide();
              press(QKeySequence(Qt::Key_F10));
            }}});
}
