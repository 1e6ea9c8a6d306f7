// Console input and output of the engine: command lines from the command window or a
// script, output through the application's buffer, paging and error capture.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/host.h"
#include "engine/core/ksmtype.h"
#include "frontend/app/kesmo_app.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/documents/engine_values.h"

namespace {
constexpr int kErrorDialogCode = 41;  // the parameter ERRDLG
constexpr std::int32_t kLineCapacity = KSM_TEXTLEN;

bool errorDialogOn() { return EngineIntValue(kErrorDialogCode, 0) != 0 && !applinks::Unattended(); }
}  // namespace

extern "C" {

std::int32_t EVENTLOOP(char* line, std::int32_t* length, std::int32_t* typed,
                       std::int32_t* status) {
    *typed = 0;
    *status = 0;
    if (applinks::Application() == nullptr) {
        *status = 1;
        return 1;
    }
    // From the first request for a line on, the status window shows the pool's use.
    applinks::SetMemoryDisplay();
    std::int32_t n = 0, quit = 0;
    applinks::RunEventLoop(line, &n, &quit);
    if (quit != 0) {
        *status = 1;
        return 1;
    }
    const std::int32_t room = std::min(std::max(*length, 0), kLineCapacity);
    n = std::clamp(n, 0, room);
    std::int32_t used = 0;
    while (used < n && line[used] != '\0' && line[used] != '\r' && line[used] != '\n') ++used;
    *typed = used;
    if (applinks::LogOpen()) {
        applinks::WriteLog(line, static_cast<std::size_t>(used));
        applinks::WriteLog("\r\n", 2);
    }
    return 1;
}

std::int32_t TEXTOUTF(const char* text, std::int32_t*, std::int32_t* lineEnd,
                      std::int32_t* writeThrough) {
    const int newline = lineEnd != nullptr && *lineEnd != 0 ? 1 : 0;
    const int now = writeThrough != nullptr && *writeThrough != 0 ? 1 : 0;
    if (!applinks::HasCommandWindow() && newline != 0 && applinks::CaptureListEmpty()) {
        applinks::OpenCommandWindow();
        if (!applinks::HasCommandWindow()) return 1;
    }
    applinks::AppendOutput(text != nullptr ? text : "", newline, now);
    return 1;
}

std::int32_t PRINTB() {
    if (applinks::Application() != nullptr) applinks::FlushOutput();
    return 1;
}

std::int32_t READCL(char* buffer, std::int32_t* length) {
    if (buffer == nullptr) return 1;
    buffer[0] = '\0';
    std::int32_t copied = 0;
    if (g_pState != nullptr) {
        const std::string last = applinks::CommandWindowLastLine();
        std::int32_t room = kLineCapacity;
        if (length != nullptr) room = std::min(room, std::max(*length, 0));
        copied = std::min(static_cast<std::int32_t>(last.size()), room);
        if (copied > 0) std::memcpy(buffer, last.data(), static_cast<std::size_t>(copied));
    }
    if (length != nullptr) *length = copied;
    return 1;
}

std::int32_t MORE() {
    if (!applinks::IsCaptureActive()) applinks::RunMoreDialog();
    return 1;
}

std::int32_t RECORD(void*, std::int32_t* on) {
    if (on != nullptr && *on == 1) {
        if (!errorDialogOn()) return 1;
        applinks::StartOutputCapture();
        applinks::SetErrorCapture(true);
        return 1;
    }
    // A capture this started is ended even when ERRDLG went off in between: left on the
    // list it would swallow all later output.
    if (!errorDialogOn() && !applinks::ErrorCaptureOn()) return 1;
    applinks::DiscardCapturedOutput();
    applinks::SetErrorCapture(false);
    return 1;
}

std::int32_t EBOX(std::int32_t* errnum) {
    if (!errorDialogOn() || errnum == nullptr) return 1;
    applinks::ShowErrorDialog(*errnum, applinks::NewestCaptureText());
    return 1;
}

}  // extern "C"
