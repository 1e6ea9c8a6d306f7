// An application object with a status window whose clock the test moves, standing in for the
// program's own while the callbacks run.
#pragma once

#include <cstdint>

#include "frontend/app/kesmo_app.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/charts/stat_dlg.h"

class CallbacksApp {
public:
    CallbacksApp() {
        applinks::UseApplication(&app);
        status = new CStatDlg;
        status->m_clock = [this] { return now; };
        status->m_runTime = [this] { return runTime; };
        status->m_positiveDefinite = [this] { return positiveDefinite; };
        app.m_pStatusWnd = status;
    }
    // The application deletes its status window.
    ~CallbacksApp() { applinks::UseApplication(nullptr); }
    CallbacksApp(const CallbacksApp&) = delete;
    CallbacksApp& operator=(const CallbacksApp&) = delete;

    CKESMOApp app;
    CStatDlg* status = nullptr;
    std::int64_t now = 1000;
    double runTime = 0.0;
    bool positiveDefinite = false;
};
