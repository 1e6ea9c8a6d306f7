// The main window's menu bar: every command of the program by its id, with its keys. The
// entries share the actions of the toolbar, so one command state serves both.
#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <span>

#include "frontend/app/kesmo_app.h"
#include "frontend/dialogs/help_topics.h"
#include "frontend/frame/command_ids.h"
#include "frontend/frame/main_frame.h"

namespace {

// These three values share the id field with real commands, so no command may be numbered 0, -1 or
// -2.
constexpr int kSeparator = 0;
constexpr int kSubmenu = -1;
constexpr int kSubmenuEnd = -2;

// One row of a menu table. Separators and submenu ends may leave text null because BuildMenuBar
// looks at id before it reads text, but keys is read for each command row and must be "" rather
// than null.
struct MenuEntry {
  int id;
  const char* text;
  const char* keys;  // portable key text, "" for none; several separated by "; "
};

// The order of rows is the order on screen, and the rows between kSubmenu and kSubmenuEnd land in
// that submenu. Where keys holds two sequences, as in "Ctrl+O; F3", both trigger the same action.
constexpr MenuEntry kFileMenu[] = {
    {ID_FILE_NEW, "&New", "Ctrl+N"},
    {ID_FILE_NEW_DIALOG, "New...", "F2"},
    {ID_FILE_OPEN, "&Open...", "Ctrl+O; F3"},
    {ID_FILE_CLOSE_WINDOW, "&Close", "Ctrl+W; Ctrl+F4"},
    {ID_FILE_SAVE, "&Save", "Ctrl+S"},
    {ID_FILE_SAVE_AS, "Save &As...", "Ctrl+Shift+S"},
    {kSeparator, nullptr, ""},
    {ID_FILE_LOG_OUTPUT, "&Log Output...", "F9"},
    {ID_FILE_TAKE_COMMANDS, "&Take Commands...", "F11"},
    {ID_FILE_IMPORT_OLDER, "&Import ZUMRA File...", "F12"},
    {ID_FILE_IMPORT_MPS, "Import &MPS File...", ""},
    {kSubmenu, "&Export", ""},
    {ID_EXPORT_MPS, "&MPS Format...", ""},
    {ID_EXPORT_MPI, "MP&I Format...", ""},
    {kSubmenuEnd, nullptr, ""},
    {kSubmenu, "E&xcel", ""},
    {ID_FILE_EXCEL_READ_RANGE, "&Read Model from Range...", ""},
    {ID_FILE_EXCEL_WRITE_RANGE, "&Write Model to Range...", ""},
    {kSubmenuEnd, nullptr, ""},
    {ID_DATABASE_USER, "&Database User Info...", ""},
    {kSeparator, nullptr, ""},
    {ID_FILE_PRINT, "&Print...", "Ctrl+P"},
    {ID_FILE_PRINT_PREVIEW, "Print Pre&view", ""},
    {ID_FILE_PRINT_SETUP, "P&rint Setup...", ""},
    {kSeparator, nullptr, ""},
    {ID_APP_EXIT, "E&xit", "F10"},
};

constexpr MenuEntry kEditMenu[] = {
    {ID_EDIT_UNDO, "&Undo", "Ctrl+Z"},
    {ID_EDIT_REDO, "&Redo", "Ctrl+Y"},
    {kSeparator, nullptr, ""},
    {ID_EDIT_CUT, "Cu&t", "Ctrl+X"},
    {ID_EDIT_COPY, "&Copy", "Ctrl+C"},
    {ID_EDIT_PASTE, "&Paste", "Ctrl+V"},
    {ID_EDIT_PASTE_SPECIAL, "Paste &Special...", ""},
    {ID_EDIT_SELECT_ALL, "Select &All", "Ctrl+A"},
    {kSeparator, nullptr, ""},
    {ID_EDIT_FIND, "&Find...", "Ctrl+F"},
    {ID_EDIT_REPEAT, "Find &Next", "Shift+F3"},
    {ID_EDIT_REPLACE, "R&eplace...", "Ctrl+H"},
    {ID_EDIT_GOTO_LINE, "&Go To Line...", "Ctrl+T"},
    {ID_EDIT_MATCH_PAREN, "&Match Parenthesis", "Ctrl+Q"},
    {kSeparator, nullptr, ""},
    {ID_EDIT_SELECT_FONT, "Select F&ont...", "Ctrl+J"},
    {ID_INSERT_OBJECT, "Insert New O&bject...", ""},
    {ID_EDIT_LINKS, "Lin&ks...", ""},
    {ID_OLE_PROPERTIES, "Object Propert&ies...", ""},
    {ID_BROWSER, "&Browser", ""},
};

constexpr MenuEntry kSolverMenu[] = {
    {ID_SOLVE, "&Solve", "Ctrl+U"},
    {ID_SOLUTION, "So&lution...", ""},
    {ID_RANGE, "&Range", "Ctrl+R"},
    {ID_SOLVER_OPTIONS, "&Options...", "Ctrl+I"},
    {kSeparator, nullptr, ""},
    {kSubmenu, "&Generate", ""},
    {ID_GENERATE_DISPLAY, "&Display Model", "Ctrl+G"},
    {ID_GENERATE_QUIET, "Do&n't Display Model", ""},
    {ID_GENERATE_NONLINEAR, "Display &Nonlinear Rows", ""},
    {ID_GENERATE_DUAL, "D&ual Model", ""},
    {ID_GENERATE_DETEQ, "&Explicit Deterministic Equivalent", ""},
    {ID_GENERATE_SCENARIO, "&Scenario", ""},
    {kSubmenuEnd, nullptr, ""},
    {kSubmenu, "&Picture", ""},
    {ID_MATRIX_PICTURE, "&Matrix Picture", "Ctrl+K"},
    {ID_PICTURE_PERMUTED, "&Permuted", ""},
    {ID_PICTURE_SCALED, "&Scaled", ""},
    {ID_PICTURE_BLOCKS, "&Blocks", ""},
    {ID_PICTURE_LOWER, "&Lower Triangular", ""},
    {ID_PICTURE_UPPER, "&Upper Triangular", ""},
    {ID_PICTURE_NONLINEAR, "&Nonlinear", ""},
    {kSubmenuEnd, nullptr, ""},
    {ID_LOOK, "L&ook...", "Ctrl+L"},
    {ID_MODEL_STATISTICS, "Model S&tatistics", "Ctrl+E"},
    {ID_DEBUG, "&Debug", "Ctrl+D"},
    {kSeparator, nullptr, ""},
    {ID_EXPORT_FILE, "Export to Spreadsheet &File", ""},
    {ID_EXPORT_OLE, "Export to Spreadsheet &Workbook", ""},
    {ID_EXPORT_DATABASE, "Export to D&atabase", ""},
};

constexpr MenuEntry kWindowMenu[] = {
    {ID_WINDOW_COMMAND, "&Command Window", "Ctrl+1"},
    {ID_WINDOW_STATUS, "&Status Window", "Ctrl+2"},
    {kSeparator, nullptr, ""},
    {ID_WINDOW_PREVIOUS, "&Previous", "Ctrl+F6"},
    {ID_WINDOW_CLOSE_ALL, "Close &All", "Ctrl+3"},
    {ID_WINDOW_CLOSE_OTHERS, "Close All &Except This", ""},
    {ID_WINDOW_CASCADE, "Ca&scade", "Ctrl+5"},
    {ID_WINDOW_TILE_HORZ, "&Tile...", "Ctrl+4"},
    {ID_WINDOW_ARRANGE, "Arrange &Icons", ""},
};

constexpr MenuEntry kHelpMenu[] = {
    {ID_HELP_FINDER, "&Help Topics", "F1"},
    {ID_CONTEXT_HELP, "&Context Help", "Shift+F1"},
    {kSeparator, nullptr, ""},
    {ID_HELP_AUTOUPDATE, "&AutoUpdate", ""},
    {ID_HELP_ABOUT, "&About Kesmo...", ""},
};

// A span lets tables of different lengths share one type. It only views the rows, which is fine
// here because the tables are constants that live as long as the program.
struct MenuSpec {
  const char* title;
  std::span<const MenuEntry> entries;
};

const MenuSpec kMenus[] = {
    {"&File", kFileMenu}, {"&Edit", kEditMenu}, {"&Solver", kSolverMenu},
    {"&Window", kWindowMenu}, {"&Help", kHelpMenu},
};

}  // namespace

