/*
 * Turns help requests into pages of one reusable window. ShowHelpForId maps an id to a topic and
 * passes it to HtmlHelp, which records the topic, creates the window if there is none and calls
 * ShowTopic. From there HelpPageForTopic turns the topic into a page key, and ShowPage fetches the
 * key's text through HelpPageText and displays it. Index entries store the same keys, so clicks
 * and searches join the path at ShowPage. An empty text means that there is no such page. The last
 * topic and the window pointer are shared by the free functions at the end.
 */
#include "frontend/dialogs/help_viewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QSplitter>
#include <QString>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <string_view>

#include "engine/core/command_processor.h"
#include "engine/help/help_texts.h"
#include "engine/messages/message_texts.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/dialogs/app_messages.h"
#include "frontend/dialogs/help_topics.h"

namespace {

// Set by HtmlHelp for each context request, even when the topic has no page of its own and the
// contents are shown.
int lastTopic = 0;
// The window deletes itself on close, and QPointer then becomes null by itself. That is how
// HtmlHelp knows to build a new one; a plain pointer would dangle.
QPointer<CHelpWindow> helpWindow;

// Explain's topics: a message number plus 5000; the serious-error text has its own.
constexpr int kMessageTopicBase = 5000;
// With the base added, these numbers are topics 6001 to 6016, apart from the engine's 5000 to
// 5386. Topic 6017 follows directly and is handled on its own.
constexpr int kFrontEndMessageFirst = 1001;
constexpr int kFrontEndMessageLast = 1016;
constexpr int kSeriousErrorTopic = 6017;
constexpr int kLastEngineMessage = 386;

// Topics of the program's commands whose text is an engine command's HELP text.
struct TopicCommand {
  int topic;
  const char* command;
};
// Looked up by topic, so a command may appear under several topics, as SAVE does under 2853 and
// 2854.
constexpr TopicCommand kTopicCommands[] = {
    {2953, "GO"},      {2952, "SOLU"},   {2951, "RANGE"}, {2950, "PICTURE"}, {2948, "STATS"},
    {2945, "LOOK"},    {2944, "GEN"},    {2942, "DEBUG"}, {2841, "SMPS"},    {2855, "TAKE"},
    {2843, "DIV"},     {2949, "SET"},    {2840, "QUIT"},  {2853, "SAVE"},    {2854, "SAVE"},
    {2991, "GEN"},     {2990, "GO"},     {2847, "TAKE"},  {3027, "DIV"},     {3030, "SET"},
};

// Slots count from 1, which leaves 0 free to mean that the name is not found. The comparison is
// exact, including case.
std::int32_t commandSlot(std::string_view name) {
  for (std::int32_t slot = 1; slot <= CMDTABLE.COUNT; ++slot)
    if (commandName(slot) == name) return slot;
  return 0;
}

// Ends every line with a newline, the last one too. No lines give an empty string, which callers
// take as no page.
std::string joinLines(const std::vector<std::string_view>& lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

// Picks the source by number: 1001 to 1016 come from the front end, 1017 (6017 - 5000) is the
// serious-error text, and all others are looked up in the engine's table. A number that table
// lacks gives an empty string.
std::string messageText(int number) {
  if (number >= kFrontEndMessageFirst && number <= kFrontEndMessageLast)
    return AppMessageText(number);
  if (number == kSeriousErrorTopic - kMessageTopicBase) return std::string(SERIOUSERRORTEXT);
  const MessageText* m = findMessageText(number);
  return m ? std::string(m->text) : std::string();
}

// Both prefixes are eight characters long, hence mid(8): "command:GO" becomes "GO command" and
// "message:12" becomes "Error 12".
QString pageTitle(const QString& key) {
  if (key == QLatin1String("contents")) return QStringLiteral("Contents");
  if (key == QLatin1String("messages")) return QStringLiteral("Error Messages");
  if (key.startsWith(QLatin1String("command:"))) return key.mid(8) + QStringLiteral(" command");
  if (key.startsWith(QLatin1String("message:"))) return QStringLiteral("Error ") + key.mid(8);
  return key;
}

}  // namespace

QString HelpPageForTopic(int topic) {
  // A topic whose command is not in the engine's table is passed over here and goes on to the
  // tests below.
  for (const TopicCommand& t : kTopicCommands)
    if (t.topic == topic && commandSlot(t.command) != 0)
      return QStringLiteral("command:") + QLatin1String(t.command);
  // Topic 5012 gives number 12 and the key "message:12" if that message has a text, otherwise the
  // list of all messages. Topic 6017 becomes 9999, a number HelpPageText answers itself without a
  // table lookup. Topics outside these ranges open the contents.
  if (topic == kSeriousErrorTopic || (topic >= kMessageTopicBase && topic <= kMessageTopicBase + kLastEngineMessage) ||
      (topic >= kMessageTopicBase + kFrontEndMessageFirst && topic <= kMessageTopicBase + kFrontEndMessageLast)) {
    const int number = topic == kSeriousErrorTopic ? 9999 : topic - kMessageTopicBase;
    if (number == 9999 || !messageText(number).empty()) return QStringLiteral("message:%1").arg(number);
    return QStringLiteral("messages");
  }
  return QStringLiteral("contents");
}

std::string HelpPageText(const QString& key) {
  if (key == QLatin1String("contents")) return joinLines(helpTextLines(0));
  if (key.startsWith(QLatin1String("command:"))) {
    const std::int32_t slot = commandSlot(key.mid(8).toStdString());
    if (slot == 0) return {};
    // SET's text lists the parameters live: the page names the command that shows it.
    std::vector<std::string_view> lines = helpTextLines(slot);
    if (lines.empty()) return " Type HELP " + key.mid(8).toStdString() + " in the command window.\n";
    return joinLines(lines);
  }
  if (key.startsWith(QLatin1String("message:"))) {
    // toInt gives 0 for text that is not a number, so such a key reads as message 0.
    const int number = key.mid(8).toInt();
    if (number == 9999) return std::string(SERIOUSERRORTEXT) + "\n";
    const std::string text = messageText(number);
    return text.empty() ? std::string() : text + "\n";
  }
  if (key == QLatin1String("messages")) {
    std::string all;
    // Numbers without a text are skipped, so gaps in the engine's numbering leave no empty
    // headings.
    for (int n = 0; n <= kLastEngineMessage; ++n)
      if (const std::string text = messageText(n); !text.empty())
        all += " [Error Code: " + std::to_string(n) + "]\n" + text + "\n\n";
    for (int n = kFrontEndMessageFirst; n <= kFrontEndMessageLast; ++n)
      all += " [Error Code: " + std::to_string(n) + "]\n" + messageText(n) + "\n\n";
    return all;
  }
  return {};
}

CHelpWindow::CHelpWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Kesmo Help"));
  setModal(false);
  resize(820, 560);
  m_search = new QLineEdit(this);
  m_search->setObjectName(QStringLiteral("helpSearch"));
  m_search->setPlaceholderText(QStringLiteral("Search"));
  m_index = new QListWidget(this);
  m_index->setObjectName(QStringLiteral("helpIndex"));
  m_browser = new QTextBrowser(this);
  m_browser->setObjectName(QStringLiteral("helpPage"));
  // Keeps the browser from following links itself; pages change only through ShowPage.
  m_browser->setOpenLinks(false);

