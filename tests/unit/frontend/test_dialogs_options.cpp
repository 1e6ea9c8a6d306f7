// The options sheet over the engine's parameters, and the splash window's message filter.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

#include "dialog_driver.h"
#include "dialogs_engine.h"
#include "engine/core/config.h"
#include "frontend/dialogs/dialog_base.h"
#include "frontend/dialogs/help_viewer.h"
#include "frontend/dialogs/options_sheet.h"
#include "frontend/dialogs/splash_window.h"

using dialogdriver::whenModal;

namespace {

// Drives the options sheet from the engine's parameters to its fields and back, then the splash
// window's handling of input events. The sheet fills its fields when it is constructed, and the
// engine's values change when OK is accepted, not while fields are edited or reset to defaults.
// Tests that press OK do so from a whenModal handler, because DoModal returns only once the sheet
// has closed. The splash state is static, so its test switches it off again at the end.
void pressOk(QWidget* sheet) {
    sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

}  // namespace

TEST(OptionsSheet, PagesAndFieldsFromTheSnapshot) {
    DialogsEngine engine;
    COptionsPropertySheet sheet("Kesmo Options", nullptr, 3);
    EXPECT_EQ(sheet.windowTitle(), "Kesmo Options");
    EXPECT_EQ(sheet.Pages()->count(), static_cast<int>(kOptionsPages.size()));
    EXPECT_EQ(sheet.Pages()->currentIndex(), 3);
    ASSERT_NE(sheet.Field(param::ITRLIM), nullptr);
    EXPECT_EQ(sheet.Field(param::ITRLIM)->text(),
              QString::number(engine.state()->PARAMIVAL[param::ITRLIM]));
    // A parameter without a value has no field, and the lookup answers with a null pointer, which
    // callers must be ready for.
    EXPECT_EQ(sheet.Field(param::HURDLE), nullptr);  // no value of its own
    // Every parameter with a value has its field on exactly one page.
    int fields = 0;
    // Counts the parameter numbers that have a field. The total must equal the number of snapshot
    // entries whose type is not kParamTypeNone, so a parameter missing from the pages would show
    // up here.
    for (int n = 1; n <= 139; ++n)
        if (sheet.Field(n) != nullptr) ++fields;
    int valued = 0;
    for (int i = 0; i < sheet.m_tolerances.m_nCount; ++i)
        if (sheet.m_tolerances.m_nType[i] != kParamTypeNone) ++valued;
    EXPECT_EQ(fields, valued);
    // Help on the page shown: the linear solver options.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // The sheet was opened on page 3, and F1 has to follow the page in view rather than open one
    // topic for the whole sheet.
    QCoreApplication::sendEvent(&sheet, &f1);
    EXPECT_EQ(LastHelpTopicShown(), 2939);
}

TEST(OptionsSheet, OkSendsChangedValuesToTheEngine) {
    DialogsEngine engine;
    COptionsPropertySheet sheet("Kesmo Options");
    whenModal([](QWidget* w) {
        auto* s = static_cast<COptionsPropertySheet*>(w);
        s->Field(param::ITRLIM)->setText("777");
        s->Field(param::INFTOL)->setText("0.005");
        // The word none is accepted in place of a number and puts the parameter back to its
        // default, as the last check of this test shows.
        s->Field(param::TIMLIM)->setText("none");
        pressOk(w);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    // A new snapshot is taken after the sheet has closed, so the values compared come from the
    // engine and not from the sheet's own copy.
    CKESMOTolerances now;
    // The snapshot arrays start at 0 while parameters are numbered from 1, hence the - 1. The
    // engine's PARAMIVAL is indexed by the number itself.
    EXPECT_EQ(now.m_nValue[param::ITRLIM - 1], 777);
    EXPECT_DOUBLE_EQ(now.m_dValue[param::INFTOL - 1], 0.005);
    EXPECT_EQ(now.m_nValue[param::TIMLIM - 1], now.m_nDefault[param::TIMLIM - 1]);
}

TEST(OptionsSheet, ABadFieldKeepsTheSheetOpenAndSendsNothing) {
    DialogsEngine engine;
    const std::int32_t before = engine.state()->PARAMIVAL[param::ITRLIM];
    COptionsPropertySheet sheet("Kesmo Options");
    QString refused;
    int pageShown = -1;
    whenModal([&](QWidget* w) {
        auto* s = static_cast<COptionsPropertySheet*>(w);
        s->Field(param::ITRLIM)->setText("12 apples");
        // Pressing OK brings up a message box over the sheet, and the click does not return until
        // the box is closed. Its handler must therefore be in place before pressOk, and it is
        // given the sheet so that it waits for a different window.
        whenModal(
            [&](QWidget* box) {
                refused = static_cast<QMessageBox*>(box)->text();
                // The sheet should have turned to the page of the refused field by the time the
                // box appears.
                pageShown = s->Pages()->currentIndex();
                static_cast<QMessageBox*>(box)->accept();
            },
            w);
        pressOk(w);
        EXPECT_TRUE(w->isVisible());
        // The refused OK leaves the sheet open, so it has to be rejected for DoModal to return,
        // here with IDCANCEL.
        s->reject();
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_TRUE(refused.startsWith("ITRLIM must be an integer between")) << refused.toStdString();
    EXPECT_EQ(pageShown, OptionsPageOfParameter(param::ITRLIM));
    EXPECT_EQ(engine.state()->PARAMIVAL[param::ITRLIM], before);
}

TEST(OptionsSheet, DefaultsFillTheFieldsOnly) {
    DialogsEngine engine;
    CKESMOTolerances t;
    t.m_nValue[param::ITRLIM - 1] = 55;
    // Sends the 55 to the engine, so the sheet built next starts from a value set by the test.
    t.Record();
    COptionsPropertySheet sheet("Kesmo Options");
    EXPECT_EQ(sheet.Field(param::ITRLIM)->text(), "55");
    sheet.OnDefaults();
    EXPECT_EQ(sheet.Field(param::ITRLIM)->text(),
              QString::number(PARAMTABLE.entry[param::ITRLIM].intDefault));
    // Pressing defaults changes the text in the field, but the engine keeps 55 because OK was
    // never pressed.
    EXPECT_EQ(engine.state()->PARAMIVAL[param::ITRLIM], 55);
}

TEST(SplashWindow, KeysAndButtonPressesHideIt) {
    CSplashWnd::EnableSplash(0);
    CSplashWnd::ShowSplashScreen();
    EXPECT_FALSE(CSplashWnd::IsShown());  // not allowed
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // With no splash on screen the filter must let the key through to the window it was meant for.
    EXPECT_FALSE(CSplashWnd::FilterAppMessage(&key));

    CSplashWnd::EnableSplash(1);
    CSplashWnd::ShowSplashScreen();
    ASSERT_TRUE(CSplashWnd::IsShown());
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // Moving the mouse is neither swallowed nor a reason to hide the splash.
    EXPECT_FALSE(CSplashWnd::FilterAppMessage(&move));
    EXPECT_TRUE(CSplashWnd::IsShown());
    // A press on a window's frame counts as well, and so does the right button. The filter returns
    // true, which keeps the press that closed the splash from acting on anything else.
    QMouseEvent press(QEvent::NonClientAreaMouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    EXPECT_TRUE(CSplashWnd::FilterAppMessage(&press));
    EXPECT_FALSE(CSplashWnd::IsShown());

    CSplashWnd::ShowSplashScreen();
    EXPECT_TRUE(CSplashWnd::FilterAppMessage(&key));
    EXPECT_FALSE(CSplashWnd::IsShown());
    CSplashWnd::EnableSplash(0);
}
