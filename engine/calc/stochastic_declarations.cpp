// Stochastic declarations of model sections: stages, sample sizes, distributions, outcome
// tables, correlations and chance-constrained sets, recorded in the stochastic store.
#include "engine/calc/stochastic_declarations.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/calc/executor.h"
#include "engine/calc/function_rules.h"
#include "engine/calc/set_services.h"
#include "engine/compiler/instruction_code.h"
#include "engine/core/accessors.h"
#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"
#include "engine/core/set_tables.h"
#include "engine/core/symbol_tables.h"
#include "engine/generate/analyser_support.h"
#include "engine/messages/message_format.h"

namespace {

// Indexed by distribution code, from 0 to SPDIST_LAST. The counts must agree with the argument
// positions that parameterOk tests: code 4 has 3 parameters, for example, so its case handles k =
// 1, 2 and 3.
constexpr std::array<std::int32_t, SPDIST_LAST + 1> kParamCounts = {
    0, 2, 2, 2, 3, 2, 1, 1, 1, 2, 1, 3, 1, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 3, 1};

template <class T>
T* at(std::int32_t* pool, const KSMTYPE* state, std::int32_t h) {
    // Handles start at 1, so zero or a negative handle means the block does not exist and gives
    // null.
    return h > 0 ? blockPtr<T>(pool, state, h) : nullptr;
}

// Grows block h (int32 or double) to hold n entries, keeping its contents.
bool grow(std::int32_t* pool, KSMTYPE* state, std::int32_t type, std::int32_t& h,
          std::int32_t n) {
    // BLKSIZE counts int32 words and a double takes two of them, so 10 doubles need 20 words. The
    // product is formed in 64 bits so that a large n cannot overflow before the comparison.
    const std::int64_t words = std::int64_t{n} * (type == BT_DOUBLE ? 2 : 1);
    // A block that is already large enough is left alone, so calling this before every write costs
    // little and does not shrink anything.
    if (settab::holds(state, h) && words <= state->BLKSIZE[h]) return true;
    std::int32_t t = type, size = std::max(n, 1), st = 0;
    SETBLK(&t, &size, pool, state, &h, &st);
    return st == 0;
}

}  // namespace

// Returns the address of the first parameter word of distribution d, which holds its code. The
// result is null when d has no start entry or when the start lies outside the parameter block.
const double* spDistParams(std::int32_t* pool, const KSMTYPE* state, std::int32_t d) {
    const std::int32_t start = settab::word(pool, state, state->SPDISTSTART, d);
    // The start is 1-based and counts doubles, while BLKSIZE counts int32 words: start 5 ends at
    // word 10, so a block of 9 words is refused.
    if (!settab::holds(state, state->SPPARAMS) || start < 1 || 2 * std::int64_t{start} > state->BLKSIZE[state->SPPARAMS])
        return nullptr;
    return blockPtr<double>(pool, state, state->SPPARAMS) + (start - 1);
}

// Finds the set whose attribute range contains attribute a, fills slots with the variable slots of
// that attribute in member order, and returns the set index, or 0 when no set owns a.
std::int32_t spAttributeSlots(std::int32_t* pool, const KSMTYPE* state, std::int32_t a,
                              std::vector<std::int32_t>& slots) {
    slots.clear();
    for (std::int32_t q = 1; q <= state->NUMSETS; ++q) {
        const std::int32_t first = settab::get(pool, state, &KSMTYPE::SETATTRSTART, q);
        const std::int32_t step = settab::attributes(pool, state, q);
        // A set owns the consecutive attributes first to first + step - 1; a start below 1 means
        // it has none.
        if (first < 1 || a < first || a >= first + step) continue;
        // Variables are interleaved by member: with base 10, 3 attributes and a the second of
        // them, members 0 and 1 give slots 11 and 14. Without a base the set is still returned,
        // but slots stays empty, so callers that need variables must test both.
        const std::int32_t base = settab::get(pool, state, &KSMTYPE::SETVARBASE, q);
        const std::int32_t members = settab::count(pool, state, q);
        if (base > 0)
            for (std::int32_t m = 0; m < members; ++m) slots.push_back(base + (a - first) + m * step);
        return q;
    }
    return 0;
}

// Maps the members of a two-position set to row-major cell numbers, with the first position as
// row. An empty result means that the set is not a complete table.
std::vector<std::int32_t> spTableCells(std::int32_t* pool, const KSMTYPE* state, std::int32_t q) {
    std::vector<std::int32_t> cells;
    if (settab::positions(pool, state, q) != 2) return cells;
    const std::int32_t rows = settab::count(pool, state, settab::positionSet(pool, state, q, 1));
    const std::int32_t cols = settab::count(pool, state, settab::positionSet(pool, state, q, 2));
    const std::int32_t members = settab::count(pool, state, q);
    // The member count must equal the full product. Together with the duplicate test below, this
    // proves that no pair is missing.
    if (rows < 1 || cols < 1 || members != rows * cols) return cells;
    // A negative kind is taken as already being in row-major order, so member m is cell m and no
    // tuples are read.
    if (settab::get(pool, state, &KSMTYPE::SETKIND, q) < 0) {
        for (std::int32_t m = 0; m < members; ++m) cells.push_back(m);
        return cells;
    }
    // A listed set names its pairs in any order; each must come once.
    const std::int32_t tuples = settab::get(pool, state, &KSMTYPE::SETTUPLEBLK, q);
    std::vector<char> seen(static_cast<std::size_t>(members), 0);
    for (std::int32_t m = 0; m < members; ++m) {
        // Tuples are stored as consecutive pairs of 1-based positions, so member 0 uses words 1
        // and 2, and member 1 words 3 and 4.
        const std::int32_t r = settab::word(pool, state, tuples, 2 * std::int64_t{m} + 1);
        const std::int32_t c = settab::word(pool, state, tuples, 2 * std::int64_t{m} + 2);
        if (r < 1 || r > rows || c < 1 || c > cols) return {};
        // With 3 columns, the pair (2, 1) becomes cell (2 - 1) * 3 + 0 = 3.
        const std::int32_t cell = (r - 1) * cols + (c - 1);
        if (seen[static_cast<std::size_t>(cell)] != 0) return {};
        seen[static_cast<std::size_t>(cell)] = 1;
        cells.push_back(cell);
    }
    return cells;
}

