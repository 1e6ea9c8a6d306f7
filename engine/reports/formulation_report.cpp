/*
 * Writes the model held by the solver library back as model text: title, rows, then declarations
 * closed by END. Control passes from formulationReport to report, which loads the rows first
 * because the listing, the nonlinear test and the column names all depend on them. Declaration
 * writers fetch their own data from the library and hand finished statements to one shared
 * Accumulator, which packs them into lines. Helpers signal trouble by throwing ReportError, and
 * formulationReport turns every exception into an ERRMSH message, so lines already printed stay
 * printed.
 */
#include "engine/reports/formulation_report.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/accessors.h"
#include "engine/core/host.h"
#include "engine/core/model_text.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"
#include "engine/reports/row_listing.h"
#include "engine/reports/text_objects.h"
#include "engine/solver/session_commands.h"
#include "engine/solver/solver_call_layer.h"

namespace {

constexpr std::int32_t kVarSetKind = 7;
// A bound at or beyond this magnitude counts as no bound at all.
constexpr double kInfinity = 1e30;

constexpr std::array<std::string_view, 6> kFixedWarning = {
    " !                       *** WARNING ***                        ;",
    " ! Fixed variables have been substituted out of the formulation.;",
    " ! To include fixed variables in the formulation you must go to ;",
    " ! the KESMO|Options|Model Generator tab and set the \"Fixed Var ;",
    " ! Reduction\" option to \"None\" and regenerate the model. Be sure;",
    " ! to return this option to its default setting before solving. ;",
};

void put(KSMTYPE* state, std::string_view text) {
    PUTLINE(state, &state->CUROUTPUT, text.data(), static_cast<std::int32_t>(text.size()));
}

void message(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

// Negative lengths and counts become 0; converted directly, -1 would turn into a huge size.
std::size_t sz(std::int32_t n) { return static_cast<std::size_t>(std::max(n, 0)); }

std::string real(double x) {
    char buffer[FMT_BUFLEN + 1];
    const std::int32_t n = FMTG16(&x, buffer);
    return std::string(buffer, sz(n));
}

// Takes at most 12 of the 16 characters, so a larger length from INTTEXT cannot read past the
// buffer.
std::string integer(std::int32_t value) {
    char text[16] = {};
    std::int32_t length = 0;
    INTTEXT(&value, text, &length);
    return std::string(text, sz(std::min(length, 12)));
}

// A failure that ends the report, with the message to print.
struct ReportError {
    std::int32_t number;
};

// Any nonzero code is recorded and ends the report with message 191, so callers may ignore the
// result: it returns only when the code was 0.
std::int32_t library(KSMTYPE* state, std::int32_t rc, std::string_view routine) {
    if (rc != 0) {
        recordLibraryFailure(state, rc, routine);
        throw ReportError{191};
    }
    return rc;
}

// The one-object stack that declarations collect in until a line is full.
class Accumulator {
public:
    explicit Accumulator(KSMTYPE* state) : state_(state) {}
    // Also runs while an exception unwinds, so the text object is freed on failure too. Copying is
    // disabled because two copies would free the same handle.
    ~Accumulator() { FREEALLOC(&handle_[0]); }
    Accumulator(const Accumulator&) = delete;
    Accumulator& operator=(const Accumulator&) = delete;

    // `variable`: the characters of the item's names and numbers, `reserve` the rest.
    void item(std::string_view text, std::size_t variable, std::int32_t reserve) {
        // The line is printed first when the new item might not fit. The reserves passed in are
        // the item's fixed characters plus 8: "@BIN( " and "); " make 9, hence 17. With LINLEN 80,
        // a held length of 70 and a two-character name, 70 + 2 + 17 = 89 forces a print. An item
        // too long for any line still goes in whole, on an empty line.
        if (length_[0] > 0 && length_[0] + static_cast<std::int32_t>(variable) + reserve >
                                  state_->OPTIONCOPIES.LINLEN)
            print();
        const std::int32_t k = 1, n = static_cast<std::int32_t>(text.size());
        std::int32_t st = 0;
        APPENDSTRINGTOOBJ(state_, &k, text.data(), &n, handle_, length_, &count_, &st);
        // Number 0 is also the message used when memory runs out.
        if (st != 0) throw ReportError{0};
    }
    // Does nothing on an empty line, so extra calls are harmless. Only the length is reset; the
    // handle is kept for the next line.
    void print() {
        if (length_[0] <= 0) return;
        const std::int32_t none = 0;
        PRINTTEXTOBJ(state_, "", &none, &handle_[0], &length_[0]);
        length_[0] = 0;
    }

private:
    KSMTYPE* state_;
    std::int64_t handle_[1] = {0};
    std::int32_t length_[1] = {0};
    std::int32_t count_ = 1;
};

void semicontinuous(KSMTYPE* state, const LoadedModelRows& rows, Accumulator& acc) {
    const std::int64_t* model = &state->ZSMODELHANDLE;
    std::int32_t count = 0;
    // The first call yields only the count, which sizes the arrays for the second.
    library(state, ZSGETSEMICONTDATA(model, &count), "ZSgetSemiContData");
    if (count <= 0) return;
    std::vector<std::int32_t> index(sz(count) + 1, 0);
    std::vector<double> lower(sz(count) + 1, 0.0), upper(sz(count) + 1, 0.0);
    library(state, ZSGETSEMICONTDATA2(model, &count, index.data(), lower.data(), upper.data()),
            "ZSgetSemiContData");
    for (std::int32_t k = 0; k < count; ++k) {
        const std::string lo = real(lower[sz(k)]), up = real(upper[sz(k)]);
        const std::string_view name = rows.columnName(index[sz(k)]);
        acc.item("@SEMIC( " + lo + ", " + std::string(name) + ", " + up + "); ",
                 lo.size() + name.size() + up.size(), 23);
    }
    acc.print();
}

// Writes one statement per set member, each repeating the set's name, and for type 4 a closing
// statement with the cardinality.
void sets(std::int32_t* pool, KSMTYPE* state, const LoadedModelRows& rows, Accumulator& acc) {
    const std::int64_t* model = &state->ZSMODELHANDLE;
    std::int32_t nsets = 0, nmembers = 0;
    library(state, ZSGETSETSDATA2(model, &nsets, &nmembers), "ZSgetSetsData");
    if (nsets <= 0) return;
    std::vector<char> types(sz(nsets) + 1, 0);
    std::vector<std::int32_t> cards(sz(nsets) + 1, 0), counts(sz(nsets) + 1, 0),
        begins(sz(nsets) + 1, 0), members(sz(nmembers) + 1, 0);
    library(state, ZSGETSETSDATA(model, &nsets, &nmembers, types.data(), cards.data(),
                                 counts.data(), begins.data(), members.data()),
            "ZSgetSetsData");
    // The library holds the sets in the order of the engine's set declarations.
    const bool named = nsets == state->SYMTABS[kVarSetKind].COUNT;
    for (std::int32_t s = 0; s < nsets; ++s) {
        // The type is a small numeric code held in a char, not a letter.
        const std::int32_t type = types[sz(s)];
        std::string name = named ? msgfmt::symbolName(pool, state, kVarSetKind, s + 1) : "";
        // Without a matching declaration the set is named by its position from 1, so s = 0 gives
        // SET1.
        if (name.empty()) name = "SET" + std::to_string(s + 1);
        std::string head;
        // Types 1 to 3 become @SOS1 to @SOS3 and 4 becomes @CARD; a set of any other type is left
        // out.
        if (type >= 1 && type <= 3)
            head = "@SOS" + std::to_string(type) + "( '";
        else if (type == 4)
            head = "@CARD( '";
        else
            continue;
        // Members of a set lie together in the shared array: a begin of 2 and a count of 3 select
        // entries 2, 3 and 4. Positions outside the array are skipped.
        for (std::int32_t m = 0; m < counts[sz(s)]; ++m) {
            const std::int32_t at = begins[sz(s)] + m;
            if (at < 0 || at >= nmembers) continue;
            const std::string_view var = rows.columnName(members[sz(at)]);
            acc.item(head + name + "', " + std::string(var) + "); ", name.size() + var.size(), 22);
        }
        if (type == 4) {
            const std::string card = integer(cards[sz(s)]);
            acc.item("@CARD( '" + name + "', " + card + "); ", name.size() + card.size(), 22);
        }
    }
    acc.print();
}

// Each column passes through the tests in order: binary first, then general integer, then free,
// then bounds. An integer column can therefore get both @GIN and a bound statement.
void integersAndBounds(KSMTYPE* state, const LoadedModelRows& rows, Accumulator& acc) {
    const std::int64_t* model = &state->ZSMODELHANDLE;
    const std::int32_t n = rows.columns;
    std::vector<double> lower(sz(n) + 1, 0.0), upper(sz(n) + 1, 0.0);
    std::vector<char> types(sz(n) + 1, 'C');
    library(state, ZSGETLPDATA3(model, lower.data(), upper.data()), "ZSgetLPData");
    library(state, ZSGETVARTYPE(model, types.data()), "ZSgetVarType");
    const std::int32_t nonneg = state->OPTIONCOPIES.NONNEG;
    for (std::int32_t j = 0; j < n; ++j) {
        const char t = types[sz(j)];
        const double l = lower[sz(j)], u = upper[sz(j)];
        const std::string_view name = rows.columnName(j);
        if (t != 'B' && t != 'I' && u >= kInfinity && l == 0.0) continue;
        // @BIN is the whole declaration of a binary column; its bounds are not written.
        if (t == 'B') {
            acc.item("@BIN( " + std::string(name) + "); ", name.size(), 17);
            continue;
        }
        if (t == 'I') acc.item("@GIN( " + std::string(name) + "); ", name.size(), 17);
        if (l <= -kInfinity && u >= kInfinity) {
            // With any other NONNEG value an unbounded column gets no @FREE, and no @BND either.
            if (nonneg == 1) acc.item("@FREE( " + std::string(name) + "); ", name.size(), 18);
            continue;
        }
        if (nonneg != 0 && u >= kInfinity && l == 0.0) continue;
        // Infinite limits print as 1e30 or -1e30: a lower bound of -5 with no upper bound is
        // written with the limits -5 and 1e30.
        const std::string lo = real(std::clamp(l, -kInfinity, kInfinity));
        const std::string up = real(std::clamp(u, -kInfinity, kInfinity));
        acc.item("@BND( " + lo + ", " + std::string(name) + ", " + up + "); ",
                 lo.size() + name.size() + up.size(), 21);
    }
    acc.print();
}

void priorities(std::int32_t* pool, KSMTYPE* state, const LoadedModelRows& rows,
                Accumulator& acc) {
    // A block position of 0 or less means there is no such block, so this must be tested before
    // blockPtr is used.
    if (state->PRIORCOUNT < 1 || state->PRIORVARS <= 0 || state->PRIORVALUES <= 0 ||
        state->VARCOLPOS <= 0)
        return;
    for (std::int32_t e = 1; e <= state->PRIORCOUNT; ++e) {
        // Blocks are read afresh: printing may move them.
        const std::int32_t v = blockPtr<std::int32_t>(pool, state, state->PRIORVARS)[e - 1];
        const std::int32_t p = blockPtr<std::int32_t>(pool, state, state->PRIORVALUES)[e - 1];
        // A negative priority was loaded as 0.
        if (p <= 0 || v < 1 || v > state->VARCOUNT) continue;
        // Positions count from GENBASE: with GENBASE 100, position 105 is column 5, which
        // columnName knows as 4. The check of v above must come first, since v indexes this block.
        const std::int32_t c =
            blockPtr<std::int32_t>(pool, state, state->VARCOLPOS)[v - 1] - state->GENBASE;
        if (c < 1 || c > std::min(state->COLCOUNT, rows.columns)) continue;
        const std::string_view name = rows.columnName(c - 1);
        const std::string value = integer(p);
        acc.item("@PRIORITY( " + std::string(name) + ", " + value + "); ",
                 name.size() + value.size(), 24);
    }
    acc.print();
}

// Turns a printReportRow status into its message number, for example 3 into 175, and never
// returns. Statuses outside 1 to 5 give message 0.
void rowFailure(std::int32_t st) {
    constexpr std::array<std::int32_t, 6> kMessages = {0, 0, 191, 175, 327, 85};
    if (st >= 1 && st <= 5) throw ReportError{kMessages[sz(st)]};
    throw ReportError{0};
}

void report(std::int32_t* pool, KSMTYPE* state, std::int32_t flags, std::int32_t limit,
            Accumulator& acc) {
    const bool nonlinearOnly = (flags & 1) != 0;
    LoadedModelRows rows;
    // Loading comes before any output, so a failure here prints no part of the listing.
    if (const std::int32_t st = loadModelRows(pool, state, rows))
        throw ReportError{st == 2 ? 191 : 0};
    const std::int32_t first = firstReportRow(state), last = reportRowCount(state);
    if (nonlinearOnly) {
        std::int32_t nonlinear = 0;
        // The nonlinear rows are counted in a pass of their own because the notice about the limit
        // has to precede the first row.
        for (std::int32_t r = first; r <= last; ++r)
            if (reportRowNonlinear(state, rows, r)) ++nonlinear;
        if (limit != -1 && limit < nonlinear) {
            put(state, " *** Display limited to first " + std::to_string(limit) +
                           " nonlinear rows ***");
            put(state, "");
        }
    } else {
        put(state, " MODEL:");
        FIXVARWARN(pool, state);
        std::int32_t mode = TITLE_STATEMENT;
        SHOWTITLE(pool, state, &state->CUROUTPUT, &mode);
    }
    std::int32_t shown = 0;
    for (std::int32_t r = first; r <= last; ++r) {
        std::int32_t step = r;
        KSBUPDT(&step);
        if (nonlinearOnly) {
            if (!reportRowNonlinear(state, rows, r)) continue;
            // The count rises before the test, so a limit of 2 prints two rows and stops on
            // reaching the third.
            if (++shown > limit && limit != -1) break;
        }
        if (const std::int32_t st = printReportRow(pool, state, rows, r)) rowFailure(st);
        WINDOZ();
    }
    if (nonlinearOnly) return;

    // Each writer prints its last partial line before returning, so statements from different
    // writers never share a line.
    semicontinuous(state, rows, acc);
    sets(pool, state, rows, acc);
    integersAndBounds(state, rows, acc);
    priorities(pool, state, rows, acc);
    acc.print();
    put(state, " END");
    put(state, "");
}

}  // namespace

void formulationReport(std::int32_t* pool, KSMTYPE* state, std::int32_t flags,
                       std::int32_t limit) {
    const bool post = state->HOSTKIND == 13 || state->HOSTKIND == 14;
    if (post) {
        std::int32_t total = std::max(reportRowCount(state) - state->POSDCOUNT, 0);
        KSBPOST(state, &total, " Building formulation report ...");
    }
    try {
        // Declared inside the try block so that its text object is already freed when a handler
        // prints the message.
        Accumulator acc(state);
        report(pool, state, flags, limit, acc);
    } catch (const ReportError& e) {
        message(pool, state, e.number);
    } catch (const std::bad_alloc&) {
        message(pool, state, 0);
    } catch (...) {
        message(pool, state, 0);
    }
    // Reached after a failure as well, so each KSBPOST is matched by a KSBREMV.
    if (post) KSBREMV();
    PRINTB();
}

extern "C" {

void FORMREPORT(std::int32_t* pool, KSMTYPE* state, const std::int32_t* flags) {
    formulationReport(pool, state, *flags, -1);
}

void FIXVARWARN(std::int32_t*, KSMTYPE* state) {
    // Nothing is written unless GENBASE is above 0; the pool is not needed.
    if (state->GENBASE <= 0) return;
    for (const std::string_view line : kFixedWarning) put(state, line);
}

}  // extern "C"
