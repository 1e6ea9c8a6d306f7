// DATA and INIT sections: their statements are carried out at compile time. Set members
// and values are stored into the model's tables at once; nothing is emitted.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/compiler/compiler_support.h"
#include "engine/compiler/member_lists.h"
#include "engine/compiler/statement_parser.h"
#include "engine/compiler/token_table.h"
#include "engine/core/model_char_reader.h"
#include "engine/core/model_scanner.h"
#include "engine/core/pool.h"
#include "engine/core/set_dependencies.h"
#include "engine/core/set_tables.h"
#include "engine/core/short_numbers.h"
#include "engine/core/symbol_tables.h"
#include "engine/datalinks/database_link.h"
#include "engine/datalinks/pointer_memory.h"
#include "engine/datalinks/spreadsheet_link.h"
#include "engine/datalinks/text_data_input.h"
#include "engine/datalinks/value_stores.h"
#include "numerics/page_prefault.h"
#include "numerics/stratified_sampling.h"
#include "engine/generate/thread_count.h"
#include "engine/messages/message_format.h"

namespace stmtc {

namespace {

// Values for the state's DIGITNAMES. The first is set just before a set member is read and the
// second is put back right after, so that other symbols are not read under the member rule.
constexpr std::int32_t kDigitNames = 1;
constexpr std::int32_t kNormalNames = 11;
// From this trace level on every symbol is traced, so each goes through read().
constexpr std::int32_t kTraceSymbolsAt = 4;
// Kind of a variable whose DATA value is asked for at run time; counted as given, so that
// a second DATA value for it is refused.
constexpr std::int32_t kAskedKind = 5;
// Marks a variable that DATA has given a value. storeValue treats it like kAskedKind as already
// given, and a scalar named as the @QRAND( seed must have this kind.
constexpr std::int32_t kFixedKind = VARFIXEDBYDATA;
// Status for a text data file that cannot be opened (its message names the file).
constexpr std::int32_t ST_NOFILE = 38;
// Statuses are message numbers less 10.
constexpr std::int32_t ST_ODBCSERVER = 28;  // the database's message in ERRTEXT
constexpr std::int32_t ST_ODBCARGS = 35;    // an unusable @ODBC( argument list
constexpr std::int32_t ST_RANGECOUNT = 157;  // ranges given do not match the targets

enum class TargetKind { Scalar, Attribute, Set };

// Values of one target from which their room is made at once.
constexpr std::int64_t kReservedValues = std::int64_t{1} << 16;

// The line number of a line marker, from the four bytes after its first NUL.
std::int32_t markedLine(const char* bytes) {
    // The bytes are stored lowest first, so the loop starts from the last: 2C 01 00 00 gives 300.
    // The cast to unsigned char keeps bytes above 127 from being sign-extended. The caller makes
    // sure that the whole marker lies inside the buffer.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
    return static_cast<std::int32_t>(v);
}

// One name on the left of a data statement, with what has been read for it so far. Scalars and
// attributes fill values and asked, sets fill names; nothing reaches the model's tables until the
// whole statement has been read and counted.
struct Target {
    TargetKind kind;
    std::int32_t index;  // scalar, attribute or set number
    // Stays 0 for a scalar, which has no set.
    std::int32_t set;    // the attribute's defining set, or the set itself
    std::int32_t width;  // values one record gives it: a set's dimension, else 1
    std::string name;
    std::vector<double> values;
    // Runs parallel to values and must have the same length when the values are stored, because
    // both are indexed by the same member number.
    std::vector<bool> asked;
    // Flat list of width names per member: the members (A,X) and (B,Y) of a two-dimensional set
    // are held as A, X, B, Y.
    std::vector<std::string> names;
};

// The DATAARGS literal blocks of a link's arguments: the texts one after another, each
// ended by a NUL, and the position of each end. Released on leaving scope.
class LiteralBlocks {
public:
    LiteralBlocks(std::int32_t* pool, KSMTYPE* state) : pool_(pool), state_(state) {}
    // Releasing here covers the paths where a failure is thrown between fill and the end of the
    // reader call.
    ~LiteralBlocks() {
        RLSBLK(state_, &ends);
        RLSBLK(state_, &chars);
    }
    // Copies are forbidden because two objects would hold the same block handles and release them
    // twice.
    LiteralBlocks(const LiteralBlocks&) = delete;
    LiteralBlocks& operator=(const LiteralBlocks&) = delete;

    // Lays the texts out for the pointer and text file routines. The texts "12" and "7" become the
    // characters 1 2 NUL 7 NUL with the ends 3 and 5, each end counting its NUL. Returns false
    // when a block cannot be made; the destructor still releases what was obtained.
    bool fill(const std::vector<std::string>& texts) {
        std::string all;
        std::vector<std::int32_t> at;
        for (const std::string& t : texts) {
            all += t;
            all.push_back('\0');
            at.push_back(static_cast<std::int32_t>(all.size()));
        }
        std::int32_t type = BT_INT, status = 0;
        // An empty argument list still asks for one word, so the block never has length 0.
        auto n = static_cast<std::int32_t>(std::max<std::size_t>(at.size(), 1));
        SETBLK(&type, &n, pool_, state_, &ends, &status);
        if (status != 0) return false;
        // Blocks are sized in 4-byte words. Dividing and adding one gives enough room for any
        // length: 5 characters take 2 words, and the unused 3 bytes are zeroed below.
        auto words = static_cast<std::int32_t>(all.size() / 4 + 1);
        SETBLK(&type, &words, pool_, state_, &chars, &status);
        if (status != 0) return false;
        std::copy(at.begin(), at.end(), blockPtr<std::int32_t>(pool_, state_, ends));
        std::memset(blockPtr<char>(pool_, state_, chars), 0, static_cast<std::size_t>(words) * 4);
        std::memcpy(blockPtr<char>(pool_, state_, chars), all.data(), all.size());
        return true;
    }

