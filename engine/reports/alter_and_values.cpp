/*
 * Replaces text in a range of model lines from a reply typed at a prompt, and supplies small text
 * and number helpers. ALTERCMD drives the replacement: it gets the range, prompts, has readReply
 * split the reply through two DELIMTEXT calls, then passes each line to ALTERONELINE. That routine
 * builds the new text with ALTERLINE in a buffer of its own and stores it by deleting the line and
 * inserting the result at the same number. The steps share the command cursor and the current
 * output channel in the state block, so their order matters. NAMEINLIST, ZEROTOL and RJUST stand
 * apart from this path.
 */
#include "engine/reports/alter_and_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/help_category.h"
#include "engine/core/model_text.h"
#include "engine/core/output_channels.h"
#include "engine/messages/errmsh.h"

namespace {

constexpr const char* kReplyPrompt = "'Old string'New string'?'";

void printError(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

// Converts only ASCII a to z, whatever the locale; every other byte comes back unchanged.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

void listLine(std::int32_t* pool, KSMTYPE* state, std::int32_t line) {
    std::int32_t form = 0, keyLen = 0, frame = 0, firstPiece = 0, numbers = 1, indent = 0;
    LOOK2(pool, state, &line, &line, &form, " ", &keyLen, &frame, &firstPiece, &numbers, &indent);
}

void blankLine(KSMTYPE* state) { PUTLINE(state, &state->CUROUTPUT, "", 0); }

// Puts the current output on the screen for the length of a command typed at the
// console.
class ScreenOutput {
public:
    // The channel is saved even when the command does not come from the console, so restore() is
    // valid in both cases.
    explicit ScreenOutput(KSMTYPE* state) : state_(state), saved_(state->CUROUTPUT) {
        if (state->CMDINPUT == state->CONSOLECHANNEL) state->CUROUTPUT = state->SCREENCHANNEL;
    }
    ~ScreenOutput() { restore(); }
    // A copy would put the channel back when it is destroyed, perhaps while the original still
    // needs the screen.
    ScreenOutput(const ScreenOutput&) = delete;
    ScreenOutput& operator=(const ScreenOutput&) = delete;
    // May run more than once, since it writes the same saved channel each time. ALTERCMD calls it
    // early and the destructor then repeats it.
    void restore() { state_->CUROUTPUT = saved_; }

private:
    KSMTYPE* state_;
    OUTCHANNEL saved_;
};

// Reads the reply "'old'new'" (or with double quotes) from the cursor on: true with both
// strings when it is complete and the old string is not empty.
bool readReply(KSMTYPE* state, std::string& oldText, std::string& newText) {
    std::int32_t n = state->CMDLEN;
    if (n <= 0 || state->CMDCURSOR < 1 || state->CMDCURSOR > n) return false;
    const char first = state->CMDLINEORIG[state->CMDCURSOR - 1];
    if (first != '\'' && first != '"') return false;
    const char delimiter[2] = {first, '\0'};
    std::vector<char> buffer(static_cast<std::size_t>(KSM_TEXTLEN) + 1);
    // DELIMTEXT looks for the opening delimiter one past the cursor, so the cursor steps back to
    // make it see the quote just checked.
    state->CMDCURSOR -= 1;
    std::int32_t length = 0;
    DELIMTEXT(state, buffer.data(), delimiter, &length);
    if (length <= 0) return false;  // unclosed, or an old string that would match anywhere
    oldText.assign(buffer.data(), static_cast<std::size_t>(length));
    // The first call left the cursor just before the middle quote, which now opens the new string.
    // Zero is accepted here: an empty new string deletes the old text.
    DELIMTEXT(state, buffer.data(), delimiter, &length);
    if (length < 0) return false;
    newText.assign(buffer.data(), static_cast<std::size_t>(length));
    return true;
}

}  // namespace

// Copies the text between two delimiters, without a terminating null. The length is -1 when the
// closing delimiter is missing and 0 when the text is empty or no delimiter stands at the start;
// the cursor moves only when a closing one is found. With 'ab'cd' and cursor 0, the first call
// gives ab and cursor 3, the second cd and cursor 6.
void DELIMTEXT(KSMTYPE* state, char* text, const char* delimiter, std::int32_t* length) {
    const std::int32_t n = std::clamp(state->CMDLEN, 0, KSM_TEXTLEN);
    const std::int32_t open = state->CMDCURSOR + 1;
    *length = 0;
    if (open < 1 || open > n || state->CMDLINEORIG[open - 1] != *delimiter) return;
    for (std::int32_t p = open + 1; p <= n; ++p) {
        if (state->CMDLINEORIG[p - 1] == *delimiter) {
            *length = p - open - 1;
            if (*length > 0) std::memcpy(text, state->CMDLINEORIG + open, static_cast<std::size_t>(*length));
            // The closing delimiter opens what follows.
            state->CMDCURSOR = p - 1;
            return;
        }
    }
    *length = -1;
}

// Copies a line into result, replacing each match of the old text without regard to ASCII case.
// lineStart counts from 1. On overflow it stops at once, leaving result, resultLen and changes as
// far as they got, so the caller must test overflow first.
void ALTERLINE(const char* oldText, std::int32_t* oldLen, const char* newText,
               std::int32_t* newLen, const char* text, std::int32_t* lineStart,
               std::int32_t* lineLen, char* result, std::int32_t* resultCap,
               std::int32_t* resultLen, std::int32_t* changes, std::int32_t* overflow) {
    *resultLen = 0;
    *changes = 0;
    *overflow = 0;
    const std::string_view line(text + *lineStart - 1, static_cast<std::size_t>(std::max(*lineLen, 0)));
    const auto oldSize = static_cast<std::size_t>(std::max(*oldLen, 0));
    const std::string_view replacement(newText, static_cast<std::size_t>(std::max(*newLen, 0)));
    // Appends a piece only if it fits whole; the sum is taken in 64 bits so that it cannot wrap
    // before the comparison.
    auto put = [&](std::string_view piece) {
        if (*resultLen + static_cast<std::int64_t>(piece.size()) > *resultCap) {
            *overflow = 1;
            return false;
        }
        std::memcpy(result + *resultLen, piece.data(), piece.size());
        *resultLen += static_cast<std::int32_t>(piece.size());
        return true;
    };
    std::size_t at = 0;
    while (at < line.size()) {
        // An empty old text never matches; otherwise a match would advance by nothing and the loop
        // would not end.
        bool match = oldSize > 0 && at + oldSize <= line.size();
        for (std::size_t i = 0; match && i < oldSize; ++i)
            match = upper(line[at + i]) == upper(oldText[i]);
        if (match) {
            if (!put(replacement)) return;
            ++*changes;
            // Scanning resumes after the matched text and never looks at the replacement, so
            // replacing a by aa ends. Matches do not overlap: aaa with aa replaced by b gives ba
            // and one change.
            at += oldSize;
        } else {
            if (!put(line.substr(at, 1))) return;
            ++at;
        }
    }
}

void INSERTLINE(std::int32_t* pool, KSMTYPE* state, const char* text, std::int32_t* length,
                std::int32_t* line, std::int32_t* status) {
    const std::string_view content(text, static_cast<std::size_t>(std::max(*length, 0)));
    // Running out of lines gives 2 and running out of characters gives 3; ALTERONELINE maps these
    // to its own codes.
    switch (insertModelLine(pool, state, *line, content)) {
    case StoreStatus::Done: *status = 0; break;
    case StoreStatus::TooManyLines:
    case StoreStatus::NoLineRoom: *status = 2; break;
    case StoreStatus::TooManyChars:
    case StoreStatus::NoTextRoom: *status = 3; break;
    }
}

// Status is 0 for success, including a line without a match, which is not stored again. A line
// number out of range gives 4, a result that is too long 3, and a result left empty 2. These cases
// return before the model is touched.
void ALTERONELINE(std::int32_t* pool, KSMTYPE* state, std::int32_t* line, const char* oldText,
                  std::int32_t* oldLen, const char* newText, std::int32_t* newLen,
                  std::int32_t* changes, std::int32_t* status) {
    *changes = 0;
    if (*line < 1 || *line > state->NUMLINES) {
        *status = 4;
        return;
    }
    const std::string current = modelLine(pool, state, *line);
    // A rewritten line may be as long as a line the reader takes, or as long as it was.
    std::int32_t capacity = std::max(state->LINECAP, static_cast<std::int32_t>(current.size()));
    std::vector<char> result(static_cast<std::size_t>(capacity) + 1);
    std::int32_t start = 1;
    auto length = static_cast<std::int32_t>(current.size());
    std::int32_t resultLen = 0, overflow = 0;
    ALTERLINE(oldText, oldLen, newText, newLen, current.data(), &start, &length, result.data(),
              &capacity, &resultLen, changes, &overflow);
    if (overflow != 0) {
        *status = 3;
        return;
    }
    *status = 0;
    if (*changes == 0) return;
    if (resultLen < 1) {
        *status = 2;
        return;
    }
    DELLINES(pool, state, line, line);
    std::int32_t inserted = 0;
    INSERTLINE(pool, state, result.data(), &resultLen, line, &inserted);
    // The codes cross over here: 2 from the insertion becomes 3, and 3 becomes 2. Both tests read
    // inserted, not status, so one mapping cannot trigger the other.
    if (inserted == 2) *status = 3;
    if (inserted == 3) *status = 2;
}

void ALTERCMD(std::int32_t* pool, KSMTYPE* state) {
    std::int32_t first = 0, last = 0;
    GETROWRANGE(pool, state, &first, &last);
    if (first < 1) {
        printError(pool, state, 61);
        return;
    }
    last = std::min(last, state->NUMLINES);
    if (last < first) return;

    // Half the prompt's length, rounded up: its 25 characters give 13.
    std::int32_t pairs = static_cast<std::int32_t>((std::strlen(kReplyPrompt) + 1) / 2);
    PROMPTLINE(state, kReplyPrompt, &pairs);
    std::string oldText, newText;
    if (!readReply(state, oldText, newText)) {
        printError(pool, state, 61);
        return;
    }
    auto oldLen = static_cast<std::int32_t>(oldText.size());
    auto newLen = static_cast<std::int32_t>(newText.size());

    ScreenOutput output(state);
    bool listed = false;
    std::int32_t status = 0;
    for (std::int32_t line = first; line <= last; ++line) {
        std::int32_t changes = 0;
        ALTERONELINE(pool, state, &line, oldText.data(), &oldLen, newText.data(), &newLen, &changes,
                     &status);
        // The first failure ends the loop; lines altered before it keep their new text.
        if (status >= 2) break;
        if (changes > 0 && state->OPTIONCOPIES.OUTLEVEL <= 0) {
            if (!listed) blankLine(state);
            listed = true;
            listLine(pool, state, line);
        }
    }
    if (listed) blankLine(state);
    // The channel goes back before the error is printed, so message 348 goes to the output that
    // was current before the command.
    output.restore();
    if (status >= 2) printError(pool, state, 348);
}

// The bound is inclusive: a value whose size equals CUTOFF also becomes zero.
void ZEROTOL(KSMTYPE* state, double* value) {
    if (std::fabs(*value) <= state->OPTIONCOPIES.CUTOFF) *value = 0.0;
}

// Sets result to -1 when the name matches one of the blank-separated patterns, or when there are
// no patterns at all, so an empty list accepts every name; otherwise 0. Case is ignored.
void NAMEINLIST(std::string_view patterns, std::string_view name, std::int32_t* result) {
    // Display names of members hold blanks ("X( B)"); a typed pattern cannot.
    std::string wanted;
    for (char c : name)
        if (c != ' ') wanted += upper(c);
    bool any = false;
    std::size_t at = 0;
    while (at < patterns.size()) {
        const std::size_t from = patterns.find_first_not_of(' ', at);
        if (from == std::string_view::npos) break;
        std::size_t to = patterns.find(' ', from);
        if (to == std::string_view::npos) to = patterns.size();
        std::string pattern(patterns.substr(from, to - from));
        for (char& c : pattern) c = upper(c);
        any = true;
        at = to;
        // Only the first star is a wildcard; a later one falls into the tail and is compared as a
        // character.
        const std::size_t star = pattern.find('*');
        bool match = false;
        if (star == std::string::npos) {
            match = pattern == wanted;
        } else {
            const std::string_view head(pattern.data(), star);
            const std::string_view tail(pattern.data() + star + 1, pattern.size() - star - 1);
            // The length test keeps head and tail from sharing characters: AB*BA does not match
            // ABA, which has 3 characters against the 4 needed. It also keeps the tail's start
            // position from going below zero.
            match = wanted.size() >= head.size() + tail.size() &&
                    std::string_view(wanted).substr(0, head.size()) == head &&
                    std::string_view(wanted).substr(wanted.size() - tail.size()) == tail;
        }
        if (match) {
            *result = -1;
            return;
        }
    }
    *result = any ? 0 : -1;
}

char UPCASE2(char c) { return upper(c); }

char UPCASE3(char c) { return upper(c); }

// Moves the text to the right end of the field and its trailing blanks to the front, in place: "AB
// " with width 4 becomes "  AB". Leading blanks count as text.
void RJUST(char* field, std::int32_t* width) {
    const std::int32_t w = std::max(*width, 0);
    std::int32_t used = w;
    while (used > 0 && field[used - 1] == ' ') --used;
    if (used == w) return;
    // Source and target may overlap, which memmove allows; the blanks must be written afterwards
    // or they would overwrite text not yet moved.
    std::memmove(field + (w - used), field, static_cast<std::size_t>(used));
    std::memset(field, ' ', static_cast<std::size_t>(w - used));
}
