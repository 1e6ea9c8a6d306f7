#include "engine/core/hidden_models.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "engine/core/hide_cipher.h"
#include "engine/core/model_release.h"
#include "engine/core/model_text.h"
#include "engine/core/output_channels.h"
#include "engine/messages/errmsh.h"

namespace {

constexpr std::int32_t kHexLineWidth = 80;
constexpr std::int32_t kMinHiddenChars = 64;
constexpr std::size_t kOldFormPasswordMax = 8;
constexpr const char* kPasswordPrompt = "Password? ";
constexpr const char* kVerifyPrompt = "Please reenter password to verify:";
constexpr const char* kKeyVariable = "KESMO64_HIDE_KEY";
// A state block may reach the engine with HIDEKEYLEN never written; a set length carries
// this tag, so that such a word is never taken for a key.
constexpr std::int32_t kKeyLengthTag = 0x4B455900;

void printError(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

void writeLine(KSMTYPE* state, std::string_view text) {
    const std::string line(text);
    PUTLINE(state, &state->CUROUTPUT, line.c_str(), static_cast<std::int32_t>(line.size()));
}

void dropLine(KSMTYPE* state) {
    state->CMDLEN = 0;
    state->CMDCURSOR = 0;
}

// Wipes a secret so that no copy of it lingers in memory the engine keeps.
void wipe(char* text, std::size_t n) {
    volatile char* p = text;
    for (std::size_t i = 0; i < n; ++i) p[i] = ' ';
}

class SecretText {
public:
    SecretText() = default;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText() { clear(); }
    void assign(const char* text, std::size_t n) {
        clear();
        text_.assign(text, n);
    }
    void clear() {
        if (!text_.empty()) wipe(text_.data(), text_.size());
        text_.clear();
    }
    std::string_view view() const { return text_; }
    std::size_t size() const { return text_.size(); }

private:
    std::string text_;
};

// Nothing the user types while a secret is asked for is echoed.
class EchoOff {
public:
    explicit EchoOff(KSMTYPE* state)
        : state_(state), batch_(state->BATCHMODE), echo_(state->OPTIONCOPIES.ECHOIN) {
        state_->BATCHMODE = std::min(batch_, 0);
        state_->OPTIONCOPIES.ECHOIN = 0;
    }
    ~EchoOff() {
        state_->BATCHMODE = batch_;
        state_->OPTIONCOPIES.ECHOIN = echo_;
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    KSMTYPE* state_;
    std::int32_t batch_;
    std::int32_t echo_;
};

// Reads the next line from the current command input with comments and case left alone.
void readInputLine(KSMTYPE* state, const char* prompt, std::int32_t pairs) {
    std::int32_t comments = 0;
    GETCMDLINE(state, prompt, &pairs, state->CMDLINE, &state->LINECAP, &state->CMDCURSOR,
               &state->CMDLEN, &comments);
    state->CMDLEN = std::clamp(state->CMDLEN, 0, KSM_TEXTLEN);
}

// Reads the next line of model text whole: a line longer than the line buffer arrives in
// pieces, joined here, so that no statement is changed by the buffer's size.
std::string readModelLine(KSMTYPE* state, const char* prompt) {
    const std::int32_t joining = state->WHOLELINES;
    state->WHOLELINES = 1;
    readInputLine(state, prompt, 1);
    std::string line(state->CMDLINE, static_cast<std::size_t>(state->CMDLEN));
    while (state->CMDLINEMORE > 0 && state->SCRIPTENDASKS == 0) {
        dropLine(state);
        readInputLine(state, prompt, 1);
        line.append(state->CMDLINE, static_cast<std::size_t>(state->CMDLEN));
    }
    state->WHOLELINES = joining;
    const std::size_t last = line.find_last_not_of(' ');
    line.resize(last == std::string::npos ? 0 : last + 1);
    return line;
}

// An answer taken as typed from the cursor to the end of the line; the rest of the
// command line serves when something follows the command word.
void readSecret(KSMTYPE* state, const char* prompt, SecretText& answer) {
    EchoOff quiet(state);
    readInputLine(state, prompt, static_cast<std::int32_t>((std::strlen(prompt) + 1) / 2));
    answer.clear();
    const std::int32_t from = std::max(state->CMDCURSOR, 1);
    if (state->CMDLEN >= from) {
        answer.assign(state->CMDLINEORIG + from - 1, static_cast<std::size_t>(state->CMDLEN - from + 1));
    }
    // Leave nothing of it in the line buffers that messages and echoes may show.
    wipe(state->CMDLINE, KSM_TEXTLEN);
    wipe(state->CMDLINEORIG, KSM_TEXTLEN);
    dropLine(state);
}

bool paddedEqual(std::string_view answer, const char* stored) {
    char padded[HIDEPWDMAX];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, answer.data(), std::min(answer.size(), sizeof padded));
    unsigned char diff = 0;
    for (std::size_t i = 0; i < sizeof padded; ++i)
        diff |= static_cast<unsigned char>(padded[i] ^ stored[i]);
    wipe(padded, sizeof padded);
    return diff == 0;
}

void storePassword(char* field, std::int32_t* length, std::string_view password) {
    const std::size_t n = std::min<std::size_t>(password.size(), HIDEPWDMAX);
    std::memset(field, ' ', HIDEPWDMAX);
    std::memcpy(field, password.data(), n);
    *length = static_cast<std::int32_t>(n);
}

// A line whose non-blank characters are E, N and D in either case.
bool isEndLine(std::string_view line) {
    constexpr std::string_view kEnd = "END";
    std::size_t n = 0;
    for (char c : line) {
        if (c == ' ') continue;
        if (n == kEnd.size()) return false;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != kEnd[n++]) return false;
    }
    return n == kEnd.size();
}

// Drops a leading line marker (digits and "]", as LOOK and SAVE write them). The blanks
// after it are the line's own: SAVE writes the text straight after the marker, so a saved
// model reads back as it was.
std::string_view withoutMarker(std::string_view line) {
    std::size_t i = line.find_first_not_of(' ');
    if (i == std::string_view::npos) return line;
    const std::size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == digits || i >= line.size() || line[i] != ']') return line;
    return line.substr(i + 1);
}

