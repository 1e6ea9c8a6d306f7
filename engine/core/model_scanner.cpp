/*
 * Turns model characters into symbols, each matched against a caller's ordered list of tokens.
 * fillBuffer moves the unread rest of SYMBUFF to the front behind a line mark and tops it up from
 * the reader. Scanning then advances BUFFPTR, the 1-based place of the last consumed character,
 * and takes SRCLINE from the marks it passes. scanNext tries scanQuick and falls back to scan for
 * refills, tracing or a cut mark; GETSYM goes straight to scan. The earliest matching token of the
 * list wins, found through a TokenDispatch or by walking; without a match, BUFFPTR and SRCLINE go
 * back before the symbol.
 */
#include "engine/core/model_scanner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/model_char_reader.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/text_numbers.h"

namespace {

// GETKX2 and SKIPTOBLANK take a blank as "no comment character". The reader is given "!" while it
// fills the buffer, so the later passes over the buffer need no comment rule.
constexpr char kNoComment = ' ';
constexpr char kReaderComment = '!';
// From this level on the quick paths are switched off, so that the slower calls run and their
// trace lines appear. The next constant adds buffer dumps and single characters.
constexpr std::int32_t kTraceSymbols = 4;
constexpr std::int32_t kTraceCharacters = 6;

// Changes ASCII letters alone and leaves other bytes as they are, whatever the locale; being
// constexpr, it can also build the table below.
constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Each byte's name character upper-cased: a letter, digit or "_"; 0 for any other byte.
constexpr std::array<char, 256> kNameChars = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const char u = upper(static_cast<char>(c));
        if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_') t[static_cast<std::size_t>(c)] = u;
    }
    return t;
}();

std::string num(std::int64_t v) {
    char b[32];
    std::snprintf(b, sizeof b, "%12lld", static_cast<long long>(v));
    return b;
}

std::string real(double v) {
    char b[40];
    std::snprintf(b, sizeof b, " %.16g", v);
    return b;
}

void putTrace(KSMTYPE* state, OUTCHANNEL* channel, const std::string& line) {
    PUTLINE(state, channel, line.data(), static_cast<std::int32_t>(line.size()));
}
void screenTrace(KSMTYPE* state, const std::string& line) {
    putTrace(state, &state->SCREENCHANNEL, line);
}
void outputTrace(KSMTYPE* state, const std::string& line) {
    putTrace(state, &state->CUROUTPUT, line);
}

// A buffer byte as the traces show it: markers' NULs as "o", other controls as "?".
char shown(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b == 0 ? 'o' : (b < 32 || b > 127) ? '?' : c;
}

// Reads four bytes, lowest first: 2C 01 00 00 (hex) gives 1 * 256 + 44 = 300. The cast to unsigned
// char keeps bytes above 127 from being sign-extended into the higher ones.
std::int32_t readLineNumber(const char* bytes) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
    return static_cast<std::int32_t>(v);
}

void writeLineMark(char* at, std::int32_t line) {
    const auto v = static_cast<std::uint32_t>(line);
    at[0] = '\0';
    for (int i = 0; i < 4; ++i) at[1 + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    at[5] = '\0';
}

// A BUFFCAP too small to hold a mark, the 8 bytes fillBuffer keeps free and some text is ignored
// in favour of the full size. A larger one counts up to KSM_SYMBUFFLEN, the limit of the physical
// buffer.
std::int32_t bufferCap(const KSMTYPE* state) {
    return state->BUFFCAP > LINEMARKLEN + 9 ? std::min(state->BUFFCAP, KSM_SYMBUFFLEN)
                                            : KSM_SYMBUFFLEN;
}

std::int32_t textCap(const KSMTYPE* state) {
    return state->LINECAP > 0 ? std::min(state->LINECAP, KSM_TEXTLEN) : KSM_TEXTLEN;
}

// Whether the reader may still deliver characters.
bool moreToRead(const KSMTYPE* state, std::int32_t modptr, std::int32_t end) {
    // Characters can come from three places: the rest of the text up to end, an open input unit,
    // or what was pushed back. Reading is over when none of them has anything left.
    return modptr <= end || state->FILEUNITS.UNITCUR != 0 || state->PUSHCNT > 0;
}

void fillBuffer(std::int32_t* pool, KSMTYPE* state, ModelTextRef& text, std::int32_t* modptr,
                std::int32_t end, std::int32_t* status) {
    *status = READER_OK;
    char* buf = state->SYMBUFF;
    // BUFFPTR counts consumed characters, so as a 0-based index it is the first unread one. The
    // clamp covers a pointer past the end, as nextNonBlank leaves it when the buffer runs out;
    // nothing is unread then.
    const std::int32_t from = std::clamp(state->BUFFPTR, 0, std::max(state->BUFFEND, 0));
    const std::int32_t unread = std::max(state->BUFFEND - from, 0);
    // Source and target can overlap, hence memmove. It must come before the mark is written: with
    // BUFFPTR at 2, the mark would otherwise overwrite unread characters at the front of the
    // buffer.
    std::memmove(buf + LINEMARKLEN, buf + from, static_cast<std::size_t>(unread));
    // The mark that gave the unread text its line number may already be consumed and gone. The new
    // one carries SRCLINE, so the first read after the refill passes it and finds the same line
    // again.
    writeLineMark(buf, state->SRCLINE);
    state->BUFFPTR = 0;
    state->BUFFEND = LINEMARKLEN + unread;

    const std::int32_t cap = bufferCap(state);
    auto take = [&](char& c, std::int32_t& more) {
        std::int32_t endFlag = 0;
        readModelChar(pool, state, kReaderComment, text, modptr, end, &more, &c, &endFlag,
                      status);
        return *status == READER_OK && endFlag == 0;
    };
    // No new item is begun in the last 8 bytes below the cap. With a cap of 200, filling stops at
    // 192, and the spare bytes take the rest of a push-back sequence that started just before.
    while (state->BUFFEND < cap - 8) {
        // Plain runs of the text at once; the reader's rules one character at a time.
        state->BUFFEND += readPlainChars(pool, state, kReaderComment, text, modptr, end,
                                         buf + state->BUFFEND, cap - 8 - state->BUFFEND);
        if (state->BUFFEND >= cap - 8) break;
        char c = ' ';
        std::int32_t more = 0;
        // A reader error or the end flag stops the filling before c is stored, so the buffer holds
        // delivered characters only.
        if (!take(c, more)) break;
        buf[state->BUFFEND++] = c;
        // A push-back sequence stays whole; only a buffer that is physically full leaves
        // the rest of it with the reader for the next refill.
        while (more > 0 && state->BUFFEND < KSM_SYMBUFFLEN) {
            if (!take(c, more)) break;
            buf[state->BUFFEND++] = c;
        }
        if (*status != READER_OK) break;
    }

    if (state->TRACELEVEL >= kTraceCharacters) {
        screenTrace(state, "");
        screenTrace(state, " LEAVING FILBUF:");
        for (std::int32_t i = 0; i < state->BUFFEND; i += 80) {
            std::string line = "   ";
            for (std::int32_t j = i; j < std::min(i + 80, state->BUFFEND); ++j) line += shown(buf[j]);
            screenTrace(state, line);
        }
    }
}

}  // namespace

