// The engine's output path: the 1600-character buffer, captures, the log file and the
// command window; and the command loop's handover of lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/core/ksmtype.h"
#include "engine/reports/value_access.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"
#include "frontend/frame/main_frame.h"

namespace {
class AppOutput : public ::testing::Test {
protected:
    void SetUp() override {
        char program[] = "unit_frontend";
        char* argv[] = {program};
        ASSERT_TRUE(app.InitEngine(1, argv));
        // CTest runs the tests of this fixture side by side: a log of each process's own.
        logPath = ::testing::TempDir() + "fe_app_output_" + std::to_string(::getpid()) + ".log";
        std::remove(logPath.c_str());
    }
    void TearDown() override {
        app.CloseLogFile();
        std::remove(logPath.c_str());
    }
    // Read in binary so the CR LF pairs can be compared exactly. A log that does not exist reads
    // as empty text.
    std::string log() const {
        std::ifstream in(logPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Both flags are set before the open, since the append flag decides whether the old content of
    // the file survives it.
    void openLog(int echo, int append = 0) {
        app.m_bLogEcho = echo;
        app.m_bLogAppend = append;
        ASSERT_TRUE(app.OpenLogFile(logPath));
    }
    // The captured text handed over (and freed), none when nothing was captured.
    std::optional<std::string> taken() {
        // Null means that no capture was open, while an open capture that received nothing gives
        // an empty string. The tests tell the two apart.
        char* text = app.TakeCapturedOutput();
        if (text == nullptr) return std::nullopt;
        std::string copy(text);
        std::free(text);
        return copy;
    }
    void setOroute(std::int32_t on) {
        std::int32_t direction = 1, code = LK_OROUTE;
        double real = on;
        LINKTOKESM(g_pPool, g_pState, &direction, &code, &real, &on);
    }
    CKESMOApp app;
    std::string logPath;
};

// A main frame for the tests that need windows; the frame goes with the test.
struct FrameScope {
    FrameScope() {
        frame = new CMainFrame();
        frame->OnCreate();
        g_pMainFrame = frame;
        CKESMOApp::Instance()->m_pMainWnd = frame;
    }
    ~FrameScope() {
        // Dropped before the windows close, so the application does not keep a pointer to a
        // document that is about to be deleted. The scope is a local of the test body, so it ends
        // before the fixture's application does.
        if (CKESMOApp* app = CKESMOApp::Instance()) app->m_pCommandDoc = nullptr;
        if (frame) frame->MdiArea()->closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_pMainFrame = nullptr;
        delete frame.data();
    }
    QPointer<CMainFrame> frame;
};
}  // namespace

TEST_F(AppOutput, BufferFlushesBeforeItWouldFill) {
    openLog(0);
    // 1597 characters and the CR LF make 1599, one short of the buffer's 1600, so nothing is
    // written yet. One more character would reach 1600, so the held text goes out first and the
    // buffer restarts with just "b".
    const std::string text(1597, 'a');
    app.AppendOutput(text.c_str(), 1, 0);
    EXPECT_EQ(app.m_nOutputUsed, 1599);
    EXPECT_EQ(log(), "");
    app.AppendOutput("b", 0, 0);
    EXPECT_EQ(log(), text + "\r\n");
    EXPECT_EQ(app.m_nOutputUsed, 1);
    app.FlushOutput();
    EXPECT_EQ(log(), text + "\r\nb");
    EXPECT_EQ(app.m_nOutputUsed, 0);
}

TEST_F(AppOutput, TextLongerThanTheBufferGoesOutWhole) {
    openLog(0);
    const std::string text(5000, 'z');
    app.AppendOutput("head", 1, 0);
    // The short text already held has to go out before the 5000 characters that cannot fit, or the
    // log would lose its order.
    app.AppendOutput(text.c_str(), 1, 0);
    app.FlushOutput();
    EXPECT_EQ(log(), "head\r\n" + text + "\r\n");
}

TEST_F(AppOutput, EchoWithoutCommandWindowLogsEachTextOnce) {
    openLog(1);
    app.AppendOutput("abc", 1, 0);
    app.FlushOutput();
    // This test has no main frame, so no command window can open and the text stays in the buffer
    // after a flush. The second flush must not log it again.
    app.FlushOutput();
    app.AppendOutput("d", 0, 0);
    app.FlushOutput();
    EXPECT_EQ(log(), "abc\r\nd");
    // Kept for the command window that could not be opened.
    EXPECT_EQ(std::string(app.m_pOutputBuffer.get()), "abc\r\nd");
}

TEST_F(AppOutput, AppendModeKeepsOldLog) {
    {
        std::ofstream old(logPath, std::ios::binary);
        old << "old\r\n";
    }
    openLog(0, 1);
    app.AppendOutput("new", 1, 0);
    app.FlushOutput();
    app.CloseLogFile();
    EXPECT_EQ(log(), "old\r\nnew\r\n");
    // Opening without append empties the file even though nothing is written afterwards.
    openLog(0, 0);
    app.CloseLogFile();
    EXPECT_EQ(log(), "");
}

TEST_F(AppOutput, CapturesNestAndKeepOutputFromTheLog) {
    openLog(0);
    ASSERT_EQ(app.StartOutputCapture(), 1);
    app.AppendOutput("one", 1, 0);
    app.FlushOutput();
    ASSERT_EQ(app.StartOutputCapture(), 1);
    app.AppendOutput("two", 1, 0);
    // Taking ends only the innermost capture, and later text joins the outer one: "one" came
    // before the nested capture and "three" after it, so both are in the next result.
    EXPECT_EQ(taken(), "two\r\n");
    app.AppendOutput("three", 0, 0);
    EXPECT_EQ(taken(), "one\r\nthree");
    EXPECT_EQ(taken(), std::nullopt);
    EXPECT_EQ(log(), "");
    // A capture block grows past its first 1024 bytes.
    ASSERT_EQ(app.StartOutputCapture(), 1);
    const std::string big(3000, 'q');
    // 9000 characters in all, so the block has to grow repeatedly while keeping what it already
    // holds.
    for (int i = 0; i < 3; ++i) app.AppendOutput(big.c_str(), 0, 0);
    EXPECT_EQ(taken(), big + big + big);
}

TEST_F(AppOutput, RoutingToCommandWindowLeavesOnlyEngineCaptures) {
    openLog(0);
    setOroute(1);
    ASSERT_EQ(app.StartOutputCapture(), 1);
    // With output routed to the command window an ordinary capture is open but not active, so text
    // passes it by and reaches the log. The engine flag below makes the same capture active again,
    // and it then holds only "error".
    EXPECT_EQ(app.IsCaptureActive(), 0);
    app.AppendOutput("shown", 1, 0);
    app.FlushOutput();
    EXPECT_EQ(log(), "shown\r\n");
    app.m_bCaptureForEngine = 1;
    EXPECT_EQ(app.IsCaptureActive(), 1);
    app.AppendOutput("error", 1, 0);
    EXPECT_EQ(taken(), "error\r\n");
    setOroute(0);
}

TEST_F(AppOutput, DirectTextBypassesLogAndCapture) {
    openLog(0);
    ASSERT_EQ(app.StartOutputCapture(), 1);
    app.AppendOutput("direct", 1, 1);
    // Empty rather than none: the capture was open, but direct text did not enter it.
    EXPECT_EQ(taken(), "");
    EXPECT_EQ(log(), "");
}

TEST_F(AppOutput, EchoedOutputOpensTheCommandWindow) {
    FrameScope scope;
    openLog(1);
    EXPECT_EQ(app.FindCommandDocument(), nullptr);
    app.AppendOutput("Objective value: 161", 1, 0);
    // The flush itself opens the command window, as none existed before it.
    app.FlushOutput();
    CTextDoc* doc = app.FindCommandDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc, app.m_pCommandDoc);
    EXPECT_EQ(doc->DocumentKind(), KIND_COMMAND);
    EXPECT_EQ(doc->GetTitle(), "Command");
    EXPECT_NE(doc->GetText().find("Objective value: 161"), std::string::npos);
    // Echoed output does not count as an edit, so closing the window raises no question about
    // saving.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(log(), "Objective value: 161\r\n");
    // Direct text reaches the window only.
    app.AppendOutput("now", 1, 1);
    EXPECT_NE(doc->GetText().find("now"), std::string::npos);
    EXPECT_EQ(log(), "Objective value: 161\r\n");
}

TEST_F(AppOutput, CommandLoopHandsOverLines) {
    FrameScope scope;
    char line[800];
    std::int32_t length = -1, status = -1;
    // A ready line lets the loop return without waiting, handing over an empty line with status 0
    // and clearing the flag.
    app.m_bLineReady = 1;
    EXPECT_EQ(app.RunEventLoop(line, &length, &status), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(app.m_bLineReady, 0);
    EXPECT_EQ(app.m_bMemoryDisplay, 1);

    // Set before the window opens, because the new document starts with the prompt as its text.
    app.m_strPrompt = ": ";
    ASSERT_EQ(app.OpenCommandWindow(1), 1);
    CTextDoc* doc = app.FindCommandDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetText(), ": ");
    scope.frame->MdiArea()->setActiveSubWindow(doc->GetFrame());
    doc->GetView()->SetPendingLine("GO\r\n");
    EXPECT_EQ(app.RunEventLoop(line, &length, &status), 0);
    // The line is read by its returned length, which leaves out the CR LF: "GO" gives 2.
    EXPECT_EQ(std::string(line, static_cast<std::size_t>(length)), "GO");
    EXPECT_EQ(status, 0);

    // An end request returns no line and status 1, which is how the caller tells it from an empty
    // line.
    app.m_bEndRequested = 1;
    EXPECT_EQ(app.RunEventLoop(line, &length, &status), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(status, 1);
}

TEST_F(AppOutput, BusyCounterAndSolveButtons) {
    EXPECT_EQ(app.IsEngineIdle(), 1);
    app.SetEngineBusy(0);
    app.SetEngineBusy(0);
    EXPECT_EQ(app.IsEngineIdle(), 0);
    EXPECT_FALSE(app.OnUpdateTakeCommands());
    app.SetEngineBusy(1);
    app.SetEngineBusy(1);
    // Two calls raised the counter and this is the third to lower it; it stops at 0, so an extra
    // release cannot disturb later pairs.
    app.SetEngineBusy(1);
    EXPECT_EQ(app.m_nBusy, 0);
    EXPECT_TRUE(app.OnUpdateOptions());
    // Only the sign of the argument counts: 5 twice gives 2, not 10, and -5 takes off one. Zero
    // resets the count, and a further negative call leaves it at 0.
    app.UpdateSolveButtons(5);
    app.UpdateSolveButtons(5);
    EXPECT_EQ(app.m_nSolveCount, 2);
    app.UpdateSolveButtons(-5);
    EXPECT_EQ(app.m_nSolveCount, 1);
    app.UpdateSolveButtons(0);
    EXPECT_EQ(app.m_nSolveCount, 0);
    app.UpdateSolveButtons(-1);
    EXPECT_EQ(app.m_nSolveCount, 0);
}

TEST_F(AppOutput, ExitEndsTheCommandLoop) {
    char line[800];
    std::int32_t length = 77, status = -1;
    // Both posts a quit and sets the end flag, so it takes two reads to see everything: the first
    // consumes the quit, the second reports the end.
    app.ExitApplication();
    EXPECT_EQ(app.m_bEndRequested, 1);
    // The quit is taken once, without a line...
    EXPECT_EQ(app.RunEventLoop(line, &length, &status), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(app.QuitPosted());
    // ...and the next read gets the end status, on which the engine runs QUIT.
    EXPECT_EQ(app.RunEventLoop(line, &length, &status), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(status, 1);
}

TEST_F(AppOutput, ClosingTheMainWindowEndsTheSession) {
    FrameScope scope;
    // Unlike ExitApplication, closing the window lets the very first read return the end status,
    // with no quit to consume beforehand.
    scope.frame->close();
    EXPECT_EQ(app.m_bEndRequested, 1);
    char line[800];
    std::int32_t length = 5, status = -1;
    EXPECT_EQ(app.RunEventLoop(line, &length, &status), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(status, 1);
}
