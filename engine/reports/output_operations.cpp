/*
 * Carries out the stored output requests in order, sending results to text files, the current
 * output, spreadsheets, databases or pointer memory. OUTPUTOPS steps through the requests, and
 * Run::request finds the words of one, reads its kind and form and passes the rest to the matching
 * routine. A written expression is evaluated first, which fills the shared item, number and
 * character arrays, and is then printed from them. A failure travels as a thrown Stop to
 * OUTPUTOPS, which turns it into the status and still releases those arrays and closes units.
 * Files opened by one request stay registered, so later requests can continue them.
 */
#include "engine/reports/output_operations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/file_units.h"
#include "engine/core/host.h"
#include "engine/core/model_arrays.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/set_dependencies.h"
#include "engine/core/set_member_text.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/datalinks/database_link.h"
#include "engine/datalinks/pointer_memory.h"
#include "engine/datalinks/spreadsheet_link.h"
#include "engine/eval/expression_evaluator.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"
#include "engine/reports/attribute_table.h"
#include "engine/reports/tabular_report.h"

namespace {

// These two forms stand in the third word of a request, where an object list has its first object
// number. They are negative so that they cannot be mistaken for one.
constexpr std::int32_t FORM_WRITE = -2;
constexpr std::int32_t FORM_TABLE = -3;
constexpr std::int32_t KIND_TEXT = 1, KIND_SHEET = 2, KIND_DATABASE = 3, KIND_SHEET2 = 4,
                       KIND_POINTER = 5;
// The longest stretch of text handed to PUTTEXT at once; writeItems cuts longer lines.
constexpr std::int32_t kLineCapacity = 800;
constexpr std::size_t kGather = 1024;
// Slightly below the largest 32-bit integer, 2147483647, so that a number accepted by
// pointerNumber still fits after rounding.
constexpr double kLargestPointer = 2147483640.0;
// The status for failures that have no number of their own, such as lack of memory or an
// unexpected exception.
constexpr std::int32_t ST_OTHER = 100;

// @STATUS() -1, @ITERS() -2, @TIME() -3, @OBJBND() -4 and @VERSION() -5 in place of an
// object count.
constexpr bool singleValueCode(std::int32_t n) { return n >= -5 && n <= -1; }

// The end of a request's run: a status that stops it.
struct Stop {
    std::int32_t status;
};

// Reads requests from OUTREQWORDS. The first word is the kind and the second the object count or a
// single-value code; then come either a form with its arguments, or the object numbers, their
// types and the texts. Texts hold one character per word and end with a zero word. One object
// serves all requests, with first_ and last_ set anew for each.
class Run {
public:
    Run(std::int32_t* pool, KSMTYPE* state) : pool_(pool), s_(state) {}

    void request(std::int32_t i);

private:
    // Positions are 1-based and count from the start of OUTREQWORDS, not of the request. Anything
    // outside the current request reads as 0, so a request that is cut short yields empty texts
    // and zero numbers instead of words of its neighbour. The block address is taken on each call,
    // so no pointer is kept while other calls may move blocks.
    std::int32_t word(std::int64_t p) const {
        if (p < first_ || p > last_) return 0;
        return blockPtr<std::int32_t>(pool_, s_, s_->OUTREQWORDS)[p - 1];
    }
    // Moves p past the terminating zero, so successive calls read successive texts. At the end of
    // the request it returns an empty text and leaves p where it is.
    std::string text(std::int64_t& p) const {
        std::string t;
        while (p <= last_) {
            const std::int32_t c = word(p++);
            if (c == 0) break;
            t.push_back(static_cast<char>(c));
        }
        return t;
    }
    // Issues the message first and then throws, so whatever the message needs, such as ERRINT1 or
    // ERRFILE, must be set before the call. Message number 0 is a real message; only a negative
    // number means none.
    [[noreturn]] void fail(std::int32_t status, std::int32_t error = -1) {
        if (error >= 0) ERRMSH(pool_, s_, &error);
        throw Stop{status};
    }
    // ERRFILE is a fixed buffer: a longer name is cut at KSM_TEXTLEN characters and the NUL goes
    // after the last one kept.
    void setFileName(const std::string& name) {
        const std::size_t n = std::min<std::size_t>(name.size(), KSM_TEXTLEN);
        std::memcpy(s_->ERRFILE, name.data(), n);
        s_->ERRFILE[n] = '\0';
    }
    OUTCHANNEL openTarget(const std::string& file, char mode, bool table);
    void writtenExpression(std::int32_t kind, std::int64_t p);
    void writeItems(const std::string& file, char mode);
    void attributeTable(std::int64_t p);
    void objectList(std::int32_t kind, std::int64_t p);
    void pointerOutput(std::int32_t n, std::int64_t p, const std::vector<std::int32_t>& objects,
                       const std::vector<std::int32_t>& types);
    std::int32_t pointerNumber(const std::string& t);
    std::vector<std::string> databaseTexts(std::int64_t p) const;