bool scannerWouldRefill(const KSMTYPE* state, std::int32_t modptr, std::int32_t end) {
    // A refill is due when few characters are left, not when none are, so that a symbol is
    // unlikely to be split by the buffer's end. When no source can deliver more, the remaining
    // characters are read as they are.
    return state->BUFFEND - state->BUFFPTR <= SCANNER_REFILLAT && moreToRead(state, modptr, end);
}

bool scannerReadNumber(KSMTYPE* state, std::int32_t start, double* value) {
    // start is the 1-based place of the first character, and a read begins after the position
    // given, hence start - 1. Working on a local position leaves BUFFPTR where it was when no
    // number is read. A number reported as NUM_CUT is refused here, although class "!1" accepts
    // it.
    std::int32_t pos = start - 1;
    std::int32_t flag = NUM_NONE;
    TXT2NM(state, state->SYMBUFF, &pos, &state->BUFFEND, &flag, value);
    if (flag != NUM_READ) return false;
    state->BUFFPTR = pos;
    return true;
}

namespace {

// Refills the buffer when little is left and more can come; false on a reader error.
bool refillIfLow(std::int32_t* pool, KSMTYPE* state, ModelTextRef& text, std::int32_t* modptr,
                 std::int32_t end, std::int32_t* status, bool* filled) {
    *filled = false;
    if (!scannerWouldRefill(state, *modptr, end)) return true;
    fillBuffer(pool, state, text, modptr, end, status);
    *filled = true;
    return *status <= READER_OK;
}

// Returns the next character that is neither blank nor part of a line mark, with BUFFPTR on it.
// Since blanks are skipped, a returned blank can only mean that the buffer ran out or ends in a
// cut mark. Both branches have to give the same result.
char nextNonBlank(KSMTYPE* state) {
    if (state->TRACELEVEL < kTraceCharacters) {
        // GETKX2 without a comment character and untraced, read here: it runs per symbol.
        const char* buf = state->SYMBUFF;
        const std::int32_t e = state->BUFFEND;
        std::int32_t p = std::min(std::max(state->BUFFPTR, 0), std::max(e, 0));
        for (;;) {
            if (++p > e) break;
            const char x = buf[p - 1];
            if (x == ' ') continue;
            if (x == '\0') {
                // The mark is not completely in the buffer. BUFFPTR stops before it, so that the
                // next refill keeps its first bytes and adds the rest.
                if (p + LINEMARKLEN - 1 > e) {
                    state->BUFFPTR = p - 1;
                    return ' ';
                }
                // p is the 1-based place of the opening NUL, so buf + p is the byte after it,
                // where the number begins. The jump lands on the mark's last byte, and the loop's
                // increment steps past it.
                state->SRCLINE = readLineNumber(buf + p);
                p += LINEMARKLEN - 1;
                continue;
            }
            state->BUFFPTR = p;
            return x;
        }
        state->BUFFPTR = p;
        return ' ';
    }
    char comment = kNoComment;
    char c = ' ';
    std::int32_t spare = 0;
    GETKX2(state, &comment, state->SYMBUFF, &state->BUFFPTR, &state->BUFFEND, &spare, &c);
    return c;
}

// The text rule of classes "!3" and "!4"; BUFFPTR stands before the symbol.
bool readText(KSMTYPE* state, bool quotedOnly, std::string& out) {
    const char* buf = state->SYMBUFF;
    const char first = nextNonBlank(state);
    if (first == ' ') return false;
    const std::int32_t e = state->BUFFEND;
    const std::int32_t at = state->BUFFPTR;
    // from is the first character of the text itself, one past an opening quote. Places are
    // 1-based throughout, so character p is buf[p - 1].
    std::int32_t p = at + (first == '\'' || first == '"' ? 1 : 0);
    const std::int32_t from = p;
    if (first == '\'' || first == '"') {
        while (p <= e && buf[p - 1] != first) {
            if (buf[p - 1] == '\0') return false;  // a text never spans lines
            ++p;
        }
        if (p > e) return false;
        if (p - from > textCap(state)) return false;
        // For 'AB' with the opening quote at place 5, from is 6 and p stops on the closing quote
        // at 8, which gives a length of 2. BUFFPTR becomes 8, so the quote is consumed. An empty
        // pair of quotes gives an empty text and still counts as a match.
        out.assign(buf + from - 1, static_cast<std::size_t>(p - from));
        state->BUFFPTR = p;
        return true;
    }
    if (quotedOnly) return false;
    // An unquoted text runs up to a closing parenthesis, semicolon or comma, so blanks inside it
    // are kept. Reaching a line mark or the buffer's end before one of these makes the read fail.
    while (p <= e && buf[p - 1] != ')' && buf[p - 1] != ';' && buf[p - 1] != ',') {
        if (buf[p - 1] == '\0') return false;
        ++p;
    }
    if (p > e) return false;
    std::int32_t last = p - 1;
    while (last >= from && buf[last - 1] == ' ') --last;
    // For "AB", two blanks and a parenthesis at places 5 to 9, last moves back from 8 to 6 and the
    // length is 2. BUFFPTR becomes 8, so the parenthesis is the next character read.
    const std::int32_t n = last - from + 1;
    if (n < 1 || n > textCap(state)) return false;
    out.assign(buf + from - 1, static_cast<std::size_t>(n));
    state->BUFFPTR = p - 1;  // the terminator is given back
    return true;
}

// A literal token text, blanks in it requiring a separator in the input.
bool matchLiteral(KSMTYPE* state, std::string_view token) {
    for (char t : token) {
        const std::int32_t before = state->BUFFPTR;
        const char c = nextNonBlank(state);
        if (t == ' ') {
            // The next character stands directly after the previous one, so nothing separates
            // them. With BUFFPTR at 7, a character at 8 fails here. One at 9 passes, and the step
            // back to 8 lets the next character of the token read it again. Running out of buffer
            // counts as a separator too.
            if (c != ' ' && state->BUFFPTR == before + 1) return false;
            state->BUFFPTR -= 1;
            continue;
        }
        if (state->TRACELEVEL >= kTraceSymbols)
            outputTrace(state, std::string(" COMPARE: ") + t + ":" + upper(c));
        if (upper(c) != t) return false;
    }
    return true;
}

// The first character of these tokens says nothing about the symbol they match: an empty token
// matches anything, a leading blank stands for a gap, and a class covers many characters. A filter
// on first characters must let them through.
bool alwaysTried(std::string_view token) {
    return token.empty() || token[0] == ' ' ||
           (token.size() == 2 && token[0] == '!' && token[1] >= '1' && token[1] <= '5');
}

// Whether a token may match a symbol whose first character (upper case) is `first`.
bool mayBegin(std::string_view token, char first) {
    return alwaysTried(token) || token[0] == first;
}

std::string_view storedToken(const char* tokenText, const std::int32_t* tokenStart,
                             std::int32_t k) {
    // Token numbers and starts are 1-based, and a token ends where the next begins, so the table
    // needs one start more than there are tokens. Starts of 1 and 3 give token 1 the first two
    // characters. The view points into tokenText, which has to outlive it.
    const std::int32_t a = tokenStart[k - 1];
    const std::int32_t b = tokenStart[k];
    return std::string_view(tokenText + (a - 1), static_cast<std::size_t>(std::max(b - a, 0)));
}

// The characters a literal token is compared with, read once per symbol: each the next
// non-blank character of the buffer upper-cased, line markers passed, with where it stands
// and the source line it lies on.
class Squeezed {
public:
    // The first character is already known, so the count starts at 1. The state block is only read
    // here: looking ahead moves neither BUFFPTR nor SRCLINE until a match sets them.
    Squeezed(const KSMTYPE* state, std::int32_t start, std::int32_t line, char first)
        : buf_(state->SYMBUFF), end_(state->BUFFEND), at_(start), line_(line) {
        chars_[0] = first;
        pos_[0] = start;
        lines_[0] = line;
    }
    // Whether the buffer gives at least `len` characters (len <= kCap).
    bool reach(std::int32_t len) {
        // Characters are fetched on demand and kept, so several tokens compared with the same
        // symbol share one pass over the buffer.
        while (n_ < len)
            if (!more()) return false;
        return true;
    }
    const char* chars() const { return chars_.data(); }
    std::int32_t position(std::int32_t i) const { return pos_[static_cast<std::size_t>(i)]; }
    std::int32_t line(std::int32_t i) const { return lines_[static_cast<std::size_t>(i)]; }
    static constexpr std::int32_t kCap = TokenDispatch::kMaxLiteral + 1;

private:
    bool more() {
        if (ended_ || n_ >= kCap) return false;
        std::int32_t p = at_;
        for (;;) {
            if (++p > end_) break;
            const char x = buf_[p - 1];
            if (x == ' ') continue;
            if (x == '\0') {
                // A mark cut by the buffer's end stops the look-ahead, just as it stops
                // nextNonBlank.
                if (p + LINEMARKLEN - 1 > end_) break;
                line_ = readLineNumber(buf_ + p);
                p += LINEMARKLEN - 1;
                continue;
            }
            const auto i = static_cast<std::size_t>(n_++);
            chars_[i] = upper(x);
            pos_[i] = p;
            lines_[i] = line_;
            at_ = p;
            return true;
        }
        // Remembering the end keeps later, longer tokens from searching the rest of the buffer
        // again.
        ended_ = true;
        return false;
    }

