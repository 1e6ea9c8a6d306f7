// A look along the scanner's buffer past the symbol just read, for statements whose kind
// shows only further on. Nothing is consumed.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "engine/core/ksmtype.h"

namespace stmtc {

class BufferLookahead {
 public:
    explicit BufferLookahead(const KSMTYPE* s)
        : b_(s->SYMBUFF), i_(std::max(s->BUFFPTR, 0)),
          end_(std::min(s->BUFFEND, KSM_SYMBUFFLEN)) {}

    static bool nameStart(char c) {
        return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
    }
    static bool nameChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
    }
    static bool blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

    bool atEnd() const { return i_ >= end_; }
    // The character here; only when !atEnd().
    char here() const { return b_[i_]; }
    bool at(char c) const { return i_ < end_ && b_[i_] == c; }
    void step() { ++i_; }
    void skipBlanks() {
        while (i_ < end_ && blank(b_[i_])) ++i_;
    }
    // Past the name starting here; false (not moved) when none starts here.
    bool skipName() {
        if (i_ >= end_ || !nameStart(b_[i_])) return false;
        while (i_ < end_ && nameChar(b_[i_])) ++i_;
        return true;
    }
    // Past a bracketed group starting here; false when it is not closed before the end or
    // holds ';' or '='.
    bool skipGroup() {
        std::int32_t depth = 0;
        for (; i_ < end_; ++i_) {
            if (b_[i_] == '(') ++depth;
            else if (b_[i_] == ')' && --depth == 0) break;
            else if (b_[i_] == ';' || b_[i_] == '=') return false;
        }
        if (i_ >= end_) return false;
        ++i_;
        return true;
    }
    // "@NAME (" from here: NAME upper-cased, or "" when the text is not of that form.
    std::string functionName() {
        if (!at('@')) return {};
        std::string word;
        for (++i_; i_ < end_ && nameChar(b_[i_]); ++i_)
            word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(b_[i_]))));
        skipBlanks();
        if (!at('(')) return {};
        return word;
    }

 private:
    const char* b_;
    std::int32_t i_;
    std::int32_t end_;
};

}  // namespace stmtc
