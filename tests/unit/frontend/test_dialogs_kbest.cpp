// The K-best window without stored solutions, and after a K-best solve run as a script.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTreeWidget>

#include "dialogs_engine.h"
#include "script_window_fixture.h"
#include "frontend/dialogs/automation_values.h"
#include "frontend/dialogs/kbest_window.h"

using namespace automation;

// Opens the K-best window first on an engine without solutions, then after a script has solved a
// small model. The window takes its rows from what the engine has stored, so the script must
// finish before ShowSolutions is called. Choosing a variable in the combo box fills a further
// column with its value in each solution.
TEST(KBestWindow, ShowsAndHidesWithoutSolutions) {
    DialogsEngine engine;
    CNextBestDlg window;
    EXPECT_EQ(window.windowTitle(), "K-Best Solution Selection");
    EXPECT_FALSE(window.isModal());
    window.ShowSolutions();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.SolutionCount(), 0);
    EXPECT_EQ(window.findChild<QTreeWidget*>("ctl1270")->topLevelItemCount(), 0);
    EXPECT_FALSE(window.SelectSolution(1));
    window.reject();
    EXPECT_FALSE(window.isVisible());
}

class KBestRun : public ScriptWindowTest {};

TEST_F(KBestRun, ListsTheStoredSolutionsAndMakesOneCurrent) {
    Variant script = Variant::FromUtf8(
        "SET ERRDLG 0\n"
        "SET KBESTS 3\n"
        "MODEL:\n"
        "MAX = 5 * A + 4 * B + 3 * C;\n"
        "2 * A + 3 * B + C <= 5;\n"
        "@BIN(A); @BIN(B); @BIN(C);\n"
        "END\n"
        "GO\n"
        "QUIT\n");
    Variant none = Variant::Empty();
    Variant zero = Variant::FromInt32(0);
    // The rest of the test needs the stored solutions, so a failed run stops it here.
    ASSERT_EQ(app.RunScriptCore(&script, &none, &zero, &none, &none), 0);

    CNextBestDlg window;
    window.ShowSolutions();
    ASSERT_EQ(window.SolutionCount(), 3);
    auto* list = window.findChild<QTreeWidget*>("ctl1270");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // With binary variables, A and B use 2 + 3 = 5 of the 5 allowed and earn 5 + 4 = 9. A and C
    // earn 8, B and C earn 7, and taking all three would need 6. The rows run from best to worst.
    EXPECT_EQ(list->topLevelItem(0)->text(1), "9");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "8");
    EXPECT_EQ(list->topLevelItem(2)->text(1), "7");
    auto* variables = window.findChild<QComboBox*>("ctl1271");
    const int c = variables->findText("C");
    ASSERT_GE(c, 0);
    variables->setCurrentIndex(c);
    // C is left out of the best solution (A and B) and is part of the other two, hence 0, 1, 1.
    EXPECT_EQ(list->topLevelItem(0)->text(2), "0");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "1");
    EXPECT_EQ(list->topLevelItem(2)->text(2), "1");
    EXPECT_TRUE(window.SelectSolution(2));
    // Three solutions are stored, so a fourth cannot be selected.
    EXPECT_FALSE(window.SelectSolution(4));
    EXPECT_EQ(app.m_nBusy, 0);
}