    std::int32_t* pool_;
    KSMTYPE* s_;
    // The 1-based range of the current request, both ends included. The starting values form an
    // empty range, in which word returns 0 everywhere.
    std::int64_t first_ = 0;
    std::int64_t last_ = -1;
};

// An empty name means the current output. A file that already has a unit is continued where it
// stands and the mode is ignored, so two requests that both ask to replace one file do not erase
// each other's output within a run. Otherwise 'A' or 'a' appends and any other mode character
// starts the file afresh.
OUTCHANNEL Run::openTarget(const std::string& file, char mode, bool table) {
    if (file.empty()) return s_->CUROUTPUT;
    if (const std::int32_t u = FINDUNIT(s_, file.c_str()); u > 0)
        return streamChannel(inputStream(s_->FILEUNITS.UNITFILE[u]));
    const bool append = mode == 'A' || mode == 'a';
    const char* how = table ? (append ? "at" : "wt") : (append ? "a+" : "w+");
    std::FILE* f = openTextStream(file.c_str(), how);
    if (f == nullptr) {
        setFileName(file);
        fail(16, 48);
    }
    std::int64_t handle = streamInput(f);
    auto len = static_cast<std::int32_t>(std::min<std::size_t>(file.size(), KSM_UNITNAMEKEPT));
    // Registering a unit makes it the include reader's; that is not what this unit is for.
    const std::int32_t reading = s_->FILEUNITS.UNITCUR;
    // A registered stream is left for CLOSEUNITS at the end of the run. When registration fails
    // there is no unit to close it through, so it is closed here before the failure is thrown.
    if (OPENUNIT(s_, file.c_str(), &len, &handle) != 0) {
        std::fclose(f);
        setFileName(file);
        fail(2, 47);
    }
    s_->FILEUNITS.UNITCUR = reading;
    return streamChannel(f);
}

// Reads the expression number, the file name and the mode, in that order. An expression number out
// of range leaves the code empty: nothing is evaluated, but a text target is still opened and
// therefore created or emptied.
void Run::writtenExpression(std::int32_t kind, std::int64_t p) {
    const std::int32_t e = word(p++);
    const std::string file = text(p);
    std::vector<std::int32_t> code;
    if (e >= 1 && e <= s_->WRITELISTCOUNT && s_->WRITELISTS > 0 && s_->WRITECODE > 0) {
        const std::int32_t* starts = blockPtr<std::int32_t>(pool_, s_, s_->WRITELISTS);
        // The starts are 1-based and the next expression's start closes this one. With starts 1,
        // 6, 9, expression 2 covers words 6 to 8. The words are copied because evaluation may move
        // blocks, which would leave a pointer into the pool dangling.
        const std::int32_t from = starts[e - 1], to = starts[e] - 1;
        const std::int32_t* words = blockPtr<std::int32_t>(pool_, s_, s_->WRITECODE);
        if (from >= 1 && to >= from && to <= s_->WRITECODEUSED)
            code.assign(words + from - 1, words + to);
    }
    // The evaluation adds to these arrays, so without the reset writeItems would print the items
    // of the previous request again.
    s_->OUTITEMCOUNT = s_->OUTNUMCOUNT = s_->OUTCHARCOUNT = 0;
    if (!code.empty()) {
        CMPACT(pool_, s_);
        std::int32_t first = 1, last = static_cast<std::int32_t>(code.size()), nidx = 0;
        std::int32_t stopAt = 0, status = 0;
        // Line ends of @NEWLINE: a line feed alone, except in the desktop command window.
        std::int32_t flags = !file.empty() || ISAPIBUILD() != 0 ? 1 : 0;
        double penalty = 0, result = 0;
        EVALEXPR(pool_, s_, code.data(), &first, &last, nullptr, &nidx, nullptr, &stopAt, &flags,
                 &status, &penalty, &result);
        // Evaluator statuses are turned into request statuses, each with its own message. Those
        // not listed give ST_OTHER without a message here, so only the closing message 134 of
        // OUTPUTOPS appears.
        switch (status) {
        case EVAL_OK: break;
        case 1:
        case EVAL_DOMAIN: fail(3, 211);
        case EVAL_NOMEMBER: fail(4, 70);
        case EVAL_STRLEN: fail(5, 216);
        case EVAL_OVERFLOW: fail(6, 85);
        case EVAL_NONAME: fail(7, 212);
        case EVAL_TEXT: fail(8, 217);
        case EVAL_NOROW: fail(9, 219);
        case EVAL_NODUAL: fail(10, 140);
        case EVAL_NORANGE: fail(11, 184);
        case EVAL_MIXED: fail(12, 220);
        case EVAL_TEXTS: fail(13, 221);
        case EVAL_NOREF: fail(14, 222);
        case EVAL_FORMAT: fail(21, 236);
        case EVAL_DISTR: fail(26, 175);
        case 18: fail(34, 52);
        case EVAL_MEMORY: fail(ST_OTHER, 0);
        default: fail(ST_OTHER);
        }
    }
    if (kind == KIND_TEXT) {
        const char mode = static_cast<char>(word(p));
        // Spreadsheets and databases do not take written expressions: the branches below end with
        // status 15 or 20, after the expression has been evaluated.
        writeItems(file, mode);
    } else if (kind == KIND_SHEET || kind == KIND_SHEET2) {
        fail(15, 148);
    } else if (kind == KIND_DATABASE) {
        fail(20, 150);
    }
}

// The data source, table and column texts that end a database request.
std::vector<std::string> Run::databaseTexts(std::int64_t p) const {
    // The first two texts are taken even when empty, so that their places in the list stay fixed;
    // the further ones run up to the first empty text or the end of the request.
    std::vector<std::string> args;
    args.push_back(text(p));
    args.push_back(text(p));
    while (p <= last_ && word(p) != 0) args.push_back(text(p));
    return args;
}

// Writes text through PUTTEXT with the line width raised to the line capacity.
void putPiece(KSMTYPE* s, OUTCHANNEL channel, std::string_view piece) {
    // The caller's width is put back after the write because LINLEN is a shared option that other
    // output uses too.
    const std::int32_t saved = s->OPTIONCOPIES.LINLEN;
    s->OPTIONCOPIES.LINLEN = kLineCapacity;
    std::string line(piece);
    std::int32_t noLineEnd = 0;
    PUTTEXT(s, &channel, line.c_str(), static_cast<std::int32_t>(line.size()), &noLineEnd);
    s->OPTIONCOPIES.LINLEN = saved;
    PRINTB();
}

// Joins the items into one buffer, since a line may be made of many items, and writes it out line
// by line. With no items nothing is written, though the target has already been opened.
void Run::writeItems(const std::string& file, char mode) {
    const OUTCHANNEL channel = openTarget(file, mode, false);
    const std::int32_t items = s_->OUTITEMCOUNT;
    std::string buffer;
    buffer.reserve(256);
    // Writes each line whose line feed lies within 800 characters of its start. Otherwise the rest
    // waits for more items, unless this is the last one, when it is cut into pieces of at most 798
    // characters. A final buffer of 1000 characters without a line feed goes out as 798 and 202.
    auto flush = [&](bool lastItem) {
        std::size_t from = 0;
        while (from < buffer.size()) {
            const std::size_t limit = std::min(from + kLineCapacity, buffer.size());
            const std::size_t lf = buffer.find('\n', from);
            if (lf != std::string::npos && lf < limit) {
                putPiece(s_, channel, std::string_view(buffer).substr(from, lf + 1 - from));
                from = lf + 1;
                continue;
            }
            if (!lastItem) break;
            const std::size_t piece = std::min<std::size_t>(kLineCapacity - 2, buffer.size() - from);
            putPiece(s_, channel, std::string_view(buffer).substr(from, piece));
            from += piece;
        }
        // What was not written stays at the front of the buffer, and the next items are added
        // behind it.
        buffer.erase(0, from);
    };
    for (std::int32_t k = 1; k <= items; ++k) {
        const std::int32_t kind = blockPtr<std::int32_t>(pool_, s_, s_->OUTITEMKIND)[k - 1];
        const std::int64_t ref = blockPtr<std::int64_t>(pool_, s_, s_->OUTITEMREF)[k - 1];
        // For kind 1 the reference is the 1-based position of a NUL-ended text in OUTCHARS, and
        // the search for the NUL stops at OUTCHARCOUNT. For other kinds it is a 1-based index into
        // OUTNUMBERS.
        if (kind == 1) {
            const char* c = blockPtr<char>(pool_, s_, s_->OUTCHARS) + ref - 1;
            buffer.append(c, strnlen(c, static_cast<std::size_t>(s_->OUTCHARCOUNT - ref + 1)));
        } else {
            const double v = blockPtr<double>(pool_, s_, s_->OUTNUMBERS)[ref - 1];
            if (v < 0) buffer.push_back('-');
            buffer += msgfmt::numberText(v);
        }
        // The last item must always flush, since only that call writes a line that has no line
        // feed.
        if (buffer.size() > kGather || k == items) flush(k == items);
    }
}

// The words present depend on the code: 3 and 4 carry an order of the d index positions, 2 and 4
// carry a column count. They must be read in exactly this sequence, or the file name would start
// at the wrong word. With code 1 and d = 3 the order is 1, 2, 3 and the column count 1; a set of
// dimension 1 gets 0.
void Run::attributeTable(std::int64_t p) {
    std::int32_t q = word(p++), r = word(p++);
    const std::int32_t code = word(p++);
    const std::int32_t d = std::max(1, settab::dimension(pool_, s_, q));
    std::vector<std::int32_t> order;
    if (code == 3 || code == 4) {
        for (std::int32_t k = 0; k < d; ++k) order.push_back(word(p++));
    } else {
        for (std::int32_t k = 1; k <= d; ++k) order.push_back(k);
    }
    std::int32_t columns = d == 1 ? 0 : 1;
    if (code == 2 || code == 4) columns = word(p++);
    const std::string file = text(p);
    const char mode = static_cast<char>(word(p));
    const OUTCHANNEL channel = openTarget(file, mode, true);
    std::int32_t set = q, st = 0;
    // The set must be resolved, and the variable layout rebuilt if attributes have grown, before
    // FMTATTR reads values. The target is opened earlier, so it exists even if this step fails.
    if (settab::get(pool_, s_, &KSMTYPE::SETREADY, set) < 1) RESOLVEOBJ(pool_, s_, &set, &st);
    if (st == 0 && s_->GROWNCOUNT > 0) {
        std::int32_t request = 0;
        FIXVARLAYOUT(pool_, s_, &request, &st);
    }
    if (st != 0) fail(ST_OTHER, 0);
    OUTCHANNEL ch = channel;
    std::int32_t lines = 0, status = 0;
    FMTATTR(pool_, s_, &q, &r, order.data(), &columns, &ch, &lines, &status);
    if (status == ATTRTABLE_TOODEEP) {
        s_->ERRINT1 = 48;
        fail(31, 238);
    }
    if (status == ATTRTABLE_TOOWIDE) fail(32, 239);
}

// Accepts a whole number written in any form strtod reads, followed by nothing but blanks.
// "12.0000001 " gives 12, while "12.5", "12a" and an empty text end with status 28. The range test
// is written as a negated comparison so that a NaN fails it as well.
std::int32_t Run::pointerNumber(const std::string& t) {
    char* end = nullptr;
    const double x = std::strtod(t.c_str(), &end);
    const bool parsed = end != t.c_str() && end != nullptr &&
                        std::all_of(static_cast<const char*>(end), t.c_str() + t.size(), [](char c) { return c == ' '; });
    if (!parsed || !(std::fabs(x) <= kLargestPointer) || std::fabs(x - std::round(x)) > 1e-6)
        fail(28, 144);
    return static_cast<std::int32_t>(std::round(x));
}

// The type of the last object decides what is written: the member names if it is a set, otherwise
// the numbers gathered from all objects that are not sets. A single-value code has no objects and
// goes straight to PUTPTROUT.
void Run::pointerOutput(std::int32_t n, std::int64_t p, const std::vector<std::int32_t>& objects,
                        const std::vector<std::int32_t>& types) {
    if (singleValueCode(n)) {
        std::int32_t k = pointerNumber(text(p)), code = n, st = 0, len = 0;
        PUTPTROUT(pool_, s_, &k, "", &len, &code, &st);
        if (st > 0) {
            s_->ERRINT1 = st;
            fail(29, 145);
        }
        return;
    }
    // The values of all objects, object after object.
    std::int32_t block = 0, used = 0, capacity = 0;
    // Holds the handle by reference because GETOBJVALUES sets it later. The destructor frees the
    // block also when fail throws.
    struct Release {
        KSMTYPE* s;
        std::int32_t& h;
        ~Release() { RLSBLK(s, &h); }
    } release{s_, block};
    std::string members;
    bool lastIsSet = false;
    for (std::size_t k = 0; k < objects.size(); ++k) {
        lastIsSet = types[k] == OBJ_SET;
        if (lastIsSet) {
            std::int32_t q = objects[k], h = 0, len = 0, st = 0;
            STREAMSET(pool_, s_, &q, "\n", &h, &len, &st);
            // One character less than the stream's length is kept, and max guards the subtraction
            // when the stream is empty. The text is copied because the block is released next.
            if (st == 0 && h > 0) members.assign(blockPtr<char>(pool_, s_, h), static_cast<std::size_t>(std::max(len - 1, 0)));
            // Released before the status is tested, because fail throws and the guard above covers
            // only the values block.
            RLSBLK(s_, &h);
            if (st == 1) fail(ST_OTHER, 0);
            if (st != 0) fail(22, 142);
            continue;
        }
        // Relies on the type numbers being ordered: scalars below OBJ_ATTR, attributes from there
        // to below OBJ_ROW, rows after that.
        const std::int32_t kind = types[k] < OBJ_ATTR ? SYMKIND_SCALAR : types[k] < OBJ_ROW ? SYMKIND_ATTR : SYMKIND_ROW;
        std::string name = msgfmt::symbolName(pool_, s_, kind, objects[k]);
        std::int32_t len = static_cast<std::int32_t>(name.size()), type = types[k], count = 0, st = 0;
        GETOBJVALUES(pool_, s_, &block, &type, name.c_str(), &len, &used, &capacity, &count, &st);
        if (st > 0) fail(ST_OTHER);
    }
    std::int32_t k = pointerNumber(text(p));
    std::int32_t result = 0;
    if (lastIsSet) {
        auto len = static_cast<std::int32_t>(members.size());
        result = PUTPTRSET(&s_->ENVSLOT, &k, &len, members.c_str());
    } else {
        std::vector<double> values;
        if (block > 0) values.assign(blockPtr<double>(pool_, s_, block), blockPtr<double>(pool_, s_, block) + used);
        std::int32_t count = used;
        result = PUTPTRVALS(&s_->ENVSLOT, &k, &count, values.data());
    }
    if (result > 0) {
        s_->ERRINT1 = k;
        fail(30, 107);
    }
}

// The caller passes the position after the count, so the count is read one word back. With n = 2
// the objects are words 3 and 4 of the request, the types words 5 and 6, and the texts start at
// word 7. A negative n gives empty lists, and the texts start at word 3.
void Run::objectList(std::int32_t kind, std::int64_t p) {
    const std::int32_t n = word(p - 1);
    std::vector<std::int32_t> objects, types;
    if (kind == KIND_POINTER && singleValueCode(n)) return pointerOutput(n, p, objects, types);
    if (kind == KIND_DATABASE && singleValueCode(n)) {
        if (dblink::exportValues(pool_, s_, n, objects, types, databaseTexts(p)) != 0) throw Stop{20};
        return;
    }
    const std::int32_t count = std::max(n, 0);
    for (std::int32_t k = 0; k < count; ++k) objects.push_back(word(p++));
    for (std::int32_t k = 0; k < count; ++k) types.push_back(word(p++));
    switch (kind) {
    case KIND_TEXT: {
        std::string names;
        // Names are stored without separators, and ends holds the running length after each one:
        // COST and SHIP give "COSTSHIP" with ends 4 and 8. An entry is added even for an empty
        // name, so that ends and types stay in step.
        std::vector<std::int32_t> ends;
        for (std::int32_t k = 0; k < count; ++k) {
            const std::int32_t t = types[static_cast<std::size_t>(k)];
            const std::int32_t o = objects[static_cast<std::size_t>(k)];
            if (t == OBJ_TEXT) {
                if (s_->OUTTEXTS > 0 && o >= 1 && o <= s_->OUTTEXTUSED) {
                    const char* c = blockPtr<char>(pool_, s_, s_->OUTTEXTS) + o - 1;
                    names.append(c, strnlen(c, static_cast<std::size_t>(s_->OUTTEXTUSED - o + 1)));
                }
            } else if (t >= 0 && t < OBJ_TEXT) {
                const std::int32_t sym = t < OBJ_ATTR ? SYMKIND_SCALAR
                                         : t < OBJ_ROW ? SYMKIND_ATTR
                                         : t < OBJ_SET ? SYMKIND_ROW
                                                       : SYMKIND_SET;
                names += msgfmt::symbolName(pool_, s_, sym, o);
            } else {
                fail(ST_OTHER, 9999);
            }
            ends.push_back(static_cast<std::int32_t>(names.size()));
        }
        const std::string file = text(p);
        const char mode[2] = {static_cast<char>(word(p)), '\0'};
        static constexpr char kSeparators[] = {'\0', ' ', ',', '\t'};
        const std::int32_t sep = s_->OPTIONCOPIES.SEPCHR;
        const char separator = sep >= 0 && sep <= 3 ? kSeparators[sep] : '\0';
        // The report gets n itself and not count, so a single-value code, for which count is 0,
        // still reaches it.
        std::int32_t header = -1, lines = 0, messages = 1, status = 0, nn = n;
        // Through the run's file units, so that requests naming one file follow each other.
        OUTCHANNEL channel = openTarget(file, mode[0], true);
        status = tabrep::writeReport(pool_, s_, &channel, nn, names.data(), ends.data(),
                                     types.data(), nullptr, mode, header, nullptr, &lines,
                                     messages, separator);
        if (status > 0) {
            s_->ERRINT1 = status;
            fail(27, 136);
        }
        return;
    }
    case KIND_SHEET:
    case KIND_SHEET2: {
        std::vector<std::string> args;
        args.push_back(text(p));
        while (p <= last_ && word(p) != 0) args.push_back(text(p));
        if (n < 0) {
            // Stop is thrown directly, without a message at this point; OUTPUTOPS adds its message
            // 134.
            if (sheetlink::exportSingle(pool_, s_, n, args) != 0) throw Stop{33};
            return;
        }
        if (sheetlink::exportValues(pool_, s_, objects, types, args) != 0) throw Stop{33};
        return;
    }
    case KIND_DATABASE:
        if (dblink::exportValues(pool_, s_, 0, objects, types, databaseTexts(p)) != 0) throw Stop{20};
        return;
    case KIND_POINTER: return pointerOutput(n, p, objects, types);
    default: return;
    }
}

// OUTREQENDS holds the last word of each request, so a request starts one past the end of the
// previous one. With ends 7 and 12, request 2 is words 8 to 12. A kind outside 1 to 5 is passed
// over and the run goes on.
void Run::request(std::int32_t i) {
    const std::int32_t* ends = blockPtr<std::int32_t>(pool_, s_, s_->OUTREQENDS);
    first_ = i == 1 ? 1 : std::int64_t{ends[i - 2]} + 1;
    last_ = ends[i - 1];
    const std::int32_t kind = word(first_);
    if (kind <= 0 || kind > KIND_POINTER) return;
    const std::int32_t form = word(first_ + 2);
    if (form == FORM_WRITE) return writtenExpression(kind, first_ + 3);
    if (form == FORM_TABLE) return attributeTable(first_ + 3);
    objectList(kind, first_ + 2);
}

// Clears the counts and capacities together with the blocks, so that no later evaluation takes a
// released array for one with room.
void releaseItems(KSMTYPE* s) {
    RLSBLK(s, &s->OUTITEMKIND);
    RLSBLK(s, &s->OUTITEMREF);
    RLSBLK(s, &s->OUTNUMBERS);
    RLSBLK(s, &s->OUTCHARS);
    s->OUTITEMCOUNT = s->OUTITEMCAP = s->OUTITEMLAST = 0;
    s->OUTNUMCOUNT = s->OUTNUMCAP = 0;
    s->OUTCHARCOUNT = s->OUTCHARCAP = 0;
}

}  // namespace

