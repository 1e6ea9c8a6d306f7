/*
 * Writes the linear model held by the solver library as model text in vector form, with sets for
 * columns, rows and nonzeros and a few loops over them. Writer::run refuses models it cannot
 * express before it prints anything, then prints the data sections and finally the formulas that
 * use them. Columns and rows must be listed before the nonzeros, because those refer to the
 * identifiers made for the first two. Every line goes straight to the current output, so a failure
 * half way leaves the part already written.
 */
#include "engine/solver/vector_model.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/accessors.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/generate/solver_names.h"
#include "engine/messages/errmsh.h"
#include "engine/solver/session_commands.h"
#include "engine/solver/solver_call_layer.h"

namespace {

constexpr std::int32_t ERR_NO_MEMORY = 0;
constexpr std::int32_t ERR_LIBRARY = 191;

// Turns an engine integer into a container index or size; a negative one becomes 0 instead of a
// huge unsigned number.
std::size_t at(std::int32_t i) { return static_cast<std::size_t>(std::max(i, 0)); }

// One line with the blank in front, trailing blanks cut.
void put(KSMTYPE* state, std::string_view text) {
    // An empty text ends as an empty line, because the leading blank is cut as well.
    std::string line = " ";
    line += text;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    PUTLINE(state, &state->CUROUTPUT, line.data(), static_cast<std::int32_t>(line.size()));
}

std::string number(double v) {
    char buffer[FMT_BUFLEN + 1] = {};
    const std::int32_t n = FMTG16(&v, buffer);
    return std::string(buffer, at(n));
}

// A bound or right-hand side at the library's infinity is written as that infinity, which
// reads back as no bound, not as a number too large for the model text.
std::string limit(double v) {
    if (v >= 1e30) return "1E30";
    if (v <= -1e30) return "-1E30";
    return number(v);
}

// Removes the status-bar progress on every exit.
class Progress {
public:
    // The bar exists only under two kinds of host. `posted_` remembers whether it was put up, so
    // that step and the destructor do nothing elsewhere.
    Progress(KSMTYPE* state, std::int32_t total)
        : posted_(state->HOSTKIND == 13 || state->HOSTKIND == 14) {
        if (!posted_) return;
        static constexpr char text[37] = " Generating vectorized equivalent...";
        KSBPOST(state, &total, text);
    }
    ~Progress() {
        if (posted_) KSBREMV();
    }
    void step() {
        if (!posted_) return;
        std::int32_t one = 1;
        KSBUPDT(&one);
    }
    // A copy would remove the same bar a second time when destroyed.
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

private:
    bool posted_;
};

// Identifiers that stay distinct: a name whose legal form is taken already gets a number.
class UniqueNames {
public:
    // "X 1" and "X1" both reduce to X1, so the second becomes X1_2. The numbered form is recorded
    // too, and a later name that is itself "X1_2" then gets X1_2_2.
    std::string add(std::string_view name) {
        std::string id = legalIdentifier(name);
        // A name made up only of blanks and closing parentheses leaves nothing, but the set still
        // needs an identifier.
        if (id.empty()) id = "_";
        if (taken_.insert(id).second) return id;
        for (std::int32_t k = 2;; ++k) {
            std::string alt = id + "_" + std::to_string(k);
            if (taken_.insert(alt).second) return alt;
        }
    }

private:
    std::unordered_set<std::string> taken_;
};

class Writer {
public:
    Writer(std::int32_t* pool, KSMTYPE* state) : pool_(pool), state_(state) {}

