// The program's help: a window of its own whose pages are the engine's HELP texts and the
// texts of the numbered messages. Every Help button, F1, Help Topics and Explain opens the
// page of its topic there, with an index of the pages and a search over their texts.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QLineEdit;
class QListWidget;
class QTextBrowser;
class QWidget;

inline constexpr int HH_HELP_CONTEXT = 15;
inline constexpr unsigned HELP_CONTEXT = 1;

class CHelpWindow : public QDialog {
  Q_OBJECT
 public:
  explicit CHelpWindow(QWidget* parent = nullptr);

  // Shows the page of a topic number (the contents for a topic without a page of its own).
  void ShowTopic(int topic);
  // Shows a page by its key: "contents", "command:NAME", "messages", "message:N".
  void ShowPage(const QString& key);
  // Keeps in the index the pages whose text holds the words and opens the first one;
  // the number of pages kept.
  int Search(const QString& words);
  QString CurrentPage() const { return m_current; }
  QTextBrowser* Browser() const { return m_browser; }
  QListWidget* Index() const { return m_index; }

 private:
  QLineEdit* m_search = nullptr;
  QListWidget* m_index = nullptr;
  QTextBrowser* m_browser = nullptr;
  QString m_current;
};

// The page key of a topic number.
QString HelpPageForTopic(int topic);
// The page's text as plain text; empty for an unknown key.
std::string HelpPageText(const QString& key);

// command HH_HELP_CONTEXT opens topic `data` in the help window; other commands do nothing.
void HtmlHelp(QWidget* owner, const std::string& helpFile, int command, std::uintptr_t data);
// The topic most recently opened, 0 before the first.
int LastHelpTopicShown();
// The help window, null before the first request.
CHelpWindow* HelpWindow();
// The main frame's help operation: the topic that helpId maps to, owned by `owner` (the
// main window when null).
void ShowHelpForId(QWidget* owner, std::uint32_t helpId);
