// The callbacks that reach the main frame's windows: chart windows, the caret of a model
// window, the older-syntax model, the command window's output and last line, the error
// dialog of an engine message, and the status bar.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <cstring>
#include <string>

#include "dialog_driver.h"
#include "engine/core/host.h"
#include "engine/messages/errmsh.h"
#include "frame_fixture.h"
#include "frontend/charts/chart_document.h"
#include "frontend/charts/stat_dlg.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/document_windows.h"
#include "frontend/documents/engine_values.h"
#include "frontend/documents/outline_view.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"
#include "frontend/frame/status_bar.h"

namespace {
// Calls the engine's callbacks against a real main frame and a started engine, then looks at the
// windows they changed. Text passes through textOut() to the command window, PRINTB brings pending
// output up to date, and commandText() reads the result. Calls that open a modal dialog do not
// return until it is answered, so a test arms its answer with whenModal before making the call.
// Engine integer values, set with SetEngineIntValue, choose between a dialog and plain output and
// decide whether the status window is shown.
class CallbackWindows : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        char program[] = "unit_frontend";
        char* argv[] = {program};
        // A fatal failure here keeps the test body from running without an engine.
        ASSERT_TRUE(app.InitEngine(1, argv));
    }
    CTextDoc* modelWindow(const char* text) {
        CTextDoc* doc = OpenNewTextWindow(KIND_MODEL);
        doc->SetText(text);
        doc->SetModifiedFlag(false);
        settle();
        return doc;
    }
    std::string commandText() {
        CTextDoc* doc = app.FindCommandDocument();
        // Without a command window the text is empty, so a check that some words are absent passes
        // as well; such a test must first make sure the window exists.
        return doc != nullptr ? doc->GetView()->toPlainText().toStdString() : std::string();
    }
    static std::int32_t textOut(const char* text, std::int32_t newline, std::int32_t now) {
        std::int32_t one = 1;
        return TEXTOUTF(text, &one, &newline, &now);
    }

    CKESMOApp app;
};
}  // namespace

TEST_F(CallbackWindows, AChartOpensInTheFrameTitledAfterTheModelAndClosesOnDelete) {
    CTextDoc* model = modelWindow("MAX = X;");
    // Set before the chart is created, because the chart's window title is built from it.
    model->SetDisplayName("plan.ksm");
    std::int64_t handle = 0;
    ASSERT_EQ(CHART2CREATE(&handle), 1);
    settle();
    // The model window and the chart; after the delete only the model is left.
    EXPECT_EQ(frame().CountChildWindows(), 2);
    auto* doc = reinterpret_cast<CChartDirDoc*>(static_cast<std::uintptr_t>(handle));
    ASSERT_TRUE(CChartDirDoc::IsLive(doc));
    ASSERT_NE(doc->GetFrame(), nullptr);
    EXPECT_EQ(doc->GetFrame()->mdiArea(), frame().MdiArea());
    EXPECT_EQ(doc->GetFrame()->windowTitle(), "Kesmo Chart - plan.ksm");
    EXPECT_EQ(CHART2DELETE(&handle), 1);
    settle();
    EXPECT_FALSE(CChartDirDoc::IsLive(doc));
    EXPECT_EQ(frame().CountChildWindows(), 1);
}

TEST_F(CallbackWindows, TheCaretGoesToACompilerErrorsLineOnlyInAModelWindow) {
    CTextDoc* model = modelWindow("MODEL:\nMAX = X;\nX < 3;\nEND\n");
    std::int32_t line = 3;
    GOTOLF(&line);
    EXPECT_EQ(model->GetView()->textCursor().blockNumber(), 2);
    CTextDoc* data = OpenNewTextWindow(KIND_DATA);
    data->SetText("a\nb\nc\n");
    settle();
    // Puts the caret in block 0, so that a move to block 2 would show. The data window must be
    // left alone though it has that line too.
    data->GetView()->moveCursor(QTextCursor::Start);
    GOTOLF(&line);
    EXPECT_EQ(data->GetView()->textCursor().blockNumber(), 0);
    data->SetModifiedFlag(false);
}