// The older scrambled form: a running-sum substitution over the codes 33..126 whose state
// carries from line to line; from the second line on, one character of each line (at a
// position set by the line's number and length) is a character of the password.
class OldFormReader {
public:
    std::string unscramble(std::string_view line) {
        std::string plain(line);
        for (char& c : plain) {
            const auto code = static_cast<unsigned char>(c);
            if (code < kLow || code > kHigh) continue;
            const int offset = code - kLow;
            c = static_cast<char>(kLow + (offset - sum_ + kSpan) % kSpan);
            sum_ = (sum_ + offset) % kSpan;
        }
        ++lineNumber_;
        if (lineNumber_ >= 2 && !plain.empty()) {
            const std::size_t at = (7 * lineNumber_) % plain.size();
            if (password_.size() < kOldFormPasswordMax) password_ += plain[at];
            plain.erase(at, 1);
        }
        return plain;
    }
    const std::string& password() const { return password_; }
    ~OldFormReader() {
        if (!password_.empty()) wipe(password_.data(), password_.size());
    }

private:
    static constexpr int kLow = 33, kHigh = 126, kSpan = kHigh - kLow + 1;
    int sum_ = 0;
    std::size_t lineNumber_ = 0;
    std::string password_;
};

// While model text is read from a TAKE file, the file's end is the text's end.
class TakeFloor {
public:
    explicit TakeFloor(KSMTYPE* state) : state_(state), saved_(state->TAKEFLOOR) {
        state->TAKEFLOOR = state->TAKEDEPTH > 0 ? state->TAKEDEPTH : 0;
    }
    TakeFloor(const TakeFloor&) = delete;
    TakeFloor& operator=(const TakeFloor&) = delete;
    ~TakeFloor() { state_->TAKEFLOOR = saved_; }
    bool fileEnded() const { return state_->TAKEFLOOR < 0; }

private:
    KSMTYPE* state_;
    std::int32_t saved_;
};

