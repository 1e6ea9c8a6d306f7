// The desktop build's console: the screen and the console are the host's command window
// (TEXTOUTF, with a MORE pause every page), command lines come from its event loop.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/command_input.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/messages/errmsh.h"

namespace {
constexpr OUTCHANNEL kNotScreen = 13;  // a screen channel of 13 never takes the screen rule
constexpr std::int32_t kErrOverlength = 3;
constexpr std::int32_t kErrTakeRead = 142;
constexpr std::int32_t kErrWrite = 195;
constexpr std::int32_t kEchoMax = 198;
constexpr std::int32_t kReadClLen = 808;

// A write failure is reported through ERRMSH, whose copy for a diverted output may fail on
// the same stream again; one report at a time.
thread_local bool reportingWriteFailure = false;

// The text as a line goes out: cut at its first NUL and at the line width, trailing
// blanks dropped.
std::string outputLine(const KSMTYPE* state, const char* text, std::int32_t len) {
    std::int32_t width = state->OPTIONCOPIES.LINLEN;
    if (width < 1 || width > len) width = len;
    if (width < 1 || text == nullptr) return {};
    const std::size_t n = strnlen(text, static_cast<std::size_t>(width));
    std::size_t end = n;
    while (end > 0 && text[end - 1] == ' ') --end;
    return std::string(text, end);
}

void textOut(const std::string& line, std::int32_t lineEnd, std::int32_t writeThrough) {
    std::int32_t count = 1;
    TEXTOUTF(line.c_str(), &count, &lineEnd, &writeThrough);
}

void reportWriteFailure(KSMTYPE* state) {
    if (reportingWriteFailure) return;
    reportingWriteFailure = true;
    std::int32_t err = kErrWrite;
    ERRMSH(nullptr, state, &err);
    reportingWriteFailure = false;
}

void morePause(KSMTYPE* state) {
    const std::int32_t page = state->OPTIONCOPIES.LENPAG;
    if (page > 0 && state->MORECOUNT >= page && state->SCREENCHANNEL == state->CUROUTPUT &&
        state->BATCHMODE <= 0) {
        PRINTB();
        MORE();
        state->MORECOUNT = 0;
    }
}

// One text to a channel; `lineEnd` ends the line (and lets the screen page).
void writeChannel(KSMTYPE* state, OUTCHANNEL channel, const std::string& line,
                  std::int32_t lineEnd) {
    // A screen channel that is a stream (DVRTOUT) is a log of everything: its lines go to
    // the file.
    if (channel == state->SCREENCHANNEL && state->SCREENCHANNEL != kNotScreen &&
        channelStream(channel) == nullptr) {
        if (lineEnd != 0) morePause(state);
        ++state->MORECOUNT;
        textOut(line, lineEnd, 0);
        return;
    }
    if (channel == static_cast<OUTCHANNEL>(static_cast<std::int64_t>(state->CONSOLECHANNEL))) {
        textOut(line, 0, 1);
        return;
    }
    std::FILE* f = channelStream(channel);
    if (f == nullptr) {
        // A code that names no stream (13 among them): the command window, never a write
        // through an address that is not a stream.
        textOut(line, lineEnd, 1);
        return;
    }
    bool ok = std::fputs(line.c_str(), f) >= 0;
    if (ok && lineEnd != 0) ok = std::fputc('\n', f) != EOF;
    if (!ok) reportWriteFailure(state);
}

void blankFill(char* line, std::int32_t n) {
    if (n > 0) std::memset(line, ' ', static_cast<std::size_t>(n));
}

void setErrText(KSMTYPE* state, const char* text, std::int32_t n) {
    std::memset(state->ERRTEXT, ' ', KSM_TEXTLEN);
    state->ERRTEXT[KSM_TEXTLEN] = '\0';
    std::memcpy(state->ERRTEXT, text, static_cast<std::size_t>(std::min(n, KSM_TEXTLEN)));
}

bool onlyBlankish(const char* text, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\0' && c != '\r' && c != '\n') return false;
    }
    return true;
}

// Step 1 of a read: the cursor onto the next word of the line. True when it stands on one
// and no new line is needed.
bool nextWord(const KSMTYPE* state, const char* line, std::int32_t* cursor, std::int32_t length,
              std::int32_t commentSwitch) {
    std::int32_t i = *cursor;
    while (i >= 1 && i <= length && line[i - 1] != ' ') ++i;
    if (i < 1) i = 1;
    while (i <= length && line[i - 1] == ' ') ++i;
    if (i > length) return false;
    *cursor = i;
    return !(line[i - 1] == state->COMMENTCH && commentSwitch == 1);
}

