/*
 * Builds and writes the SET command's help, filling the parameter listing from live state. Both
 * writeSetHelp and parameterRow first create a WorkingValues, which overlays the parameter arrays
 * in the state with the working copies and puts the old contents back when it goes out of scope.
 * rowFromTable then joins the form and description from kRows, the name from PARAMTABLE and the
 * value from the state, so a parameter number must mean the same thing in all three. NONDEFMARK
 * reads those same arrays, so its answer depends on whether a WorkingValues is alive at the time.
 * The state is altered while the rows are built and must not be used elsewhere meanwhile.
 */
#include "engine/help/set_help.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/core/config.h"
#include "engine/core/output_channels.h"
#include "engine/help/help_lines.h"
#include "engine/solver/parameter_commands.h"

namespace {

// Parameters 134 and up have no row, though they still count for the note.
constexpr std::int32_t kListedParams = 133;
// Wide enough that nothing printed here fills it: the longest 32-bit integer, -2147483648, takes
// 11 characters and the longest five-digit real, such as -0.12346E+01, takes 12. At least four
// blanks therefore remain, and they are what separates a value from the name before it.
constexpr int kValueWidth = 16;

// The last two lines head the columns that rowFromTable lays out. They are plain text, so a change
// to kValueWidth or to the gaps in a row has to be carried over here by hand.
constexpr std::array<std::string_view, 18> kOpening = {
    " SET command:",
    "",
    " Type:   ",
    "",
    "    SET <tolerance-index> <new-value>",
    "",
    " or,",
    "",
    "    SET <tolerance-name> <new-value>",
    "",
    " to override default tolerances used by KESMO. The tolerances",
    " available  to the  user are  listed below  along with  their",
    " current settings and a  brief  description  of  their  uses.",
    " Please see the manual for additional details.",
    "",
    " Tolerance:",
    "  Index   Name           Value   Description",
    " ----------------------------------------------------------------------------",
};

// The asterisk is the character NONDEFMARK sets and writeSetHelp tests for; the three must stay
// the same.
constexpr std::string_view kNote = " (*) Tolerance not at default setting.";

constexpr std::array<std::string_view, 18> kClosing = {
    "",
    " All tolerances may be  returned to their  default values  by",
    " typing:",
    "",
    "    SET DEFAULT",
    "",
    " To determine a tolerance's current value,  omit the value in",
    " the SET command by typing the following:",
    "",
    "    SET <tolerance-name>",
    "",
    " or,",
    "",
    "    SET <tolerance-index>",
    "",
    " To permanently save the current set of  tolerance values  to",
    " disk for use in  subsequent KESMO  sessions  use the  FREEZE",
    " command.",
};

// Selects the array a row is read from as well as its format. Integer uses PARAMIVAL, Real and
// RealOneDigit use PARAMDVAL, and RealOrNone looks at PARAMIVAL to learn whether there is a value
// and at PARAMDVAL for the value itself.
enum class ValueForm { Integer, Real, RealOneDigit, RealOrNone };

// Holds only what the listing needs; name, type and default come from PARAMTABLE. If fewer rows
// than the array's size are given, the language fills the rest with Integer and an empty
// description without an error, so a dropped row shifts all later ones unnoticed.
struct ParamRow {
    // Independent of the type in PARAMTABLE that NONDEFMARK goes by. If the two disagree, a row
    // shows one array's value but is marked by the other's.
    ValueForm form;
    std::string_view description;
};

using enum ValueForm;

// The row of parameter i is entry i.
constexpr std::array<ParamRow, kListedParams + 1> kRows = {{
    {Integer, ""},
    {Real, "Initial linear feasibility tolerance"},
    {Real, "Final linear feasibility tolerance"},
    {Real, "Initial nonlinear feasibility tolerance"},
    {Real, "Final nonlinear feasibility tolerance"},
    {Real, "Relative integrality tolerance"},
    {Real, "Nonlinear optimality tolerance"},
    {Integer, "Iteration limit for slow progress"},
    {Integer, "Deriv (0:Ksm,1:BackA,2:FrwdA,3:CentD,4:FrwdD)"},
    {Integer, "Iteration limit (0:no limit)"},
    {Integer, "Solver time limit in seconds (0:no limit)"},
    {Integer, "Objective cuts (1:yes, 0:no)"},
    {Integer, "Memory limit in bytes (N/A on some machines)"},
    {Integer, "Cuts appl. (0:root, 1:all, 2:solver chooses)"},
    {Real, "Absolute integrality tolerance"},
    {Integer, "IP heuristic level (0:none, 100:advanced)"},
    {RealOrNone, "IP hurdle value (use 'NONE' to disable)"},
    {Real, "IP absolute optimality tolerance"},
    {Real, "IP relative optimality tolerance"},
    {Integer, "Seconds before switching to IP rel opt tol"},
    {Integer, "Node selection (0:KESMO,1:DFS,2:worst,3:best)"},
    {Integer, "Terminal page length limit (0:none)"},
    {Integer, "Terminal page width (0:none)"},
    {Integer, "Output level (0:verb,1:terse,2:errors,3:none)"},
    {Integer, "Post status window"},
    {Integer, "Display splash screen"},
    {Integer, "Route output to command window"},
    {Integer, "Max command window lines"},
    {Integer, "Min command window lines"},
    {Integer, "Display status bar"},
    {Integer, "File format (0:Ksm,1:Km4,2:Ztx)"},
    {Integer, "Display toolbar"},
    {Integer, "Check for model names duplicated in data"},
    {Integer, "Echo command input to terminal"},
    {Integer, "Route errors to a dialog box"},
    {Integer, "Allow direct use of set members in formulas"},
    {Integer, "Steepest edge selection for NLPs"},
    {Integer, "Crash to get a good starting point, Method 1 (1:yes,0:no)"},
    {Integer, "Use SLP search direction for NLPs"},
    {Integer, "Selective constraint evaluation"},
    {Integer, "Integer probing level (0:KESMO,1:none,7:high)"},
    {Integer, "Linear solver (0:KESMO,1:primal,2:dual,3:bar)"},
    {Integer, "Reduce linear models (0:no, 1:yes, 2:KESMO)"},
    {Integer, "Scale linear models (1:yes, 0:no)"},
    {Integer, "Primal pricing (0:KESMO, 1:devex, 2:partial)"},
    {Integer, "Dual pricing (0:KSM,1:Dnt,2:stp,3:dvx,4:~dvx)"},
    {Integer, "Dual comp (0:no,1:pr,2:pr+rng,3:pr,opt only)"},
    {Integer, "Use R/C type names for MPS reads (1:yes, 0:no)"},
    {Integer, "Model regeneration (0:mod,1:mod/ext,2:always)"},
    {Integer, "Branch direction (0:both,1:up,2:down)"},
    {Integer, "Branch priority (0:KESMO decides,1:binary)"},
    {Real, "Cutoff solution values smaller than this"},
    {Integer, "Strong branching level"},
    {Integer, "IP warm start LP(0:KESMO,1:primal,2:dual,3:barrier)"},
    {Integer, "IP cold start LP(0:KESMO,1:primal,2:dual,3:barrier)"},
    {Integer, "Max top cuts passes"},
    {Real, "Relative cuts limit"},
    {Integer, "GUB cuts (1:yes, 0:no)"},
    {Integer, "Flow cuts (1:yes, 0:no)"},
    {Integer, "Lift cuts (1:yes, 0:no)"},
    {Integer, "Plant location cuts (1:yes, 0:no)"},
    {Integer, "Disaggregation cuts (1:yes, 0:no)"},
    {Integer, "Knapsack cover cuts (1:yes, 0:no)"},
    {Integer, "Lattice cuts (1:yes, 0:no)"},
    {Integer, "Gomory cuts (1:yes, 0:no)"},
    {Integer, "Coefficient reduction cuts (1:yes, 0:no)"},
    {Integer, "Greatest common divisor cuts (1:yes, 0:no)"},
    {Integer, "Syntax coloring line limit"},
    {Integer, "Syntax coloring time delay"},
    {Integer, "Parenthesis coloring (1:yes, 0:no)"},
    {Integer, "NLP multi-start attempts (0:KESMO,n:attempts)"},
    {Integer, "Use quadratic recognition (1:yes, 0:no)"},
    {Integer, "Use global solver on NLPs (1:yes, 0:no)"},
    {Integer, "Linearization(0:KESMO,1:no,2:math,3:math+log)"},
    {Real, "Linearization Big M"},
    {Real, "Linearization Delta"},
    {Integer, "Basis cuts (1:yes,0:no)"},
    {Integer, "Max tree cuts passes"},
    {Integer, "Minimum heuristic time limit (seconds)"},
    {Integer, "Matrix decomposition (1:yes, 0:no)"},
    {Real, "Global solver optimality tolerance"},
    {Real, "Global solver delta tolerance"},
    {Real, "Global solver variable bound limit"},
    {Integer, "Global solver bound use (0:no, 1:all, 2:some)"},
    {Integer, "Global solver branch selection (see doc)"},
    {Integer, "Global solver box (0:depth, 1:worst bnd)"},
    {Integer, "Global solver reformulation (0:none, 3:max)"},
    {Integer, "Fixed var reduct (0:n,1:y,2:Always, but linear only with global or multistart,"
              "3:linear only)"},
    {Integer, "NLP solver version (3:ver 3, 4: ver 4)"},
    {Integer, "Debug cold solver(0:KESMO,1:primal,2:dual,3:barrier)"},
    {Integer, "Debug warm solver(0:KESMO,1:primal,2:dual,3:barrier)"},
    {Integer, "Crash to get a good starting point, Method 1 (1:yes, 0:no)"},
    {Integer, "Vertex crossover with barrier solver (1:yes, 0:no)"},
    {Integer, "Opt for less memory usage (1:yes, 0:no)"},
    {Integer, "Fill workbook ranges and databases (1:yes, 0:no)"},
    {Integer, "Debug output level (1:little, 15:all)"},
    {Integer, "Unary minus priority (1:high, 0:low)"},
    {Integer, "Assume linearity (saves memory) (1:yes, 0:no)"},
    {Real, "Linear optimality tolerance"},
    {Integer, "Use second order derivatives (1:yes, 0:no)"},
    {Integer, "Variables default to nonnegative(1:yes, 0:no)"},
    {RealOneDigit, "Big M coef magnitude for integer programs"},
    {Integer, "Kill scripts on iter/time limits (1:yes, 0:no)"},
    {Integer, "@SOLVE time limit in seconds (0:no limit)"},
    {Integer, "Number of MIP K-Best solutions to generate"},
    {Integer, "Number of concurrent LP solvers to run"},
    {Integer, "LP solver core 1 (1:primal1,2:dual,3:barrier,4:primal2)"},
    {Integer, "LP solver core 2 (1:primal1,2:dual,3:barrier,4:primal2)"},
    {Integer, "LP solver core 3 (1:primal1,2:dual,3:barrier,4:primal2)"},
    {Integer, "LP solver core 4 (1:primal1,2:dual,3:barrier,4:primal2)"},
    {Real, "Coefficient ratio limit for scaling error"},
    {Integer, "Basis refactor frequency (0:KESMO, >0 iters)"},
    {Integer, "Default SP sample size per stage"},
    {Integer, "Apply sampling to continuous only (1:yes, 0:no)"},
    {Integer, "SP random number seed"},
    {Integer, "SP solve method (0:KESMO, 1:Deteq, 2:Benders)"},
    {Integer, "Calculate all SP expected values (1:yes, 0:no)"},
    {Integer, "Max scenarios before auto sampling(-1:no lim)"},
    {Integer, "Precision (in digits) for standard reports"},
    {Integer, "Perform loop optimizations during compile"},
    {Integer, "Heuristics cutoff (0:KESMO,1:Time,2:Iterations)"},
    {Integer, "Number of histogram bins (0:KESMO decides)"},
    {Real, "Stochastic solver Big M coefficient"},
    {Integer, "Use SLP solver for NLPs (1:yes, 0:no)"},
    {Integer, "Enforce var bnds in CALC and DATA(1:yes, 0:no)"},
    {Integer, "Number of threads (0:Use all, >0:# threads)"},
    {Integer, "Thread mode(-1:KSM,0:solver off,1:pref par,2:par only,3:pref con,4:con only)"},
    {Integer, "BNP blocks (-1:row,0:off,1:user,>1:# of blks)"},
    {Integer, "Block finding heuristic (1:GP1,2:GP2)"},
    {Integer, "Favor reproducibility (1:yes, 0:no)"},
    {Real, "Default starting point value"},
    {RealOrNone, "Multistart hurdle value (use 'NONE' to disable)"},
    {Integer, "Solver log output level (>= 0)"},
    {Integer, "Show scenario soln reports for SPs (0:no, 1:yes)"},
}};

// The hurdle's description while its row shows NONE.
constexpr std::string_view kHurdleUnset = "IP hurdle value";

std::string rightAligned(const std::string& text, std::size_t width) {
    // Text that does not fit becomes a full field of asterisks, so the columns stay in line. The
    // test also keeps the unsigned subtraction below from wrapping round to a huge count.
    if (text.size() > width) return std::string(width, '*');
    return std::string(width - text.size(), ' ') + text;
}

std::string integerField(std::int32_t value) {
    return rightAligned(std::to_string(value), kValueWidth);
}

// The table seen with the working copies the engine reads: SET, PAGE, WIDTH and the like
// change the copies first, and the listing must show and mark what is in force. Restores
// the table as it was, so that the listing changes nothing.
class WorkingValues {
public:
    WorkingValues(KSMTYPE* state, std::int32_t lineWidth) : state_(state) {
        // The three saves must come before COLLECTPARAMS, or the destructor would put back the
        // collected values instead of the original ones. The sizes are those of the members, so
        // slots 0 to KSM_NUMPARAMS are covered.
        std::memcpy(ivals_, state->PARAMIVAL, sizeof ivals_);
        std::memcpy(dvals_, state->PARAMDVAL, sizeof dvals_);
        std::memcpy(module_, state->XSOLVRTEXT, sizeof module_);
        // Runs before the LINLEN assignment so that the caller's width is the one that remains in
        // the table.
        COLLECTPARAMS(state);
        // The copy holds the raised width of the help text meanwhile.
        state->PARAMIVAL[param::LINLEN] = lineWidth;
    }
    // Runs on every way out of the scope, an exception while a row is being built included, so the
    // state does not keep the collected values.
    ~WorkingValues() {
        std::memcpy(state_->PARAMIVAL, ivals_, sizeof ivals_);
        std::memcpy(state_->PARAMDVAL, dvals_, sizeof dvals_);
        std::memcpy(state_->XSOLVRTEXT, module_, sizeof module_);
    }
    // A copy would restore the same state a second time, possibly over changes made since the
    // first restore.
    WorkingValues(const WorkingValues&) = delete;
    WorkingValues& operator=(const WorkingValues&) = delete;

private:
    // Not owned; the state block must outlive this object, whose destructor writes to it.
    KSMTYPE* state_;
    std::int32_t ivals_[KSM_NUMPARAMS + 1];
    double dvals_[KSM_NUMPARAMS + 1];
    // Sized from the field itself, so it follows any change to the field's length.
    char module_[sizeof(KSMTYPE::XSOLVRTEXT)];
};

// A row from the table as it stands.
std::string rowFromTable(KSMTYPE* state, std::int32_t index) {
    // The index is not checked here; parameterRow and writeSetHelp keep it within 1 to 133.
    const ParamRow& row = kRows[static_cast<std::size_t>(index)];
    char mark = ' ';
    NONDEFMARK(&mark, state, &index);
    char number[8];
    std::snprintf(number, sizeof number, "%3d", static_cast<int>(index));

    const std::int32_t iv = state->PARAMIVAL[index];
    const double dv = state->PARAMDVAL[index];
    std::string value;
    std::string_view description = row.description;
    switch (row.form) {
    case Integer:
        value = integerField(iv);
        break;
    case Real:
        value = exponentField(dv, 5);
        break;
    case RealOneDigit:
        value = exponentField(dv, 1);
        break;
    case RealOrNone:
        // The integer slot decides, not the real one. A value of 0.0 that has been set, with a
        // nonzero integer slot, prints as 0.00000E+00 and not as NONE.
        if (iv == 0) {
            value = rightAligned("NONE", kValueWidth);
            // Drops the advice to use 'NONE' when the row already shows it. Another RealOrNone row
            // keeps its full description.
            if (index == param::HURDLE) description = kHurdleUnset;
        } else {
            value = exponentField(dv, 5);
        }
        break;
    }
    std::string line = "  ";
    line += mark;
    line += number;
    line += "   ";
    // No blank is added between name and value. The value columns line up only if the names in
    // PARAMTABLE all have the same length.
    line += PARAMTABLE.entry[static_cast<std::size_t>(index)].name;
    line += value;
    line += "   ";
    line += description;
    return line;
}

void putRow(KSMTYPE* state, OUTCHANNEL* channel, const std::string& row) {
    PUTLINE(state, channel, row.c_str(), static_cast<std::int32_t>(row.size()));
}

}  // namespace