// Walks each table once from top to bottom. Rows go to target, which is the top menu until a
// kSubmenu row redirects it and again after kSubmenuEnd, so the rows need no nesting of their own.
void CMainFrame::BuildMenuBar() {
  QMenuBar* bar = menuBar();
  for (const MenuSpec& spec : kMenus) {
    QMenu* menu = bar->addMenu(QString::fromLatin1(spec.title));
    QMenu* target = menu;
    for (const MenuEntry& e : spec.entries) {
      if (e.id == kSeparator) {
        target->addSeparator();
      } else if (e.id == kSubmenu) {
        // The submenu hangs from menu and not from target, so the tables support one level only: a
        // kSubmenu inside another would become its sibling, and the first kSubmenuEnd would lead
        // back to the top menu.
        target = menu->addMenu(QString::fromLatin1(e.text));
        // A submenu is a QMenu of its own, and the filter on its parent does not see the keys sent
        // to it. Without this, F1 on its entries would not reach eventFilter.
        target->installEventFilter(this);
      } else if (e.id == kSubmenuEnd) {
        target = menu;
      } else {
        // The result is used without a null test, so each command id in the tables must have an
        // action. Changes made to it here also show wherever else that action is used.
        QAction* a = CommandAction(e.id);
        QString text = QString::fromLatin1(e.text);
        // The toolbar named the action first: the menu's text, with its mnemonic, wins.
        a->setText(text);
        // A tip that is already set stays. Otherwise the menu text serves without its mnemonic
        // mark: "Save &As..." gives "Save As...".
        if (a->statusTip().isEmpty()) a->setStatusTip(QString(text).remove(QLatin1Char('&')));
        // An empty keys text leaves the action's existing shortcuts alone instead of clearing
        // them.
        if (e.keys[0] != '\0')
          a->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(e.keys)));
        target->addAction(a);
      }
    }
    menu->installEventFilter(this);
    // Entries are enabled and checked as the menu opens, as the toolbar is at idle time.
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandStates(); });
  }
}

// Gives help on the highlighted menu entry when F1 is pressed in an open menu. It sees the keys of
// the menus on which BuildMenuBar installed it; other events go on to QMainWindow.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  auto* menu = qobject_cast<QMenu*>(watched);
  if (menu && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    QAction* entry = menu->activeAction();
    // Submenu titles and entries without data have no command to explain, so F1 on them falls
    // through to the default handling. The help number depends on the action's data holding its
    // command id.
    if (entry && !entry->menu() && entry->data().isValid()) {
      const auto id = static_cast<std::uint32_t>(entry->data().toInt());
      // The whole menu closes, as after a choice.
      for (QWidget* w = menu; qobject_cast<QMenu*>(w); w = w->parentWidget()) w->close();
      // The topic number is the command id shifted by kCommandHelpBase. Returning true afterwards
      // keeps the menu from handling the same key press again.
      WinHelp(kCommandHelpBase + id);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}
