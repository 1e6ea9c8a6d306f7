/*
 * Puts up a frameless start-up window and takes it down after 1.5 seconds or at the first key or
 * mouse press. EnableSplash(1) must come before ShowSplashScreen, since the flag starts as false.
 * The timer and the event filter both end in HideSplashScreen, and one shared guarded pointer
 * tells them whether a window exists.
 */
#include "frontend/dialogs/splash_window.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "frontend/dialogs/field_exchange.h"

namespace {

constexpr int kShownMilliseconds = 1500;
bool splashAllowed = false;
QPointer<CSplashWnd> splash;

}  // namespace

CSplashWnd::CSplashWnd(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("splash"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QString::fromStdString(ProductName()));
    QFont f = title->font();
    f.setPointSize(f.pointSize() * 3);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* subtitle = new QLabel(QStringLiteral("Optimisation modelling system"));
    subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(subtitle);
    resize(420, 220);
}

void CSplashWnd::EnableSplash(int allowed) { splashAllowed = allowed != 0; }

bool CSplashWnd::SplashEnabled() { return splashAllowed; }

void CSplashWnd::ShowSplashScreen(QWidget* parent) {
    if (!splashAllowed || !splash.isNull()) return;
    splash = new CSplashWnd(parent);
    splash->show();
    // It stands for the time the main frame takes to appear, not for the session.
    QTimer::singleShot(kShownMilliseconds, &CSplashWnd::HideSplashScreen);
}

void CSplashWnd::HideSplashScreen() {
    // The timer is not cancelled when a key press hides the window first, so this can run with
    // nothing left to hide.
    if (splash.isNull()) return;
    splash->hide();
    splash->close();
    // WA_DeleteOnClose frees the window later, from the event loop. Clearing the pointer here
    // makes IsShown false at once.
    splash = nullptr;
}

bool CSplashWnd::IsShown() { return !splash.isNull(); }

bool CSplashWnd::FilterAppMessage(const QEvent* event) {
    if (splash.isNull() || event == nullptr) return false;
    bool dismiss = false;
    switch (event->type()) {
    case QEvent::KeyPress: dismiss = true; break;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress: {
        // The cast is valid only in this branch: both event types arrive as QMouseEvent.
        const auto button = static_cast<const QMouseEvent*>(event)->button();
        dismiss = button == Qt::LeftButton || button == Qt::RightButton ||
                  button == Qt::MiddleButton;
        break;
    }
    default: break;
    }
    if (dismiss) HideSplashScreen();
    return dismiss;
}
