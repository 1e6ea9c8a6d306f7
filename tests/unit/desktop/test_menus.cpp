// The menu bar holds the program's commands with their keys, and a user runs models and
// scripts through it.
#include "desktop_driver.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "frontend/documents/text_view.h"

#include "frontend/documents/document_kinds.h"
#include "frontend/frame/command_ids.h"

using namespace desktop;

namespace {

// Demand adds up to 66 and capacity to 76, so the model is feasible. Having no QUIT, it leaves the
// engine running for the steps that follow the solve.
constexpr const char* kTransportNoQuit =
    "MODEL:\n"
    "SETS:\n"
    "WAREHOUSE /WH1 WH2 WH3/: CAPACITY;\n"
    "CUSTOMER /C1 C2 C3 C4/: DEMAND;\n"
    "ROUTES(WAREHOUSE, CUSTOMER): COST, VOLUME;\n"
    "ENDSETS\n"
    "DATA:\n"
    "CAPACITY = 30 25 21;\n"
    "DEMAND = 15 17 22 12;\n"
    "COST = 6 2 6 7 4 9 5 3 8 8 1 5;\n"
    "ENDDATA\n"
    "MIN = @SUM(ROUTES: COST * VOLUME);\n"
    "@FOR(CUSTOMER(J): @SUM(WAREHOUSE(I): VOLUME(I, J)) = DEMAND(J));\n"
    "@FOR(WAREHOUSE(I): @SUM(CUSTOMER(J): VOLUME(I, J)) <= CAPACITY(I));\n"
    "END\n"
    "GO\n";

// Finds the document whose frame is the active child window. The result is null when the active
// child belongs to no text document, and it is looked up anew on each call because the active
// window changes between steps.
CTextDoc* activeDocument() {
  auto* child = frame() ? frame()->GetActiveChild() : nullptr;
  for (CTextDoc* doc : CTextDoc::Documents())
    if (doc->GetFrame() == child) return doc;
  return nullptr;
}

// Builds a wait condition. It also asks that no modal dialog is open, so a step does not start
// typing into the window while a file dialog is still in front of it. The kind is captured by
// value, as the lambda runs after this function has returned.
std::function<bool()> activeKind(int kind) {
  return [kind] {
    CTextDoc* doc = activeDocument();
    return doc && doc->DocumentKind() == kind && QApplication::activeModalWidget() == nullptr;
  };
}

}  // namespace

TEST_F(Session, MenusHoldTheCommandsWithTheirKeys) {
  struct Expect {
    const char* menu;
    const char* entry;
    int id;
    const char* keys;
  };
  const Expect expected[] = {
      {"File", "Open...", ID_FILE_OPEN, "Ctrl+O"},
      {"File", "New...", ID_FILE_NEW_DIALOG, "F2"},
      {"File", "Log Output...", ID_FILE_LOG_OUTPUT, "F9"},
      {"File", "Take Commands...", ID_FILE_TAKE_COMMANDS, "F11"},
      {"File", "Import ZUMRA File...", ID_FILE_IMPORT_OLDER, "F12"},
      {"File", "Exit", ID_APP_EXIT, "F10"},
      {"File", "Import MPS File...", ID_FILE_IMPORT_MPS, ""},
      {"File", "Read Model from Range...", ID_FILE_EXCEL_READ_RANGE, ""},
      {"File", "Write Model to Range...", ID_FILE_EXCEL_WRITE_RANGE, ""},
      {"File", "Database User Info...", ID_DATABASE_USER, ""},
      {"File", "Print Preview", ID_FILE_PRINT_PREVIEW, ""},
      {"File", "Save As...", ID_FILE_SAVE_AS, "Ctrl+Shift+S"},
      {"Edit", "Paste Special...", ID_EDIT_PASTE_SPECIAL, ""},
      {"Solver", "Solve", ID_SOLVE, "Ctrl+U"},
      {"Solver", "Options...", ID_SOLVER_OPTIONS, "Ctrl+I"},
      {"Solver", "Display Model", ID_GENERATE_DISPLAY, "Ctrl+G"},
      {"Solver", "Look...", ID_LOOK, "Ctrl+L"},
      {"Solver", "Range", ID_RANGE, "Ctrl+R"},
      {"Solver", "Model Statistics", ID_MODEL_STATISTICS, "Ctrl+E"},
      {"Solver", "Debug", ID_DEBUG, "Ctrl+D"},
      {"File", "MPS Format...", ID_EXPORT_MPS, ""},
      {"Window", "Command Window", ID_WINDOW_COMMAND, "Ctrl+1"},
      {"Window", "Status Window", ID_WINDOW_STATUS, "Ctrl+2"},
      {"Window", "Tile...", ID_WINDOW_TILE_HORZ, "Ctrl+4"},
      {"Help", "Help Topics", ID_HELP_FINDER, "F1"},
  };
  // The wait asks for the frame as well as the command document, since the action reads the menu
  // bar through the frame.
  run({}, {{"the command window",
            [] { return frame() && CKESMOApp::Instance()->FindCommandDocument(); },
            [&] {
              for (const Expect& e : expected) {
                QAction* a = menuEntry(QString::fromLatin1(e.menu), QString::fromLatin1(e.entry));
                // Stops the loop at the first missing entry, because the action is dereferenced on
                // the next line.
                ASSERT_NE(a, nullptr) << e.entry;
                // Each action carries its command id in data(), so this ties the caption to the
                // command and not only to its place in the menu.
                EXPECT_EQ(a->data().toInt(), e.id) << e.entry;
                // An entry listed without keys gets no shortcut check at all.
                if (e.keys[0] != '\0') {
                  EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(e.keys))) << e.entry;
                }
              }
              // The menus' titles, in order.
              QStringList titles;
              // The mnemonic ampersands are dropped, so "&File" would compare as "File".
              for (QAction* top : frame()->menuBar()->actions()) titles << top->text().remove('&');
              EXPECT_EQ(titles, (QStringList{"File", "Edit", "Solver", "Window", "Help"}));
              screenshot(frame(), "startup_command_window");
            }},
           {"exit", engineWaiting(), [] { chooseMenu("File", "Exit"); }}});
}