    const char* buf_;
    std::int32_t end_;
    std::int32_t at_;
    std::int32_t line_;
    std::int32_t n_ = 1;
    bool ended_ = false;
    // Written before they are read: left uninitialised, as one is made per symbol.
    std::array<char, kCap> chars_;
    std::array<std::int32_t, kCap> pos_;
    std::array<std::int32_t, kCap> lines_;
};

bool blankFree(std::string_view token) {
    for (char c : token)
        if (c == ' ') return false;
    return true;
}

bool isClass(std::string_view token) {
    return token.size() == 2 && token[0] == '!' && token[1] >= '1' && token[1] <= '5';
}

// A literal without blanks compared with the squeezed symbol; on a match BUFFPTR and
// SRCLINE stand as the character-by-character comparison leaves them.
bool squeezedMatch(KSMTYPE* state, Squeezed& sq, std::string_view token) {
    const auto len = static_cast<std::int32_t>(token.size());
    if (len == 0 || !sq.reach(len) || std::memcmp(sq.chars(), token.data(), token.size()) != 0)
        return false;
    // The last character matched becomes the last one consumed. "E N D" with its letters at places
    // 4, 6 and 8 matches the token END and leaves BUFFPTR at 8, since blanks between the letters
    // do not count.
    state->BUFFPTR = sq.position(len - 1);
    state->SRCLINE = sq.line(len - 1);
    return true;
}

// Whether a class may match a symbol that begins with raw character `c` (upper case
// `first`); a class that cannot is not tried, as its try would fail without an effect. It
// runs for every class of every list read, so it is always inlined.
[[gnu::always_inline]] inline bool classMayBegin(const KSMTYPE* state, char kind, char c, char first,
                                                 bool numbersOk) {
    const bool digit = c >= '0' && c <= '9';
    switch (kind) {
    // A sign does not begin a number here; "-5" has to be read as a token for the minus and then a
    // number.
    case '1': return numbersOk && (digit || c == '.');
    case '5': return digit;
    case '4': return c == '\'' || c == '"';
    case '2': {
        const char comment = state->COMMENTCH != '\0' ? state->COMMENTCH : '!';
        // The comment character is let through because quickName leaves a symbol that begins with
        // it to ENKODE. Leaving it out would skip that call.
        return (first >= 'A' && first <= 'Z') || first == '_' ||
               (state->DIGITNAMES == 1 && digit) || c == comment;
    }
    default: return true;
    }
}

// A name read straight from the buffer when its first character stands at `start`, as
// ENKODE reads it; false when ENKODE must read it (a comment character first).
// `name` is written only when a name is read.
bool quickName(KSMTYPE* state, std::int32_t start, char* name, std::int32_t* len) {
    const char* buf = state->SYMBUFF;
    const char c = buf[start - 1];
    const char comment = state->COMMENTCH != '\0' ? state->COMMENTCH : '!';
    if (c == comment) return false;
    *len = 0;
    const char first = upper(c);
    const bool digit = first >= '0' && first <= '9';
    if (!((first >= 'A' && first <= 'Z') || first == '_' || (state->DIGITNAMES == 1 && digit))) {
        // True with a length of 0 means "read, but not a name": the caller takes it as a failed
        // try and does not ask ENKODE. BUFFPTR goes back before the symbol.
        state->BUFFPTR = start - 1;
        return true;
    }
    std::memset(name, ' ', NAMEWIDTH);
    std::int32_t n = 0;
    name[n++] = first;
    std::int32_t pos = start;
    const std::int32_t end = state->BUFFEND;
    // A blank or a line mark maps to 0 in kNameChars and ends the name, so unlike a literal a name
    // cannot contain blanks. The name also ends at NAMEWIDTH characters, and those beyond stay in
    // the buffer unread.
    while (n < NAMEWIDTH && pos < end) {
        const char x = kNameChars[static_cast<unsigned char>(buf[pos])];
        if (x == '\0') break;
        name[n++] = x;
        ++pos;
    }
    *len = n;
    state->BUFFPTR = pos;
    return true;
}

// One try of token `k` from BUFFPTR; writes the outputs of its class on success.
bool tryToken(std::int32_t* pool, KSMTYPE* state, std::string_view token, bool numbersOk,
              const SymbolOut& out) {
    if (token.size() == 2 && token[0] == '!') {
        switch (token[1]) {
        case '1': {
            if (!numbersOk) return false;
            std::int32_t flag = NUM_NONE;
            double v = 0.0;
            TXT2NM(state, state->SYMBUFF, &state->BUFFPTR, &state->BUFFEND, &flag, &v);
            if (state->TRACELEVEL >= kTraceSymbols)
                outputTrace(state, " BACK FROM TXT2NM - NOLUCK, VAL:" + num(flag) + real(v));
            if (flag != NUM_READ && flag != NUM_CUT) return false;
            // A number reported as NUM_CUT still counts as a match; BIGNUMCOUNT records how many
            // were taken that way.
            if (flag == NUM_CUT) ++state->BIGNUMCOUNT;
            *out.real = v;
            return true;
        }
        case '2': {
            // The direct read prints nothing, so a traced scan goes through ENKODE. A false result
            // from quickName leads there too.
            if (state->TRACELEVEL < kTraceSymbols) {
                std::int32_t len = 0;
                if (quickName(state, state->BUFFPTR + 1, out.name, &len)) {
                    if (len < 1) return false;
                    *out.nameLen = len;
                    return true;
                }
            }
            // ENKODE writes to a local array, so the caller's name keeps its former value when no
            // name is read.
            char name[NAMEWIDTH];
            std::int32_t len = 0;
            ENKODE(pool, state, state->SYMBUFF, &state->BUFFPTR, &state->BUFFEND, out.spare, name,
                   &len);
            if (state->TRACELEVEL >= kTraceSymbols)
                outputTrace(state, " BACK FROM ENKODE - NBYTES, KNAME:" + num(len) + " " +
                                       std::string(name, 8));
            if (len < 1) return false;
            std::memcpy(out.name, name, NAMEWIDTH);
            *out.nameLen = len;
            return true;
        }
        case '5': {
            // The flag is set to 1, failure, before the call, and 0 is the sign that an integer
            // was read.
            std::int32_t flag = 1;
            std::int32_t v = 0;
            TXT2INT(state, state->SYMBUFF, &state->BUFFPTR, &state->BUFFEND, &flag, &v);
            if (state->TRACELEVEL >= kTraceSymbols)
                outputTrace(state, " BACK FROM TXT2INT - NOLUCK, IVAL:" + num(flag) + num(v));
            if (flag != 0) return false;
            *out.integer = v;
            return true;
        }
        case '3':
        case '4': {
            const std::int32_t line = state->SRCLINE;
            std::string text;
            // An unchanged SRCLINE proves that no line mark was passed on the way to the text, so
            // it begins on the symbol's own line.
            if (!readText(state, token[1] == '4', text) || state->SRCLINE != line) return false;
            // No NUL is added: the length alone tells where the text ends. The caller's buffer
            // must have room for textCap characters, at most KSM_TEXTLEN.
            std::memcpy(out.text, text.data(), text.size());
            *out.textLen = static_cast<std::int32_t>(text.size());
            return true;
        }
        default:
            // An exclamation mark followed by another character is not a class and is compared as
            // ordinary text below.
            break;
        }
    }
    return matchLiteral(state, token);
}

// A literal token tried from the symbol at `start` (upper-case first character `first`)
// on line `startLine`, untraced: a blank-free one against the squeezed characters.
bool tryLiteral(KSMTYPE* state, Squeezed& sq, std::string_view token, std::int32_t start,
                std::int32_t startLine, char first) {
    // An empty token matches without consuming anything, so the same symbol is there for the next
    // read.
    if (token.empty()) {
        state->BUFFPTR = start - 1;
        state->SRCLINE = startLine;
        return true;
    }
    if (!mayBegin(token, first)) return false;
    // Tokens with blanks need the real distances between characters, which the squeezed form has
    // lost, and long ones do not fit it. Both are compared from the start of the symbol by
    // matchLiteral.
    if (static_cast<std::int32_t>(token.size()) < Squeezed::kCap && blankFree(token))
        return squeezedMatch(state, sq, token);
    state->BUFFPTR = start - 1;
    state->SRCLINE = startLine;
    return matchLiteral(state, token);
}

// END must stand apart from what follows; that character stays consumed.
bool separated(KSMTYPE* state, std::int32_t token, std::int32_t special) {
    if (token != special) return true;
    const std::int32_t last = state->BUFFPTR;
    const char c = nextNonBlank(state);
    // With the token's last letter at place 8, a next character at 9 is joined to it and refuses
    // the match, while one at 10 is apart. A line mark between them takes up places as well and so
    // separates, as does the end of the buffer.
    return c == ' ' || state->BUFFPTR >= last + 2;
}

enum class Dispatched { Matched, None, Walk };

// The untraced read of the symbol whose first character stands at `start` (`raw`, upper
// case `first`) on line `startLine` through a list's dispatch: Matched with the token's
// place in the list in *result; None when no token matches; Walk, with nothing changed,
// when the symbol begins more literals than the dispatch keeps apart.
Dispatched matchDispatched(const ScanFields& fields, const TokenDispatch& dispatch, Squeezed& sq,
                           std::int32_t start, std::int32_t startLine, char first, char raw,
                           bool numbersOk, std::int32_t* result) {
    KSMTYPE* const state = fields.state;
    // The literals of the list that the symbol begins with, in list order.
    struct Hit {
        std::int32_t position, token, length;
    };
    std::array<Hit, 2 * Squeezed::kCap> hits;  // only hits[0..nHits) are read
    std::size_t nHits = 0;
    bool overflow = false;
    auto addHit = [&](const TokenDispatch::Literal& l) {
        if (nHits == hits.size()) {
            overflow = true;
            return;
        }
        std::size_t j = nHits++;
        // The tree finds literals by length, but the list's order decides. If "<" is fifth in the
        // list and "<=" second, "<" is found first, and this insertion then puts "<=" ahead of it.
        for (; j > 0 && hits[j - 1].position > l.position; --j) hits[j] = hits[j - 1];
        hits[j] = Hit{l.position, l.token, l.length};
    };
    // One step along the tree per character of the symbol; a literal ends at each node
    // that has one.
    std::int32_t node = dispatch.first(first);
    for (std::int32_t len = 1; node >= 0; ++len) {
        // A node is reached only by a symbol beginning with all characters on its path, so a
        // literal stored there matches without a comparison. Later tokens with the same text are
        // added too, as one of them may pass where the first is refused.
        if (const TokenDispatch::Literal* l = dispatch.literalAt(node)) {
            addHit(*l);
            for (const TokenDispatch::Literal& d : dispatch.same(*l)) addHit(d);
        }
        // Testing for further edges first avoids fetching a character that no literal needs.
        if (!dispatch.continued(node) || len >= TokenDispatch::kMaxLiteral || !sq.reach(len + 1)) break;
        node = dispatch.child(node, sq.chars()[len]);
    }
    // Nothing in the state block has been altered up to here, so the caller can walk the list from
    // the same start.
    if (overflow) return Dispatched::Walk;
    const std::span<const TokenDispatch::Tried> tried = dispatch.tried();
    std::size_t a = 0;
    std::size_t b = 0;
    // Merges two sequences that are both in list order, the literals found and the tokens tried in
    // turn, so the outcome is that of walking the list. With a hit at place 4 and a name class at
    // place 2, the class is tried first and wins if it matches.
    while (a < tried.size() || b < nHits) {
        if (b < nHits && (a == tried.size() || hits[b].position < tried[a].position)) {
            const Hit& hit = hits[b++];
            state->BUFFPTR = sq.position(hit.length - 1);
            state->SRCLINE = sq.line(hit.length - 1);
            // Moving on without restoring BUFFPTR is enough, because each later hit or try sets
            // its own position.
            if (!separated(state, hit.token, fields.special)) continue;
            *result = hit.position;
            return Dispatched::Matched;
        }
        const TokenDispatch::Tried& t = tried[a++];
        if (t.kind != '\0') {
            if (!classMayBegin(state, t.kind, raw, first, numbersOk)) continue;
            state->BUFFPTR = start - 1;
            state->SRCLINE = startLine;
            if (!tryToken(fields.pool, state, t.text, numbersOk, fields.out)) continue;
        } else {
            // A first character of 0 means that any symbol may match; otherwise a differing one
            // rules the token out without a call.
            if (t.first != 0 && t.first != static_cast<unsigned char>(first)) continue;
            if (!tryLiteral(state, sq, t.text, start, startLine, first)) continue;
        }
        if (!separated(state, t.token, fields.special)) continue;
        *result = t.position;
        return Dispatched::Matched;
    }
    // Failed tries may have left BUFFPTR and SRCLINE moved; the callers put them back before the
    // symbol.
    return Dispatched::None;
}

// The untraced read of the same symbol by trying the list's tokens in turn: true with
// the place of the token that matched in *result.
bool matchWalked(const ScanFields& fields, std::span<const std::int32_t> admissible, Squeezed& sq,
                 std::int32_t start, std::int32_t startLine, char first, char raw, bool numbersOk,
                 std::int32_t* result) {
    KSMTYPE* const state = fields.state;
    std::int32_t i = 0;
    for (const std::int32_t k : admissible) {
        // Skipped tokens are counted as well, so the result is a place in the admissible list and
        // not a token number. For the list 12, 7, 30, a match of token 30 gives 3.
        ++i;
        const std::string_view token = storedToken(fields.tokenText, fields.tokenStart, k);
        // Most tokens differ from the symbol in their first character.
        if (!token.empty() && token[0] != first && token[0] != '!' && token[0] != ' ') continue;
        if (isClass(token)) {
            if (!classMayBegin(state, token[1], raw, first, numbersOk)) continue;
            state->BUFFPTR = start - 1;
            state->SRCLINE = startLine;
            if (!tryToken(fields.pool, state, token, numbersOk, fields.out)) continue;
        } else if (!tryLiteral(state, sq, token, start, startLine, first)) {
            continue;
        }
        if (!separated(state, k, fields.special)) continue;
        *result = i;
        return true;
    }
    return false;
}

void scan(const ScanFields& fields, ModelTextRef& text, const std::int32_t* admissible,
          std::int32_t count, const TokenDispatch* dispatch, std::int32_t* result,
          std::int32_t* symbolStart, std::int32_t flags, std::int32_t* status) {
    std::int32_t* const pool = fields.pool;
    KSMTYPE* const state = fields.state;
    std::int32_t* const modptr = fields.modptr;
    const std::int32_t end = *fields.end;
    const char* const tokenText = fields.tokenText;
    const std::int32_t* const tokenStart = fields.tokenStart;
    const SymbolOut& out = fields.out;
    const std::int32_t special = fields.special;
    *status = READER_OK;
    *result = 0;
    auto tokenOf = [&](std::int32_t k) { return storedToken(tokenText, tokenStart, k); };
    if (state->TRACELEVEL >= kTraceSymbols) {
        screenTrace(state, " ENTER GETSYM, MODPTR =" + num(*modptr));
        if (state->TRACELEVEL >= kTraceCharacters) {
            for (std::int32_t i = 0; i < count; ++i)
                screenTrace(state, "KSYM: " + std::string(tokenOf(admissible[i])));
            std::string line = " NSINTX:";
            for (std::int32_t i = 0; i < std::min(count, 10); ++i) line += num(admissible[i]);
            screenTrace(state, line);
        }
    }

    // The symbol's start: the next non-blank character, refilling as needed.
    std::int32_t start = 0;
    char first = ' ';
    for (;;) {
        bool filled = false;
        // The number of unread characters before a refill, compared afterwards with what the
        // buffer holds. With 5 unread, an end at LINEMARKLEN + 5 shows that the reader added
        // nothing, and the loop must not go round again for the same blanks.
        const std::int32_t before = state->BUFFEND - std::max(state->BUFFPTR, 0);
        if (!refillIfLow(pool, state, text, modptr, end, status, &filled)) return;
        const bool nothingNew = filled && state->BUFFEND <= LINEMARKLEN + std::max(before, 0);
        const char c = nextNonBlank(state);
        start = state->BUFFPTR;
        first = upper(c);
        // A blank means that the buffer ran out before a symbol began, so the loop refills and
        // looks again. It ends with -1 once no more can come, which tells the end of the text
        // apart from 0, no admissible token.
        if (c != ' ') break;
        if (!moreToRead(state, *modptr, end) || nothingNew) {
            *result = -1;
            break;
        }
    }
    *symbolStart = start;
    // Taken after the leading marks were passed, so this is the line of the symbol itself. Each
    // try that starts over puts it back together with BUFFPTR.
    const std::int32_t startLine = state->SRCLINE;

    if (*result == 0) {
        const bool numbersOk = (flags & GETSYM_NONUMBERS) == 0;
        auto separated = [&](std::int32_t k) { return ::separated(state, k, special); };
        auto succeed = [&](std::int32_t i) {
            *result = i;
            if (state->TRACELEVEL >= kTraceSymbols)
                outputTrace(state, " EXIT GETSYM, SUCCESS: NDXKOD, MODPTR =" + num(i) + num(*modptr));
        };
        const char raw = state->SYMBUFF[start - 1];
        if (state->TRACELEVEL < kTraceSymbols) {
            // Untraced, a try that cannot match is skipped and a literal is compared with
            // the symbol's characters read once.
            Squeezed sq(state, start, startLine, first);
            std::int32_t found = 0;
            // The whole list is walked without a dispatch, or when the symbol begins more
            // literals than the dispatch keeps apart.
            const Dispatched d =
                dispatch == nullptr
                    ? Dispatched::Walk
                    : matchDispatched(fields, *dispatch, sq, start, startLine, first, raw, numbersOk, &found);
            if (d == Dispatched::Matched) return succeed(found);
            // None is final, as the dispatch covers the whole list; walking it again would find
            // nothing.
            if (d == Dispatched::Walk &&
                matchWalked(fields, std::span<const std::int32_t>(admissible, static_cast<std::size_t>(count)),
                            sq, start, startLine, first, raw, numbersOk, &found))
                return succeed(found);
        } else {
            for (std::int32_t i = 1; i <= count; ++i) {
                const std::int32_t k = admissible[i - 1];
                // A failed try may have consumed characters or passed a mark, so each token starts
                // again from the symbol's first character and line.
                state->BUFFPTR = start - 1;
                state->SRCLINE = startLine;
                if (tryToken(pool, state, tokenOf(k), numbersOk, out) && separated(k)) return succeed(i);
            }
        }
    }
    if (state->TRACELEVEL >= kTraceSymbols) outputTrace(state, " EXIT GETSYM, NO VALID SYM");
    // The symbol is left unread, so a caller can scan it again with a different list.
    state->BUFFPTR = start - 1;
    state->SRCLINE = startLine;
}

}  // namespace