    bool run() {
        const std::int64_t* model = &state_->ZSMODELHANDLE;
        // Without a library model the result is false and no message is shown; the same holds for
        // the empty and the nonlinear models below.
        if (state_->ZSMODELHANDLE == 0) return false;
        std::int32_t nz = 0, d[7] = {};
        if (!call(ZSGETDIMENSIONS(model, &nv_, &nc_, &nz, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
                                  &d[6]),
                  "ZSgetDimensions"))
            return false;
        if (nv_ == 0 && nc_ == 0) return false;
        // Quadratic and nonlinear parts have no place in the linear form.
        if (d[1] != 0 || d[2] != 0 || d[3] != 0) return false;
        // One step for each column listed, one for each row and one for each column of nonzeros;
        // the three listing methods together must make exactly that many.
        Progress progress(state_, 2 * nv_ + nc_);

        put(state_, "");
        put(state_, "MODEL:");
        title();
        put(state_, "");
        for (const char* line : {" SETS:", "    COL: OBJ, SLB, SUB, TYPEC, X;", "    ROW: RHS, TYPER;",
                                 "    NONZ( ROW, COL): COEF;", " ENDSETS", "", " DATA:",
                                 "    COL, OBJ, SLB, SUB, TYPEC ="})
            put(state_, line);
        std::int32_t mode = 0, st = 0;
        // Has to come before the listings, since `name` asks the library for each column and row
        // name.
        LOADNAMES(pool_, state_, &mode, &st);
        if (st == 1) {
            message(ERR_NO_MEMORY);
            return false;
        }
        if (st == 2) {
            recordLibraryFailure(state_, state_->ERRINT1, "ZSloadNames");
            message(ERR_LIBRARY);
            return false;
        }
        // The order matters: `columns` fills colIds_, the sense and the constant of the objective,
        // `rows` fills rowIds_, and `nonzeros` needs both lists of identifiers.
        if (!columns(progress) || !rows(progress) || !nonzeros(progress, nz)) return false;
        put(state_, "    ;");
        put(state_, " ENDDATA");
        put(state_, "");
        // Sense 1 minimizes and -1 maximizes; with any other value no objective is written. A
        // negative constant is written with its own minus sign, so -3 gives " - 3" and not " +
        // -3".
        if (sense_ == 1 || sense_ == -1) {
            std::string objective = sense_ == 1 ? " MIN" : " MAX";
            objective += " = @SUM( COL( J): OBJ( J) * X( J))";
            // A constant of the objective keeps the objective's value right.
            if (objconst_ != 0)
                objective += (objconst_ < 0 ? " - " : " + ") + number(objconst_ < 0 ? -objconst_ : objconst_);
            put(state_, objective + ";");
            put(state_, "");
        }
        // The three families split the rows by the TYPER codes that `rows` writes: 1 for <=, 0 for
        // = and -1 for >=. A change to those codes must be made in both places.
        family(" @FOR( ROW( I) | TYPER( I) #GT# 0:", "    @SUM( NONZ( I, J): COEF( I, J) * X( J)) <= RHS( I)");
        family(" @FOR( ROW( I) | TYPER( I) #EQ# 0:", "    @SUM( NONZ( I, J): COEF( I, J) * X( J)) = RHS( I)");
        family(" @FOR( ROW( I) | TYPER( I) #LT# 0:", "    @SUM( NONZ( I, J): COEF( I, J) * X( J)) >= RHS( I)");
        // Codes 1 and 2, binary and integer, are below 3 and become integer variables. What holds
        // a binary one to its range is its pair of bounds in the @BND loop that follows.
        family(" @FOR( COL( J) | TYPEC( J) #LT# 3:", "    @GIN( X( J))");
        put(state_, " @FOR( COL( J):");
        put(state_, "    @BND( SLB( J), X( J), SUB( J))");
        put(state_, " );");
        put(state_, "");
        put(state_, "END");
        PRINTB();
        return true;
    }

private:
    void message(std::int32_t n) { ERRMSH(pool_, state_, &n); }

    // Passes every library result through one place: 0 goes on, anything else is recorded with the
    // routine's name and reported. The caller then only has to return false.
    bool call(std::int32_t rc, std::string_view routine) {
        if (rc == 0) return true;
        recordLibraryFailure(state_, rc, routine);
        message(ERR_LIBRARY);
        return false;
    }

    void title() {
        // The extra zero character ends the text even if the title fills the whole length.
        std::vector<char> buffer(at(KSM_TEXTLEN) + 1, '\0');
        GETTITLE(pool_, state_, buffer.data());
        std::string t(buffer.data());
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (!t.empty()) put(state_, "TITLE " + t + ";");
    }

    void family(const char* head, const char* body) {
        put(state_, head);
        put(state_, body);
        put(state_, " );");
        put(state_, "");
    }

    bool name(bool column, std::int32_t index, std::string& out) {
        // One character more than the longest name, and the length is searched only up to the cap,
        // so a name of full length without an end mark is still read correctly.
        char buffer[ZSNAMECAP + 1] = {};
        const std::int64_t* model = &state_->ZSMODELHANDLE;
        const std::int32_t rc = column ? ZSGETVARIABLENAMEJ(model, &index, buffer)
                                       : ZSGETCONSTRAINTNAMEI(model, &index, buffer);
        if (!call(rc, column ? "ZSgetVariableNameJ" : "ZSgetConstraintNameI")) return false;
        out.assign(buffer, ::strnlen(buffer, ZSNAMECAP));
        return true;
    }

