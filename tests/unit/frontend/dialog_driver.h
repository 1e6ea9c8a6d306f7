// Drives modal windows from a test: an action runs on the next modal window once it shows,
// while the code under test waits in that window's own loop.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace dialogdriver {

// Runs `act` with the active modal window, other than `outer`, once one shows (up to about
// two seconds of polling) and waits in its own event loop; the action must close it. With
// an outer window the wait ends, with nothing done, as soon as that window has closed.
// A window is acted on only from inside a newer event loop than the caller's: a window that
// processes events while it is still being shown would otherwise be closed before its loop
// starts, and that loop would then never end.
inline void whenModal(std::function<void(QWidget*)> act, QWidget* outer = nullptr) {
    auto tries = std::make_shared<int>(0);
    // Owned by the application, so a poll still pending when a test ends goes with it.
    auto timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(5);
    QPointer<QWidget> outerWindow(outer);
    const bool hasOuter = outer != nullptr;
    const int callerLevel = QThread::currentThread()->loopLevel();
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act, outerWindow, hasOuter,
                                               callerLevel] {
        auto stop = [timer] {
            timer->stop();
            timer->deleteLater();
        };
        if (++*tries > 400) return stop();
        if (hasOuter && (outerWindow.isNull() || !outerWindow->isVisible())) return stop();
        if (QThread::currentThread()->loopLevel() <= callerLevel) return;
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || w == outerWindow.data() || !w->isVisible()) return;
        stop();
        act(w);
    });
    timer->start();
}

// Clicks the child button named `name` ("ctl<id>").
inline void click(QWidget* dialog, const char* name) {
    if (auto* b = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name))) b->click();
}

}  // namespace dialogdriver