namespace {

// A token that the dispatch tries in turn rather than keeps in its tree.
bool triedInTurn(std::string_view token) {
    // The tree holds plain text only. Classes, tokens with blanks and tokens longer than
    // kMaxLiteral need more than one step per character and stay outside it.
    return isClass(token) || alwaysTried(token) || !blankFree(token) ||
           static_cast<std::int32_t>(token.size()) > TokenDispatch::kMaxLiteral;
}

TokenDispatch::Tried triedEntry(std::string_view token, std::int32_t position, std::int32_t k) {
    // A first character of 0 marks an entry that a symbol's first letter cannot rule out. The kind
    // is the class digit, or NUL for a literal.
    const auto first = isClass(token) || alwaysTried(token) ? static_cast<unsigned char>(0)
                                                            : static_cast<unsigned char>(token[0]);
    return TokenDispatch::Tried{position, k, first, isClass(token) ? token[1] : '\0', token};
}

// Parts a list's tokens into those tried in turn and the literals kept in the tree, each
// with its place in the list; returns the kept literals' characters.
std::size_t partTokens(const char* tokenText, const std::int32_t* tokenStart,
                       std::span<const std::int32_t> list, std::vector<TokenDispatch::Tried>& tried,
                       std::vector<std::pair<TokenDispatch::Literal, std::string_view>>& kept) {
    std::size_t chars = 0;
    std::int32_t i = 0;
    for (std::int32_t k : list) {
        // Places count from 1 over both groups together, which lets matchDispatched merge them
        // back into list order.
        ++i;
        const std::string_view token = storedToken(tokenText, tokenStart, k);
        if (triedInTurn(token)) {
            tried.push_back(triedEntry(token, i, k));
            continue;
        }
        kept.emplace_back(TokenDispatch::Literal{i, k, static_cast<std::int32_t>(token.size()), 0, 0}, token);
        chars += token.size();
    }
    return chars;
}

}  // namespace