// Rebuilds the table behind distribution d and live entry l from the current variable values: the
// random variables, one probability per scenario, and the outcomes in scenario-by-variable order.
// On false, out may be partly filled and must not be used.
bool spTableOutcomes(std::int32_t* pool, const KSMTYPE* state, std::int32_t d, std::int32_t l,
                     SpTableOutcomes& out) {
    out = {};
    const double* e = spDistParams(pool, state, d);
    const std::int32_t ls = settab::word(pool, state, state->SPLIVESTART, l);
    if (e == nullptr || static_cast<std::int32_t>(e[0]) != SPDIST_TABLE || ls < 1 ||
        state->VARVALUES < 1)
        return false;
    const double* value = blockPtr<double>(pool, state, state->VARVALUES);
    // The second binding word tells the two forms apart by its sign, as written by
    // distributionTable: a negated slot for a single random variable, or a positive attribute
    // index for a whole set of them.
    const std::int32_t second = settab::word(pool, state, state->SPBINDS, std::int64_t{ls} + 1);
    if (second < 0)
        out.randoms.push_back(-second);
    else if (spAttributeSlots(pool, state, second, out.randoms) == 0)
        return false;
    std::vector<std::int32_t> outcomes, probs;
    if (spAttributeSlots(pool, state, static_cast<std::int32_t>(e[1]), outcomes) == 0) return false;
    const std::size_t n = out.randoms.size();
    // The outcomes must divide evenly among the random variables: 8 outcomes for 2 variables make
    // 4 scenarios, while 7 are refused.
    if (n == 0 || outcomes.empty() || outcomes.size() % n != 0) return false;
    const std::size_t m = outcomes.size() / n;
    // A zero in this word means that no probability attribute was given; the scenarios then share
    // the weight equally, so 4 scenarios get 0.25 each.
    if (e[2] > 0) {
        if (spAttributeSlots(pool, state, static_cast<std::int32_t>(e[2]), probs) == 0 || probs.size() != m)
            return false;
    }
    // A slot outside the variable range reads as 0 instead of reaching past the value array.
    auto valueAt = [&](std::int32_t v) { return v >= 1 && v <= state->VARCOUNT ? value[v - 1] : 0.0; };
    for (std::size_t s = 0; s < m; ++s)
        out.probs.push_back(probs.empty() ? 1.0 / static_cast<double>(m) : valueAt(probs[s]));
    out.values.assign(outcomes.size(), 0.0);
    // With one random variable the outcomes are already in scenario order, so no cell mapping is
    // needed.
    if (second < 0) {
        for (std::size_t k = 0; k < outcomes.size(); ++k) out.values[k] = valueAt(outcomes[k]);
        return true;
    }
    // The inner call is made for its return value, the index of the outcome set; it refills
    // outcomes with the same slots.
    const std::vector<std::int32_t> cells = spTableCells(pool, state, static_cast<std::int32_t>(
        spAttributeSlots(pool, state, static_cast<std::int32_t>(e[1]), outcomes)));
    if (cells.size() != outcomes.size()) return false;
    // Outcome k belongs to member k, which may be listed in any order. Placing it by cell puts
    // scenario s and variable j at s * n + j, the order that the random variables have in out.
    for (std::size_t k = 0; k < outcomes.size(); ++k)
        out.values[static_cast<std::size_t>(cells[k])] = valueAt(outcomes[k]);
    return true;
}

std::int32_t spDistParamCount(std::int32_t code) {
    // Codes outside the table report 0 parameters, so an unknown code never indexes past the
    // array.
    return code >= 0 && code <= SPDIST_LAST ? kParamCounts[static_cast<std::size_t>(code)] : 0;
}

extern "C" void SETSTAGES(std::int32_t* pool, KSMTYPE* state, std::int32_t* stage,
                          std::int32_t* status) {
    *status = 0;
    // Status 2 reports a negative stage and status 1 a failed allocation; 0 is success.
    if (*stage < 0) {
        *status = 2;
        return;
    }
    // GENSTATE holds the highest stage declared so far and is negative until the first
    // declaration. The old value is kept because the code below needs to know both where the new
    // stages begin and whether this is the first call.
    const std::int32_t before = state->GENSTATE;
    if (*stage > before) {
        // Stages count from 0, so the highest stage s needs s + 1 entries.
        if (!grow(pool, state, BT_INT, state->SPSAMPSIZES, *stage + 1)) {
            *status = 1;
            return;
        }
        std::int32_t* sizes = at<std::int32_t>(pool, state, state->SPSAMPSIZES);
        // Only the entries of newly added stages are marked -1, for no size given, so earlier
        // sizes survive. Going from stage 1 to 3 sets entries 2 and 3 and leaves 0 and 1.
        for (std::int32_t s = std::max(before, -1) + 2; s <= *stage + 1; ++s) sizes[s - 1] = -1;
        state->GENSTATE = *stage;
    }
    // The variable and row arrays are set up on the first call only; running the rest again would
    // wipe the stages already assigned.
    if (before >= 0) return;
    std::int32_t n = std::max(state->VARCOUNT, 1), st = 0;
    ALLOCVARBLKS(pool, state, &n, &st);
    if (st == 0 && state->ROWCAP > 0) {
        std::int32_t r = state->ROWCAP;
        ALLOCROWBLKS(pool, state, &r, &st);
    }
    if (st != 0) {
        *status = 1;
        return;
    }
    std::int32_t* vs = at<std::int32_t>(pool, state, state->VARSTAGE);
    std::int32_t* vb = at<std::int32_t>(pool, state, state->VARSTAGEAUX);
    std::int32_t* vk = at<std::int32_t>(pool, state, state->VARSTAGEKNOWN);
    // Every variable starts without a stage and without a live distribution. The zero in
    // VARSTAGEAUX matters, as any other value there means that the variable is already bound.
    for (std::int32_t v = 0; v < n; ++v) {
        if (vs) vs[v] = SP_NOSTAGE;
        if (vb) vb[v] = 0;
        if (vk) vk[v] = 0;
    }
    if (state->ROWCAP > 0) {
        std::int32_t* rs = at<std::int32_t>(pool, state, state->ROWSTAGE);
        std::int32_t* rc = at<std::int32_t>(pool, state, state->ROWSTAGESET);
        for (std::int32_t r = 0; r < state->ROWCAP; ++r) {
            if (rs) rs[r] = SP_NOSTAGE;
            if (rc) rc[r] = 0;
        }
    }
}

