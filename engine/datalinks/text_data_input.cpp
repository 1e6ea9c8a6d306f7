#include "engine/datalinks/text_data_input.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/accessors.h"
#include "engine/core/file_units.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/text_numbers.h"
#include "engine/datalinks/value_stores.h"

namespace {

constexpr std::int32_t kFirstRoom = 64;

std::string upperNoBlanks(const char* text, std::size_t cap) {
    std::string out;
    for (std::size_t i = 0; i < cap && text[i] != '\0'; ++i) {
        char c = text[i];
        if (c == ' ' || c == '\t') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        out.push_back(c);
    }
    return out;
}

std::string trimmed(const char* text, std::size_t cap) {
    std::size_t n = 0;
    while (n < cap && text[n] != '\0') ++n;
    while (n > 0 && text[n - 1] == ' ') --n;
    return std::string(text, n);
}

// A pool block that grows as values arrive: twice the count plus 2 when full.
class GrowingBlock {
public:
    GrowingBlock(std::int32_t* pool, KSMTYPE* state, std::int32_t type, std::int32_t width)
        : pool_(pool), state_(state), type_(type), width_(width) {}
    ~GrowingBlock() { RLSBLK(state_, &handle_); }
    GrowingBlock(const GrowingBlock&) = delete;
    GrowingBlock& operator=(const GrowingBlock&) = delete;

    // Room for entry count + 1; false when memory runs out.
    bool reserveNext(std::int32_t count) {
        if (count < capacity_) return true;
        const std::int64_t want = capacity_ == 0 ? kFirstRoom : 2 * std::int64_t{count} + 2;
        return resize(want);
    }
    bool resize(std::int64_t entries) {
        const std::int64_t elements = std::max<std::int64_t>(entries, 1) * width_;
        if (elements > GROWLIMITTEXT) return false;
        std::int32_t n = static_cast<std::int32_t>(elements);
        std::int32_t type = type_;
        std::int32_t status = 0;
        SETBLK(&type, &n, pool_, state_, &handle_, &status);
        if (status != 0 || n < elements) return false;
        capacity_ = static_cast<std::int32_t>(std::max<std::int64_t>(entries, 1));
        return true;
    }
    template <class T>
    T* at(std::int32_t i) {
        return blockPtr<T>(pool_, state_, handle_) + std::int64_t{i - 1} * width_;
    }
    std::int32_t release() {
        const std::int32_t h = handle_;
        handle_ = 0;
        return h;
    }

private:
    static constexpr std::int64_t GROWLIMITTEXT = 2147483640;
    std::int32_t* pool_;
    KSMTYPE* state_;
    std::int32_t type_;
    std::int32_t width_;
    std::int32_t handle_ = 0;
    std::int32_t capacity_ = 0;
};

class TextReader {
public:
    TextReader(std::int32_t* pool, KSMTYPE* state) : pool_(pool), state_(state) {}

    std::int32_t run(std::int32_t sourceCode, const char* source, std::int32_t width,
                     std::int32_t expected, std::int32_t kindBlk, std::int32_t endMode,
                     const char* endMarker, std::int32_t lineLimit, std::int32_t* numBlk,
                     std::int32_t* nameBlk, std::int32_t* numCount, std::int32_t* nameCount,
                     std::int32_t* skipped);

private:
    std::int32_t open(const char* source);
    void closeUnit();
    // Next non-empty line into line_; false at the end of the input (status_ may be set).
    bool nextLine();
    void blankComments();
    bool atMarker(std::size_t at) const;
    bool tokenEnd(std::size_t at) const;
    // Moves to the next token; false when the input is used up or the marker is met.
    bool seekToken();
    std::string readToken();
    bool readNumber(double* value);
    void passSeparator();
    void saveRest();

