// Command input of the callable engine build: terminal lines come from the caller's
// script through GETCALLINPUT, lines of TAKE files from the files themselves. There is
// no event loop and no dialog; a prompt of more than one pair is written to standard
// output.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/core/command_input.h"
#include "engine/core/host.h"
#include "engine/core/ksmtype.h"
#include "engine/core/output_channels.h"
#include "engine/messages/errmsh.h"

namespace {

// The longest line read in one piece from the script or a command file.
constexpr std::int32_t kReadCapacity = 802;
// Blank answers given to questions after the script ran out before a reader that keeps
// asking (model text without END) is ended with "END".
constexpr std::int32_t kScriptEndBlankAnswers = 8;

void report(KSMTYPE* state, std::int32_t errnum) {
    std::int32_t dummy = 0;
    std::int32_t number = errnum;
    ERRMSH(state->POOLADDR != nullptr ? state->POOLADDR : &dummy, state, &number);
}

bool isBlank(char c) { return c == ' '; }

// Tabs count as blanks.
void blankTabs(char* text, std::int32_t n) {
    char* const end = text + std::max(n, 0);
    for (char* t = text; t < end; ++t) {
        t = static_cast<char*>(std::memchr(t, '\t', static_cast<std::size_t>(end - t)));
        if (t == nullptr) return;
        *t = ' ';
    }
}

// Where the next line comes from.
enum class Source { Script, File };

Source currentSource(const KSMTYPE* state) {
    if (state->CMDINPUT == state->CONSOLECHANNEL || state->CMDINPUT == MEMTAKEINPUT)
        return Source::Script;
    return Source::File;
}

// Outcome of one read: characters in `buffer`, or the end of the last command file.
enum class ReadResult { Line, AnotherInput, InputEnded };

ReadResult readScriptLine(KSMTYPE* state, char* buffer, std::int32_t capacity, std::int32_t& n) {
    n = capacity;
    const std::int32_t delivered = GETCALLINPUT(&state->ENVSLOT, buffer, &n);
    if (delivered != 0) {
        state->SCRIPTENDASKS = 0;
        state->CMDLINEMORE = delivered == 2 ? 1 : 0;
        return ReadResult::Line;
    }
    // The script is used up: the command processor's next request ends the session in
    // order; a question of a running command gets a blank answer.
    const char* answer = "";
    if (state->CMDREQUEST == 1) {
        answer = "QUIT";
        state->SCRIPTENDASKS = 0;
    } else if (++state->SCRIPTENDASKS > kScriptEndBlankAnswers) {
        answer = "END";
    }
    n = static_cast<std::int32_t>(std::strlen(answer));
    std::memcpy(buffer, answer, static_cast<std::size_t>(n));
    return ReadResult::Line;
}

ReadResult readFileLine(KSMTYPE* state, char* buffer, std::int32_t capacity, std::int32_t& n) {
    std::FILE* file = inputStream(state->CMDINPUT);
    char text[kReadCapacity + 1];
    const int room = std::min(capacity, kReadCapacity) + 1;
    if (file != nullptr && std::fgets(text, room, file) != nullptr) {
        n = static_cast<std::int32_t>(std::strlen(text));
        const bool ended = (n > 0 && text[n - 1] == '\n') || std::feof(file) != 0;
        if (n > 0 && text[n - 1] == '\n') --n;
        if (n > 0 && text[n - 1] == '\r') --n;
        std::memcpy(buffer, text, static_cast<std::size_t>(n));
        state->CMDLINEMORE = ended ? 0 : 1;
        return ReadResult::Line;
    }
    if (file != nullptr && std::ferror(file) != 0) report(state, 142);
    if (popCommandFile(state)) return ReadResult::AnotherInput;
    state->CMDLEN = 0;
    state->CMDCURSOR = 0;
    return ReadResult::InputEnded;
}

// Writes the echo of an input line to the screen channel: the prompt goes in front when
// the line does not already start with it.
void echoLine(KSMTYPE* state, const char* prompt, std::int32_t pairs, const char* line,
              std::int32_t length) {
    std::int32_t k = 2;
    while (k <= length && isBlank(line[k - 1])) ++k;
    const char first = k <= length ? line[k - 1] : ' ';
    const bool startsWithPrompt = pairs >= 1 && first == prompt[0] && prompt[1] == ' ';
    char* echo = state->FMTBUF;
    std::int32_t n = 0;
    if (pairs == 1 && !startsWithPrompt) {
        echo[0] = prompt[0];
        echo[1] = prompt[1];
        const std::int32_t take = std::min<std::int32_t>(length, 198);
        std::memcpy(echo + 2, line, static_cast<std::size_t>(take));
        n = 2 + take;
    } else {
        n = std::min<std::int32_t>(length, static_cast<std::int32_t>(sizeof state->FMTBUF) - 1);
        std::memcpy(echo, line, static_cast<std::size_t>(n));
    }
    echo[n] = '\0';
    PUTLINE(state, &state->SCREENCHANNEL, echo, n);
}

}  // namespace

