// The help opens in a window of the program: F1 on a menu entry shows its command's page,
// Help Topics the contents, and the index and the search find the other pages.
#include "desktop_driver.h"

#include <QListWidget>
#include <QTextBrowser>

#include "frontend/dialogs/help_viewer.h"

using namespace desktop;

TEST_F(Session, HelpOnACommandFromItsMenuEntry) {
  run({}, {{"start", engineWaiting(),
            [] {
              QAction* take = menuEntry("File", "Take Commands...");
              QMenu* menu = nullptr;
              // The caption is compared without its mnemonic ampersand. QAction::text() returns a
              // copy, so remove() leaves the menu bar as it is.
              for (QAction* top : frame()->menuBar()->actions())
                if (top->text().remove('&') == "File") menu = top->menu();
              ASSERT_NE(menu, nullptr);
              menu->popup(frame()->mapToGlobal(QPoint(100, 30)));
              // Makes the entry current without triggering it. The F1 that follows goes straight
              // to the popup, so it asks about this entry and does not open the take dialog.
              menu->setActiveAction(take);
              QTest::keyClick(menu, Qt::Key_F1);
            }},
           {"the help window", [] { return HelpWindow() && HelpWindow()->isVisible(); },
            [] {
              CHelpWindow* help = HelpWindow();
              EXPECT_EQ(LastHelpTopicShown(), 2855);
              EXPECT_EQ(help->CurrentPage(), "command:TAKE");
              EXPECT_TRUE(help->Browser()->toPlainText().contains("TAKE command"));
              screenshot(help, "help_take_commands");
              // The search keeps the pages that hold the words and opens the first.
              const int kept = help->Search("dual");
              // At least one page must hold the word, yet fewer than the index lists: a search
              // that kept every page would fail the second check.
              EXPECT_GE(kept, 1);
              EXPECT_LT(kept, help->Index()->count());
              EXPECT_TRUE(help->Browser()->toPlainText().contains("dual", Qt::CaseInsensitive));
              help->Search(QString());
              // Pressed with no menu entry chosen, F1 leads to the contents, which the next step
              // waits for by page name.
              press(QKeySequence(Qt::Key_F1));
            }},
           {"the contents", [] { return HelpWindow() && HelpWindow()->CurrentPage() == "contents"; },
            [] {
              EXPECT_EQ(LastHelpTopicShown(), 2886);
              HelpWindow()->close();
              press(QKeySequence(Qt::Key_F10));
            }}});
}

// Each row goes from topic number to page name and from there to the page's text, so both lookups
// are tested. In the message rows 5011 gives 11 and 6003 gives 1003, a difference of 5000, but
// 6017 gives 9999 and not 1017.
TEST(HelpPages, TopicsOpenTheEngineTextsAndTheMessages) {
  const struct {
    int topic;
    const char* page;
    const char* holds;
  } cases[] = {
      {2953, "command:GO", "GO command"},
      {2952, "command:SOLU", "SOLUTION command"},
      {2948, "command:STATS", "STATS"},
      {5011, "message:11", "syntax error"},
      {6003, "message:1003", ""},
      {6017, "message:9999", "serious error"},
      {2835, "contents", ""},
      {2886, "contents", ""},
  };
  for (const auto& c : cases) {
    // The topic is streamed into each failure message, since the loop would not otherwise show
    // which row failed.
    EXPECT_EQ(HelpPageForTopic(c.topic), c.page) << c.topic;
    const std::string text = HelpPageText(HelpPageForTopic(c.topic));
    EXPECT_FALSE(text.empty()) << c.topic;
    EXPECT_NE(text.find(c.holds), std::string::npos) << c.topic << "\n" << text;
  }
}
