// Environments, models and their handles; error texts and version.
#include "environment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

#include <omp.h>

#include "modules.h"

namespace zumra {

namespace {

// The int32 limits are held as doubles because parameter values are stored as doubles, which
// represent each 32-bit integer exactly. Model::intParam clamps to the same pair before its cast.
constexpr double kIntMin = -2147483648.0;
constexpr double kIntMax = 2147483647.0;
// A finite limit for real parameters given no tighter range. ParamValues::set compares against it,
// so 1.5e308 is refused although it is finite.
constexpr double kHuge = 1.0e308;

// Default and range are written as doubles for integers too. With lo and hi left out, the entry
// accepts the whole int32 range; intParam(1252, -1, -1) gives default -1 and the range -1 to
// 2147483647.
constexpr ParamInfo intParam(std::int32_t code, double def, double lo = kIntMin,
                             double hi = kIntMax) {
    return {code, ParamType::Int, def, lo, hi};
}
// The real counterpart of intParam. The type is what tells ParamValues::set to let fractions
// through, so an entry such as 5308 has to be made here to accept 0.5.
constexpr ParamInfo dblParam(std::int32_t code, double def, double lo = -kHuge,
                             double hi = kHuge) {
    return {code, ParamType::Double, def, lo, hi};
}

// Sorted by code.
constexpr std::array kParams = {
    intParam(1027, 1),                  // decomposition type
    intParam(1039, 0),                  // instruction-list load type
    intParam(1043, 0),                  // set for derived stochastic models
    intParam(1048, 1, 0, 1024),         // threads
    intParam(1049, 0),                  // multithread mode
    intParam(1053, 0),                  // restart
    intParam(1099, 0, 0, 10),           // log level
    intParam(1251, 1, 0, 1),            // barrier crossover
    intParam(1252, -1, -1),             // linear time limit, seconds
    dblParam(1254, 1e-7, 1e-16, 1e-1),  // primal feasibility tolerance
    intParam(1256, 0),                  // barrier without crossover
    dblParam(1257, 1e-7, 1e-16, 1e-1),  // optimality tolerance
    intParam(1261, 0),                  // crossover by primal
    intParam(1266, 0),                  // dual phase
    intParam(1552, 0),                  // debugger cold start
    intParam(1553, 0),                  // debugger warm start
    dblParam(1558, -1, -1),             // debugger iteration limit
    intParam(1559, -1, -1),             // time limit of every solver, seconds
    intParam(1562, 0),                  // convexity assumption
    intParam(2501, 9),                  // nonlinear solver
    intParam(2505, 0),                  // nonlinear subsolver
    dblParam(2506, 1e-6, 1e-16, 1),     // nonlinear feasibility tolerance
    dblParam(2507, 1e-7, 1e-16, 1),     // nonlinear optimality tolerance
    intParam(2508, 0),                  // crash
    intParam(2509, 0),                  // steepest edge
    intParam(2510, 0),                  // slp direction
    intParam(2511, 0),                  // selective constraint evaluation
    intParam(2513, -1, -1),             // nonlinear iteration limit
    intParam(2514, 0),                  // linearisation
    intParam(2519, 0),                  // quadratic recognition
    intParam(2520, 0),                  // derivative type
    intParam(2521, 0, -1),              // multistart runs (0: the solver decides)
    intParam(2523, 0),                  // nonlinear solver version
    intParam(2524, 0),                  // linear crash
    intParam(2526, 0),                  // second-order derivatives
    intParam(2545, -1),                 // reproducibility limit
    intParam(2550, 1),                  // quadratic check
    dblParam(2553, 0),                  // nonlinear cutoff value
    intParam(2554, 0),                  // use nonlinear cutoff
    intParam(3166, 2147483640, -1),     // iteration limit of every solver
    intParam(4029, 1),                  // scaling
    intParam(4030, -1, -1),             // linear iteration limit
    intParam(4031, -1),                 // primal pricing
    intParam(4032, 200, 0),             // refactorisation frequency
    intParam(4034, 0),                  // solution with infeasibilities
    intParam(4037, -1),                 // dual pricing
    intParam(4041, 126),                // presolve
    intParam(4044, 0),                  // outside solver
    intParam(5300, -1, -1),             // integer time limit, seconds
    intParam(5301, -1, -1),             // seconds before the relative tolerance applies
    intParam(5303, 1022),               // preprocessing level
    intParam(5304, 4, 0, 6),            // node selection
    dblParam(5305, 1e-6, 0, 0.5),       // integrality tolerance
    dblParam(5306, 8e-6, 0, 0.5),       // relative integrality tolerance
    dblParam(5307, 1e-6, 0, 1),         // relative gap after the wait
    dblParam(5308, 1e-6, 0, 1),         // relative optimality gap
    intParam(5309, 200, 0),             // cut passes at the top
    intParam(5310, 2, 0),               // cut passes in the tree
    dblParam(5311, 0.75, 0),            // cut limit relative to rows
    intParam(5314, 22526),              // cut classes at the top
    intParam(5315, 18430),              // cut classes in the tree
    intParam(5317, 0),                  // cut frequency
    intParam(5318, 0),                  // cut depth
    intParam(5319, 3),                  // heuristics level
    dblParam(5322, 0),                  // cutoff value
    intParam(5323, 0, 0, 1),            // use the cutoff value
    intParam(5324, 10),                 // strong branching level
    intParam(5326, 0),                  // branch direction
    intParam(5327, 0),                  // re-optimisation method in the tree
    intParam(5328, 0),                  // method at the top
    intParam(5334, 0),                  // heuristic time
    intParam(5335, 0),                  // branching by priority
    dblParam(5338, 1e5),                // linearisation big M
    dblParam(5339, 1e-6),               // linearisation delta
    dblParam(5342, -1, -1),             // integer iteration limit
    dblParam(5347, 0, 0),               // absolute optimality gap
    dblParam(5355, 1e8, 0),             // big M for the integrality tolerance
    intParam(5369, 0),                  // heuristic cuts
    intParam(5397, 0),                  // reproducible search
    intParam(5409, 0),                  // concurrent integer solve
    intParam(5417, 0),                  // global optimisation mode
    dblParam(6400, 1e-6, 0),            // global optimality tolerance
    dblParam(6404, 1e-10, 0),           // global flat tolerance
    dblParam(6405, 1e-10, 0),           // global box tolerance
    intParam(6406, -1, -1),             // global time limit, seconds
    intParam(6408, 5),                  // global branching
    intParam(6412, 1),                  // global box selection
    intParam(6414, 0),                  // global reformulation
    intParam(6417, 0),                  // global bound limit
    intParam(6619, 0),                  // trace level
    intParam(6642, 0),                  // set for derived stochastic models
    intParam(8016, 0),                  // branch-and-price heuristic
};

// Handles: odd values far from small integers, so that stray values are rejected.
class Registry {
public:
    // Adding 2 to an odd start keeps handles odd, the first one being 0x5A5A000000000003. The
    // increment is not atomic, so callers hold the registry's mutex. Environments and models draw
    // from this one counter, so an environment's handle never equals a model's.
    std::uint64_t next() { return (counter_ += 2); }

