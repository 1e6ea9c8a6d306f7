// The stochastic data a model carries and the read-backs of its stages, distributions and
// scenario results.
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "solverlib/include/zumra.h"
#include "solverlib/src/environment.h"
#include "solverlib/src/correlated_sampling.h"
#include "solverlib/src/stochastic.h"

namespace zumra::stoc {

namespace {

// Keeps the stochastic data of each model in a process-wide table keyed by the model handle, and
// puts a C interface over it for loading that data and reading it back. ZSsetNumStages creates a
// model's entry, so it has to come first: the other calls look the entry up through withStoc and
// return ZS_ERR_NOT_LOADED when there is none. The loaders check their input before they store it,
// so a rejected call leaves the earlier data as it was. Scenario and node read-backs also need the
// solved flag and return ZS_ERR_NO_SOLUTION without it.
struct Registry {
    // Guards the map alone. The StocModel objects it points to are read and changed after the lock
    // has been released.
    std::mutex mutex;
    // Shared ownership lets a caller go on using its StocModel after the entry has been erased or
    // replaced.
    std::map<ZSmodel, std::shared_ptr<StocModel>> models;
};

// A function-local static is built on first use, and the language makes that first use safe when
// several threads arrive together.
Registry& registry() {
    static Registry r;
    return r;
}

// Runs body on the model's stochastic data; `create` makes it when missing.
template <class F>
std::int32_t withStoc(ZSmodel handle, bool create, F&& body) {
    // The shared pointer is held in a local for the whole of body, so the reference passed on
    // stays valid even if the entry is forgotten meanwhile. The result of body becomes the result
    // of the call.
    return withModel(handle, [&](Model& m) -> std::int32_t {
        std::shared_ptr<StocModel> sp = create ? obtain(handle) : find(handle);
        if (!sp) return ZS_ERR_NOT_LOADED;
        return body(m, *sp);
    });
}

// The range comes from the loaded parameter stages, so every index is invalid until
// ZSloadStocParData has stored some.
bool validParam(const StocModel& sp, std::int32_t p) {
    return p >= 0 && p < static_cast<std::int32_t>(sp.parStage.size());
}

// The scenario's results, or null when there is no solved scenario of that number.
const ScenarioResult* scenarioOf(const StocModel& sp, std::int32_t k) {
    // Callers get null for two different reasons, no solution and a number out of range, and test
    // sp.solved again to choose the error code. The pointer refers into sp.scenarios and lasts
    // only as long as that vector is left unchanged.
    if (!sp.solved || k < 0 || k >= static_cast<std::int32_t>(sp.scenarios.size())) return nullptr;
    return &sp.scenarios[static_cast<std::size_t>(k)];
}

// Copies the whole vector, so the caller's array must have room for from.size() values. A null
// target skips the copy and still succeeds, which makes the output optional.
std::int32_t give(const std::vector<double>& from, double* to) {
    if (to != nullptr) std::copy(from.begin(), from.end(), to);
    return ZS_OK;
}

}  // namespace

// Looks up without inserting, so a handle with no data gives null and leaves the map as it was.
std::shared_ptr<StocModel> find(ZSmodel model) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.models.find(model);
    return it == r.models.end() ? nullptr : it->second;
}

// The lookup and the insertion happen under one lock, so two threads asking for the same new model
// share one object. The map's operator[] first puts in a null pointer, which is then filled.
std::shared_ptr<StocModel> obtain(ZSmodel model) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto& slot = r.models[model];
    if (!slot) slot = std::make_shared<StocModel>();
    return slot;
}

// Erasing a handle that has no entry does nothing. A StocModel still held elsewhere lives until
// its last holder lets go.
void forget(ZSmodel model) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.models.erase(model);
}

// Climbs the parent links until it meets a node whose stage is s or earlier. From a stage 2 leaf
// whose parent is at stage 1, s = 1 gives the parent and s = 2 gives the leaf itself. The result
// is negative if the climb runs off the root first.
std::int32_t Tree::ancestor(std::int32_t n, std::int32_t s) const {
    while (n >= 0 && nodes[static_cast<std::size_t>(n)].stage > s)
        n = nodes[static_cast<std::size_t>(n)].parent;
    return n;
}