// Reads and drops lines up to END, so that text meant as model text is never run as
// commands.
void skipToEnd(KSMTYPE* state) {
    const TakeFloor floor(state);
    for (;;) {
        dropLine(state);
        const std::string line = readModelLine(state, state->PROMPTMODEL);
        if (state->SCRIPTENDASKS > 0 || floor.fileEnded()) break;
        if (isEndLine(line)) break;
    }
    dropLine(state);
}

void reportStore(std::int32_t* pool, KSMTYPE* state, StoreStatus s) {
    switch (s) {
    case StoreStatus::Done: return;
    case StoreStatus::TooManyLines: printError(pool, state, 1); return;
    case StoreStatus::TooManyChars: printError(pool, state, 2); return;
    case StoreStatus::NoLineRoom:
    case StoreStatus::NoTextRoom: printError(pool, state, 0); return;
    }
}

// Appends the deciphered text line by line: a CR ends each line.
StoreStatus appendText(std::int32_t* pool, KSMTYPE* state, std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    for (;;) {
        const std::size_t cr = text.find('\r');
        const StoreStatus s = appendModelLine(pool, state, text.substr(0, cr));
        if (s != StoreStatus::Done || cr == std::string_view::npos) return s;
        text.remove_prefix(cr + 1);
    }
}

// The text after the command word, as typed; empty when nothing follows.
std::string_view afterCommandWord(const KSMTYPE* state) {
    const std::int32_t len = std::clamp(state->CMDLEN, 0, KSM_TEXTLEN);
    std::int32_t p = std::max(state->CMDCURSOR, 1);
    while (p <= len && state->CMDLINE[p - 1] != ' ') ++p;
    while (p <= len && state->CMDLINE[p - 1] == ' ') ++p;
    if (p > len) return {};
    return {state->CMDLINEORIG + p - 1, static_cast<std::size_t>(len - p + 1)};
}

void releaseText(std::int32_t* pool, KSMTYPE* state, std::int32_t firstLine) {
    std::int32_t last = state->NUMLINES;
    if (firstLine <= last) DELLINES(pool, state, &firstLine, &last);
}

}  // namespace

std::int32_t hiddenFormOfCommand(const KSMTYPE* state) {
    std::string seven;
    for (std::int32_t p = 1; p <= std::clamp(state->CMDLEN, 0, KSM_TEXTLEN) && seven.size() < 7; ++p) {
        if (state->CMDLINE[p - 1] != ' ') seven += state->CMDLINE[p - 1];
    }
    return seven == "HMODEL:" ? TEXTFORM_OLDHIDDEN : TEXTFORM_HIDDEN;
}

std::string hideOuterKey(const KSMTYPE* state) {
    if ((state->HIDEKEYLEN & ~0xFF) == kKeyLengthTag) {
        const std::int32_t n = state->HIDEKEYLEN & 0xFF;
        if (n >= 1 && n <= HIDEKEYMAX) return std::string(state->HIDEKEY, static_cast<std::size_t>(n));
    }
    if (const char* value = std::getenv(kKeyVariable); value != nullptr && *value != '\0')
        return std::string(value, strnlen(value, HIDEKEYMAX));
    return std::string(hideBuiltinKey());
}

void SETHIDEKEY(KSMTYPE* state, const char* key, std::int32_t* length) {
    const std::int32_t n = std::clamp(*length, 0, HIDEKEYMAX);
    std::memset(state->HIDEKEY, 0, sizeof state->HIDEKEY);
    if (n > 0) std::memcpy(state->HIDEKEY, key, static_cast<std::size_t>(n));
    state->HIDEKEYLEN = n > 0 ? (kKeyLengthTag | n) : 0;
}

