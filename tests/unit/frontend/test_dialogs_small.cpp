// The small dialogs driven as a user would: fields set, buttons clicked.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include "dialog_driver.h"
#include "dialogs_engine.h"
#include "engine/core/command_processor.h"
#include "frontend/dialogs/session_dialogs.h"
#include "frontend/dialogs/small_dialogs.h"

using dialogdriver::click;
using dialogdriver::whenModal;

namespace {

// Types `text` into the dialog's edit `edit`, presses `button`, and when that brings a
// message box, records its text and closes it, then presses Cancel.
QString typeAndPress(CKesmoDialog& dlg, const char* edit, const QString& text,
                     const char* button, int* result) {
    // Stays empty when no message box appears, which the callers compare with "" to mean that the
    // entry was accepted.
    QString refused;
    // DoModal does not return until the dialog closes, so the steps have to be queued before it is
    // called.
    whenModal([&](QWidget* w) {
        w->findChild<QLineEdit*>(edit)->setText(text);
        // The handler for the message box must be in place before the click, because the click
        // itself does not return while the box is open.
        whenModal(
            [&](QWidget* box) {
                refused = static_cast<QMessageBox*>(box)->text();
                static_cast<QMessageBox*>(box)->accept();
            },
            w);
        click(w, button);
        // A refused entry leaves the dialog open, and without this Cancel DoModal would not
        // return. After an accepted entry the dialog is already hidden and the press is skipped.
        if (w->isVisible()) click(w, "ctl2");
    });
    *result = dlg.DoModal();
    return refused;
}

}  // namespace

// Both ends of 1 to maxLine are accepted. A refused entry leaves m_nLine at the 1 given to the
// constructor, and an empty field gets a different message from a number out of range.
TEST(GoToDialog, RangeOfTheDocument) {
    const struct {
        const char* typed;
        int maxLine, result, line;
        const char* refused;
    } cases[] = {
        {"7", 10, IDOK, 7, ""},
        {"10", 10, IDOK, 10, ""},
        {"0", 10, IDCANCEL, 1, "Please enter an integer between 1 and 10."},
        {"11", 10, IDCANCEL, 1, "Please enter an integer between 1 and 10."},
        {"2", 1, IDCANCEL, 1, "Please enter an integer between 1 and 1."},
        {"1", 1, IDOK, 1, ""},
        {"", 10, IDCANCEL, 1, "Please enter an integer."},
    };
    for (const auto& c : cases) {
        // A new dialog for each case keeps a line stored by one case from passing as the result of
        // the next.
        CGoToDlg dlg(nullptr, 1, c.maxLine);
        int result = 0;
        EXPECT_EQ(typeAndPress(dlg, "ctl1005", c.typed, "ctl1", &result), c.refused) << c.typed;
        EXPECT_EQ(result, c.result) << c.typed;
        EXPECT_EQ(dlg.m_nLine, c.line) << c.typed;
    }
}

TEST(GoToDialog, TopAndBottomIgnoreTheField) {
    for (const auto& [button, line] : {std::pair{"ctl3", 1}, std::pair{"ctl4", 42}}) {
        CGoToDlg dlg(nullptr, 1, 42);
        int result = 0;
        typeAndPress(dlg, "ctl1005", "0", button, &result);
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dlg.m_nLine, line);
    }
}

// With the range 1 to 3, a step up from 3 goes to 1 and a step down from 1 goes back to 3.
// StepLine works on the edit's text directly, so the dialog need not be shown.
TEST(GoToDialog, UpDownWrapsAtTheEnds) {
    CGoToDlg dlg(nullptr, 1, 3);
    auto* edit = dlg.findChild<QLineEdit*>("ctl1005");
    edit->setText("3");
    dlg.StepLine(1);
    EXPECT_EQ(edit->text(), "1");
    dlg.StepLine(-1);
    EXPECT_EQ(edit->text(), "3");
}