std::string exponentField(double value, int digits) {
    // With a count of 0 the precision below would be -1, which printf takes as unspecified and
    // replaces with six decimals.
    digits = std::max(digits, 1);
    std::string text;
    // Handled apart because %e prints these as words, from which no digits or exponent could be
    // taken.
    if (std::isnan(value)) {
        text = "NaN";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-Infinity" : "Infinity";
    } else {
        // Zero keeps these defaults and gives 0.00000E+00 for five digits. Negative zero gives the
        // same, since it is not below zero and so gets no sign.
        std::string mantissa(static_cast<std::size_t>(digits), '0');
        int exponent = 0;
        if (value != 0.0) {
            // d.ddddde+xx, whose digits are those after "0." and whose exponent is one less.
            char buf[64];
            // One digit stands before the point, hence digits - 1. snprintf also deals with a
            // carry in rounding: 999999 becomes 1.0000e+06 and ends as 0.10000E+07. The sign is
            // left out here and added when the parts are joined.
            std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(value));
            mantissa.clear();
            const char* p = buf;
            for (; *p != 'e' && *p != '\0'; ++p) {
                if (*p != '.') mantissa += *p;
            }
            // Moving the point one place left raises the exponent by one: 0.000003 is printed as
            // 3.0000e-06, giving digits 30000 and exponent -5, so 0.30000E-05.
            exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
        }
        const char sign = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        char expText[16];
        // Both branches yield four characters, so the field length does not depend on the
        // exponent: 1e100 has exponent 101 and gives 0.10000+101.
        if (magnitude <= 99) {
            std::snprintf(expText, sizeof expText, "E%c%02d", sign, magnitude);
        } else {
            std::snprintf(expText, sizeof expText, "%c%03d", sign, magnitude);
        }
        text = (value < 0 ? "-0." : "0.") + mantissa + expText;
    }
    return rightAligned(text, kValueWidth);
}