TokenDispatch::TokenDispatch(const char* tokenText, const std::int32_t* tokenStart,
                             std::span<const std::int32_t> admissible) {
    std::vector<std::pair<Literal, std::string_view>> kept;
    kept.reserve(admissible.size());
    const std::size_t chars = partTokens(tokenText, tokenStart, admissible, tried_, kept);
    // At most one edge per character kept after the first (the root's edges are a table
    // of their own); the table stays at most two thirds full.
    std::size_t size = 16;
    std::uint32_t shift = 28;
    // With 20 literals of 60 characters in all, at most 40 edges are needed: 32 and 64 fall short
    // of 120, 128 does not, so the size goes from 16 to 64. The shift falls by one per doubling,
    // from 28 to 26, and stays 32 less the base-2 logarithm of the size.
    while (2 * size < 3 * (chars - kept.size())) {
        size *= 2;
        --shift;
    }
    edges_.assign(size, Edge{kNoEdge, -1});
    edgeMask_ = static_cast<std::uint32_t>(size - 1);
    edgeShift_ = shift;
    nodes_.reserve(chars);
    firstChild_.fill(-1);
    literals_.reserve(kept.size());
    std::vector<std::pair<std::int32_t, Literal>> later;
    // The whole tree is built first and the repeated texts are only collected; groupSame then lays
    // them out as one run per literal.
    for (const auto& [literal, text] : kept) insert(literal, text, later);
    groupSame(later);
}

