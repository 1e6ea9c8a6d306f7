// Runs the whole desktop program in this process, as kesmo64 does, and drives it through its
// menus and keys: each step waits until its condition holds and then acts, from its own turn
// of the event loop so that an action that opens a modal window lets the next steps answer it.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/app/kesmo_app.h"
#include "frontend/dialogs/splash_window.h"
#include "frontend/documents/text_document.h"
#include "frontend/frame/main_frame.h"

namespace desktop {

struct Step {
  std::string what;
  std::function<bool()> ready;
  std::function<void()> act;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline CMainFrame* frame() { return g_pMainFrame; }

// The command window's text, "" without one.
inline std::string commandText() {
  CKESMOApp* app = CKESMOApp::Instance();
  CTextDoc* doc = app ? app->FindCommandDocument() : nullptr;
  return doc ? doc->GetText() : std::string();
}

// The entry of a top-level menu, by their texts without the mnemonic marks.
inline QAction* menuEntry(const QString& menuTitle, const QString& entry) {
  if (!frame()) return nullptr;
  for (QAction* top : frame()->menuBar()->actions()) {
    if (top->text().remove(QLatin1Char('&')) != menuTitle || !top->menu()) continue;
    std::vector<QMenu*> menus{top->menu()};
    while (!menus.empty()) {
      QMenu* menu = menus.back();
      menus.pop_back();
      for (QAction* a : menu->actions()) {
        if (a->menu()) menus.push_back(a->menu());
        else if (a->text().remove(QLatin1Char('&')) == entry) return a;
      }
    }
  }
  return nullptr;
}

// Chooses an entry as a user does: the menu's states are brought up to date as it opens.
inline void chooseMenu(const QString& menuTitle, const QString& entry) {
  QAction* a = menuEntry(menuTitle, entry);
  ASSERT_NE(a, nullptr) << menuTitle.toStdString() << " | " << entry.toStdString();
  frame()->UpdateCommandStates();
  ASSERT_TRUE(a->isEnabled()) << entry.toStdString() << " is disabled";
  a->trigger();
}

// Presses a key combination in the program's active window.
inline void press(const QKeySequence& keys) {
  // A closed dialog hands the activation back to the main window.
  // The keys go to the main window, as after a click on it: not to the status window that
  // a solve brought up.
  if (!frame()->isActiveWindow()) {
    frame()->raise();
    QApplication::setActiveWindow(frame());
  }
  // The idle update that follows whatever the test did to the windows.
  frame()->UpdateCommandStates();
  QWidget* target = QApplication::focusWidget();
  QTest::keySequence(target ? target : frame(), keys);
}

template <class T>
T* modal() {
  return qobject_cast<T*>(QApplication::activeModalWidget());
}

// Answers the open file dialog with a path.
inline void answerFileDialog(const std::string& path) {
  auto* dialog = modal<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  // Typed into the name field, then the Open or Save button.
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(QString::fromStdString(path));
  QMetaObject::invokeMethod(dialog, "accept");
}

inline void answerMessageBox(QMessageBox::StandardButton button) {
  auto* box = modal<QMessageBox>();
  ASSERT_NE(box, nullptr);
  box->button(button)->click();
}

inline std::string screenshotPath(const std::string& name) {
  QDir().mkpath(QStringLiteral(KESMO_SCREENSHOT_DIR));
  return std::string(KESMO_SCREENSHOT_DIR) + "/" + name + ".png";
}

// A picture of a window as the user sees it, into the build folder.
inline void screenshot(QWidget* window, const std::string& name) {
  ASSERT_NE(window, nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(window->grab().save(QString::fromStdString(screenshotPath(name))));
}

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = testing::TempDir() + "kesmo64_" + info->name() + "_" + std::to_string(::getpid());
    QDir(QString::fromStdString(dir_)).removeRecursively();
    QDir().mkpath(QString::fromStdString(dir_));
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    saved_ = here;
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    if (::chdir(saved_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << saved_;
    QDir(QString::fromStdString(dir_)).removeRecursively();
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Starts the program with the arguments, runs the steps in order and returns when the
  // program has ended. A step that never becomes ready fails the test.
  void run(std::vector<std::string> args, std::vector<Step> steps) {
    args.insert(args.begin(), "kesmo64");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto app = std::make_unique<CKESMOApp>();
    ASSERT_TRUE(app->InitInstance(static_cast<int>(args.size()), argv.data()));
    std::size_t next = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (clock.elapsed() > kStepLimitMs) {
        if (next >= steps.size()) {
          std::fprintf(stderr, "the program did not end after its last step\n%s\n",
                       commandText().c_str());
          std::fflush(stderr);
          std::_Exit(3);
        }
        QWidget* m = QApplication::activeModalWidget();
        QMdiSubWindow* top = frame() ? frame()->GetActiveChild() : nullptr;
        std::fprintf(stderr, "step never ready: %s (modal %s, top window %s)\n%s\n",
                     steps[next].what.c_str(), m ? m->metaObject()->className() : "none",
                     top ? top->windowTitle().toStdString().c_str() : "none", commandText().c_str());
        std::fflush(stderr);
        std::_Exit(3);
      }
      if (next >= steps.size() || (steps[next].ready && !steps[next].ready())) return;
      clock.restart();
      QTimer::singleShot(0, qApp, steps[next].act);
      ++next;
    });
    poll.start();
    QApplication::exec();
    poll.stop();
    EXPECT_EQ(next, steps.size()) << "the program ended before every step had run";
    app.reset();
  }

  static constexpr qint64 kStepLimitMs = 30000;
  std::string dir_;
  std::string saved_;
};

// Conditions of steps.
inline std::function<bool()> modalOf(const char* className) {
  return [className] {
    QWidget* w = QApplication::activeModalWidget();
    return w && w->isVisible() && w->inherits(className);
  };
}

inline std::function<bool()> engineWaiting() {
  return [] {
    CKESMOApp* app = CKESMOApp::Instance();
    // A key pressed while the splash window shows only closes it.
    return app && frame() && app->IsEngineIdle() == 1 && app->m_bLineReady == 0 &&
           QApplication::activeModalWidget() == nullptr && !CSplashWnd::IsShown();
  };
}

// The command window holds the text at least `times` times and the engine waits for a line.
inline std::function<bool()> commandWindowHolds(std::string text, int times = 1) {
  return [text, times] {
    const std::string all = commandText();
    int found = 0;
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++found;
    return found >= times && engineWaiting()();
  };
}

}  // namespace desktop
