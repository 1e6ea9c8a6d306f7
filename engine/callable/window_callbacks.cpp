// Window operations of the desktop build's host callbacks: in the callable build there is
// no status window, status bar or model window, so they do nothing.
#include <cstdint>

#include "engine/core/host.h"

extern "C" {

std::int32_t CLRSTS(std::int32_t*) { return 1; }
std::int32_t KSBUPDT(std::int32_t*) { return 1; }
std::int32_t KSBREMV() { return 1; }
std::int32_t STSMEM(std::int64_t*, std::int64_t*) { return 1; }
std::int32_t SETKESMOSTABILITYFLAG(std::int32_t*) { return 1; }
std::int32_t GOTOLF(std::int32_t*) { return 1; }
std::int32_t SHOWSTATUSWINDOW(std::int32_t*) { return 1; }
std::int32_t DISPLAYSTATUSBAR(std::int32_t*) { return 1; }

}  // extern "C"
