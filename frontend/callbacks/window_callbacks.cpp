// Windows and documents the engine reaches: the caret of a model window, the outline pane,
// the model window, the program's folder, the solution variables of charts, the caller's
// arrays of @POINTER, and two exports that do nothing.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/host.h"
#include "frontend/callbacks/app_links.h"
#include "frontend/callbacks/desktop_callbacks.h"

extern "C" {

std::int32_t GOTOLF(std::int32_t* line) {
    if (line != nullptr) applinks::GoToModelLine(*line);
    return 1;
}

std::int32_t NEWOUTLINESREADY() {
    applinks::ReloadOutline();
    return 1;
}

std::int32_t LOADW() {
    applinks::LoadModelWindow();
    return 1;
}

std::int32_t GETSTARTUPDIR(char* folder, std::int64_t, std::int32_t* size) {
    if (folder == nullptr || size == nullptr) return 0;
    const std::string dir = applinks::ProgramFolder();
    if (static_cast<std::int64_t>(dir.size()) > static_cast<std::int64_t>(*size) - 1) return 0;
    std::memcpy(folder, dir.c_str(), dir.size() + 1);
    *size = static_cast<std::int32_t>(dir.size());
    return 1;
}

std::int32_t RECVAR(const char* name, double* value, double* second) {
    applinks::AddSolutionVariable(name, value != nullptr ? *value : 0.0,
                                  second != nullptr ? *second : 0.0);
    return 1;
}

std::int32_t RLSVAR() {
    applinks::ResetSolutionVariables();
    return 1;
}

// The pointer transfers never fail here: outside an automation call reads give zeros and
// writes are dropped.
std::int32_t GETPTRVALS(std::int64_t*, std::int32_t* k, std::int32_t* n, double* values) {
    if (k == nullptr || n == nullptr || values == nullptr || *n < 1) return 0;
    if (applinks::Application() == nullptr) {
        std::fill(values, values + *n, 0.0);
        return 0;
    }
    applinks::GetPointerValues(*k, *n, values);
    return 0;
}

std::int32_t PUTPTRVALS(std::int64_t*, std::int32_t* k, std::int32_t* n, const double* values) {
    if (k == nullptr || n == nullptr || values == nullptr || *n < 1) return 0;
    applinks::PutPointerValues(*k, *n, values);
    return 0;
}

// The automation arrays hold numbers only: no set names come from them, and set texts
// sent to them are dropped.
std::int32_t PUTPTRSET(std::int64_t*, std::int32_t*, std::int32_t*, const char*) { return 0; }

std::int32_t GETPTRNAMES(std::int64_t*, std::int32_t*, std::int32_t*, std::int32_t*, char*,
                         std::int32_t* nLines, std::int32_t* nTotal) {
    if (nLines != nullptr) *nLines = 0;
    if (nTotal != nullptr) *nTotal = 0;
    return 0;
}

// The calling program's side of a scripted session belongs to the callable build; the
// desktop program reads no script through it and has no caller to tell of errors.
std::int32_t GETCALLINPUT(std::int64_t*, char*, std::int32_t* n) {
    if (n != nullptr) *n = 0;
    return 1;
}

std::int32_t SIGERROR(std::int64_t*, std::int32_t*, const char*) { return 1; }

std::int32_t QV() { return 0; }

std::int32_t TIMETOUPDATE(std::int32_t* flag) {
    if (flag != nullptr) *flag = 1;
    return 0;
}

}  // extern "C"