    std::int32_t* pool_;
    KSMTYPE* state_;
    bool console_ = false;
    std::string prompt_;
    std::int32_t unit_ = 0;
    std::int64_t file_ = 0;
    std::string line_;
    std::size_t pos_ = 0;
    bool commentOpen_ = false;
    bool markerMode_ = false;
    bool stoppedAtMarker_ = false;
    std::string marker_;
    std::int32_t lineLimit_ = 0;
    std::int32_t linesRead_ = 0;
    std::int32_t status_ = TEXT_DONE;
};

std::int32_t TextReader::open(const char* source) {
    const std::string name = trimmed(source, KSM_TEXTLEN);
    if (console_) {
        prompt_ = name;
        return TEXT_DONE;
    }
    unit_ = FINDUNIT(state_, name.c_str());
    FileUnitTable& units = state_->FILEUNITS;
    if (unit_ > 0) {
        file_ = units.UNITFILE[unit_];
        std::int32_t& saved = units.UNITSAVEDLINE[unit_];
        if (saved > 0) {
            const auto bytes = static_cast<std::int32_t>(
                std::min<std::int64_t>(4 * state_->BLKSIZE[saved], 2147483640));
            const std::int32_t len = std::clamp<std::int32_t>(units.UNITLINELEN[unit_], 0, bytes);
            line_.assign(blockPtr<char>(pool_, state_, saved), static_cast<std::size_t>(len));
            pos_ = static_cast<std::size_t>(
                std::clamp<std::int32_t>(units.UNITLINEPOS[unit_], 0, len));
            RLSBLK(state_, &saved);
        }
        units.UNITDATA = unit_;
        return TEXT_DONE;
    }
    auto fail = [&]() {
        std::memset(state_->ERRFILE, ' ', KSM_TEXTLEN);
        std::memcpy(state_->ERRFILE, name.data(), std::min<std::size_t>(name.size(), KSM_TEXTLEN));
        state_->ERRFILE[KSM_TEXTLEN] = '\0';
        return TEXT_NOFILE;
    };
    if (name.empty() || CFEXIST(name.c_str()) == 0) return fail();
    file_ = CFOPEN(name.c_str(), "r");
    if (file_ == 0) return fail();
    // Registering makes the unit the include reader's current one; that one stays.
    const std::int32_t includeUnit = units.UNITCUR;
    auto len = static_cast<std::int32_t>(name.size());
    std::int64_t handle = file_;
    if (OPENUNIT(state_, name.c_str(), &len, &handle) != 0) {
        CFCLOSE(&file_);
        return TEXT_NOROOM;
    }
    units.UNITCUR = includeUnit;
    unit_ = units.UNITRECENT;
    units.UNITDATA = unit_;
    return TEXT_DONE;
}

void TextReader::closeUnit() {
    if (unit_ <= 0) return;
    FileUnitTable& units = state_->FILEUNITS;
    RLSBLK(state_, &units.UNITSAVEDLINE[unit_]);
    if (units.UNITDATA == unit_) units.UNITDATA = 0;
    std::int32_t u = unit_;
    CLOSEUNIT(state_, &u);
    unit_ = 0;
    file_ = 0;
}

void TextReader::blankComments() {
    for (char& c : line_) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        if (commentOpen_) {
            if (c == ';') commentOpen_ = false;
            c = ' ';
        } else if (c == '!') {
            commentOpen_ = true;
            c = ' ';
        }
    }
}

bool TextReader::nextLine() {
    for (;;) {
        if (lineLimit_ > 0 && linesRead_ >= lineLimit_) return false;
        if (console_) {
            auto pairs = static_cast<std::int32_t>((prompt_.size() + 1) / 2);
            std::string shown = prompt_;
            shown.resize(static_cast<std::size_t>(2 * pairs), ' ');
            state_->CMDLEN = 0;
            state_->CMDCURSOR = 0;
            PROMPTLINE(state_, shown.c_str(), &pairs);
            if (state_->CMDLEN <= 0) return false;
            line_.assign(state_->CMDLINE,
                         static_cast<std::size_t>(std::min(state_->CMDLEN, KSM_TEXTLEN)));
        } else {
            line_.clear();
            char buffer[1024];
            const std::int32_t size = sizeof buffer;
            bool got = false;
            while (CFGETS(buffer, &size, &file_) != nullptr) {
                got = true;
                line_ += buffer;
                if (!line_.empty() && line_.back() == '\n') break;
            }
            if (!got) {
                if (CFEOF(&file_) == 0) status_ = TEXT_READERROR;
                closeUnit();
                return false;
            }
        }
        ++linesRead_;
        pos_ = 0;
        blankComments();
        if (line_.find_first_not_of(' ') != std::string::npos) return true;
    }
}