  // The title is for display; the key in UserRole is what clicks, searches and ShowPage work with.
  auto addEntry = [this](const QString& key) {
    auto* item = new QListWidgetItem(pageTitle(key), m_index);
    item->setData(Qt::UserRole, key);
  };
  addEntry(QStringLiteral("contents"));
  for (std::int32_t slot = 1; slot <= CMDTABLE.COUNT; ++slot) {
    const std::string_view name = commandName(slot);
    // Placeholder slots carry lower-case names and no text.
    if (name.empty() || name[0] < 'A' || name[0] > 'Z') continue;
    // SET stays in the index without stored text because HelpPageText supplies a line for it.
    if (helpTextLines(slot).empty() && name != "SET") continue;
    addEntry(QStringLiteral("command:") + QString::fromLatin1(name.data(), static_cast<int>(name.size())));
  }
  addEntry(QStringLiteral("messages"));

  auto* left = new QWidget(this);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(new QLabel(QStringLiteral("Index"), left));
  leftLayout->addWidget(m_search);
  leftLayout->addWidget(m_index);
  auto* split = new QSplitter(this);
  split->addWidget(left);
  split->addWidget(m_browser);
  split->setStretchFactor(1, 3);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(split);

  // Activation and click can both fire for one action; the second call just shows the same page
  // again. Selecting a row in ShowPage sends neither signal, so there is no loop.
  connect(m_index, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { ShowPage(item->data(Qt::UserRole).toString()); });
  connect(m_index, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ShowPage(item->data(Qt::UserRole).toString()); });
  connect(m_search, &QLineEdit::returnPressed, this, [this] { Search(m_search->text()); });
}