std::string parameterRow(KSMTYPE* state, std::int32_t index, std::int32_t lineWidth) {
    // Returns an empty string outside the listed range, before the state is touched, and so keeps
    // the lookup in kRows within bounds.
    if (index < 1 || index > kListedParams) return {};
    // The returned string is complete before this object is destroyed, so the row shows the
    // working values although the table is already restored when the caller gets it.
    WorkingValues working(state, lineWidth);
    return rowFromTable(state, index);
}

void writeSetHelp(KSMTYPE* state, OUTCHANNEL* channel, std::int32_t lineWidth) {
    for (std::string_view line : kOpening) putHelpLine(state, channel, line);
    // One object serves the listing, the scan for the note and the closing lines, so rows and note
    // are judged by the same values. The table is restored only when the function ends.
    WorkingValues working(state, lineWidth);
    for (std::int32_t i = 1; i <= kListedParams; ++i) putRow(state, channel, rowFromTable(state, i));
    bool anyMarked = false;
    // Runs to PARAMTABLE.count, past the last listed row, and stops at the first mark. The note
    // can therefore appear with no asterisk in the listing, when only an unlisted parameter
    // differs.
    for (std::int32_t i = 1; i <= PARAMTABLE.count && !anyMarked; ++i) {
        char mark = ' ';
        NONDEFMARK(&mark, state, &i);
        anyMarked = mark == '*';
    }
    if (anyMarked) {
        putHelpLine(state, channel, "");
        putHelpLine(state, channel, kNote);
    }
    for (std::string_view line : kClosing) putHelpLine(state, channel, line);
}