TokenDispatch::TokenDispatch(const char* tokenText, const std::int32_t* tokenStart,
                             std::span<const std::int32_t> head, const TokenDispatch& tail)
    : TokenDispatch(tail) {
    // The tail's places move behind the head's.
    const auto by = static_cast<std::int32_t>(head.size());
    // A head of 3 tokens moves the tail's first token from place 1 to place 4. All three tables
    // carry places, so all of them shift.
    for (Tried& t : tried_) t.position += by;
    for (Literal& l : literals_) l.position += by;
    for (Literal& l : same_) l.position += by;
    std::vector<Tried> tried;
    std::vector<std::pair<Literal, std::string_view>> kept;
    const std::size_t chars = partTokens(tokenText, tokenStart, head, tried, kept);
    // Counting each character of the head as a new edge errs on the large side. With 64 slots and
    // 30 edges, 12 characters give 126 against 128 and fit, while 13 give 129 and lead to the
    // rebuild.
    if (3 * (edgeCount_ + chars) > 2 * edges_.size()) {
        // No room left in the edge table: made again from the whole list.
        std::vector<std::pair<std::int32_t, std::int32_t>> rest;  // place, token
        for (const Tried& t : tail.tried_) rest.emplace_back(t.position, t.token);
        for (const Literal& l : tail.literals_) rest.emplace_back(l.position, l.token);
        for (const Literal& l : tail.same_) rest.emplace_back(l.position, l.token);
        // The tail's tokens are spread over three tables by kind; sorting by their unshifted
        // places restores the order in which they were listed.
        std::sort(rest.begin(), rest.end());
        std::vector<std::int32_t> all(head.begin(), head.end());
        for (const auto& r : rest) all.push_back(r.second);
        *this = TokenDispatch(tokenText, tokenStart, all);
        return;
    }
    // The head's entries go in front, which keeps tried_ in ascending place order, as the merge in
    // matchDispatched expects.
    tried_.insert(tried_.begin(), tried.begin(), tried.end());
    // The groups of one text are made again with the head's literals in them.
    std::vector<std::pair<std::int32_t, Literal>> later;
    for (std::size_t j = 0; j < literals_.size(); ++j) {
        // Index j names the literal that the tree's nodes refer to, so the entries of same_ can be
        // laid out again while the nodes stay as they are.
        for (const Literal& l : same(literals_[j])) later.emplace_back(static_cast<std::int32_t>(j), l);
        literals_[j].sameFrom = literals_[j].sameCount = 0;
    }
    same_.clear();
    for (const auto& [literal, text] : kept) insert(literal, text, later);
    groupSame(later);
}

