/*
 * Checks that the current model qualifies, has the solver library derive another model from it,
 * and prints that one as model text. For the length of a transform the derived handle sits in
 * ZSMODELHANDLE, because the writing and counting steps work on whatever model is there. Three
 * scope objects undo the temporary changes on every way out: StandIn for the handle, TextAside for
 * the text fields, PaneText for the status bar. A derived handle belongs to StandIn from put() on;
 * until then the entry point must delete it itself.
 */
#include "engine/solver/derived_models.h"

#include <cmath>
#include <string_view>

#include "engine/core/help_category.h"
#include "engine/core/host.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/datalinks/model_import.h"
#include "engine/datalinks/model_text_writer.h"
#include "engine/generate/solver_names.h"
#include "engine/messages/errmsh.h"
#include "engine/solver/library_failure.h"
#include "engine/solver/solver_call_layer.h"
#include "engine/solver/solver_parameters.h"

namespace {

constexpr std::int32_t ERR_NO_MEMORY = 0;
constexpr std::int32_t ERR_HIDDEN = 111;
constexpr std::int32_t ERR_LIBRARY = 191;
constexpr std::int32_t ERR_NOT_LINEAR = 272;
constexpr std::int32_t ERR_SCENARIO_INDEX = 314;
constexpr std::int32_t ERR_DETEQ = 316;
constexpr std::int32_t ERR_NOT_STOCHASTIC = 317;
constexpr std::int32_t ERR_SCENARIO_MODEL = 321;

constexpr std::int32_t kScenarioCountItem = 13221;
constexpr std::int32_t kIntegerItem = 11013;
constexpr std::int32_t kBinaryItem = 11014;
// Model settings the library wants at 100 before it derives a stochastic model.
constexpr std::int32_t kStocSettings[] = {1043, 6642};

void message(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    ERRMSH(pool, state, &number);
}

bool stochastic(const KSMTYPE* state) { return state->STOCSTAGES - 1 >= 0; }

void blankLine(KSMTYPE* state) { PUTLINE(state, &state->CUROUTPUT, "", 0); }

struct Dimensions {
    std::int32_t vars = 0, cons = 0, nonzeros = 0, nlCons = 0, nlObj = 0, quadratic = 0;
};

std::int32_t dimensions(const std::int64_t* model, Dimensions& d) {
    std::int32_t cone = 0, words = 0, constants = 0, objNonzeros = 0;
    return ZSGETDIMENSIONS(model, &d.vars, &d.cons, &d.nonzeros, &cone, &d.nlCons, &d.nlObj,
                           &d.quadratic, &words, &constants, &objNonzeros);
}

// The derived model's counts in the solver status window.
void statusCounts(KSMTYPE* state) {
    Dimensions d;
    // Without the counts the window is left as it stands; this is display only and does not stop
    // the transform.
    if (dimensions(&state->ZSMODELHANDLE, d) != 0) return;
    // The negative code selects the count that STATUPD receives: -1 variables, -2 constraints, -3
    // nonzeros.
    std::int32_t code = -1;
    STATUPD(&state->ENVSLOT, &code, &d.vars);
    code = -2;
    STATUPD(&state->ENVSLOT, &code, &d.cons);
    code = -3;
    STATUPD(&state->ENVSLOT, &code, &d.nonzeros);
}

// A derived model stands in the current model's place until this ends; then it is deleted
// and the current model comes back.
class StandIn {
public:
    // The handle is saved at construction, so the object must exist before put() changes it.
    explicit StandIn(KSMTYPE* state) : state_(state), saved_(state->ZSMODELHANDLE) {}
    ~StandIn() {
        // When nothing was put, the handle still equals the saved one and must not be deleted: it
        // is the current model.
        if (state_->ZSMODELHANDLE != saved_ && state_->ZSMODELHANDLE != 0)
            ZSDELETEMODEL(&state_->ZSMODELHANDLE);
        state_->ZSMODELHANDLE = saved_;
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;
    // Takes over ownership. A second put() would lose track of the first handle, so each object
    // takes one.
    void put(std::int64_t derived) { state_->ZSMODELHANDLE = derived; }
    // The current model's own handle, while the derived one stands in.
    const std::int64_t* saved() const { return &saved_; }

private:
    KSMTYPE* state_;
    std::int64_t saved_;
};

// The model text set aside while the derived text stands in for it; the derived text's
// blocks go when the model text comes back.
class TextAside {
public:
    explicit TextAside(KSMTYPE* state)
        : state_(state),
          lines_(state->NUMLINES),
          lineTab_(state->LINETAB),
          text_(state->TEXTBLK),
          textCap_(state->TEXTCAP),
          lineTabCap_(state->LINETABCAP) {
        // From here on only this object knows the model's own blocks; the zeros keep them from
        // being taken for the place of the derived text.
        state->LINETAB = 0;
        state->TEXTBLK = 0;
    }
    ~TextAside() {
        // The order matters: these fields still name the derived text's blocks. Restoring first
        // would release the model's own text instead.
        RLSBLK(state_, &state_->LINETAB);
        RLSBLK(state_, &state_->TEXTBLK);
        state_->NUMLINES = lines_;
        state_->LINETAB = lineTab_;
        state_->TEXTBLK = text_;
        state_->TEXTCAP = textCap_;
        state_->LINETABCAP = lineTabCap_;
    }
    TextAside(const TextAside&) = delete;
    TextAside& operator=(const TextAside&) = delete;

private:
    KSMTYPE* state_;
    std::int32_t lines_, lineTab_, text_, textCap_, lineTabCap_;
};

// The status-bar pane shows what is being derived until the transform ends.
class PaneText {
public:
    PaneText(KSMTYPE* state, std::string_view text) {
        // The length takes in the closing NUL, so the text must be a literal or otherwise end in
        // one.
        std::int32_t length = static_cast<std::int32_t>(text.size()) + 1;
        SETPANE0LOCK2(state, text.data(), &length);
    }
    ~PaneText() { SETPANE0UNLOCK(""); }
    PaneText(const PaneText&) = delete;
    PaneText& operator=(const PaneText&) = delete;
};

// The model now in the solver written as model text, shown on the current output
// channel, with blank lines around it when `framed`.
void showAsText(std::int32_t* pool, KSMTYPE* state, std::int32_t scenario, bool framed) {
    std::int32_t lines = 0, endBlk = 0, charBlk = 0, status = 0;
    const std::int32_t report = 0;
    GENEQUIVMODEL(pool, state, &lines, &endBlk, &charBlk, &report, &scenario, &status);
    if (status == 0) {
        // Must come before STOREMODELTEXT, which puts the derived text into the same state fields,
        // and it ends with this block, after the listing.
        TextAside aside(state);
        STOREMODELTEXT(pool, state, &lines, &endBlk, &charBlk, &status);
        if (status != 0) {
            message(pool, state, ERR_NO_MEMORY);
        } else {
            if (framed) blankLine(state);
            std::int32_t first = 1, last = state->NUMLINES, form = 0, keyLen = 0, frame = 0,
                         firstOnly = 0, numbers = 0, indent = 0;
            state->MORECOUNT = 0;
            if (last >= first)
                LOOK2(pool, state, &first, &last, &form, " ", &keyLen, &frame, &firstOnly,
                      &numbers, &indent);
            if (framed) blankLine(state);
        }
    }
    // Reached on success and failure alike. Any TextAside has ended by now, so the model's own
    // text is back in the state.
    RLSBLK(state, &endBlk);
    RLSBLK(state, &charBlk);
}

// Both settings at 100; a failure is told once and does not stop the transform.
void stocSettings(std::int32_t* pool, KSMTYPE* state) {
    const std::int32_t value = 100;
    for (std::int32_t code : kStocSettings) {
        std::int32_t rc = ZSSETMODELINTPARAMETER(&state->ZSMODELHANDLE, &code, &value);
        // The low bit of PARAMERRSHOWN marks a failure already told; while it is set, no new one
        // is recorded.
        if (rc != 0 && (state->PARAMERRSHOWN & 1) == 0)
            recordLibraryFailure(state, rc, "ZSsetModelIntParameter");
        ZSERRMSG(pool, state, &rc, &state->PARAMERRSHOWN);
    }
}

// The scenario count of the stochastic program in *model, stored; false after a message.
bool scenarioCount(std::int32_t* pool, KSMTYPE* state, const std::int64_t* model,
                   double& count) {
    const std::int32_t item = kScenarioCountItem, index = 0;
    count = 0.0;
    if (const std::int32_t rc = ZSGETSTOCINFO(model, &item, &index, &count); rc != 0) {
        reportLibraryFailure(pool, state, rc, "ZSgetStocInfo");
        return false;
    }
    // A count of 0 also returns true and leaves NUMSCENARIOS at its earlier value, so the caller
    // must look at count itself.
    if (count > 0.0) state->NUMSCENARIOS = static_cast<std::int32_t>(std::trunc(count));
    return true;
}

// A derived model that could not be had: a routine the library does not offer is named,
// anything else is the transform's own message with the code.
void derivationFailure(std::int32_t* pool, KSMTYPE* state, std::int32_t code,
                       std::string_view routine, std::int32_t error) {
    if (code == ZSERR_NOTAVAILABLE) return reportLibraryFailure(pool, state, code, routine);
    // The code can be 0 here, when the library reported no error but gave no model.
    state->ERRINT1 = code;
    message(pool, state, error);
}

}  // namespace

extern "C" {

void GENSCENARIO(std::int32_t* pool, KSMTYPE* state, const std::int32_t* scenario) {
    if (!stochastic(state)) return message(pool, state, ERR_NOT_STOCHASTIC);
    if (state->MODELHIDDEN > 0) return message(pool, state, ERR_HIDDEN);
    double count = 0.0;
    if (!scenarioCount(pool, state, &state->ZSMODELHANDLE, count)) return;
    // Has to come before the range test, which would otherwise use whatever NUMSCENARIOS held
    // before.
    if (count <= 0.0) return message(pool, state, ERR_NOT_STOCHASTIC);
    if (*scenario < 1 || *scenario > state->NUMSCENARIOS) {
        state->ERRINT1 = *scenario;
        return message(pool, state, ERR_SCENARIO_INDEX);
    }
    // Set only after the checks, so a refused request leaves the status bar alone.
    PaneText pane(state, "Generating scenario...");
    stocSettings(pool, state);
    std::int32_t rc = 0;
    // The library counts scenarios from 0: scenario 3 is index 2. showAsText below still gets the
    // number counted from 1.
    const std::int32_t index = *scenario - 1;
    const std::int64_t derived = ZSGETSCENARIOMODEL(&state->ZSMODELHANDLE, &index, &rc);
    if (rc != 0 || derived == 0) {
        // A handle may come back along with an error; no StandIn owns it yet, so it is deleted
        // here.
        if (derived != 0) {
            std::int64_t h = derived;
            ZSDELETEMODEL(&h);
        }
        return derivationFailure(pool, state, rc, "ZSgetScenarioModel", ERR_SCENARIO_MODEL);
    }
    StandIn standIn(state);
    standIn.put(derived);
    statusCounts(state);
    showAsText(pool, state, *scenario, true);
}

void GENDETEQ(std::int32_t* pool, KSMTYPE* state) {
    if (!stochastic(state)) return message(pool, state, ERR_NOT_STOCHASTIC);
    if (state->MODELHIDDEN > 0) return message(pool, state, ERR_HIDDEN);
    PaneText pane(state, "Generating deterministic equivalent...");
    stocSettings(pool, state);
    std::int32_t rc = 0;
    // STOCSTAGES 1 asks for type 2, any higher value for type 1.
    const std::int32_t type = state->STOCSTAGES - 1 > 0 ? 1 : 2;
    const std::int64_t derived = ZSGETDETEQMODEL(&state->ZSMODELHANDLE, &type, &rc);
    if (rc != 0 || derived == 0) {
        if (derived != 0) {
            std::int64_t h = derived;
            ZSDELETEMODEL(&h);
        }
        return derivationFailure(pool, state, rc, "ZSgetDeteqModel", ERR_DETEQ);
    }
    StandIn standIn(state);
    standIn.put(derived);
    Dimensions d;
    if (rc = dimensions(&state->ZSMODELHANDLE, d); rc != 0)
        return reportLibraryFailure(pool, state, rc, "ZSgetDimensions");
    // The row count includes the objective: 40 constraints give 41. Both counts stay in the state
    // after the return, as no scope object restores them.
    state->NUMROWS = d.cons + 1;
    state->NUMVARS = d.vars;
    std::int32_t code = -1, vars = d.vars;
    STATUPD(&state->ENVSLOT, &code, &vars);
    code = -2;
    std::int32_t rows = d.cons + (state->OBJROW != 0 ? 1 : 0);
    STATUPD(&state->ENVSLOT, &code, &rows);
    double count = 0.0;
    // Asks the stochastic program itself, through the saved handle, because ZSMODELHANDLE now
    // names the derived model.
    if (!scenarioCount(pool, state, standIn.saved(), count)) return;
    statusCounts(state);
    showAsText(pool, state, 0, false);
}

void GENDUALMODEL(std::int32_t* pool, KSMTYPE* state) {
    if (state->MODELHIDDEN > 0) return message(pool, state, ERR_HIDDEN);
    Dimensions d;
    if (const std::int32_t rc = dimensions(&state->ZSMODELHANDLE, d); rc != 0)
        return reportLibraryFailure(pool, state, rc, "ZSgetDimensions");
    std::int32_t binaries = 0, integers = 0;
    std::int32_t item = kBinaryItem;
    std::int32_t rc = ZSGETINFO(&state->ZSMODELHANDLE, &item, &binaries);
    item = kIntegerItem;
    // Runs only if the first query worked, so the single test below covers both.
    if (rc == 0) rc = ZSGETINFO(&state->ZSMODELHANDLE, &item, &integers);
    if (rc != 0) return reportLibraryFailure(pool, state, rc, "ZSgetInfoI");
    // Quadratic terms are nonlinear too, though the library counts them apart.
    if (d.nlCons > 0 || d.nlObj > 0 || d.quadratic > 0 || binaries + integers > 0 ||
        stochastic(state))
        return message(pool, state, ERR_NOT_LINEAR);

    std::int32_t mode = 0, st = 0;
    LOADNAMES(pool, state, &mode, &st);
    if (st == 1) return message(pool, state, ERR_NO_MEMORY);
    if (st == 2) return message(pool, state, ERR_LIBRARY);

    // Unlike in the other two transforms, the dual is written into a model that must be created
    // first, so there are two points of failure, and each deletes the handle it has.
    std::int64_t dual = ZSCREATEMODEL(&state->ZSENVHANDLE, &rc);
    if (rc != 0 || dual == 0) {
        if (dual != 0) ZSDELETEMODEL(&dual);
        // A zero handle without an error code is reported as -1, so that the failure does not
        // carry the code 0.
        return reportLibraryFailure(pool, state, rc != 0 ? rc : -1, "ZScreateModel");
    }
    if (rc = ZSGETDUALMODEL(&state->ZSMODELHANDLE, &dual); rc != 0) {
        ZSDELETEMODEL(&dual);
        return reportLibraryFailure(pool, state, rc, "ZSgetDualModel");
    }
    StandIn standIn(state);
    standIn.put(dual);
    statusCounts(state);
    showAsText(pool, state, 0, true);
}

}  // extern "C"