    // Guards both maps and the counter. The functions below hold it for a lookup, an insertion or
    // a removal, and not while they work on the object found.
    std::mutex mutex;
    // Each entry is one owner of its object. Erasing it ends the handle, while the object lives on
    // as long as some other shared_ptr still holds it.
    std::unordered_map<std::uint64_t, std::shared_ptr<Env>> envs;
    std::unordered_map<std::uint64_t, std::shared_ptr<Model>> models;

private:
    std::uint64_t counter_ = 0x5A5A000000000001ULL;
};

// A function-local static is built on first use, and C++ makes that safe when several threads
// arrive at once. Locking the mutex is left to the caller.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

// The span views the constant table itself, so it stays valid for the life of the program and
// nobody has to free anything.
std::span<const ParamInfo> allParams() { return kParams; }

// A binary search, which is why a new entry must go into kParams at its sorted place; out of
// order, it or its neighbours could be missed. lower_bound gives the first code not below the one
// asked for, so code 1028 lands on 1039 and the equality test turns that into null.
const ParamInfo* findParam(std::int32_t code) {
    auto it = std::lower_bound(kParams.begin(), kParams.end(), code,
                               [](const ParamInfo& p, std::int32_t c) { return p.code < c; });
    if (it == kParams.end() || it->code != code) return nullptr;
    return &*it;
}

// Checks the value against the table before storing it, so a refused call leaves the earlier value
// in place. The lock is taken only for the write, since the table is constant.
std::int32_t ParamValues::set(std::int32_t code, double value) {
    const ParamInfo* info = findParam(code);
    if (!info) return ZS_ERR_INVALID_PARAMETER;
    // isfinite is needed for NaN, for which both range comparisons are false. The limits
    // themselves are allowed: code 1048 takes 0 and 1024 but refuses 1025.
    if (!std::isfinite(value) || value < info->minValue || value > info->maxValue)
        return ZS_ERR_INVALID_PARAMETER_VALUE;
    // An integer parameter is stored as a double, so a fraction has to be stopped here: 2.5 for
    // code 1048 is inside the range, but trunc gives 2 and the value is refused.
    if (info->type == ParamType::Int && value != std::trunc(value))
        return ZS_ERR_INVALID_PARAMETER_VALUE;
    std::lock_guard lock(mutex_);
    values_[code] = value;
    return ZS_OK;
}

// False means that nothing was set at this level, and value is then left untouched. Model::param
// relies on this to move on to the next level; a stored 0 is still a value and returns true.
bool ParamValues::get(std::int32_t code, double& value) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(code);
    if (it == values_.end()) return false;
    value = it->second;
    return true;
}

// Returns a copy made under the lock, so the caller can read it while other threads go on setting
// values.
std::map<std::int32_t, double> ParamValues::all() const {
    std::lock_guard lock(mutex_);
    return values_;
}

// Replaces the whole map: codes missing from the new values become unset again. Nothing is checked
// against the table here, so the values should come from another ParamValues, as they do in
// ZScopyModel.
void ParamValues::assign(const std::map<std::int32_t, double>& values) {
    std::lock_guard lock(mutex_);
    values_ = values;
}

// Function and data change together under the lock, so a reader never gets a new function with the
// old data.
void Env::setLog(ZSlogfunc func, void* data) {
    std::lock_guard lock(logMutex_);
    log_ = {func, data};
}

// Returns the pair by value, so the caller can use it after the lock is released.
LogTarget Env::logTarget() const {
    std::lock_guard lock(logMutex_);
    return log_;
}

// Looks in the model first, then in its environment, then in the table's default. For code 4032
// that gives 200 with nothing set, 100 once the environment sets 100, and 50 if the model sets 50.
// Environment values are read at each call, so a later change there reaches models that have no
// value of their own. An unknown code gives 0.
double Model::param(std::int32_t code) const {
    double v = 0.0;
    if (params.get(code, v)) return v;
    if (env && env->params.get(code, v)) return v;
    const ParamInfo* info = findParam(code);
    return info ? info->defaultValue : 0.0;
}

std::int32_t Model::intParam(std::int32_t code) const {
    double v = param(code);
    // Converting a double outside the int32 range is undefined in C++, hence the clamp. The cast
    // drops a fraction, so asking for a real parameter this way turns 0.75 into 0.
    return static_cast<std::int32_t>(std::clamp(v, kIntMin, kIntMax));
}

double Model::doubleParam(std::int32_t code) const { return param(code); }

// The old limit is saved before the new one is set, so that the destructor can restore it. OpenMP
// keeps this setting per calling thread, so the scope has to end on the thread that began it. A
// value of 0 leaves the current limit alone.
ThreadScope::ThreadScope(const Model& model) : saved_(omp_get_max_threads()) {
    const std::int32_t n = model.intParam(ZS_IPARAM_NUM_THREADS);
    if (n >= 1) omp_set_num_threads(n);
}

// Restores the limit even when the constructor changed nothing. Nested scopes unwind in reverse
// order, each returning to what it found.
ThreadScope::~ThreadScope() { omp_set_num_threads(saved_); }

void Model::setLog(ZSlogfunc func, void* data) {
    std::lock_guard lock(logMutex_);
    log_ = {func, data};
}

// Follows the same order as log: the model's own function first, then its environment's.
bool Model::hasLog() const {
    {
        // The inner block releases the model's lock before logTarget takes the environment's, so
        // the two are never held together.
        std::lock_guard lock(logMutex_);
        if (log_.func) return true;
    }
    return env && env->logTarget().func;
}

// Sends one line to the model's own function, or to the environment's when the model has none.
// With neither, the line is dropped before any text is copied.
void Model::log(std::string_view line) const {
    LogTarget target;
    {
        // The target is copied so that the callback runs with no lock held. It may therefore set a
        // log function itself without a deadlock. A line that has already copied its target still
        // goes there, even if the function is replaced meanwhile.
        std::lock_guard lock(logMutex_);
        target = log_;
    }
    // The callback is told whose function it is: the model's handle for the model's own target,
    // the environment's handle when the line falls back to it.
    std::uint64_t owner = handle;
    if (!target.func && env) {
        target = env->logTarget();
        owner = env->handle;
    }
    if (!target.func) return;
    // Lines go out without their line end.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // A string_view need not end in a null character, so the text is copied to get one. The
    // pointer passed on is valid only during the call; a callback that keeps the line has to copy
    // it.
    std::string text(line);
    target.func(owner, text.c_str(), target.data);
}

// The shared_ptr is copied while the lock is held. The caller's object thus survives a deleteEnv
// on another thread. Unknown handles, 0 among them, give null.
std::shared_ptr<Env> findEnv(ZSenv handle) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.envs.find(handle);
    return it == r.envs.end() ? nullptr : it->second;
}

