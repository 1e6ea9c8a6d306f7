/*
 * Offers independent helpers for the windows: it compares two engine channels to detect diverted
 * output, sets a fixed-pitch font, and shows modal question and error boxes.
 */
#include "frontend/documents/ui_services.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QWidget>

#include <cerrno>
#include <cstring>

#include "engine/reports/value_access.h"
#include "frontend/app/kesmo_app.h"

int IsOutputDiverted() {
  if (!g_pPool || !g_pState) return 0;
  // The two channel codes answer in 64-bit words at the integer's address.
  std::int64_t channels[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    std::int32_t direction = 0, code = i == 0 ? LK_OUTCHAN : LK_SCREENCHAN;
    double real = 0.0;
    LINKTOKESM(g_pPool, g_pState, &direction, &code, &real,
               reinterpret_cast<std::int32_t*>(&channels[i]));
  }
  return channels[0] != channels[1] ? 1 : 0;
}

void SetFixedFont(QWidget* window) {
  if (!window) return;
  // Holds back repaints during the font change; switching updates on again schedules one.
  window->setUpdatesEnabled(false);
  window->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  window->setUpdatesEnabled(true);
}

int AskYesNo(const char* text) {
  auto answer = QMessageBox::question(QApplication::activeWindow(), QStringLiteral("KESMO"),
                                      QString::fromLatin1(text ? text : ""),
                                      QMessageBox::Yes | QMessageBox::No);
  // Anything but Yes counts as 0, including closing the box.
  return answer == QMessageBox::Yes ? 1 : 0;
}

// Call it directly after the failed operation, because later library calls may overwrite errno.
void ShowLastErrorBox() {
  QMessageBox box(QMessageBox::Information, QStringLiteral("Error"),
                  QString::fromLocal8Bit(std::strerror(errno)), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}
