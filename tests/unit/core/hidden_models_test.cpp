/*
 * Tests hidden models from the cipher up to the commands. The HideCipher tests call the block,
 * padding, diffusion, hexadecimal and whole-text routines directly, with no session. The
 * HiddenModel tests feed command scripts to a ModelSession and check its output, the stored lines,
 * MODELHIDDEN and the kept password; successive run() calls in a test go on with the same session,
 * so a model hidden by one is still hidden for the next. The ModelTextReader tests call
 * READMODELTEXT itself, to see which input lines it stores and where it stops reading.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/console_state.h"
#include "core/model_session.h"
#include "engine/core/help_category.h"
#include "engine/core/hidden_models.h"
#include "engine/core/hide_cipher.h"

namespace {

using Lines = std::vector<std::string>;

Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// HIDEENCODE is called twice: with size 0 it answers HIDE_TOOSMALL and sets size to the room
// needed, and with a buffer of that size it does the work. The checks are EXPECT because ASSERT
// cannot be used in a function that returns a value.
std::string encode(std::string_view text, std::string_view password,
                   std::string_view key = hideBuiltinKey()) {
    const auto textLen = static_cast<std::int32_t>(text.size());
    const auto pwdLen = static_cast<std::int32_t>(password.size());
    std::int32_t size = 0;
    std::string out;
    EXPECT_EQ(HIDEENCODE(text.data(), out.data(), password.data(), &textLen, &size, &pwdLen, key),
              HIDE_TOOSMALL);
    out.assign(static_cast<std::size_t>(size), ' ');
    EXPECT_EQ(HIDEENCODE(text.data(), out.data(), password.data(), &textLen, &size, &pwdLen, key),
              HIDE_DONE);
    out.resize(static_cast<std::size_t>(size));
    return out;
}

struct Decoded {
    std::int32_t result = -1;
    std::string text;
    std::string password;
};

// The result is handed back unchecked, since several tests expect a refusal. The password comes
// without a terminator, so its length is taken from pwdLen, which stays 0 if the call never sets
// it.
Decoded decode(const std::string& hex, std::string_view key = hideBuiltinKey()) {
    Decoded d;
    char password[HIDEKEYMAX];
    const auto hexLen = static_cast<std::int32_t>(hex.size());
    std::int32_t textLen = 0, pwdLen = 0;
    d.result = HIDEDECODE(hex.data(), d.text, password, &hexLen, &textLen, &pwdLen, key);
    d.password.assign(password, static_cast<std::size_t>(pwdLen));
    return d;
}

TEST(HideCipher, BlocksAndFeedbackRoundTrip) {
    HideKeyContext ctx;
    const Bytes key = bytesOf("a key");
    HIDEKEYINIT(ctx, key);
    std::uint32_t l = 0x01234567, r = 0x89ABCDEF;
    HIDEENCBLOCK(ctx, l, r);
    EXPECT_FALSE(l == 0x01234567 && r == 0x89ABCDEF);
    HIDEDECBLOCK(ctx, l, r);
    EXPECT_EQ(l, 0x01234567U);
    EXPECT_EQ(r, 0x89ABCDEFU);

    // The buffer is changed in place and takes whole blocks of 8 bytes; the first 24 of the 33
    // characters make three blocks.
    const Bytes plain = bytesOf("sixteen bytes!!!twenty-four bytes");
    Bytes buffer(plain.begin(), plain.begin() + 24);
    HIDEENCBUF(ctx, buffer);
    EXPECT_NE(buffer, Bytes(plain.begin(), plain.begin() + 24));
    HIDEDECBUF(ctx, buffer);
    EXPECT_EQ(buffer, Bytes(plain.begin(), plain.begin() + 24));

    HideKeyContext other;
    HIDEKEYINIT(other, bytesOf("another key"));
    // The same 8 bytes go through both contexts, so a difference can come only from the key.
    Bytes again(plain.begin(), plain.begin() + 8), first(again);
    HIDEENCBUF(ctx, first);
    HIDEENCBUF(other, again);
    EXPECT_NE(first, again);
}

// Padding goes in front of the text: filler bytes, a NUL, then the text, filled up to a multiple
// of 8. Eight characters and the NUL make 9, so 7 filler bytes bring them to 16. The filler must
// hold no zero, because the first NUL marks where the text begins; without a NUL, HIDEUNPAD
// refuses.
TEST(HideCipher, PaddingDiffusionAndHex) {
    const Bytes seven = bytesOf("1234567");
    Bytes padded = HIDEPAD(seven);
    EXPECT_EQ(padded.size(), 8u);
    EXPECT_EQ(padded[0], 0);  // no filler: 7 + NUL = 8
    const Bytes eight = bytesOf("12345678");
    padded = HIDEPAD(eight);
    ASSERT_EQ(padded.size(), 16u);
    for (int i = 0; i < 7; ++i) EXPECT_NE(padded[static_cast<std::size_t>(i)], 0) << i;
    EXPECT_EQ(padded[7], 0);
    ASSERT_TRUE(HIDEUNPAD(padded));
    EXPECT_EQ(padded, eight);
    Bytes noNul = bytesOf("abc");
    EXPECT_FALSE(HIDEUNPAD(noNul));

    // These 28 bytes are no multiple of 8: diffusion, unlike the block cipher, needs no whole
    // blocks.
    Bytes b = bytesOf("diffusion spreads every byte");
    const Bytes original = b;
    HIDEDIFFUSE(b);
    EXPECT_NE(b, original);
    HIDEUNDIFFUSE(b);
    EXPECT_EQ(b, original);

    const Bytes raw = {0x00, 0x7F, 0xA5, 0xFF};
    EXPECT_EQ(TOHEX(raw), "007FA5FF");
    EXPECT_EQ(FROMHEX("007FA5FF"), raw);
    EXPECT_EQ(FROMHEX("0A1b22"), Bytes{0x0A});  // reading stops at a lower-case digit
}

// The password travels inside the encoded text: decode() is given only the digits and the outer
// key, and gets both the text and the password back.
TEST(HideCipher, EncodedTextDecodesToTextAndPassword) {
    const std::string text = "MAX = 3*X + 2*Y;\rX + Y <= 4;\r\rX <= 3;\r";
    const std::string hex = encode(text, "Pass word");
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(hex.find("MAX"), std::string::npos);
    const Decoded d = decode(hex);
    EXPECT_EQ(d.result, HIDE_DONE);
    EXPECT_EQ(d.text, text);
    EXPECT_EQ(d.password, "Pass word");

    // A password of HIDEKEYMAX characters fills decode()'s buffer to the last byte, which works
    // because no terminator is written.
    const std::string longest(HIDEKEYMAX, 'k');
    EXPECT_EQ(decode(encode(text, longest)).password, longest);
}

TEST(HideCipher, DamagedOrForeignTextIsRefused) {
    const std::string text = std::string(199, 'x') + "\r";
    const std::string hex = encode(text, "pw");
    // Sixteen digits are one whole block of 8 bytes, so what remains still has a valid block
    // length and must be refused on other grounds. Dropping one digit leaves half a byte.
    EXPECT_EQ(decode(hex.substr(0, hex.size() - 16)).result, HIDE_BADLAYOUT);
    EXPECT_EQ(decode(hex.substr(0, hex.size() - 1)).result, HIDE_BADLAYOUT);
    EXPECT_EQ(decode("").result, HIDE_BADLAYOUT);
    for (std::size_t at : {std::size_t{0}, hex.size() / 2, hex.size() - 1}) {
        std::string damaged = hex;
        damaged[at] = damaged[at] == '0' ? '1' : '0';
        const Decoded d = decode(damaged);
        EXPECT_TRUE(d.result == HIDE_BADLAYOUT || d.text != text) << at;
    }
    // A wrong key is not recognised as such; it garbles the text, which is then either refused or
    // different. Hence the two accepted outcomes.
    const Decoded foreign = decode(hex, "a different outer key");
    EXPECT_TRUE(foreign.result == HIDE_BADLAYOUT || foreign.text != text);
}

TEST(HideCipher, EveryChangedDigitIsRefused) {
    // The format has no check value; a changed digit garbles blocks of the text, which
    // then is no model text (digits of the filler change nothing that is read).
    const std::string text =
        "MAX = 20 * ALPHA + 30 * CHARLIE;\r  ALPHA <= 60;\r  CHARLIE <= 50;\r"
        "  ALPHA + 2 * CHARLIE <= 120;\r";
    const std::string hex = encode(text, "Kesmo-2026");
    ASSERT_EQ(decode(hex).result, HIDE_DONE);
    // The last block of the file is fed back into nothing: a change there garbles only
    // itself, which now and then leaves text that reads.
    std::size_t accepted = 0, lastBlock = 0;
    // Each position is tried with up to three other digits. A decode counts against the cipher
    // only if it succeeds with a different text or password. The last 16 digits, one block, are
    // counted apart: at + 16 < hex.size() is false from index size - 16 on.
    for (std::size_t at = 0; at < hex.size(); ++at) {
        for (char digit : {'0', '7', 'C'}) {
            if (hex[at] == digit) continue;
            std::string damaged = hex;
            damaged[at] = digit;
            const Decoded d = decode(damaged);
            if (d.result == HIDE_DONE && (d.text != text || d.password != "Kesmo-2026"))
                ++(at + 16 < hex.size() ? accepted : lastBlock);
        }
    }
    EXPECT_EQ(accepted, 0u);
    // The last block allows at most 16 * 3 = 48 changes, of which up to four may still read.
    EXPECT_LE(lastBlock, 4u);
    // UTF-8 letters are accepted; a control character, a stray byte 0xFF or a missing final \r is
    // not. The literal is split before "e" because \x9f would otherwise take the e as another
    // hexadecimal digit.
    EXPECT_TRUE(isModelText("X = 1;\r! Gr\xc3\xbc\xc3\x9f" "e\r"));
    EXPECT_FALSE(isModelText("X = 1;\r\x01\r"));
    EXPECT_FALSE(isModelText("X = 1;\r\xff\r"));
    EXPECT_FALSE(isModelText("X = 1;"));
}

// A model of more than 64 characters with an empty line among its lines.
const Lines kModel = {"MAX = 20*ALPHA + 30*CHARLIE;", "", "ALPHA <= 60;", "  CHARLIE <= 50;",
                      "ALPHA + 2*CHARLIE <= 120;"};

Lines withModel(const Lines& before, const Lines& after) {
    Lines script = before;
    script.push_back("MODEL:");
    script.insert(script.end(), kModel.begin(), kModel.end());
    script.push_back("END");
    script.insert(script.end(), after.begin(), after.end());
    return script;
}

// The newline that ends the file gives no extra empty line, so back() is the last line written.
Lines fileLines(const std::string& path) {
    std::istringstream in(consolestate::TempDir::read(path));
    Lines out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class HiddenModel : public ModelSession {};

// HIDE takes the password and its repetition from the next two lines. LOOK, ALT and GEN are then
// refused, which makes the count of three, and the last HIDE fails because the password's case
// matters. MODELHIDDEN is 2 while the model is hidden and 0 otherwise; the stored lines themselves
// stay readable to the engine.
TEST_F(HiddenModel, HideAndUnhideUnderThePassword) {
    run(withModel({}, {"HIDE", "Sesame 1", "Sesame 1", "LOOK ALL", "ALT 1 'A'B'", "GEN",
                       "HIDE sesame 1"}));
    EXPECT_NE(out().find("\n Model is now hidden.\n\n"), std::string::npos) << out();
    EXPECT_EQ(countOf(out(), "  Command not available when model is hidden.\n"), 3u) << out();
    EXPECT_NE(out().find("  Incorrect password ... model remains hidden."), std::string::npos);
    EXPECT_EQ(st()->MODELHIDDEN, 2);
    EXPECT_EQ(lines(), kModel);  // ALT changed nothing

    run({"HIDE Sesame 1 ", "LOOK 1"});  // a trailing blank does not count
    EXPECT_NE(out().find("\n Model is no longer hidden.\n\n"), std::string::npos) << out();
    EXPECT_EQ(st()->MODELHIDDEN, 0);
    EXPECT_NE(out().find("1]MAX = 20*ALPHA"), std::string::npos);
}

// An empty message means that the output is not checked; hidden is the MODELHIDDEN expected
// afterwards.
struct DialogueCase {
    Lines answers;
    std::string message;
    std::int32_t hidden;
};

// LOOK2 is called directly, past the refusal that the LOOK command gives, to show that the lister
// itself prints nothing. The output of the HIDE dialogue is cleared first, so that any text found
// comes from the listing.
TEST_F(HiddenModel, NoListingShowsAHiddenModel) {
    run(withModel({}, {"HIDE pw", "pw"}));
    testhost::clear();
    std::int32_t first = 1, last = 99, form = 0, keyLen = 0, frame = 1, piece = 0, numbers = 1,
                 indent = 0;
    LOOK2(pool(), st(), &first, &last, &form, " ", &keyLen, &frame, &piece, &numbers, &indent);
    EXPECT_EQ(out(), "");
}

// Every case loads a fresh model and must leave it visible. In the last one the password has 57
// characters, one over the limit, and the two matching answers after it would hide the model if
// the question were repeated.
TEST_F(HiddenModel, DialogueFailures) {
    const std::vector<DialogueCase> cases = {
        {{"HIDE Word", "word"}, "  Password verification failed ... model will not be hidden.", 0},
        {{"HIDE", "", "TIME"}, "  Command disregarded.", 0},
        {{"HIDE Word", "", "TIME"}, "", 0},  // no second answer: nothing changes
        // a script's answer that is too long is not asked for again
        {{"HIDE " + std::string(57, 'p'), "short", "short"}, "  Passwords are limited to  56 characters.", 0},
    };
    for (const DialogueCase& c : cases) {
        run(withModel({}, c.answers));
        if (!c.message.empty()) {
            EXPECT_NE(out().find(c.message), std::string::npos) << out();
        }
        EXPECT_EQ(st()->MODELHIDDEN, c.hidden) << c.answers[0];
    }
}

// With ECHOIN on, input lines appear in the output, so both ways of giving a password are tried:
// on the command line, which is echoed masked, and as an answer. The second HIDE makes the model
// visible again.
TEST_F(HiddenModel, ThePasswordIsNeverShown) {
    st()->OPTIONCOPIES.ECHOIN = 1;
    run(withModel({}, {"HIDE TopSecret", "TopSecret", "HIDE", "TopSecret"}));
    EXPECT_EQ(out().find("TopSecret"), std::string::npos) << out();
    EXPECT_NE(out().find("HIDE ********"), std::string::npos) << out();
    EXPECT_EQ(st()->MODELHIDDEN, 0);
    // Twenty characters are enough to show a leak: "HIDE " and the password take 5 + 9 = 14.
    EXPECT_EQ(std::string(st()->CMDLINEORIG, 20).find("TopSecret"), std::string::npos);
}

TEST_F(HiddenModel, SavedHiddenTextReadsBackLineForLine) {
    consolestate::TempDir dir;
    const std::string path = dir.file("hidden.ksm");
    run(withModel({}, {"HIDE pw", "pw", "SAVE " + path}));
    const Lines saved = fileLines(path);
    ASSERT_GE(saved.size(), 3u);
    EXPECT_EQ(saved.front(), " HMODEL2:");
    EXPECT_EQ(saved.back(), " END");
    // The lines between the header and END hold a leading blank and at most 80 digits, 81
    // characters in all; the search for other characters starts at 1 to pass over the blank.
    for (std::size_t i = 1; i + 1 < saved.size(); ++i) {
        EXPECT_EQ(saved[i][0], ' ');
        EXPECT_LE(saved[i].size(), 81u);
        EXPECT_EQ(saved[i].find_first_not_of("0123456789ABCDEF", 1), std::string::npos);
    }
    EXPECT_EQ(consolestate::TempDir::read(path).find("ALPHA"), std::string::npos);

    // A visible model replaces the hidden one first, so that the hidden state and the password
    // checked below can come only from the saved lines.
    run({"MODEL:", "X = 1;", "END"});
    ASSERT_EQ(st()->MODELHIDDEN, 0);
    run(saved);
    EXPECT_EQ(st()->MODELHIDDEN, 2);
    EXPECT_EQ(lines(), kModel);
    EXPECT_EQ(std::string(st()->HIDEPWD, 2), "pw");
    EXPECT_EQ(st()->HIDEPWDLEN, 2);
    run({"HIDE pw"});
    EXPECT_EQ(st()->MODELHIDDEN, 0);
}

// The limit counts the characters of the lines without their ends: 63 and a line end would make
// 64, yet the model is refused. The added line "y" brings it to exactly 64.
TEST_F(HiddenModel, HiddenTextNeedsSixtyFourCharacters) {
    consolestate::TempDir dir;
    const std::string path = dir.file("short.ksm");
    const std::string sixtyThree(63, 'x');
    run({"MODEL:", sixtyThree, "END", "HIDE pw", "pw", "SAVE " + path});
    EXPECT_NE(out().find("  Model must be at least 64 characters long for encryption.\n"
                         "  Model will not be saved."),
              std::string::npos)
        << out();
    EXPECT_EQ(consolestate::TempDir::read(path), "");
    run({"EXT", "y", "END"});  // refused while hidden
    // EXT works only on a visible model, so the model is unhidden, extended and hidden again
    // before the save.
    run({"HIDE pw", "EXT", "y", "END", "HIDE pw", "pw", "SAVE " + path});
    EXPECT_EQ(fileLines(path).front(), " HMODEL2:");
}

// The saved files lose their first line, the HMODEL2: header, because HEXT stands in its place;
// their own END closes the text. The part hidden under "other" is refused and leaves the lines as
// they were, while the one under "pw" is appended and the model stays hidden.
TEST_F(HiddenModel, ExtendingAHiddenModel) {
    consolestate::TempDir dir;
    const std::string mine = dir.file("mine.ksm"), theirs = dir.file("theirs.ksm");
    run({"MODEL:", std::string(70, 'a'), "END", "HIDE pw", "pw", "SAVE " + mine});
    run({"MODEL:", std::string(70, 'b'), "END", "HIDE other", "other", "SAVE " + theirs});
    Lines script = {"MODEL:", "FIRST LINE;", std::string(70, 'c'), "END", "HIDE pw", "pw"};
    script.push_back("HEXT");
    const Lines part = fileLines(theirs);
    script.insert(script.end(), part.begin() + 1, part.end());
    run(script);
    EXPECT_NE(out().find("  Passwords don't match -- model not extended."), std::string::npos) << out();
    EXPECT_EQ(lines(), (Lines{"FIRST LINE;", std::string(70, 'c')}));

    script = {"HEXT"};
    const Lines same = fileLines(mine);
    script.insert(script.end(), same.begin() + 1, same.end());
    run(script);
    EXPECT_EQ(lines(), (Lines{"FIRST LINE;", std::string(70, 'c'), std::string(70, 'a')}));
    EXPECT_EQ(st()->MODELHIDDEN, 2);
}

// A refused EXT or HEXT still has to read its text up to END. Otherwise TIME would run as a
// command and print its "Cumulative" line, and END would be left over as well. One "Command
// disregarded." for each refusal shows that nothing else was tried.
TEST_F(HiddenModel, RefusedTextIsNeitherStoredNorRunAsCommands) {
    run(withModel({}, {"HIDE pw", "pw", "EXT", "TIME", "END"}));  // plain text on a hidden model
    EXPECT_EQ(countOf(out(), "  Command disregarded."), 1u) << out();
    EXPECT_EQ(out().find("Cumulative"), std::string::npos) << out();
    EXPECT_EQ(lines(), kModel);
    run({"HIDE pw", "HEXT", "TIME", "END"});  // hidden text on a visible model
    EXPECT_EQ(countOf(out(), "  Command disregarded."), 1u) << out();
    EXPECT_EQ(out().find("Cumulative"), std::string::npos) << out();
    EXPECT_EQ(lines(), kModel);
    // HMODEL2: starts a new model, so after the failure the former one is gone too and no lines
    // remain.
    run({"HMODEL2:", "0A0A", "END"});
    EXPECT_NE(out().find(" Encrypted model is not in the proper format."), std::string::npos);
    EXPECT_EQ(st()->NUMLINES, 0);  // the hexadecimal lines do not stay as model text
    EXPECT_EQ(st()->MODELHIDDEN, 0);
}

// The outer key is the one given to SETHIDEKEY; with none set it comes from the environment
// variable, and failing that it is the built-in one. Text encoded under one key does not come back
// under another.
TEST_F(HiddenModel, TheOuterKeyIsASetting) {
    const std::string text = std::string(79, 'm') + "\r";
    st()->HIDEKEYLEN = 11;  // a word never written is no key length
    EXPECT_EQ(hideOuterKey(st()), hideBuiltinKey());
    std::int32_t len = 11;
    SETHIDEKEY(st(), "session key", &len);
    EXPECT_EQ(hideOuterKey(st()), "session key");
    const std::string hex = encode(text, "pw", hideOuterKey(st()));
    EXPECT_EQ(decode(hex, "session key").text, text);
    EXPECT_NE(decode(hex).text, text);
    // Length 0 takes the session's key away, which is what lets the environment variable show
    // next.
    len = 0;
    SETHIDEKEY(st(), "", &len);
    ::setenv("KESMO64_HIDE_KEY", "from the environment", 1);
    EXPECT_EQ(hideOuterKey(st()), "from the environment");
    ::unsetenv("KESMO64_HIDE_KEY");
    EXPECT_EQ(hideOuterKey(st()), hideBuiltinKey());
}

// The older scrambled form, written as the reader expects it.
Lines scrambleOldForm(const Lines& plain, const std::string& password) {
    Lines out;
    // The sum runs on from line to line and is not reset, so each line depends on all those before
    // it.
    int sum = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        std::string line = plain[i];
        const std::size_t number = i + 1;
        if (number >= 2) line.insert((7 * number) % (line.size() + 1), 1, password[number - 2]);
        for (char& c : line) {
            const auto code = static_cast<unsigned char>(c);
            // Only the 94 codes from 33 to 126 are shifted; blanks stay and leave the sum alone.
            // "MAX" becomes "Mmr": M is 44 with sum 0 and stays, A is 32 + 44 = 76, an m, and X is
            // 55 + 26 = 81, an r. The sum adds the scrambled codes, which a reader has at hand to
            // undo the shift.
            if (code < 33 || code > 126) continue;
            const int scrambled = (code - 33 + sum) % 94;
            sum = (sum + scrambled) % 94;
            c = static_cast<char>(33 + scrambled);
        }
        out.push_back(line);
    }
    return out;
}

TEST_F(HiddenModel, TheOlderFormIsStillRead) {
    const Lines plain = {"MAX = 2*X + 3*Y;", "X + Y <= 10;", "X <= 4;", "  Y <= 8;"};
    Lines script = {"HMODEL:"};
    const Lines scrambled = scrambleOldForm(plain, "abc");
    script.insert(script.end(), scrambled.begin(), scrambled.end());
    script.push_back("END");
    run(script);
    EXPECT_EQ(lines(), plain);
    EXPECT_EQ(st()->MODELHIDDEN, 2);
    EXPECT_EQ(st()->HIDEPWDLEN, 3);
    run({"EXT", "Z;", "END", "HIDE abc"});
    EXPECT_EQ(lines(), plain);
    EXPECT_EQ(st()->MODELHIDDEN, 0);
}

// Only HMODEL followed by a colon, with blanks allowed, means the older form; without the colon it
// is the present one, as HMODEL2: is.
TEST_F(HiddenModel, HmodelCommandPicksTheForm) {
    for (auto [line, form] : {std::pair{"HMODEL:", TEXTFORM_OLDHIDDEN}, std::pair{" HMODEL :", TEXTFORM_OLDHIDDEN},
                              std::pair{"HMODEL2:", TEXTFORM_HIDDEN}, std::pair{"HMODEL", TEXTFORM_HIDDEN}}) {
        consolestate::setCommandLine(st(), line);
        EXPECT_EQ(hiddenFormOfCommand(st()), form) << line;
    }
}

}  // namespace

namespace {

class ModelTextReader : public ModelSession {
protected:
    // READMODELTEXT on the given command line, the following lines coming from the host.
    void read(const std::string& commandLine, const Lines& following, std::int32_t append,
              std::int32_t oneLine = 0) {
        testhost::clear();
        // Lines that the reader does not take stay in inputLines(), where the tests see how far it
        // read.
        testhost::inputLines() = following;
        consolestate::setCommandLine(st(), commandLine);
        std::int32_t mode = TEXTFORM_PLAIN, size = HIDEPWDMAX;
        std::int64_t input = 0;
        READMODELTEXT(&append, pool(), st(), &mode, &size, &input, &oneLine, st()->HIDEPWD,
                      &st()->HIDEPWDLEN);
    }
};

// A marker is a number, perhaps after blanks, and its bracket; "x]y" has none. The blanks after it
// belong to the line, as the two before "x <= 4" show, but trailing ones go, so "12] " gives an
// empty line. END is recognised in any case and with blanks between its letters.
TEST_F(ModelTextReader, LineMarkersGoAndTheLinesStayAsTyped) {
    read("MODEL:", {" 9]Max = X;", "10]  x <= 4; ! bound", "x]y", "12] ", "e N d", "NOT READ"}, 0);
    EXPECT_EQ(lines(), (Lines{"Max = X;", "  x <= 4; ! bound", "x]y", ""}));
    EXPECT_EQ(testhost::inputLines(), (Lines{"NOT READ"}));
}

TEST_F(ModelTextReader, TextAfterTheCommandWordIsTheFirstLine) {
    read("MAX = 3*x + y;", {"x <= 2;", "END"}, 0);
    EXPECT_EQ(lines(), (Lines{"MAX = 3*x + y;", "x <= 2;"}));
    read("EXT ignored", {"y <= 1;", "END"}, 1);  // not when appending
    EXPECT_EQ(lines(), (Lines{"MAX = 3*x + y;", "x <= 2;", "y <= 1;"}));
}

// Under the older syntax END closes the text but is stored as its last line, and "LEFT" is not
// taken. With oneLine set, the command line itself is the line to append, even when appending, and
// no further input is read.
TEST_F(ModelTextReader, OlderSyntaxKeepsEndAndTakesOneLineCommands) {
    st()->OLDSYNTAX = 1;
    read("MAX 2X + 3Y", {"ST", "X < 4", "END", "LEFT"}, 0);
    EXPECT_EQ(lines(), (Lines{"MAX 2X + 3Y", "ST", "X < 4", "END"}));
    read("int X", {"NOT READ"}, 1, 1);
    EXPECT_EQ(lines(), (Lines{"MAX 2X + 3Y", "ST", "X < 4", "END", "int X"}));
    EXPECT_EQ(testhost::inputLines(), (Lines{"NOT READ"}));
}

TEST_F(ModelTextReader, ANewModelReleasesTheCompiledOne) {
    read("MODEL:", {"A;", "END"}, 0);
    // A copy of the text is stored as the compiled one, so that there is something for the second
    // MODEL: to release.
    SAVEMODELTEXT(pool(), st(), &st()->COMPTEXT, &st()->COMPTEXTLEN);
    ASSERT_GT(st()->COMPTEXTLEN, 0);
    read("MODEL:", {"B;", "END"}, 0);
    EXPECT_EQ(st()->COMPTEXT, 0);
    EXPECT_EQ(lines(), (Lines{"B;"}));
}

}  // namespace

// A model line of a command file longer than the line buffer is stored whole: the pieces
// the reader gives are joined, the blanks between them kept, and nothing is reported.
TEST_F(ModelSession, ALongLineOfACommandFileIsTakenWhole) {
    consolestate::TempDir dir;
    std::string longLine;
    // The terms are numbered, so a piece lost, repeated or out of order changes the text. The loop
    // ends at the first length of 2000 or more.
    for (int k = 1; longLine.size() < 2000; ++k) longLine += "X" + std::to_string(k) + " + ";
    longLine += "Y <= 1;";
    const std::string path = dir.write("long.ktf", "MODEL:\n" + longLine + "\nEND\n");
    run({"TAKE " + path});
    EXPECT_EQ(lines(), (std::vector<std::string>{longLine}));
    EXPECT_EQ(out().find("[Error Code:    3]"), std::string::npos) << out();
}
