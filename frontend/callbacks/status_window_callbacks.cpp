// The solver status window's side of the engine: counts and progress, memory, the
// interrupt flag and the message pump that keeps the windows alive during long work.
#include "engine/core/host.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/callbacks/desktop_callbacks.h"
#include "frontend/charts/stat_dlg.h"
#include "frontend/documents/engine_values.h"

namespace {
constexpr int kStatusWindowCode = 35;  // the parameter STAWIN

// The status window after the pending messages ran: they may have closed it.
CStatDlg* pumpedStatusWindow() {
    applinks::PumpPendingMessages();
    return applinks::StatusWindow();
}
}  // namespace

extern "C" {

std::int32_t CLRSTS(std::int32_t* flag) {
    CStatDlg* w = applinks::StatusWindow();
    if (w == nullptr) return 1;
    // Any nonzero flag reaches Reset as 1.
    w->Reset(flag != nullptr && *flag != 0 ? 1 : 0);
    w->Refresh();
    // The window is brought up only when the parameter is exactly 1. Other values do not hide a
    // window that is already open.
    if (EngineIntValue(kStatusWindowCode, 0) == 1) w->show();
    return 1;
}

// The same reset as CLRSTS, but without the refresh and without showing the window.
std::int32_t CLRSTAT(std::int32_t* flag) {
    if (CStatDlg* w = applinks::StatusWindow()) w->Reset(flag != nullptr && *flag != 0 ? 1 : 0);
    return 1;
}

std::int32_t CLRSOLVETIME() {
    if (CStatDlg* w = applinks::StatusWindow()) w->ClearSolveTime();
    return 1;
}

std::int32_t STATUPD(std::int64_t*, std::int32_t* code, std::int32_t* value) {
    CStatDlg* w = applinks::StatusWindow();
    // With nothing to update, the call still pumps messages, so an engine that reports often keeps
    // the program responsive even after the status window is closed.
    if (w == nullptr || code == nullptr || value == nullptr) {
        applinks::PumpPendingMessages();
        return 1;
    }
    w->UpdateStatus(*code, *value);
    return 1;
}

// values is not checked and goes on as it came: WATSUPGEN passes null for it to the same method,
// so only a missing progress record stops the update.
std::int32_t NWATSUPC(std::int64_t*, std::int32_t* progress, double* values) {
    CStatDlg* w = applinks::StatusWindow();
    if (w == nullptr || progress == nullptr) {
        applinks::PumpPendingMessages();
        return 1;
    }
    w->UpdateSolverStatus(progress, values);
    return 1;
}

// The engine passes the record alone here.
std::int32_t WATSUPGEN(std::int64_t*, std::int32_t* progress) {
    CStatDlg* w = applinks::StatusWindow();
    if (w == nullptr || progress == nullptr) {
        applinks::PumpPendingMessages();
        return 1;
    }
    w->UpdateSolverStatus(progress, nullptr);
    return 1;
}

// Accepts the call and ignores both arguments.
std::int32_t WATSUPC(void*, void*) { return 1; }

std::int32_t UPDTST(std::int32_t* state) {
    if (CStatDlg* w = applinks::StatusWindow(); w != nullptr && state != nullptr)
        w->UpdateStateText(*state);
    return 1;
}

std::int32_t GETGENERATESTATUS(std::int32_t* counts) {
    if (CStatDlg* w = applinks::StatusWindow(); w != nullptr && counts != nullptr)
        w->GetGenerateStatus(counts);
    return 1;
}

std::int32_t STSMEM(std::int64_t* freeWords, std::int64_t* totalWords) {
    CStatDlg* w = applinks::StatusWindow();
    // Memory figures are dropped until the display has been switched on, which EVENTLOOP does at
    // the first request for a command line.
    if (w == nullptr || !applinks::MemoryDisplayOn() || freeWords == nullptr ||
        totalWords == nullptr)
        return 1;
    w->UpdateMemory(*freeWords, *totalWords);
    return 1;
}

// A null argument leaves the window as it is; it does not count as a request to hide.
std::int32_t SHOWSTATUSWINDOW(std::int32_t* show) {
    CStatDlg* w = applinks::StatusWindow();
    if (w == nullptr || show == nullptr) return 1;
    if (*show != 0)
        w->show();
    else
        w->hide();
    return 1;
}

std::int32_t NULLNAME() {
    if (CStatDlg* w = applinks::StatusWindow()) w->ClearStoredName();
    return 1;
}

std::int32_t WINDOZ() {
    // The engine's long work would otherwise hold up the event queue, leaving windows unpainted
    // and clicks unanswered.
    applinks::PumpPendingMessages();
    return 1;
}

// The engine reads the status window's interrupt flag as the result.
std::int32_t USERINTERRUPT() {
    // Pumping comes before the read so that a click still waiting in the queue can take effect in
    // this very call. Without a window the answer is 0.
    CStatDlg* w = pumpedStatusWindow();
    return w != nullptr ? static_cast<std::int32_t>(w->m_nInterrupt) : 0;
}

std::int32_t SETFEINTFLAG(std::int32_t* value) {
    // Messages run before the write, so the value given here replaces whatever a queued click has
    // just set. The window is fetched after the pump, since a pointer taken earlier could belong
    // to a window closed meanwhile.
    CStatDlg* w = pumpedStatusWindow();
    if (w != nullptr && value != nullptr) w->m_nInterrupt = static_cast<std::uint32_t>(*value);
    return 1;
}

std::int32_t SETINTBUTTON(std::int32_t* on) {
    if (CStatDlg* w = applinks::StatusWindow(); w != nullptr && on != nullptr)
        w->SetInterruptButton(*on);
    return 1;
}

}  // extern "C"
