/*
 * Turns generated rows back into model text. A row flagged linear is written term by term from the
 * LP data through a PieceLine, which wraps at LINLEN; a row flagged nonlinear or quadratic goes
 * through its instruction list and ILISTTOTEXT. Both ways read a LoadedModelRows that
 * loadModelRows must have filled first, and loadCode adds the instruction list when a nonlinear
 * row first needs it. Three row numberings meet here: report rows, the library's constraints and
 * positions in the row order, converted by libraryRow, rowPosition and orderEntry.
 */
#include "engine/reports/row_listing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/accessors.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/datalinks/instruction_text.h"
#include "engine/messages/message_format.h"
#include "engine/reports/text_objects.h"
#include "engine/solver/solver_call_layer.h"

namespace {

constexpr std::int32_t kNameRoom = 800;

bool hasObjective(const KSMTYPE* state) { return state->OBJROW > 0; }

// A negative count becomes 0, so counts handed back by the library can size vectors directly.
std::size_t sz(std::int32_t n) { return static_cast<std::size_t>(std::max(n, 0)); }

// The row-order position of report row r.
std::int32_t rowPosition(const KSMTYPE* state, std::int32_t r) {
    // With GENBASE 10, position 11 is report row 1 when there is an objective and report row 2
    // when there is none, because constraints start at r = 2 either way.
    return state->GENBASE + r - (hasObjective(state) ? 0 : 1);
}

std::int32_t libraryRow(const KSMTYPE* state, std::int32_t r) {
    // Row 2 is constraint 0, or 1 when SCDUMMYROW is 1. Row 1 has no constraint, yet with
    // SCDUMMYROW 1 it would give 0, so callers must deal with the objective before calling.
    return r - 2 + state->SCDUMMYROW;
}

std::int32_t orderEntry(std::int32_t* pool, const KSMTYPE* state, std::int32_t position) {
    // Without a ROWORDER block, or outside 1..LASTGENROW, the position stands for itself.
    if (state->ROWORDER <= 0 || position < 1 || position > state->LASTGENROW) return position;
    return blockPtr<std::int32_t>(pool, state, state->ROWORDER)[position - 1];
}

std::string rowLabel(std::int32_t* pool, KSMTYPE* state, std::int32_t r) {
    return legalName(msgfmt::rowName(pool, state, orderEntry(pool, state, rowPosition(state, r)),
                                     kNameRoom));
}

bool startsWithDigit(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

// The 2 is the failure status of the loader and the linear lister; the nonlinear side has to turn
// it into its own 4.
std::int32_t libraryFailed(KSMTYPE* state, std::int32_t rc, std::string_view routine) {
    recordLibraryFailure(state, rc, routine);
    return 2;
}

std::string number(double x) {
    char buffer[FMT_BUFLEN + 1];
    const std::int32_t n = FMTG16(&x, buffer);
    return std::string(buffer, sz(n));
}

// A line of pieces that wraps before LINLEN.
class PieceLine {
public:
    // Position 0 holds the leading blank, so position_ is both the number of characters used and
    // the index of the next one.
    explicit PieceLine(KSMTYPE* state) : state_(state) { line_[0] = ' '; }
    void label(std::string_view name) {
        // The label bypasses LINEAPPEND and so is cut here. With LINLEN 80 the name keeps 76
        // characters, and blank, brackets and name end at 79, still below the wrapping limit.
        const std::size_t room =
            sz(std::min(state_->OPTIONCOPIES.LINLEN - 4, LINEAPPEND_CAP - 3));
        name = name.substr(0, std::min(name.size(), room));
        line_[position_++] = '[';
        std::memcpy(line_ + position_, name.data(), name.size());
        position_ += static_cast<std::int32_t>(name.size());
        line_[position_++] = ']';
    }
    // gap is a by-value copy because LINEAPPEND wants its address; the default of 1 puts a blank
    // between pieces.
    void add(std::string_view piece, std::int32_t gap = 1) {
        const std::int32_t n = static_cast<std::int32_t>(piece.size());
        LINEAPPEND(state_, line_, &position_, &gap, piece.data(), &n);
    }
    // LINEAPPEND writes a line only when the next piece would not fit, so the last line stays
    // unwritten until this call.
    void finish() { PUTLINE(state_, &state_->CUROUTPUT, line_, position_); }

private:
    KSMTYPE* state_;
    char line_[LINEAPPEND_CAP + 1] = {};
    std::int32_t position_ = 1;
};

// The sign is a piece of its own and a coefficient of 1 is left out: -2.5 gives "- 2.5 * X", and 1
// gives "X" as the first term or "+ X" later.
void addTerm(PieceLine& line, double v, bool first, std::string_view name) {
    if (v < 0)
        line.add("-");
    else if (!first)
        line.add("+");
    if (std::fabs(v) != 1.0) {
        line.add(number(std::fabs(v)));
        line.add("*");
    }
    line.add(name);
}

std::int32_t listLinearRow(std::int32_t* pool, KSMTYPE* state, const LoadedModelRows& rows,
                           std::int32_t r) {
    const std::int64_t* model = &state->ZSMODELHANDLE;
    PieceLine line(state);
    const std::string name = rowLabel(pool, state, r);
    if (!name.empty() && !startsWithDigit(name)) line.label(name);
    bool first = true;
    if (r == 1) {
        std::int32_t sense = 1;
        double constant = 0;
        // The extra element here and in the other work vectors gives the library a real buffer
        // even when the count is 0.
        std::vector<double> cost(sz(rows.columns) + 1, 0.0);
        if (const std::int32_t rc = ZSGETLPDATA2(model, &sense, &constant, cost.data()))
            return libraryFailed(state, rc, "ZSgetLPData");
        line.add(sense == -1 ? "MAX=" : "MIN=");
        for (std::int32_t j = 0; j < rows.columns; ++j) {
            // first is cleared only by a term that is written, so leading zero coefficients do not
            // leave a stray "+".
            if (cost[sz(j)] == 0.0) continue;
            addTerm(line, cost[sz(j)], first, rows.columnName(j));
            first = false;
        }
        // A row with no nonzero term still needs a left side, as in "0 <= 5".
        if (first) line.add("0");
        if (constant != 0.0) {
            line.add(constant < 0 ? "-" : "+");
            line.add(number(std::fabs(constant)));
        }
    } else {
        const std::int32_t lib = libraryRow(state, r);
        std::int32_t nnz = 0;
        // This call is made for the count alone, which sizes the arrays that the second call
        // fills.
        if (const std::int32_t rc = ZSGETLPCONSTRAINTDATAI2(model, &lib, &nnz))
            return libraryFailed(state, rc, "ZSgetLPConstraintDataI");
        std::vector<std::int32_t> cols(sz(nnz) + 1, 0);
        std::vector<double> values(sz(nnz) + 1, 0.0);
        char type = 'E';
        double rhs = 0;
        if (const std::int32_t rc = ZSGETLPCONSTRAINTDATAI(model, &lib, &type, &rhs, &nnz,
                                                           cols.data(), values.data()))
            return libraryFailed(state, rc, "ZSgetLPConstraintDataI");
        for (std::int32_t k = 0; k < nnz; ++k) {
            if (values[sz(k)] == 0.0) continue;
            addTerm(line, values[sz(k)], first, rows.columnName(cols[sz(k)]));
            first = false;
        }
        if (first) line.add("0");
        std::int32_t property = 0;
        // A failed property query is not an error for the listing: the row just gets the plain
        // relation.
        if (ZSGETCONSTRAINTPROPERTY(model, &lib, &property) != 0) property = 0;
        // The property counts only when it suits the row type: 3 or 5 turns "=" and "<=" into
        // "=C=" and "<C=", 4 or 6 turns ">=" into ">C=", and 4 on an "L" row still prints "<=".
        const bool class1 = property == 3 || property == 5, class2 = property == 4 || property == 6;
        if (type == 'E')
            line.add(class1 ? "=C=" : "=");
        else if (type == 'G')
            line.add(class2 ? ">C=" : ">=");
        else
            line.add(class1 ? "<C=" : "<=");
        if (rhs < 0) line.add("-");
        line.add(number(std::fabs(rhs)));
    }
    line.add(";", 0);
    line.finish();
    return 0;
}

// Fetches the instruction list once per LoadedModelRows. codeReady is set last, so a failed fetch
// is tried again on the next call.
std::int32_t loadCode(KSMTYPE* state, LoadedModelRows& rows) {
    if (rows.codeReady) return 0;
    const std::int64_t* model = &state->ZSMODELHANDLE;
    std::int32_t nvars = 0, ncons = 0, nz = 0, cone = 0, nlc = 0, nlo = 0, quad = 0, words = 0,
                 consts = 0, objnz = 0;
    if (const std::int32_t rc = ZSGETDIMENSIONS(model, &nvars, &ncons, &nz, &cone, &nlc, &nlo,
                                                &quad, &words, &consts, &objnz))
        return libraryFailed(state, rc, "ZSgetDimensions");
    // One word longer than the list; listNonlinearRow takes size() - 1 as the number of words, so
    // the two must change together.
    rows.code.assign(sz(words) + 1, 0);
    rows.numbers.assign(sz(consts) + 1, 0.0);
    rows.conBegin.assign(sz(ncons) + 1, 0);
    rows.conLength.assign(sz(ncons) + 1, 0);
    // The library call returns starting values as well; nothing here uses them.
    std::vector<double> start(sz(nvars) + 1, 0.0);
    std::int32_t used = 0;
    if (const std::int32_t rc = ZSGETINSTRUCT(model, rows.code.data(), &used, rows.numbers.data(),
                                              start.data(), &rows.objBegin, &rows.objLength,
                                              rows.conBegin.data(), rows.conLength.data()))
        return libraryFailed(state, rc, "ZSgetInstruct");
    // Trimmed to the true count because ILISTTOTEXT is given numbers.size() as the number of
    // constants.
    rows.numbers.resize(sz(consts));
    rows.codeReady = true;
    return 0;
}

// Status as PRINTNLROW's.
std::int32_t listNonlinearRow(std::int32_t* pool, KSMTYPE* state, LoadedModelRows& rows,
                              std::int32_t r) {
    if (const std::int32_t st = loadCode(state, rows)) return st == 2 ? 4 : 1;
    // row 0 stands for the objective and lib + 1 for a constraint. relation is 1 for "L", 2 for
    // other rows, 3 for "G", 4 for a minimum and 5 for a maximum.
    std::int32_t row = 0, relation = 4, begin = 0, length = 0;
    if (r == 1) {
        begin = rows.objBegin;
        length = rows.objLength;
        relation = rows.objSense == -1 ? 5 : 4;
    } else {
        const std::int32_t lib = libraryRow(state, r);
        if (lib < 0 || lib >= rows.constraints) return 0;
        begin = rows.conBegin[sz(lib)];
        length = rows.conLength[sz(lib)];
        const char t = rows.rowTypes[sz(lib)];
        relation = t == 'L' ? 1 : t == 'G' ? 3 : 2;
        row = lib + 1;
    }
    const std::int32_t words = static_cast<std::int32_t>(rows.code.size()) - 1;
    // A range outside the list is refused before ILISTTOTEXT can read past it. It shares the
    // status of an unwritable instruction, with ERRINT1 0 as there is no code to report.
    if (begin < 0 || length < 0 || begin + length > words) {
        state->ERRINT1 = 0;
        return 3;
    }
    // begin counts from 0 and first from 1, so a row starting at word 0 is passed as 1.
    std::int32_t first = begin + 1, count = length, st = 0;
    std::int32_t numberCount = static_cast<std::int32_t>(rows.numbers.size());
    std::int32_t columns = rows.columns;
    // ILISTTOTEXT puts its text object in handles[0]; each return below this call has to free it.
    std::int64_t handles[1] = {0};
    std::int32_t lengths[1] = {0}, objects = 1;
    // nameEnds starts with a 0 for columnName's sake. Names "X" and "YZ" give {0, 1, 3}, and
    // skipping the first entry passes the plain ends {1, 3}.
    ILISTTOTEXT(pool, state, &row, rows.code.data(), rows.numbers.data(), &numberCount, &first,
                &count, &handles[0], &lengths[0], &relation, &columns, rows.nameEnds.data() + 1,
                rows.nameChars.data(), &st);
    if (st != 0) {
        FREEALLOC(&handles[0]);
        // Only 1, a text that could not grow, needs renumbering to 2; other codes pass through
        // unchanged.
        return st == 1 ? 2 : st;
    }
    const std::int32_t one = 1, semi = 1;
    APPENDSTRINGTOOBJ(state, &one, ";", &semi, handles, lengths, &objects, &st);
    if (st == 0 && r == 1) {
        const std::int32_t n = 5;
        // n must equal the length of both prefixes, " MIN=" and " MAX=".
        PREPENDSTRINGTOOBJ(state, &one, relation == 4 ? " MIN=" : " MAX=", &n, handles, lengths,
                           &objects, &st);
    }
    if (st != 0) {
        FREEALLOC(&handles[0]);
        return 2;
    }
    std::string label = rowLabel(pool, state, r);
    if (startsWithDigit(label)) label.insert(0, "_");
    // The cut comes after the "_" is inserted, so the label stays within kNameRoom.
    label.resize(std::min<std::size_t>(label.size(), kNameRoom));
    const std::int32_t labelLength = static_cast<std::int32_t>(label.size());
    PRINTTEXTOBJ(state, label.data(), &labelLength, &handles[0], &lengths[0]);
    FREEALLOC(&handles[0]);
    return 0;
}

}  // namespace

// "ROW( 2, A)" becomes "ROW_2_A": the "(" and the comma turn into "_", while blanks and ")"
// vanish. Lower-case letters also become "_", so names are expected in capitals.
std::string legalName(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 1);
    if (!text.empty() && text[0] >= '0' && text[0] <= '9') out += '_';
    for (const char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out += c;
        else if (c != ' ' && c != ')')
            out += '_';
    }
    return out;
}