// The number is stored before its range is checked: a refused -3 is left in m_nBlocks, while "x"
// cannot be read and leaves the starting 4. A caller therefore has to go by the result of DoModal,
// not by the member.
TEST(BlocksDialog, CountsBelowOneAreRefused) {
    const struct {
        const char* typed;
        int result, blocks;
        const char* refused;
    } cases[] = {
        {"0", IDCANCEL, 0, "Invalid block value (must be greater than 0)."},
        {"-3", IDCANCEL, -3, "Invalid block value (must be greater than 0)."},
        {"1", IDOK, 1, ""},
        {"x", IDCANCEL, 4, "Please enter an integer."},
    };
    for (const auto& c : cases) {
        CBlocksDlg dlg;
        EXPECT_EQ(dlg.m_nBlocks, 4);
        int result = 0;
        EXPECT_EQ(typeAndPress(dlg, "ctl1241", c.typed, "ctl1", &result), c.refused) << c.typed;
        EXPECT_EQ(result, c.result) << c.typed;
        EXPECT_EQ(dlg.m_nBlocks, c.blocks) << c.typed;
    }
}

TEST(IntCalcDialog, OpensWithTheFirstChoice) {
    CIntCalcDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), " Interrupt Calc Section");
    // Read inside the handler, before the second button is checked, because that choice changes
    // which button is set.
    bool firstChecked = false;
    whenModal([&](QWidget* w) {
        firstChecked = w->findChild<QRadioButton*>("ctl1276")->isChecked();
        w->findChild<QRadioButton*>("ctl1277")->setChecked(true);
        click(w, "ctl1");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(firstChecked);
    EXPECT_EQ(dlg.m_nChoice, 1);

    // The choice made in the controls reaches m_nChoice on OK; after Cancel the member keeps its
    // starting 0.
    CIntCalcDlg cancelled;
    whenModal([&](QWidget* w) {
        w->findChild<QRadioButton*>("ctl1261")->setChecked(true);
        click(w, "ctl2");
    });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.m_nChoice, 0);
}