void showPrompt(const std::string& prompt, std::int32_t pairs) {
    if (prompt.empty()) return;
    if (pairs > 1) {
        textOut(prompt, 1, 1);
        return;
    }
    // Only on an empty last line of the command window, so a prompt is never shown twice.
    char last[kReadClLen + 1];
    std::memset(last, ' ', sizeof last);
    std::int32_t lastLen = kReadClLen;
    READCL(last, &lastLen);
    lastLen = std::clamp(lastLen, 0, kReadClLen);
    if (onlyBlankish(last, lastLen)) textOut(prompt, 0, 1);
}

// The typed line may still carry the prompt in front: drop it with one blank after it.
void stripTypedPrompt(char* line, std::int32_t* length, char promptFirst) {
    std::int32_t i = 0;
    while (i < *length && line[i] == ' ') ++i;
    if (i >= *length || line[i] != promptFirst) return;
    std::int32_t cut = i + 1;
    if (cut < *length && line[cut] == ' ') ++cut;
    std::memmove(line, line + cut, static_cast<std::size_t>(*length - cut));
    blankFill(line + (*length - cut), cut);
    *length -= cut;
}

enum class ReadResult { Line, Quit, InputEnded, NextInput };

// Step 3 from a TAKE file: one line of at most `capacity` characters.
ReadResult readTakeLine(KSMTYPE* state, char* line, std::int32_t capacity, std::int32_t* length) {
    std::FILE* f = inputStream(state->CMDINPUT);
    std::string buf(static_cast<std::size_t>(capacity) + 1, '\0');
    const bool got = f != nullptr && std::fgets(buf.data(), capacity + 1, f) != nullptr;
    if (!got) {
        if (f != nullptr && std::ferror(f)) {
            std::int32_t err = kErrTakeRead;
            ERRMSH(nullptr, state, &err);
        }
        if (popCommandFile(state)) return ReadResult::NextInput;
        return ReadResult::InputEnded;
    }
    std::int32_t n = static_cast<std::int32_t>(std::strlen(buf.c_str()));
    std::memcpy(line, buf.data(), static_cast<std::size_t>(n));
    // A line longer than the capacity goes on in the next read, nothing of it lost.
    state->CMDLINEMORE = n > 0 && line[n - 1] != '\n' && std::feof(f) == 0 ? 1 : 0;
    if (n > 0 && line[n - 1] == '\n') line[--n] = ' ';
    if (n > 0 && line[n - 1] == '\r') line[--n] = ' ';
    *length = n;
    return ReadResult::Line;
}
}  // namespace

