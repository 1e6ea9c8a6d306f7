// The frame of a model document edited inside another program's window: its own toolbar
// in the container's frame, a resize bar, and a drop target that takes nothing.
#pragma once

#include <QPointer>
#include <QToolBar>
#include <QWidget>

#include <vector>

class QMainWindow;
class QSizeGrip;
class QToolBar;

class CInPlaceFrame : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kToolbarResource = 4;
  static constexpr int kResizeBarId = 59395;
  static constexpr int kToolbarId = 59392;
  // The in-place toolbar's command ids in order; 0 marks a separator.
  static const std::vector<int>& ToolbarCommands();

  explicit CInPlaceFrame(QWidget* parent = nullptr);
  ~CInPlaceFrame() override;

  // 0, or -1 when the resize bar cannot be made.
  int OnCreate();
  // The toolbar in the container's frame; false when it cannot be made.
  bool OnCreateControlBars(QMainWindow* containerFrame, QWidget* containerDocument);
  QToolBar* GetToolBar() const { return m_wndToolBar; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QPointer<QToolBar> m_wndToolBar;
  QSizeGrip* m_wndResizeBar = nullptr;
};