// The view points into nameChars and lasts only as long as that string is left unchanged. A column
// out of range gives an empty view.
std::string_view LoadedModelRows::columnName(std::int32_t j) const {
    if (j < 0 || j >= columns || sz(j + 1) >= nameEnds.size()) return {};
    const std::int32_t from = nameEnds[sz(j)], to = nameEnds[sz(j + 1)];
    return std::string_view(nameChars).substr(sz(from), sz(to - from));
}

std::int32_t columnVariable(std::int32_t* pool, const KSMTYPE* state, std::int32_t j) {
    const std::int32_t at = state->GENBASE + j + 1;
    if (j < 0 || state->COLVARMAP <= 0 || at > state->NUMVARSTOTAL || j >= state->COLCOUNT)
        return 0;
    // Tested after the COLVARMAP check above, since the handle indexes BLKSIZE.
    if (at > state->BLKSIZE[state->COLVARMAP]) return 0;
    return blockPtr<std::int32_t>(pool, state, state->COLVARMAP)[at - 1];
}

// The highest report row number rather than a plain count: three generated rows are 1..3 with an
// objective and 2..4 without, giving 3 and 4.
std::int32_t reportRowCount(const KSMTYPE* state) {
    return std::max(state->LASTGENROW - state->GENBASE, 0) + (hasObjective(state) ? 0 : 1);
}

