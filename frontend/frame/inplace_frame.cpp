/*
 * Puts a command toolbar into the container's main window and a size grip into this widget. Each
 * toolbar action carries its command id and hands it to the main frame, which does the routing.
 * The toolbar belongs to the container's frame, so this class follows it through a guarded
 * pointer. Drags over the widget are consumed without taking data.
 */
#include "frontend/frame/inplace_frame.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMainWindow>
#include <QSizeGrip>
#include <QToolBar>

#include "frontend/app/kesmo_app.h"
#include "frontend/frame/main_frame.h"

namespace {
const char* commandText(int id) {
  switch (id) {
    case ID_EDIT_CUT: return "Cut";
    case ID_EDIT_COPY: return "Copy";
    case ID_EDIT_PASTE: return "Paste";
    case ID_EDIT_UNDO: return "Undo";
    case ID_EDIT_REDO: return "Redo";
    case ID_EDIT_FIND: return "Find";
    case ID_EDIT_REPEAT: return "Find Next";
    case ID_EDIT_REPLACE: return "Replace";
    case ID_EDIT_GOTO_LINE: return "Go To Line";
    case ID_EDIT_MATCH_PAREN: return "Match Parenthesis";
    case 32833: return "Solve";
    case 32846: return "Options";
    case ID_HELP_FINDER: return "Help Topics";
    case ID_CONTEXT_HELP: return "Context Help";
    default: return "";
  }
}
}  // namespace

const std::vector<int>& CInPlaceFrame::ToolbarCommands() {
  static const std::vector<int> commands = {
      ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_EDIT_UNDO, ID_EDIT_REDO, 0,
      ID_EDIT_FIND, ID_EDIT_GOTO_LINE, ID_EDIT_MATCH_PAREN, 0, 32833, 32846, 0,
      ID_HELP_FINDER, ID_CONTEXT_HELP};
  return commands;
}

CInPlaceFrame::CInPlaceFrame(QWidget* parent) : QWidget(parent) {}

// The container's frame is the toolbar's parent and may have deleted it first; the guarded pointer
// is then null and the delete does nothing.
CInPlaceFrame::~CInPlaceFrame() { delete m_wndToolBar.data(); }

int CInPlaceFrame::OnCreate() {
  m_wndResizeBar = new QSizeGrip(this);
  m_wndResizeBar->setObjectName(QStringLiteral("resizebar%1").arg(kResizeBarId));
  m_wndResizeBar->show();
  // Dropped objects stop here instead of reaching the container's window.
  setAcceptDrops(true);
  return 0;
}

bool CInPlaceFrame::OnCreateControlBars(QMainWindow* containerFrame, QWidget*) {
  if (!containerFrame) return false;
  auto* bar = new QToolBar(containerFrame);
  bar->setObjectName(QStringLiteral("toolbar%1").arg(kToolbarId));
  bar->setIconSize(QSize(16, 15));
  for (int id : ToolbarCommands()) {
    if (id == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* a = bar->addAction(QString::fromLatin1(commandText(id)));
    a->setData(id);
    a->setStatusTip(a->text());
    // With the main frame as context, the connection ends when that frame is deleted. The test
    // inside covers the time between, when DestroyWindow has cleared the global but the deletion
    // is still pending.
    if (g_pMainFrame) connect(a, &QAction::triggered, g_pMainFrame, [id] {
      if (g_pMainFrame) g_pMainFrame->OnCommand(id);
    });
  }
  bar->setAllowedAreas(Qt::AllToolBarAreas);
  containerFrame->addToolBar(Qt::TopToolBarArea, bar);
  m_wndToolBar = bar;
  return true;
}

void CInPlaceFrame::dragEnterEvent(QDragEnterEvent* event) {
  // IgnoreAction tells the drag source that nothing was taken, so it keeps its data.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
}

void CInPlaceFrame::dropEvent(QDropEvent* event) {
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
}