extern "C" void NONDEFMARK(char* mark, KSMTYPE* state, std::int32_t* index) {
    *mark = ' ';
    const std::int32_t i = *index;
    // An index out of range leaves the blank mark and reads nothing. Both limits matter: the count
    // bounds PARAMTABLE, while KSM_NUMPARAMS bounds the arrays in the state.
    if (i < 1 || i > PARAMTABLE.count || i > KSM_NUMPARAMS) return;
    const ParamDef& def = PARAMTABLE.entry[static_cast<std::size_t>(i)];
    bool differs = false;
    switch (def.type) {
    case PARAM_INTEGER:
        // Integers and reals are compared exactly, not as displayed. With a default of 0.000003, a
        // value of 0.000003000001 prints as the same 0.30000E-05 and is still marked.
        differs = state->PARAMIVAL[i] != def.intDefault;
        break;
    case PARAM_REAL:
        // A comparison with a NaN on either side counts as equal.
        differs = state->PARAMDVAL[i] < def.realDefault || state->PARAMDVAL[i] > def.realDefault;
        break;
    case PARAM_SPECIAL:
        // Here the default is to have no value, so a nonzero integer slot is enough for a mark;
        // the real value is not looked at.
        differs = state->PARAMIVAL[i] != 0;
        break;
    default:
        break;
    }
    if (differs) *mark = '*';
}