std::int32_t firstReportRow(const KSMTYPE* state) { return hasObjective(state) ? 1 : 2; }

std::int32_t loadModelRows(std::int32_t* pool, KSMTYPE* state, LoadedModelRows& rows) {
    // ready is set only at the very end, so a load that failed partway is repeated in full by the
    // next call.
    if (rows.ready) return 0;
    try {
        const std::int64_t* model = &state->ZSMODELHANDLE;
        std::int32_t nvars = 0, ncons = 0, nz = 0, cone = 0, nlc = 0, nlo = 0, quad = 0,
                     words = 0, consts = 0, objnz = 0;
        if (const std::int32_t rc = ZSGETDIMENSIONS(model, &nvars, &ncons, &nz, &cone, &nlc,
                                                    &nlo, &quad, &words, &consts, &objnz))
            return libraryFailed(state, rc, "ZSgetDimensions");
        rows.columns = std::max(nvars, 0);
        rows.constraints = std::max(ncons, 0);
        rows.rowTypes.assign(sz(ncons) + 1, 'E');
        if (const std::int32_t rc = ZSGETLPDATA(model, rows.rowTypes.data()))
            return libraryFailed(state, rc, "ZSgetLPData");
        {
            double constant = 0;
            std::vector<double> cost(sz(nvars) + 1, 0.0);
            // Only the sense is kept; listLinearRow reads costs and constant again when it writes
            // the objective.
            if (const std::int32_t rc = ZSGETLPDATA2(model, &rows.objSense, &constant, cost.data()))
                return libraryFailed(state, rc, "ZSgetLPData");
        }
        // Filled with zeros first, because reportRowNonlinear indexes it even when the model has
        // no nonlinear part.
        rows.nonlinear.assign(sz(ncons) + 1, 0);
        if (nlc > 0 || nlo > 0) {
            std::vector<std::int32_t> colStart(sz(nvars) + 1), colLength(sz(nvars) + 1),
                rowIndex(sz(nlc) + 1), objCols(sz(nlo) + 1);
            std::vector<char> colFlags(sz(nvars) + 1);
            std::int32_t nobj = 0;
            if (const std::int32_t rc =
                    ZSGETNLPDATA(model, colStart.data(), colLength.data(), rowIndex.data(), &nobj,
                                 objCols.data(), rows.nonlinear.data(), colFlags.data()))
                return libraryFailed(state, rc, "ZSgetNLPData");
            rows.objectiveNonlinear = nobj > 0;
        }
        if (quad > 0) {
            std::vector<std::int32_t> qrow(sz(quad) + 1), v1(sz(quad) + 1), v2(sz(quad) + 1);
            std::vector<double> coef(sz(quad) + 1);
            if (const std::int32_t rc = ZSGETQCDATA(model, qrow.data(), v1.data(), v2.data(), coef.data()))
                return libraryFailed(state, rc, "ZSgetQCData");
            // A quadratic term also marks its row as nonlinear, since the linear lister would
            // write the row without it. A negative row index means the objective.
            for (std::int32_t t = 0; t < quad; ++t) {
                const std::int32_t i = qrow[sz(t)];
                if (i < 0)
                    rows.objectiveNonlinear = true;
                else if (i < ncons)
                    rows.nonlinear[sz(i)] = 1;
            }
        }
        rows.nameEnds.assign(sz(nvars) + 1, 0);
        rows.nameChars.clear();
        for (std::int32_t j = 0; j < rows.columns; ++j) {
            const std::int32_t v = columnVariable(pool, state, j);
            const std::string name =
                v >= 1 ? legalName(msgfmt::variableName(pool, state, v, kNameRoom))
                       : "C" + std::to_string(j + 1);
            rows.nameChars += name;
            rows.nameEnds[sz(j + 1)] = static_cast<std::int32_t>(rows.nameChars.size());
        }
        rows.ready = true;
        return 0;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

bool reportRowNonlinear(const KSMTYPE* state, const LoadedModelRows& rows, std::int32_t r) {
    // Must come before libraryRow, which can map row 1 onto a real constraint index.
    if (r == 1) return rows.objectiveNonlinear;
    const std::int32_t lib = libraryRow(state, r);
    return lib >= 0 && lib < rows.constraints && rows.nonlinear[sz(lib)] != 0;
}

std::int32_t printReportRow(std::int32_t* pool, KSMTYPE* state, LoadedModelRows& rows,
                            std::int32_t r) {
    if (r < firstReportRow(state) || r > reportRowCount(state)) return 0;
    try {
        if (const std::int32_t st = loadModelRows(pool, state, rows)) return st;
        if (reportRowNonlinear(state, rows, r)) {
            // Renumbers listNonlinearRow's status to PRINTGENROW's: 2 becomes 3, 3 becomes 4, 4
            // becomes 2, and 0, 1 and 5 stay.
            constexpr std::int32_t kMap[] = {0, 1, 3, 4, 2, 5};
            const std::int32_t st = listNonlinearRow(pool, state, rows, r);
            return st >= 0 && st <= 5 ? kMap[st] : 1;
        }
        return listLinearRow(pool, state, rows, r);
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

extern "C" {

void PRINTGENROW(std::int32_t* pool, KSMTYPE* state, const std::int32_t* r, std::int32_t* status) {
    // The data is fetched afresh on each call; a report of many rows should share one
    // LoadedModelRows through printReportRow.
    LoadedModelRows rows;
    *status = printReportRow(pool, state, rows, *r);
}

void PRINTNLROW(std::int32_t* pool, KSMTYPE* state, const std::int32_t* q, std::int32_t* status) {
    const std::int32_t r = *q + (hasObjective(state) ? 0 : 1);
    // loadModelRows catches its own memory failures, but the label and instruction vectors built
    // afterwards can still throw, and that must not reach a C caller.
    try {
        LoadedModelRows rows;
        if (const std::int32_t st = loadModelRows(pool, state, rows)) {
            *status = st == 2 ? 4 : 1;
            return;
        }
        *status = listNonlinearRow(pool, state, rows, r);
    } catch (const std::bad_alloc&) {
        *status = 1;
    }
}

void LISTLPROWS(std::int32_t* pool, KSMTYPE* state, const std::int32_t* r, std::int32_t* status) {
    try {
        LoadedModelRows rows;
        if (const std::int32_t st = loadModelRows(pool, state, rows)) {
            *status = st;
            return;
        }
        *status = listLinearRow(pool, state, rows, *r);
    } catch (const std::bad_alloc&) {
        *status = 1;
    }
}

void LINEAPPEND(KSMTYPE* state, char* line, std::int32_t* position, const std::int32_t* gap,
                const char* piece, const std::int32_t* pieceLength) {
    const std::int32_t n = std::max(*pieceLength, 0), g = std::max(*gap, 0);
    // With LINLEN 80 and position 70, a gap of 1 and a piece of 8 stay on the line (79), while a
    // piece of 9 reaches 80 and starts a new one.
    if (*position + n + g >= state->OPTIONCOPIES.LINLEN) {
        PUTLINE(state, &state->CUROUTPUT, line, *position);
        line[0] = ' ';
        *position = 1;
    }
    for (std::int32_t k = 0; k < g && *position < LINEAPPEND_CAP; ++k) line[(*position)++] = ' ';
    // A piece is not split across lines; what goes beyond LINEAPPEND_CAP is dropped.
    const std::int32_t copied = std::min(n, LINEAPPEND_CAP - *position);
    if (copied > 0) std::memcpy(line + *position, piece, sz(copied));
    *position += std::max(copied, 0);
}

void LEGALNAME(const char* text, std::int32_t* length, char* result) {
    // Built in a separate string first, so result may be the same buffer as text.
    const std::string out = legalName(std::string_view(text, sz(*length)));
    std::memcpy(result, out.data(), out.size());
    *length = static_cast<std::int32_t>(out.size());
}

std::int32_t ENGROWINDEX(std::int32_t* pool, KSMTYPE* state, const std::int32_t* i) {
    // Indices below SCDUMMYROW are the placeholder and have no engine row. The line after undoes
    // libraryRow: with SCDUMMYROW 1, constraint 1 is report row 2.
    if (*i < state->SCDUMMYROW) return 0;
    return orderEntry(pool, state, rowPosition(state, *i + 2 - state->SCDUMMYROW));
}

// Leading blanks stay in the word: "  AB CD" from position 0 gives "  AB " with length 5 and
// position 5. At the end of the text the length is 0. word needs room for all characters left, as
// no NUL or limit is applied.
void GETWORDP(const char* text, const std::int32_t* end, std::int32_t* position, char* word,
              std::int32_t* wordLength) {
    std::int32_t n = 0;
    bool seen = false;
    while (*position < *end) {
        const char c = text[(*position)++];
        word[n++] = c;
        if (c != ' ')
            seen = true;
        else if (seen)
            break;
    }
    *wordLength = n;
}

}  // extern "C"
