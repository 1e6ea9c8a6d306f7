// The main frame's status bar and Solve button, and the engine's busy state.
#include <algorithm>
#include <string>

#include "engine/core/host.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/callbacks/desktop_callbacks.h"

extern "C" {

std::int32_t DISPLAYSTATUSBAR(std::int32_t* show) {
    if (show != nullptr) applinks::ShowStatusBar(*show != 0);
    return 1;
}

// Starts the progress display that KSBUPDT advances and KSBREMV ends. A null total counts as 0.
std::int32_t KSBPOST(void*, std::int32_t* total, const char* text) {
    applinks::BeginProgress(total != nullptr ? *total : 0, text != nullptr ? text : "");
    return 1;
}

std::int32_t KSBUPDT(std::int32_t* step) {
    // The argument is handed on as given, and a null one becomes a step of 0.
    applinks::StepProgress(step != nullptr ? *step : 0);
    return 1;
}

std::int32_t KSBREMV() {
    applinks::EndProgress();
    return 1;
}

// The text runs to its NUL, and never past the length given.
std::int32_t SETPANE0LOCK2(void*, const char* text, std::int32_t* length) {
    std::string shown;
    if (text != nullptr) {
        std::size_t n = std::char_traits<char>::length(text);
        // "Solving" with a length of 5 shows "Solvi"; with a length of 50 it stops at its own end.
        // A null or negative length sets no limit. The text needs its NUL in every case, because
        // it is measured first.
        if (length != nullptr && *length >= 0) n = std::min(n, static_cast<std::size_t>(*length));
        shown.assign(text, n);
    }
    applinks::LockPane0(shown.c_str());
    return 1;
}

std::int32_t SETPANE0LOCK(const char* text, std::int64_t) {
    applinks::LockPane0(text != nullptr ? text : "");
    return 1;
}

std::int32_t SETPANE0UNLOCK(const char* text) {
    applinks::UnlockPane0(text != nullptr ? text : "");
    return 1;
}

// Pending messages run even when delta is null, and the result is 0 where the other callbacks here
// return 1.
std::int32_t UPDATESOLVEBUTTONS(std::int32_t* delta) {
    applinks::PumpPendingMessages();
    if (delta != nullptr) applinks::UpdateSolveButtons(*delta);
    return 0;
}

std::int32_t SETKESMOSTABILITYFLAG(std::int32_t* flag) {
    if (flag != nullptr) applinks::SetEngineBusy(*flag);
    return 1;
}

}  // extern "C"