extern "C" {

void GETCMDLINE(KSMTYPE* state, const char* prompt, std::int32_t* pairs, char* line,
                std::int32_t* capacity, std::int32_t* cursor, std::int32_t* length,
                std::int32_t* commentSwitch) {
    const std::int32_t cap = std::max<std::int32_t>(*capacity, 0);
    const std::int32_t promptPairs = pairs != nullptr ? *pairs : 0;
    const std::int32_t comments = commentSwitch != nullptr ? *commentSwitch : 0;

    // The next word on the current line.
    std::int32_t pos = *cursor;
    const std::int32_t len = std::min(*length, cap);
    while (pos >= 1 && pos <= len && !isBlank(line[pos - 1])) ++pos;
    pos = std::max(pos, 1);
    while (pos <= len && isBlank(line[pos - 1])) ++pos;
    if (pos <= len) {
        *cursor = pos;
        if (line[pos - 1] != state->COMMENTCH || comments != 1) return;
    }

    for (;;) {
        if (state->CMDINPUT == state->CONSOLECHANNEL && promptPairs > 1) {
            OUTCHANNEL standardOutput = 0;
            PUTLINE(state, &standardOutput, prompt, 2 * promptPairs);
        }
        std::memset(line, ' ', static_cast<std::size_t>(cap));
        *cursor = 0;
        // A line longer than the line buffer arrives in pieces, none of its characters lost.
        char buffer[kReadCapacity];
        const std::int32_t room = std::min(cap, kReadCapacity);
        std::int32_t n = 0;
        state->CMDLINEMORE = 0;
        const ReadResult result = currentSource(state) == Source::Script
                                      ? readScriptLine(state, buffer, room, n)
                                      : readFileLine(state, buffer, room, n);
        if (result == ReadResult::AnotherInput) continue;
        if (result == ReadResult::InputEnded) {
            *length = 0;
            return;
        }
        n = std::min(n, cap);
        std::memcpy(line, buffer, static_cast<std::size_t>(n));

        blankTabs(line, n);
        const std::int32_t origCap = static_cast<std::int32_t>(sizeof state->CMDLINEORIG) - 1;
        const std::int32_t kept = std::min(n, origCap);
        std::memcpy(state->CMDLINEORIG, line, static_cast<std::size_t>(kept));
        std::memset(state->CMDLINEORIG + kept, ' ', static_cast<std::size_t>(origCap - kept));

        // The blanks at the end of a piece separate it from the next one.
        std::int32_t last = n;
        while (state->CMDLINEMORE == 0 && last > 0 && isBlank(line[last - 1])) --last;
        *length = last;
        if (last == 0) return;

        if (state->CMDLINEMORE > 0 && state->WHOLELINES == 0) {
            std::memset(state->ERRTEXT, ' ', KSM_TEXTLEN);
            std::memcpy(state->ERRTEXT, line, static_cast<std::size_t>(std::min(last, 40)));
            state->ERRTEXT[std::min(last, 40)] = '\0';
            report(state, 3);
            // Its rest is dropped, not run as further commands.
            while (state->CMDLINEMORE > 0) {
                state->CMDLINEMORE = 0;
                std::int32_t dropped = 0;
                const ReadResult rest = currentSource(state) == Source::Script
                                            ? readScriptLine(state, buffer, room, dropped)
                                            : readFileLine(state, buffer, room, dropped);
                if (rest != ReadResult::Line) break;
            }
        }
        if (state->BATCHMODE > 0 || state->OPTIONCOPIES.ECHOIN > 0)
            echoLine(state, prompt, promptPairs, line, last);
        if (comments > 0) {
            for (std::int32_t i = 0; i < last; ++i)
                if (line[i] >= 'a' && line[i] <= 'z') line[i] = static_cast<char>(line[i] - 'a' + 'A');
        }
        std::int32_t first = 1;
        while (first <= last && isBlank(line[first - 1])) ++first;
        *cursor = first;
        if (line[first - 1] == state->COMMENTCH && comments == 1) continue;
        return;
    }
}

// The desktop build's input callbacks; nothing in this build calls them.
std::int32_t EVENTLOOP(char*, std::int32_t*, std::int32_t* typed, std::int32_t* status) {
    if (typed != nullptr) *typed = 0;
    if (status != nullptr) *status = 1;
    return 1;
}
std::int32_t GETRSPC(const char*, std::int32_t*, char*, std::int32_t*, std::int32_t* length) {
    if (length != nullptr) *length = 0;
    return 1;
}
std::int32_t READCL(char* buffer, std::int32_t* length) {
    if (buffer != nullptr) buffer[0] = '\0';
    if (length != nullptr) *length = 0;
    return 1;
}

}  // extern "C"
