#include "engine/reports/banner.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/ksmtype.h"
#include "engine/core/output_channels.h"

// The solver library's version and build texts (800 characters each); taken when the
// solver interface is part of this engine library.
extern "C" __attribute__((weak)) void ZSGETVERSIONINFO(char* version, char* build);

namespace {

// The release and the date it was built, fixed in the source so that every build of a
// release prints the same banner.
constexpr int kVersionMajor = 0;
constexpr int kVersionMinor = 1;
constexpr int kVersionPatch = 0;
constexpr const char* kBuildDate = "Dec 30 2026";

// printf-style formatting of the program line.
std::string FMTVER3(const char* program, int major, int minor, int patch, const char* date) {
    char line[KSM_TEXTLEN + 1];
    std::snprintf(line, sizeof line, "%s %d.%d.%d (%s)", program, major, minor, patch, date);
    return line;
}

}  // namespace

std::string versionBannerLine() {
    std::string line = FMTVER3("  KESMO/WIN64", kVersionMajor, kVersionMinor, kVersionPatch, kBuildDate);
    if (ZSGETVERSIONINFO != nullptr) {
        char version[KSM_TEXTLEN + 1] = {};
        char build[KSM_TEXTLEN + 1] = {};
        ZSGETVERSIONINFO(version, build);
        version[KSM_TEXTLEN] = '\0';
        std::string text(version);
        text = text.substr(0, text.find_first_of("\r\n"));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        line += ", ZUMRA API " + text;
    }
    return line;
}

extern "C" void BANNER(std::int32_t*, KSMTYPE* state) {
    const std::string line = versionBannerLine();
    PUTLINE(state, &state->CUROUTPUT, line.c_str(), static_cast<std::int32_t>(line.size()));
    PUTLINE(state, &state->CUROUTPUT, "", 0);
    PUTLINE(state, &state->CUROUTPUT, "", 0);
}
