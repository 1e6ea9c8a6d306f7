// A main frame shown on the offscreen platform, as the process-wide main frame, for the
// tests of windows and documents.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

#include "frontend/app/kesmo_app.h"
#include "frontend/documents/document_base.h"
#include "frontend/frame/child_frames.h"
#include "frontend/frame/main_frame.h"

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = std::make_unique<CMainFrame>();
    ASSERT_EQ(frame_->OnCreate(), 0);
    frame_->resize(900, 700);
    frame_->show();
    saved_ = g_pMainFrame;
    g_pMainFrame = frame_.get();
  }
  void TearDown() override {
    // Nothing left asks to be saved.
    for (QMdiSubWindow* w : frame_->MdiArea()->subWindowList()) {
      if (auto* child = qobject_cast<CChildFrame*>(w))
        if (CDocument* doc = child->GetActiveDocument()) doc->SetModifiedFlag(false);
    }
    frame_.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_pMainFrame = saved_;
  }
  static void settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  CMainFrame& frame() { return *frame_; }

 private:
  std::unique_ptr<CMainFrame> frame_;
  CMainFrame* saved_ = nullptr;
};