void TokenDispatch::insert(const Literal& literal, std::string_view text,
                           std::vector<std::pair<std::int32_t, Literal>>& later) {
    std::int32_t& top = firstChild_[static_cast<unsigned char>(text[0])];
    if (top < 0) {
        top = static_cast<std::int32_t>(nodes_.size());
        nodes_.emplace_back();
    }
    std::int32_t node = top;
    for (char c : text.substr(1)) {
        // An edge is found by its parent node and its character: node 3 with "N" (78) gives 3 *
        // 256 + 78 = 846. Collisions move on to the next slot, and as the table is never full, the
        // search ends at the key or at an empty slot.
        const std::uint32_t key = (static_cast<std::uint32_t>(node) << 8) | static_cast<unsigned char>(c);
        std::uint32_t j = slotOf(key);
        while (edges_[j].key != kNoEdge && edges_[j].key != key) j = (j + 1) & edgeMask_;
        if (edges_[j].key == kNoEdge) {
            edges_[j] = Edge{key, static_cast<std::int32_t>(nodes_.size())};
            ++edgeCount_;
            nodes_[static_cast<std::size_t>(node)].continued = true;
            nodes_.emplace_back();
        }
        node = edges_[j].node;
    }
    // A later token of the same text is kept beside the first (the hits of a symbol are
    // put in list order when it is read).
    std::int32_t& at = nodes_[static_cast<std::size_t>(node)].literal;
    // The reference into nodes_ is taken after the last node was added, since growth of the vector
    // could leave an earlier one dangling.
    if (at < 0) {
        at = static_cast<std::int32_t>(literals_.size());
        literals_.push_back(literal);
    } else {
        later.emplace_back(at, literal);
    }
}

void TokenDispatch::groupSame(std::vector<std::pair<std::int32_t, Literal>>& later) {
    if (later.empty()) return;
    // The stable sort brings entries of one literal together and keeps their order. Entries for
    // literals 2, 0, 2 become 0, 2, 2: literal 0 gets the run from 0 with one entry, literal 2 the
    // run from 1 with two.
    std::stable_sort(later.begin(), later.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t j = 0; j < later.size();) {
        Literal& l = literals_[static_cast<std::size_t>(later[j].first)];
        l.sameFrom = static_cast<std::int32_t>(same_.size());
        for (; j < later.size() && &literals_[static_cast<std::size_t>(later[j].first)] == &l; ++j)
            same_.push_back(later[j].second);
        l.sameCount = static_cast<std::int32_t>(same_.size()) - l.sameFrom;
    }
}

namespace {

// scan's steps, untraced, while the buffer holds more than a refill leaves: most symbols
// of a model are read here. False, nothing changed, when scan must read the symbol.
[[gnu::always_inline]] inline bool scanQuick(const ScanFields& fields,
                                             std::span<const std::int32_t> admissible,
                                             const TokenDispatch* dispatch, std::int32_t flags,
                                             std::int32_t* symbolStart, std::int32_t* status,
                                             std::int32_t* result) {
    KSMTYPE* const state = fields.state;
    const std::int32_t e = state->BUFFEND;
    const std::int32_t from = state->BUFFPTR;
    // Opposite to the refill test of scannerWouldRefill: with more than SCANNER_REFILLAT
    // characters unread, no refill is due and the reader is not needed.
    if (state->TRACELEVEL >= kTraceSymbols || from < 0 || e - from <= SCANNER_REFILLAT) return false;
    const char* const buf = state->SYMBUFF;
    std::int32_t p = from;
    // Position and line stay in locals until the symbol's start is found, so each false return
    // leaves the state block as it was and scan can begin anew.
    std::int32_t line = state->SRCLINE;
    char raw = ' ';
    for (;;) {
        if (++p > e) return false;
        raw = buf[p - 1];
        if (raw == ' ') continue;
        if (raw != '\0') break;
        if (p + LINEMARKLEN - 1 > e) return false;
        line = readLineNumber(buf + p);
        p += LINEMARKLEN - 1;
    }
    state->BUFFPTR = p;
    state->SRCLINE = line;
    *status = READER_OK;
    *symbolStart = p;
    const char first = upper(raw);
    const bool numbersOk = (flags & GETSYM_NONUMBERS) == 0;
    Squeezed sq(state, p, line, first);
    const Dispatched d =
        dispatch == nullptr
            ? Dispatched::Walk
            : matchDispatched(fields, *dispatch, sq, p, line, first, raw, numbersOk, result);
    if (d == Dispatched::Matched ||
        (d == Dispatched::Walk && matchWalked(fields, admissible, sq, p, line, first, raw, numbersOk, result)))
        return true;
    *result = 0;
    // True with a result of 0 says that the symbol was looked at and nothing fitted, so scanNext
    // does not repeat the work in scanGeneral.
    state->BUFFPTR = p - 1;
    state->SRCLINE = line;
    return true;
}

// scanNext for what the quick read leaves: kept apart so that the common read sets up
// none of it.
[[gnu::noinline]] std::int32_t scanGeneral(const ScanFields& fields,
                                           std::span<const std::int32_t> admissible,
                                           const TokenDispatch* dispatch, std::int32_t flags,
                                           std::int32_t* symbolStart, std::int32_t* status) {
    // Without a text block the reference points at this single blank and carries block 0, so it
    // still holds a valid address; characters can then come from an input unit or the push-back.
    static const char kNoText[1] = {' '};
    const KSMTYPE* state = fields.state;
    const std::int32_t block = state->TEXTBLK;
    ModelTextRef ref{kNoText, 0};
    if (block > 0 && block <= KSM_MAXHANDLES && fields.pool != nullptr)
        ref = ModelTextRef{blockPtr<char>(fields.pool, state, block), block};
    std::int32_t result = 0;
    scan(fields, ref, admissible.data(), static_cast<std::int32_t>(admissible.size()), dispatch,
         &result, symbolStart, flags, status);
    return result;
}

}  // namespace

std::int32_t scanNext(const ScanFields& fields, std::span<const std::int32_t> admissible,
                      const TokenDispatch* dispatch, std::int32_t flags,
                      std::int32_t* symbolStart, std::int32_t* status) {
    std::int32_t result = 0;
    // False means that nothing was changed, which is what allows the general scan to read the same
    // symbol from the beginning.
    if (scanQuick(fields, admissible, dispatch, flags, symbolStart, status, &result)) return result;
    return scanGeneral(fields, admissible, dispatch, flags, symbolStart, status);
}