void HIDELOAD(std::int32_t* pool, KSMTYPE* state, std::int32_t* firstHidden, std::string& text,
              char* password, std::int32_t* passwordLen, std::int32_t* status) {
    *passwordLen = 0;
    text.clear();
    std::string hex;
    try {
        for (std::int32_t k = std::max(*firstHidden, 1); k <= state->NUMLINES; ++k) {
            for (char c : modelLine(pool, state, k)) {
                if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) hex += c;
            }
        }
    } catch (const std::bad_alloc&) {
        releaseText(pool, state, *firstHidden);
        *status = HIDE_NOMEMORY;
        return;
    }
    releaseText(pool, state, *firstHidden);
    const auto hexLen = static_cast<std::int32_t>(hex.size());
    std::int32_t textLen = 0;
    *status = HIDEDECODE(hex.data(), text, password, &hexLen, &textLen, passwordLen,
                         hideOuterKey(state));
    if (*status != HIDE_DONE) {
        text.clear();
        *passwordLen = 0;
        std::memset(password, ' ', HIDEPWDMAX);
    }
}

void READMODELTEXT(std::int32_t* append, std::int32_t* pool, KSMTYPE* state,
                   std::int32_t* mode, std::int32_t*, std::int64_t*, std::int32_t* oneLine,
                   char* password, std::int32_t* passwordLen) {
    const bool adding = *append != 0;
    const bool single = *oneLine != 0;
    const std::int32_t form = *mode;
    const bool hidden = state->MODELHIDDEN > 0;
    const bool refused = adding && ((form == TEXTFORM_PLAIN && hidden) ||
                                    form == TEXTFORM_OLDHIDDEN ||
                                    (form == TEXTFORM_HIDDEN && state->NUMLINES > 0 && !hidden));
    if (refused) {
        printError(pool, state, 61);
        if (!single) skipToEnd(state);
        dropLine(state);
        return;
    }
    if (!adding || state->NUMLINES <= 0) {
        state->MODELHIDDEN = 0;
        *passwordLen = 0;
    }
    const std::string_view rest = afterCommandWord(state);
    // The command line itself, kept before the reader reads over it.
    const std::string commandLine(state->CMDLINEORIG,
                                  static_cast<std::size_t>(std::clamp(state->CMDLEN, 0, KSM_TEXTLEN)));
    const std::string firstHex(form == TEXTFORM_HIDDEN ? rest : std::string_view{});
    const bool storeCommandLine = form == TEXTFORM_PLAIN && (single || (!adding && !rest.empty()));

    StoreStatus failure = StoreStatus::Done;
    if (!adding || state->NUMLINES <= 0) {
        RLSCOMPANDGEN(pool, state);
        failure = startModelText(pool, state);
    }
    std::int32_t firstNew = state->NUMLINES + 1;
    auto store = [&](std::string_view line) {
        if (failure != StoreStatus::Done) return;
        failure = appendModelLine(pool, state, line);
        reportStore(pool, state, failure);
    };
    if (failure != StoreStatus::Done) reportStore(pool, state, failure);
    if (storeCommandLine) store(commandLine);
    if (!firstHex.empty()) store(firstHex);

    OldFormReader oldForm;
    if (!single) {
        const TakeFloor floor(state);
        for (;;) {
            dropLine(state);
            const std::string line = readModelLine(state, state->PROMPTMODEL);
            // The caller's script or the TAKE file ran out: its text ends here, and the
            // user is told so.
            if (state->SCRIPTENDASKS > 0 || floor.fileEnded()) {
                printError(pool, state, 387);
                break;
            }
            if (isEndLine(line)) {
                if (state->OLDSYNTAX > 0 && !adding) store(line);
                break;
            }
            if (form == TEXTFORM_OLDHIDDEN) {
                store(withoutMarker(oldForm.unscramble(line)));
            } else {
                store(withoutMarker(line));
            }
        }
    }
    dropLine(state);
    trimModelText(pool, state);

    if (form == TEXTFORM_HIDDEN) {
        if (failure != StoreStatus::Done) {
            releaseText(pool, state, firstNew);
            trimModelText(pool, state);
            return;
        }
        std::string text;
        char decoded[HIDEPWDMAX];
        std::int32_t decodedLen = 0;
        std::int32_t status = 0;
        HIDELOAD(pool, state, &firstNew, text, decoded, &decodedLen, &status);
        trimModelText(pool, state);
        if (status != HIDE_DONE) {
            printError(pool, state, status == HIDE_NOMEMORY ? 175 : 137);
        } else if (*passwordLen > 0 &&
                   (decodedLen != *passwordLen ||
                    std::memcmp(decoded, password, static_cast<std::size_t>(decodedLen)) != 0)) {
            printError(pool, state, 101);
        } else {
            const StoreStatus s = appendText(pool, state, text);
            reportStore(pool, state, s);
            trimModelText(pool, state);
            storePassword(password, passwordLen, {decoded, static_cast<std::size_t>(decodedLen)});
            state->MODELHIDDEN = 2;
        }
        wipe(decoded, sizeof decoded);
        if (!text.empty()) wipe(text.data(), text.size());
        return;
    }
    if (form == TEXTFORM_OLDHIDDEN) {
        storePassword(password, passwordLen, oldForm.password());
        state->MODELHIDDEN = 2;
        return;
    }
    state->MODELHIDDEN = 0;
}