bool TextReader::atMarker(std::size_t at) const {
    if (!markerMode_ || marker_.empty() || at + marker_.size() > line_.size()) return false;
    for (std::size_t i = 0; i < marker_.size(); ++i) {
        char c = line_[at + i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != marker_[i]) return false;
    }
    return true;
}

bool TextReader::tokenEnd(std::size_t at) const {
    return at >= line_.size() || line_[at] == ' ' || line_[at] == ',' || atMarker(at);
}

bool TextReader::seekToken() {
    for (;;) {
        while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
        if (pos_ < line_.size()) {
            if (atMarker(pos_)) {
                pos_ += marker_.size();
                stoppedAtMarker_ = true;
                return false;
            }
            return true;
        }
        if (!nextLine()) return false;
    }
}

std::string TextReader::readToken() {
    const char open = line_[pos_];
    if (open == '\'' || open == '"') {
        const std::size_t close = line_.find(open, pos_ + 1);
        if (close == std::string::npos) {
            pos_ = line_.size();
            return {};
        }
        std::string token = line_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        return token;
    }
    const std::size_t from = pos_;
    while (!tokenEnd(pos_)) ++pos_;
    return line_.substr(from, pos_ - from);
}

bool TextReader::readNumber(double* value) {
    double sign = 1.0;
    if (line_[pos_] == '+' || line_[pos_] == '-') {
        sign = line_[pos_] == '-' ? -1.0 : 1.0;
        ++pos_;
        while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
    }
    auto at = static_cast<std::int32_t>(pos_);
    auto end = static_cast<std::int32_t>(line_.size());
    std::int32_t flag = NUM_NONE;
    double x = 0.0;
    if (at < end) TXT2NM(state_, line_.c_str(), &at, &end, &flag, &x);
    if (flag == NUM_NONE || !tokenEnd(static_cast<std::size_t>(at))) return false;
    pos_ = static_cast<std::size_t>(at);
    *value = sign * x;
    return true;
}

void TextReader::passSeparator() {
    std::size_t at = pos_;
    while (at < line_.size() && line_[at] == ' ') ++at;
    if (at < line_.size() && line_[at] == ',') pos_ = at + 1;
}

void TextReader::saveRest() {
    if (unit_ <= 0) return;
    FileUnitTable& units = state_->FILEUNITS;
    std::int32_t& saved = units.UNITSAVEDLINE[unit_];
    RLSBLK(state_, &saved);
    if (pos_ >= line_.size()) return;
    std::int32_t type = BT_CHAR;
    auto n = static_cast<std::int32_t>(line_.size());
    std::int32_t status = 0;
    SETBLK(&type, &n, pool_, state_, &saved, &status);
    if (status != 0) {
        RLSBLK(state_, &saved);
        return;
    }
    std::memcpy(blockPtr<char>(pool_, state_, saved), line_.data(), line_.size());
    units.UNITLINELEN[unit_] = static_cast<std::int32_t>(line_.size());
    units.UNITLINEPOS[unit_] = static_cast<std::int32_t>(pos_);
}