// Works as findEnv does. A call that is already using the model keeps it alive when its handle is
// deleted in the meantime.
std::shared_ptr<Model> findModel(ZSmodel handle) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.models.find(handle);
    return it == r.models.end() ? nullptr : it->second;
}

// The object is built before the lock is taken, to keep the locked part short. The handle is set
// before the entry is added, so no other thread can find an environment without one.
std::shared_ptr<Env> createEnv() {
    auto env = std::make_shared<Env>();
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    env->handle = r.next();
    r.envs.emplace(env->handle, env);
    return env;
}

std::shared_ptr<Model> createModel(const std::shared_ptr<Env>& env) {
    auto model = std::make_shared<Model>();
    // The model shares ownership of its environment. Parameters and log function therefore stay
    // reachable through it even after the environment's handle is deleted.
    model->env = env;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    model->handle = r.next();
    r.models.emplace(model->handle, model);
    return model;
}

// Removes only the environment's own entry. Its models stay registered and usable, and the last of
// them to go frees the environment.
bool deleteEnv(ZSenv handle) {
    // Locals are destroyed in reverse order, so being declared before the lock makes this pointer
    // release its object after the mutex is free.
    std::shared_ptr<Env> gone;  // destroyed outside the lock
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.envs.find(handle);
    if (it == r.envs.end()) return false;
    gone = std::move(it->second);
    r.envs.erase(it);
    return true;
}

