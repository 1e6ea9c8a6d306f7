// The front end's numbered messages and the error dialog that shows them.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <string>

#include "dialog_driver.h"
#include "dialogs_engine.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/charts/stat_dlg.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/dialogs/app_messages.h"
#include "frontend/dialogs/error_dialog.h"
#include "frontend/dialogs/help_viewer.h"

using dialogdriver::click;
using dialogdriver::whenModal;

// Checks the numbered messages first as plain text and then as the error dialog presents them.
// AppMessageText turns a number into text, ShowAppMessage puts that text into a modal dialog, and
// CErrorDlg adds the copy, explain and interrupt buttons. Numbers without a text of their own fall
// back to one general sentence, and the path argument matters to message 1006 but to none of the
// numbers in this table.
TEST(AppMessages, TextsByNumber) {
    const struct {
        int number;
        const char* text;
    } cases[] = {
        {1001, "No matching parenthesis was found."},
        {1002, "Unable to Solve ... no model currently in memory!"},
        {1003, "Kesmo is busy and can't complete your request right now.\n\n"
               "To stop the solver, click on: Window | Status Window | Interrupt."},
        {1004, "Error writing to LOG file.  Perhaps the disk is full?"},
        {1005, "Unable to open the LOG file."},
        {1007, "Not enough dynamic memory to complete command."},
        {1008, "Unable to create a new window."},
        {1009, "Unable to allocate enough memory for solution report."},
        {1010, "Unable to initialize for export to spreadsheet."},
        {1011, "Unable to complete graphics request"},
        {1012, "Error code not currently in use."},
        {1013, "Unable to initialize for ODBC data transfer."},
        {1014, "Insufficient data to complete a spreadsheet export command."},
        {1015, "EDIT command not supported under Windows.  Use the File|Open command instead."},
        {1016, "Could not save file."},
        {1000, "An error has occurred."},
        {1017, "An error has occurred."},
        {0, "An error has occurred."},
    };
    for (const auto& c : cases) EXPECT_EQ(AppMessageText(c.number, "ignored"), c.text) << c.number;
}

TEST(AppMessages, OpenFailureShowsTheWholePath) {
    EXPECT_EQ(AppMessageText(1006, "/tmp/a.km4"), "Could not open file: /tmp/a.km4");
    // The path is over 600 characters long and contains %s. It must come out whole and unchanged,
    // so it may be neither cut to a fixed buffer nor used as a format string.
    const std::string longPath = "/" + std::string(600, 'p') + "/model%s.ksm";
    EXPECT_EQ(AppMessageText(1006, longPath), "Could not open file: " + longPath);
}

namespace {

struct Shown {
    QString code, text, title;
    // Starts as true, so a false result can come only from the dialog itself.
    bool interruptVisible = true;
    QWidget* grabber = nullptr;
};

// Shows a message in its modal dialog and returns what was on it. The application is made anew for
// each call, with no solve in progress.
Shown showMessage(int number, const std::string& path = {}) {
    CKESMOApp app;
    Shown shown;
    // The handler has to be set up before ShowAppMessage, which does not return until the dialog
    // closes. It reads the labels while the dialog is still open and then clicks ctl1 to close it.
    whenModal([&](QWidget* w) {
        shown.title = w->windowTitle();
        shown.code = w->findChild<QLabel*>("ctl1014")->text();
        shown.text = w->findChild<QLabel*>("ctl1012")->text();
        shown.interruptVisible = w->findChild<QPushButton*>("ctl10")->isVisible();
        shown.grabber = QWidget::mouseGrabber();
        click(w, "ctl1");
    });
    app.ShowAppMessage(number, path);
    return shown;
}

}  // namespace