    std::int32_t ends = 0;
    std::int32_t chars = 0;

private:
    std::int32_t* pool_;
    KSMTYPE* state_;
};

// All values of attribute a at once (slots first, first + step, ...) when none is asked
// for and no slot has a value from data yet: each slot then gets what storing the values
// one by one gives it. 0 or the store's non-zero status; -1, nothing stored, otherwise.
std::int32_t storeWholeAttribute(std::int32_t* pool, KSMTYPE* state, bool init, std::int32_t a,
                                 std::int32_t first, std::int32_t step,
                                 const std::vector<double>& values, const std::vector<bool>& asked) {
    // Slots first, first + step and so on up to first + (n - 1) * step must lie within VARCOUNT.
    // With first 10, step 3 and four values the last is 19. Any condition that does not hold
    // returns -1 before anything is written, which sends the caller to the one-by-one path.
    const auto n = static_cast<std::int64_t>(values.size());
    if (n == 0 || step < 1 || first < 1 || state->VARVALUES <= 0 || state->VARSTATUS <= 0 ||
        first + (n - 1) * step > state->VARCOUNT ||
        std::find(asked.begin(), asked.end(), true) != asked.end())
        return -1;
    const std::int32_t* status = blockPtr<std::int32_t>(pool, state, state->VARSTATUS);
    // A single slot already given by data rules out the bulk store, since the slots then need
    // separate treatment: storeValue refuses them in DATA and skips them in INIT.
    for (std::int64_t v = first; v < first + n * step; v += step) {
        if (status[v - 1] == kAskedKind || status[v - 1] == kFixedKind) return -1;
    }
    std::int32_t target = a, single = 0, mode = init ? STORE_SET : STORE_FIX, result = 0;
    STOREVARVALS(pool, state, &target, &single, values.data(), &mode, &result);
    return result;
}

// Compiler status of the pointer readers' statuses.
std::int32_t pointerStatus(std::int32_t status) {
    // Callers come here with a non-zero status only. The caller of READPTRDATA handles 3 itself
    // beforehand, because there it stands for sets of different size.
    switch (status) {
    case 2:
        return ST_NOMEMORY;
    case 3:
        return ST_SETTWICE;
    case 4:
        return ST_TUPLEWIDTH;
    default:
        return ST_PTRARGS;
    }
}

// ---- output statements:  source = item { , item } ;  ----

// Request kinds by target, and the two record forms that are not object lists.
constexpr std::int32_t REQ_TEXT = 1, REQ_SHEET = 2, REQ_DATABASE = 3, REQ_POINTER = 5;
// These stand in a request's third word, where an object request has its first object number.
constexpr std::int32_t FORM_WRITE = -2, FORM_TABLE = -3;
// Type codes of listed objects: four per kind of object, the offset picks the value.
constexpr std::int32_t OT_SCALAR = 0, OT_ATTR = 4, OT_ROW = 8, OT_SET = 12, OT_TEXT = 13;
constexpr std::int32_t ST_TEXTARGS = 21;     // an unusable @TEXT( argument list
constexpr std::int32_t ST_OUTNAME = 25;      // a name that is no model object
constexpr std::int32_t ST_WRITEPTR = 74;     // @WRITE to @ODBC( or @POINTER(
constexpr std::int32_t ST_TEXTLITERAL = 93;  // a quoted text outside text output
constexpr std::int32_t ST_MODIFIER = 205;    // @DUAL( and the like of a set
constexpr std::int32_t ST_TABLEUSE = 230;    // a bad @TABLE( argument list
constexpr std::int32_t T_DUAL = 82, T_STATUS = 83, T_RANGEU = 84, T_RANGED = 85, T_ITERS = 90,
                       T_WRITE = 92, T_TIME = 210, T_VERSION = 211, T_OBJBND = 212,
                       T_TABLE = 280;

// One entry of an output list. Object uses object and type, Single uses object alone with a
// negative code, and Write and Table carry their content in words. The form also decides which
// neighbours may share a request.
struct OutItem {
    enum class Form { Object, Single, Write, Table };
    Form form = Form::Object;
    std::int32_t object = 0;  // an object's number, a text's position, or -1..-5
    std::int32_t type = 0;
    std::vector<std::int32_t> words;  // the code of a written item, or a table's words
};

// The texts inside "( ... )" of @TEXT(, @OLE( or @ODBC(, the "(" already read.
std::vector<std::string> sourceTexts(Parser& p) {
    // An empty list "()" is accepted and returns no texts, leaving it to the caller to decide what
    // that means. After a comma another text must follow, so a list that ends in a comma is
    // refused.
    std::vector<std::string> args;
    const std::int32_t first[] = {T_RPAREN, TOK_TEXT};
    const std::int32_t seps[] = {T_COMMA, T_RPAREN};
    std::int32_t t = p.read(first);
    if (t == T_RPAREN) return args;
    for (;;) {
        if (t != TOK_TEXT) p.fail(ST_TEXTARGS);
        args.emplace_back(p.text());
        const std::int32_t sep = p.read(seps);
        if (sep == T_RPAREN) return args;
        if (sep != T_COMMA) p.fail(ST_TEXTARGS);
        t = p.read1(TOK_TEXT);
    }
}

// Looks the name up without creating it, unlike a data target, so an unknown name is an error. The
// type is the object's base code plus the offset: @DUAL of an attribute gives 4 + 1 = 5, @RANGEU
// of a row 8 + 2 = 10. A set takes no offset; 12 + 1 would coincide with OT_TEXT.
OutItem objectItem(Parser& p, std::string_view n, std::int32_t offset) {
    const Parser::Found f = p.find(n);
    OutItem item;
    switch (f.kind) {
    case SYMKIND_SCALAR: item.type = OT_SCALAR; break;
    case SYMKIND_ATTR: item.type = OT_ATTR; break;
    case SYMKIND_ROW: item.type = OT_ROW; break;
    case SYMKIND_SET:
        if (offset != 0) p.fail(ST_MODIFIER);
        item.type = OT_SET;
        break;
    default: p.fail(ST_OUTNAME);
    }
    item.object = f.index;
    item.type += offset;
    return item;
}

// "@DUAL( name )" and its kin, the function token already read.
OutItem modifiedItem(Parser& p, std::int32_t offset) {
    if (p.read1(TOK_NAME) != TOK_NAME) p.fail(ST_SYNTAX);
    const std::string n(p.name());
    OutItem item = objectItem(p, n, offset);
    p.expect(T_RPAREN);
    return item;
}

// The code of @WRITE( or @WRITEFOR( compiled into CODEBLOCK and taken out again: the
// section itself leaves no code behind.
std::vector<std::int32_t> writtenCode(Parser& p, std::int32_t t) {
    KSMTYPE* s = p.state_;
    // Remembers where the code ended. lineMark and operand append behind this point, the new words
    // are copied out, and NUMINS is set back so that later code overwrites them.
    const std::int32_t saved = s->NUMINS;
    ++p.rowArgs_;
    try {
        p.lineMark();
        p.operand(t);
    } catch (...) {
        // A failing operand must undo both changes, or the parser would carry on with a raised
        // rowArgs_ and half an expression left in the code block.
        --p.rowArgs_;
        s->NUMINS = saved;
        throw;
    }
    --p.rowArgs_;
    // The block's address is fetched after compiling, not before, because emitting code may have
    // had to enlarge the block.
    const std::int32_t* code = blockPtr<std::int32_t>(p.pool_, s, s->CODEBLOCK);
    std::vector<std::int32_t> words(code + saved, code + s->NUMINS);
    s->NUMINS = saved;
    return words;
}

// "@TABLE( object [, positions] [, columns] )": set, attribute position, layout code 1..4,
// the order of the positions (codes 3, 4) and the column count (codes 2, 4).
std::vector<std::int32_t> tableWords(Parser& p) {
    if (p.read1(TOK_NAME) != TOK_NAME) p.fail(ST_TABLEUSE);
    const Parser::Found f = p.find(p.name());
    // r stays 0 when a set itself is named; for an attribute it is the attribute's position in its
    // set.
    std::int32_t q = 0, r = 0;
    if (f.kind == SYMKIND_ATTR) {
        const Parser::Found owner = p.attributeSet(f.index);
        q = owner.kind;
        r = owner.index;
    } else if (f.kind == SYMKIND_SET) {
        q = f.index;
    } else {
        p.fail(ST_TABLEUSE);
    }
    const std::int32_t d = p.setDim(q);
    struct Arg {
        bool set;
        double value;
    };
    std::vector<Arg> args;
    const std::int32_t seps[] = {T_RPAREN, T_COMMA};
    const std::int32_t kinds[] = {TOK_REAL, TOK_NAME};
    std::int32_t sep = p.read(seps);
    while (sep == T_COMMA) {
        const std::int32_t a = p.read(kinds);
        if (a == TOK_REAL) {
            args.push_back({false, p.real()});
        } else if (a == TOK_NAME) {
            const Parser::Found g = p.find(p.name());
            if (g.kind != SYMKIND_SET) p.fail(ST_TABLEUSE);
            args.push_back({true, static_cast<double>(g.index)});
        } else {
            p.fail(ST_TABLEUSE);
        }
        sep = p.read(seps);
    }
    if (sep != T_RPAREN) p.fail(ST_TABLEUSE);
    // n counts the object too, so it is one more than the arguments after it. For a set of
    // dimension 2, no argument gives layout 1, one gives 2 with a column count, two give 3 with
    // the order of the positions, and three give 4 with the order and a column count.
    const auto n = static_cast<std::int32_t>(args.size()) + 1;
    auto columns = [&](const Arg& a) {
        if (a.set || a.value < 1 || a.value > d || a.value != static_cast<std::int32_t>(a.value))
            p.fail(ST_TABLEUSE);
        return static_cast<std::int32_t>(a.value);
    };
    std::vector<std::int32_t> words{q, r};
    if (n == 1) {
        words.push_back(1);
        return words;
    }
    // With dimension 1 a single argument cannot be told from an order of one position, and it is
    // read as that order, layout 3.
    if (n == 2 && d != 1) {
        words.push_back(2);
        words.push_back(columns(args[0]));
        return words;
    }
    if (n != d + 1 && n != d + 2) p.fail(ST_TABLEUSE);
    words.push_back(n == d + 1 ? 3 : 4);
    // Entry j is set once position j has been used. Together with the exact count of d arguments
    // this makes the accepted order a permutation of 1..d.
    std::vector<bool> seen(static_cast<std::size_t>(d) + 1, false);
    for (std::int32_t k = 0; k < d; ++k) {
        const Arg& a = args[static_cast<std::size_t>(k)];
        std::int32_t pos = 0;
        if (a.set) {
            // A set name stands for the first position over that set that is still free. For a set
            // over S and S, the arguments S, S give the positions 1 and 2.
            for (std::int32_t j = 1; j <= d && pos == 0; ++j)
                if (settab::positionSet(p.pool_, p.state_, q, j) == static_cast<std::int32_t>(a.value) &&
                    !seen[static_cast<std::size_t>(j)])
                    pos = j;
        } else if (a.value == static_cast<std::int32_t>(a.value)) {
            // A number with a fraction does not get here; pos stays 0 and the test below refuses
            // it.
            pos = static_cast<std::int32_t>(a.value);
        }
        if (pos < 1 || pos > d || seen[static_cast<std::size_t>(pos)]) p.fail(ST_TABLEUSE);
        seen[static_cast<std::size_t>(pos)] = true;
        words.push_back(pos);
    }
    if (n == d + 2) words.push_back(columns(args[static_cast<std::size_t>(d)]));
    return words;
}

// A quoted text of an output list, kept in OUTTEXTS; its position there.
std::int32_t keepText(Parser& p, std::string_view t) {
    KSMTYPE* s = p.state_;
    // Texts lie one behind another, each ended by a NUL, and OUTTEXTUSED counts characters while
    // the block grows in words. The text "abc" stored first needs 4 characters, hence one word,
    // and returns position 1; the next text returns 5.
    const std::int64_t used = s->OUTTEXTUSED;
    const std::int64_t need = used + static_cast<std::int64_t>(t.size()) + 1;
    p.growInts(s->OUTTEXTS, (need + 3) / 4);
    char* chars = blockPtr<char>(p.pool_, s, s->OUTTEXTS);
    std::memcpy(chars + used, t.data(), t.size());
    chars[used + static_cast<std::int64_t>(t.size())] = '\0';
    s->OUTTEXTUSED = static_cast<std::int32_t>(need);
    return static_cast<std::int32_t>(used + 1);
}

// Adds a written expression to WRITECODE; its number.
std::int32_t keepWrittenCode(Parser& p, const std::vector<std::int32_t>& code) {
    KSMTYPE* s = p.state_;
    // WRITELISTS holds the 1-based start of each list in WRITECODE, followed by one closing entry.
    // After a first list of 5 words it reads 1, 6, and after a second of 3 words 1, 6, 9. List k
    // therefore runs from entry k up to just before entry k + 1, and the first call has to write
    // the leading 1.
    if (s->WRITELISTCOUNT == 0) {
        p.growInts(s->WRITELISTS, 2);
        blockPtr<std::int32_t>(p.pool_, s, s->WRITELISTS)[0] = 1;
        s->WRITECODEUSED = 0;
    }
    const auto n = static_cast<std::int64_t>(code.size());
    // At least one word is requested, so that a block exists even when the code is empty.
    p.growInts(s->WRITECODE, std::max<std::int64_t>(1, s->WRITECODEUSED + n));
    std::copy(code.begin(), code.end(),
              blockPtr<std::int32_t>(p.pool_, s, s->WRITECODE) + s->WRITECODEUSED);
    s->WRITECODEUSED += static_cast<std::int32_t>(n);
    s->WRITELISTCOUNT += 1;
    p.growInts(s->WRITELISTS, std::int64_t{s->WRITELISTCOUNT} + 1);
    blockPtr<std::int32_t>(p.pool_, s, s->WRITELISTS)[s->WRITELISTCOUNT] = s->WRITECODEUSED + 1;
    return s->WRITELISTCOUNT;
}

// Stores one character per word and a closing 0. The unsigned cast keeps characters above 127
// positive: "AB" becomes 65, 66, 0.
void appendText(std::vector<std::int32_t>& words, std::string_view t) {
    for (char c : t) words.push_back(static_cast<unsigned char>(c));
    words.push_back(0);
}

// Records one request: the words prepared, then the target's texts as its kind wants
// them.
void addRequest(Parser& p, std::vector<std::int32_t> words, std::int32_t kind,
                const std::vector<std::string>& args) {
    KSMTYPE* s = p.state_;
    // A pointer request carries its one text. A spreadsheet request carries the file and then the
    // ranges, a database request the source, the table and then the columns. A leading text that
    // was not given is written as an empty one, so the later texts keep their places. One more 0
    // closes the list.
    if (kind == REQ_POINTER) {
        appendText(words, args.front());
    } else if (kind == REQ_SHEET || kind == REQ_DATABASE) {
        std::size_t next = 0;
        appendText(words, args.empty() ? std::string_view() : std::string_view(args[next++]));
        if (kind == REQ_DATABASE)
            appendText(words, next < args.size() ? std::string_view(args[next++]) : std::string_view());
        for (; next < args.size(); ++next) appendText(words, args[next]);
        words.push_back(0);
    }
    // The words travel in a temporary block that has to be released by hand on both ways out: in
    // the catch when it cannot grow, and straight after ADDOUTREQ before its status is looked at.
    std::int32_t h = 0;
    auto n = static_cast<std::int32_t>(words.size());
    try {
        p.growInts(h, n);
    } catch (...) {
        RLSBLK(s, &h);
        throw;
    }
    std::copy(words.begin(), words.end(), blockPtr<std::int32_t>(p.pool_, s, h));
    std::int32_t status = 0;
    ADDOUTREQ(p.pool_, s, &h, &n, &status);
    RLSBLK(s, &h);
    if (status != 0) p.fail(ST_NOMEMORY);
    if (kind != REQ_TEXT) return;
    // A text request needs a second call that takes the argument texts. OUTREQCOUNT is set back by
    // one between ADDOUTREQ and ADDOUTFILE, so the order of these three steps matters.
    s->OUTREQCOUNT -= 1;
    LiteralBlocks texts(p.pool_, s);
    if (!texts.fill(args)) p.fail(ST_NOMEMORY);
    auto nargs = static_cast<std::int32_t>(args.size());
    ADDOUTFILE(p.pool_, s, &texts.chars, &nargs, &status);
    if (status == 2) p.fail(ST_TEXTARGS);
    if (status != 0) p.fail(ST_NOMEMORY);
}

// An output statement; its source token has just been read.
void outputStatement(Parser& p, std::int32_t source) {
    const std::int32_t kind = source == T_TEXTSRC ? REQ_TEXT
                              : source == T_OLE   ? REQ_SHEET
                              : source == T_ODBC  ? REQ_DATABASE
                                                  : REQ_POINTER;
    std::vector<std::string> args;
    // A pointer target takes exactly one argument; the other sources may have none at all.
    if (kind == REQ_POINTER) {
        args = p.pointerArguments();
        if (args.size() != 1) p.fail(ST_PTRARGS);
    } else {
        args = sourceTexts(p);
    }
    p.expect(T_EQ);
    // The list is read to its semicolon before any request is added, so a syntax error in a later
    // item records no request for the earlier ones. Quoted texts are the exception in that they go
    // into OUTTEXTS as they are read.
    std::vector<OutItem> items;
    const std::int32_t itemList[] = {TOK_NAME, TOK_QUOTED, T_WRITE,  T_WRITEFOR, T_TABLE,
                                     T_DUAL,   T_RANGEU,   T_RANGED, T_STATUS,   T_ITERS,
                                     T_TIME,   T_VERSION,  T_OBJBND};
    const std::int32_t seps[] = {T_COMMA, T_SEMI};
    for (;;) {
        const std::int32_t t = p.read(itemList);
        OutItem item;
        switch (t) {
        case TOK_NAME: {
            const std::string n(p.name());
            item = objectItem(p, n, 0);
            break;
        }
        case TOK_QUOTED:
            if (kind != REQ_TEXT) p.fail(ST_TEXTLITERAL);
            item.type = OT_TEXT;
            item.object = keepText(p, p.text());
            break;
        case T_WRITE:
        case T_WRITEFOR:
            if (kind == REQ_POINTER || kind == REQ_DATABASE) p.fail(ST_WRITEPTR);
            item.form = OutItem::Form::Write;
            item.words = writtenCode(p, t);
            break;
        case T_TABLE:
            if (kind != REQ_TEXT) p.fail(ST_TABLEUSE);
            item.form = OutItem::Form::Table;
            item.words = tableWords(p);
            break;
        case T_DUAL: item = modifiedItem(p, 1); break;
        case T_RANGEU: item = modifiedItem(p, 2); break;
        case T_RANGED: item = modifiedItem(p, 3); break;
        case T_STATUS:
        case T_ITERS:
        case T_TIME:
        case T_OBJBND:
        case T_VERSION:
            p.expect(T_RPAREN);
            item.form = OutItem::Form::Single;
            // These codes take the place of an object number. Being negative, they cannot be
            // mistaken for the item count that other requests have in the same word.
            item.object = t == T_STATUS ? -1 : t == T_ITERS ? -2 : t == T_TIME ? -3 : t == T_OBJBND ? -4 : -5;
            break;
        default:
            p.fail(ST_SYNTAX);
        }
        items.push_back(std::move(item));
        const std::int32_t sep = p.read(seps);
        if (sep == T_SEMI) break;
        if (sep != T_COMMA) p.fail(ST_SYNTAX);
    }

    // One request per run of items of one form, in the statement's order.
    for (std::size_t i = 0; i < items.size();) {
        const OutItem& first = items[i];
        switch (first.form) {
        case OutItem::Form::Write: {
            std::vector<std::int32_t> code;
            std::int32_t count = 0;
            // The code of neighbouring written items is joined into a single list, and count tells
            // how many items it holds.
            for (; i < items.size() && items[i].form == OutItem::Form::Write; ++i, ++count)
                code.insert(code.end(), items[i].words.begin(), items[i].words.end());
            addRequest(p, {kind, count, FORM_WRITE, keepWrittenCode(p, code)}, kind, args);
            break;
        }
        case OutItem::Form::Table: {
            std::vector<std::int32_t> words{kind, 1, FORM_TABLE};
            words.insert(words.end(), first.words.begin(), first.words.end());
            addRequest(p, std::move(words), kind, args);
            ++i;
            break;
        }
        case OutItem::Form::Single:
            addRequest(p, {kind, first.object}, kind, args);
            ++i;
            break;
        case OutItem::Form::Object: {
            std::vector<std::int32_t> objects, types;
            for (; i < items.size() && items[i].form == OutItem::Form::Object; ++i) {
                objects.push_back(items[i].object);
                types.push_back(items[i].type);
            }
            // Layout: kind, number of objects, all object numbers, then all type codes in the same
            // order.
            std::vector<std::int32_t> words{kind, static_cast<std::int32_t>(objects.size())};
            words.insert(words.end(), objects.begin(), objects.end());
            words.insert(words.end(), types.begin(), types.end());
            addRequest(p, std::move(words), kind, args);
            break;
        }
        }
    }
}

}  // namespace

// The arguments of "@POINTER(" through its ")": pointer numbers, as texts.
std::vector<std::string> Parser::pointerArguments() {
    std::vector<std::string> args;
    const std::int32_t list[] = {T_RPAREN, TOK_TEXT};
    const std::int32_t seps[] = {T_COMMA, T_RPAREN};
    for (;;) {
        const std::int32_t t = read(list);
        // At least one pointer is required, so "@POINTER()" is refused here, whereas the other
        // sources accept an empty list.
        if (t == T_RPAREN && args.empty()) fail(ST_PTRARGS);
        if (t != TOK_TEXT) fail(ST_PTRARGS);
        args.emplace_back(text());
        const std::int32_t sep = read(seps);
        if (sep == T_RPAREN) return args;
        if (sep != T_COMMA) fail(ST_PTRARGS);
    }
}

// Members of set q from the calling program's memory named by `args`.
std::vector<std::string> Parser::pointerMembers(std::int32_t q, const std::vector<std::string>& args) {
    if (args.size() != 1) fail(ST_PTRSETS);
    LiteralBlocks literals(pool_, state_);
    if (!literals.fill(args)) fail(ST_NOMEMORY);
    std::int32_t objBlk = 0;
    growInts(objBlk, 1);
    blockPtr<std::int32_t>(pool_, state_, objBlk)[0] = q;
    // items is the number of names one member has. The result is the flat list that Target::names
    // uses, and the caller divides by the set's width to get the number of members.
    std::int32_t items = setDim(q), nPtr = 1, nameBlk = 0, nNames = 0, status = 0;
    READPTRSET(pool_, state_, &items, &literals.ends, &literals.chars, &nPtr, &objBlk, &nameBlk,
               &nNames, &status);
    RLSBLK(state_, &objBlk);
    // The names are copied into strings before their block is released, and the block is released
    // before a failure is raised, so the error path does not keep it.
    std::vector<std::string> names;
    for (std::int32_t k = 1; status == 0 && k <= nNames; ++k)
        names.emplace_back(settab::slotName(pool_, state_, nameBlk, k));
    RLSBLK(state_, &nameBlk);
    if (status != 0) fail(pointerStatus(status));
    return names;
}

void Parser::dataSection(bool init) {
    // The section may be opened from the main model alone, not inside a submodel or another
    // section. section_ and init_ are put back at the end, which the next statement relies on.
    if (*submodel_ > 0 || section_ != Section::Model) fail(ST_SYNTAX);
    section_ = Section::Data;
    init_ = init;
    const std::int32_t endToken = init ? T_ENDINIT : T_ENDDATA;
    const std::int32_t list[] = {endToken, T_SEMI, T_TEXTSRC, T_OLE, T_ODBC, T_POINTER,
                                 T_WKX,    T_IMPORT, TOK_NAME};
    for (;;) {
        const std::int32_t t = read(list);
        if (t == endToken) break;
        switch (t) {
        case T_SEMI:
            continue;
        // The first symbol decides the direction: a name opens a statement that reads values into
        // the model, and a source function opens one that writes results out.
        case TOK_NAME:
            dataStatement();
            continue;
        case T_OLE:
        case T_ODBC:
        case T_POINTER:
        case T_TEXTSRC:
            outputStatement(*this, t);
            continue;
        case T_WKX:
            fail(ST_WKX);
        case T_IMPORT:
            fail(ST_NOTBUILT);
        default:
            fail(ST_SYNTAX);
        }
    }
    section_ = Section::Model;
    init_ = false;
}

// T {[,] T} = values ;   The first target's name has just been read.
void Parser::dataStatement() {
    // Works in stages whose order matters: collect the targets, hand the values out to them in
    // turn, check the count, load set members, size and resolve the attributes' sets, and store
    // the numbers last. Slots can be computed only once the sets have members. The value sources
    // replace the second stage and must leave behind the same state: filled targets and turns.
    std::vector<Target> targets;
    bool haveSet = false;
    // Adds one target. An unknown name becomes a new scalar at once. A set is accepted in DATA
    // only, once per statement, and only while it has no members; a second list for the same set
    // would otherwise mix with the first.
    auto classify = [&](const std::string& n) {
        const Found f = find(n);
        switch (f.kind) {
        case 0:
            targets.push_back({TargetKind::Scalar, newScalar(n), 0, 1, n, {}, {}, {}});
            return;
        case SYMKIND_SCALAR:
            targets.push_back({TargetKind::Scalar, f.index, 0, 1, n, {}, {}, {}});
            return;
        case SYMKIND_SET:
            if (init_) fail(ST_SETININIT);
            if (haveSet) fail(ST_TWOSETS);
            if (settab::count(pool_, state_, f.index) > 0) fail(ST_SETTWICE);
            haveSet = true;
            targets.push_back({TargetKind::Set, f.index, f.index, setDim(f.index), n, {}, {}, {}});
            return;
        case SYMKIND_ATTR:
            targets.push_back({TargetKind::Attribute, f.index, attributeSet(f.index).kind, 1, n,
                               {}, {}, {}});
            return;
        case SYMKIND_ROW:
            fail(ST_ROWNAME);
        case SYMKIND_SUBMODEL:
            fail(ST_SUBMUSE);
        default:
            fail(ST_SYNTAX);
        }
    };
    classify(std::string(name()));
    // Commas between targets are optional, but a comma must be followed by a name.
    const std::int32_t seps[] = {T_EQ, T_COMMA, TOK_NAME};
    for (;;) {
        std::int32_t t = read(seps);
        if (t == T_EQ) break;
        if (t == T_COMMA) t = read1(TOK_NAME);
        if (t != TOK_NAME) fail(ST_SYNTAX);
        classify(std::string(name()));
    }
    // The set of the first target that is not a scalar; it serves the error messages about the
    // value count.
    std::int32_t common = 0;
    for (const Target& g : targets) {
        if (g.kind == TargetKind::Scalar) continue;
        if (common == 0) common = g.set;
    }
    // Room for the values the sets' sizes promise, within what the rest of the text can
    // hold, backed at once: a large attribute's values are otherwise copied and faulted in
    // anew at each doubling.
    const std::int64_t textLeft = std::int64_t{std::max(end_ - state_->MODPTR, 0)} +
                                  std::max(state_->BUFFEND - state_->BUFFPTR, 0);
    // A value takes at least two characters, a digit and a separator, and the values are shared
    // among the targets. With 1,000,000 characters left and two targets the bound is 250,001. It
    // keeps a large set with little text behind it from reserving memory that could not be filled.
    const std::int64_t roomLeft = textLeft / (2 * static_cast<std::int64_t>(targets.size())) + 1;
    for (Target& g : targets) {
        if (g.kind != TargetKind::Attribute) continue;
        // A set without members yet is estimated by the product of its positions' sizes. Capping
        // after each factor keeps the product from overflowing, and an empty position makes it 0,
        // which skips the reservation.
        std::int64_t room = settab::count(pool_, state_, g.set);
        if (room <= 0) {
            room = 1;
            for (std::int32_t j = 1; j <= setDim(g.set); ++j) {
                const std::int32_t p = settab::positionSet(pool_, state_, g.set, j);
                room = std::min(room * std::max(settab::count(pool_, state_, p), 0), roomLeft);
            }
        }
        room = std::min(room, roomLeft);
        if (room < kReservedValues) continue;
        g.values.reserve(static_cast<std::size_t>(room));
        // Touches the reserved pages before any value is written, with the thread count the state
        // allows. The vector's size stays 0 and values are appended as usual.
        prefaultPages(g.values.data(), static_cast<std::size_t>(room) * sizeof(double),
                      GETNUMTHREADS(state_));
    }

    const auto ntargets = static_cast<std::int32_t>(targets.size());
    // turns % ntargets names the target whose value comes next. At the end turns must be a
    // multiple of ntargets, and partial must be 0.
    std::int32_t turns = 0;    // whole values given, each to the target of its turn
    std::int32_t partial = 0;  // names read of the current set member
    std::int32_t negations = 0;
    bool firstValue = true;
    auto current = [&]() -> Target& { return targets[static_cast<std::size_t>(turns % ntargets)]; };
    // A set's turn lasts until all names of one member are in. With targets S (dimension 2) and X,
    // the symbols A, X1, 5 take turns 0, 0 and 1, and turns then stands at 2, one full record.
    auto advance = [&]() {
        Target& g = current();
        if (g.kind == TargetKind::Set && ++partial < g.width) return;
        partial = 0;
        ++turns;
    };
    // Source functions are missing from this list, because they may stand only directly after the
    // "=".
    const std::int32_t valueList[] = {T_SEMI, T_COMMA, T_MINUS, T_PLUS, T_ASK, T_DOTS,
                                      TOK_REAL, TOK_NAME};
    const std::int32_t sourceList[] = {T_SEMI,   T_COMMA,  T_MINUS,   T_PLUS, T_ASK,  T_DOTS,
                                       TOK_REAL, T_TEXTSRC, T_OLE,    T_ODBC, T_POINTER,
                                       T_QRAND,  T_IMPORT,  T_WKX,    TOK_NAME};
    // Plain runs of numbers for values (digits, signs, commas, blanks and line ends) are
    // taken straight from the symbol buffer, symbol by symbol as read() would take them:
    // the same reader for each number, and the same line, error column and refill point.
    // Anything else goes back to read().
    auto plainRun = [&] {
        // BUFFPTR is the 1-based position of the last character taken, so the next one is
        // buf[BUFFPTR]. The run works on local copies and writes them back once, after the loop; a
        // path that calls the scanner in between has to set BUFFPTR first.
        const char* buf = state_->SYMBUFF;
        const std::int32_t e = state_->BUFFEND;
        const bool exponents = state_->OLDSYNTAX < 1;
        const std::size_t count = targets.size();
        std::size_t turn = static_cast<std::size_t>(turns % ntargets);
        // The parser's counters and the buffer position, kept here while the run lasts.
        std::int32_t signs = negations, given = 0, column = errpos;
        double lastValue = real_;
        std::int32_t at = state_->BUFFPTR;
        for (;;) {
            Target& g = targets[turn];
            // Members of a set need the name rules of read(), so the run ends when a set's turn
            // comes.
            if (g.kind == TargetKind::Set) break;
            const std::int32_t before = at;
            const std::int32_t line = state_->SRCLINE;
            // Near the end of the buffer the scanner may have to load more text, which the run
            // does not do itself. It publishes its position for the test and stops before the
            // symbol when a refill is due.
            if (e - before <= SCANNER_REFILLAT) {
                state_->BUFFPTR = before;
                if (scannerWouldRefill(state_, state_->MODPTR, end_)) break;
            }
            // The next non-blank character; line markers set the source line on the way.
            std::int32_t p = std::min(std::max(before, 0), std::max(e, 0));
            char c = ' ';
            while (++p <= e) {
                const char x = buf[p - 1];
                if (x == ' ') continue;
                if (x != '\0') {
                    c = x;
                    break;
                }
                if (p + LINEMARKLEN - 1 > e) break;  // a marker cut by the buffer's end
                // p stands on the marker's NUL as a 1-based position, so buf + p is the byte after
                // it. The jump then leaves p on the marker's last byte.
                state_->SRCLINE = markedLine(buf + p);
                p += LINEMARKLEN - 1;
            }
            at = p;
            const std::int32_t start = p;
            // Separators and signs are consumed without giving a value. Only the parity of the
            // minus signs counts in the end, so "- -5" gives 5 and "-+5" gives -5.
            if (c == ',' || c == '+' || c == '-') {
                column = start;
                if (c == '-') ++signs;
                continue;
            }
            double v = 0.0;
            bool number = false;
            if (c >= '0' && c <= '9') {
                // The common shape at once, as the scanner's number reading itself starts;
                // any other shape goes to that reading.
                std::int32_t last = start - 1;
                // last goes in as the number of characters before the digit and comes back as the
                // position of the number's last character. When the quick reading declines, the
                // scanner's own reading starts again from the same digit.
                if (readShortNumber(buf, &last, e, exponents, &v)) {
                    at = last;
                    number = true;
                } else {
                    state_->BUFFPTR = start;
                    number = scannerReadNumber(state_, start, &v);
                    at = state_->BUFFPTR;
                }
            }
            // Whatever is not a number is given back: position and source line return to where
            // they were before the symbol, so read() meets it as if the run had not looked. Signs
            // taken earlier stay counted.
            if (!number) {
                at = before;
                state_->SRCLINE = line;
                break;
            }
            column = start;
            lastValue = v;
            g.values.push_back(signs % 2 == 1 ? -v : v);
            signs = 0;
            ++given;
            if (++turn == count) turn = 0;
        }
        state_->BUFFPTR = at;
        // A minus may have been taken just before the run stopped. Carrying the count over lets
        // the number that read() finds next get its sign.
        negations = signs;
        errpos = column;
        real_ = lastValue;
        if (given > 0) partial = 0;  // advance() for targets that are no sets
        turns += given;
    };
    auto plainNumbers = [&] {
        if (state_->TRACELEVEL >= kTraceSymbolsAt) return;
        plainRun();
        // The run's values were all given, none asked for.
        for (Target& g : targets) g.asked.resize(g.values.size(), false);
    };
    bool fromSource = false;
    for (;;) {
        // The first symbol after "=" goes through read() because it may be a source function. From
        // the second on, a run of numbers is tried first and read() takes whatever stops it.
        if (!firstValue) plainNumbers();
        const bool setTurn = current().kind == TargetKind::Set;
        // The naming rule follows the target whose turn it is, and has to be worked out anew for
        // each symbol. It is put back directly after the read, before any failure can be raised
        // below.
        state_->DIGITNAMES = setTurn ? kDigitNames : kNormalNames;
        const std::int32_t t = firstValue ? read(sourceList, setTurn ? GETSYM_NONUMBERS : 0)
                                          : read(valueList, setTurn ? GETSYM_NONUMBERS : 0);
        state_->DIGITNAMES = kNormalNames;
        const bool wasFirst = firstValue;
        firstValue = false;
        // Ends the loop, not the switch. A statement with nothing after "=" ends here with turns
        // 0, and the counts are judged below.
        if (t == T_SEMI) break;
        switch (t) {
        case T_COMMA:
        case T_PLUS:
            continue;
        case T_MINUS:
            ++negations;
            continue;
        case T_ASK:
            if (setTurn) fail(ST_ASKMEMBER);
            // The 0.0 keeps values and asked equally long; storeValue ignores it for an asked
            // variable. A sign before "?" is dropped.
            current().values.push_back(0.0);
            current().asked.push_back(true);
            negations = 0;
            advance();
            continue;
        case TOK_REAL: {
            const double x = negations % 2 == 1 ? -real() : real();
            negations = 0;
            current().values.push_back(x);
            current().asked.push_back(false);
            advance();
            continue;
        }
        case TOK_NAME:
            if (!setTurn) fail(ST_SYNTAX);
            current().names.emplace_back(name());
            advance();
            continue;
        case T_DOTS: {
            // A range of members: only for a primitive set that is the statement's sole target.
            if (ntargets != 1 || !setTurn || current().width != 1 || current().names.empty())
                fail(ST_SYNTAX);
            state_->DIGITNAMES = kDigitNames;
            const std::int32_t got = read1(TOK_NAME);
            state_->DIGITNAMES = kNormalNames;
            if (got != TOK_NAME) fail(ST_SYNTAX);
            std::vector<std::string>& names = current().names;
            const std::size_t before = names.size();
            const std::int32_t status = members::expandRange(state_, names.back(), std::string(name()), names);
            if (status != 0) fail(status == members::RANGE_STATUS_TOOLARGE ? ST_NOMEMORY : ST_NOTASET);
            turns += static_cast<std::int32_t>(names.size() - before);
            continue;
        }
        case T_TEXTSRC: {
            if (!wasFirst) fail(ST_SYNTAX);
            const std::int32_t args[] = {T_RPAREN, TOK_TEXT};
            if (read(args) != TOK_TEXT || text().empty()) fail(ST_NOFILENAME);
            const std::string file(text());
            expect(T_RPAREN);
            // Columns: one per index position of a set, one per other target.
            std::vector<std::int32_t> kinds;
            // Column codes are 1 for a number, 4 for a member of a one-dimensional set and 5 for
            // one position of a wider set. A two-dimensional set followed by an attribute gives 5,
            // 5, 1.
            for (const Target& g : targets) {
                for (std::int32_t j = 0; j < g.width; ++j)
                    kinds.push_back(g.kind != TargetKind::Set ? 1 : (g.width > 1 ? 5 : 4));
            }
            std::int32_t kindBlk = 0, objBlk = 0, numBlk = 0, nameBlk = 0;
            // The four blocks are not tied to an object that frees them, so this must run before
            // each fail that follows the read and after the last use of the names and numbers.
            auto release = [&] {
                RLSBLK(state_, &kindBlk);
                RLSBLK(state_, &objBlk);
                RLSBLK(state_, &numBlk);
                RLSBLK(state_, &nameBlk);
            };
            const auto width = static_cast<std::int32_t>(kinds.size());
            growInts(kindBlk, width);
            growInts(objBlk, width);
            std::copy(kinds.begin(), kinds.end(), blockPtr<std::int32_t>(pool_, state_, kindBlk));
            std::fill_n(blockPtr<std::int32_t>(pool_, state_, objBlk), width, 0);
            std::int32_t code = TEXTSOURCE_DATA, w = width, expected = TEXTCOUNT_UNKNOWN;
            std::int32_t endMode = 0, lineLimit = 0, numCount = 0, nameCount = 0, skipped = 0;
            std::int32_t status = 0;
            const char noMarker[1] = {'\0'};
            READTEXTFILE(pool_, state_, &code, file.c_str(), &w, &expected, &objBlk, &kindBlk,
                         &endMode, noMarker, &lineLimit, &numBlk, &nameBlk, &numCount,
                         &nameCount, &skipped, &status);
            if (status != TEXT_DONE) {
                release();
                if (status == TEXT_NOFILE) fail(ST_NOFILE);
                if (status == TEXT_COUNT) {
                    state_->ERRINT2 = width;
                    state_->ERRINT3 = numCount + nameCount;
                    state_->ERRINT4 = common;
                    fail(ST_VALUECOUNT);
                }
                fail(status == TEXT_NOROOM ? ST_NOMEMORY : ST_SYNTAX);
            }
            // The values come back column by column of each record, numbers and names apart.
            const std::int32_t records = width > 0 ? (numCount + nameCount) / width : 0;
            std::int32_t nextNumber = 0, nextName = 0;
            for (std::int32_t r = 0; r < records; ++r) {
                for (Target& g : targets) {
                    if (g.kind == TargetKind::Set) {
                        for (std::int32_t j = 0; j < g.width; ++j) {
                            const std::string_view n =
                                settab::slotName(pool_, state_, nameBlk, ++nextName);
                            g.names.emplace_back(n);
                        }
                    } else {
                        g.values.push_back(blockPtr<double>(pool_, state_, numBlk)[nextNumber++]);
                        g.asked.push_back(false);
                    }
                }
            }
            // Sources set turns as if the values had been typed, one turn per target and record,
            // so that the common count check below works for them as well.
            turns = records * ntargets;
            release();
            fromSource = true;
            if (read1(T_SEMI) != T_SEMI) fail(ST_SYNTAX);
            break;
        }
        case T_POINTER: {
            if (!wasFirst) fail(ST_SYNTAX);
            const std::vector<std::string> args = pointerArguments();
            if (read1(T_SEMI) != T_SEMI) fail(ST_SYNTAX);
            // From memory a set can be read only by itself. Its names come as a flat list, hence
            // the division by the width.
            if (haveSet) {
                if (ntargets != 1) fail(ST_PTRSETS);
                Target& g = targets.front();
                g.names = pointerMembers(g.index, args);
                turns = static_cast<std::int32_t>(g.names.size()) / std::max(1, g.width);
                fromSource = true;
                break;
            }
            LiteralBlocks literals(pool_, state_);
            if (!literals.fill(args)) fail(ST_NOMEMORY);
            std::int32_t objBlk = 0, kindBlk = 0, valueBlk = 0;
            growInts(objBlk, ntargets);
            growInts(kindBlk, ntargets);
            for (std::int32_t k = 0; k < ntargets; ++k) {
                const Target& g = targets[static_cast<std::size_t>(k)];
                blockPtr<std::int32_t>(pool_, state_, objBlk)[k] = g.index;
                blockPtr<std::int32_t>(pool_, state_, kindBlk)[k] = g.kind == TargetKind::Attribute ? 4 : 0;
            }
            std::int32_t nObj = ntargets, nPtr = static_cast<std::int32_t>(args.size());
            std::int32_t nValues = 0, status = 0;
            READPTRDATA(pool_, state_, &nObj, &literals.ends, &literals.chars, &nPtr, &objBlk,
                        &kindBlk, &valueBlk, &nValues, &status);
            RLSBLK(state_, &objBlk);
            RLSBLK(state_, &kindBlk);
            if (status != 0) {
                RLSBLK(state_, &valueBlk);
                fail(status == 3 ? ST_SAMESET : pointerStatus(status));
            }
            // Object after object, each as long as its set (one value for a scalar).
            const std::int32_t each = nValues / ntargets;
            for (std::int32_t k = 0; k < nValues; ++k) {
                Target& g = targets[static_cast<std::size_t>(std::min(k / std::max(each, 1), ntargets - 1))];
                g.values.push_back(blockPtr<double>(pool_, state_, valueBlk)[k]);
                g.asked.push_back(false);
            }
            RLSBLK(state_, &valueBlk);
            if (each * ntargets != nValues) fail(ST_SAMESET);
            turns = nValues;
            fromSource = true;
            break;
        }
        case T_OLE: {
            if (!wasFirst) fail(ST_SYNTAX);
            const std::vector<std::string> args = sourceTexts(*this);
            if (read1(T_SEMI) != T_SEMI) fail(ST_SYNTAX);
            // One range per target, named after the target when not given.
            if (args.size() > 1 && args.size() != targets.size() + 1) {
                state_->ERRINT1 = static_cast<std::int32_t>(args.size()) - 1;
                state_->ERRINT2 = ntargets;
                fail(ST_RANGECOUNT);
            }
            const std::string workbook = args.empty() ? std::string() : args.front();
            std::int32_t records = -1;
            for (std::size_t k = 0; k < targets.size(); ++k) {
                Target& g = targets[k];
                const std::string range = args.size() > k + 1 && !args[k + 1].empty() ? args[k + 1] : g.name;
                std::vector<double> numbers;
                const bool set = g.kind == TargetKind::Set;
                // The reader returns a message number, and statuses are those less 10.
                if (const std::int32_t m = sheetlink::readRange(state_, workbook, range, set, g.names, numbers);
                    m != 0)
                    fail(m - 10);
                g.values = std::move(numbers);
                g.asked.assign(g.values.size(), false);
                const auto n = static_cast<std::int32_t>(set ? g.names.size() : g.values.size());
                // All targets must give the same number of records, and a set's names must fill
                // whole members. A set of dimension 2 with 6 names makes 3 records, so an
                // attribute beside it needs 3 values. records is -1 until the first target has
                // been read.
                if ((set && n % g.width != 0) || (records >= 0 && n / g.width != records)) {
                    state_->ERRINT2 = ntargets;
                    state_->ERRINT3 = n;
                    state_->ERRINT4 = common;
                    fail(ST_VALUECOUNT);
                }
                records = n / g.width;
            }
            turns = std::max(records, 0) * ntargets;
            fromSource = true;
            break;
        }
        case T_ODBC: {
            if (!wasFirst) fail(ST_SYNTAX);
            const std::vector<std::string> args = sourceTexts(*this);
            if (read1(T_SEMI) != T_SEMI) fail(ST_SYNTAX);
            // Defaults: the model's title, the statement's set, the targets' names (a
            // derived set's positions named after their primitive sets).
            std::vector<std::string> columns;
            std::string table;
            for (const Target& g : targets) {
                if (g.kind == TargetKind::Set && g.width > 1) {
                    for (std::int32_t j = 1; j <= g.width; ++j)
                        columns.push_back(msgfmt::symbolName(
                            pool_, state_, SYMKIND_SET, settab::positionSet(pool_, state_, g.index, j)));
                } else {
                    columns.push_back(g.name);
                }
                // The first set or attribute among the targets names the default table; a
                // statement with scalars alone leaves it empty.
                if (table.empty() && g.kind != TargetKind::Scalar)
                    table = msgfmt::symbolName(pool_, state_, SYMKIND_SET, g.set);
            }
            if (args.size() > 2) {
                // Once columns are given, there must be one for each column needed, counting every
                // position of a wider set. An empty text keeps that column's default.
                if (args.size() != columns.size() + 2) fail(ST_ODBCARGS);
                for (std::size_t j = 0; j < columns.size(); ++j)
                    if (!args[j + 2].empty()) columns[j] = args[j + 2];
            }
            if (args.size() > 1 && !args[1].empty()) table = args[1];
            const std::string source = !args.empty() && !args[0].empty()
                                           ? args[0]
                                           : dblink::defaultSource(pool_, state_);
            std::vector<std::string> cells;
            if (const std::int32_t m = dblink::readCells(pool_, state_, source, table, columns, cells);
                m != 0)
                fail(m - 10);
            const auto width = static_cast<std::int32_t>(columns.size());
            const std::int32_t records = static_cast<std::int32_t>(cells.size()) / width;
            std::size_t next = 0;
            for (std::int32_t r = 0; r < records; ++r) {
                for (Target& g : targets) {
                    if (g.kind == TargetKind::Set) {
                        for (std::int32_t j = 0; j < g.width; ++j) g.names.push_back(cells[next++]);
                        continue;
                    }
                    const std::string& cell = cells[next++];
                    char* end = nullptr;
                    const double x = std::strtod(cell.c_str(), &end);
                    // The whole cell has to be a number: an empty one, or one with characters left
                    // after it, is refused. next has already moved on, so next - 1 modulo the
                    // number of columns finds the column for the message.
                    if (cell.empty() || end == nullptr || *end != '\0') {
                        const std::string why = "Not a number in column " +
                                                columns[static_cast<std::size_t>(next - 1) % columns.size()] +
                                                " of table " + table + ": " + cell;
                        // The text is cut to KSM_TEXTLEN characters and the NUL is put behind the
                        // last one kept.
                        const std::size_t n = std::min<std::size_t>(why.size(), KSM_TEXTLEN);
                        std::memcpy(state_->ERRTEXT, why.data(), n);
                        state_->ERRTEXT[n] = '\0';
                        fail(ST_ODBCSERVER);
                    }
                    g.values.push_back(x);
                    g.asked.push_back(false);
                }
            }
            turns = records * ntargets;
            fromSource = true;
            break;
        }
        case T_WKX:
            fail(ST_WKX);
        case T_QRAND: {
            if (!wasFirst) fail(ST_SYNTAX);
            const bool attributes = std::all_of(targets.begin(), targets.end(), [](const Target& g) {
                return g.kind == TargetKind::Attribute;
            });
            // The call refuses the statement unless it has a single attribute target, so filling
            // the first target alone is enough and turns equals the number of values.
            qrandValues(targets.front().set, ntargets, attributes, targets.front().values);
            targets.front().asked.assign(targets.front().values.size(), false);
            turns = static_cast<std::int32_t>(targets.front().values.size());
            if (read1(T_SEMI) != T_SEMI) fail(ST_SYNTAX);
            fromSource = true;
            break;
        }
        case T_IMPORT:
            fail(ST_NOTBUILT);
        default:
            fail(ST_SYNTAX);
        }
        // A break inside the switch leaves only the switch; this one leaves the loop once a source
        // has supplied all values and its semicolon has been read.
        if (fromSource) break;
    }

    // Catches an unfinished member and an unfinished record. Five values for two targets leave 5 %
    // 2 = 1 and fail, with 5 reported as the number found.
    if (partial != 0 || turns % ntargets != 0) {
        state_->ERRINT2 = ntargets;
        state_->ERRINT3 = turns;
        state_->ERRINT4 = common;
        fail(ST_VALUECOUNT);
    }
    const std::int32_t perTarget = turns / ntargets;

    // Sets first: the attributes' values may be over the members they are given here.
    for (const Target& g : targets) {
        if (g.kind != TargetKind::Set) continue;
        const std::int32_t status =
            members::loadMembers(pool_, state_, g.index, g.names, {ST_NOTINPARENT});
        if (status != 0) fail(status);
    }

    // Attribute sets without members are defined by the number of values.
    for (const Target& g : targets) {
        if (g.kind != TargetKind::Attribute) continue;
        std::int32_t s = g.set;
        // Sets that already have members, or are marked ready, keep them, and the value count is
        // checked against their size further down.
        if (settab::get(pool_, state_, &KSMTYPE::SETREADY, s) == 0 &&
            settab::count(pool_, state_, s) == 0 && perTarget > 0) {
            // A primitive set is simply given perTarget numbered members.
            if (settab::primitive(pool_, state_, s)) {
                const std::int32_t status = members::numberSet(pool_, state_, s, perTarget);
                if (status != 0) fail(status);
            } else {
                // Looks for the one position whose set has no members, with others as the product
                // of the sizes of the rest. For a set over A with 3 members and B with none, 12
                // values give B 12 / 3 = 4 members. Two different empty sets set empty to -1,
                // because the count could then be split in more than one way.
                std::int32_t empty = 0, others = 1;
                const std::int32_t d = setDim(s);
                for (std::int32_t j = 1; j <= d; ++j) {
                    const std::int32_t p = settab::positionSet(pool_, state_, s, j);
                    const std::int32_t n = settab::count(pool_, state_, p);
                    // A set declared with an empty member list stays empty; the value
                    // count is then checked against its size below.
                    if (n == 0 && settab::get(pool_, state_, &KSMTYPE::SETREADY, p) >= 1) {
                        empty = 0;
                        break;
                    }
                    if (n > 0) {
                        others *= n;
                    } else if (empty == 0 || empty == p) {
                        empty = p;
                    } else {
                        empty = -1;
                    }
                }
                if (empty != 0) {
                    if (empty < 0 || others <= 0 || perTarget % others != 0) {
                        state_->ERRINT2 = s;
                        fail(ST_DYNAMICSET);
                    }
                    const std::int32_t status =
                        members::numberSet(pool_, state_, empty, perTarget / others);
                    if (status != 0) fail(status);
                }
            }
        }
        std::int32_t status = 0;
        // Comes after the numbering, since a derived set's members depend on those of its
        // positions. The counts and slot numbers used below are read after this call.
        RESOLVEOBJ(pool_, state_, &s, &status);
        if (status != 0) {
            state_->ERRINT2 = s;
            fail(ST_SETMEMORY);
        }
    }

    // Every attribute of the statement must have as many members as the first.
    std::int32_t size = -1;
    for (const Target& g : targets) {
        if (g.kind != TargetKind::Attribute) continue;
        const std::int32_t n = settab::count(pool_, state_, g.set);
        if (size >= 0 && n != size) fail(ST_SAMESET);
        size = n;
    }

    for (Target& g : targets) {
        if (g.kind == TargetKind::Set) continue;
        // A scalar takes one value, an attribute one per member of its set. The error carries the
        // target's name, the number given and the number expected.
        const std::int32_t expected =
            g.kind == TargetKind::Scalar ? 1 : settab::count(pool_, state_, g.set);
        if (perTarget != expected) {
            copyText(state_->ERRTEXT, g.name);
            state_->ERRINT2 = perTarget;
            state_->ERRINT3 = expected;
            fail(ST_OBJECTCOUNT);
        }
        std::int32_t first = g.index, step = 1;
        bool wholeAttribute = false;
        if (g.kind == TargetKind::Attribute) {
            std::int32_t firstAttr = 0, attrs = 0;
            wholeAttribute = ::attributeSet(pool_, state_, g.index, &firstAttr, &attrs) == g.set;
            const std::int32_t base = settab::get(pool_, state_, &KSMTYPE::SETVARBASE, g.set);
            if (base <= 0 && expected > 0) fail(ST_NOMEMORY);
            // Attributes of a set are stored interleaved, member after member. With base 101 and 3
            // attributes, the second one starts at 102 and has the slots 102, 105, 108 and so on.
            first = base + (g.index - firstAttr);
            step = attrs;
        }
        if (wholeAttribute) {
            const std::int32_t whole =
                storeWholeAttribute(pool_, state_, init_, g.index, first, step, g.values, g.asked);
            // A positive status means that a value was refused and 0 that all are stored. With -1
            // nothing was stored, and the loop below takes the values one at a time.
            if (whole > 0) fail(ST_DATATWICE);
            if (whole == 0) continue;
        }
        for (std::int32_t k = 0; k < perTarget; ++k)
            storeValue(first + k * step, g.values[static_cast<std::size_t>(k)],
                       g.asked[static_cast<std::size_t>(k)]);
    }
}

// "@QRAND( [seed] )" for the attribute of set q: a stratified quasi-random sample, one row
// per member of q's first index position and one column per member of the others.
void Parser::qrandValues(std::int32_t q, std::int32_t ntargets, bool attributes,
                         std::vector<double>& out) {
    if (!attributes) fail(ST_QRANDATTR);
    if (ntargets != 1) fail(ST_QRANDONE);
    const std::int32_t list[] = {T_RPAREN, TOK_TEXT};
    double seedArg = 0.0;
    if (read(list) == TOK_TEXT) {
        const std::string arg(text());
        expect(T_RPAREN, ST_QRANDSEED);
        char* end = nullptr;
        const long long n = std::strtoll(arg.c_str(), &end, 10);
        // The argument is a seed number when it is an integer from end to end; otherwise it must
        // name a scalar that an earlier DATA statement has fixed, and that value is used.
        if (end != nullptr && *end == '\0' && !arg.empty()) {
            seedArg = static_cast<double>(n);
        } else {
            const Found f = find(arg);
            if (f.kind != SYMKIND_SCALAR || f.index > state_->VARCOUNT || state_->VARSTATUS <= 0 ||
                blockPtr<std::int32_t>(pool_, state_, state_->VARSTATUS)[f.index - 1] != kFixedKind)
                fail(ST_QRANDSEED);
            seedArg = blockPtr<double>(pool_, state_, state_->VARVALUES)[f.index - 1];
        }
    }
    std::int32_t set = q, status = 0;
    RESOLVEOBJ(pool_, state_, &set, &status);
    if (status != 0) fail(ST_SETMEMORY);
    // The sample is a full table of rows by columns, so a derived set is accepted only when its
    // SETKIND is negative.
    if (!settab::primitive(pool_, state_, q) && settab::get(pool_, state_, &KSMTYPE::SETKIND, q) >= 0)
        fail(ST_QRANDDENSE);
    const std::int32_t members = settab::count(pool_, state_, q);
    std::int32_t rows = settab::count(pool_, state_, settab::positionSet(pool_, state_, q, 1));
    // An empty set leaves out as it was, and this also keeps the division below from meeting a
    // zero.
    if (rows < 1 || members < 1) return;
    // For a derived set of 4 by 3 members, 12 in all, this gives 4 rows and 3 columns.
    std::int32_t cols = members / rows;
    std::int32_t seed = QRANDSEED(&seedArg);
    std::vector<double> table(static_cast<std::size_t>(members));
    std::vector<std::int32_t> counts(static_cast<std::size_t>(cols));
    std::vector<double> work(static_cast<std::size_t>(rows));
    QRANDFILLF(&rows, &cols, table.data(), &seed, counts.data(), work.data());
    out = std::move(table);
}

// One element's value: DATA fixes it (once only), INIT gives a start where DATA did not;
// "?" puts the variable on the list of values asked at run time.
void Parser::storeValue(std::int32_t v, double x, bool asked) {
    if (v < 1 || v > state_->VARCOUNT || state_->VARVALUES <= 0 || state_->VARSTATUS <= 0)
        fail(ST_NOMEMORY);
    const std::int32_t kind = blockPtr<std::int32_t>(pool_, state_, state_->VARSTATUS)[v - 1];
    const bool given = kind == kAskedKind || kind == kFixedKind;
    // A second DATA value for a variable is an error, while an INIT value for one that DATA has
    // given is passed over silently: the data value wins.
    if (!init_ && given) fail(ST_DATATWICE);
    if (init_ && given) return;
    if (asked) {
        std::int32_t& list = init_ ? state_->RTSTARTLIST : state_->RTDATALIST;
        std::int32_t& count = init_ ? state_->RTSTARTCOUNT : state_->RTDATACOUNT;
        growInts(list, std::int64_t{count} + 1);
        blockPtr<std::int32_t>(pool_, state_, list)[count] = v;
        ++count;
        // Until the real value is asked for, the slot holds a number of at least 1.0e30.
        blockPtr<double>(pool_, state_, state_->VARVALUES)[v - 1] =
            std::max(state_->BOUNDLIMIT, 1.0e30);
        // Only DATA marks the variable as given. An asked start value leaves its kind unchanged,
        // so the variable does not count as fixed by data.
        if (!init_) blockPtr<std::int32_t>(pool_, state_, state_->VARSTATUS)[v - 1] = kAskedKind;
        return;
    }
    std::int32_t slot = v, mode = init_ ? STORE_SET : STORE_FIX, status = 0;
    STOREVARVAL(pool_, state_, &slot, &x, &mode, &status);
    if (status != 0) fail(ST_DATATWICE);
}

}  // namespace stmtc
