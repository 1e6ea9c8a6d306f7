/*
 * Explains an infeasible or unbounded model by listing the rows, bounds or variables that cause
 * it. DODEBUG enters debugModel, which generates the model, solves it when it has no solve status
 * yet, and goes on only for an infeasible or unbounded result. The library's search fills a Found,
 * and a Report prints it as plain text or in a form that pastes into a model. The run borrows
 * shared fields of KSMTYPE, such as OUTLEVEL, SUBOUT, SOLVECLASS and SOLSTATUS, so the order of
 * saving, searching, reporting and restoring matters.
 */
#include "engine/solver/model_debugger.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compiler/model_generator.h"
#include "engine/core/accessors.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/solver_param_settings.h"
#include "engine/datalinks/model_text_writer.h"
#include "engine/messages/errmsh.h"
#include "engine/messages/message_format.h"
#include "engine/reports/row_listing.h"
#include "engine/solver/solve_model.h"
#include "engine/solver/solve_info.h"
#include "engine/solver/solve_session.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/solver_environment.h"
#include "engine/solver/solver_parameters.h"

namespace {

constexpr std::int32_t ERR_NO_MEMORY = 0;
constexpr std::int32_t ERR_NO_MODEL = 5;
constexpr std::int32_t ERR_INSTRUCTION = 85;
constexpr std::int32_t ERR_UNDEFINED = 88;
constexpr std::int32_t ERR_HIDDEN = 111;
constexpr std::int32_t ERR_NOT_DEBUGGABLE = 123;
constexpr std::int32_t ERR_INDEX_MEMORY = 175;
constexpr std::int32_t ERR_LIBRARY = 191;
constexpr std::int32_t ERR_INCOMPLETE = 233;
constexpr std::int32_t ERR_FEASIBLE = 263;
constexpr std::int32_t ERR_TOO_DEEP = 327;
constexpr std::int32_t ERR_STOCHASTIC = 354;

constexpr std::int32_t ACT_GENERATE = 2;
constexpr std::int32_t CLASS_DEBUGGER = 5;

// Library codes of a search that stopped early but left a set.
constexpr std::int32_t ZS_ITERATION_LIMIT = 2016, ZS_TIME_LIMIT = 2017, ZS_INTERRUPTED = 2023;
// Bound types of the infeasible set.
constexpr std::int32_t BOUND_LOWER = -1, BOUND_FIXED = 0, BOUND_UPPER = 1, BOUND_INTEGER = 2;

constexpr std::int32_t kNameRoom = 800;

void message(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

void putLine(KSMTYPE* state, std::string_view text) {
    PUTLINE(state, &state->CUROUTPUT, text.data(), static_cast<std::int32_t>(text.size()));
}

std::size_t sz(std::int32_t n) { return static_cast<std::size_t>(std::max(n, 0)); }

bool partial(std::int32_t rc) {
    return rc == ZS_ITERATION_LIMIT || rc == ZS_TIME_LIMIT || rc == ZS_INTERRUPTED;
}

bool is(const KSMTYPE* state, SolveStatus s) { return state->SOLSTATUS == statusCode(s); }

// A fresh generation leaves UNKNOWN: not solved yet.
bool hasSolveStatus(const KSMTYPE* state) {
    // Relies on the order of the status codes: those from Optimal up to, but not including,
    // Unknown count as solved. A status in this range makes debugModel skip its own solve.
    return state->SOLSTATUS >= statusCode(SolveStatus::Optimal) &&
           state->SOLSTATUS < statusCode(SolveStatus::Unknown);
}

bool feasibleStatus(const KSMTYPE* state) {
    return is(state, SolveStatus::Optimal) || is(state, SolveStatus::BasicOpt) ||
           is(state, SolveStatus::Feasible) || is(state, SolveStatus::NearOpt) ||
           is(state, SolveStatus::LocalOpt);
}

// What the library found; indexes 0-based, sufficient members first.
struct Found {
    std::int32_t code = 0;
    // These counts split the vectors: with sufRows 1 and necRows 3, rows[0] is sufficient and
    // rows[1] to rows[3] are necessary. cols and types share one index and are split by the bound
    // counts in the same way. The vectors are sized for the worst case, so their size() says
    // nothing about the set.
    std::int32_t sufRows = 0, necRows = 0, sufBounds = 0, necBounds = 0;
    std::vector<std::int32_t> rows, cols, types;
    std::int32_t sufVars = 0, necVars = 0;
    std::vector<std::int32_t> vars;

    bool infeasibleSet() const { return sufRows + necRows + sufBounds + necBounds > 0; }
    bool unboundedSet() const { return sufVars + necVars > 0; }
};

std::int32_t findInfeasibleSet(KSMTYPE* state, std::int32_t columns, std::int32_t rows,
                               Found& f) {
    const std::int32_t level = state->OPTIONCOPIES.DBGLVL;
    f.rows.assign(sz(rows) + 1, 0);
    // A column has at most two bounds and an integrality requirement.
    f.cols.assign(3 * sz(columns) + 1, 0);
    f.types.assign(f.cols.size(), 0);
    f.code = GETIISDATA(&state->ZSMODELHANDLE, &f.sufRows, &f.necRows, f.rows.data(), &f.sufBounds,
                        &f.necBounds, f.cols.data(), f.types.data(), &level);
    // An early stop is not a failure: its code stays in f.code, the counts stand and 0 is
    // returned, so that debugModel can show what was found and say that it is incomplete. For
    // other codes the counts are cleared, so that no leftover count passes for a set.
    if (f.code != 0 && !partial(f.code)) {
        f.sufRows = f.necRows = f.sufBounds = f.necBounds = 0;
        return recordLibraryFailure(state, f.code, "ZSfindIIS");
    }
    return 0;
}

std::int32_t findUnboundedSet(KSMTYPE* state, std::int32_t columns, Found& f) {
    const std::int32_t level = state->OPTIONCOPIES.DBGLVL;
    f.vars.assign(sz(columns) + 1, 0);
    f.code = GETIUSDATA(&state->ZSMODELHANDLE, &f.sufVars, &f.necVars, f.vars.data(), &level);
    // Early stops pass as in findInfeasibleSet. f.code is overwritten by this search, so after
    // both have run it tells of this one.
    if (f.code != 0 && !partial(f.code)) {
        f.sufVars = f.necVars = 0;
        return recordLibraryFailure(state, f.code, "ZSfindIUS");
    }
    return 0;
}

// Texts of the report; the commented forms paste into a model as comments.
struct Texts {
    bool commented;
    std::string_view pick(std::string_view plain, std::string_view comment) const {
        return commented ? comment : plain;
    }
};

// Writes one section: heading, members, and the note that says what the members mean.
// In the commented form the note follows the heading, so that heading and note make one
// comment and the members after them stay model text.
template <typename Members>
std::int32_t section(KSMTYPE* state, const Texts& t, std::string_view plainHeading,
                     std::string_view commentHeading,
                     std::initializer_list<std::pair<std::string_view, std::string_view>> note,
                     Members&& members) {
    putLine(state, "");
    putLine(state, t.pick(plainHeading, commentHeading));
    // The commented heading opens with ! and has no semicolon; the last note line brings it and so
    // closes the comment before the members. The second form of a note must therefore end in a
    // semicolon.
    if (t.commented)
        for (const auto& [plain, comment] : note) putLine(state, comment);
    // A nonzero status from the members ends the section at once, in the plain form without the
    // closing note, and goes back as the number of the message to show.
    if (const std::int32_t st = members()) return st;
    if (!t.commented)
        for (const auto& [plain, comment] : note) putLine(state, plain);
    return 0;
}

// The name of loaded column j as a valid model name.
std::string columnName(std::int32_t* pool, KSMTYPE* state, std::int32_t j) {
    const std::int32_t v = columnVariable(pool, state, j);
    std::string name = v >= 1 ? msgfmt::variableName(pool, state, v, kNameRoom) : std::string();
    // A column without a variable or a name gets C and its 1-based number, so column 0 becomes C1.
    // Other names are rewritten by MAKEVALIDNAME in the string's own buffer, which is then set to
    // the new length.
    if (name.empty()) return "C" + std::to_string(j + 1);
    const std::int32_t length = static_cast<std::int32_t>(name.size());
    std::int32_t newLength = 0, unchanged = 0;
    const std::int32_t prefix = -1;
    MAKEVALIDNAME(name.data(), &length, &newLength, &prefix, &unchanged);
    name.resize(sz(newLength));
    return name;
}

std::string number(double x) {
    char buffer[FMT_BUFLEN + 1];
    const std::int32_t n = FMTG16(&x, buffer);
    return std::string(buffer, sz(n));
}

// The error of a row-lister status.
std::int32_t listingError(std::int32_t status) {
    switch (status) {
        case 2: return ERR_LIBRARY;
        case 4: return ERR_INSTRUCTION;
        case 5: return ERR_TOO_DEEP;
        default: return ERR_NO_MEMORY;
    }
}

class Report {
public:
    Report(std::int32_t* pool, KSMTYPE* state, std::int32_t columns)
        : pool_(pool), state_(state), columns_(columns) {
        // Level 0 selects the commented form. debugModel puts OUTLEVEL back before it builds the
        // report, so this sees the user's level and not the one raised for a session.
        texts_.commented = state->OPTIONCOPIES.OUTLEVEL == 0;
    }

    // 0, or the message that ended the listing.
    std::int32_t infeasible(const Found& f) {
        // With integer or binary columns the note on necessary rows also names the integrality
        // requirements, as dropping those could remove the infeasibility while all the rows stay.
        const bool integer = state_->INTVARCOUNT > 0 || state_->BINVARCOUNT > 0;
        putLine(state_, "");
        putLine(state_, texts_.pick(" Constraints and bounds that cause an infeasibility:",
                                    " !Constraints and bounds that cause an infeasibility:;"));
        // Builds the listing that section calls after the heading. from and count are copied but f
        // is held by reference, so the result must not outlive this call. The necessary rows start
        // at index sufRows.
        const auto rows = [&](std::int32_t from, std::int32_t count) {
            return [=, this, &f] { return listRows(f, from, count); };
        };
        std::int32_t st = 0;
        if (f.sufRows > 0)
            st = section(state_, texts_, " Sufficient Rows:", " !Sufficient Rows:",
                         {{" (Dropping any sufficient row will make the model feasible.)",
                           " (Dropping any sufficient row will make the model feasible.);"}},
                         rows(0, f.sufRows));
        if (st == 0 && f.necRows > 0) {
            if (integer)
                st = section(
                    state_, texts_, " Necessary Rows:", " !Necessary Rows:",
                    {{" (If none of the necessary and sufficient rows, or integrality",
                      " (If none of the necessary and sufficient rows, or integrality"},
                     {"  requirements are dropped, then the model remains infeasible.)",
                      "  requirements are dropped, then the model remains infeasible.);"}},
                    rows(f.sufRows, f.necRows));
            else
                st = section(state_, texts_, " Necessary Rows:", " !Necessary Rows:",
                             {{" (If none of the necessary and sufficient rows are dropped,",
                               " (If none of the necessary and sufficient rows are dropped,"},
                              {"  then the model remains infeasible.)",
                               "  then the model remains infeasible.);"}},
                             rows(f.sufRows, f.necRows));
        }
        if (st != 0) return st;
        // Bounds and column types are read once, and only if some bound is to be listed;
        // listBounds depends on these arrays. A failure here ends the report after the row
        // sections have been written.
        if (f.sufBounds + f.necBounds > 0 && (st = readBounds()) != 0) return st;
        const auto bounds = [&](std::int32_t from, std::int32_t count) {
            // Listing bounds has no failure to report, so this gives 0 and the results of the two
            // bound sections are not tested.
            return [=, this, &f] {
                listBounds(f, from, count);
                return 0;
            };
        };
        if (f.sufBounds > 0)
            section(state_, texts_, " Sufficient Variable Bounds:", " !Sufficient Variable Bounds:",
                    {{" (Dropping any sufficient bound will make the model feasible.)",
                      " (Dropping any sufficient bound will make the model feasible.);"}},
                    bounds(0, f.sufBounds));
        if (f.necBounds > 0)
            section(state_, texts_, " Necessary Variable Bounds:", " !Necessary Variable Bounds:",
                    {{" (If none of the necessary and sufficient bounds are dropped,",
                      " (If none of the necessary and sufficient bounds are dropped,"},
                     {"  then the model remains infeasible.)",
                      "  then the model remains infeasible.);"}},
                    bounds(f.sufBounds, f.necBounds));
        return 0;
    }

    // Returns nothing, unlike infeasible(), because its members are plain column names and their
    // listing always gives 0.
    void unbounded(const Found& f) {
        putLine(state_, "");
        putLine(state_, texts_.pick(" Variables that cause unboundedness:",
                                    " !Variables that cause unboundedness:;"));
        const auto vars = [&](std::int32_t from, std::int32_t count) {
            return [=, this, &f] {
                for (std::int32_t k = from; k < from + count; ++k)
                    putLine(state_, " " + columnName(pool_, state_, f.vars[sz(k)]));
                return 0;
            };
        };
        if (f.sufVars > 0)
            section(state_, texts_, " Sufficient Variables:", " !Sufficient Variables:",
                    {{"(Dropping any sufficient variable will make the model bounded.)",
                      " (Dropping any sufficient variable will make the model bounded.);"}},
                    vars(0, f.sufVars));
        if (f.necVars > 0)
            section(state_, texts_, " Necessary Variables:", " !Necessary Variables:",
                    {{" (If none of the necessary and sufficient variables are dropped,",
                      " (If none of the necessary and sufficient variables are dropped,"},
                     {"  then the model remains unbounded.)",
                      "  then the model remains unbounded.);"}},
                    vars(f.sufVars, f.necVars));
    }

private:
    std::int32_t listRows(const Found& f, std::int32_t from, std::int32_t count) {
        for (std::int32_t k = from; k < from + count; ++k) {
            const std::int32_t lib = f.rows[sz(k)];
            if (lib < state_->SCDUMMYROW) continue;  // the loader's placeholder row
            // Library rows are 0-based, and the first constraint is report row 2. Without a
            // placeholder, library row 0 becomes 2 and row 3 becomes 5; with one, library row 0
            // was skipped above and row 1 becomes 2.
            const std::int32_t r = lib + 2 - state_->SCDUMMYROW;
            if (const std::int32_t st = printReportRow(pool_, state_, rows_, r))
                return listingError(st);
        }
        return 0;
    }

    std::int32_t readBounds() {
        const std::int64_t* model = &state_->ZSMODELHANDLE;
        lower_.assign(sz(columns_) + 1, 0.0);
        upper_.assign(sz(columns_) + 1, 0.0);
        types_.assign(sz(columns_) + 1, 'C');
        if (const std::int32_t rc = ZSGETLPDATA3(model, lower_.data(), upper_.data())) {
            recordLibraryFailure(state_, rc, "ZSgetLPData");
            return ERR_LIBRARY;
        }
        if (const std::int32_t rc = ZSGETVARTYPE(model, types_.data())) {
            recordLibraryFailure(state_, rc, "ZSgetVarType");
            return ERR_LIBRARY;
        }
        return 0;
    }

    void listBounds(const Found& f, std::int32_t from, std::int32_t count) {
        for (std::int32_t k = from; k < from + count; ++k) {
            const std::int32_t j = f.cols[sz(k)];
            if (j < 0 || j >= columns_) continue;
            const std::string name = columnName(pool_, state_, j);
            // The lines are model text closed by a semicolon, so they can be pasted back: an upper
            // bound of 40 on X prints as X <= 40;. A fixed column shows its lower bound, which
            // equals the upper one. Types other than these four print nothing.
            switch (f.types[sz(k)]) {
                case BOUND_LOWER: putLine(state_, " " + name + " >= " + number(lower_[sz(j)]) + ";"); break;
                case BOUND_UPPER: putLine(state_, " " + name + " <= " + number(upper_[sz(j)]) + ";"); break;
                case BOUND_FIXED: putLine(state_, " " + name + " = " + number(lower_[sz(j)]) + ";"); break;
                case BOUND_INTEGER:
                    // A general integer is not a binary: its requirement reads as such.
                    putLine(state_, (types_[sz(j)] == 'I' ? " @GIN( " : " @BIN( ") + name + ");");
                    break;
                default: break;
            }
        }
    }

    std::int32_t* pool_;
    KSMTYPE* state_;
    std::int32_t columns_;
    Texts texts_{};
    LoadedModelRows rows_;
    std::vector<double> lower_, upper_;
    std::vector<char> types_;
};

// The generation step; false when it failed.
bool generate(std::int32_t* pool, KSMTYPE* state, bool session, std::int32_t nsub,
              std::int32_t* subs) {
    // Gives the calls a valid address when no submodels are listed: the list is then &none with a
    // count of 0, and subs is not touched, so it may be null.
    std::int32_t none = 0;
    std::int32_t count = std::max(nsub, 0);
    std::int32_t* list = count > 0 ? subs : &none;
    // Inside a running session (a calc section) the listed submodels are generated in
    // place, as its own solve statement does.
    if (state->SOLVEDEPTH > 0) return MODELGEN(pool, state, &count, list) != 0;
    std::int32_t action = ACT_GENERATE, zero = 0, option = 0, flags = session ? 1 : 0;
    std::int32_t length = 1;
    return SOLVER(pool, state, &action, &zero, &none, &zero, &option, " ", &length, &flags) != 0;
}

// Works in phases: checks, generation and solve, status checks, search, report, restore. Until the
// callback is set, a failure shows its message and returns with nothing of the search to undo.
// From the setting of SOLVECLASS to the end there is no return statement; a new one there would
// first have to restore the class, the status, the status bar and the STATUPD state.
void debugModel(std::int32_t* pool, KSMTYPE* state, bool session, std::int32_t nsub,
                std::int32_t* subs) {
    if (state->NUMLINES <= 0) {
        message(pool, state, ERR_NO_MODEL);
        return;
    }
    // The report lists generated rows: a hidden model would show its formulation.
    if (state->MODELHIDDEN > 0) {
        message(pool, state, ERR_HIDDEN);
        return;
    }
    OptionCopies& o = state->OPTIONCOPIES;
    const std::int32_t level = o.OUTLEVEL;
    // Raises level 0 to 1 for the generation and the solve only; a higher level is kept, so 2
    // stays 2.
    if (session) o.OUTLEVEL = std::max(level, 1);
    // The structural analysis would fix variables and substitute them into the rows: an
    // infeasibility would show as a generation error, and the rows that fixed them would
    // be missing from the set. The debugger works on the rows as the user wrote them;
    // only when they are nonlinear (the set is searched in linear models) is the
    // substituted form tried. The next solve generates again with the user's setting.
    struct Restore {
        // Bound to SUBOUT, with the value it had before the line below sets it to 0. The
        // destructor writes that value back at every return and when an exception passes through.
        std::int32_t& field;
        std::int32_t value;
        ~Restore() { field = value; }
    } substitution{o.SUBOUT, o.SUBOUT};
    o.SUBOUT = 0;
    bool generated = generate(pool, state, session, nsub, subs);
    // A second try makes sense only if the user had substitution switched on; otherwise it would
    // repeat the same generation.
    if (generated && state->NLPMODEL != 0 && substitution.value > 0) {
        o.SUBOUT = substitution.value;
        generated = generate(pool, state, session, nsub, subs);
    }
    if (generated && state->ZSMODELHANDLE != 0 && !hasSolveStatus(state) &&
        (state->NUMROWS > 0 || state->NUMVARS > 0)) {
        SOLVEIT(pool, state);
        if (state->INTERRUPTSTATUS > 0) {
            // The solve has said which interrupt it was.
            o.OUTLEVEL = level;
            return;
        }
    }
    o.OUTLEVEL = level;
    if (!generated || state->ZSMODELHANDLE == 0) {
        message(pool, state, ERR_UNDEFINED);
        return;
    }
    if (state->NUMROWS <= 0 && state->NUMVARS <= 0) {
        message(pool, state, ERR_NOT_DEBUGGABLE);
        return;
    }
    const bool infeasible = is(state, SolveStatus::Infeasible) || is(state, SolveStatus::LocalInfeas);
    const bool unbounded = is(state, SolveStatus::Unbounded);
    // Infeasible or unbounded, not told which: the search says which.
    const bool either = is(state, SolveStatus::InfOrUnb);
    // Only these three outcomes go on to a search. The five feasible statuses get ERR_FEASIBLE;
    // anything else, such as Unknown, gets ERR_NOT_DEBUGGABLE.
    if (!infeasible && !unbounded && !either) {
        message(pool, state, feasibleStatus(state) ? ERR_FEASIBLE : ERR_NOT_DEBUGGABLE);
        return;
    }
    if (state->STOCSTAGES > 0) {
        message(pool, state, ERR_STOCHASTIC);
        return;
    }

    const std::int64_t* model = &state->ZSMODELHANDLE;
    std::int32_t columns = 0, rows = 0, rest[8] = {};
    if (const std::int32_t rc = ZSGETDIMENSIONS(model, &columns, &rows, &rest[0], &rest[1],
                                                &rest[2], &rest[3], &rest[4], &rest[5], &rest[6],
                                                &rest[7])) {
        recordLibraryFailure(state, rc, "ZSgetDimensions");
        message(pool, state, ERR_LIBRARY);
        return;
    }
    const std::int32_t savedClass = state->SOLVECLASS;
    const std::int32_t savedStatus = state->SOLSTATUS;
    Found found;
    std::int32_t failure = 0;
    try {
        // Reserves rows and cols at the sizes findInfeasibleSet assigns later, so that a shortage
        // shows here, before the callback, SOLVECLASS or the status bar has been touched and would
        // need restoring.
        found.rows.reserve(sz(rows) + 1);
        found.cols.reserve(3 * sz(columns) + 1);
    } catch (const std::bad_alloc&) {
        message(pool, state, ERR_INDEX_MEMORY);
        return;
    }
    if (const std::int32_t rc = ZSSETCALLBACK(model, SOLVECALLBACK, state)) {
        recordLibraryFailure(state, rc, "ZSsetCallback");
        message(pool, state, ERR_LIBRARY);
        return;
    }
    state->SOLVECLASS = CLASS_DEBUGGER;
    std::int32_t none = 0;
    KSBPOST(state, &none, " Debugging ...");
    // STATUPD gets the value 0 here and 1 after the report. The two calls form a pair under the
    // same condition, so a change to one belongs in the other.
    if (!session) {
        std::int32_t code = 0, value = 0;
        STATUPD(&state->ENVSLOT, &code, &value);
    }
    SETSOLVERPARAMS(state);
    READAPIPARFILE(pool, state);
    std::int32_t noLimits = 1;
    SETSOLVERLIMITS(state, &noLimits);

    // A status that is plainly infeasible or unbounded runs one search. InfOrUnb runs the
    // infeasible search first and goes on to the unbounded one only if the first completed with
    // code 0 and found nothing; after an early stop an empty set proves nothing.
    if (infeasible || either) failure = findInfeasibleSet(state, columns, rows, found);
    if (failure == 0 && (unbounded || (either && !found.infeasibleSet() && found.code == 0)))
        failure = findUnboundedSet(state, columns, found);

    // The search's progress reports passed through the status; the model's is unchanged.
    state->SOLSTATUS = savedStatus;
    KSBREMV();
    if (failure != 0) {
        message(pool, state, ERR_LIBRARY);
    } else {
        // Shown before the listing, so that a partial set is read as one. An early stop that left
        // no set at all ends with this message alone.
        if (partial(found.code)) message(pool, state, ERR_INCOMPLETE);
        Report report(pool, state, columns);
        if (found.infeasibleSet()) {
            if (const std::int32_t st = report.infeasible(found)) message(pool, state, st);
        } else if (found.unboundedSet()) {
            report.unbounded(found);
        } else if (!partial(found.code)) {
            // The solver's status and the search disagree: the search solved it.
            message(pool, state, either ? ERR_NOT_DEBUGGABLE : ERR_FEASIBLE);
        }
    }
    state->SOLVECLASS = savedClass;
    if (!session) {
        std::int32_t code = 0, value = 1;
        STATUPD(&state->ENVSLOT, &code, &value);
    }
    // Inside a running session the interrupt state is left as it is, so that the enclosing run can
    // still see it.
    if (state->SOLVEDEPTH == 0) RESETINTERRUPT(state);
    PRINTB();
}

}  // namespace

extern "C" void DODEBUG(std::int32_t* pool, KSMTYPE* state, const std::int32_t* mode,
                        const std::int32_t* nsub, std::int32_t* subs) {
    try {
        // Only the lowest bit of mode counts: 1 and 3 mean a session, 0 and 2 do not. A null nsub
        // stands for an empty submodel list.
        debugModel(pool, state, (*mode & 1) != 0, nsub != nullptr ? *nsub : 0, subs);
    } catch (const std::bad_alloc&) {
        message(pool, state, ERR_INDEX_MEMORY);
    }
}

extern "C" std::int32_t MAPAPIROW(std::int32_t* pool, KSMTYPE* state, const std::int32_t* row) {
    // Without a row order there is nothing to map by and the answer is -1, so a caller has to test
    // for it before using the result as a row.
    if (state->ROWORDER <= 0) return -1;
    return ENGROWINDEX(pool, state, row);
}

extern "C" std::int32_t MAPAPICOL(std::int32_t* pool, KSMTYPE* state,
                                  const std::int32_t* column) {
    // The same lookup that columnName uses, given the 0-based library column; columnName takes a
    // result below 1 as no variable.
    return columnVariable(pool, state, *column);
}