bool deleteModel(ZSmodel handle) {
    // Declared outside the block, so a model that dies here does so after the lock is released. It
    // may be the last owner of its environment, which then goes with it.
    std::shared_ptr<Model> gone;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.models.find(handle);
        if (it == r.models.end()) return false;
        gone = std::move(it->second);
        r.models.erase(it);
    }
    return true;
}

// Cuts the text to fit and always terminates what it writes: "abcdef" with capacity 4 becomes
// "abc", and capacity 1 gives just the terminator. A null buffer or a capacity below 1 writes
// nothing, which lets callers treat an output as optional.
void copyText(std::string_view text, char* out, std::int32_t capacity) {
    if (!out || capacity < 1) return;
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity) - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

namespace {

// Pairs a code with a string literal, so the pointers errorText hands out stay valid for the whole
// run.
struct ErrorText {
    std::int32_t code;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {ZS_OK, "No error."},
    {ZS_ERR_ROW_NOT_FINITE, "A row does not evaluate to a finite number."},
    {ZS_ERR_NO_MEMORY, "Out of memory."},
    {ZS_ERR_CANNOT_OPEN_FILE, "Unable to open the file."},
    {ZS_ERR_INVALID_HANDLE, "Invalid environment or model handle."},
    {ZS_ERR_INVALID_ARGUMENT, "Invalid argument."},
    {ZS_ERR_INVALID_INDEX, "Row or column index out of range."},
    {ZS_ERR_INVALID_PARAMETER, "Unknown parameter code."},
    {ZS_ERR_INVALID_PARAMETER_VALUE, "Parameter value out of range."},
    {ZS_ERR_INVALID_VARIABLE_TYPE, "Invalid variable type."},
    {ZS_ERR_INVALID_CONSTRAINT_TYPE, "Invalid constraint type."},
    {ZS_ERR_NO_PROPERTY, "The row has no property."},
    {ZS_ERR_NOT_LOADED, "No model has been loaded."},
    {ZS_ERR_FILE_SYNTAX, "Syntax error in the model file."},
    {ZS_ERR_FILE_NOT_FOUND, "File not found."},
    {ZS_ERR_ALREADY_LOADED, "A model is already loaded."},
    {ZS_ERR_NO_SOLUTION, "No solution is available."},
    {ZS_ERR_ITERATION_LIMIT, "The iteration limit was reached."},
    {ZS_ERR_TIME_LIMIT, "The time limit was reached."},
    {ZS_ERR_NOT_CONVEX, "The quadratic model is not convex."},
    {ZS_ERR_NUMERIC, "A numeric error occurred while evaluating a row."},
    {ZS_ERR_UNKNOWN_INSTRUCTION, "Unknown instruction code."},
    {ZS_ERR_MALFORMED_INSTRUCTIONS, "Malformed instruction list."},
    {ZS_ERR_NOT_AVAILABLE, "The function is not available."},
    {ZS_ERR_INTERRUPTED, "The solve was interrupted."},
    {ZS_ERR_SOLVER_FAILURE, "The solver failed."},
    {ZS_ERR_CALLBACK, "A callback failed."},
    {ZS_ERR_NOT_IN_CALLBACK, "Callback information is available only during a callback."},
    {ZS_ERR_INVALID_INFO_ITEM, "Unknown information item."},
    {ZS_ERR_INVALID_FILE_FORMAT_OPTION, "Invalid file format option."},
    {ZS_ERR_FORMAT_NOT_AVAILABLE, "The model file format is not available."},
    {ZS_ERR_UNSUPPORTED_BY_GLOBAL, "The model holds functions the global solver does not support."},
    {ZS_ERR_NONLINEAR_IN_LINEAR_LOAD, "A nonlinear row was given to a linear load."},
    {ZS_ERR_VALUE_OUT_OF_RANGE, "A bound, right-hand side or coefficient is out of the solvers' range."},
    {ZS_ERR_MODULE_MISSING, "A solver's libraries could not be opened."},
};

constexpr const char* kVersion = "1.0.0";

}  // namespace

