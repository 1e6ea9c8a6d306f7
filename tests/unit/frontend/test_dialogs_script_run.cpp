// A script run through the automation runner in a main frame with a text window: the lines
// reach the engine through the command loop and @POINTER moves the caller's values.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "dialog_driver.h"
#include "dialogs_engine.h"
#include "script_window_fixture.h"
#include "frontend/dialogs/automation_values.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/document_windows.h"
#include "frontend/documents/text_document.h"
#include "frontend/documents/text_view.h"

using namespace automation;

namespace {

// Pointer 1 fills X, the solve makes each Y the smallest value with Y >= 2 * X, and pointer 2
// writes Y back, so three values return doubled. The lines end in \r\n, \n or a lone \r, with
// blank lines between some, so a good run also shows that the reader splits the text at these
// endings.
constexpr const char* kDoubling =
    "SET ERRDLG 0\r\n"
    "\r\n"
    "MODEL:\n"
    "SETS:\n"
    " S /1..3/: X, Y;\n"
    "ENDSETS\n"
    "MIN = @SUM(S: Y);\n"
    "@FOR(S(I): Y(I) >= 2 * X(I));\n"
    "DATA:\n"
    " X = @POINTER(1);\n"
    " @POINTER(2) = Y;\n"
    "ENDDATA\n"
    "END\r"
    "GO\n\n"
    "QUIT\n";

class ScriptRun : public ScriptWindowTest {
protected:
    // values(1..10) = 1..10; the starts with their lower bound; returns the status.
    long run(const char* script, std::int32_t startsLower, std::vector<std::int32_t> startValues,
             std::vector<double>* valuesOut, const std::string& divertPath = {}) {
        // A bound pair is the lower bound and then the number of elements, so this array runs from
        // 1 to 10.
        SafeArray values(VT_R8, {{1, 10}});
        for (int i = 0; i < 10; ++i) values.elements<double>()[i] = i + 1;
        SafeArray starts(VT_I4, {{startsLower, static_cast<std::uint32_t>(startValues.size())}});
        for (std::size_t i = 0; i < startValues.size(); ++i)
            starts.elements<std::int32_t>()[i] = startValues[i];
        // ArrayRef takes the address of a pointer, so these pointers and the arrays behind them
        // must stay in scope until RunScriptCore returns.
        SafeArray* valuesRef = &values;
        SafeArray* startsRef = &starts;
        Variant s = Variant::FromUtf8(script);
        Variant divert = Variant::FromUtf8(divertPath);
        Variant count = Variant::FromInt32(static_cast<std::int32_t>(startValues.size()));
        Variant v = Variant::ArrayRef(&valuesRef);
        Variant st = Variant::ArrayRef(&startsRef);
        const long status = app.RunScriptCore(&s, &divert, &count, &v, &st);
        valuesOut->assign(values.elements<double>(), values.elements<double>() + 10);
        // The run must give back its locks on the callers' arrays whatever status it returns, so
        // the check sits here for each test that uses the helper.
        EXPECT_EQ(values.locks(), 0u);
        EXPECT_EQ(starts.locks(), 0u);
        return status;
    }
};

}  // namespace

TEST_F(ScriptRun, PointerValuesComeBackIntoTheCallersArray) {
    std::vector<double> values;
    const std::string divertFile =
        ::testing::TempDir() + "script_run_" + std::to_string(::getpid()) + ".txt";
    // Pointer 1 starts at place 1 and reads 1, 2, 3; pointer 2 starts at place 4, so 2, 4, 6
    // replace 4, 5, 6. The script does not use the third start, 8.
    ASSERT_EQ(run(kDoubling, 1, {1, 4, 8}, &values, divertFile), 0);
    const std::vector<double> expected = {1, 2, 3, 2, 4, 6, 7, 8, 9, 10};
    EXPECT_EQ(values, expected);
    // The end of the run has to undo what it set up: script buffer, busy count, pointer table and
    // the depth of nested command input.
    EXPECT_EQ(g_pScriptBuffer, nullptr);
    EXPECT_EQ(app.m_nBusy, 0);
    EXPECT_EQ(app.m_pPointerTable, nullptr);
    EXPECT_EQ(engine.state()->TAKEDEPTH, 0);
    // The engine's output of the run went to the divert file.
    std::ifstream in(divertFile);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // ERRDLG belongs to the first script line and the objective value to the solve near its end,
    // so the two searches cover both ends of the run.
    EXPECT_NE(output.find("ERRDLG"), std::string::npos) << output;
    EXPECT_NE(output.find("Objective value:"), std::string::npos) << output;
    std::remove(divertFile.c_str());
}

TEST_F(ScriptRun, WithoutQuitTheCallEndsAtTheQuitTypedInTheCommandWindow) {
    CTextDoc* command = OpenNewTextWindow(KIND_COMMAND);
    ASSERT_NE(command, nullptr);
    settle();
    // No status is expected to be -1, so this value marks that the second call has not been made
    // yet.
    long second = -1;
    bool sawScriptRead = false;
    QTimer poll;
    // RunScriptCore blocks this test, so the work is done from a timer; interval 0 makes it fire
    // whenever the event loop gets a turn inside the call.
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (g_pScriptBuffer != nullptr) {
            // A second call while the first script's lines are still being read.
            if (second < 0) {
                Variant s = Variant::FromUtf8("QUIT");
                Variant none = Variant::Empty();
                Variant zero = Variant::FromInt32(0);
                second = app.RunScriptCore(&s, &none, &zero, &none, &none);
            }
            return;
        }
        // The buffer is gone but the call has not returned: the script had no QUIT, so the engine
        // now waits for the command window, and the QUIT put there ends the run.
        sawScriptRead = true;
        poll.stop();
        command->GetView()->SetPendingLine("QUIT");
    });
    poll.start();
    Variant s = Variant::FromUtf8("SET TERSEO 2\nSET TERSEO 0\n");
    Variant none = Variant::Empty();
    Variant zero = Variant::FromInt32(0);
    EXPECT_EQ(app.RunScriptCore(&s, &none, &zero, &none, &none), 0);
    EXPECT_TRUE(sawScriptRead);
    // Status 11 is the refusal of a call made during a run; the outer call still ends with 0, so
    // the refused one did not disturb it.
    EXPECT_EQ(second, 11);
    EXPECT_EQ(app.m_nBusy, 0);
    EXPECT_EQ(engine.state()->TAKEDEPTH, 0);
}

TEST_F(ScriptRun, PointerNumbersFollowTheLowerBoundOfTheStarts) {
    std::vector<double> values;
    // Bounds 0 to 2: pointer 1 is the second start, pointer 2 the third.
    ASSERT_EQ(run(kDoubling, 0, {1, 4, 8}, &values), 0);
    // X reads 4, 5, 6 from place 4, and Y writes 8, 10, 12 from place 8; place 8 held 8 already,
    // so only the last two change.
    const std::vector<double> expected = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12};
    EXPECT_EQ(values, expected);
}

TEST_F(ScriptRun, TransfersStopAtTheEndOfTheCallersArray) {
    std::vector<double> values;
    // Pointer 2 begins two places before the end: only those two are written.
    ASSERT_EQ(run(kDoubling, 1, {1, 9}, &values), 0);
    // Y is 2, 4, 6 for X = 1, 2, 3; places 9 and 10 take 2 and 4, the 6 is dropped, and the status
    // is still 0.
    const std::vector<double> expected = {1, 2, 3, 4, 5, 6, 7, 8, 2, 4};
    EXPECT_EQ(values, expected);
}
