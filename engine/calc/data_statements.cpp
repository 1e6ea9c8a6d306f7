// Data statements of calc sections: objects = @TEXT / @POINTER / @READLN / @READRM, and
// @TEXT / @POINTER = objects or written items. The link routines do the moving; here the
// stack is checked, the routine called, new variables accounted for and its result turned
// into a run error.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/calc/function_rules.h"
#include "engine/calc/link_arguments.h"
#include "engine/compiler/compile_driver.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/output_channels.h"
#include "engine/core/set_dependencies.h"
#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/datalinks/database_link.h"
#include "engine/datalinks/pointer_memory.h"
#include "engine/datalinks/spreadsheet_link.h"
#include "engine/datalinks/text_data_input.h"
#include "engine/datalinks/text_output.h"
#include "engine/datalinks/value_stores.h"
#include "engine/eval/expression_evaluator.h"
#include "engine/generate/analyser_support.h"
#include "engine/messages/message_format.h"

namespace calc {
namespace {

// Run errors of the data statements (COMPERR's table gives their messages).
constexpr std::int32_t XERR_NUMARG = 23, XERR_TEXTARG = 27, XERR_RANGESOFF = 24;
constexpr std::int32_t XERR_NODUAL = 20, XERR_SETTWICE = 52, XERR_DERIVEDCOUNT = 53,
                       XERR_NOTINPARENT = 54, XERR_SETMEMORY = 51, XERR_NONAME = 62,
                       XERR_NULLSET = 65, XERR_SAMESET = 66, XERR_NOTEXTFILE = 67,
                       XERR_TEXTREAD = 68, XERR_TEXTINPUT = 69, XERR_VALUECOUNT = 70,
                       XERR_ARGCOUNT = 71, XERR_TOOMANY = 72, XERR_NOOUTFILE = 75,
                       XERR_PTRARGS = 76, XERR_PTRINDEX = 77, XERR_PTRMIXED = 78,
                       XERR_NOTSOLVED = 57, XERR_LENGTHS = 61, XERR_DUPMEMBER = 116,
                       XERR_READERUSE = 138;
// Upper bound, in characters, on the marker text that reader passes on for @READRM; a longer
// marker is cut to this length.
constexpr std::int32_t MAXMARKER = 800;

// READTEXTDATA's result codes, in the numbering the executor maps.
enum TextCode : std::int32_t {
    // One further result travels beside these codes: -1, which means the run has already been
    // ended inside computeObject, so failText must not raise a second error for it.
    TD_DONE = 0, TD_MEMORY = 1, TD_NOFILE = 2, TD_READ = 3, TD_SAMESET = 5,
    TD_NOTINPARENT = 6, TD_SETMEMORY = 7, TD_NULLSET = 8, TD_INPUT = 9, TD_COUNT = 10,
    TD_RECORDS = 11, TD_TOOMANY = 12, TD_DUPLICATE = 13, TD_SETTWICE = 14, TD_DERIVED = 15,
};

// Copies at most KSM_TEXTLEN - 1 characters and always writes the terminating zero, so a long path
// is shortened in the message and never runs past ERRFILE. The same field also carries range and
// attribute names for some errors.
void setFileField(KSMTYPE* s, std::string_view file) {
    const std::size_t n = std::min<std::size_t>(file.size(), KSM_TEXTLEN - 1);
    std::memcpy(s->ERRFILE, file.data(), n);
    s->ERRFILE[n] = '\0';
}

// Ends the run with error n, the message fields kept for it.
void failWith(ExecContext& ctx, std::int32_t n) {
    // The message fields have to be filled before this is called, because the state is saved first
    // and only then is the run stopped. Checks that have put nothing into those fields call
    // ctx.fail directly.
    SAVEERRSTATE(ctx.pool, ctx.state, ctx.args.record);
    ctx.fail(n);
}

// One entry per object on the left of the statement, in stack order, so entry c belongs to stack
// entry lo + c. The widths add up to the length of one record: a set with width 2 followed by an
// attribute makes records of three items.
struct Column {
    std::int32_t kind;    // KIND_SETREF, KIND_ATTRREF or KIND_VARREF
    std::int32_t object;  // set, attribute or variable slot
    std::int32_t width;   // name columns of a set, else 1
    std::int32_t set;     // the set an attribute is over, the set itself, or 0
};

// Translates the nonzero status of LOADSETMEMBERS. Callers must test for zero first, since zero
// would fall into the default and be reported as a duplicate member.
std::int32_t storeCode(std::int32_t loadStatus) {
    switch (loadStatus) {
    case 1: return TD_MEMORY;
    case 2: return TD_SETTWICE;
    case 3: return TD_DERIVED;
    case 4: return TD_NOTINPARENT;
    case 5: return TD_SETMEMORY;
    default: return TD_DUPLICATE;
    }
}

// Reads the objects at stack entries lo..lo+nobj-1 from a text file: set members into
// sets that have none yet, values into attributes and single variables, one record per
// member (one record in all for single variables).
std::int32_t readTextData(ExecContext& ctx, std::int32_t lo, std::int32_t nobj,
                          std::int32_t source, const std::string& file, std::int32_t readMode,
                          const std::string& marker, std::int32_t lineCount) {
    std::int32_t* pool = ctx.pool;
    KSMTYPE* s = ctx.state;
    // An absent file argument arrives here as empty text, because textOf returns an empty string
    // for it. The placeholder gives the file error something to show where the name would stand.
    if (file.empty()) {
        setFileField(s, "<UNDEFINED>");
        return TD_NOFILE;
    }
    // The checks in this loop come before any block is allocated or any file opened, so a refused
    // object list can return directly with nothing to release.
    std::vector<Column> cols;
    std::int32_t sets = 0, singles = 0, common = 0;
    for (std::int32_t i = lo; i < lo + nobj; ++i) {
        Column c{ctx.kind[i], ctx.index[i], 1, 0};
        if (c.kind == KIND_SETREF) {
            c.set = c.object;
            c.width = std::max(1, setDimension(pool, s, c.set));
            // A set can be filled by a read only while it has no members; one that already has
            // some is refused rather than extended or replaced.
            if (settab::count(pool, s, c.set) > 0) return TD_SETTWICE;
            ++sets;
        } else if (c.kind == KIND_ATTRREF) {
            c.set = attributeSet(pool, s, c.object);
            if (c.set < 1) return TD_NULLSET;
        } else if (c.kind == KIND_VARREF) {
            ++singles;
        } else {
            return TD_RECORDS;
        }
        // Every set or attribute in the list must lead to the same set, since one record describes
        // one member. The first one found fixes `common`, and single variables, whose set is 0,
        // are left out of the comparison.
        if (c.set > 0) {
            if (common == 0) common = c.set;
            else if (common != c.set) return TD_SAMESET;
        }
        cols.push_back(c);
    }
    // At most one set may be read, and single variables cannot share a text read with sets or
    // attributes: either all objects are single variables or none are.
    if (sets > 1 || (singles > 0 && singles != nobj)) return TD_SAMESET;
    std::int32_t expected = TEXTCOUNT_UNKNOWN, records = 1;
    // With attributes only, the members must exist before the read, because their number decides
    // how many values to ask for. When a set is in the list the count comes from the file instead
    // and stays unknown here.
    if (sets == 0 && common > 0) {
        if (!ctx.computeObject(common)) return -1;
        records = settab::count(pool, s, common);
        if (records < 1) return TD_NULLSET;
    }
    std::vector<std::int32_t> kinds;
    // Builds one item kind per name or value in a record: 1 for a value, 4 for the name in a
    // one-column set, 5 for each name column of a wider set. A two-column set followed by an
    // attribute gives 5, 5, 1 and so a width of 3.
    for (const Column& c : cols)
        for (std::int32_t j = 0; j < c.width; ++j)
            kinds.push_back(c.kind != KIND_SETREF ? 1 : (c.width > 1 ? 5 : 4));
    auto width = static_cast<std::int32_t>(kinds.size());
    // A record-marker read runs to its marker; the count is checked afterwards.
    const std::int32_t needed = sets == 0 ? width * records : TEXTCOUNT_UNKNOWN;
    // For two attributes over a set of three members, needed is 2 * 3 = 6. In modes 0 and 1 the
    // reader is told to expect 6; in mode 2 it is told the count is unknown.
    if (readMode != 2) expected = needed;

    std::int32_t kindBlk = 0, objBlk = 0, numBlk = 0, nameBlk = 0;
    // Each return between the allocations and the final call below has to pass through this, or
    // the blocks stay held. It may run while some of the block numbers are still 0. Message fields
    // are filled after it, not before.
    auto release = [&] {
        RLSBLK(s, &kindBlk);
        RLSBLK(s, &objBlk);
        RLSBLK(s, &numBlk);
        RLSBLK(s, &nameBlk);
        ctx.rebase();
    };
    std::int32_t intType = BT_INT, n1 = width, n2 = width, st1 = 0, st2 = 0;
    SETBLK(&intType, &n1, pool, s, &kindBlk, &st1);
    SETBLK(&intType, &n2, pool, s, &objBlk, &st2);
    // SETBLK takes the size by address, so the sizes are compared again afterwards: a status of 1
    // is accepted as long as the block has the full width asked for.
    if (st1 > 1 || st2 > 1 || n1 < width || n2 < width) {
        release();
        return TD_MEMORY;
    }
    std::copy(kinds.begin(), kinds.end(), blockPtr<std::int32_t>(pool, s, kindBlk));
    std::fill_n(blockPtr<std::int32_t>(pool, s, objBlk), width, 0);
    std::int32_t endMode = readMode == 2 ? TEXTEND_MARKER : 0;
    // Only mode 1 sets a line limit. A negative count becomes 0, the same value that modes 0 and 2
    // pass.
    std::int32_t lineLimit = readMode == 1 ? std::max(lineCount, 0) : 0;
    std::int32_t numCount = 0, nameCount = 0, skipped = 0, status = 0;
    std::string name = file;
    READTEXTFILE(pool, s, &source, name.c_str(), &width, &expected, &objBlk, &kindBlk, &endMode,
                 marker.c_str(), &lineLimit, &numBlk, &nameBlk, &numCount, &nameCount, &skipped,
                 &status);
    ctx.rebase();
    if (status != TEXT_DONE) {
        release();
        setFileField(s, file);
        switch (status) {
        case TEXT_NOFILE: return TD_NOFILE;
        case TEXT_READERROR: return TD_READ;
        case TEXT_MISSING: return TD_INPUT;
        case TEXT_COUNT:
            // A count error has two meanings. If the count was not known beforehand, the message
            // gets the record width, the number of items read and the set; if it was known, it
            // gets the expected count.
            if (expected == TEXTCOUNT_UNKNOWN) {
                s->ERRINT2 = width;
                s->ERRINT3 = numCount + nameCount;
                s->ERRINT4 = common;
                return TD_RECORDS;
            }
            s->ERRINT2 = expected;
            return TD_COUNT;
        case TEXT_TOOMANY: return TD_TOOMANY;
        default: return TD_MEMORY;
        }
    }
    // Needed above all for marker reads, where the reader was given no count. If 6 values are
    // wanted and the marker comes after 4, the read itself succeeds and this test reports the
    // shortage, with 6 in ERRINT2.
    if (needed != TEXTCOUNT_UNKNOWN && numCount + nameCount != needed) {
        release();
        setFileField(s, file);
        s->ERRINT2 = needed;
        return TD_COUNT;
    }
    // Names and values together make up the records. With a two-column set and one attribute, 8
    // names and 4 values give 12 / 3 = 4 records.
    records = width > 0 ? (numCount + nameCount) / width : 0;
    std::vector<std::vector<double>> values(cols.size());
    {
        // The values are copied out of the pool into vectors, one per object, so that the blocks
        // can be released before the store routines run. Numbers lie record by record: with two
        // attributes, 1 2 3 4 becomes 1 3 for the first and 2 4 for the second.
        const double* nums = numBlk > 0 ? blockPtr<double>(pool, s, numBlk) : nullptr;
        std::int32_t next = 0;
        for (std::int32_t r = 0; r < records; ++r)
            for (std::size_t c = 0; c < cols.size(); ++c)
                if (cols[c].kind != KIND_SETREF && nums != nullptr && next < numCount)
                    values[c].push_back(nums[next++]);
    }
    const std::int32_t before = s->VARCOUNT;
    // Members go in before any value is stored, because the attributes in the list may be over
    // this very set and their value counts are compared with its new size further down. All names
    // read belong to the one set allowed.
    for (const Column& c : cols) {
        if (c.kind != KIND_SETREF) continue;
        std::int32_t q = c.set, first = 1, n = nameCount;
        LOADSETMEMBERS(pool, s, &q, &nameBlk, &first, &n, &status);
        ctx.rebase();
        if (status != 0) {
            release();
            return storeCode(status);
        }
        // After loading, the set is resolved and, if that made variables grow, the layout is
        // settled. Values are stored by attribute and slot, so this has to be finished before the
        // second loop.
        RESOLVEOBJ(pool, s, &q, &status);
        if (status == 0 && s->GROWNCOUNT > 0) {
            std::int32_t request = 0;
            FIXVARLAYOUT(pool, s, &request, &status);
        }
        if (status != 0) {
            release();
            return TD_MEMORY;
        }
    }
    release();
    if (s->VARCOUNT > before) ctx.variablesGrew(s->VARCOUNT - before);
    std::int32_t mode = STORE_SETFIX;
    for (std::size_t c = 0; c < cols.size(); ++c) {
        const Column& col = cols[c];
        if (col.kind == KIND_SETREF) continue;
        if (col.kind == KIND_ATTRREF) {
            // Compares with the member count as it stands after the load, so an attribute over a
            // set read in the same statement is measured against the new members.
            if (static_cast<std::int32_t>(values[c].size()) != settab::count(pool, s, col.set))
                return TD_SAMESET;
            std::int32_t a = col.object, single = 0;
            STOREVARVALS(pool, s, &a, &single, values[c].data(), &mode, &status);
        } else {
            // The entry for column c is at lo + c because each stack entry added exactly one
            // column.
            std::int32_t slot = ctx.index[lo + static_cast<std::int32_t>(c)];
            if (values[c].empty()) return TD_COUNT;
            STOREVARVAL(pool, s, &slot, values[c].data(), &mode, &status);
        }
        ctx.rebase();
        if (status != 0) return TD_MEMORY;
    }
    return TD_DONE;
}

// Turns a read result into a run error. Success and -1 raise nothing; the callers return after
// this call in either case, so after -1 the earlier error stands. `reader` only changes the error
// used when memory runs out.
void failText(ExecContext& ctx, std::int32_t code, bool reader) {
    switch (code) {
    case TD_DONE:
    case -1: return;
    case TD_MEMORY: return failWith(ctx, reader ? 17 : XERR_MEMORY);
    case TD_NOFILE: return failWith(ctx, XERR_NOTEXTFILE);
    case TD_READ: return failWith(ctx, XERR_TEXTREAD);
    case TD_SAMESET: return failWith(ctx, XERR_SAMESET);
    case TD_NOTINPARENT: return failWith(ctx, XERR_NOTINPARENT);
    case TD_SETMEMORY: return failWith(ctx, XERR_SETMEMORY);
    case TD_NULLSET: return failWith(ctx, XERR_NULLSET);
    case TD_INPUT: return failWith(ctx, XERR_TEXTINPUT);
    case TD_COUNT: return failWith(ctx, XERR_VALUECOUNT);
    case TD_RECORDS: return failWith(ctx, XERR_ARGCOUNT);
    case TD_TOOMANY: return failWith(ctx, XERR_TOOMANY);
    case TD_DUPLICATE: return failWith(ctx, XERR_DUPMEMBER);
    case TD_SETTWICE: return failWith(ctx, XERR_SETTWICE);
    case TD_DERIVED: return failWith(ctx, XERR_DERIVEDCOUNT);
    default: return failWith(ctx, XERR_UNSUPPORTED);
    }
}

// Omitted and numeric arguments come back as empty text, which the callers treat the same as an
// argument that was not given.
std::string textOf(ExecContext& ctx, std::int32_t i) {
    return ctx.isString(i) ? std::string(ctx.stringAt(i)) : std::string();
}

// objects = @TEXT( [file] ) and objects = @POINTER( n [, ...] ).
void linkInput(ExecContext& ctx, std::int32_t op) {
    const std::int32_t nobj = ctx.word(ctx.ip + 2), nargs = ctx.word(ctx.ip + 3);
    ctx.ip += 3;
    // The stack holds the objects first and the arguments on top. With sp = 7, two arguments and
    // three objects, args is 6 and lo is 3, so entries 3 to 5 are objects and 6 to 7 are
    // arguments.
    const std::int32_t args = ctx.sp - nargs + 1, lo = args - nobj;
    if (nobj < 0 || nargs < 0 || lo < 1) return ctx.internalError();
    for (std::int32_t i = args; i <= ctx.sp; ++i) {
        // @POINTER takes numbers only, so a text or an omitted argument is refused before anything
        // is read.
        if (op == OP_POINTER && (ctx.isString(i) || ctx.kind[i] == KIND_OMITTED))
            return ctx.fail(XERR_NUMARG);
    }
    if (!argumentsClean(ctx, args)) return;
    const std::int32_t before = ctx.state->VARCOUNT;
    if (op == OP_TEXT) {
        const std::string file = nargs >= 1 ? textOf(ctx, args) : std::string();
        const std::int32_t code =
            readTextData(ctx, lo, nobj, op, file, 0, std::string(), 0);
        if (code != TD_DONE) return failText(ctx, code, false);
    } else {
        std::int32_t n = nobj, np = nargs, status = 0;
        // The routine gets the addresses of the first object entry in the three stack arrays and
        // finds the pointer arguments right behind the nobj objects. That depends on objects and
        // arguments being adjacent.
        READPTRVALS(ctx.pool, ctx.state, &ctx.val[static_cast<std::size_t>(lo)],
                    &ctx.index[static_cast<std::size_t>(lo)],
                    &ctx.kind[static_cast<std::size_t>(lo)], &n, &np, &status);
        ctx.rebase();
        switch (status) {
        case 0: break;
        case 1: return failWith(ctx, XERR_PTRARGS);
        case 2: return failWith(ctx, XERR_MEMORY);
        case 3:
            std::memset(ctx.state->ERRTEXT, ' ', KSM_TEXTLEN);
            return failWith(ctx, 38);
        case 4: return failWith(ctx, XERR_PTRINDEX);
        default: return failWith(ctx, XERR_UNSUPPORTED);
        }
    }
    if (ctx.state->VARCOUNT > before) ctx.variablesGrew(ctx.state->VARCOUNT - before);
    // Drops the objects together with the arguments. The failing paths return earlier and leave
    // the stack as it was.
    popTo(ctx, lo);
}


// The run status whose message is engine message m (the link routines name messages).
std::int32_t statusOfMessage(std::int32_t m) {
    if (m == 0 || m == 175) return XERR_MEMORY;
    if (m == 13) return 43;  // a range not found: "Unable to locate range name"
    // Searches upwards, so when several statuses share one message the lowest number is returned.
    // A message that no status has becomes XERR_UNSUPPORTED.
    for (std::int32_t st = 1; st <= 148; ++st)
        if (calcStatusMessage(st) == m) return st;
    return XERR_UNSUPPORTED;
}

constexpr std::int32_t NAMEWIDTH = 64;  // LOADSETMEMBERS' name width

// Puts read member names and values into the objects of `cols`: the sets' members first
// (the attributes may be over them), then one value per member, or one for a variable.
std::int32_t storeRead(ExecContext& ctx, const std::vector<Column>& cols,
                       const std::vector<std::string>& names,
                       const std::vector<std::vector<double>>& values) {
    std::int32_t* pool = ctx.pool;
    KSMTYPE* s = ctx.state;
    const std::int32_t before = s->VARCOUNT;
    for (const Column& c : cols) {
        if (c.kind != KIND_SETREF) continue;
        std::int32_t nameBlk = 0, type = BT_CHAR, status = 0;
        // Space for fixed-width names: 5 names take 5 * 64 = 320 characters. An empty list still
        // asks for one character, so the request is never zero.
        std::int32_t chars = std::max<std::int32_t>(1, static_cast<std::int32_t>(names.size()) * NAMEWIDTH);
        const std::int32_t want = chars;
        SETBLK(&type, &chars, pool, s, &nameBlk, &status);
        if (status > 1 || chars < want) {
            RLSBLK(s, &nameBlk);
            ctx.rebase();
            return TD_MEMORY;
        }
        char* out = blockPtr<char>(pool, s, nameBlk);
        // Names carry no terminator or length in this block. The fill with spaces pads those
        // shorter than 64 characters, and the copy below cuts longer ones at 64, so names
        // differing only after that point become equal.
        std::fill_n(out, want, ' ');
        for (std::size_t k = 0; k < names.size(); ++k)
            std::memcpy(out + k * NAMEWIDTH, names[k].data(), std::min<std::size_t>(names[k].size(), NAMEWIDTH));
        // n counts name cells, not members: a two-column set with 3 members passes 6.
        std::int32_t q = c.set, first = 1, n = static_cast<std::int32_t>(names.size());
        LOADSETMEMBERS(pool, s, &q, &nameBlk, &first, &n, &status);
        RLSBLK(s, &nameBlk);
        ctx.rebase();
        if (status != 0) return storeCode(status);
        // Same order as in readTextData: load, resolve, settle the layout, and only then store
        // values that depend on the set.
        RESOLVEOBJ(pool, s, &q, &status);
        if (status == 0 && s->GROWNCOUNT > 0) {
            std::int32_t request = 0;
            FIXVARLAYOUT(pool, s, &request, &status);
        }
        ctx.rebase();
        if (status != 0) return TD_MEMORY;
    }
    if (s->VARCOUNT > before) ctx.variablesGrew(s->VARCOUNT - before);
    std::int32_t mode = STORE_SETFIX, status = 0;
    for (std::size_t c = 0; c < cols.size(); ++c) {
        const Column& col = cols[c];
        if (col.kind == KIND_SETREF) continue;
        if (col.kind == KIND_ATTRREF) {
            // The set is brought up to date before it is counted, as it may be computed from other
            // data. On failure the run has already ended, hence -1 instead of a code.
            if (!ctx.computeObject(col.set)) return -1;
            // An attribute needs exactly one value per member, neither more nor fewer. Its name is
            // put in the file field so that the message can point at it.
            if (static_cast<std::int32_t>(values[c].size()) != settab::count(pool, s, col.set)) {
                setFileField(s, msgfmt::symbolName(pool, s, SYMKIND_ATTR, col.object));
                return TD_COUNT;
            }
            std::int32_t a = col.object, single = 0;
            STOREVARVALS(pool, s, &a, &single, values[c].data(), &mode, &status);
        } else {
            // A single variable may stand beside attributes here, unlike in a text read, but only
            // if the source delivered exactly one record.
            if (values[c].size() != 1) return TD_COUNT;
            std::int32_t slot = col.object;
            STOREVARVAL(pool, s, &slot, values[c].data(), &mode, &status);
        }
        ctx.rebase();
        if (status != 0) return TD_MEMORY;
    }
    return TD_DONE;
}

// The objects at lo..lo+nobj-1 as columns of a link read; false (the run ended) when one
// cannot take part.
bool linkColumns(ExecContext& ctx, std::int32_t lo, std::int32_t nobj, std::vector<Column>& cols) {
    std::int32_t* pool = ctx.pool;
    KSMTYPE* s = ctx.state;
    std::int32_t sets = 0, common = 0;
    for (std::int32_t i = lo; i < lo + nobj; ++i) {
        Column c{ctx.kind[i], ctx.index[i], 1, 0};
        if (c.kind == KIND_SETREF) {
            c.set = c.object;
            c.width = std::max(1, setDimension(pool, s, c.set));
            // The same rules as in readTextData, except that failures end the run at once, so
            // callers just return when this gives false. `cols` may then be partly filled.
            if (settab::count(pool, s, c.set) > 0) {
                failWith(ctx, XERR_SETTWICE);
                return false;
            }
            ++sets;
        } else if (c.kind == KIND_ATTRREF) {
            c.set = attributeSet(pool, s, c.object);
            if (c.set < 1) {
                failWith(ctx, XERR_NULLSET);
                return false;
            }
        } else if (c.kind != KIND_VARREF) {
            failWith(ctx, XERR_ARGCOUNT);
            return false;
        }
        if (c.set > 0 && common == 0) common = c.set;
        // Refuses objects over different sets, and also a second set reference, even when it names
        // the same set again. Single variables have set 0 and pass.
        if ((c.set > 0 && common != c.set) || sets > 1) {
            failWith(ctx, XERR_SAMESET);
            return false;
        }
        cols.push_back(c);
    }
    return true;
}

// The name of column c's object (a set's, an attribute's or a variable's).
std::string columnName(ExecContext& ctx, const Column& c) {
    if (c.kind == KIND_SETREF) return msgfmt::symbolName(ctx.pool, ctx.state, SYMKIND_SET, c.set);
    if (c.kind == KIND_ATTRREF) return msgfmt::symbolName(ctx.pool, ctx.state, SYMKIND_ATTR, c.object);
    // Scalar variables fill the bottom of the variable table, in the order of their names.
    if (c.object < 1 || c.object > ctx.state->NUMSCALARS) return {};
    // Only slots from 1 to NUMSCALARS get here. A variable outside that range has no name of its
    // own in this table and yields empty text.
    return msgfmt::symbolName(ctx.pool, ctx.state, SYMKIND_SCALAR, c.object);
}

// objects = @OLE( [workbook [, range ...]] ) and objects = @ODBC( [source [, table
// [, column ...]]] ): the same defaults as in data sections.
void sheetOrTableInput(ExecContext& ctx, std::int32_t op) {
    const std::int32_t nobj = ctx.word(ctx.ip + 2), nargs = ctx.word(ctx.ip + 3);
    ctx.ip += 3;
    const std::int32_t args = ctx.sp - nargs + 1, lo = args - nobj;
    if (nobj < 1 || nargs < 0 || lo < 1) return ctx.internalError();
    // Each argument must be text or omitted; an omitted one becomes empty text below and selects
    // the default name at its position.
    for (std::int32_t i = args; i <= ctx.sp; ++i)
        if (!ctx.isString(i) && ctx.kind[i] != KIND_OMITTED) return ctx.fail(XERR_TEXTARG);
    if (!argumentsClean(ctx, args)) return;
    std::vector<std::string> texts;
    for (std::int32_t i = args; i <= ctx.sp; ++i) texts.push_back(textOf(ctx, i));
    std::vector<Column> cols;
    if (!linkColumns(ctx, lo, nobj, cols)) return;
    KSMTYPE* s = ctx.state;
    std::vector<std::string> names;
    std::vector<std::vector<double>> values(cols.size());
    if (op == OP_OLE) {
        // One range per object, named after the object when not given.
        if (texts.size() > 1 && texts.size() != cols.size() + 1) return failWith(ctx, 59);
        const std::string workbook = texts.empty() ? std::string() : texts.front();
        // -1 means no range has been read yet. From the second object on, each must deliver as
        // many records as the one before it.
        std::int32_t records = -1;
        for (std::size_t k = 0; k < cols.size(); ++k) {
            const Column& c = cols[k];
            const std::string range =
                texts.size() > k + 1 && !texts[k + 1].empty() ? texts[k + 1] : columnName(ctx, c);
            const bool set = c.kind == KIND_SETREF;
            if (const std::int32_t m = sheetlink::readRange(s, workbook, range, set, names, values[k]); m != 0)
                return failWith(ctx, statusOfMessage(m));
            // Names are counted in records, not cells: 6 names for a two-column set are 3 records,
            // which matches an attribute with 3 values. A name count that does not divide by the
            // width is refused along with unequal lengths.
            const auto n = static_cast<std::int32_t>(set ? names.size() / static_cast<std::size_t>(c.width)
                                                         : values[k].size());
            if ((set && names.size() % static_cast<std::size_t>(c.width) != 0) ||
                (records >= 0 && n != records)) {
                setFileField(s, range);
                return failWith(ctx, 47);
            }
            records = n;
        }
    } else {
        // Columns named after the objects (a derived set's after its primitive sets), the
        // table after their set, the data source after the model's title.
        std::vector<std::string> columns;
        std::string table;
        // Expands the objects into table columns, so a two-column set plus an attribute gives
        // three. The table name comes from the first object that has a set; with single variables
        // only, it stays empty unless the statement names a table.
        for (const Column& c : cols) {
            if (c.kind == KIND_SETREF && c.width > 1) {
                for (std::int32_t j = 1; j <= c.width; ++j)
                    columns.push_back(msgfmt::symbolName(ctx.pool, s, SYMKIND_SET,
                                                         settab::positionSet(ctx.pool, s, c.set, j)));
            } else {
                columns.push_back(columnName(ctx, c));
            }
            if (table.empty() && c.set > 0) table = msgfmt::symbolName(ctx.pool, s, SYMKIND_SET, c.set);
        }
        if (texts.size() > 2) {
            // Column names are given for all columns or for none: three columns need five texts,
            // counting source and table. An empty text among them keeps the default name for that
            // column.
            if (texts.size() != columns.size() + 2) return failWith(ctx, 64);
            for (std::size_t j = 0; j < columns.size(); ++j)
                if (!texts[j + 2].empty()) columns[j] = texts[j + 2];
        }
        if (texts.size() > 1 && !texts[1].empty()) table = texts[1];
        const std::string source =
            !texts.empty() && !texts[0].empty() ? texts[0] : dblink::defaultSource(ctx.pool, s);
        std::vector<std::string> cells;
        if (const std::int32_t m = dblink::readCells(ctx.pool, s, source, table, columns, cells); m != 0)
            return failWith(ctx, statusOfMessage(m));
        ctx.rebase();
        // At least 1, since nobj is at least 1 and each object adds one or more columns; the
        // division below relies on that.
        const std::size_t width = columns.size();
        std::size_t next = 0;
        // Cells come row by row in the order of `columns`. `next` must advance once per column
        // here, for names as well as values, or the following objects would read their neighbours'
        // cells.
        for (std::size_t r = 0; r < cells.size() / width; ++r) {
            for (std::size_t k = 0; k < cols.size(); ++k) {
                if (cols[k].kind == KIND_SETREF) {
                    for (std::int32_t j = 0; j < cols[k].width; ++j) names.push_back(cells[next++]);
                    continue;
                }
                const std::string& cell = cells[next++];
                char* end = nullptr;
                const double x = std::strtod(cell.c_str(), &end);
                // The whole cell has to be a number: 12abc is refused although strtod reads 12
                // from it, and so is an empty cell. `next` has already moved on, hence next - 1;
                // with three columns and next at 5, the message names columns[1].
                if (cell.empty() || end == nullptr || *end != '\0') {
                    const std::string why = "Not a number in column " + columns[(next - 1) % width] +
                                            " of table " + table + ": " + cell;
                    const std::size_t n = std::min<std::size_t>(why.size(), KSM_TEXTLEN - 1);
                    std::memcpy(s->ERRTEXT, why.data(), n);
                    s->ERRTEXT[n] = '\0';
                    return failWith(ctx, 63);
                }
                values[k].push_back(x);
            }
        }
    }
    // Nothing is stored until every range or cell has been read and converted, so a failed read
    // leaves the objects untouched.
    const std::int32_t code = storeRead(ctx, cols, names, values);
    if (code != TD_DONE) return failText(ctx, code, false);
    popTo(ctx, lo);
}

// objects = @READLN( [file [, lines]] ) and objects = @READRM( [file [, marker]] ).
void reader(ExecContext& ctx, std::int32_t op) {
    const std::int32_t nobj = ctx.word(ctx.ip + 2), nargs = ctx.word(ctx.ip + 3);
    ctx.ip += 3;
    // The argument count is checked before it is used to work out stack positions.
    if (nargs < 0 || nargs > 2) return ctx.fail(XERR_READERUSE);
    const std::int32_t args = ctx.sp - nargs + 1, lo = args - nobj;
    if (nobj < 0 || lo < 1) return ctx.internalError();
    if (nargs >= 1 && !ctx.isString(args) && ctx.kind[args] != KIND_OMITTED)
        return ctx.fail(XERR_READERUSE);
    if (!argumentsClean(ctx, args)) return;
    // Mode 1 reads by lines and mode 2 up to a marker. Without a second argument, @READLN reads
    // one line and @READRM gets an empty marker.
    std::int32_t mode = op == OP_READLN ? 1 : 2;
    std::int32_t lines = op == OP_READLN ? 1 : -1;
    std::string marker;
    if (nargs == 2) {
        const std::int32_t e = args + 1;
        if (op == OP_READLN && !ctx.isString(e) && ctx.kind[e] != KIND_OMITTED) {
            // The clamp keeps the conversion to a 32-bit integer in range for huge values.
            // Fractions are cut, so 2.7 means 2 lines and 0.5 means 0, which switches to mode 0.
            lines = static_cast<std::int32_t>(std::clamp(std::trunc(ctx.val[e]), -2.0e9, 2.0e9));
            if (lines == 0) mode = 0;
        } else if (op == OP_READRM && ctx.isString(e)) {
            marker = std::string(ctx.stringAt(e).substr(0, MAXMARKER));
        }
    }
    const std::string file = nargs >= 1 ? textOf(ctx, args) : std::string();
    const std::int32_t before = ctx.state->VARCOUNT;
    const std::int32_t code = readTextData(ctx, lo, nobj, op, file, mode, marker, lines);
    if (code != TD_DONE) return failText(ctx, code, true);
    if (ctx.state->VARCOUNT > before) ctx.variablesGrew(ctx.state->VARCOUNT - before);
    popTo(ctx, lo);
}

// The two write routines number their failures differently, so the same status can mean different
// errors: 3 is memory in both, but 4 is a bad index for pointers and a missing dual value for
// text.
std::int32_t writeCode(std::int32_t status, bool pointer) {
    if (pointer) {
        switch (status) {
        case 1: return XERR_PTRARGS;
        case 2: return XERR_PTRMIXED;
        case 3: return XERR_MEMORY;
        case 4: return XERR_PTRINDEX;
        case 6: return XERR_NODUAL;
        case 7: return XERR_NOTSOLVED;
        case 8: return XERR_LENGTHS;
        case 9: return XERR_RANGESOFF;
        default: return XERR_UNSUPPORTED;
        }
    }
    switch (status) {
    case 1: return XERR_NOOUTFILE;
    case 2: return XERR_NONAME;
    case 3: return XERR_MEMORY;
    case 4: return XERR_NODUAL;
    case 5: return XERR_NOTSOLVED;
    case 7: return XERR_LENGTHS;
    case 8: return XERR_RANGESOFF;
    case 9: return 107;
    default: return XERR_UNSUPPORTED;
    }
}

std::int32_t evalCode(std::int32_t status) {
    switch (status) {
    case EVAL_MEMORY: return XERR_MEMORY;
    case EVAL_TEXT: return XERR_STRING;
    case EVAL_DOMAIN: return XERR_ARITH;
    case EVAL_OVERFLOW: return XERR_OVERFLOW;
    default: return XERR_UNSUPPORTED;
    }
}

// @TEXT( [file [, mode]] ) = objects or written items; @POINTER( n [, ...] ) = objects.
void linkOutput(ExecContext& ctx, std::int32_t op) {
    // The code words for output hold the argument count first and the object count second, the
    // reverse of the input statements. Only the arguments are on the stack; the objects follow in
    // the code itself.
    const std::int32_t nargs = ctx.word(ctx.ip + 2), nobj = ctx.word(ctx.ip + 3);
    const std::int32_t args = ctx.sp - nargs + 1;
    if (nobj < 0 || nargs < 0 || args < 1) return ctx.internalError();
    for (std::int32_t i = args; i <= ctx.sp; ++i) {
        const bool text = ctx.isString(i) || ctx.kind[i] == KIND_OMITTED;
        // Pointer arguments must all be numbers, while those of the other statements must be text
        // or omitted.
        if (op == OP_POINTER ? text : !text) return ctx.fail(op == OP_POINTER ? XERR_NUMARG : XERR_TEXTARG);
    }
    if (!argumentsClean(ctx, args)) return;
    // Only @TEXT can write items given as expressions, so the other statements must list at least
    // one object; @POINTER is checked further down.
    if ((op == OP_OLE || op == OP_ODBC) && nobj == 0) return ctx.internalError();
    KSMTYPE* s = ctx.state;
    // The objects' (number, type) pairs, line marks set aside.
    std::vector<std::int32_t> objects, types;
    std::int32_t p = ctx.ip + 4;
    // Line marks take two words like the pairs but do not count towards nobj; they only update the
    // current source line. Two objects with one mark between them use 6 words, so p ends at ip +
    // 10.
    while (static_cast<std::int32_t>(objects.size()) < nobj) {
        if (ctx.word(p) == OP_LINEMARK) {
            *ctx.args.sourceLine = ctx.word(p + 1);
        } else {
            objects.push_back(ctx.word(p));
            types.push_back(ctx.word(p + 1));
        }
        p += 2;
    }
    const std::string file = nargs >= 1 ? textOf(ctx, args) : std::string();
    const std::string mode = nargs >= 2 ? textOf(ctx, args + 1) : std::string();
    const std::int32_t before = s->VARCOUNT;
    std::int32_t next = p;  // the code word after the statement's own words
    if (nobj == 0) {
        if (op == OP_POINTER) return ctx.internalError();
        CMPACT(ctx.pool, s);
        ctx.rebase();
        // Without objects the written items follow as an expression from p. EVALEXPR reports in
        // stopAt where it ended, and that is where execution goes on. The word address is taken
        // after the rebase, since CMPACT has just worked on the pool.
        std::int32_t first = p, last = *ctx.args.last, nidx = ctx.nframe, stopAt = 0, status = 0;
        std::int32_t flags = !file.empty() || ISAPIBUILD() != 0 ? 1 : 0;
        double penalty = 0, result = 0;
        EVALEXPR(ctx.pool, s, ctx.wordAddress(1), &first, &last, ctx.frame.data() + 1, &nidx,
                 nullptr, &stopAt, &flags, &status, &penalty, &result);
        ctx.rebase();
        if (status != EVAL_OK) return failWith(ctx, evalCode(status));
        next = stopAt;
    }
    if (s->VARCOUNT > before) ctx.variablesGrew(s->VARCOUNT - before);
    // Evaluating the items may have added variables, so the layout is settled before any of the
    // export routines reads values.
    if (s->GROWNCOUNT > 0) {
        std::int32_t request = 0, status = 0;
        FIXVARLAYOUT(ctx.pool, s, &request, &status);
        ctx.rebase();
        if (status != 0) return ctx.fail(XERR_MEMORY);
    }
    std::int32_t status = 0;
    if (op == OP_OLE || op == OP_ODBC) {
        std::vector<std::string> texts;
        for (std::int32_t i = args; i <= ctx.sp; ++i) texts.push_back(textOf(ctx, i));
        const std::int32_t m =
            op == OP_OLE ? sheetlink::exportValues(ctx.pool, s, objects, types, texts, true)
                         : dblink::exportValues(ctx.pool, s, 0, objects, types, texts, true);
        ctx.rebase();
        if (m != 0) return failWith(ctx, m < 0 ? XERR_UNSUPPORTED : statusOfMessage(m));
    } else if (op == OP_POINTER) {
        // A copy of just the argument values, so the routine sees the first pointer at index 0
        // whatever the stack depth.
        std::vector<double> pointers(ctx.val.begin() + args, ctx.val.begin() + ctx.sp + 1);
        std::int32_t np = nargs, no = nobj, option = 0;
        WRITEPTRDATA(ctx.pool, s, pointers.data(), objects.data(), types.data(), &np, &no,
                     &option, &status);
    } else {
        std::string names;
        std::vector<std::int32_t> ends;
        for (std::size_t k = 0; k < objects.size(); ++k) {
            const std::int32_t t = types[k];
            // The type number tells which symbol table the name comes from: below 4 a scalar, 4 to
            // 7 an attribute, 8 to 11 a row, and from 12 a set. Type 5, for example, looks the
            // name up among the attributes.
            const std::int32_t symkind = t < 4    ? SYMKIND_SCALAR
                                         : t < 8  ? SYMKIND_ATTR
                                         : t < 12 ? SYMKIND_ROW
                                                  : SYMKIND_SET;
            // Names are joined without separators and `ends` holds the running length after each.
            // For names X and COST the text is XCOST and the ends are 1 and 5.
            names += settab::slotName(ctx.pool, s, s->SYMTABS[symkind].NAMEBLK, objects[k]);
            ends.push_back(static_cast<std::int32_t>(names.size()));
        }
        std::int32_t n = nobj;
        WRITETEXTDATA(ctx.pool, s, file.c_str(), mode.c_str(), &n, names.c_str(), ends.data(),
                      types.data(), &status);
    }
    ctx.rebase();
    if (status != 0) return failWith(ctx, writeCode(status, op == OP_POINTER));
    popTo(ctx, args);
    // The statement's length varies with its objects, marks and items, so the next position is set
    // outright and flagged as a jump. The input statements instead advance ip by 3, to the last of
    // their own words.
    ctx.ip = next;
    ctx.jumped = true;
}

}  // namespace

// The result says only whether the opcode belongs here, not whether the statement worked: a failed
// statement also returns true, and its error is in ctx.
bool runDataOp(ExecContext& ctx, std::int32_t opcode) {
    switch (opcode) {
    case OP_OLE:
    case OP_ODBC:
        // The word after the opcode gives the direction. It must be tested first, because input
        // and output lay out the words behind it differently.
        if (ctx.word(ctx.ip + 1) == DATA_INPUT) sheetOrTableInput(ctx, opcode);
        else linkOutput(ctx, opcode);
        return true;
    case OP_TEXT:
    case OP_POINTER:
        if (ctx.word(ctx.ip + 1) == DATA_INPUT) linkInput(ctx, opcode);
        else linkOutput(ctx, opcode);
        return true;
    case OP_READLN:
    case OP_READRM:
    case OP_GET:
        // OP_GET runs as @READLN, so it takes the same arguments and reads one line by default.
        reader(ctx, opcode == OP_GET ? OP_READLN : opcode);
        return true;
    default:
        return false;
    }
}

}  // namespace calc
