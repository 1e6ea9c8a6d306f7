// The splash window shown while the main frame is being made.
#pragma once

#include <QWidget>

class QEvent;

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    // Whether the splash window may be shown at all (0 for an embedded or automation start).
    static void EnableSplash(int allowed);
    static bool SplashEnabled();
    // Shows the window when it is enabled; does nothing when it already shows.
    static void ShowSplashScreen(QWidget* parent = nullptr);
    static void HideSplashScreen();
    static bool IsShown();
    // While the window exists, a key press or a mouse-button press (left, right or middle,
    // inside a window or on its frame) hides it and is consumed: true. Otherwise false.
    static bool FilterAppMessage(const QEvent* event);

private:
    explicit CSplashWnd(QWidget* parent);
};