extern "C" {

void PUTLINE(KSMTYPE* state, OUTCHANNEL* channel, const char* text, std::int32_t len) {
    if (state->OUTSUPPRESS > 0) return;
    writeChannel(state, *channel, outputLine(state, text, len), 1);
}

void PUTTEXT(KSMTYPE* state, OUTCHANNEL* channel, const char* text, std::int32_t len,
             std::int32_t* newline) {
    if (state->OUTSUPPRESS > 0) return;
    writeChannel(state, *channel, outputLine(state, text, len), *newline != 0 ? 1 : 0);
}

void GETCMDLINE(KSMTYPE* state, const char* prompt, std::int32_t* pairs, char* line,
                std::int32_t* capacity, std::int32_t* cursor, std::int32_t* length,
                std::int32_t* commentSwitch) {
    if (nextWord(state, line, cursor, *length, *commentSwitch)) return;

    const std::int32_t cap = std::max(*capacity, 0);
    const std::int32_t promptLen = std::max(2 * *pairs, 0);
    const std::string promptText(prompt, strnlen(prompt, static_cast<std::size_t>(promptLen)));
    for (;;) {
        // Prompt.
        bool fromDialog = false;
        std::int32_t n = 0;
        if (state->CMDINPUT == state->CONSOLECHANNEL && state->CMDINPUT == 0) {
            PRINTB();
            if ((state->DIALOGPROMPT & 1) != 0 && (state->STABILITY & 1) == 0) {
                blankFill(line, cap);
                std::int32_t pl = static_cast<std::int32_t>(promptText.size());
                std::int32_t answerCap = std::min(cap, KSM_TEXTLEN);
                GETRSPC(promptText.c_str(), &pl, line, &answerCap, &n);
                n = std::clamp(n, 0, answerCap);
                *cursor = 0;
                fromDialog = true;
            } else {
                showPrompt(promptText, *pairs);
            }
        }
        // Read.
        state->CMDLINEMORE = 0;
        if (!fromDialog) {
            blankFill(line, cap);
            *cursor = 0;
            if (state->CMDINPUT == state->CONSOLECHANNEL || state->CMDINPUT == MEMTAKEINPUT) {
                std::int32_t room = cap, status = 0;
                EVENTLOOP(line, &room, &n, &status);
                n = std::clamp(n, 0, cap);
                if ((status & 1) != 0) {
                    blankFill(line, cap);
                    std::memcpy(line, "QUIT", static_cast<std::size_t>(std::min(cap, 4)));
                    *length = std::min(cap, 4);
                    *cursor = 1;
                    return;
                }
                if (*pairs <= 1 && !promptText.empty()) stripTypedPrompt(line, &n, promptText[0]);
            } else {
                const ReadResult r = readTakeLine(state, line, cap, &n);
                if (r == ReadResult::NextInput) continue;
                if (r == ReadResult::InputEnded) {
                    *length = 0;
                    *cursor = 0;
                    state->CMDLEN = 0;
                    state->CMDCURSOR = 0;
                    return;
                }
            }
        }
        // Tabs, and the line as typed.
        const std::int32_t keep = std::min(n, KSM_TEXTLEN);
        std::memset(state->CMDLINEORIG, ' ', KSM_TEXTLEN);
        for (std::int32_t i = 0; i < n; ++i) {
            if (line[i] == '\t') line[i] = ' ';
            if (i < keep) state->CMDLINEORIG[i] = line[i];
        }
        // Length.
        *cursor = 0;
        // The blanks at the end of a piece separate it from the next one.
        while (state->CMDLINEMORE == 0 && n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\0')) --n;
        *length = n;
        if (n == 0) return;
        if (state->CMDLINEMORE > 0 ? state->WHOLELINES == 0 : n >= state->LINECAP - 1) {
            setErrText(state, line, 40);
            std::int32_t err = kErrOverlength;
            ERRMSH(nullptr, state, &err);
            // The rest of a command line is dropped, not run as further commands.
            std::string rest(static_cast<std::size_t>(cap), ' ');
            std::int32_t dropped = 0;
            while (state->CMDLINEMORE > 0 && state->WHOLELINES == 0) {
                state->CMDLINEMORE = 0;
                if (readTakeLine(state, rest.data(), cap, &dropped) != ReadResult::Line) break;
            }
        }
        // Echo.
        if (state->BATCHMODE > 0 || state->OPTIONCOPIES.ECHOIN > 0) {
            std::string echo;
            std::int32_t p = 2;
            while (p <= n && line[p - 1] == ' ') ++p;
            const char first = p <= n ? line[p - 1] : ' ';
            const std::string head = promptText.size() >= 2 ? promptText.substr(0, 2)
                                                            : (promptText + "  ").substr(0, 2);
            if (*pairs == 1 && !(first == head[0] && head[1] == ' ')) {
                echo = head + std::string(line, static_cast<std::size_t>(std::min(n, kEchoMax)));
            } else {
                echo.assign(line, static_cast<std::size_t>(n));
            }
            const std::size_t fit = std::min(echo.size(), sizeof(state->FMTBUF) - 1);
            std::memcpy(state->FMTBUF, echo.data(), fit);
            state->FMTBUF[fit] = '\0';
            PUTLINE(state, &state->SCREENCHANNEL, state->FMTBUF, static_cast<std::int32_t>(fit));
        }
        // Upper case.
        if (*commentSwitch > 0)
            for (std::int32_t i = 0; i < n; ++i)
                if (line[i] >= 'a' && line[i] <= 'z') line[i] = static_cast<char>(line[i] - 'a' + 'A');
        // First word; a comment line is skipped.
        std::int32_t i = 1;
        while (i <= n && line[i - 1] == ' ') ++i;
        *cursor = i;
        if (line[i - 1] == state->COMMENTCH && *commentSwitch == 1) continue;
        return;
    }
}

std::int32_t ISAPIBUILD() { return 0; }

}  // extern "C"
