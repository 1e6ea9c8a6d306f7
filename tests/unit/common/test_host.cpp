#include "common/test_host.h"

#include <cstring>

#include "engine/core/host.h"

namespace testhost {
namespace {
std::string captured;
std::vector<std::string> answers;
}
int interruptRequested = 0;
// The last values passed to SHOWSTATUSWINDOW and DISPLAYSTATUSBAR (-1 before any call).
int lastStatusWindow = -1;
int lastStatusBar = -1;
std::string& output() { return captured; }
void clear() { captured.clear(); }
std::vector<std::string>& inputLines() { return answers; }
std::vector<Warning>& warnings() {
    static std::vector<Warning> seen;
    return seen;
}

static std::string nextAnswer() {
    if (answers.empty()) return {};
    std::string s = answers.front();
    answers.erase(answers.begin());
    return s;
}
}  // namespace testhost

extern "C" {
std::int32_t TEXTOUTF(const char* text, std::int32_t*, std::int32_t* lineEnd, std::int32_t*) {
    testhost::output() += text;
    if (*lineEnd) testhost::output() += '\n';
    return 1;
}
std::int32_t PRINTB() { return 1; }
std::int32_t MORE() { return 1; }
std::int32_t RECORD(void*, std::int32_t*) { return 1; }
std::int32_t EBOX(std::int32_t*) { return 1; }
std::int32_t EVENTLOOP(char* line, std::int32_t* length, std::int32_t* typed, std::int32_t* status) {
    std::string s = testhost::nextAnswer();
    if (s.empty() && testhost::inputLines().empty()) s = "QUIT";
    std::int32_t n = static_cast<std::int32_t>(s.size());
    if (n > *length) n = *length;
    std::memcpy(line, s.data(), static_cast<size_t>(n));
    *typed = n;
    *status = 0;
    return 1;
}
std::int32_t GETRSPC(const char*, std::int32_t*, char* answer, std::int32_t* answerCap,
                     std::int32_t* length) {
    std::string s = testhost::nextAnswer();
    std::int32_t n = static_cast<std::int32_t>(s.size());
    if (n > *answerCap) n = *answerCap;
    std::memcpy(answer, s.data(), static_cast<size_t>(n));
    *length = n;
    return 1;
}
std::int32_t GETRTIC(const char*, std::int32_t*, std::int32_t*, double* value, std::int32_t* cancel) {
    std::string s = testhost::nextAnswer();
    if (s.empty()) {
        *value = 0;
        *cancel = 1;
    } else {
        *value = std::strtod(s.c_str(), nullptr);
        *cancel = 0;
    }
    return 1;
}
std::int32_t READCL(char*, std::int32_t* length) {
    *length = 0;
    return 1;
}
std::int32_t CLRSTS(std::int32_t*) { return 1; }
std::int32_t KSBPOST(void*, std::int32_t*, const char*) { return 1; }
std::int32_t KSBUPDT(std::int32_t*) { return 1; }
std::int32_t KSBREMV() { return 1; }
std::int32_t SETPANE0LOCK2(void*, const char*, std::int32_t*) { return 1; }
std::int32_t SETPANE0UNLOCK(const char*) { return 1; }
std::int32_t RECVAR(const char*, double*, double*) { return 1; }
std::int32_t STSMEM(std::int64_t*, std::int64_t*) { return 1; }
std::int32_t SETKESMOSTABILITYFLAG(std::int32_t*) { return 1; }
std::int32_t WINDOZ() { return 1; }
std::int32_t USERINTERRUPT() { return testhost::interruptRequested; }
std::int32_t GOTOLF(std::int32_t*) { return 1; }
std::int32_t SHOWSTATUSWINDOW(std::int32_t* show) {
    testhost::lastStatusWindow = *show;
    return 1;
}
std::int32_t DISPLAYSTATUSBAR(std::int32_t* show) {
    testhost::lastStatusBar = *show;
    return 1;
}
std::int32_t PAWS(void*, const char*, std::int32_t*, std::int32_t*) { return 0; }
std::int32_t MARKASZUMRAMODEL(void*) { return 0; }
std::int32_t WARN(const char* text, std::int32_t* cancel) {
    testhost::warnings().push_back({text, std::this_thread::get_id()});
    *cancel = 0;
    return 1;
}
std::int32_t SIGBOXF(const char* text) {
    testhost::output() += text;
    testhost::output() += '\n';
    return 1;
}
std::int32_t PUTPTRVALS(std::int64_t*, std::int32_t*, std::int32_t*, const double*) { return 0; }
std::int32_t GETPTRVALS(std::int64_t*, std::int32_t*, std::int32_t*, double*) { return 0; }
std::int32_t PUTPTRSET(std::int64_t*, std::int32_t*, std::int32_t*, const char*) { return 0; }
std::int32_t GETPTRNAMES(std::int64_t*, std::int32_t*, std::int32_t*, std::int32_t*, char*,
                         std::int32_t* nLines, std::int32_t* nTotal) {
    *nLines = 0;
    *nTotal = 0;
    return 0;
}
std::int32_t GETCALLINPUT(std::int64_t*, char*, std::int32_t* n) {
    *n = 0;
    return 0;
}
std::int32_t SIGERROR(std::int64_t*, std::int32_t*, const char*) { return 0; }
std::int32_t STATUPD(std::int64_t*, std::int32_t*, std::int32_t*) { return 1; }
std::int32_t WATSUPGEN(std::int64_t*, std::int32_t*) { return 0; }
std::int32_t NWATSUPC(std::int64_t*, std::int32_t*, double*) { return 0; }
}