// The same entries are read twice, first with the command window active and then with a model
// window, and the states are recomputed before each reading.
TEST_F(Session, CommandStatesFollowTheActiveWindowAndTheEngine) {
  run({}, {{"start", engineWaiting(),
            [] {
              // The command window is on top: no model to solve or generate.
              frame()->UpdateCommandStates();
              EXPECT_FALSE(menuEntry("Solver", "Solve")->isEnabled());
              EXPECT_FALSE(menuEntry("Solver", "Display Model")->isEnabled());
              EXPECT_TRUE(menuEntry("File", "Take Commands...")->isEnabled());
              chooseMenu("File", "New");
            }},
           {"a model window", activeKind(KIND_MODEL),
            [] {
              activeDocument()->SetText("MAX = X; X <= 4;");
              // The text was set by code and no menu was opened, so the states are refreshed by
              // hand before they are read.
              frame()->UpdateCommandStates();
              EXPECT_TRUE(menuEntry("Solver", "Solve")->isEnabled());
              EXPECT_TRUE(menuEntry("Solver", "Display Model")->isEnabled());
              // Nothing generated yet: no solution to report.
              EXPECT_FALSE(menuEntry("Solver", "Solution...")->isEnabled());
              // Clears the flag that SetText or the test may have left set, so that F10 below
              // brings no save question; no step here would answer one.
              activeDocument()->SetModifiedFlag(false);
            }},
           // New text in a model window is coloured once the user pauses.
           {"the colours", [] { return activeDocument() && activeDocument()->GetView()->IsColoring(); },
            [] {
              screenshot(frame(), "new_model_coloured");
              press(QKeySequence(Qt::Key_F10));
            }}});
}

TEST_F(Session, OpenTransportFromTheMenuAndRunIt) {
  // The path is kept outside the steps because the log is read only after run() has returned.
  const std::string log = path("transport.log");
  run({"-l" + log},
      {{"start", engineWaiting(), [] { press(QKeySequence(Qt::CTRL | Qt::Key_O)); }},
       {"the open dialog", modalOf("QFileDialog"),
        [] { answerFileDialog(std::string(KESMO_EXAMPLES_DIR) + "/transport.ktf"); }},
       {"the script window", activeKind(KIND_SCRIPT),
        [] {
          EXPECT_NE(frame()->GetActiveChild()->windowTitle().indexOf("transport"), -1);
          frame()->UpdateCommandStates();
          // Solve is available in a script window as well, not only in a model window.
          EXPECT_TRUE(menuEntry("Solver", "Solve")->isEnabled());
          screenshot(frame(), "transport_script_window");
          // The script ends with QUIT, which ends the program.
          press(QKeySequence(Qt::CTRL | Qt::Key_U));
        }}});
  // No step presses F10 here: run() returns when the script's QUIT has ended the program, and the
  // checks then work on the log file.
  const std::string text = readFile(log);
  EXPECT_NE(text.find("Objective value:"), std::string::npos) << text;
  EXPECT_NE(text.find("161.0000"), std::string::npos) << text;
}

