#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/model_session.h"
#include "engine/core/model_text.h"
#include "engine/core/pool.h"

namespace {

using Lines = std::vector<std::string>;

struct LoadCase {
    std::string text;
    Lines lines;
};

TEST_F(ModelSession, LoadSplitsTheTextAtItsLineEnds) {
    const std::vector<LoadCase> cases = {
        {"A\r\nB", {"A", "B"}},
        {"A\r\nB\r\n", {"A", "B", ""}},
        {"A\r\rB", {"A", "B"}},              // a run of CRs ends one line
        {"A\r\n\r\nB", {"A", "", "B"}},
        {"A\rB", {"A", "B"}},
        {"A\nB", {"A", "B"}},                // a bare LF ends a line too
        {"A\n\nB\n", {"A", "", "B", ""}},
        {"\tX  Y\t", {" X  Y "}},            // tabs are stored as blanks
    };
    for (const LoadCase& c : cases) {
        st()->NUMLINES = 0;
        load(c.text);
        EXPECT_EQ(lines(), c.lines) << c.text;
        EXPECT_EQ(entry(1), 1);
    }
    load("A\r\nB");
    EXPECT_EQ(st()->TEXTCAP, 3);
    EXPECT_EQ(st()->LINETABCAP, 4);
}

TEST_F(ModelSession, CrLfAndLfTextsGiveTheSameStore) {
    load("MAX = X;\r\nX <= 2;\r\n\r\nEND-ish");
    const Lines crlf = lines();
    st()->NUMLINES = 0;
    load("MAX = X;\nX <= 2;\n\nEND-ish");
    EXPECT_EQ(lines(), crlf);
    st()->NUMLINES = 0;
    load("MAX = X;\rX <= 2;\r\nEND-ish");
    EXPECT_EQ(lines(), (Lines{"MAX = X;", "X <= 2;", "END-ish"}));  // CR CR is one line end
}

TEST_F(ModelSession, EmptyTexts) {
    load(std::string_view("\0", 1), 5);
    EXPECT_EQ(lines(), (Lines{""}));
    st()->NUMLINES = 0;
    load("", 0);
    EXPECT_EQ(st()->NUMLINES, 0);
    EXPECT_EQ(st()->TEXTBLK, 0);
}

TEST_F(ModelSession, TheSameTextLeavesTheStoreAlone) {
    load("X = 1;\r\nY = 2;");
    st()->TEXTCAP = -7;  // a mark that a reload would overwrite
    load("X = 1;\r\nY = 2;");
    load("X = 1;\nY = 2;\r\n");  // one more line end does not count
    EXPECT_EQ(st()->TEXTCAP, -7);
    load("X = 1;\r\nY\t= 2;");  // a tab never equals the blank stored for it
    EXPECT_NE(st()->TEXTCAP, -7);
    EXPECT_EQ(lines(), (Lines{"X = 1;", "Y = 2;"}));
}

TEST_F(ModelSession, AChangedLineBreakIsAChangedText) {
    load("X\r\n1");
    load("X1");
    EXPECT_EQ(lines(), (Lines{"X1"}));
    load("A\r\n\r\n\r\n");  // trailing empty lines are lines of the text
    load("A");
    EXPECT_EQ(lines(), (Lines{"A"}));
}

TEST_F(ModelSession, TheLineTableGrowsForLongTexts) {
    std::string text;
    Lines expected;
    for (int k = 1; k <= 33; ++k) {
        expected.push_back("LINE " + std::to_string(k));
        text += expected.back() + "\r\n";
    }
    text.resize(text.size() - 2);
    load(text);
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(st()->LINETABCAP, 35);
}

TEST_F(ModelSession, MoreCharactersThanTheCountStopTheLoad) {
    load("AB\r\nCDEFGH", 4);
    EXPECT_EQ(lines(), (Lines{"AB"}));
    EXPECT_NE(out().find("  The model generator ran out of memory."), std::string::npos) << out();
}

TEST_F(ModelSession, GtlineAppendsOneLineWithCrLf) {
    load("AB\r\n\r\nC");
    std::vector<char> buffer(64, '#');
    std::int32_t len = 0;
    for (std::int32_t k : {0, 4}) {
        GTLINE(pool(), st(), &k, &len, buffer.data());
        EXPECT_EQ(len, 0);
    }
    for (std::int32_t k = 1; k <= 4; ++k) GTLINE(pool(), st(), &k, &len, buffer.data());
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(len)), "AB\r\n\r\nC\r\n");
    EXPECT_EQ(buffer[static_cast<std::size_t>(len)], '#');
}

TEST_F(ModelSession, GtlineGivesNothingOfAHiddenModel) {
    load("SECRET = 1;");
    st()->MODELHIDDEN = 2;
    std::vector<char> buffer(64, '#');
    std::int32_t len = 0, k = 1;
    GTLINE(pool(), st(), &k, &len, buffer.data());
    EXPECT_EQ(len, 0);
}