TEST(TextResponseDialog, AnswerAfterOkAndItsLimit) {
    CGetrspDlg dlg;
    // The prompt is set after construction, so the label has to be filled while the dialog opens;
    // that is why the handler reads it from the running dialog.
    dlg.m_strPrompt = "Name of the file?";
    QString prompt;
    whenModal([&](QWidget* w) {
        prompt = w->findChild<QLabel*>("ctl1124")->text();
        w->findChild<QLineEdit*>("ctl1073")->setText(QString(250, 'a'));
        click(w, "ctl1");
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(prompt, "Name of the file?");
    // Of the 250 characters put in the field 199 are kept; a longer answer is cut, not refused.
    EXPECT_EQ(dlg.m_strResponse, std::string(199, 'a'));

    // An empty answer is accepted with OK, so callers tell it from a cancelled dialog by the
    // result and not by the text.
    CGetrspDlg empty;
    whenModal([&](QWidget* w) { click(w, "ctl1"); });
    EXPECT_EQ(empty.DoModal(), IDOK);
    EXPECT_EQ(empty.m_strResponse, "");
}

TEST(DatabaseUserDialog, StoresInTheEngineOnOkOnly) {
    // The dialogs are not handed an engine, so it has to exist before the first one is built and
    // outlive them both.
    DialogsEngine engine;
    {
        CDBUserDlg dlg;
        EXPECT_EQ(dlg.windowTitle(), "Database User Info");
        EXPECT_EQ(dlg.findChild<QLineEdit*>("ctl1196")->echoMode(), QLineEdit::Password);
        whenModal([&](QWidget* w) {
            w->findChild<QLineEdit*>("ctl1195")->setText(QString(140, 'u'));
            w->findChild<QLineEdit*>("ctl1196")->setText("secret");
            click(w, "ctl1");
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    {
        // The fields are checked before DoModal, so it is the constructor that loads the stored
        // values. The name was cut from 140 characters to 127.
        CDBUserDlg again;
        EXPECT_EQ(again.findChild<QLineEdit*>("ctl1195")->text(), QString(127, 'u'));
        EXPECT_EQ(again.findChild<QLineEdit*>("ctl1196")->text(), "secret");
        whenModal([&](QWidget* w) {
            w->findChild<QLineEdit*>("ctl1195")->setText("other");
            click(w, "ctl2");
        });
        EXPECT_EQ(again.DoModal(), IDCANCEL);
    }
    // 128 bytes hold 127 characters and the closing zero. With direction 0 DBUSER fills the
    // buffers from the engine, and the "other" typed before Cancel must not show up.
    char user[128] = {}, password[128] = {};
    std::int32_t direction = 0;
    DBUSER(engine.state(), &direction, user, password);
    EXPECT_EQ(std::string(user), std::string(127, 'u'));
    EXPECT_EQ(std::string(password), "secret");
}

TEST(SessionDialogs, PauseResultsAndTexts) {
    CPauseDlg pause;
    pause.m_strText = "Paused here.";
    QString shown;
    whenModal([&](QWidget* w) {
        shown = w->findChild<QLabel*>("ctl1000")->text();
        click(w, "ctl2");
    });
    EXPECT_EQ(pause.DoModal(), CPauseDlg::kInterrupt);
    EXPECT_EQ(shown, "Paused here.");
    // The same object runs a second time, so the new answer has to replace the interrupt left by
    // the first run.
    whenModal([&](QWidget* w) { click(w, "ctl1"); });
    EXPECT_EQ(pause.DoModal(), CPauseDlg::kResume);
    EXPECT_EQ(pause.m_nResult, CPauseDlg::kResume);

    CWarnDlg warn(nullptr, "Careful.");
    EXPECT_EQ(warn.windowTitle(), "Kesmo Warning");
    whenModal([&](QWidget* w) { click(w, "ctl2"); });
    EXPECT_EQ(warn.DoModal(), IDCANCEL);

    CMoreDlg more;
    // The text still has its &, which Qt does not draw but uses to make M the button's shortcut
    // key.
    EXPECT_EQ(more.findChild<QPushButton*>("ctl1")->text(), "...&More...");
}

TEST(SessionDialogs, RuntimeInputTakesANumber) {
    CRuntimeDataDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Kesmo Runtime Input");
    dlg.m_strPrompt = "Please input a value for:";
    dlg.m_strName = "DEMAND";
    int result = 0;
    // The helper cancels after the refusal, so the same dialog can be run again below with an
    // entry in exponent form: -2.5e1 is -25.
    EXPECT_EQ(typeAndPress(dlg, "ctl1003", "abc", "ctl1", &result), "Please enter a number.");
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(typeAndPress(dlg, "ctl1003", "-2.5e1", "ctl1", &result), "");
    EXPECT_EQ(result, IDOK);
    EXPECT_DOUBLE_EQ(dlg.m_dValue, -25.0);
}

// One object is opened twice. The first OK stores 1, the second opening must show that button
// checked, and a different choice followed by Cancel leaves the 1 in place.
TEST(SessionDialogs, TileKeepsTheLastChoice) {
    CTileDlg tile;
    EXPECT_EQ(tile.m_nChoice, 0);
    whenModal([&](QWidget* w) {
        w->findChild<QRadioButton*>("ctl1065")->setChecked(true);
        click(w, "ctl1");
    });
    EXPECT_EQ(tile.DoModal(), IDOK);
    EXPECT_EQ(tile.m_nChoice, 1);
    bool verticalChecked = false;
    whenModal([&](QWidget* w) {
        verticalChecked = w->findChild<QRadioButton*>("ctl1065")->isChecked();
        w->findChild<QRadioButton*>("ctl1064")->setChecked(true);
        click(w, "ctl2");
    });
    EXPECT_EQ(tile.DoModal(), IDCANCEL);
    EXPECT_TRUE(verticalChecked);
    EXPECT_EQ(tile.m_nChoice, 1);
}

TEST(FileDialog, FilterListsBecomeNameFilters) {
    // The list is made of pairs, a label and its pattern, closed by a double bar. Three pairs give
    // three filters, and *.* becomes Qt's plain *.
    const QStringList f = ConvertFileFilter(
        "Kesmo Models (*.km4)|*.km4|Kesmo Data (*.kdt)|*.kdt|All Files (*.*)|*.*||");
    ASSERT_EQ(f.size(), 3);
    EXPECT_EQ(f[0], "Kesmo Models (*.km4)");
    EXPECT_EQ(f[2], "All Files (*)");
    CFileDialog2 dlg(true, "", "", 0x36, "A (*.a)|*.a|B (*.b)|*.b||");
    // Filter numbers count from 1, so 2 selects the B files. The index and title are set after
    // construction and must be taken up when DoModal runs; the index survives Cancel.
    dlg.m_ofn.nFilterIndex = 2;
    dlg.m_ofn.lpstrTitle = "Take Commands...";
    whenModal([&](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.windowTitle(), "Take Commands...");
    EXPECT_EQ(dlg.GetFilterIndex(), 2);
}
