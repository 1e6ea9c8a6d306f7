// Help ids to topics, and the dialogs' way to them.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QCoreApplication>

#include "dialog_driver.h"
#include "frontend/dialogs/help_topics.h"
#include "frontend/dialogs/help_viewer.h"
#include "frontend/dialogs/small_dialogs.h"

TEST(HelpTopics, MappedAndUnmappedIds) {
    const struct {
        std::uint32_t id;
        int topic;
    } cases[] = {
        {0x10000 + 32833, 2953},  // Solve
        {0x20000 + 134, 2803},    // the Go To Line dialog
        {0x10000 + 32773, 2803},  // the Go To Line command
        {0x10000 + 40046, 2975},  // @SIN
        {0x10000 + 32793, 2975},  // @ABS
        {0x10000 + 40050, 2861},  // on no menu, still mapped
        {0x10000 + 57652, 3346},
        {0x20000 + 155, 3346},
        {0x10000 + 40609, 2254},
        {0x20000 + 239, 2254},
        {0x10000 + 32806, 2835},  // a gap in the probability functions
        {0x20000 + 137, 2835},    // a dialog without a row
        {0x20000 + 32833, 2835},  // a command id taken as a dialog id
        {0, 2835},
    };
    for (const auto& c : cases) EXPECT_EQ(HelpTopicForId(c.id), c.topic) << std::hex << c.id;
}

TEST(HelpTopics, TheMainFrameOperationOpensTheMappedTopic) {
    ShowHelpForId(nullptr, 0x10000 + 32846);
    EXPECT_EQ(LastHelpTopicShown(), 2949);
    ShowHelpForId(nullptr, 0x10000 + 1);
    EXPECT_EQ(LastHelpTopicShown(), 2835);
}

TEST(HelpTopics, HelpButtonAndF1OfADialog) {
    CGoToDlg dlg(nullptr, 1, 10);
    ShowHelpForId(nullptr, 0);
    dialogdriver::click(&dlg, "ctl5");
    EXPECT_EQ(LastHelpTopicShown(), 2803);
    ShowHelpForId(nullptr, 0);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &f1);
    EXPECT_EQ(LastHelpTopicShown(), 2803);
}
