// The engine's questions, answered the way a user would: text and value prompts, the pause
// and the warning, and what a cancelled dialog leaves behind.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <cstring>
#include <string>

#include "callbacks_fixture.h"
#include "dialog_driver.h"
#include "engine/core/host.h"
#include "frontend/callbacks/desktop_callbacks.h"

using dialogdriver::click;
using dialogdriver::whenModal;

namespace {
// Answers the next text prompt with `text`, or cancels it; keeps the prompt it showed.
void answerResponse(const char* text, bool ok, QString* prompt) {
    // The arguments are captured by copy because the dialog opens only after this function has
    // returned. The caller's prompt string must live until then, as it is written through the
    // pointer.
    whenModal([=](QWidget* w) {
        *prompt = w->findChild<QLabel*>("ctl1124")->text();
        // Filled in even when the dialog will be cancelled, so a cancel is tested with text that
        // must be dropped.
        w->findChild<QLineEdit*>("ctl1073")->setText(text);
        click(w, ok ? "ctl1" : "ctl2");
    });
}
}  // namespace

TEST(CallbackPrompts, ATextAnswerIsCopiedWithNulsUpToTheCapacity) {
    CallbacksApp fx;
    char answer[800];
    // A filler other than NUL shows which bytes the call wrote.
    std::memset(answer, 'x', sizeof answer);
    // The prompt length covers "Name: " with its blank, and n starts at -1 so that the count must
    // come from the call.
    std::int32_t promptLen = 6, cap = 800, n = -1;
    QString shown;
    answerResponse("HELLO", true, &shown);
    GETRSPC("Name: ", &promptLen, answer, &cap, &n);
    EXPECT_EQ(shown, "Name: ");
    EXPECT_EQ(n, 5);
    EXPECT_EQ(std::string(answer, 5), "HELLO");
    // All 795 bytes behind the answer are cleared, not just one terminator.
    for (std::size_t i = 5; i < sizeof answer; ++i) ASSERT_EQ(answer[i], '\0') << i;
}

TEST(CallbackPrompts, ACancelledTextAnswerLeavesTheArrayAndGivesNoCharacters) {
    CallbacksApp fx;
    char answer[16];
    std::memset(answer, 'x', sizeof answer);
    std::int32_t promptLen = 1, cap = 16, n = -1;
    QString shown;
    answerResponse("ignored", false, &shown);
    GETRSPC(":", &promptLen, answer, &cap, &n);
    // A cancel reports 0 characters, so callers must go by the count: the array still holds
    // whatever was there before, here 16 times x.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(std::string(answer, sizeof answer), std::string(16, 'x'));
}

TEST(CallbackPrompts, ARunTimeValueIsAskedByNameAndCancelledAsNoValue) {
    struct Case {
        std::int32_t mode;
        const char* typed;
        bool ok;
        const char* prompt;
        double value;
        std::int32_t cancel;
    };
    // Mode 1 and mode 2 differ in the wording of the prompt. The third case types 3 and cancels,
    // which must give 0.0 and not the typed number.
    for (const Case c : {Case{1, "2.5", true, "Please input a value for:", 2.5, 0},
                         Case{2, "-7", true, "Please input an initial value for:", -7.0, 0},
                         Case{1, "3", false, "Please input a value for:", 0.0, 1}}) {
        // A new application for each case, so no state carries over from the dialog before.
        CallbacksApp fx;
        QString prompt, name;
        // Capturing by reference works here because the dialog runs inside the GETRTIC call below,
        // while these locals exist.
        whenModal([&](QWidget* w) {
            prompt = w->findChild<QLabel*>("ctl1001")->text();
            name = w->findChild<QLabel*>("ctl1002")->text();
            w->findChild<QLineEdit*>("ctl1003")->setText(c.typed);
            click(w, c.ok ? "ctl1" : "ctl2");
        });
        std::int32_t one = 1, mode = c.mode, cancel = -1;
        // Neither 99 nor the -1 in cancel is an expected result, so both must be overwritten, also
        // on a cancel.
        double value = 99.0;
        GETRTIC("DEMAND(2)", &one, &mode, &value, &cancel);
        EXPECT_EQ(prompt, c.prompt);
        EXPECT_EQ(name, "DEMAND(2)");
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(cancel, c.cancel);
    }
}

TEST(CallbackPrompts, ThePauseShowsItsTextOrTheDefaultAndReportsAnInterrupt) {
    struct Case {
        const char* text;
        std::int32_t n;
        const char* button;
        const char* shown;
        std::int32_t result;
    };
    // With n = 5 only "Check" of the 14 characters is shown. With n = 0 the text passed is ignored
    // and the default sentence appears. The first button gives 0, the second gives 1 for an
    // interrupt.
    for (const Case c :
         {Case{"Check the data", 5, "ctl1", "Check", 0},
          Case{"ignored", 0, "ctl2",
               "Kesmo has encountered a pause commmand.  Please press the Resume button to proceed.",
               1}}) {
        CallbacksApp fx;
        QString shown;
        whenModal([&](QWidget* w) {
            shown = w->findChild<QLabel*>("ctl1000")->text();
            click(w, c.button);
        });
        // Two lengths go in: the full length of the text and the number of characters to show. The
        // second one decides what appears.
        std::int32_t len = static_cast<std::int32_t>(std::strlen(c.text)), n = c.n;
        EXPECT_EQ(PAWS(nullptr, c.text, &len, &n), c.result);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(CallbackPrompts, TheWarningReportsCancel) {
    for (const auto& [button, cancel] : {std::pair{"ctl1", 0}, std::pair{"ctl2", 1}}) {
        CallbacksApp fx;
        QString shown;
        // The button name is copied into b because a structured binding cannot be captured
        // directly in C++17.
        whenModal([&, b = button](QWidget* w) {
            shown = w->findChild<QLabel*>("ctl1000")->text();
            click(w, b);
        });
        // Starts at -1, so both outcomes, 0 for going on and 1 for cancel, must be written by the
        // call.
        std::int32_t flag = -1;
        WARN("Data changed.", &flag);
        EXPECT_EQ(shown, "Data changed.");
        EXPECT_EQ(flag, cancel);
    }
}

TEST(CallbackPrompts, TheOlderSyntaxQuestionAnsweredNoKeepsTheCompiler) {
    CallbacksApp fx;
    QString question;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        question = box->text();
        box->button(QMessageBox::No)->click();
    });
    // Answering No returns 0 with no engine state passed in; the test that answers Yes passes the
    // real state.
    EXPECT_EQ(MARKASZUMRAMODEL(nullptr), 0);
    EXPECT_EQ(question,
              "The model appears to be using classic Zumra syntax (as opposed to default Kesmo "
              "syntax). Do you wish to process it using the classic ZUMRA compiler?");
}