TEST_F(CallbackWindows, TakingTheOlderCompilerMakesTheWindowAnOlderSyntaxModel) {
    CTextDoc* model = modelWindow("MAX 2X+3Y\nST\nX<4\nEND\n");
    // Answering Yes makes the call return 1 and changes the kind of the open window, whose title
    // then names the new kind.
    dialogdriver::whenModal([](QWidget* w) {
        qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(MARKASZUMRAMODEL(g_pState), 1);
    EXPECT_EQ(model->DocumentKind(), KIND_OLDER_MODEL);
    EXPECT_NE(model->TitleText().find(DocumentKindName(KIND_OLDER_MODEL)), std::string::npos);
}

TEST_F(CallbackWindows, OutputOpensTheCommandWindowAndItsLastLineIsRead) {
    ASSERT_EQ(app.FindCommandDocument(), nullptr);
    textOut(" Global optimal solution found.", 1, 0);
    ASSERT_NE(app.FindCommandDocument(), nullptr);
    PRINTB();
    EXPECT_NE(commandText().find(" Global optimal solution found."), std::string::npos);
    char last[808];
    // The buffer starts non-NUL, so the NUL checked below must have been written by READCL.
    std::memset(last, ' ', sizeof last);
    std::int32_t lastLen = 808;
    READCL(last, &lastLen);
    EXPECT_EQ(last[0], '\0');  // the output ended its line
    // Sent without a line end and for immediate display, so no PRINTB is needed and the two
    // characters are the last line.
    textOut(": ", 0, 1);
    // The length is the capacity going in and the character count coming out, so it has to be set
    // again before each call.
    lastLen = 808;
    READCL(last, &lastLen);
    EXPECT_EQ(lastLen, 2);
    EXPECT_EQ(std::string(last, 2), ": ");
}

TEST_F(CallbackWindows, WithTheErrorDialogAnEngineMessageIsShownThereAndNotInTheWindow) {
    // Opens the command window first; otherwise the check below that the message is absent would
    // pass for lack of a window.
    textOut("before", 1, 0);
    PRINTB();
    QString code, text;
    // The labels are read before the click, since the click ends the dialog.
    dialogdriver::whenModal([&](QWidget* w) {
        code = w->findChild<QLabel*>("ctl1014")->text();
        text = w->findChild<QLabel*>("ctl1012")->text();
        dialogdriver::click(w, "ctl1");
    });
    std::int32_t number = 193;
    ERRMSH(g_pPool, g_pState, &number);
    EXPECT_EQ(code, "193");
    EXPECT_TRUE(text.contains("A solution is not available for this model.")) << text.toStdString();
    EXPECT_EQ(commandText().find("not available"), std::string::npos);
    // The capture that gathered the message has to be over, or later output would not reach the
    // window.
    EXPECT_TRUE(app.m_captureList.empty());
    EXPECT_EQ(app.m_bCaptureForEngine, 0);
}

TEST_F(CallbackWindows, WithoutTheErrorDialogAnEngineMessageGoesToTheWindow) {
    // With value 41 at 0 the message goes out as ordinary text.
    SetEngineIntValue(41, 0);
    std::int32_t number = 193;
    ERRMSH(g_pPool, g_pState, &number);  // no dialog to answer: it would wait here
    PRINTB();
    EXPECT_NE(commandText().find("A solution is not available for this model."), std::string::npos)
        << commandText();
    EXPECT_TRUE(app.m_captureList.empty());
}

TEST_F(CallbackWindows, ACaptureEndsEvenWhenTheErrorDialogWentOffMeanwhile) {
    std::int32_t on = 1, off = 0;
    // Opens a capture while the dialog is still on. Switching it off in between must not keep the
    // second RECORD from ending the capture, or "seen" would never show up in the window.
    RECORD(g_pState, &on);
    ASSERT_EQ(app.m_captureList.size(), 1u);
    SetEngineIntValue(41, 0);
    RECORD(g_pState, &off);
    EXPECT_TRUE(app.m_captureList.empty());
    EXPECT_EQ(app.m_bCaptureForEngine, 0);
    textOut("seen", 1, 0);
    PRINTB();
    EXPECT_NE(commandText().find("seen"), std::string::npos);
}

TEST_F(CallbackWindows, ClearingTheStatusWindowShowsItWhenTheParameterAsks) {
    ASSERT_TRUE(app.m_pStatusWnd.isNull());
    auto* status = new CStatDlg;  // the application deletes it
    app.m_pStatusWnd = status;
    // Gives the first count the value 12, so the 0 found after clearing proves that it was
    // emptied.
    std::int32_t code = -1, value = 12;
    std::int64_t slot = 0;
    STATUPD(&slot, &code, &value);
    std::int32_t clear = 1;
    // Value 35 at 0 clears without showing the window; at 1 the same call also brings it up.
    SetEngineIntValue(35, 0);
    CLRSTS(&clear);
    EXPECT_FALSE(status->isVisible());
    EXPECT_EQ(status->m_counts[0], 0);
    SetEngineIntValue(35, 1);
    CLRSTS(&clear);
    EXPECT_TRUE(status->isVisible());
    std::int32_t hide = 0;
    SHOWSTATUSWINDOW(&hide);
    EXPECT_FALSE(status->isVisible());
}

TEST_F(CallbackWindows, TheStatusBarCarriesProgressAndTheLockedPane) {
    std::int32_t total = 200, done = 100;
    KSBPOST(g_pState, &total, " Generating linear program ...");
    EXPECT_TRUE(frame().HasProgress());
    EXPECT_EQ(frame().GetStatusBar()->PaneText(0), " Generating linear program ...");
    KSBUPDT(&done);
    KSBREMV();
    EXPECT_FALSE(frame().HasProgress());
    // The text has 11 characters and the length allows 10, so the pane loses the last dot.
    std::int32_t length = 10;
    SETPANE0LOCK2(g_pState, "Solving ...", &length);
    EXPECT_TRUE(frame().GetStatusBar()->IsPane0Locked());
    EXPECT_EQ(frame().GetStatusBar()->PaneText(0), "Solving ..");
    SETPANE0UNLOCK("");
    EXPECT_FALSE(frame().GetStatusBar()->IsPane0Locked());
    std::int32_t hide = 0;
    DISPLAYSTATUSBAR(&hide);
    EXPECT_FALSE(frame().GetStatusBar()->isVisible());
}