std::int32_t TextReader::run(std::int32_t sourceCode, const char* source, std::int32_t width,
                             std::int32_t expected, std::int32_t kindBlk, std::int32_t endMode,
                             const char* endMarker, std::int32_t lineLimit, std::int32_t* numBlk,
                             std::int32_t* nameBlk, std::int32_t* numCount, std::int32_t* nameCount,
                             std::int32_t* skipped) {
    console_ = sourceCode == TEXTSOURCE_CONSOLE;
    markerMode_ = endMode == TEXTEND_MARKER && endMarker != nullptr;
    if (markerMode_) marker_ = upperNoBlanks(endMarker, KSM_TEXTLEN);
    lineLimit_ = lineLimit;
    const bool known = expected >= 0 && expected != TEXTCOUNT_UNKNOWN;
    const std::int32_t columns = std::max(width, 1);

    GrowingBlock numbers(pool_, state_, BT_DOUBLE, 1);
    GrowingBlock names(pool_, state_, BT_CHAR, NAMEWIDTH);
    std::int32_t nnum = 0, nname = 0, nskip = 0;
    if (!numbers.reserveNext(0) || !names.reserveNext(0)) return TEXT_NOROOM;
    if (const std::int32_t s = open(source); s != TEXT_DONE) return s;

    std::int32_t status = TEXT_DONE;
    for (;;) {
        const std::int32_t total = nnum + nname;
        if (known && total >= expected && (total + nskip) % columns == 0) break;
        if (!seekToken()) break;
        const std::int32_t column = (total + nskip) % columns + 1;
        const std::int32_t kind = kindBlk > 0 && column <= state_->BLKSIZE[kindBlk]
                                      ? blockPtr<std::int32_t>(pool_, state_, kindBlk)[column - 1]
                                      : 1;
        if (kind == 0) {
            readToken();
            ++nskip;
        } else if (kind == 4 || kind == 5) {
            std::string token = readToken();
            const std::int32_t len =
                makeMemberName(token.data(), static_cast<std::int32_t>(token.size()));
            if (len <= 0) {
                status = TEXT_MISSING;
                break;
            }
            if (!names.reserveNext(nname)) {
                status = TEXT_NOROOM;
                break;
            }
            char* slot = names.at<char>(++nname);
            std::memset(slot, ' ', NAMEWIDTH);
            std::memcpy(slot, token.data(), static_cast<std::size_t>(len));
        } else {
            double x = 0.0;
            if (!readNumber(&x)) {
                status = TEXT_MISSING;
                break;
            }
            if (!numbers.reserveNext(nnum)) {
                status = TEXT_NOROOM;
                break;
            }
            *numbers.at<double>(++nnum) = x;
        }
        passSeparator();
        if (known && nnum + nname > expected) {
            status = TEXT_TOOMANY;
            break;
        }
    }
    if (status == TEXT_DONE && status_ != TEXT_DONE) status = status_;
    if (status == TEXT_DONE) {
        const std::int32_t total = nnum + nname;
        const bool whole = known ? total == expected : (total + nskip) % columns == 0;
        if (!whole) {
            state_->ERRINT1 = total;
            state_->ERRINT2 = known ? expected : total + nskip;
            status = TEXT_COUNT;
        }
    }
    if (markerMode_ && unit_ > 0) saveRest();
    if (console_) {
        // The data lines are no command lines: nothing of them is left for the command reader.
        state_->CMDLEN = 0;
        state_->CMDCURSOR = 0;
    }
    // A failed read stops its statement: the file is not left open half read.
    if (status != TEXT_DONE) {
        closeUnit();
        return status;
    }
    if (!numbers.resize(nnum) || !names.resize(nname)) return TEXT_NOROOM;
    *numBlk = numbers.release();
    *nameBlk = names.release();
    *numCount = nnum;
    *nameCount = nname;
    *skipped = nskip;
    return TEXT_DONE;
}

}  // namespace

extern "C" {

void READTEXTFILE(std::int32_t* pool, KSMTYPE* state, std::int32_t* sourceCode, const char* source,
                  std::int32_t* width, std::int32_t* expected, std::int32_t* /*objBlk*/,
                  std::int32_t* kindBlk, std::int32_t* endMode, const char* endMarker,
                  std::int32_t* lineLimit, std::int32_t* numBlk, std::int32_t* nameBlk,
                  std::int32_t* numCount, std::int32_t* nameCount, std::int32_t* skipped,
                  std::int32_t* status) {
    *numBlk = 0;
    *nameBlk = 0;
    *numCount = *nameCount = *skipped = 0;
    const std::int32_t digitNames = state->DIGITNAMES;
    state->DIGITNAMES = 1;
    try {
        TextReader reader(pool, state);
        *status = reader.run(*sourceCode, source, *width, *expected, *kindBlk, *endMode, endMarker,
                             *lineLimit, numBlk, nameBlk, numCount, nameCount, skipped);
    } catch (...) {
        *status = TEXT_NOROOM;
    }
    state->DIGITNAMES = digitNames;
}

}  // extern "C"