bool hiddenTextSavable(std::int32_t* pool, KSMTYPE* state) {
    return modelTextChars(pool, state) >= kMinHiddenChars;
}

void WRITEHIDDEN(std::int32_t* pool, KSMTYPE* state, const char* password,
                 std::int32_t* passwordLen, std::int32_t* status) {
    const std::int32_t chars = modelTextChars(pool, state);
    if (chars < kMinHiddenChars) {
        *status = 2;
        return;
    }
    std::string text;
    std::string hex;
    try {
        text = modelTextWithEnds(pool, state, "\r");
        const std::int64_t room =
            2 * std::int64_t{chars} + 2 * std::int64_t{state->NUMLINES} + 256;
        if (room > INT32_MAX) {
            *status = 1;
            return;
        }
        hex.assign(static_cast<std::size_t>(room), ' ');
        const auto textLen = static_cast<std::int32_t>(text.size());
        auto size = static_cast<std::int32_t>(room);
        const std::int32_t pwdLen = std::clamp(*passwordLen, 0, HIDEPWDMAX);
        const std::int32_t result =
            HIDEENCODE(text.data(), hex.data(), password, &textLen, &size, &pwdLen,
                       hideOuterKey(state));
        wipe(text.data(), text.size());
        if (result != HIDE_DONE) {
            *status = 1;
            return;
        }
        hex.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        if (!text.empty()) wipe(text.data(), text.size());
        *status = 1;
        return;
    }
    // Every hexadecimal line must go out whole, whatever the line width is.
    const std::int32_t width = state->OPTIONCOPIES.LINLEN;
    state->OPTIONCOPIES.LINLEN = std::max(width, kHexLineWidth + 1);
    writeLine(state, " HMODEL2:");
    for (std::size_t at = 0; at < hex.size(); at += kHexLineWidth) {
        std::string line(1, ' ');
        line.append(hex, at, kHexLineWidth);
        writeLine(state, line);
    }
    writeLine(state, " END");
    state->OPTIONCOPIES.LINLEN = width;
    *status = 0;
}

void HIDE(std::int32_t* pool, KSMTYPE* state) {
    SecretText first;
    for (;;) {
        readSecret(state, kPasswordPrompt, first);
        if (first.size() == 0) {
            printError(pool, state, 61);
            return;
        }
        if (first.size() <= static_cast<std::size_t>(HIDEPWDMAX)) break;
        state->ERRINT1 = HIDEPWDMAX;
        printError(pool, state, 110);
        if (!typedAnswers(state)) return;
    }
    if (state->MODELHIDDEN <= 0) {
        SecretText second;
        readSecret(state, kVerifyPrompt, second);
        if (second.size() == 0) return;
        if (second.view() != first.view()) {
            printError(pool, state, 114);
            return;
        }
        storePassword(state->HIDEPWD, &state->HIDEPWDLEN, first.view());
        state->MODELHIDDEN = 2;
        writeLine(state, "");
        writeLine(state, " Model is now hidden.");
        writeLine(state, "");
        return;
    }
    if (!paddedEqual(first.view(), state->HIDEPWD)) {
        printError(pool, state, 112);
        return;
    }
    state->MODELHIDDEN = 0;
    writeLine(state, "");
    writeLine(state, " Model is no longer hidden.");
    writeLine(state, "");
}