// Collects the parameter values along the path from the scenario's leaf to the root. A parameter
// that no node on the path sets stays 0, and one set by several nodes keeps the value nearest the
// root, since that is written last. The scenario number must already be in range; a negative
// nparams gives an empty vector.
std::vector<double> Tree::outcomes(std::int32_t scenario, std::int32_t nparams) const {
    std::vector<double> v(static_cast<std::size_t>(std::max(nparams, 0)), 0.0);
    for (std::int32_t n = leaves[static_cast<std::size_t>(scenario)]; n >= 0;
         n = nodes[static_cast<std::size_t>(n)].parent)
        for (const auto& [p, x] : nodes[static_cast<std::size_t>(n)].values)
            if (p >= 0 && p < nparams) v[static_cast<std::size_t>(p)] = x;
    return v;
}

}  // namespace zumra::stoc

using zumra::Model;
using zumra::stoc::StocModel;

extern "C" {

int32_t ZSsetNumStages(ZSmodel model, int32_t numStages) {
    if (numStages < 1) return ZS_ERR_INVALID_ARGUMENT;
    return zumra::withModel(model, [&](Model&) -> std::int32_t {
        // A new declaration of the stages starts the stochastic data afresh.
        zumra::stoc::forget(model);
        // The entry was just erased, so this makes a new StocModel. Stages, distributions,
        // correlations, chance sets and results of the old one are gone, and have to be loaded
        // after this call.
        auto sp = zumra::stoc::obtain(model);
        sp->numStages = numStages;
        // One entry for each stage, so the vector has the length that ZSloadSampleSizes later
        // reads.
        sp->sampleSizes.assign(static_cast<std::size_t>(numStages), 0);
        return ZS_OK;
    });
}

// Needs one stage per column the model has now. Stages count from 0, so with 3 stages the values 0
// to 2 pass and 3 is refused. All entries are checked before the assignment, so one bad value
// leaves the old stages in force.
int32_t ZSloadVariableStages(ZSmodel model, const int32_t* stages) {
    if (stages == nullptr) return ZS_ERR_INVALID_ARGUMENT;
    return zumra::stoc::withStoc(model, false, [&](Model& m, StocModel& sp) -> std::int32_t {
        const std::int32_t n = m.store.numColumns();
        for (std::int32_t j = 0; j < n; ++j)
            if (stages[j] < 0 || stages[j] >= sp.numStages) return ZS_ERR_INVALID_ARGUMENT;
        sp.varStage.assign(stages, stages + n);
        return ZS_OK;
    });
}

// The row counterpart of ZSloadVariableStages, with the same range rule and the same check of the
// full array before anything is stored.
int32_t ZSloadConstraintStages(ZSmodel model, const int32_t* stages) {
    if (stages == nullptr) return ZS_ERR_INVALID_ARGUMENT;
    return zumra::stoc::withStoc(model, false, [&](Model& m, StocModel& sp) -> std::int32_t {
        const std::int32_t n = m.store.numRows();
        for (std::int32_t i = 0; i < n; ++i)
            if (stages[i] < 0 || stages[i] >= sp.numStages) return ZS_ERR_INVALID_ARGUMENT;
        sp.conStage.assign(stages, stages + n);
        return ZS_OK;
    });
}

// Sets how many parameters exist as well as their stages; nparams = 0 removes them all and permits
// a null array.
int32_t ZSloadStocParData(ZSmodel model, int32_t nparams, const int32_t* stages) {
    if (nparams < 0 || (nparams > 0 && stages == nullptr)) return ZS_ERR_INVALID_ARGUMENT;
    return zumra::stoc::withStoc(model, false, [&](Model&, StocModel& sp) -> std::int32_t {
        for (std::int32_t p = 0; p < nparams; ++p)
            if (stages[p] < 0 || stages[p] >= sp.numStages) return ZS_ERR_INVALID_ARGUMENT;
        sp.parStage.assign(stages, stages + nparams);
        // Distributions refer to parameters by index, and blocks were checked against the old
        // stages, so they cannot outlive a new parameter list and must be added again.
        sp.distributions.clear();
        return ZS_OK;
    });
}

// Reads exactly numStages entries, so the array has to match the count given to ZSsetNumStages.
int32_t ZSloadSampleSizes(ZSmodel model, const int32_t* sizes) {
    if (sizes == nullptr) return ZS_ERR_INVALID_ARGUMENT;
    return zumra::stoc::withStoc(model, false, [&](Model&, StocModel& sp) -> std::int32_t {
        sp.sampleSizes.assign(sizes, sizes + sp.numStages);
        return ZS_OK;
    });
}

int32_t ZSaddParamDistIndep(ZSmodel model, int32_t param, int32_t type, int32_t nargs,
                            const double* args) {
    if (nargs < 0 || (nargs > 0 && args == nullptr)) return ZS_ERR_INVALID_ARGUMENT;
    return zumra::stoc::withStoc(model, false, [&](Model&, StocModel& sp) -> std::int32_t {
        if (!zumra::stoc::validParam(sp, param)) return ZS_ERR_INVALID_INDEX;
        // The sampler tells a type it cannot draw from.
        std::int32_t err = 0;
        // Creating a sampler is the test of the type: a zero handle means it is not supported. The
        // code left in err is not passed on, and the probe is deleted at once since nothing is
        // drawn from it.
        ZSsampler probe = ZSsampCreate(0, type, &err);
        if (probe == 0) return ZS_ERR_NOT_AVAILABLE;
        ZSsampDelete(&probe);
        zumra::stoc::Distribution d;
        d.params = {param};
        d.type = type;
        d.args.assign(args, args + nargs);
        sp.distributions.push_back(std::move(d));
        return ZS_OK;
    });
}

// Adds one joint distribution in which the listed parameters take their values together, outcome
// by outcome. They must share a stage, because a block is realised as a whole. Both reserved
// pointers have to be null.
int32_t ZSaddDiscreteBlocks(ZSmodel model, int32_t nparams, const int32_t* params,
                            int32_t noutcomes, const double* probs, const double* values,
                            const int32_t* reserved1, const double* reserved2) {
    if (nparams < 1 || noutcomes < 1 || params == nullptr || probs == nullptr ||
        values == nullptr || reserved1 != nullptr || reserved2 != nullptr)
        return ZS_ERR_INVALID_ARGUMENT;
    return zumra::stoc::withStoc(model, false, [&](Model&, StocModel& sp) -> std::int32_t {
        // An invalid first parameter gives -1 here rather than an early return; the loop below
        // then rejects it at i = 0 before the stage is compared.
        const std::int32_t stage = zumra::stoc::validParam(sp, params[0])
                                       ? sp.parStage[static_cast<std::size_t>(params[0])]
                                       : -1;
        for (std::int32_t i = 0; i < nparams; ++i)
            if (!zumra::stoc::validParam(sp, params[i]) ||
                sp.parStage[static_cast<std::size_t>(params[i])] != stage)
                return ZS_ERR_INVALID_INDEX;
        double total = 0;
        for (std::int32_t k = 0; k < noutcomes; ++k) {
            // Written as a negated test so that NaN is refused along with negative values.
            if (!(probs[k] >= 0)) return ZS_ERR_INVALID_ARGUMENT;
            total += probs[k];
        }
        // Leaves room for rounded input: three outcomes of 0.3333333 sum to 0.9999999 and pass,
        // while three of 0.333 sum to 0.999 and fail. The probabilities are stored as given,
        // without rescaling.
        if (std::fabs(total - 1.0) > 1e-6) return ZS_ERR_INVALID_ARGUMENT;
        zumra::stoc::Distribution d;
        d.discrete = true;
        d.params.assign(params, params + nparams);
        d.probs.assign(probs, probs + noutcomes);
        // Each outcome carries one value per parameter, so 3 outcomes of 2 parameters read 6
        // values. The cast widens the product before multiplying, which keeps large blocks from
        // overflowing 32 bits.
        d.values.assign(values, values + static_cast<std::ptrdiff_t>(noutcomes) * nparams);
        sp.distributions.push_back(std::move(d));
        return ZS_OK;
    });
}

// Replaces the whole set of correlation terms. Each term pairs two different parameters, so the
// unit diagonal is not part of the input.
int32_t ZSloadCorrelationMatrix(ZSmodel model, int32_t type, int32_t nterms, const int32_t* first,
                                const int32_t* second, const double* coefficient) {
    if (type < 0 || type > 2 || nterms < 0 ||
        (nterms > 0 && (first == nullptr || second == nullptr || coefficient == nullptr)))
        return ZS_ERR_INVALID_ARGUMENT;
    return zumra::stoc::withStoc(model, false, [&](Model&, StocModel& sp) -> std::int32_t {
        for (std::int32_t k = 0; k < nterms; ++k)
            if (!zumra::stoc::validParam(sp, first[k]) || !zumra::stoc::validParam(sp, second[k]) ||
                first[k] == second[k] || std::fabs(coefficient[k]) > 1)
                return ZS_ERR_INVALID_ARGUMENT;
        // Coefficients that are each within -1 to 1 can still be impossible together: three
        // parameters correlated pairwise at -0.9 give a matrix with the eigenvalue 1 - 1.8 = -0.8.
        // The test runs after the index checks, so it sees valid pairs only.
        if (!zumra::stoc::positiveDefinite(type, std::span(first, static_cast<std::size_t>(nterms)),
                                           std::span(second, static_cast<std::size_t>(nterms)),
                                           std::span(coefficient, static_cast<std::size_t>(nterms))))
            return ZS_ERR_INVALID_ARGUMENT;
        sp.correlationType = type;
        sp.corrFirst.assign(first, first + nterms);
        sp.corrSecond.assign(second, second + nterms);
        sp.corrValue.assign(coefficient, coefficient + nterms);
        return ZS_OK;
    });
}

// Every output may be null. A caller can ask for nterms alone first, size the three arrays from it
// and call again.
int32_t ZSgetCorrelationMatrix(ZSmodel model, int32_t* type, int32_t* nterms, int32_t* first,
                               int32_t* second, double* coefficient) {
    return zumra::stoc::withStoc(model, false, [&](Model&, StocModel& sp) -> std::int32_t {
        if (type != nullptr) *type = sp.correlationType;
        if (nterms != nullptr) *nterms = static_cast<std::int32_t>(sp.corrValue.size());
        if (first != nullptr) std::copy(sp.corrFirst.begin(), sp.corrFirst.end(), first);
        if (second != nullptr) std::copy(sp.corrSecond.begin(), sp.corrSecond.end(), second);
        return zumra::stoc::give(sp.corrValue, coefficient);
    });
}

int32_t ZSaddChanceConstraint(ZSmodel model, char sense, double probability, double weight,
                              int32_t nrows, const int32_t* rows) {
    // The negated range test also refuses a NaN probability.
    if ((sense != 'L' && sense != 'G') || !(probability >= 0 && probability <= 1) || nrows < 0 ||
        (nrows > 0 && rows == nullptr))
        return ZS_ERR_INVALID_ARGUMENT;
    return zumra::stoc::withStoc(model, false, [&](Model& m, StocModel& sp) -> std::int32_t {
        // Rows are checked against the model as it is now. The stored indices are not updated here
        // if the model's rows change later.
        for (std::int32_t k = 0; k < nrows; ++k)
            if (rows[k] < 0 || rows[k] >= m.store.numRows()) return ZS_ERR_INVALID_INDEX;
        zumra::stoc::ChanceSet c;
        c.sense = sense;
        c.probability = probability;
        c.weight = weight;
        c.rows.assign(rows, rows + nrows);
        // Sets are numbered from 0 in the order they were added; that position is the set argument
        // of ZSgetChanceConstraint and ZSgetStocCCPInfo.
        sp.chance.push_back(std::move(c));
        return ZS_OK;
    });
}

// Passing a null rows array returns just the size, which tells the caller how much room the second
// call needs.
int32_t ZSgetChanceConstraint(ZSmodel model, int32_t set, int32_t* nrows, int32_t* rows) {
    return zumra::stoc::withStoc(model, false, [&](Model&, StocModel& sp) -> std::int32_t {
        if (set < 0 || set >= static_cast<std::int32_t>(sp.chance.size())) return ZS_ERR_INVALID_INDEX;
        const auto& c = sp.chance[static_cast<std::size_t>(set)];
        if (nrows != nullptr) *nrows = static_cast<std::int32_t>(c.rows.size());
        if (rows != nullptr) std::copy(c.rows.begin(), c.rows.end(), rows);
        return ZS_OK;
    });
}

int32_t ZSgetVariableStages(ZSmodel model, int32_t* stages) {
    if (stages == nullptr) return ZS_ERR_INVALID_ARGUMENT;
    return zumra::stoc::withStoc(model, false, [&](Model& m, StocModel& sp) -> std::int32_t {
        // Columns beyond the loaded stages, such as ones added afterwards, count as last-stage.
        // With 3 stages and 4 loaded entries, column 4 of a five-column model reads as stage 2.
        for (std::int32_t j = 0; j < m.store.numColumns(); ++j)
            stages[j] = j < static_cast<std::int32_t>(sp.varStage.size())
                            ? sp.varStage[static_cast<std::size_t>(j)]
                            : sp.numStages - 1;
        return ZS_OK;
    });
}

int32_t ZSgetConstraintStages(ZSmodel model, int32_t* stages) {
    if (stages == nullptr) return ZS_ERR_INVALID_ARGUMENT;
    return zumra::stoc::withStoc(model, false, [&](Model& m, StocModel& sp) -> std::int32_t {
        // The stages come from rowStages rather than straight from conStage, so the caller sees
        // the values that function works out from the model and the stochastic data.
        const std::vector<std::int32_t> s = zumra::stoc::rowStages(m, sp);
        std::copy(s.begin(), s.end(), stages);
        return ZS_OK;
    });
}

int32_t ZSgetStocParData(ZSmodel model, int32_t* nparams, int32_t* stages) {
    return zumra::stoc::withStoc(model, false, [&](Model&, StocModel& sp) -> std::int32_t {
        if (nparams != nullptr) *nparams = static_cast<std::int32_t>(sp.parStage.size());
        if (stages != nullptr) std::copy(sp.parStage.begin(), sp.parStage.end(), stages);
        return ZS_OK;
    });
}

// Writes a double for every item, counts and status included, so result must point to a double.
// Nothing is written when an error is returned. The unnamed third argument is ignored.
int32_t ZSgetStocInfo(ZSmodel model, int32_t item, int32_t, void* result) {
    if (result == nullptr) return ZS_ERR_INVALID_ARGUMENT;
    return zumra::stoc::withStoc(model, false, [&](Model& m, StocModel& sp) -> std::int32_t {
        double v = 0;
        switch (item) {
        case ZS_SINFO_NUM_SCENARIOS: {
            std::int32_t count = 0;
            // The count is worked out from the loaded data on request, so this item does not test
            // for a solution; an error from the count is returned as it stands.
            if (const std::int32_t rc = zumra::stoc::scenarioCount(m, sp, count); rc != 0)
                return rc;
            v = count;
            break;
        }
        case ZS_SINFO_NUM_STAGES: v = sp.numStages; break;
        case ZS_SINFO_NUM_PARAMS: v = static_cast<double>(sp.parStage.size()); break;
        case ZS_SINFO_NUM_CCP_SETS: v = static_cast<double>(sp.chance.size()); break;
        case ZS_SINFO_EXPECTED_OBJ:
            if (!sp.solved) return ZS_ERR_NO_SOLUTION;
            v = sp.expected;
            break;
        case ZS_SINFO_STATUS:
            if (!sp.solved) return ZS_ERR_NO_SOLUTION;
            v = sp.status;
            break;
        case ZS_SINFO_FAILED_SCENARIO:
            if (!sp.solved) return ZS_ERR_NO_SOLUTION;
            v = sp.failedScenario;
            break;
        case ZS_SINFO_WAIT_AND_SEE:
        case ZS_SINFO_EVPI:
        case ZS_SINFO_MEAN_VALUE:
        case ZS_SINFO_MEAN_POLICY:
        case ZS_SINFO_EVMU: {
            if (!sp.solved) return ZS_ERR_NO_SOLUTION;
            // The two differences are taken as absolute values, so they come out non-negative
            // whether the model minimises or maximises. An expected objective of 100 against a
            // wait-and-see value of 90 gives 10 for ZS_SINFO_EVPI.
            v = item == ZS_SINFO_WAIT_AND_SEE   ? sp.waitAndSee
                : item == ZS_SINFO_EVPI         ? std::fabs(sp.expected - sp.waitAndSee)
                : item == ZS_SINFO_MEAN_VALUE   ? sp.meanValue
                : item == ZS_SINFO_MEAN_POLICY  ? sp.meanPolicy
                                                : std::fabs(sp.meanPolicy - sp.expected);
            // NaN stands for a figure that is not available. It carries through the subtraction,
            // so a difference with one missing side is reported as no solution too.
            if (std::isnan(v)) return ZS_ERR_NO_SOLUTION;
            break;
        }
        case ZS_SINFO_DETEQ_ROWS:
        case ZS_SINFO_DETEQ_COLUMNS:
        case ZS_SINFO_DETEQ_INTEGERS:
        case ZS_SINFO_DETEQ_NONZEROS: {
            // The item code is turned into a position in deteqDims, which relies on the four codes
            // being consecutive and in the same order as the vector. The size test covers a solve
            // that left the dimensions unfilled.
            const auto k = static_cast<std::size_t>(item - ZS_SINFO_DETEQ_ROWS);
            if (!sp.solved || sp.deteqDims.size() <= k) return ZS_ERR_NO_SOLUTION;
            v = sp.deteqDims[k];
            break;
        }
        default: return ZS_ERR_INVALID_INFO_ITEM;
        }
        *static_cast<double*>(result) = v;
        return ZS_OK;
    });
}

int32_t ZSgetStocParOutcomes(ZSmodel model, int32_t scenario, double* values, double* probability) {
    return zumra::stoc::withStoc(model, false, [&](Model&, StocModel& sp) -> std::int32_t {
        const auto* s = zumra::stoc::scenarioOf(sp, scenario);
        // A null result is split here: with a solution present the scenario number must be wrong,
        // otherwise there is nothing to read yet. The other scenario read-backs make the same
        // split.
        if (s == nullptr) return sp.solved ? ZS_ERR_INVALID_INDEX : ZS_ERR_NO_SOLUTION;
        if (probability != nullptr) *probability = s->probability;
        return zumra::stoc::give(s->outcomes, values);
    });
}

int32_t ZSgetScenarioPrimalSolution(ZSmodel model, int32_t scenario, double* primal,
                                    double* objective) {
    return zumra::stoc::withStoc(model, false, [&](Model&, StocModel& sp) -> std::int32_t {
        const auto* s = zumra::stoc::scenarioOf(sp, scenario);
        if (s == nullptr) return sp.solved ? ZS_ERR_INVALID_INDEX : ZS_ERR_NO_SOLUTION;
        // The model can count as solved while this scenario holds no point, so the vector is
        // tested as well; the objective is left unwritten in that case.
        if (s->primal.empty()) return ZS_ERR_NO_SOLUTION;
        if (objective != nullptr) *objective = s->objective;
        return zumra::stoc::give(s->primal, primal);
    });
}

int32_t ZSgetScenarioDualSolution(ZSmodel model, int32_t scenario, double* dual) {
    return zumra::stoc::withStoc(model, false, [&](Model&, StocModel& sp) -> std::int32_t {
        const auto* s = zumra::stoc::scenarioOf(sp, scenario);
        if (s == nullptr) return sp.solved ? ZS_ERR_INVALID_INDEX : ZS_ERR_NO_SOLUTION;
        // Duals have their own flag, since a scenario may have a primal point without them.
        if (!s->hasDuals) return ZS_ERR_NO_SOLUTION;
        return zumra::stoc::give(s->dual, dual);
    });
}

int32_t ZSgetScenarioReducedCost(ZSmodel model, int32_t scenario, double* redcost) {
    return zumra::stoc::withStoc(model, false, [&](Model&, StocModel& sp) -> std::int32_t {
        const auto* s = zumra::stoc::scenarioOf(sp, scenario);
        if (s == nullptr) return sp.solved ? ZS_ERR_INVALID_INDEX : ZS_ERR_NO_SOLUTION;
        if (!s->hasDuals) return ZS_ERR_NO_SOLUTION;
        return zumra::stoc::give(s->reducedCosts, redcost);
    });
}

int32_t ZSgetScenarioSlacks(ZSmodel model, int32_t scenario, double* slacks) {
    return zumra::stoc::withStoc(model, false, [&](Model&, StocModel& sp) -> std::int32_t {
        const auto* s = zumra::stoc::scenarioOf(sp, scenario);
        if (s == nullptr) return sp.solved ? ZS_ERR_INVALID_INDEX : ZS_ERR_NO_SOLUTION;
        // Slacks belong to a primal point, so the presence of the point decides whether they can
        // be read.
        if (s->primal.empty()) return ZS_ERR_NO_SOLUTION;
        return zumra::stoc::give(s->slacks, slacks);
    });
}

// Gives the largest violation among the rows of one chance set in one scenario.
// ZS_SINFO_CCP_VIOLATION and ZS_SINFO_CCP_MEASURE return the same figure. A set without rows gives
// 0.
int32_t ZSgetStocCCPInfo(ZSmodel model, int32_t item, int32_t scenario, int32_t set,
                         double* result) {
    if (result == nullptr) return ZS_ERR_INVALID_ARGUMENT;
    return zumra::stoc::withStoc(model, false, [&](Model& m, StocModel& sp) -> std::int32_t {
        if (set < 0 || set >= static_cast<std::int32_t>(sp.chance.size())) return ZS_ERR_INVALID_INDEX;
        const auto* s = zumra::stoc::scenarioOf(sp, scenario);
        if (s == nullptr) return sp.solved ? ZS_ERR_INVALID_INDEX : ZS_ERR_NO_SOLUTION;
        if (item != ZS_SINFO_CCP_VIOLATION && item != ZS_SINFO_CCP_MEASURE)
            return ZS_ERR_INVALID_INFO_ITEM;
        // A row's slack below 0 is its violation in this scenario; an equality misses on
        // either side.
        double worst = 0;
        for (std::int32_t r : sp.chance[static_cast<std::size_t>(set)].rows) {
            // Skips rows that the model no longer has or that the scenario has no slack for, so a
            // stored index cannot read past either array.
            if (r >= m.store.numRows() || r >= static_cast<std::int32_t>(s->slacks.size())) continue;
            const double slack = s->slacks[static_cast<std::size_t>(r)];
            const bool equality = m.store.rows[static_cast<std::size_t>(r)].type == 'E';
            // Slacks of 2 and -0.5 on inequalities and 0.3 on an equality contribute -2, 0.5 and
            // 0.3, so worst ends at 0.5. Starting from 0 keeps satisfied rows from lowering the
            // result.
            worst = std::max(worst, equality ? std::fabs(slack) : -slack);
        }
        *result = worst > 1e-7 ? worst : 0.0;
        return ZS_OK;
    });
}

// Fills one value per model column, but just those of the node's own stage are numbers; the rest
// are NaN, so callers have to test for it.
int32_t ZSgetNodePrimalSolution(ZSmodel model, int32_t node, double* primal) {
    if (primal == nullptr) return ZS_ERR_INVALID_ARGUMENT;
    return zumra::stoc::withStoc(model, false, [&](Model& m, StocModel& sp) -> std::int32_t {
        if (!sp.solved) return ZS_ERR_NO_SOLUTION;
        const auto& nodes = sp.tree.nodes;
        if (node < 0 || node >= static_cast<std::int32_t>(nodes.size())) return ZS_ERR_INVALID_INDEX;
        // A node's columns take the value of any scenario that passes through it.
        for (std::size_t k = 0; k < sp.tree.leaves.size(); ++k) {
            // Leaf k passes through the node exactly when its ancestor at the node's stage is that
            // node. The same k indexes the scenarios, so leaves and scenarios must stay in the
            // same order.
            if (sp.tree.ancestor(sp.tree.leaves[k], nodes[static_cast<std::size_t>(node)].stage) != node)
                continue;
            for (std::int32_t j = 0; j < m.store.numColumns(); ++j) {
                // The same last-stage default as in ZSgetVariableStages; the two have to change
                // together or a column would be reported under one stage and read under another.
                const std::int32_t st = j < static_cast<std::int32_t>(sp.varStage.size())
                                            ? sp.varStage[static_cast<std::size_t>(j)]
                                            : sp.numStages - 1;
                // If the matching scenario has no primal point, every column becomes NaN and the
                // call still returns ZS_OK.
                primal[j] = st == nodes[static_cast<std::size_t>(node)].stage &&
                                    !sp.scenarios[k].primal.empty()
                                ? sp.scenarios[k].primal[static_cast<std::size_t>(j)]
                                : std::nan("");
            }
            // The first matching scenario settles the answer; later ones through the same node are
            // not compared with it.
            return ZS_OK;
        }
        // Reached when no leaf's path runs through the node.
        return ZS_ERR_NO_SOLUTION;
    });
}

}  // extern "C"
