/*
 * Prints the frame around an error message and shows the text of an @WARN. The extern "C" entries
 * at the end wrap the functions of the unnamed namespace, so an exception stops here. Text lines
 * leave through writeLine, and ISAPIBUILD() selects desktop or callable behaviour. Showing the
 * input line also stores its number in state->SRCLINE, which stays set after the call.
 */
#include "engine/messages/error_header.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/messages/message_format.h"

namespace {

constexpr std::string_view kWarnText =
    "KESMO has encountered an @WARN function in the model. Please press the OK button to "
    "continue, or press Cancel to halt the solver.";

// The token buffer marks each line change as NUL, the line number (4 bytes, low byte
// first), NUL.
constexpr char kLineMarker = '\0';

void writeLine(KSMTYPE* state, OUTCHANNEL channel, std::string_view text) {
    // Short text is blank-filled to KSM_TEXTLEN; longer text keeps its full length.
    std::string line(text);
    line.resize(std::max<std::size_t>(line.size(), KSM_TEXTLEN), ' ');
    PUTLINE(state, &channel, line.c_str(), static_cast<std::int32_t>(line.size()));
}

std::int32_t markedLineNumber(const char* buffer, std::int32_t marker) {
    // The four bytes at positions marker-4 .. marker-1, the low byte first.
    std::uint32_t n = 0;
    for (int p = marker - 1; p >= marker - 4; --p)
        n = (n << 8) | static_cast<unsigned char>(buffer[p - 1]);
    return static_cast<std::int32_t>(n);
}

void writeHeader(KSMTYPE* state, OUTCHANNEL* channel, std::int32_t* errnum) {
    const bool callable = ISAPIBUILD() != 0;
    if (!callable && *channel == state->SCREENCHANNEL && state->OPTIONCOPIES.ERRDLG != 0) return;
    writeLine(state, *channel, "");
    if (!callable && state->OUTSUPPRESS > 0) return;
    writeLine(state, *channel, " [Error Code:" + msgfmt::fixedInt(*errnum, 5) + "]");
    writeLine(state, *channel, "");
}

void showErrorLine(KSMTYPE* state, OUTCHANNEL* channel, std::int32_t* position) {
    const std::int32_t pos = *position;
    if (state->MODELHIDDEN > 0 || state->SHOWPARSELINE == 0 || pos <= 0) return;
    const char* buf = state->SYMBUFF;  // buf[i - 1] is position i
    const std::int32_t length = std::clamp(state->BUFFEND, 0, KSM_SYMBUFFLEN);

    std::int32_t b = 1;
    // Searching back from the position meets a marker's closing NUL before its number bytes, which
    // may be NUL too. Without a marker the line starts at 1 and SRCLINE keeps its earlier value.
    for (std::int32_t i = std::min(pos - 1, length); i >= 1; --i) {
        if (buf[i - 1] == kLineMarker) {
            if (i > 4) state->SRCLINE = markedLineNumber(buf, i);
            b = i + 1;
            break;
        }
    }
    std::int32_t e = length;
    if (pos < length) {
        for (std::int32_t i = pos + 1; i <= length; ++i) {
            if (buf[i - 1] == kLineMarker) {
                e = i;
                break;
            }
        }
    }
    // A long line is cut to a window around the position: b = 1, e = 200 and pos = 100 become 75
    // to 125.
    if (e - b > 50) b = std::max(b, pos - 25);
    if (e - b > 50) e = std::min(e, pos + 25);

    std::string line = " " + msgfmt::fixedInt(state->SRCLINE, 6) + "] ";
    for (std::int32_t i = b; i <= e && i - b < 192 && i <= length; ++i) {
        if (buf[i - 1] == kLineMarker) break;
        line += buf[i - 1];
    }
    writeLine(state, *channel, line);

    // The caret line is built apart: the command line may still be in use.
    const std::int32_t column = pos - b + 10;
    // The line prefix takes nine characters, so position b stands in column 10; with b = 75,
    // position 100 gets its caret in column 35.
    writeLine(state, *channel,
              std::string(static_cast<std::size_t>(std::max(0, column - 1)), ' ') + "^");
    std::int32_t srcLine = state->SRCLINE;
    GOTOLF(&srcLine);
}

void showWarning(KSMTYPE* state, const char* text, std::int32_t* start, std::int32_t* count,
                 std::int32_t* cancel) {
    const std::int32_t width = state->OPTIONCOPIES.LINLEN;
    const auto piece = [&](std::int32_t most) {
        const std::int32_t n = std::max(0, std::min(*count, most));
        return std::string(text + std::max(0, *start - 1), static_cast<std::size_t>(n));
    };
    // The callable build shows no dialog here: the text goes to the screen channel and the answer
    // is to continue.
    if (ISAPIBUILD() != 0) {
        *cancel = 0;
        writeLine(state, state->SCREENCHANNEL, "");
        writeLine(state, state->SCREENCHANNEL, piece(width));
        writeLine(state, state->SCREENCHANNEL, "");
        return;
    }
    const std::string message = *count < 1 ? std::string(kWarnText) : piece(width - 1);
    WARN(message.c_str(), cancel);
}

}  // namespace

// Nothing may escape to the engine's callers; a line that cannot be built is lost.
extern "C" {

void ERRHEADER(KSMTYPE* state, OUTCHANNEL* channel, std::int32_t* errnum) {
    try {
        writeHeader(state, channel, errnum);
    } catch (...) {
    }
}

void SHOWERRLINE(KSMTYPE* state, OUTCHANNEL* channel, std::int32_t* position) {
    try {
        showErrorLine(state, channel, position);
    } catch (...) {
    }
}

void ERRHOOK() {}

void DOWARN(KSMTYPE* state, const char* text, std::int32_t* start, std::int32_t* count,
            std::int32_t* cancel) {
    // When the warning cannot be shown, the answer is 0, so the solver is not halted.
    try {
        showWarning(state, text, start, count, cancel);
    } catch (...) {
        *cancel = 0;
    }
}
}