TEST_F(Session, TakeCommandsFromTheMenu) {
  writeFile(path("plan.ktf"), kTransportNoQuit);
  run({}, {{"start", engineWaiting(), [] { press(QKeySequence(Qt::Key_F11)); }},
           {"the take dialog", modalOf("QFileDialog"), [this] { answerFileDialog(path("plan.ktf")); }},
           {"the solution", commandWindowHolds("Objective value:"),
            [] {
              // The optimum by hand: C2 takes 17 from WH1 (34), C3 takes 21 from WH3 (21) and 1
              // from WH1 (6), C4 takes 12 from WH2 (36), and C1 takes 13 from WH2 (52) and 2 from
              // WH1 (12). That makes 161, with WH2 and WH3 used up.
              EXPECT_NE(commandText().find("161.0000"), std::string::npos);
              screenshot(frame(), "take_commands_solved");
              // The engine takes typed commands afterwards.
              chooseMenu("Window", "Command Window");
            }},
           {"a typed command", engineWaiting(),
            [] {
              // Asked of the application and not through activeDocument(), so it does not depend
              // on which window is in front.
              CTextDoc* doc = CKESMOApp::Instance()->FindCommandDocument();
              ASSERT_NE(doc, nullptr);
              // The first key of a session may only close the splash window.
              QTest::keyClick(doc->GetView(), Qt::Key_Shift);
              // All four letters have to arrive; with the first one lost to the splash window the
              // engine would read OLU. The Shift before them types nothing, so losing it does no
              // harm.
              QTest::keyClicks(doc->GetView(), "SOLU");
              // The script's solve has already written one "Objective value:", so the next step
              // waits for the second.
              QTest::keyClick(doc->GetView(), Qt::Key_Return);
            }},
           {"its report", commandWindowHolds("Objective value:", 2),
            [] { press(QKeySequence(Qt::Key_F10)); }}});
}

// The QUIT at the end of the script starts the program's exit, the changed document raises the
// save question, and Cancel calls the exit off. The engine must then still be able to solve, which
// the second report proves, before F10 really ends the session.
TEST_F(Session, CancelledExitAfterQuitLeavesAWorkingEngine) {
  run({}, {{"start", engineWaiting(), [] { chooseMenu("File", "New"); }},
           {"a model window", activeKind(KIND_MODEL),
            [] {
              // QUIT comes after GO, so the model is solved and reported before the exit begins.
              // That is why the step after Cancel can wait for a first "Objective value:".
              activeDocument()->SetText(std::string(kTransportNoQuit) + "QUIT\n");
              activeDocument()->SetModifiedFlag(true);  // as typing it would
              press(QKeySequence(Qt::CTRL | Qt::Key_U));
            }},
           {"the save question", modalOf("QMessageBox"),
            [] {
              screenshot(QApplication::activeModalWidget(), "exit_save_question");
              answerMessageBox(QMessageBox::Cancel);
            }},
           {"back at work", commandWindowHolds("Objective value:"),
            [] {
              // The same window solves again, without its QUIT this time.
              for (CTextDoc* doc : CTextDoc::Documents())
                if (doc->GetText().find("QUIT") != std::string::npos) {
                  // Ctrl+U acts on the active window, so the edited document's window has to be
                  // brought to the front before the key is pressed.
                  frame()->MdiArea()->setActiveSubWindow(doc->GetFrame());
                  doc->SetText(kTransportNoQuit);
                  // Marks the document as changed again, so the final F10 raises the save question
                  // that the last step answers with No.
                  doc->SetModifiedFlag(true);
                }
              press(QKeySequence(Qt::CTRL | Qt::Key_U));
            }},
           {"the second solve", commandWindowHolds("Objective value:", 2),
            [] { press(QKeySequence(Qt::Key_F10)); }},
           {"the save question at the end", modalOf("QMessageBox"),
            [] { answerMessageBox(QMessageBox::No); }}});
}
