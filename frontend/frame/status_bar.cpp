/*
 * Builds the nine panes as labels and guards what is written to them. The constructor creates each
 * label in index order, so a pane number is valid in all methods from then on. Pane 0 is shared by
 * locked messages and ordinary prompts, and m_pane0Locked decides whether a prompt gets through.
 * The texts that size the indicator panes are also those SetIndicator shows.
 */
#include "frontend/frame/status_bar.h"

#include <QFontMetrics>
#include <QLabel>

const std::array<int, CKESMOStatBar::kPaneCount> CKESMOStatBar::kIndicators = {
    0, 61456, 59137, 59138, 59140, 61452, 61453, 61454, 61451};

namespace {
// The strings that size the indicator panes.
constexpr const char* kWidthTexts[CKESMOStatBar::kPaneCount] = {
    "", " ", "CAP", "NUM", "OVR", "MOD", "SOLVE", "XXXXXXXXXXXX", "00:00 AM"};
}  // namespace

CKESMOStatBar::CKESMOStatBar(QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(true);
  QFontMetrics metrics(font());
  for (int i = 0; i < kPaneCount; ++i) {
    auto* pane = new QLabel(this);
    pane->setObjectName(QStringLiteral("pane%1").arg(i));
    m_panes[i] = pane;
    m_indicatorTexts[i] = QString::fromLatin1(kWidthTexts[i]);
    if (i == 0) {
      pane->setFixedWidth(3 * logicalDpiX());
      addWidget(pane);
    } else if (i == kProgressPane) {
      addWidget(pane, 1);
    } else {
      pane->setFrameShape(QFrame::Panel);
      pane->setFrameShadow(QFrame::Sunken);
      pane->setAlignment(Qt::AlignCenter);
      // The pane is sized for its sample text plus 8 pixels, so switching it on and off does not
      // shift its neighbours.
      pane->setMinimumWidth(metrics.horizontalAdvance(m_indicatorTexts[i]) + 8);
      addPermanentWidget(pane);
    }
  }
}

void CKESMOStatBar::LockPane0Text(const QString& text) {
  m_panes[0]->setText(text);
  // repaint() draws at once, so the message shows even if the caller stays busy and does not
  // return to the event loop.
  m_panes[0]->repaint();
  m_pane0Locked = true;
}

void CKESMOStatBar::UnlockPane0Text(const QString& text) {
  m_panes[0]->setText(text);
  m_panes[0]->repaint();
  m_pane0Locked = false;
}

void CKESMOStatBar::SetMessageText(const QString& text) {
  if (!m_pane0Locked) m_panes[0]->setText(text);
}

void CKESMOStatBar::SetPaneText(int pane, const QString& text) {
  if (pane < 0 || pane >= kPaneCount) return;
  if (pane == 0 && m_pane0Locked) return;
  if (m_panes[pane]->text() != text) m_panes[pane]->setText(text);
}

QString CKESMOStatBar::PaneText(int pane) const {
  return pane >= 0 && pane < kPaneCount ? m_panes[pane]->text() : QString();
}

void CKESMOStatBar::SetIndicator(int pane, bool on) {
  // Panes 0 and 1 hold the message and the progress bar and are no indicators.
  if (pane < 2 || pane >= kPaneCount) return;
  SetPaneText(pane, on ? m_indicatorTexts[pane] : QString());
}

QRect CKESMOStatBar::PaneRect(int pane) const {
  return pane >= 0 && pane < kPaneCount ? m_panes[pane]->geometry() : QRect();
}
