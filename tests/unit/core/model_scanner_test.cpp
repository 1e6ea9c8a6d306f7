/*
 * Checks how the scanner turns model text into symbols. A test loads a text and calls sym() with
 * the token numbers it would accept; the result is the position of the matching token in that
 * list, and the values come back in a Symbol. Successive calls continue through the same text, so
 * their order within a test matters. Further tests cover line tracking, refills, traces and the
 * small LP readers, and the last ones require the dispatch over a token list to give the same
 * reading as trying the tokens in turn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scanner_fixture.h"

namespace {

// Token numbers of the table used below.
constexpr std::int32_t kMaxEq = 18, kSemi = 21, kLe = 22, kLeC = 23, kLt = 24, kEq = 25, kRParen = 30,
                       kComma = 31, kColon = 32, kSum = 39, kSize = 37, kDataBlank = 294,
                       kDataColon = 293, kEndData = 295, kDots = 307, kPlus = 5;

// A single call on a fresh model: which of the admissible tokens should match at the start of the
// text.
struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::int32_t> admissible;
    std::int32_t result;  // index into admissible, 0 none, -1 end of text
};

class GetsymCases : public ScannerTest, public ::testing::WithParamInterface<Case> {};

TEST_P(GetsymCases, MatchesTheFirstAdmissibleToken) {
    const Case& c = GetParam();
    model(c.lines);
    std::vector<std::int32_t> list = c.admissible;
    Symbol s;
    // sym() is given a braced list, whose length must be known when compiling, so the sizes are
    // written out. A case needs one to three tokens; an empty list would reach the default branch
    // and index past its end.
    switch (list.size()) {
    case 1: s = sym({list[0]}); break;
    case 2: s = sym({list[0], list[1]}); break;
    default: s = sym({list[0], list[1], list[2]}); break;
    }
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.result, c.result) << c.what;
}

// The order of the list decides, not the length of the match: for "<= 3" with {kLt, kLe} the token
// "<" wins, and for "MAX=1" a name wins if it is offered first. END is the exception: it needs a
// blank or the end of the text behind it, so "ENDDATA" with {TOK_END, kEndData} refuses the first
// token and gives 2.
INSTANTIATE_TEST_SUITE_P(
    Keywords, GetsymCases,
    ::testing::Values(
        Case{"keyword in lower case", {"max= 3"}, {kMaxEq}, 1},
        Case{"blanks between a keyword's characters", {"  M A X = 3"}, {kMaxEq}, 1},
        Case{"<= with a blank inside", {"< = 3"}, {kLe}, 1},
        Case{"<= across a line end", {"<", "=3"}, {kLe}, 1},
        Case{"the first success decides", {"<= 3"}, {kLt, kLe}, 1},
        Case{"no token matches", {"; x"}, {kLe, kEq}, 0},
        Case{"a blank in the token needs a separator", {"DATA:"}, {kDataBlank}, 0},
        Case{"a blank in the token matches a blank", {"DATA x"}, {kDataBlank}, 1},
        Case{"a blank in the token matches a line end", {"DATA", "x"}, {kDataBlank}, 1},
        Case{"the colon form", {"data:"}, {kDataBlank, kDataColon}, 2},
        Case{"END followed by a blank", {"END  "}, {TOK_END}, 1},
        Case{"END at the end of the text", {"END"}, {TOK_END}, 1},
        Case{"END directly followed by a letter", {"ENDDATA"}, {TOK_END}, 0},
        Case{"ENDDATA after END is refused", {"ENDDATA"}, {TOK_END, kEndData}, 2},
        Case{"END directly followed by a semicolon", {"END;"}, {TOK_END}, 0},
        Case{"a function token with its parenthesis", {"@sum( i: x)"}, {kSize, kSum}, 2},
        Case{"blanks inside a function token", {"@SUM (i)"}, {kSum}, 1},
        Case{"a name is not a keyword", {"MAXIMUM"}, {kMaxEq, TOK_NAME}, 2},
        Case{"a keyword read as a name when the name comes first", {"MAX=1"},
             {TOK_NAME, kMaxEq}, 1},
        Case{"an empty model", {""}, {TOK_NAME}, -1},
        Case{"only blanks and comments", {"  ! nothing here;", "   "}, {TOK_NAME}, -1},
        Case{"a comment before the symbol", {"! the objective; MAX=1"}, {kMaxEq}, 1},
        Case{"a quoted text not closed on its line", {"'abc", "def'"}, {TOK_TEXT}, 0},
        Case{"a quoted-only text refuses bare text", {"abc)"}, {TOK_QUOTED}, 0},
        Case{"an integer is not a name", {"42"}, {TOK_NAME, TOK_INTEGER}, 2}));

// One line is read from front to back, so a symbol taken wrongly upsets those after it. Names come
// back in upper case, x_1 as X_1, and 12.5E1 is delivered as 125.
TEST_F(ScannerTest, ClassesDeliverTheirValues) {
    model({"x_1 = 12.5E1 + 42 'it''s' \"a, b\" my file.txt ); 1E400 ;"});
    Symbol s = sym({TOK_NAME});
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.name, "X_1");
    EXPECT_EQ(s.nameLen, 3);
    EXPECT_EQ(sym({kEq}).result, 1);
    s = sym({TOK_NAME, TOK_REAL});
    EXPECT_EQ(s.result, 2);
    EXPECT_DOUBLE_EQ(s.real, 125.0);
    EXPECT_EQ(sym({kPlus}).result, 1);
    s = sym({TOK_INTEGER});
    EXPECT_EQ(s.integer, 42);
    // A quoted text ends at the next equal quote character.
    s = sym({TOK_QUOTED});
    EXPECT_EQ(s.text, "it");
    s = sym({TOK_QUOTED});
    EXPECT_EQ(s.text, "s");
    s = sym({TOK_TEXT});
    EXPECT_EQ(s.text, "a, b");
    // A bare text runs to ")", ";" or ",", which is given back.
    s = sym({TOK_TEXT});
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.text, "my file.txt");
    // Result 2, the parenthesis, shows that the bare text stopped in front of it and left it to be
    // read.
    EXPECT_EQ(sym({kComma, kRParen}).result, 2);
    EXPECT_EQ(sym({kSemi}).result, 1);
    s = sym({TOK_REAL});
    EXPECT_EQ(s.result, 1);
    // 1E400 is beyond the range of a double. It is still accepted as a number, delivered as
    // BOUNDLIMIT and counted in BIGNUMCOUNT.
    EXPECT_EQ(s.real, st()->BOUNDLIMIT);
    EXPECT_EQ(st()->BIGNUMCOUNT, 1);
    EXPECT_EQ(sym({kSemi}).result, 1);
    EXPECT_EQ(sym({kSemi}).result, -1);
}

// The two number classes are tried first and fail. Their outputs must still hold the -99 they
// started with, so a caller can rely on unmatched outputs being untouched.
TEST_F(ScannerTest, OnlyTheMatchedClassWritesItsOutput) {
    model({"abc"});
    Symbol s = sym({TOK_REAL, TOK_INTEGER, TOK_NAME});
    EXPECT_EQ(s.result, 3);
    EXPECT_EQ(s.real, -99.0);
    EXPECT_EQ(s.integer, -99);
    EXPECT_EQ(s.text, "");
}

// The flag keeps the real class from matching but not the integer class. The first call gives 0
// and leaves the 7 unread, so the second can still take it as an integer, at position 2.
TEST_F(ScannerTest, NumbersCanBeRefusedByTheFlags) {
    model({"7"});
    EXPECT_EQ(sym({TOK_REAL}, GETSYM_NONUMBERS).result, 0);
    EXPECT_EQ(sym({TOK_REAL, TOK_INTEGER}, GETSYM_NONUMBERS).result, 2);
}

// A number reader that took "1." as a real would leave a single point and break the range. The
// real class has to refuse here, so that the integer 1, the token ".." and the integer 3 follow
// one another.
TEST_F(ScannerTest, AMemberRangeKeepsItsTwoPoints) {
    model({"1..3"});
    Symbol s = sym({TOK_REAL, TOK_INTEGER});
    EXPECT_EQ(s.result, 2);
    EXPECT_EQ(s.integer, 1);
    EXPECT_EQ(sym({kDots}).result, 1);
    EXPECT_EQ(sym({TOK_INTEGER}).integer, 3);
}

TEST_F(ScannerTest, AFailedTryLeavesTheSymbolUnread) {
    model({"  abc"});
    Symbol s = sym({kMaxEq, kColon});
    EXPECT_EQ(s.result, 0);
    // After a failed try the buffer position rests on the character just before the symbol, with
    // the leading blanks already passed. The next call therefore starts on the same symbol.
    EXPECT_EQ(s.symbolStart, st()->BUFFPTR + 1);
    const std::int32_t modptr = st()->MODPTR;
    s = sym({TOK_NAME});
    EXPECT_EQ(s.name, "ABC");
    // An unchanged MODPTR shows that the second call was served from the buffer and read no
    // further model text.
    EXPECT_EQ(st()->MODPTR, modptr);
}

// Recognising END takes the character after it out of the text. The line change does not count as
// that character: the X of the next line is lost, and the name found next is Y.
TEST_F(ScannerTest, EndConsumesTheNextCharacter) {
    model({"END", "X", "Y"});
    EXPECT_EQ(sym({TOK_END}).result, 1);
    Symbol s = sym({TOK_NAME});
    EXPECT_EQ(s.name, "Y");
}

// The last argument replaces the token that gets the special END treatment; -1 names none. END
// then matches like any other literal, without looking at what follows, and X remains as the next
// name.
TEST_F(ScannerTest, WithoutASpecialTokenEndIsPlainText) {
    model({"ENDX"});
    EXPECT_EQ(sym({TOK_END}, 0, -1).result, 1);
    EXPECT_EQ(sym({TOK_NAME}).name, "X");
}

TEST_F(ScannerTest, SourceLineFollowsTheSymbols) {
    model({"A", "", "", "B <", "= C"});
    sym({TOK_NAME});
    EXPECT_EQ(st()->SRCLINE, 1);
    sym({TOK_NAME});
    EXPECT_EQ(st()->SRCLINE, 4);
    // A failed try that ran into the next line does not move the line.
    EXPECT_EQ(sym({kLeC}).result, 0);
    EXPECT_EQ(st()->SRCLINE, 4);
    EXPECT_EQ(sym({kLe}).result, 1);
    EXPECT_EQ(st()->SRCLINE, 5);
}

// The text is far longer than the buffer, so symbols and line markers fall on refill boundaries at
// many places. The ASSERT macros stop at the first wrong symbol, since all later ones would be
// wrong as well. The last check in the loop keeps at least one place of the buffer's capacity
// unused.
TEST_F(ScannerTest, ALongModelIsReadThroughManyRefills) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 3000; ++i) lines.push_back("X" + std::to_string(i) + " = " + std::to_string(i) + ";");
    model(lines);
    for (int i = 1; i <= 3000; ++i) {
        Symbol s = sym({TOK_NAME});
        ASSERT_EQ(s.name, "X" + std::to_string(i));
        ASSERT_EQ(st()->SRCLINE, i);
        ASSERT_EQ(sym({kEq}).result, 1);
        ASSERT_EQ(sym({TOK_INTEGER}).integer, i);
        ASSERT_EQ(sym({kSemi}).result, 1);
        ASSERT_LE(st()->BUFFEND, st()->BUFFCAP - 1);
    }
    EXPECT_EQ(sym({TOK_NAME}).result, -1);
}

// 800 characters between the quotes are the most a text may have; with 801 the class does not
// match and the result is 0, rather than a shortened text.
TEST_F(ScannerTest, ATextMayFillTheLineCapacity) {
    model({"'" + std::string(800, 'b') + "'"});
    Symbol s = sym({TOK_TEXT});
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.text, std::string(800, 'b'));
    model({"'" + std::string(801, 'a') + "'"});
    EXPECT_EQ(sym({TOK_TEXT}).result, 0);
}

TEST_F(ScannerTest, TracesGoOutAtLevelFour) {
    model({"x"});
    st()->TRACELEVEL = 4;
    sym({TOK_NAME});
    const std::string& out = testhost::output();
    EXPECT_NE(out.find(" ENTER GETSYM, MODPTR ="), std::string::npos);
    EXPECT_NE(out.find(" BACK FROM ENKODE - NBYTES, KNAME:"), std::string::npos);
    EXPECT_NE(out.find(" EXIT GETSYM, SUCCESS: NDXKOD, MODPTR ="), std::string::npos);
}

// The quotes and the blanks before them are dropped, and the blank inside the name is kept, which
// gives 13 characters. The string is built from text and len, so no terminating zero is needed.
TEST_F(ScannerTest, GetSym1ReadsOneTextArgument) {
    model({"  'data file.txt' , rest"});
    char text[KSM_TEXTLEN];
    std::int32_t len = -1;
    GETSYM1(pool(), st(), &st()->TEXTBLK, &st()->MODPTR, &end_, text, &len);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(len)), "data file.txt");
    GETSYM1(pool(), st(), &st()->TEXTBLK, &st()->MODPTR, &end_, text, &len);
    EXPECT_EQ(len, 0);  // a comma is no text
}

TEST_F(ScannerTest, LpReadersStepOverWordsAndMarkers) {
    model({"MAX 2X", "ST"});
    std::int32_t rec = 0, result = -1;
    LPNEXTWORD(pool(), st(), chars(), &st()->MODPTR, &end_, &rec, &result);
    // The buffer begins with the refill's marker, then the first line's marker.
    EXPECT_EQ(result, 0);
    // BUFFPTR counts from 1, so the current character sits at index BUFFPTR - 1.
    EXPECT_EQ(st()->SYMBUFF[st()->BUFFPTR - 1], ' ');
    char c = 'x';
    std::string seen;
    for (int i = 0; i < 20; ++i) {
        LPNEXTCHR(st(), st()->SYMBUFF, &st()->BUFFPTR, &st()->BUFFEND, &rec, &c);
        if (st()->BUFFPTR > st()->BUFFEND) break;
        // LPNEXTCHR steps over a whole line marker at once and reports it as a zero character,
        // recorded here as "|". The two lines therefore read "MAX 2X| ST", and passing the marker
        // moves SRCLINE to 2.
        seen += c == '\0' ? '|' : c;
    }
    EXPECT_EQ(seen.substr(seen.find('M')), "MAX 2X| ST");
    EXPECT_EQ(st()->SRCLINE, 2);
}

// Symbol by symbol through a text, the token, outputs and position that trying every
// token in turn gives (the traced reading), the same without the trace, and the same
// through a list's dispatch, made whole or as its first `split` tokens before the
// dispatch of the rest. `list` decides which literal comes first.
class DispatchTest : public ScannerTest {
protected:
    std::vector<std::int32_t> readAll(const std::vector<std::string>& text,
                                      const std::vector<std::int32_t>& list, int how,
                                      std::size_t split = 0);
};

// Reads the text symbol by symbol and returns all that was seen as one flat list, so two ways of
// reading can be compared with a single equality. A how of 0 reads with the trace on, 1 without
// trace or dispatch, and 2 through the dispatch. With a split, the first tokens form the head and
// tail covers the remaining ones; with 0, one dispatch is made from the whole list.
std::vector<std::int32_t> DispatchTest::readAll(const std::vector<std::string>& text,
                                                const std::vector<std::int32_t>& list, int how,
                                                std::size_t split) {
    DispatchTest& t = *this;
    const std::span<const std::int32_t> all(list);
    const TokenDispatch tail(TOKENTEXT.data(), tokenStartTable(), all.subspan(split));
    const TokenDispatch dispatch = split == 0 ? TokenDispatch(TOKENTEXT.data(), tokenStartTable(), list)
                                              : TokenDispatch(TOKENTEXT.data(), tokenStartTable(),
                                                              all.first(split), tail);
    std::vector<std::int32_t> seen;
    model(text);
    t.st()->TRACELEVEL = how == 0 ? 4 : 0;
    for (int n = 0; n < 200; ++n) {
        Symbol s;
        char name[64];
        // The name and text buffers are filled with a visible character, so a name reported with a
        // length but not written would show up as # in the result.
        std::memset(name, '#', sizeof name);
        std::string out(KSM_TEXTLEN, '#');
        // Symbols 3, 10, 17 and so on are read with flags set to 1, so the ways of reading are
        // also compared under a flag.
        std::int32_t textLen = -99, spare = 0, flags = n % 7 == 3 ? 1 : 0;
        const ScanFields fields{t.pool(),
                                t.st(),
                                &t.st()->MODPTR,
                                &end_,
                                TOKENTEXT.data(),
                                tokenStartTable(),
                                {&s.integer, &s.real, name, &s.nameLen, out.data(), &textLen, &spare},
                                TOK_END};
        s.result = scanNext(fields, list, how == 2 ? &dispatch : nullptr, flags, &s.symbolStart,
                            &s.status);
        // Eight values go in per symbol, followed by the name if there is one. The real value is
        // scaled by ten to keep one decimal as an integer: 3.5 becomes 35.
        seen.insert(seen.end(), {s.result, s.status, s.symbolStart, t.st()->BUFFPTR,
                                 t.st()->SRCLINE, s.nameLen, textLen,
                                 static_cast<std::int32_t>(s.real * 10)});
        if (s.nameLen > 0) seen.insert(seen.end(), name, name + s.nameLen);
        // The check comes after recording, so the result that ends the reading, no match or end of
        // text, is compared too.
        if (s.result <= 0) break;
    }
    t.st()->TRACELEVEL = 0;
    return seen;
}

// Takes the traced reading as the reference and requires the plain reading, the dispatch over the
// whole list and two split dispatches to repeat it exactly. The lists differ in order because the
// first match wins, which a dispatch that groups tokens by their characters must still respect.
TEST_F(DispatchTest, FindsTheTokenTheWholeListFinds) {
    std::vector<std::int32_t> down, up;
    for (std::int32_t t = NUMTOKENS; t >= 1; --t) down.push_back(t);  // classes last
    for (std::int32_t t = 1; t <= NUMTOKENS; ++t) up.push_back(t);    // classes first
    // The list the compiler reads statements with: END twice, once before the names.
    std::vector<std::int32_t> mixed = {TOK_END, 21, 4, 22, 24, 25, 38, 39, 45, 306, 1, TOK_END};
    for (std::int32_t t = 300; t >= 37; --t) mixed.push_back(t);
    mixed.push_back(TOK_NAME);
    std::vector<std::vector<std::string>> texts = {
        {"MAX = @SUM(S(I): 3.5 * X(I)) + 'a text' <= 12; ENDDATA END",
         "  data: x = 1e3, @for ( d(j) : y(j) >= -2 ); !comment; max= x"},
        // Keywords split by blanks and line changes, in any case; END against a letter.
        {"< = ma", "x= @s u m(", "@SUM", "(x) endx END;end", " ; #eq# # E Q #", "DATA:DATA ",
         "SETS: 12..14 .5 x_1 _y 2e 7E+ 1..2 @"}};
    // The same far from the buffer's end, where most symbols of a long model are read.
    std::vector<std::string> longText;
    // Forty copies of both texts give 360 lines, while readAll stops after at most 200 symbols.
    for (int i = 0; i < 40; ++i)
        for (const auto& text : texts) longText.insert(longText.end(), text.begin(), text.end());
    texts.push_back(longText);
    // More tokens of one text than the dispatch keeps apart: the list is walked.
    // "<=" first and "<" after it many times: the symbol "<=" is "<" at length 1 first.
    std::vector<std::int32_t> repeated = {22};
    repeated.insert(repeated.end(), 70, 24);
    repeated.insert(repeated.end(), down.begin(), down.end());
    for (const auto* list : {&down, &up, &mixed, &repeated}) {
        for (const auto& text : texts) {
            const std::vector<std::int32_t> traced = readAll(text, *list, 0);
            // Guards against an empty comparison: at least six symbols' worth of values must have
            // been read, otherwise equal lists would prove little.
            EXPECT_GT(traced.size(), 8u * 6);  // "!3" first takes whole stretches
            EXPECT_EQ(readAll(text, *list, 1), traced);
            EXPECT_EQ(readAll(text, *list, 2), traced);
            // A head of a few tokens, and one that does not fit the rest's tree.
            for (const std::size_t split : {std::size_t{5}, list->size() - 2})
                EXPECT_EQ(readAll(text, *list, 2, split), traced) << split;
        }
    }
}

}  // namespace