    bool columns(Progress& progress) {
        const std::int64_t* model = &state_->ZSMODELHANDLE;
        // The spare element keeps the pointers handed to the library valid even when there are no
        // columns.
        std::vector<double> cost(at(nv_) + 1), lower(at(nv_) + 1), upper(at(nv_) + 1);
        std::vector<char> type(at(nv_) + 1, 'C');
        if (!call(ZSGETLPDATA2(model, &sense_, &objconst_, cost.data()), "ZSgetLPData") ||
            !call(ZSGETLPDATA3(model, lower.data(), upper.data()), "ZSgetLPData") ||
            !call(ZSGETVARTYPE2(model, type.data()), "ZSgetVarType"))
            return false;
        colIds_.resize(at(nv_));
        for (std::int32_t j = 0; j < nv_; ++j) {
            std::string n;
            if (!name(true, j, n)) return false;
            colIds_[at(j)] = colNames_.add(n);
            const char t = type[at(j)];
            const std::string code = t == 'C' ? "3" : t == 'B' ? "1" : t == 'I' ? "2" : std::string(1, t);
            put(state_, "       " + colIds_[at(j)] + ", " + number(cost[at(j)]) + ", " +
                            limit(lower[at(j)]) + ", " + limit(upper[at(j)]) + ", " + code);
            progress.step();
        }
        put(state_, "    ;");
        put(state_, "");
        return true;
    }

    bool rows(Progress& progress) {
        const std::int64_t* model = &state_->ZSMODELHANDLE;
        std::vector<double> rhs(at(nc_) + 1);
        std::vector<char> type(at(nc_) + 1, 'E');
        if (!call(ZSGETLPDATA4(model, rhs.data()), "ZSgetLPData") ||
            !call(ZSGETLPDATA(model, type.data()), "ZSgetLPData"))
            return false;
        put(state_, "    ROW, RHS, TYPER =");
        // Sized for all rows and left empty for those skipped below; `nonzeros` recognizes a
        // skipped row by its empty identifier.
        rowIds_.resize(at(nc_));
        for (std::int32_t i = 0; i < nc_; ++i) {
            const char t = type[at(i)];
            // Counted before the row can be skipped, so that the bar still reaches its total.
            progress.step();
            // A row of no known type limits nothing: it stays out of the sets.
            if (t != 'L' && t != 'E' && t != 'G') continue;
            std::string n;
            if (!name(false, i, n)) return false;
            rowIds_[at(i)] = rowNames_.add(n);
            put(state_, "       " + rowIds_[at(i)] + ", " + limit(rhs[at(i)]) + ", " +
                            (t == 'L' ? "1" : t == 'E' ? "0" : "-1"));
        }
        put(state_, "    ;");
        put(state_, "");
        return true;
    }

    bool nonzeros(Progress& progress, std::int32_t nz) {
        // One more start than there are columns: the entries of column j run from start[j] up to,
        // but not including, start[j + 1]. Starts 0, 2, 3 give column 0 the entries 0 and 1, and
        // column 1 the entry 2.
        std::vector<std::int32_t> start(at(nv_) + 1), rowIndex(at(nz) + 1);
        std::vector<double> values(at(nz) + 1);
        if (!call(ZSGETLPDATA6(&state_->ZSMODELHANDLE, start.data(), values.data(), rowIndex.data()),
                  "ZSgetLPData"))
            return false;
        put(state_, "    NONZ, COEF =");
        for (std::int32_t j = 0; j < nv_; ++j) {
            for (std::int32_t k = start[at(j)]; k < start[at(j) + 1] && k < nz; ++k) {
                const std::int32_t i = rowIndex[at(k)];
                // Coefficients of rows kept out of the ROW set are dropped as well; otherwise the
                // data would name a member that does not exist.
                if (i < 0 || i >= nc_ || rowIds_[at(i)].empty()) continue;
                put(state_, "       " + rowIds_[at(i)] + ", " + colIds_[at(j)] + ", " +
                                number(values[at(k)]));
            }
            progress.step();
        }
        return true;
    }

    std::int32_t* pool_;
    KSMTYPE* state_;
    std::int32_t nv_ = 0, nc_ = 0, sense_ = 0;
    double objconst_ = 0;
    UniqueNames colNames_, rowNames_;
    std::vector<std::string> colIds_, rowIds_;
};

}  // namespace

// Blanks and closing parentheses are dropped, and other characters that are not letters or digits
// become underscores: "x(1,2)" turns into x_1_2. A leading digit gets an underscore in front, as
// in _1st. Different names can give the same result, which is why UniqueNames sits on top.
std::string legalIdentifier(std::string_view name) {
    std::string id;
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name.front()))) id = "_";
    for (const char c : name) {
        // The cast to unsigned char below is needed because isalnum is undefined for negative
        // values, which a plain char may hold.
        if (c == ' ' || c == ')') continue;
        id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return id;
}

// Returns -1 when the whole model was written and 0 otherwise. Running out of memory is caught
// here so that no exception crosses the C interface; by then the unwinding has already removed the
// progress bar.
extern "C" std::int32_t GENVECTORMODEL(std::int32_t* pool, KSMTYPE* state) {
    try {
        Writer writer(pool, state);
        return writer.run() ? -1 : 0;
    } catch (const std::bad_alloc&) {
        std::int32_t n = ERR_NO_MEMORY;
        ERRMSH(pool, state, &n);
        return 0;
    }
}
