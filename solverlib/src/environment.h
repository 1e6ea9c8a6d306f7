// Environments and models behind the handles, their parameters and logs.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model_store.h"
#include "solverlib/include/zumra.h"

namespace zumra {

// The results of a model's last solve; defined with the solution store (solution.h).
struct Solution;

enum class ParamType : std::uint8_t { Int, Double };

// One known parameter: its type, default and admissible range.
struct ParamInfo {
    std::int32_t code;
    ParamType type;
    double defaultValue;
    double minValue;
    double maxValue;
};

// The table of known parameters, sorted by code; findParam gives null for an unknown code.
std::span<const ParamInfo> allParams();
const ParamInfo* findParam(std::int32_t code);

// Values set on an environment or a model, by code (defaults stay in the table).
class ParamValues {
public:
    // 0, 2006 unknown code, 2007 value outside the range or not whole for an integer one.
    std::int32_t set(std::int32_t code, double value);
    bool get(std::int32_t code, double& value) const;
    std::map<std::int32_t, double> all() const;
    void assign(const std::map<std::int32_t, double>& values);

private:
    mutable std::mutex mutex_;
    std::map<std::int32_t, double> values_;
};

struct LogTarget {
    ZSlogfunc func = nullptr;
    void* data = nullptr;
};

class Env {
public:
    ZSenv handle = 0;
    std::int32_t productCode = 0;
    ParamValues params;
    std::int32_t xsolverCode = 0;  // always 0: no outside solver modules exist

    void setLog(ZSlogfunc func, void* data);
    LogTarget logTarget() const;

private:
    mutable std::mutex logMutex_;
    LogTarget log_;
};

struct CallbackSlot {
    ZScallback func = nullptr;
    void* data = nullptr;
};

class Model {
public:
    ZSmodel handle = 0;
    std::shared_ptr<Env> env;  // the environment it was created on
    ModelStore store;
    ParamValues params;
    ParamValues stocParams;

    // Registered by ZSset*Callback and ZSsetUsercalc.
    CallbackSlot callback;
    CallbackSlot mipCallback;
    CallbackSlot gopCallback;
    ZSusercalc usercalc = nullptr;
    void* usercalcData = nullptr;

    // Set by the solve code; null until the first solve.
    std::shared_ptr<Solution> solution;

    // Row of the last numeric load error: 0-based, -1 the objective.
    std::int32_t errorRow = -1;
    bool hasErrorRow = false;
    // The value that made the last load or change fail with ZS_ERR_VALUE_OUT_OF_RANGE.
    ValueFault valueFault;
    bool hasValueFault = false;
    // Where the last model file failed.
    std::int32_t fileErrorLine = 0;
    std::string fileErrorText;

    // Row-wise loading in progress (ZSloadLPInstRowWise .. ZSbuildLRWModel).
    bool rowWiseOpen = false;
    std::int32_t rowWiseExpectedRows = 0;
    std::vector<double> rowWisePoint;  // where its rows are checked

    // Parameter values: the model's own, else the environment's, else the default.
    std::int32_t intParam(std::int32_t code) const;
    double doubleParam(std::int32_t code) const;

    // One line to the model's log function, else the environment's; nothing without one.
    void log(std::string_view line) const;
    void setLog(ZSlogfunc func, void* data);
    bool hasLog() const;

private:
    double param(std::int32_t code) const;
    mutable std::mutex logMutex_;
    LogTarget log_;
};

// Handle registry. A handle stays valid until deleted; lookups of unknown or deleted handles
// give null.
std::shared_ptr<Env> findEnv(ZSenv handle);
std::shared_ptr<Model> findModel(ZSmodel handle);
std::shared_ptr<Env> createEnv();
std::shared_ptr<Model> createModel(const std::shared_ptr<Env>& env);
bool deleteEnv(ZSenv handle);
bool deleteModel(ZSmodel handle);

// The text of an error code; null for an unknown code.
const char* errorText(std::int32_t code);

// The model's thread setting (0: the caller's own) for the library's parallel loops while
// one call runs on it; the caller's setting comes back at the end.
class ThreadScope {
public:
    explicit ThreadScope(const Model& model);
    ~ThreadScope();
    ThreadScope(const ThreadScope&) = delete;
    ThreadScope& operator=(const ThreadScope&) = delete;

private:
    int saved_;
};

// Runs body on the model (or environment) behind a handle: 2003 for an unknown handle, and
// no exception leaves (2001 when memory ran out, 2024 for anything else).
template <typename F>
std::int32_t withModel(ZSmodel handle, F&& body) {
    try {
        auto model = findModel(handle);
        if (!model) return ZS_ERR_INVALID_HANDLE;
        const ThreadScope threads(*model);
        return body(*model);
    } catch (const std::bad_alloc&) {
        return ZS_ERR_NO_MEMORY;
    } catch (...) {
        return ZS_ERR_SOLVER_FAILURE;
    }
}

template <typename F>
std::int32_t withEnv(ZSenv handle, F&& body) {
    try {
        auto env = findEnv(handle);
        if (!env) return ZS_ERR_INVALID_HANDLE;
        return body(*env);
    } catch (const std::bad_alloc&) {
        return ZS_ERR_NO_MEMORY;
    } catch (...) {
        return ZS_ERR_SOLVER_FAILURE;
    }
}

// Marks a filled store loaded once checkValues passes it; ZS_ERR_VALUE_OUT_OF_RANGE (the
// fault kept for ZSgetValueFault) when it does not.
std::int32_t finishLoad(Model& model);

// Copies at most capacity - 1 bytes of text and a NUL into out (nothing when capacity < 1).
void copyText(std::string_view text, char* out, std::int32_t capacity);

}  // namespace zumra