namespace calc {

namespace {

// Error numbers of the stochastic declarations.
constexpr std::int32_t E_STAGEUSE = 80, E_STAGE = 81, E_ASSIGNED = 82, E_DIST = 83,
                       E_NAMELEN = 84, E_NAMEUSED = 85, E_PARAM = 86, E_OUTCUSE = 87,
                       E_NOTABLE = 88, E_OUTCOUNT = 89, E_RNDVUSE = 90, E_RNDVCOUNT = 91,
                       E_NOTRANDOM = 92, E_BOUND = 93, E_INSTUSE = 94, E_SAMPUSE = 95,
                       E_CORR = 96, E_CORRMIX = 102, E_TABLEUSE = 103, E_CCPUSE = 111,
                       E_CCPUSED = 112, E_CCPUNKNOWN = 113, E_LABELLEN = 35;

// The number of the current pass over the model, read afresh from the call arguments.
std::int32_t ipass(const ExecContext& ctx) { return *ctx.args.option; }

// Decides whether a declaration takes effect now. It runs only where NAILRW equals the pass number
// minus one; elsewhere the statement is ended without effect. After false the statement is already
// failed or ended, so the caller must simply return.
bool applies(ExecContext& ctx) {
    if (ctx.calcMode) {
        ctx.fail(XERR_NOTCALC);
        return false;
    }
    if (ctx.NAILRW != ipass(ctx) - 1) {
        ctx.endStatement(false);
        return false;
    }
    return true;
}

bool endsHere(const ExecContext& ctx) {
    // Line marks take two words and say nothing about the statement, so they are stepped over.
    // What follows must be the end of the row or of the code, which shows that the call stands
    // alone and is not part of a larger expression.
    std::int32_t p = ctx.ip + 1;
    while (p + 1 <= *ctx.args.last && ctx.word(p) == OP_LINEMARK) p += 2;
    return p > *ctx.args.last || ctx.word(p) == OP_ENDROW;
}

// Finds the lowest stack entry with a positive tag, which the callers pass on to raise before they
// use any argument; 0 means there is none.
std::int32_t taggedEntry(const ExecContext& ctx) {
    for (std::int32_t i = 1; i <= ctx.sp; ++i)
        if (ctx.tag[i] > 0) return i;
    return 0;
}

// The magnitude limit keeps a later lround and cast within int32. A NaN fails the first comparison
// and is therefore refused.
bool whole(double v) { return std::fabs(v) <= 2147483640.0 && std::fabs(v - std::trunc(v)) <= 1e-6; }

// A number after COMBINEKINDS, or a variable whose value is already known.
bool valueOf(ExecContext& ctx, std::int32_t i, double& v) {
    if (ctx.kind[i] == KIND_VARREF) {
        const std::int32_t slot = std::abs(ctx.index[i]);
        // A status below 4 means that the value is not available yet, so the argument is refused
        // instead of being read as a number.
        if (ctx.variableStatus(slot) < 4) return false;
        v = ctx.variableValue(slot);
        return true;
    }
    // COMBINEKINDS works on local copies, so the stack entry keeps its own kind and index.
    std::int32_t n = 1, k = ctx.kind[i], idx = ctx.index[i];
    COMBINEKINDS(ctx.pool, ctx.state, &k, &idx, &n);
    if (k != KIND_NUMBER) return false;
    v = ctx.val[i];
    return true;
}

// Returns an address inside the pool, or null when the block does not exist. Growing a block may
// move it, so the code here fetches such pointers again after a call that can grow one.
std::int32_t* ints(ExecContext& ctx, std::int32_t h) { return at<std::int32_t>(ctx.pool, ctx.state, h); }
double* reals(ExecContext& ctx, std::int32_t h) { return at<double>(ctx.pool, ctx.state, h); }

bool growBlock(ExecContext& ctx, std::int32_t type, std::int32_t& h, std::int32_t n) {
    const bool ok = grow(ctx.pool, ctx.state, type, h, n);
    // Runs whether or not the growth worked, since the context must match the pool before failure
    // is reported or work goes on.
    ctx.rebase();
    if (!ok) ctx.fail(XERR_MEMORY);
    return ok;
}

// Raises the highest stage to at least the given one and creates the stage arrays on first use.
// Callers refuse negative stages beforehand, so a nonzero status here is reported as lack of
// memory.
bool stages(ExecContext& ctx, std::int32_t stage) {
    std::int32_t s = stage, st = 0;
    SETSTAGES(ctx.pool, ctx.state, &s, &st);
    ctx.rebase();
    if (st != 0) ctx.fail(XERR_MEMORY);
    return st == 0;
}

void failWithValue(ExecContext& ctx, std::int32_t n, double v) {
    // The value goes into the message record before fail is called, so that it is in place when
    // the error is raised.
    ctx.args.record->REALS[0] = v;
    ctx.fail(n);
}

void failWithName(ExecContext& ctx, std::int32_t n, const std::string& name) {
    // The text field has a fixed width without a terminator, so it is blanked first and a longer
    // name is cut to fit.
    std::memset(ctx.args.record->TEXT, ' ', KSM_TEXTLEN);
    std::memcpy(ctx.args.record->TEXT, name.data(), std::min<std::size_t>(name.size(), KSM_TEXTLEN));
    ctx.fail(n);
}

std::string upperName(std::string_view text) {
    // Everything from the first null character on is dropped; without one, find returns npos and
    // the whole text is kept.
    std::string s(text.substr(0, text.find('\0')));
    // The cast to unsigned char is required, because toupper is undefined for negative char
    // values.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Looks the name up among all symbol kinds and returns the kind found, 0 if the name is free, with
// its index in that kind's table. Declarations use the zero to keep a new name distinct from every
// symbol, not just those of their own kind.
std::int32_t findName(ExecContext& ctx, const std::string& name, std::int32_t& index) {
    char buf[NAMEWIDTH + 1] = {};
    std::memcpy(buf, name.data(), std::min<std::size_t>(name.size(), NAMEWIDTH));
    std::int32_t kind = 0;
    index = 0;
    FINDNAME(ctx.pool, ctx.state, buf, &kind, &index);
    return kind;
}

// A new entry of symbol kind `kind`; 0 when the run ended.
std::int32_t insertName(ExecContext& ctx, std::int32_t kind, const std::string& name) {
    char buf[NAMEWIDTH + 1] = {};
    std::memcpy(buf, name.data(), std::min<std::size_t>(name.size(), NAMEWIDTH));
    SYMTAB& t = ctx.state->SYMTABS[kind];
    std::int32_t len = static_cast<std::int32_t>(std::min<std::size_t>(name.size(), NAMEWIDTH)), st = 0;
    HASHINSERT(ctx.pool, ctx.state, &t.NAMEBLK, &t.COUNT, &t.NAMECAP, buf, &len, &t.HASHBLK, &t.HSIZE, &st);
    ctx.rebase();
    if (st != 0) {
        ctx.fail(XERR_MEMORY);
        return 0;
    }
    // A new entry goes to the end of its table, so the count after the insertion is its 1-based
    // index.
    return t.COUNT;
}

// Room for `needed` more words of the parameter array; its start index (1-based).
std::int32_t reserveParams(ExecContext& ctx, std::int32_t needed) {
    KSMTYPE* s = ctx.state;
    // Keeps 32 words spare beyond the request and at least doubles the array when it grows. With
    // capacity 256, 222 used and 3 needed, the 34 free words fall short of 35, so the capacity
    // becomes max(512, 481) = 512.
    if (s->SPPARAMCAP - s->SPPARAMUSED < needed + 32) {
        const std::int32_t cap = std::max(2 * s->SPPARAMCAP, s->SPPARAMUSED + needed + 256);
        if (!growBlock(ctx, BT_DOUBLE, s->SPPARAMS, cap)) return 0;
        s->SPPARAMCAP = cap;
    }
    // Nothing is claimed yet: SPPARAMUSED moves only when newDistribution has succeeded in all its
    // steps.
    return s->SPPARAMUSED + 1;
}

// Works like reserveParams for the int32 binding words, but without a spare margin. From an empty
// array, a request for 2 words gives a capacity of 2 * 2 + 64 = 68.
std::int32_t reserveBinds(ExecContext& ctx, std::int32_t needed) {
    KSMTYPE* s = ctx.state;
    if (s->SPBINDCAP - s->SPBINDUSED < needed) {
        const std::int32_t cap = std::max(2 * s->SPBINDCAP, 2 * (s->SPBINDUSED + needed) + 64);
        if (!growBlock(ctx, BT_INT, s->SPBINDS, cap)) return 0;
        s->SPBINDCAP = cap;
    }
    return s->SPBINDUSED + 1;
}

// A new distribution entry of `words` parameter words; its kind-8 index, 0 on failure.
std::int32_t newDistribution(ExecContext& ctx, const std::string& name, std::int32_t words) {
    const std::int32_t start = reserveParams(ctx, words);
    if (start == 0) return 0;
    const std::int32_t d = insertName(ctx, SYMKIND_SPDIST, name);
    if (d == 0) return 0;
    // The extra 16 entries save a growth for the next few distributions.
    if (!growBlock(ctx, BT_INT, ctx.state->SPDISTSTART, d + 16)) return 0;
    ints(ctx, ctx.state->SPDISTSTART)[d - 1] = start;
    // The words are claimed last, so a failure in an earlier step leaves the used count as it was.
    ctx.state->SPPARAMUSED += words;
    return d;
}

// A new live distribution with its binding words; its kind-9 index, 0 on failure.
std::int32_t newLive(ExecContext& ctx, const std::string& name, std::int32_t dist,
                     std::int32_t slots, std::int32_t second) {
    // The entry is the distribution index, the second word, and then one word per slot. The second
    // word is a count of bound variables for outcome tables, and a negated variable slot or an
    // attribute index for the other forms.
    const std::int32_t words = 2 + slots;
    const std::int32_t start = reserveBinds(ctx, words);
    if (start == 0) return 0;
    const std::int32_t l = insertName(ctx, SYMKIND_SPLIVE, name);
    if (l == 0) return 0;
    if (!growBlock(ctx, BT_INT, ctx.state->SPLIVESTART, l + 16)) return 0;
    ints(ctx, ctx.state->SPLIVESTART)[l - 1] = start;
    std::int32_t* b = ints(ctx, ctx.state->SPBINDS);
    b[start - 1] = dist;
    b[start] = second;
    // Slots hold -1 until tableRandoms puts a variable there.
    for (std::int32_t k = 0; k < slots; ++k) b[start + 1 + k] = -1;
    ctx.state->SPBINDUSED += words;
    return l;
}

// Before the first stage declaration the array does not exist, and every variable reads as having
// no stage.
std::int32_t varStage(ExecContext& ctx, std::int32_t v) {
    const std::int32_t* s = ints(ctx, ctx.state->VARSTAGE);
    return s != nullptr ? s[v - 1] : SP_NOSTAGE;
}

// @SPSTGVAR and @SPSTGRNDV.
void stageVariable(ExecContext& ctx, bool random) {
    if (const std::int32_t t = taggedEntry(ctx)) return ctx.raise(t);
    if (ctx.sp != 2) return ctx.fail(E_STAGEUSE);
    ctx.combineKinds(1, 1);
    if (ctx.kind[1] != KIND_NUMBER || ctx.kind[2] != KIND_VARREF || !endsHere(ctx))
        return ctx.fail(E_STAGEUSE);
    const double stage = ctx.val[1];
    // A random variable in stage 0 makes a chance-constrained program; without a chance
    // set the model's checks refuse it.
    if (!whole(stage) || stage < -1e-6) return ctx.fail(E_STAGE);
    const auto g = static_cast<std::int32_t>(std::lround(stage));
    // Must come before VARSTAGE is written, as the first declaration is what creates that array.
    if (!stages(ctx, g)) return;
    const std::int32_t v = std::abs(ctx.index[2]);
    if (v < 1 || v > ctx.state->VARCOUNT) return ctx.fail(E_STAGEUSE);
    // A variable gets its stage once; a second declaration is an error even when it names the same
    // stage.
    if (varStage(ctx, v) != SP_NOSTAGE) return ctx.fail(E_ASSIGNED);
    // Random variables store -(g + 1) so that stage 0 can also be told from a decision variable:
    // random stage 0 becomes -1 and random stage 2 becomes -3, while ordinary variables keep 0 and
    // 2. The checks for a random variable rely on this sign.
    ints(ctx, ctx.state->VARSTAGE)[v - 1] = random ? -(g + 1) : g;
    if (std::int32_t* known = ints(ctx, ctx.state->VARSTAGEKNOWN)) known[v - 1] = 1;
    ctx.endStatement(false);
}

// @SPSAMPSIZE(STAGE, SIZE).
void sampleSize(ExecContext& ctx) {
    if (const std::int32_t t = taggedEntry(ctx)) return ctx.raise(t);
    if (ctx.sp != 2) return ctx.fail(E_SAMPUSE);
    ctx.combineKinds(1, 1);
    ctx.combineKinds(2, 1);
    if (ctx.kind[1] != KIND_NUMBER || ctx.kind[2] != KIND_NUMBER || !endsHere(ctx))
        return ctx.fail(E_SAMPUSE);
    // Sizes belong to stages from 1 up; stage 0 is refused.
    if (!whole(ctx.val[1]) || ctx.val[1] < 1 - 1e-6) return ctx.fail(E_STAGE);
    const auto g = static_cast<std::int32_t>(std::lround(ctx.val[1]));
    // Declares the stage if it is new, which also makes sure that the size array has an entry with
    // index g.
    if (!stages(ctx, g)) return;
    if (!whole(ctx.val[2]) || ctx.val[2] < 1 - 1e-6) return ctx.fail(E_SAMPUSE);
    ints(ctx, ctx.state->SPSAMPSIZES)[g] = static_cast<std::int32_t>(std::lround(ctx.val[2]));
    ctx.state->SPSAMPFLAG = -1;
    ctx.endStatement(false);
}

// The checks of one parameter of distribution `code` at argument position k (1-based).
bool parameterOk(std::int32_t code, std::int32_t k, const double* p) {
    const double x = p[k - 1];
    // The caller fills p with all the parameters before the first check, so a case may compare x
    // with p[0] or p[1].
    switch (code) {
    case 2: return k == 1 || x >= 0;
    case 3: return k == 1 || p[0] <= x;
    // The parameters are lower bound, upper bound and a point between them: (1, 5, 3) passes,
    // while (1, 5, 6) fails at k = 3.
    case 4: return k == 1 || (k == 2 ? p[0] <= x : (p[0] <= x && x <= p[1]));
    case 5: return k == 1 ? whole(x) && x >= 0 : x >= 0 && x <= 1;
    case 6: case 7: case 8: case 12: return x > 0;
    case 9: case 15: case 17: case 22: case 24: return x > 0;
    case 10: return x >= 0 && x <= 1;
    case 11:
        // The first parameter limits the other two: (50, 10, 5) passes and (50, 60, 5) fails at k
        // = 2.
        return whole(x) && x >= 0 && (k == 1 || p[0] >= x);
    case 13: return k == 1 ? x >= 0 : x >= 0 && x <= 1;
    case 14: return x > 0 && x < 1;
    case 16: case 18: case 19: case 20: case 21: return k == 1 || x > 0;
    // These codes never pass here, so a parametric statement cannot create them.
    case 23: case 25: return false;
    case 26: return k == 1 ? whole(x) && x >= 0 : x > 0;
    case 27: return x >= 0.2 && x <= 2;
    default: return false;
    }
}

std::int32_t distributionCode(std::int32_t op) {
    if (op == OP_SPDSTNRM) return 2;
    if (op == OP_SPDSTBTBN) return 26;
    if (op == OP_SPDSTSMST) return 27;
    // The instruction codes fall as the distribution codes rise, so -40 gives -35 + 40 + 3 = 8.
    // The three tested above do not follow that sequence.
    return OP_SPDSTUNIF - op + 3;  // -35 .. -57: codes 3 .. 25
}

// A parametric distribution statement: the parameters, then the random variable.
void parametric(ExecContext& ctx, std::int32_t op) {
    if (const std::int32_t t = taggedEntry(ctx)) return ctx.raise(t);
    const std::int32_t code = distributionCode(op);
    const std::int32_t n = spDistParamCount(code);
    // The random variable lies on top of the stack with exactly n parameters below it.
    if (ctx.sp - 1 != n || ctx.kind[ctx.sp] != KIND_VARREF) return ctx.fail(E_DIST);
    const std::int32_t v = std::abs(ctx.index[ctx.sp]);
    // VARSTAGE is tested first because the arrays read here and below exist only after a stage
    // declaration. A stage of 0 or more marks a variable that is not random.
    if (ctx.state->VARSTAGE <= 0 || v < 1 || v > ctx.state->VARCOUNT || varStage(ctx, v) >= 0)
        return ctx.fail(E_NOTRANDOM);
    // A variable can follow one live distribution only; a nonzero entry is the index of the one it
    // already has.
    if (ints(ctx, ctx.state->VARSTAGEAUX)[v - 1] != 0) return ctx.fail(E_BOUND);
    std::array<double, 3> p{};
    for (std::int32_t k = 1; k <= n; ++k) {
        ctx.combineKinds(k, 1);
        if (ctx.kind[k] != KIND_NUMBER) return ctx.fail(E_DIST);
        p[static_cast<std::size_t>(k - 1)] = ctx.val[k];
    }
    for (std::int32_t k = 1; k <= n; ++k)
        if (!parameterOk(code, k, p.data())) return failWithValue(ctx, E_PARAM, p[static_cast<std::size_t>(k - 1)]);
    // Parametric statements give no name, so one is made from the counts: with 4 distributions and
    // 6 live entries, the new ones are called 5 and 5_7.
    const std::string name = std::to_string(ctx.state->SYMTABS[SYMKIND_SPDIST].COUNT + 1);
    const std::int32_t d = newDistribution(ctx, name, 1 + n);
    if (d == 0) return;
    // Fetched after newDistribution, which may have moved the parameter block.
    double* a = reals(ctx, ctx.state->SPPARAMS);
    const std::int32_t start = ints(ctx, ctx.state->SPDISTSTART)[d - 1];
    // The start is 1-based, so the code goes to start - 1 and the parameters follow directly, the
    // layout that spDistParams hands out.
    a[start - 1] = code;
    for (std::int32_t k = 0; k < n; ++k) a[start + k] = p[static_cast<std::size_t>(k)];
    const std::string live = name + "_" + std::to_string(ctx.state->SYMTABS[SYMKIND_SPLIVE].COUNT + 1);
    // There are no slots here: the single variable is kept, negated, in the second binding word.
    const std::int32_t l = newLive(ctx, live, d, 0, -v);
    if (l == 0) return;
    // Completes the link in the other direction, from the variable to its live entry, which is
    // also what blocks a second binding.
    ints(ctx, ctx.state->VARSTAGEAUX)[v - 1] = l;
    ctx.endStatement(false);
}

// The name of string entry 1, checked for length; empty when the run ended.
bool nameArg(ExecContext& ctx, std::int32_t i, std::string& name) {
    // Names are compared in upper case. A name of exactly NAMEWIDTH characters is accepted; a
    // longer one fails with E_NAMELEN and gives false.
    name = upperName(ctx.stringAt(i));
    if (name.size() > NAMEWIDTH) {
        ctx.fail(E_NAMELEN);
        return false;
    }
    return true;
}

// Gives the parameter words of an existing distribution. The pointer holds only until the
// parameter array grows, and d must be a valid index, since it is not checked.
double* tableEntry(ExecContext& ctx, std::int32_t d) {
    const std::int32_t start = ints(ctx, ctx.state->SPDISTSTART)[d - 1];
    return reals(ctx, ctx.state->SPPARAMS) + (start - 1);
}

// @SPTABLESHAPE('NAME', M, N).
void tableShape(ExecContext& ctx) {
    if (const std::int32_t t = taggedEntry(ctx)) return ctx.raise(t);
    if (ctx.sp != 3 || !ctx.isString(1)) return ctx.fail(E_DIST);
    double m = 0, n = 0;
    if (!valueOf(ctx, 2, m) || !valueOf(ctx, 3, n)) return ctx.fail(E_DIST);
    std::string name;
    if (!nameArg(ctx, 1, name)) return;
    std::int32_t idx = 0;
    if (findName(ctx, name, idx) != 0) return failWithName(ctx, E_NAMEUSED, name);
    if (!whole(m) || m < 1) return failWithValue(ctx, E_PARAM, m);
    if (!whole(n) || n < 1) return failWithValue(ctx, E_PARAM, n);
    const auto M = static_cast<std::int32_t>(std::lround(m)), N = static_cast<std::int32_t>(std::lround(n));
    // Four header words are followed by M rows of one probability and N outcomes: 3 scenarios of 2
    // variables need 3 * 3 + 4 = 13 words.
    const std::int32_t d = newDistribution(ctx, name, M * (N + 1) + 4);
    if (d == 0) return;
    double* e = tableEntry(ctx, d);
    e[0] = SPDIST_OUTCOMES;
    e[1] = N;
    e[2] = M;
    // Counts the table numbers entered so far; tableOutcomes continues from here.
    e[3] = 0;
    ctx.endStatement(false);
}

// @SPTABLEOUTC('NAME', PROB, X1, ..., XN), rows continued across statements.
void tableOutcomes(ExecContext& ctx) {
    if (const std::int32_t t = taggedEntry(ctx)) return ctx.raise(t);
    if (ctx.sp < 2 || !ctx.isString(1)) return ctx.fail(E_OUTCUSE);
    // All values are read before the table is touched, so an argument that is not known yet
    // changes nothing.
    std::vector<double> v(static_cast<std::size_t>(ctx.sp - 1));
    for (std::int32_t i = 2; i <= ctx.sp; ++i)
        if (!valueOf(ctx, i, v[static_cast<std::size_t>(i - 2)])) return ctx.fail(E_OUTCUSE);
    std::string name;
    if (!nameArg(ctx, 1, name)) return;
    std::int32_t d = 0;
    if (findName(ctx, name, d) != SYMKIND_SPDIST) return failWithName(ctx, E_NOTABLE, name);
    double* e = tableEntry(ctx, d);
    // The same symbol kind also holds parametric and attribute-based distributions, whose words
    // have another layout.
    if (e[0] != SPDIST_OUTCOMES) return failWithName(ctx, E_NOTABLE, name);
    const auto N = static_cast<std::int32_t>(e[1]), M = static_cast<std::int32_t>(e[2]);
    auto F = static_cast<std::int32_t>(e[3]);
    // The whole statement is refused when its numbers would run past the last row, before any of
    // them is stored.
    if (F + ctx.sp - 1 > M * (N + 1)) return failWithName(ctx, E_OUTCOUNT, name);
    for (double x : v) {
        // The first number of a row is its probability. With N = 2 these are positions 0, 3 and 6,
        // counted over all statements, so a row may be split between calls.
        if (F % (N + 1) == 0 && !(x >= -1e-6 && x <= 1 + 1e-6)) return failWithValue(ctx, E_PARAM, x);
        e[4 + F] = x;
        ++F;
    }
    // The count is stored only when all the numbers are accepted, so a refused value does not
    // advance the table.
    e[3] = F;
    ctx.endStatement(false);
}

// @SPTABLEINST('DISTNAME', 'INSTNAME').
void tableInstance(ExecContext& ctx) {
    if (const std::int32_t t = taggedEntry(ctx)) return ctx.raise(t);
    if (ctx.sp != 2 || !ctx.isString(1) || !ctx.isString(2)) return ctx.fail(E_INSTUSE);
    std::string dist, inst;
    if (!nameArg(ctx, 1, dist) || !nameArg(ctx, 2, inst)) return;
    std::int32_t d = 0, idx = 0;
    if (findName(ctx, dist, d) != SYMKIND_SPDIST) return failWithName(ctx, E_NOTABLE, dist);
    if (findName(ctx, inst, idx) != 0) return failWithName(ctx, E_NAMEUSED, inst);
    const double* e = tableEntry(ctx, d);
    // An outcome table needs one slot per random variable. Other distributions get none, and
    // tableRandoms refuses to bind to them.
    const std::int32_t slots = e[0] == SPDIST_OUTCOMES ? static_cast<std::int32_t>(e[1]) : 0;
    // The second binding word starts at 0, the number of variables bound so far.
    if (newLive(ctx, inst, d, slots, 0) == 0) return;
    ctx.endStatement(false);
}

// @SPTABLERNDV('NAME', RV1, ..., RVN).
void tableRandoms(ExecContext& ctx) {
    if (const std::int32_t t = taggedEntry(ctx)) return ctx.raise(t);
    if (ctx.sp < 1 || !ctx.isString(1)) return ctx.fail(E_RNDVUSE);
    std::string name;
    if (!nameArg(ctx, 1, name)) return;
    std::int32_t l = 0;
    if (findName(ctx, name, l) != SYMKIND_SPLIVE) return failWithName(ctx, E_NOTABLE, name);
    const std::int32_t start = ints(ctx, ctx.state->SPLIVESTART)[l - 1];
    const std::int32_t d = ints(ctx, ctx.state->SPBINDS)[start - 1];
    const double* e = tableEntry(ctx, d);
    // Only an outcome table binds its random variables by position.
    if (e[0] != SPDIST_OUTCOMES) return ctx.fail(E_RNDVUSE);
    const auto N = static_cast<std::int32_t>(e[1]);
    // In an outcome table's entry this word is the number of variables already bound, so a further
    // statement goes on with the next position.
    std::int32_t bound = ints(ctx, ctx.state->SPBINDS)[start];
    // The statement brings sp - 1 variables for N - bound open places. With N = 3 and 2 bound, one
    // more variable fits (sp = 2) and two do not (sp = 3).
    if (N - bound + 1 < ctx.sp) return failWithName(ctx, E_RNDVCOUNT, name);
    for (std::int32_t i = 2; i <= ctx.sp; ++i) {
        if (ctx.kind[i] != KIND_VARREF) return ctx.fail(E_RNDVUSE);
        const std::int32_t v = std::abs(ctx.index[i]);
        if (ctx.state->VARSTAGE <= 0 || v < 1 || v > ctx.state->VARCOUNT || varStage(ctx, v) >= 0)
            return ctx.fail(E_NOTRANDOM);
        if (ints(ctx, ctx.state->VARSTAGEAUX)[v - 1] != 0) return ctx.fail(E_BOUND);
        // Marked at once, so a variable repeated within the same statement is caught by the test
        // above.
        ints(ctx, ctx.state->VARSTAGEAUX)[v - 1] = l;
        std::int32_t* b = ints(ctx, ctx.state->SPBINDS);
        // The order of the arguments matters: the variable at position k takes the k-th outcome
        // column of the table.
        b[start + 1 + bound] = v;
        b[start] = ++bound;
    }
    ctx.endStatement(false);
}

// Index of `name` in the table of symbol kind `kind`, 0 when absent.
std::int32_t findInKind(ExecContext& ctx, std::int32_t kind, const std::string& name) {
    SYMTAB& t = ctx.state->SYMTABS[kind];
    // Unlike findName, this searches one symbol kind only; a table without entries is answered
    // without calling the hash search.
    if (t.COUNT <= 0) return 0;
    char buf[NAMEWIDTH + 1] = {};
    std::memcpy(buf, name.data(), std::min<std::size_t>(name.size(), NAMEWIDTH));
    std::int32_t len = static_cast<std::int32_t>(std::min<std::size_t>(name.size(), NAMEWIDTH)), hit = 0;
    HASHFIND(ctx.pool, ctx.state, &t.NAMEBLK, buf, &len, &t.HASHBLK, &t.HSIZE, &hit);
    return hit > 0 ? hit : 0;
}

// Leaves out the set index, so an empty list can mean either that no set owns the attribute or
// that it has no variables.
std::vector<std::int32_t> attributeSlots(ExecContext& ctx, std::int32_t a) {
    std::vector<std::int32_t> slots;
    spAttributeSlots(ctx.pool, ctx.state, a, slots);
    return slots;
}

// @SPDISTTABLE(OUTCOMES, RANDOMS [, PROB]): outcomes given by attributes, one row of the
// outcome attribute per scenario of the table.
void distributionTable(ExecContext& ctx) {
    if (const std::int32_t t = taggedEntry(ctx)) return ctx.raise(t);
    if (ctx.sp != 2 && ctx.sp != 3) return ctx.fail(E_TABLEUSE);
    if (ctx.kind[1] != KIND_ATTRREF || (ctx.sp == 3 && ctx.kind[3] != KIND_ATTRREF))
        return ctx.fail(E_TABLEUSE);
    const std::int32_t outcomes = ctx.index[1], prob = ctx.sp == 3 ? ctx.index[3] : 0;
    std::int32_t pos = 0;
    const std::int32_t q = fnrules::attributeSet(ctx.pool, ctx.state, outcomes, pos);
    // The set has to be computed before its positions and members can be counted.
    if (q == 0 || !ctx.computeObject(q)) return ctx.fail(E_TABLEUSE);
    const std::int32_t places = settab::positions(ctx.pool, ctx.state, q);
    // Gives the set of an attribute, computed, or 0 when there is none or it cannot be computed.
    auto setOf = [&](std::int32_t a) {
        std::int32_t p = 0;
        const std::int32_t s = fnrules::attributeSet(ctx.pool, ctx.state, a, p);
        return s != 0 && ctx.computeObject(s) ? s : 0;
    };
    std::int32_t scenarioSet = q, randomSet = 0;
    std::vector<std::int32_t> randoms;
    if (places == 2) {
        // Outcomes over scenarios x random variables: every pair must be there, once.
        if (spTableCells(ctx.pool, ctx.state, q).empty() || ctx.kind[2] != KIND_ATTRREF)
            return ctx.fail(E_TABLEUSE);
        // The first position runs over the scenarios and the second over the random variables,
        // which matches the row-major cells of spTableCells.
        scenarioSet = settab::positionSet(ctx.pool, ctx.state, q, 1);
        randomSet = settab::positionSet(ctx.pool, ctx.state, q, 2);
        if (setOf(ctx.index[2]) != randomSet) return ctx.fail(E_TABLEUSE);
        randoms = attributeSlots(ctx, ctx.index[2]);
    } else if (places <= 1) {
        // A set with a single position has one outcome per scenario, so it can serve only one
        // random variable, given directly.
        if (ctx.kind[2] != KIND_VARREF) return ctx.fail(E_TABLEUSE);
        randoms.push_back(std::abs(ctx.index[2]));
    } else {
        return ctx.fail(E_TABLEUSE);
    }
    // Probabilities must be defined over the scenario set itself, so that the entry for a scenario
    // is found by its position.
    if (prob != 0 && setOf(prob) != scenarioSet) return ctx.fail(E_TABLEUSE);
    const std::int32_t scenarios = memberCount(ctx.pool, ctx.state, scenarioSet);
    if (scenarios < 1 || randoms.empty() ||
        std::int64_t{scenarios} * static_cast<std::int64_t>(randoms.size()) != memberCount(ctx.pool, ctx.state, q))
        return ctx.fail(E_TABLEUSE);
    // Elements that are not constants are refused by the model checks before the solve.
    if (prob != 0)
        for (std::int32_t v : attributeSlots(ctx, prob))
            if (const double p = ctx.variableValue(v); ctx.variableStatus(v) >= 4 && !(p >= -1e-6 && p <= 1 + 1e-6))
                return failWithValue(ctx, E_PARAM, p);
    // All the variables are checked before a distribution or live entry is created, so a refused
    // statement binds none of them.
    for (std::int32_t v : randoms) {
        if (ctx.state->VARSTAGE <= 0 || v < 1 || v > ctx.state->VARCOUNT || varStage(ctx, v) >= 0)
            return ctx.fail(E_NOTRANDOM);
        if (ints(ctx, ctx.state->VARSTAGEAUX)[v - 1] != 0) return ctx.fail(E_BOUND);
    }
    // The name comes from the attributes, such as COST_P for outcomes COST and probabilities P. A
    // second statement with the same two attributes thus finds and shares the first one's
    // distribution.
    std::string name = msgfmt::symbolName(ctx.pool, ctx.state, SYMKIND_ATTR, outcomes);
    if (prob != 0) name += "_" + msgfmt::symbolName(ctx.pool, ctx.state, SYMKIND_ATTR, prob);
    if (name.size() > NAMEWIDTH) return ctx.fail(E_TABLEUSE);
    std::int32_t d = findInKind(ctx, SYMKIND_SPDIST, name);
    if (d == 0) {
        d = newDistribution(ctx, name, 4);
        if (d == 0) return;
        double* e = tableEntry(ctx, d);
        e[0] = SPDIST_TABLE;
        e[1] = outcomes;
        e[2] = prob;
        e[3] = 0;
    }
    double* e = tableEntry(ctx, d);
    // The name may already belong to a distribution of another form, whose words must not be read
    // as a table entry.
    if (e[0] != SPDIST_TABLE) return ctx.fail(E_TABLEUSE);
    // In this form the fourth word counts the live entries made from the distribution, which gives
    // them different names: COST_P_1, then COST_P_2.
    e[3] += 1;
    const std::string live = name + "_" + std::to_string(static_cast<std::int64_t>(e[3]));
    if (live.size() > NAMEWIDTH) return ctx.fail(E_TABLEUSE);
    // The sign tells spTableOutcomes which form it has: an attribute index stays positive and a
    // single variable slot is negated.
    const std::int32_t second = places == 2 ? ctx.index[2] : -randoms.front();
    const std::int32_t l = newLive(ctx, live, d, 0, second);
    if (l == 0) return;
    for (std::int32_t v : randoms) ints(ctx, ctx.state->VARSTAGEAUX)[v - 1] = l;
    ctx.endStatement(false);
}

// @SPCORRPEARSON, @SPCORRKENDALL, @SPCORRSPEARMAN(X, Y, R).
void correlation(ExecContext& ctx, std::int32_t op) {
    if (const std::int32_t t = taggedEntry(ctx)) return ctx.raise(t);
    const std::int32_t type = op == OP_SPCORRLPEAR ? 0 : op == OP_SPCORRLKEND ? 1 : 2;
    KSMTYPE* s = ctx.state;
    // Stored as type + 1 so that 0 can mean that no correlation has been declared. The first
    // statement fixes the kind and later ones must use the same.
    if (s->SPCORRTYPE != 0 && s->SPCORRTYPE != type + 1) return ctx.fail(E_CORRMIX);
    s->SPCORRTYPE = type + 1;
    if (ctx.sp != 3) return ctx.fail(E_STAGEUSE);
    double r = 0;
    if (ctx.kind[1] != KIND_VARREF || ctx.kind[2] != KIND_VARREF || !valueOf(ctx, 3, r))
        return ctx.fail(XERR_ARGS);
    const std::int32_t x = std::abs(ctx.index[1]), y = std::abs(ctx.index[2]);
    // The range test is written as a negation so that a NaN is refused too. The record gets the
    // value and both slots for the message.
    if (!(r >= -1 && r <= 1) || x == y || x < 1 || y < 1 || x > s->VARCOUNT || y > s->VARCOUNT) {
        ctx.args.record->REALS[0] = r;
        ctx.args.record->INTS[0] = x;
        ctx.args.record->INTS[1] = y;
        return ctx.fail(E_CORR);
    }
    // Entries are triples of doubles: x, y and r. After 10 of them, 30 of the first 32 places are
    // used, the 2 left are too few, and the capacity becomes max(64, 62) = 64.
    if (s->SPCORRCAP - s->SPCORRUSED < 3) {
        const std::int32_t cap = std::max(2 * s->SPCORRCAP, s->SPCORRUSED + 32);
        if (!growBlock(ctx, BT_DOUBLE, s->SPCORR, cap)) return;
        s->SPCORRCAP = cap;
    }
    double* c = reals(ctx, s->SPCORR);
    c[s->SPCORRUSED] = x;
    c[s->SPCORRUSED + 1] = y;
    c[s->SPCORRUSED + 2] = r;
    s->SPCORRUSED += 3;
    ctx.endStatement(false);
}

// The row-record statements: the value, the row's index values, the named-row reference;
// the record goes to work array `slot` (stage rows 8, chance rows 9).
bool appendRowRecord(ExecContext& ctx, std::int32_t slot, std::int32_t value, bool twice) {
    // The stack holds the value or name in entry 1, the row's index values from entry 2, and the
    // row reference on top; hence nidx = sp - 2.
    const std::int32_t named = ctx.index[ctx.sp];
    const std::int32_t nidx = ctx.sp - 2;
    const std::int32_t reclen = 3 + nidx;
    std::int64_t* w = ctx.args.work[static_cast<std::size_t>(slot)];
    std::int32_t& used = ctx.workUsed[static_cast<std::size_t>(slot)];
    std::int32_t& cap = ctx.workCap[static_cast<std::size_t>(slot)];
    // The extra word is for the zero written after the record. Both growth formulas leave room for
    // it.
    if (used + reclen + 1 > cap) {
        const std::int32_t want = twice ? std::max(64, 2 * (used + reclen)) : 2 * reclen + 2 * used + 2;
        std::int32_t type = BT_INT, n = want, st = 0;
        ALLOCARRAY(&type, &n, w, &st);
        if (st != 0) {
            ctx.fail(XERR_MEMORY);
            return false;
        }
        cap = want;
    }
    // POKEI4P takes its position and value by address, so they are copied into locals first.
    auto put = [&](std::int32_t k, std::int32_t v) {
        std::int32_t i = k, x = v;
        POKEI4P(w, &i, &x);
    };
    put(used + 1, named);
    put(used + 2, value);
    for (std::int32_t k = 0; k < nidx; ++k) put(used + 3 + k, static_cast<std::int32_t>(std::lround(ctx.val[2 + k])));
    put(used + 3 + nidx, *ctx.args.sourceLine);
    // A zero closes the list but is not counted in used, so the next record overwrites it. With 2
    // index values and an empty array, the record fills words 1 to 5, the zero is word 6, and used
    // becomes 5.
    put(used + 4 + nidx, 0);
    used += reclen;
    return true;
}

// Without the count block, named rows have no index values.
std::int32_t rowIndexCount(ExecContext& ctx, std::int32_t named) {
    return ctx.state->ROWNIDX > 0 ? ints(ctx, ctx.state->ROWNIDX)[named - 1] : 0;
}

// @SPSTGROW(STAGE, ROW_REFERENCE).
void stageRow(ExecContext& ctx) {
    if (ctx.sp < 2 || ctx.kind[ctx.sp] != KIND_ROWREF) return ctx.fail(E_STAGEUSE);
    // The index values on the stack must match the number that the named row expects, otherwise
    // the record would have the wrong length.
    if (rowIndexCount(ctx, ctx.index[ctx.sp]) != ctx.sp - 2) return ctx.fail(XERR_UNSUPPORTED);
    if (const std::int32_t t = taggedEntry(ctx)) return ctx.raise(t);
    ctx.combineKinds(1, 1);
    if (ctx.kind[1] != KIND_NUMBER || !endsHere(ctx)) return ctx.fail(E_STAGEUSE);
    if (!whole(ctx.val[1]) || ctx.val[1] < -1e-6) return ctx.fail(E_STAGE);
    for (std::int32_t i = 2; i < ctx.sp; ++i)
        if (!whole(ctx.val[i])) return ctx.fail(E_STAGEUSE);
    // Only records the request in work array 8; the row's stage itself is not set here.
    if (!appendRowRecord(ctx, 8, static_cast<std::int32_t>(std::lround(ctx.val[1])), false)) return;
    ctx.endStatement(false);
}

// @SPCHANCE('NAME', '<='|'>=', PROB [, WEIGHT]) and @SPCHANCE('NAME', ROW).
void chance(ExecContext& ctx) {
    // The word after the instruction is the argument count. It is stepped over here, so the code
    // that follows sees the next instruction.
    const std::int32_t count = ctx.word(ctx.ip + 1);
    ctx.ip += 1;
    if (count < 2 || count > 4) return ctx.fail(XERR_ARGS);
    KSMTYPE* s = ctx.state;
    if (count >= 3) {
        // The arguments are the top count entries, so the first lies at sp - count + 1.
        const std::int32_t b = ctx.sp - count + 1;
        for (std::int32_t i = b; i <= ctx.sp; ++i)
            if (ctx.tag[i] > 0) return ctx.raise(i);
        if (!ctx.isString(b) || !ctx.isString(b + 1)) return ctx.fail(E_CCPUSE);
        // Blanks and null characters are dropped, so "< =" reads as "<=". The first character
        // alone decides the sense.
        std::string sense;
        for (char c : ctx.stringAt(b + 1))
            if (c != ' ' && c != '\0') sense += c;
        if (sense.empty() || sense.size() > 2 || (sense[0] != '<' && sense[0] != '>'))
            return ctx.fail(E_CCPUSE);
        const std::string name = upperName(ctx.stringAt(b));
        if (name.size() > NAMEWIDTH) return ctx.fail(E_LABELLEN);
        double prob = 0, weight = 0;
        if (!valueOf(ctx, b + 2, prob) || (count == 4 && !valueOf(ctx, b + 3, weight)))
            return ctx.fail(E_CCPUSE);
        if (!(prob >= 0 && prob <= 1)) return ctx.fail(E_CCPUSE);
        std::int32_t idx = 0;
        // The name must be unused by any symbol, and this is tested after the other arguments, so
        // a refused statement adds no entry.
        if (findName(ctx, name, idx) != 0) return ctx.fail(E_CCPUSED);
        const std::int32_t c = insertName(ctx, SYMKIND_SPCCP, name);
        if (c == 0) return;
        // Sense, probability and weight are parallel arrays indexed by the chance set, so all
        // three must have room before any is written. Without a fourth argument the weight is 0.
        if (!growBlock(ctx, BT_INT, s->SPCCPSENSE, c + 16) ||
            !growBlock(ctx, BT_DOUBLE, s->SPCCPPROB, c + 16) ||
            !growBlock(ctx, BT_DOUBLE, s->SPCCPWEIGHT, c + 16))
            return;
        ints(ctx, s->SPCCPSENSE)[c - 1] = sense[0] == '<' ? 'L' : 'G';
        reals(ctx, s->SPCCPPROB)[c - 1] = prob;
        reals(ctx, s->SPCCPWEIGHT)[c - 1] = weight;
    } else {
        // The count of 2 does not include the row's index values, so the stack may be deeper than
        // 2; its depth must agree with the index count of the row.
        if (ctx.sp < 2 || ctx.kind[ctx.sp] != KIND_ROWREF ||
            rowIndexCount(ctx, ctx.index[ctx.sp]) != ctx.sp - 2)
            return ctx.fail(XERR_UNSUPPORTED);
        if (const std::int32_t t = taggedEntry(ctx)) return ctx.raise(t);
        std::int32_t c = 0;
        if (!ctx.isString(1) || findName(ctx, upperName(ctx.stringAt(1)), c) != SYMKIND_SPCCP)
            return ctx.fail(E_CCPUNKNOWN);
        for (std::int32_t i = 2; i < ctx.sp; ++i)
            if (!whole(ctx.val[i])) return ctx.fail(E_CCPUSE);
        // Work array 9 receives the index of the chance set in the place where a stage row has its
        // stage.
        if (!appendRowRecord(ctx, 9, c, true)) return;
    }
    ctx.endStatement(false);
}

// Any instruction without a case of its own goes to parametric, so runStochasticOp must have
// filtered out foreign codes first.
void dispatchDeclaration(ExecContext& ctx, std::int32_t op) {
    switch (op) {
    case OP_SPSTGVAR: return stageVariable(ctx, false);
    case OP_SPSTGRND: return stageVariable(ctx, true);
    case OP_SPSMPSIZ: return sampleSize(ctx);
    case OP_SPSTGROW: return stageRow(ctx);
    case OP_SPTBLSHAPE: return tableShape(ctx);
    case OP_SPTBLOUTC: return tableOutcomes(ctx);
    case OP_SPTBLINST: return tableInstance(ctx);
    case OP_SPTBLRNDV: return tableRandoms(ctx);
    case OP_SPCORRLPEAR:
    case OP_SPCORRLKEND:
    case OP_SPCORRSPEAR: return correlation(ctx, op);
    case OP_SPCHANCE: return chance(ctx);
    case OP_SPDISTTABLE: return distributionTable(ctx);
    default: return parametric(ctx, op);
    }
}

}  // namespace

// Returns true when the instruction belongs here, even if it failed or was skipped in this pass,
// and false to leave it to others.
bool runStochasticOp(ExecContext& ctx, std::int32_t op) {
    // The range has gaps: the listed codes lie inside it but are not handled here.
    const bool known = (op >= OP_SPDSTSMST && op <= OP_SPSTGVAR && op != -65 && op != -63 &&
                        op != -62 && op != -61 && op != -59 && op != -58) ||
                       op == OP_SPCHANCE;
    if (!known) return false;
    if (op == OP_SPCHANCE && ctx.calcMode) {
        ctx.fail(XERR_NOTCALC);
        return true;
    }
    // The table's operand word is its argument count, which the stack already tells.
    if (op == OP_SPDISTTABLE) ctx.ip += 1;
    // Comes after the table's operand word has been stepped over, so that a skipped statement also
    // leaves ip at the right place.
    if (op != OP_SPCHANCE && !applies(ctx)) return true;
    // The chance statement repeats the pass test of applies because its operand word must be
    // stepped over when it is skipped; when it runs, chance does that itself.
    if (op == OP_SPCHANCE && ctx.NAILRW != ipass(ctx) - 1) {
        ctx.ip += 1;
        ctx.endStatement(false);
        return true;
    }
#pragma omp critical(kesmo_spstore)
    // The declarations grow shared blocks and advance shared counts, so the named critical section
    // lets one thread at a time run them.
    dispatchDeclaration(ctx, op);
    return true;
}

}  // namespace calc