extern "C" {

void FILBUF(std::int32_t* pool, KSMTYPE* state, const char* chars, std::int32_t* modptr,
            std::int32_t* end, std::int32_t* status) {
    ModelTextRef text = modelTextRef(pool, state, chars);
    fillBuffer(pool, state, text, modptr, *end, status);
}

void GETSYM(std::int32_t* pool, KSMTYPE* state, const char* chars, std::int32_t* modptr,
            std::int32_t* end, const char* tokenText, const std::int32_t* tokenStart,
            const std::int32_t* admissible, std::int32_t* count, std::int32_t* result,
            std::int32_t* integer, double* real, char* name, std::int32_t* nameLen, char* text,
            std::int32_t* textLen, std::int32_t* spare, std::int32_t* special,
            std::int32_t* symbolStart, std::int32_t* flags, std::int32_t* status) {
    ModelTextRef ref = modelTextRef(pool, state, chars);
    const ScanFields fields{pool,       state, modptr, end, tokenText, tokenStart,
                            {integer, real, name, nameLen, text, textLen, spare}, *special};
    // This entry passes no dispatch, so the list is tried token by token.
    scan(fields, ref, admissible, *count, nullptr, result, symbolStart, *flags, status);
}

void GETSYM1(std::int32_t* pool, KSMTYPE* state, std::int32_t* textBlock, std::int32_t* modptr,
             std::int32_t* end, char* text, std::int32_t* textLen) {
    // A table of one token, the text class: starts 1 and 3 give it both characters. A special
    // token of -1 equals no token number, so the separation rule stays out of play.
    static constexpr char kTextClass[] = "!3";
    static constexpr std::int32_t kStarts[] = {1, 3};
    static constexpr std::int32_t kList[] = {1};
    ModelTextRef ref{nullptr, *textBlock};
    if (*textBlock > 0) ref.chars = blockPtr<char>(pool, state, *textBlock);
    std::int32_t integer = 0;
    double real = 0.0;
    char name[NAMEWIDTH];
    std::int32_t nameLen = 0;
    std::int32_t spare = 0;
    std::int32_t result = 0;
    std::int32_t start = 0;
    std::int32_t status = READER_OK;
    // The text is read into a scratch buffer of the largest allowed length, so the caller's text
    // is untouched when the read fails and just the length becomes 0.
    std::string buffer(static_cast<std::size_t>(KSM_TEXTLEN), ' ');
    std::int32_t len = 0;
    const ScanFields fields{pool,    state,   modptr,
                            end,     kTextClass, kStarts,
                            {&integer, &real, name, &nameLen, buffer.data(), &len, &spare}, -1};
    scan(fields, ref, kList, 1, nullptr, &result, &start, 0, &status);
    if (status != READER_OK || result != 1) {
        *textLen = 0;
        return;
    }
    std::memcpy(text, buffer.data(), static_cast<std::size_t>(len));
    *textLen = len;
}

// Gives the next character that is not blank, not in a comment and not in a line mark, and leaves
// *pos on it. A blank comes back when there is none, with *pos one past the end unless a cut mark
// stopped the search.
void GETKX2(KSMTYPE* state, const char* comment, const char* buffer, std::int32_t* pos,
            std::int32_t* end, std::int32_t*, char* character) {
    const std::int32_t e = *end;
    if (state->TRACELEVEL >= kTraceCharacters) {
        outputTrace(state, " KPTR, KLEN:" + num(*pos) + num(e));
        outputTrace(state, " ENTER GETKX2");
        std::string line = " KTEXT:";
        for (std::int32_t i = 0; i < e; ++i) line += shown(buffer[i]);
        outputTrace(state, line);
    }
    const char c = *comment;
    std::int32_t p = std::min(std::max(*pos, 0), std::max(e, 0));
    char result = ' ';
    for (;;) {
        ++p;
        if (p > e) break;
        const char x = buffer[p - 1];
        if (x == ' ') continue;
        if (c != ' ' && x == c) {
            // A comment ends at its semicolon, which is skipped with it. A comment without one
            // uses up the rest of the buffer.
            while (++p <= e && buffer[p - 1] != ';') {
            }
            if (p > e) break;
            continue;
        }
        if (x == '\0') {
            if (p + LINEMARKLEN - 1 > e) {
                // A marker cut by the buffer's end: left unread until the refill completes it.
                p -= 1;
                *pos = p;
                *character = ' ';
                return;
            }
            state->SRCLINE = readLineNumber(buffer + p);
            p += LINEMARKLEN - 1;
            continue;
        }
        result = x;
        break;
    }
    *pos = p;
    *character = result;
    if (state->TRACELEVEL >= kTraceCharacters)
        outputTrace(state, std::string(" EXIT GETKX2 - KHR: ") + result);
}

void LPNEXTWORD(std::int32_t* pool, KSMTYPE* state, const char* chars, std::int32_t* modptr,
                std::int32_t* end, std::int32_t* recordLine, std::int32_t* result) {
    ModelTextRef text = modelTextRef(pool, state, chars);
    bool filled = false;
    std::int32_t status = READER_OK;
    // A reader error goes out through *result, in place of the 0 or 1 that SKIPTOBLANK gives.
    if (!refillIfLow(pool, state, text, modptr, *end, &status, &filled)) {
        *result = status;
        return;
    }
    char comment = kNoComment;
    SKIPTOBLANK(pool, state, &comment, state->SYMBUFF, &state->BUFFPTR, &state->BUFFEND,
                recordLine, result);
}

// Moves *pos to the next blank and gives 0, or gives 1 and leaves *pos alone when the buffer has
// none. A negative *recordLine passes line marks without touching SRCLINE.
void SKIPTOBLANK(std::int32_t*, KSMTYPE* state, const char* comment, const char* buffer,
                 std::int32_t* pos, std::int32_t* end, std::int32_t* recordLine,
                 std::int32_t* result) {
    const char c = *comment;
    const std::int32_t e = *end;
    for (std::int32_t q = std::max(*pos, 0) + 1; q <= e; ++q) {
        const char x = buffer[q - 1];
        if (x == ' ') {
            *pos = q;
            *result = 0;
            return;
        }
        if (c != ' ' && x == c) {
            while (++q <= e && buffer[q - 1] != ';') {
            }
            continue;
        }
        if (x == '\0') {
            if (q + LINEMARKLEN - 1 > e) break;
            if (*recordLine >= 0) state->SRCLINE = readLineNumber(buffer + q);
            q += LINEMARKLEN - 1;
        }
    }
    *result = 1;
}

// Takes one character as it stands, blanks included. A whole line mark counts as one step and
// comes back as NUL with *pos on its last byte; past the end the character is NUL as well, and
// *pos is then greater than *end.
void LPNEXTCHR(KSMTYPE* state, const char* buffer, std::int32_t* pos, std::int32_t* end,
               std::int32_t* recordLine, char* character) {
    const std::int32_t e = *end;
    std::int32_t p = std::min(std::max(*pos, 0), std::max(e, 0)) + 1;
    *character = '\0';
    if (p <= e) {
        *character = buffer[p - 1];
        if (*character == '\0' && p + LINEMARKLEN - 1 <= e) {
            if (*recordLine >= 0) state->SRCLINE = readLineNumber(buffer + p);
            p += LINEMARKLEN - 1;
        }
    }
    *pos = p;
}

}  // extern "C"