void CHelpWindow::ShowTopic(int topic) { ShowPage(HelpPageForTopic(topic)); }

void CHelpWindow::ShowPage(const QString& key) {
  std::string text = HelpPageText(key);
  // An unknown page leaves the current page, title and key as they are.
  if (text.empty()) return;
  m_current = key;
  // Both texts are escaped so that < and & show literally. The two-argument arg fills both places
  // in one pass, so a %1 inside a help text is not replaced.
  m_browser->setHtml(QStringLiteral("<h3>%1</h3><pre>%2</pre>")
                         .arg(pageTitle(key).toHtmlEscaped(),
                              QString::fromStdString(text).toHtmlEscaped()));
  // Single-message pages have no index entry; for them the selected row stays where it was.
  for (int i = 0; i < m_index->count(); ++i)
    if (m_index->item(i)->data(Qt::UserRole).toString() == key) m_index->setCurrentRow(i);
  setWindowTitle(QStringLiteral("Kesmo Help - ") + pageTitle(key));
}

// Blank input matches every entry, which brings hidden rows back and opens the first page. A match
// may be in the text or the title, ignoring case.
int CHelpWindow::Search(const QString& words) {
  const QString wanted = words.trimmed();
  int kept = 0;
  QString first;
  for (int i = 0; i < m_index->count(); ++i) {
    QListWidgetItem* item = m_index->item(i);
    const QString key = item->data(Qt::UserRole).toString();
    const bool match = wanted.isEmpty() ||
                       QString::fromStdString(HelpPageText(key)).contains(wanted, Qt::CaseInsensitive) ||
                       pageTitle(key).contains(wanted, Qt::CaseInsensitive);
    item->setHidden(!match);
    // kept rises only on a match, so first holds the topmost one: matches in rows 2 and 5 open row
    // 2 and return 2.
    if (match && kept++ == 0) first = key;
  }
  if (!first.isEmpty()) {
    ShowPage(first);
    if (!wanted.isEmpty()) m_browser->find(wanted);
  }
  return kept;
}

void HtmlHelp(QWidget* owner, const std::string&, int command, std::uintptr_t data) {
  if (command != HH_HELP_CONTEXT) return;
  lastTopic = static_cast<int>(data);
  // One window, reused: modeless, so that the request never blocks the engine.
  if (helpWindow.isNull()) {
    // Owned by the main window, so that it outlives the dialog whose Help button opened it.
    CKESMOApp* app = applinks::Application();
    QWidget* parent = app != nullptr && app->m_pMainWnd ? app->m_pMainWnd.data()
                                                        : (owner != nullptr ? owner->window() : nullptr);
    helpWindow = new CHelpWindow(parent);
    helpWindow->setAttribute(Qt::WA_DeleteOnClose);
  }
  helpWindow->ShowTopic(lastTopic);
  helpWindow->show();
  helpWindow->raise();
}

int LastHelpTopicShown() { return lastTopic; }

CHelpWindow* HelpWindow() { return helpWindow.data(); }

void ShowHelpForId(QWidget* owner, std::uint32_t helpId) {
  CKESMOApp* app = applinks::Application();
  if (owner == nullptr && app != nullptr) owner = app->m_pMainWnd.data();
  const std::string file = app != nullptr ? app->m_strHelpFile : std::string();
  HtmlHelp(owner, file, HH_HELP_CONTEXT, static_cast<std::uintptr_t>(HelpTopicForId(helpId)));
}