struct DeleteCase {
    std::int32_t first, last;
    Lines lines;
};

TEST_F(ModelSession, DellinesClipsTheRangeAndCutsTheBlocks) {
    const std::vector<DeleteCase> cases = {
        {2, 3, {"L1", "L4", "L5"}},
        {0, 1, {"L2", "L3", "L4", "L5"}},
        {4, 99, {"L1", "L2", "L3"}},
        {3, 2, {"L1", "L2", "L3", "L4", "L5"}},
        {1, 5, {}},
    };
    for (const DeleteCase& c : cases) {
        st()->NUMLINES = 0;
        load("L1\r\nL2\r\nL3\r\nL4\r\nL5");
        std::int32_t first = c.first, last = c.last;
        DELLINES(pool(), st(), &first, &last);
        EXPECT_EQ(lines(), c.lines) << c.first << ".." << c.last;
        EXPECT_EQ(st()->TEXTCAP, entry(st()->NUMLINES + 1));
        EXPECT_EQ(st()->LINETABCAP, st()->NUMLINES + 2);
    }
}

TEST_F(ModelSession, DeletingEveryLineMakesTheModelVisible) {
    load("A\r\nB");
    st()->MODELHIDDEN = 2;
    std::int32_t first = 1, last = 2;
    DELLINES(pool(), st(), &first, &last);
    EXPECT_EQ(st()->NUMLINES, 0);
    EXPECT_EQ(st()->MODELHIDDEN, 0);
    EXPECT_EQ(entry(1), 1);
    EXPECT_EQ(st()->TEXTCAP, 1);
}

TEST_F(ModelSession, SnapshotsTellWhetherTheTextChanged) {
    load("X\r\n1");
    std::int32_t h = 0, len = 0;
    SAVEMODELTEXT(pool(), st(), &h, &len);
    ASSERT_GT(h, 0);
    EXPECT_EQ(SAMEMODELTEXT(pool(), st(), &h, &len), -1);
    load("X1");  // the same characters broken differently
    EXPECT_EQ(SAMEMODELTEXT(pool(), st(), &h, &len), 0);
    SAVEMODELTEXT(pool(), st(), &h, &len);
    EXPECT_EQ(SAMEMODELTEXT(pool(), st(), &h, &len), -1);
    load("X2");
    EXPECT_EQ(SAMEMODELTEXT(pool(), st(), &h, &len), 0);

    std::int32_t none = 0, zero = 0;
    EXPECT_EQ(SAMEMODELTEXT(pool(), st(), &none, &zero), 0);
    st()->NUMLINES = 0;
    SAVEMODELTEXT(pool(), st(), &h, &len);  // no text: no snapshot
    EXPECT_EQ(h, 0);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(SAMEMODELTEXT(pool(), st(), &h, &len), 0);
}

TEST_F(ModelSession, TheThreeSnapshotsOfOneTextShareOneBlock) {
    KSMTYPE& s = *st();
    load("X\r\n1");
    SAVEMODELTEXT(pool(), st(), &s.COMPTEXT, &s.COMPTEXTLEN);
    SAVEMODELTEXT(pool(), st(), &s.GENTEXT, &s.GENTEXTLEN);
    ASSERT_GT(s.COMPTEXT, 0);
    EXPECT_EQ(s.GENTEXT, s.COMPTEXT);
    EXPECT_EQ(s.GENTEXTLEN, s.COMPTEXTLEN);
    // A changed text gets a block of its own; the earlier snapshots still see the change.
    load("X\r\n2");
    SAVEMODELTEXT(pool(), st(), &s.SOLVETEXT, &s.SOLVETEXTLEN);
    EXPECT_NE(s.SOLVETEXT, s.COMPTEXT);
    EXPECT_EQ(SAMEMODELTEXT(pool(), st(), &s.COMPTEXT, &s.COMPTEXTLEN), 0);
    EXPECT_EQ(SAMEMODELTEXT(pool(), st(), &s.SOLVETEXT, &s.SOLVETEXTLEN), -1);
    // Saved again, a shared snapshot leaves its partner's copy as it was.
    SAVEMODELTEXT(pool(), st(), &s.GENTEXT, &s.GENTEXTLEN);
    EXPECT_EQ(s.GENTEXT, s.SOLVETEXT);
    load("X\r\n1");
    EXPECT_EQ(SAMEMODELTEXT(pool(), st(), &s.COMPTEXT, &s.COMPTEXTLEN), -1);
    // Each shared block is released once, by the last snapshot that lets it go.
    const std::int32_t handlesBefore = s.FREEHANDLES;
    const std::int64_t words = std::int64_t{s.BLKSIZE[s.COMPTEXT]} + s.BLKSIZE[s.GENTEXT];
    const std::int64_t freeBefore = s.FREEWORDS;
    for (std::int32_t* h : {&s.GENTEXT, &s.COMPTEXT, &s.SOLVETEXT}) {
        EXPECT_GT(*h, 0);
        releaseSnapshot(st(), h);
        EXPECT_EQ(*h, 0);
    }
    EXPECT_EQ(s.FREEHANDLES, handlesBefore + 2);
    EXPECT_EQ(s.FREEWORDS, freeBefore + words);
}