// A plain scan, so the table's order does not matter. Null marks an unknown code, which
// ZSgetErrorMessage turns into a text of its own.
const char* errorText(std::int32_t code) {
    for (const auto& e : kErrorTexts)
        if (e.code == code) return e.text;
    return nullptr;
}

}  // namespace zumra

using namespace zumra;

extern "C" {

// Returns the new handle, or 0 on failure, a number the registry never hands out first or reaches
// by normal counting. Exceptions are turned into codes here because they must not cross the C
// interface. The registry keeps the environment alive once the local pointer is gone; errorcode
// may be null.
ZSenv ZScreateEnvProdCode(int32_t* errorcode, int32_t productCode) {
    try {
        auto env = createEnv();
        // Stored as given; no value is refused here.
        env->productCode = productCode;
        if (errorcode) *errorcode = ZS_OK;
        return env->handle;
    } catch (const std::bad_alloc&) {
        if (errorcode) *errorcode = ZS_ERR_NO_MEMORY;
    } catch (...) {
        if (errorcode) *errorcode = ZS_ERR_SOLVER_FAILURE;
    }
    return 0;
}

ZSenv ZScreateEnv(int32_t* errorcode) { return ZScreateEnvProdCode(errorcode, 0); }

// The caller's variable is cleared only on success. A second call with it then finds no handle 0
// and returns ZS_ERR_INVALID_HANDLE, as does another copy of the deleted handle.
int32_t ZSdeleteEnv(ZSenv* env) {
    if (!env) return ZS_ERR_INVALID_ARGUMENT;
    if (!deleteEnv(*env)) return ZS_ERR_INVALID_HANDLE;
    *env = 0;
    return ZS_OK;
}

// The environment is held by a shared_ptr while the model is built, so deleting its handle on
// another thread cannot free it halfway.
ZSmodel ZScreateModel(ZSenv envHandle, int32_t* errorcode) {
    try {
        auto env = findEnv(envHandle);
        if (!env) {
            if (errorcode) *errorcode = ZS_ERR_INVALID_HANDLE;
            return 0;
        }
        auto model = createModel(env);
        if (errorcode) *errorcode = ZS_OK;
        return model->handle;
    } catch (const std::bad_alloc&) {
        if (errorcode) *errorcode = ZS_ERR_NO_MEMORY;
    } catch (...) {
        if (errorcode) *errorcode = ZS_ERR_SOLVER_FAILURE;
    }
    return 0;
}

// The copy gets a handle of its own and shares the source's environment. The source's own log
// function, error row and file error are not carried over, so the copy logs through the
// environment until it is given a function.
ZSmodel ZScopyModel(ZSmodel source, int32_t* errorcode) {
    try {
        auto from = findModel(source);
        if (!from) {
            if (errorcode) *errorcode = ZS_ERR_INVALID_HANDLE;
            return 0;
        }
        auto copy = createModel(from->env);
        try {
            copy->store = from->store;
            // all() returns its copy and releases the source's lock before assign takes the
            // target's, so the two locks are never held together.
            copy->params.assign(from->params.all());
            copy->stocParams.assign(from->stocParams.all());
            copy->callback = from->callback;
            copy->mipCallback = from->mipCallback;
            copy->gopCallback = from->gopCallback;
            copy->usercalc = from->usercalc;
            copy->usercalcData = from->usercalcData;
        } catch (...) {
            // createModel has already registered the copy. Without this removal, a failure would
            // leave a half-filled model in the registry whose handle no caller ever received. The
            // rethrow lets the outer handlers choose the error code.
            deleteModel(copy->handle);
            throw;
        }
        if (errorcode) *errorcode = ZS_OK;
        return copy->handle;
    } catch (const std::bad_alloc&) {
        if (errorcode) *errorcode = ZS_ERR_NO_MEMORY;
    } catch (...) {
        if (errorcode) *errorcode = ZS_ERR_SOLVER_FAILURE;
    }
    return 0;
}

int32_t ZSdeleteModel(ZSmodel* model) {
    if (!model) return ZS_ERR_INVALID_ARGUMENT;
    if (!deleteModel(*model)) return ZS_ERR_INVALID_HANDLE;
    *model = 0;
    return ZS_OK;
}

// The environment argument is ignored, so a text can be had even when creating the environment
// failed. An unknown code still fills the buffer but returns ZS_ERR_INVALID_ARGUMENT.
int32_t ZSgetErrorMessage(ZSenv, int32_t code, char* message, int32_t capacity) {
    if (!message || capacity < 1) return ZS_ERR_INVALID_ARGUMENT;
    const char* text = errorText(code);
    if (!text) {
        copyText("Unknown error code.", message, capacity);
        return ZS_ERR_INVALID_ARGUMENT;
    }
    if (code == ZS_ERR_MODULE_MISSING) {
        // Which file, and the loader's reason: all a user needs to mend the installation.
        const std::string failure = lastModuleFailure();
        // The recorded failure follows the general text after a space; without one, the general
        // text stands alone.
        copyText(failure.empty() ? std::string(text) : std::string(text) + " " + failure, message,
                 capacity);
        return ZS_OK;
    }
    copyText(text, message, capacity);
    return ZS_OK;
}

int32_t ZSgetVersionInfo(char* version, int32_t versionCapacity, char* buildDate,
                         int32_t buildDateCapacity) {
    copyText(kVersion, version, versionCapacity);
    copyText(__DATE__, buildDate, buildDateCapacity);
    return ZS_OK;
}

// The row is written only when the model has one recorded; otherwise the caller's variable keeps
// its value and the result is ZS_ERR_NOT_AVAILABLE.
int32_t ZSgetErrorRowIndex(ZSmodel handle, int32_t* row) {
    auto model = findModel(handle);
    if (!model) return ZS_ERR_INVALID_HANDLE;
    if (!row) return ZS_ERR_INVALID_ARGUMENT;
    if (!model->hasErrorRow) return ZS_ERR_NOT_AVAILABLE;
    *row = model->errorRow;
    return ZS_OK;
}

// Both outputs are optional: a null line is skipped here and a null text inside copyText. The
// result is ZS_OK whether or not an error was recorded.
int32_t ZSgetFileError(ZSmodel handle, int32_t* line, char* text, int32_t capacity) {
    auto model = findModel(handle);
    if (!model) return ZS_ERR_INVALID_HANDLE;
    if (line) *line = model->fileErrorLine;
    copyText(model->fileErrorText, text, capacity);
    return ZS_OK;
}

// Only code 0 is accepted, and the handle is checked first, so a bad handle is reported whatever
// the code.
int32_t ZSsetXSolverLibrary(ZSenv handle, int32_t code, const char* module) {
    auto env = findEnv(handle);
    if (!env) return ZS_ERR_INVALID_HANDLE;
    // Saying yes to a module that is not there would have every later solve run another
    // solver than the one asked for.
    if (code != 0) return ZS_ERR_NOT_AVAILABLE;
    (void)module;
    env->xsolverCode = 0;
    return ZS_OK;
}

// Reaches the environment's models that have no function of their own, existing ones included,
// because log looks the target up for each line.
int32_t ZSsetEnvLogFunc(ZSenv handle, ZSlogfunc func, void* userData) {
    auto env = findEnv(handle);
    if (!env) return ZS_ERR_INVALID_HANDLE;
    env->setLog(func, userData);
    return ZS_OK;
}

// Takes precedence over the environment's function. Passing a null function removes it, and lines
// go to the environment again.
int32_t ZSsetModelLogFunc(ZSmodel handle, ZSlogfunc func, void* userData) {
    auto model = findModel(handle);
    if (!model) return ZS_ERR_INVALID_HANDLE;
    model->setLog(func, userData);
    return ZS_OK;
}

}  // extern "C"
