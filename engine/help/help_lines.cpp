/*
 * Sends one stored help line to a channel, as a blank line or in a fixed-width, blank-padded
 * buffer.
 */
#include "engine/help/help_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/output_channels.h"

namespace {

constexpr std::int32_t kLineBuffer = 800;

}  // namespace

void putHelpLine(KSMTYPE* state, OUTCHANNEL* channel, std::string_view line) {
    if (line.empty()) {
        std::int32_t one = 1;
        PUTBLANKS(state, channel, &one);
        return;
    }
    char buffer[kLineBuffer];
    std::memset(buffer, ' ', sizeof buffer);
    // Leaves room for the leading blank, so 799 characters at most are copied.
    const std::size_t n = std::min(line.size(), sizeof buffer - 1);
    std::memcpy(buffer + 1, line.data(), n);
    PUTLINE(state, channel, buffer, kLineBuffer);
}