TEST_F(ModelSession, ChkmodeltextReportsAMissingModel) {
    std::int32_t report = -1, quiet = 0;
    EXPECT_EQ(CHKMODELTEXT(pool(), st(), &quiet), -1);
    EXPECT_EQ(out(), "");
    EXPECT_EQ(CHKMODELTEXT(pool(), st(), &report), -1);
    EXPECT_NE(out().find("  There is no current model."), std::string::npos);
    load("X = 1;");
    EXPECT_EQ(CHKMODELTEXT(pool(), st(), &report), 0);
}

TEST_F(ModelSession, ComparisonIgnoresOneTrailingLineEndOnEitherSide) {
    struct Case {
        std::string stored, given;
        bool same;
    };
    const std::vector<Case> cases = {
        {"A\r\nB", "A\r\nB", true},       {"A\r\nB", "A\r\nB\r\n", true},
        {"A\r\nB\r\n", "A\r\nB", true},   {"A\r\nB", "A\r\nB\r\n\r\n", false},
        {"A\r\n\r\n", "A", false},        {"A\r\nB", "A\nB", true},
        {"A\r\nB", "AB", false},          {"A B", "A\tB", false},
    };
    for (const Case& c : cases) {
        st()->NUMLINES = 0;
        load(c.stored);
        std::int32_t n = static_cast<std::int32_t>(c.given.size()), same = 7;
        SAMEASSTORED(pool(), st(), &st()->LINETAB, &st()->TEXTBLK, &st()->NUMLINES, c.given.c_str(),
                     &n, &same);
        EXPECT_EQ(same, c.same ? -1 : 0) << c.stored << " / " << c.given;
    }
}

TEST_F(ModelSession, InsertedLinesMoveTheLaterOnesDown) {
    load("A\r\nC");
    EXPECT_EQ(insertModelLine(pool(), st(), 2, "B"), StoreStatus::Done);
    EXPECT_EQ(insertModelLine(pool(), st(), 1, ""), StoreStatus::Done);
    EXPECT_EQ(appendModelLine(pool(), st(), "D"), StoreStatus::Done);
    EXPECT_EQ(lines(), (Lines{"", "A", "B", "C", "D"}));
    EXPECT_EQ(insertModelLine(pool(), st(), 9, "X"), StoreStatus::NoLineRoom);
    EXPECT_EQ(modelTextWithEnds(pool(), st(), "|"), "|A|B|C|D|");
}

TEST_F(ModelSession, TextItemBlocks) {
    std::int32_t h = 0, used = 0, cap = 0, n = 3, status = 9;
    APPENDTEXT(pool(), st(), &h, &used, &cap, "abc", &n, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(cap, 256);
    EXPECT_EQ(used, 4);
    EXPECT_EQ(std::memcmp(blockPtr<char>(pool(), st(), h), "abc", 4), 0);

    std::int32_t negative = -1;
    APPENDTEXT(pool(), st(), &h, &used, &cap, "x", &negative, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(used, 4);

    const std::string big(1000, 'q');
    n = static_cast<std::int32_t>(big.size());
    APPENDTEXT(pool(), st(), &h, &used, &cap, big.c_str(), &n, &status);
    EXPECT_EQ(status, 0);
    std::vector<char> buffer(1200, '#');
    std::int32_t start = 1, length = 0;
    GETBLKSTR(pool(), st(), &h, &start, buffer.data(), &length);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(std::string(buffer.data()), "abc");
    start = 5;
    GETBLKSTR(pool(), st(), &h, &start, buffer.data(), &length);
    EXPECT_EQ(length, 799);
    EXPECT_EQ(buffer[799], '\0');
}

TEST(TextServices, InttextAndUpcase) {
    char text[11] = {};
    std::int32_t length = 0;
    for (auto [value, digits] : {std::pair{-42, "42"}, std::pair{0, "0"}, std::pair{2147483647, "2147483647"}}) {
        std::int32_t v = value;
        INTTEXT(&v, text, &length);
        EXPECT_EQ(std::string(text, 10), (digits + std::string(10 - std::strlen(digits), ' ')));
        EXPECT_EQ(length, static_cast<std::int32_t>(std::strlen(digits)));
    }
    char out = 0;
    for (auto [in, expected] : {std::pair{'a', 'A'}, std::pair{'z', 'Z'}, std::pair{'Q', 'Q'}, std::pair{'{', '{'}}) {
        UPCASE(&out, &in);
        EXPECT_EQ(out, expected);
    }
}

}  // namespace