extern "C" {

// UNITRECENT is read before any request opens a file and is passed to CLOSEUNITS once all are
// done. Every exception thrown by a request is caught, since none may leave through the C
// interface, and so the clean-up below runs after failures as well as successes.
void OUTPUTOPS(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    *status = 0;
    KSMTYPE* s = state;
    s->OUTITEMCOUNT = s->OUTNUMCOUNT = s->OUTCHARCOUNT = 0;
    s->OUTPUTBUSY = 1;
    s->LINEMARK = 0;
    std::int32_t recent = s->FILEUNITS.UNITRECENT;
    const std::int32_t count = s->OUTREQWORDS > 0 && s->OUTREQENDS > 0 ? s->OUTREQCOUNT : 0;
    try {
        if (count > 0) {
            KSBREMV();
            std::int32_t total = count;
            KSBPOST(s, &total, " Running output operations ...");
            if (s->OPTIONCOPIES.OUTLEVEL == 0) {
                std::int32_t one = 1;
                PUTBLANKS(s, &s->CUROUTPUT, &one);
            }
            Run run(pool, s);
            for (std::int32_t i = 1; i <= count; ++i) {
                std::int32_t step = i;
                KSBUPDT(&step);
                run.request(i);
            }
        }
    } catch (const Stop& stop) {
        *status = stop.status;
    } catch (...) {
        std::int32_t error = 0;
        ERRMSH(pool, s, &error);
        *status = ST_OTHER;
    }
    if (*status != 0) {
        std::int32_t error = 134;
        ERRMSH(pool, s, &error);
    }
    releaseItems(s);
    if (count > 0) KSBREMV();
    CLOSEUNITS(s, &recent);
    PRINTB();
    s->OUTPUTBUSY = 0;
}

// Counts texts that each end with a zero word, up to the first empty one. The words A, B, 0, C, 0,
// 0 give 2. Letters at the end of the used words without a closing zero are not counted.
std::int32_t REQNAMECOUNT(std::int32_t* pool, KSMTYPE* state, std::int32_t* p) {
    if (state->OUTREQWORDS < 1) return 0;
    const std::int32_t* w = blockPtr<std::int32_t>(pool, state, state->OUTREQWORDS);
    const std::int64_t size = state->OUTREQUSED;
    std::int32_t names = 0;
    std::int64_t i = *p;
    if (i < 1 || i > size || w[i - 1] == 0) return 0;
    for (; i <= size; ++i) {
        if (w[i - 1] != 0) continue;
        ++names;
        if (i + 1 > size || w[i] == 0) break;
    }
    return names;
}

std::int32_t FINDLF(std::int32_t* pool, KSMTYPE* state, std::int32_t* block, std::int32_t* from,
                    std::int32_t* to) {
    if (*to < *from || *block < 1) return *to + 1;
    const char* c = blockPtr<char>(pool, state, *block);
    // Block sizes count words of four characters. The 64-bit product cannot overflow, and the scan
    // stops at the block's end even if *to lies beyond it.
    const std::int64_t size = std::int64_t{state->BLKSIZE[*block]} * 4;
    for (std::int64_t i = std::max(*from, 1); i <= *to && i <= size; ++i)
        if (c[i - 1] == '\n') return static_cast<std::int32_t>(i);
    return *to + 1;
}

}  // extern "C"
