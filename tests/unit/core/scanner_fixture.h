// A fresh session with model text laid out in the store's two blocks and the scanner and
// reader reset as before a compile, with helpers that run GETSYM and NEXTCHR over it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "common/engine_session.h"
#include "common/test_host.h"
#include "engine/compiler/token_table.h"
#include "engine/core/file_units.h"
#include "engine/core/ksmtype.h"
#include "engine/core/model_char_reader.h"
#include "engine/core/model_scanner.h"
#include "engine/core/pool.h"

// What one GETSYM call gave.
struct Symbol {
    // The -99 seeds make a result that GETSYM did not write stand out from a real 0.
    std::int32_t result = -99;
    std::int32_t status = -99;
    std::int32_t integer = -99;
    double real = -99.0;
    std::string name;  // trailing blanks cut
    std::int32_t nameLen = -99;
    std::string text;
    std::int32_t symbolStart = -99;
};

class ScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        session_ = std::make_unique<testsupport::EngineSession>(8 << 20);
    }
    void TearDown() override {
        // Runs while session_ still exists, because CLOSEUNITS works on the session's state.
        std::int32_t all = 0;
        CLOSEUNITS(st(), &all);
    }

    std::int32_t* pool() { return session_->pool(); }
    KSMTYPE* st() { return session_->state(); }

    // Stores the lines as the model text and resets the scanner and the reader.
    void model(const std::vector<std::string>& lines) {
        std::string chars;
        // Line starts count from 1, and one closing entry points past the text. The lines are
        // joined without separators, so this table alone shows where they end: {"AB", "CDE"} gives
        // the text ABCDE and the starts 1, 3, 6.
        std::vector<std::int32_t> starts{1};
        for (const std::string& l : lines) {
            chars += l;
            starts.push_back(static_cast<std::int32_t>(chars.size()) + 1);
        }
        // One element more than the text, so an empty model still asks for a block of size 1.
        std::int32_t type = BT_CHAR, n = static_cast<std::int32_t>(chars.size()) + 1, status = -1;
        SETBLK(&type, &n, pool(), st(), &st()->TEXTBLK, &status);
        // A failed ASSERT leaves only this helper, not the calling test, and needs the helper to
        // return void.
        ASSERT_EQ(status, 0);
        std::memcpy(blockPtr<char>(pool(), st(), st()->TEXTBLK), chars.data(), chars.size());
        type = BT_INT;
        n = static_cast<std::int32_t>(starts.size()) + 1;
        SETBLK(&type, &n, pool(), st(), &st()->LINETAB, &status);
        ASSERT_EQ(status, 0);
        std::memcpy(blockPtr<std::int32_t>(pool(), st(), st()->LINETAB), starts.data(),
                    starts.size() * 4);
        // The closing entry of the table is not counted as a line.
        st()->NUMLINES = static_cast<std::int32_t>(lines.size());
        end_ = static_cast<std::int32_t>(chars.size());
        INITUNITS(st());
        // No character has been read yet, and a buffer start of 1 behind an end of 0 means the
        // buffer is empty, so the first read has to fetch from the model text.
        st()->MODPTR = 0;
        st()->BUFFPTR = 1;
        st()->BUFFEND = 0;
        st()->PUSHCNT = 0;
        st()->QUOTESTATE = '\0';
        st()->INCLUDECOUNT = 0;
        st()->BIGNUMCOUNT = 0;
    }

    const char* chars() { return blockPtr<char>(pool(), st(), st()->TEXTBLK); }

    // GETSYM over the token table with the admissible tokens given by number.
    Symbol sym(std::initializer_list<std::int32_t> admissible, std::int32_t flags = 0,
               std::int32_t special = TOK_END) {
        std::vector<std::int32_t> list(admissible);
        std::int32_t count = static_cast<std::int32_t>(list.size());
        Symbol s;
        char name[64];
        // The name comes back blank-padded in 64 characters without a terminator; the # filling
        // shows up in the result if GETSYM leaves part of it unwritten.
        std::memset(name, '#', sizeof name);
        std::string text(KSM_TEXTLEN, '#');
        std::int32_t textLen = -99, spare = 0;
        // MODPTR is passed by address and keeps its place in the session, so successive sym()
        // calls walk on through the text until model() resets it.
        GETSYM(pool(), st(), chars(), &st()->MODPTR, &end_, TOKENTEXT.data(), tokenStartTable(),
               list.data(), &count, &s.result, &s.integer, &s.real, name, &s.nameLen, text.data(),
               &textLen, &spare, &special, &s.symbolStart, &flags, &s.status);
        // A negative length means that no name was given; the # filling is then not copied and
        // s.name stays empty.
        if (s.nameLen >= 0) {
            s.name.assign(name, 64);
            while (!s.name.empty() && s.name.back() == ' ') s.name.pop_back();
        }
        if (textLen >= 0) s.text = text.substr(0, static_cast<std::size_t>(textLen));
        return s;
    }

    // The reader's whole stream; markers shown as "<n>", the stream's status in *status.
    std::string stream(std::int32_t* status = nullptr, int limit = 100000) {
        std::string out;
        std::int32_t st_ = 0;
        // The limit ends the loop even if the reader never reports an end or an error.
        for (int i = 0; i < limit; ++i) {
            char comment = '!', c = ' ';
            std::int32_t more = 0, endFlag = 0;
            NEXTCHR(pool(), st(), &comment, chars(), &st()->MODPTR, &end_, &more, &c, &endFlag,
                    &st_);
            // Tested before c is used, so the character of the ending call is not added to the
            // stream.
            if (st_ != 0 || endFlag != 0) break;
            // A marker is six characters: a NUL, four bytes of line number with the lowest first,
            // and a closing NUL. The bytes 2, 1, 0, 0 give 1 * 256 + 2, shown as <258>.
            if (c == '\0') {
                char bytes[5];
                for (char& b : bytes) {
                    NEXTCHR(pool(), st(), &comment, chars(), &st()->MODPTR, &end_, &more, &b,
                            &endFlag, &st_);
                }
                std::int32_t line = 0;
                for (int k = 3; k >= 0; --k) line = line * 256 + static_cast<unsigned char>(bytes[k]);
                out += "<" + std::to_string(line) + ">";
                EXPECT_EQ(bytes[4], '\0');
                continue;
            }
            out += c;
        }
        if (status != nullptr) *status = st_;
        return out;
    }

    // Number of the last character, counted from 1; GETSYM and NEXTCHR take it by address as the
    // end of the text.
    std::int32_t end_ = 0;

private:
    std::unique_ptr<testsupport::EngineSession> session_;
};