TEST(AppMessages, ShownInTheErrorDialogWithTheirNumber) {
    const Shown a = showMessage(1005);
    EXPECT_EQ(a.title, "KESMO Error Message");
    EXPECT_EQ(a.code, "1005");
    EXPECT_EQ(a.text, "Unable to open the LOG file.");
    EXPECT_FALSE(a.interruptVisible);  // no solve in progress
    // These two numbers lie just outside the known range of 1001 to 1016. The text falls back to
    // the general sentence, but the dialog still shows the number it was given.
    for (int n : {1000, 1017}) {
        const Shown s = showMessage(n);
        EXPECT_EQ(s.code, QString::number(n));
        EXPECT_EQ(s.text, "An error has occurred.");
    }
    EXPECT_EQ(showMessage(1006, "x/y.ksm").text, "Could not open file: x/y.ksm");
}

TEST(AppMessages, EndsAMouseDragFirst) {
    QWidget dragged;
    dragged.show();
    // Stands for a drag in progress. If the grab lasted, the dialog's mouse input would go to this
    // widget, so it must be gone by the time the dialog is up.
    dragged.grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), &dragged);
    EXPECT_EQ(showMessage(1001).grabber, nullptr);
}

TEST(ErrorDialog, AmpersandsAndTheClipboardCopy) {
    CErrorDlg dlg(27, "Rows & columns");
    // In a Qt label a single ampersand can mark a shortcut key, so the stored text has it doubled.
    // The label is expected to hold the plain text, while the clipboard copy keeps the doubled
    // form.
    EXPECT_EQ(dlg.m_strErrorText, "Rows && columns");
    EXPECT_EQ(dlg.findChild<QLabel*>("ctl1012")->text(), "Rows & columns");
    const std::string dashes(80, '-');
    // The number is padded with blanks on the left, and the closing dashes follow the message
    // without a line break.
    const std::string expected =
        dashes + "\r\n [Error Code:   27]\r\n\r\nRows && columns" + dashes;
    EXPECT_EQ(dlg.ClipboardText(), expected);
    dlg.OnCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected);
}

TEST(ErrorDialog, ExplainOpensTheTopicOfTheNumber) {
    const struct {
        int number, topic;
    } cases[] = {{9999, 6017}, {1, 5001}, {0, 5000}, {386, 5386}, {1003, 6003}, {1016, 6016}};
    // The topic is 5000 plus the number: 386 gives 5386 and 1003 gives 6003. 9999 does not follow
    // the sum but gives 6017, the topic one past that of 1016.
    for (const auto& c : cases) {
        CErrorDlg dlg(c.number, "text");
        EXPECT_EQ(dlg.GetHelpTopic(), c.topic);
        click(&dlg, "ctl9");
        EXPECT_EQ(LastHelpTopicShown(), c.topic) << c.number;
    }
}

// The button appears when the solve depth is at least 2 and no interrupt has been requested yet.
// Depth 1 is not enough, and at depth 2 a flag of 1 hides it again.
TEST(ErrorDialog, InterruptShownOnlyInsideANestedSolve) {
    DialogsEngine engine;
    CKESMOApp app;
    // The dialog is not handed the application, so it has to be registered, with its status
    // window, before the dialogs are built.
    applinks::UseApplication(&app);
    auto* status = new CStatDlg;
    app.m_pStatusWnd = status;
    const struct {
        int depth;
        std::uint32_t flag;
        bool shown;
    } cases[] = {{0, 0, false}, {1, 0, false}, {2, 0, true}, {3, 0, true}, {2, 1, false}};
    for (const auto& c : cases) {
        engine.state()->SOLVEDEPTH = c.depth;
        status->m_nInterrupt = c.flag;
        CErrorDlg dlg(5, "text");
        // The dialog is never shown, so isVisible would be false for any button. isHidden tells
        // whether the button itself was hidden.
        EXPECT_EQ(!dlg.m_btnInterrupt->isHidden(), c.shown) << c.depth << " " << c.flag;
    }
    // The depth and the registered application outlive the dialogs, so both are reset before the
    // local objects go away.
    engine.state()->SOLVEDEPTH = 0;
    delete status;
    applinks::UseApplication(nullptr);
}
