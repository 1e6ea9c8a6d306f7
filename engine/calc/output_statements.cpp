// The calc statements and functions that make text: @WRITE (and the @WRITEFOR body),
// @FORMAT, @STRLEN, @NEWLINE, @NAME and @TABLE.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/calc/calc_runner.h"
#include "engine/calc/function_rules.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/accessors.h"
#include "engine/core/host.h"
#include "engine/core/model_arrays.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/generate/analyser_support.h"
#include "engine/messages/message_format.h"
#include "engine/reports/attribute_table.h"

namespace calc {
namespace {

// Error numbers of the text functions (COMPERR maps them to messages 217, 222, 236, 238,
// 239 and 240).
constexpr std::int32_t XERR_NUMERICARG = 23;
constexpr std::int32_t XERR_NOTREF = 25;
constexpr std::int32_t XERR_FORMAT = 26;
constexpr std::int32_t XERR_TABLEDIM = 125;
constexpr std::int32_t XERR_TABLEWIDTH = 126;
constexpr std::int32_t XERR_TABLEARGS = 127;

// A @WRITE line is written in pieces of at most this many characters.
constexpr std::size_t WRITECHUNK = 799;
constexpr std::int32_t WRITEWIDTH = 800;
constexpr std::int32_t NAMEROOM = 399;
constexpr std::int32_t MAXNEWLINES = 256;
constexpr std::int32_t MAXTABLEDIM = 48;

std::string g16(double v) {
    char buf[FMT_BUFLEN + 1];
    const std::int32_t n = FMTG16(&v, buf);
    return std::string(buf, static_cast<std::size_t>(std::max(n, 0)));
}

class LineWidth {
public:
    LineWidth(KSMTYPE* state, std::int32_t width)
        : state_(state), saved_(state->OPTIONCOPIES.LINLEN) {
        state->OPTIONCOPIES.LINLEN = width;
    }
    ~LineWidth() { state_->OPTIONCOPIES.LINLEN = saved_; }
    LineWidth(const LineWidth&) = delete;
    LineWidth& operator=(const LineWidth&) = delete;

private:
    KSMTYPE* state_;
    std::int32_t saved_;
};

// Writes the text of `line` up to its trailing blanks, which the channel writers would cut;
// they stay in `line` for whatever follows.
void putPiece(KSMTYPE* state, std::string& line) {
    const std::size_t end = line.find_last_not_of(' ');
    if (end == std::string::npos) return;
    std::int32_t noLineEnd = 0;
    PUTTEXT(state, &state->CUROUTPUT, line.c_str(), static_cast<std::int32_t>(end + 1),
            &noLineEnd);
    line.erase(0, end + 1);
}

// @WRITE and @WRITEFOR: every entry the statement pushed is written, in order, without a
// line end; line ends come only from @NEWLINE texts.
void writeStatement(ExecContext& ctx) {
    ctx.ip += 1;  // the operand word is not used
    const std::int32_t first = ctx.frameBase() + 1;
    for (std::int32_t i = first; i <= ctx.sp; ++i) {
        if (ctx.tag[i] > 0) return ctx.raise(i);
    }
    {
        KSMTYPE* s = ctx.state;
        const LineWidth width(s, WRITEWIDTH);
        // Blanks at the end of a text are kept back until more text follows them, also
        // from the next @WRITE.
        std::string line;
        if (s->WRITEBLANKCHANNEL == s->CUROUTPUT && s->WRITEBLANKS > 0 &&
            s->WRITEBLANKS < WRITEWIDTH)
            line.assign(static_cast<std::size_t>(s->WRITEBLANKS), ' ');
        s->WRITEBLANKS = 0;
        auto add = [&](std::string_view text) {
            for (char c : text) {
                line.push_back(c);
                if (line.size() >= WRITECHUNK) {
                    putPiece(s, line);
                    if (line.size() >= WRITECHUNK) line.clear();
                }
            }
        };
        for (std::int32_t i = first; i <= ctx.sp; ++i) {
            if (ctx.kind[i] == KIND_OMITTED) continue;
            if (ctx.isString(i)) add(ctx.stringAt(i));
            else add(g16(ctx.val[i]));
        }
        putPiece(s, line);
        s->WRITEBLANKS = static_cast<std::int32_t>(line.size());
        s->WRITEBLANKCHANNEL = s->CUROUTPUT;
    }
    ctx.sp = first - 1;
    ctx.releaseTemps();
    if (ctx.state->OPTIONCOPIES.OROUTE >= 1) PRINTB();
}

// The format a template gives: "%" and at most 30 characters from its first non-blank
// (a leading "%" of the template is not doubled), all within its first 32 characters.
std::string formatOf(std::string_view templ) {
    const std::size_t scan = std::min<std::size_t>(templ.size(), 32);
    std::size_t from = 0;
    while (from < scan && templ[from] == ' ') ++from;
    if (from < scan && templ[from] == '%') ++from;
    const std::size_t n = std::min<std::size_t>(scan - std::min(from, scan), 30);
    return "%" + std::string(templ.substr(std::min(from, scan), n));
}

bool validFormat(std::string& format, bool numeric) {
    std::int32_t flag = numeric ? 1 : 0;
    return CHKFMTSPEC(format.data(), &flag) != 0;
}

void formatFunction(ExecContext& ctx) {
    if (ctx.sp < 2) return ctx.internalError();
    const std::int32_t lo = ctx.sp - 1, hi = ctx.sp;
    const bool loText = ctx.isString(lo), hiText = ctx.isString(hi);
    if (!loText && !hiText) return ctx.fail(XERR_FORMAT);
    std::int32_t valueAt = loText && hiText ? lo : (loText ? hi : lo);
    std::int32_t templAt = valueAt == lo ? hi : lo;
    if (!ctx.isString(valueAt) && (ctx.kind[valueAt] == KIND_ERROR || ctx.tag[valueAt] > 0)) {
        // A value that hit a deferred error makes the result that error.
        const std::int32_t t = ctx.tag[valueAt];
        ctx.sp = lo;
        ctx.kind[lo] = KIND_ERROR;
        ctx.index[lo] = -1;
        ctx.tag[lo] = t;
        return;
    }
    const bool numeric = !ctx.isString(valueAt);
    std::string format = formatOf(ctx.stringAt(templAt));
    bool ok = validFormat(format, numeric);
    if (!ok && loText && hiText) {
        std::swap(valueAt, templAt);
        format = formatOf(ctx.stringAt(templAt));
        ok = validFormat(format, false);
    }
    if (!ok) return ctx.fail(XERR_FORMAT);

    char buf[FMT_BUFLEN + 1] = {};
    if (numeric) {
        double v = ctx.val[valueAt];
        if (ctx.kind[valueAt] == KIND_VARREF) v = ctx.variableValue(ctx.index[valueAt]);
        FMTDBL(buf, format.c_str(), &v);
    } else {
        const std::string_view text = ctx.stringAt(valueAt);
        const std::string chars(text.substr(0, std::min<std::size_t>(text.size(), FMT_BUFLEN)));
        std::int32_t len = static_cast<std::int32_t>(chars.size());
        FMTSPRINTF2(buf, format.c_str(), chars.c_str(), &len);
    }
    const std::string formatted(buf);
    ctx.releaseIfNewest(ctx.index[templAt]);
    if (!numeric) ctx.releaseIfNewest(ctx.index[valueAt]);
    ctx.sp = lo;
    ctx.tag[lo] = 0;
    ctx.setString(lo, formatted);
}

void stringLength(ExecContext& ctx) {
    if (ctx.sp < 1) return ctx.internalError();
    const std::int32_t i = ctx.sp;
    if (ctx.tag[i] > 0) return;
    if (ctx.isString(i)) {
        const double len = ctx.val[i];
        ctx.releaseIfNewest(ctx.index[i]);
        ctx.setNumber(i, len);
        return;
    }
    ctx.setNumber(i, static_cast<double>(g16(ctx.val[i]).size()));
}

// Line ends as the current output wants them: CR LF for the desktop command window, a
// line feed alone for a file or a standard output stream.
std::string_view lineEnd(const KSMTYPE* state) {
    const bool window = ISAPIBUILD() == 0 && state->CUROUTPUT == state->SCREENCHANNEL &&
                        channelStream(state->CUROUTPUT) == nullptr;
    return window ? std::string_view("\r\n") : std::string_view("\n");
}

void newLines(ExecContext& ctx) {
    if (ctx.sp < 1) return ctx.internalError();
    const std::int32_t i = ctx.sp;
    if (ctx.tag[i] > 0) return;
    if (ctx.isString(i)) return ctx.fail(XERR_NUMERICARG);
    const double x = ctx.val[i];
    const std::int32_t n = x > MAXNEWLINES ? MAXNEWLINES
                           : x >= 1        ? static_cast<std::int32_t>(x)
                                           : 0;
    const std::string_view end = lineEnd(ctx.state);
    std::string text;
    for (std::int32_t k = 0; k < n; ++k) text += end;
    ctx.setString(i, text);
}

void nameOf(ExecContext& ctx) {
    if (ctx.sp < 1) return ctx.internalError();
    const std::int32_t i = ctx.sp;
    if (ctx.tag[i] > 0) return;
    std::string name;
    if (ctx.kind[i] == KIND_VARREF) {
        name = msgfmt::variableName(ctx.pool, ctx.state, ctx.index[i], NAMEROOM);
    } else if (ctx.kind[i] == KIND_ROWREF && ctx.calcMode) {
        name = msgfmt::rowName(ctx.pool, ctx.state, ctx.index[i], NAMEROOM);
    } else {
        ctx.args.record->INTS[0] = 4;  // names @NAME() in the message
        return ctx.fail(XERR_NOTREF);
    }
    ctx.setString(i, name);
}

// The index sets of set q, one per index position (q itself for a primitive set).
std::vector<std::int32_t> indexSets(const ExecContext& ctx, std::int32_t q) {
    std::vector<std::int32_t> sets;
    const std::int32_t d = settab::dimension(ctx.pool, ctx.state, q);
    for (std::int32_t j = 1; j <= d; ++j) sets.push_back(settab::positionSet(ctx.pool, ctx.state, q, j));
    return sets;
}

struct TableRequest {
    std::int32_t set = 0;
    std::int32_t attrPos = 0;
    std::vector<std::int32_t> order;
    std::int32_t horizontal = 0;
};

// TABLEARGS: the arguments of @TABLE at entries lo..lo+n-1; false when they are invalid.
bool tableArguments(ExecContext& ctx, std::int32_t lo, std::int32_t n, TableRequest& req) {
    if (ctx.kind[lo] == KIND_ATTRREF) {
        req.set = fnrules::attributeSet(ctx.pool, ctx.state, ctx.index[lo], req.attrPos);
        if (req.set == 0) return false;
    } else if (ctx.kind[lo] == KIND_SETREF) {
        req.set = ctx.index[lo];
        req.attrPos = 0;
    } else {
        return false;
    }
    std::int32_t q = req.set;
    const std::int32_t d = std::max(SETDIM(ctx.pool, ctx.state, &q), 1);
    req.order.clear();
    if (n == 1 || (n == 2 && d + 1 != 2)) {
        for (std::int32_t k = 1; k <= d; ++k) req.order.push_back(k);
        if (n == 1) {
            req.horizontal = d > 1 ? 1 : 0;
            return true;
        }
        if (ctx.isString(lo + 1) || ctx.kind[lo + 1] == KIND_SETREF) return false;
        req.horizontal = static_cast<std::int32_t>(ctx.val[lo + 1]);
        return true;
    }
    if (n != d + 1 && n != d + 2) return false;
    const std::vector<std::int32_t> sets = indexSets(ctx, req.set);
    std::vector<bool> seen(static_cast<std::size_t>(d) + 1, false);
    for (std::int32_t k = 1; k <= d; ++k) {
        const std::int32_t e = lo + k;
        std::int32_t pos = 0;
        if (ctx.kind[e] == KIND_SETREF) {
            // TABLESETPOS: the set's position among the object's index sets.
            for (std::size_t j = 0; j < sets.size() && pos == 0; ++j)
                if (sets[j] == ctx.index[e]) pos = static_cast<std::int32_t>(j) + 1;
        } else if (!ctx.isString(e)) {
            pos = static_cast<std::int32_t>(ctx.val[e]);
        }
        if (pos < 1 || pos > d || seen[static_cast<std::size_t>(pos)]) return false;
        seen[static_cast<std::size_t>(pos)] = true;
        req.order.push_back(pos);
    }
    req.horizontal = 1;
    if (n == d + 2) {
        const std::int32_t e = lo + d + 1;
        if (ctx.isString(e) || ctx.kind[e] == KIND_SETREF) return false;
        const double h = ctx.val[e];
        if (!(h >= 1 && h <= d)) return false;
        req.horizontal = static_cast<std::int32_t>(h);
    }
    return true;
}

void tableStatement(ExecContext& ctx) {
    ctx.ip += 1;
    const std::int32_t n = ctx.word(ctx.ip);
    if (n < 1 || ctx.sp < n) return ctx.internalError();
    const std::int32_t lo = ctx.sp - n + 1;
    if (ctx.hasDeferred()) {
        if (const std::int32_t t = ctx.maxTag(lo, ctx.sp); t > 0) {
            ctx.tag[ctx.sp] = t;
            return ctx.raise(ctx.sp);
        }
    }
    std::int32_t q = ctx.kind[lo] == KIND_SETREF ? ctx.index[lo] : 0;
    if (q > 0 && SETDIM(ctx.pool, ctx.state, &q) > MAXTABLEDIM) {
        ctx.args.record->INTS[0] = MAXTABLEDIM;
        return ctx.fail(XERR_TABLEDIM);
    }
    TableRequest req;
    if (!tableArguments(ctx, lo, n, req)) return ctx.fail(XERR_TABLEARGS);
    // A set nothing has referred to yet has no members until it is computed.
    if (!ctx.computeObject(req.set)) return;
    if (ctx.state->GROWNCOUNT > 0) {
        std::int32_t request = 0, status = 0;
        FIXVARLAYOUT(ctx.pool, ctx.state, &request, &status);
        ctx.rebase();
        if (status != 0) return ctx.fail(XERR_MEMORY);
    }
    std::int32_t set = req.set, attr = req.attrPos, cols = req.horizontal, lines = 0, status = 0;
    FMTATTR(ctx.pool, ctx.state, &set, &attr, req.order.data(), &cols, &ctx.state->CUROUTPUT,
            &lines, &status);
    if (status == ATTRTABLE_TOODEEP) {
        ctx.args.record->INTS[0] = MAXTABLEDIM;
        return ctx.fail(XERR_TABLEDIM);
    }
    if (status == ATTRTABLE_TOOWIDE) return ctx.fail(XERR_TABLEWIDTH);
    ctx.sp = lo - 1;
}

}  // namespace

bool runOutputOp(ExecContext& ctx, std::int32_t opcode) {
    switch (opcode) {
    case OP_WRITE:
    case OP_WRITEFOR: writeStatement(ctx); break;
    case OP_FORMAT: formatFunction(ctx); break;
    case OP_STRLEN: stringLength(ctx); break;
    case OP_NEWLINE: newLines(ctx); break;
    case OP_NAME: nameOf(ctx); break;
    case OP_TABLE: tableStatement(ctx); break;
    default: return false;
    }
    return true;
}

}  // namespace calc
