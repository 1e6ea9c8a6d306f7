// A main frame with an empty model window, an engine and the application as the callbacks'
// application, for running scripts as the automation caller does.
#pragma once

#include "dialogs_engine.h"
#include "frame_fixture.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/documents/document_kinds.h"
#include "frontend/documents/document_windows.h"

class ScriptWindowTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        applinks::UseApplication(&app);
        OpenNewTextWindow(KIND_MODEL);
        settle();
    }
    void TearDown() override {
        applinks::UseApplication(nullptr);
        frame().MdiArea()->closeAllSubWindows();
        settle();
        FrameTest::TearDown();
    }

    DialogsEngine engine;
    CKESMOApp app;
};
