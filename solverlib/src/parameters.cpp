// Integer and double parameters of environments and models, and parameter files.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "environment.h"
#include "solverlib/include/zumra.h"

using namespace zumra;

namespace {

// Integer values pass through doubles exactly; a double parameter also takes an integer.
std::int32_t setValue(ParamValues& values, std::int32_t code, double value, bool fromInt) {
    const ParamInfo* info = findParam(code);
    if (!info) return ZS_ERR_INVALID_PARAMETER;
    // An int32 is whole anyway, so only the double entries are tested. Infinity needs the finite
    // test of its own, since trunc(infinity) equals infinity.
    if (info->type == ParamType::Int && !fromInt) {
        // An integer parameter takes a double only when it is whole.
        if (!std::isfinite(value) || value != std::trunc(value))
            return ZS_ERR_INVALID_PARAMETER_VALUE;
    }
    return values.set(code, value);
}

// What a model or environment reads for a code: its own value, else the fallback.
double effective(const ParamValues& own, const ParamValues* fallback, const ParamInfo& info) {
    // Looked up at each read and never copied down, so a parameter the model has not set follows
    // later changes in its environment. The fallback is null when an environment itself is read.
    double v = 0.0;
    if (own.get(info.code, v)) return v;
    if (fallback && fallback->get(info.code, v)) return v;
    return info.defaultValue;
}

// 17 significant digits let any double read back as the same value: 0.1 is written as
// 0.10000000000000001.
std::string formatValue(const ParamInfo& info, double v) {
    char buf[64];
    if (info.type == ParamType::Int)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The file of a model also holds what it takes from its environment or the defaults. Reading it
// back makes all of those the model's own settings, which then hide the environment's.
std::int32_t writeFile(const char* file, const ParamValues& own, const ParamValues* fallback) {
    if (!file || !*file) return ZS_ERR_INVALID_ARGUMENT;
    std::ofstream out(file, std::ios::trunc);
    if (!out) return ZS_ERR_CANNOT_OPEN_FILE;
    out << "# parameter code, value\n";
    // Every known parameter, with the value a solve would use.
    for (const ParamInfo& info : allParams())
        out << info.code << ' ' << formatValue(info, effective(own, fallback, info)) << '\n';
    // Flushed before the stream is tested: a write that fails only when the buffer empties, as on
    // a full disk, would otherwise be lost in the destructor.
    out.flush();
    return out ? ZS_OK : ZS_ERR_CANNOT_OPEN_FILE;
}

// Reads "code value" lines; every value is checked before any is kept.
std::int32_t readFile(const char* file, ParamValues& values, std::int32_t& errorLine,
                      std::string& errorText) {
    errorLine = 0;
    errorText.clear();
    if (!file || !*file) return ZS_ERR_INVALID_ARGUMENT;
    struct stat st {};
    if (::stat(file, &st) != 0) return ZS_ERR_FILE_NOT_FOUND;
    // Devices, pipes and folders never end or never open: files only.
    if (!S_ISREG(st.st_mode)) return ZS_ERR_CANNOT_OPEN_FILE;
    std::ifstream in(file);
    if (!in) return ZS_ERR_CANNOT_OPEN_FILE;

    // Values wait here until the whole file has passed, so a refused file changes nothing. A code
    // given twice takes the value of its last line, though both lines must be valid.
    std::map<std::int32_t, double> read;
    std::string line;
    std::int32_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        const auto hash = line.find('#');
        std::string body = line.substr(0, hash);
        std::istringstream words(body);
        std::string codeText, valueText, extra;
        if (!(words >> codeText)) continue;  // blank or comment
        auto fail = [&](std::int32_t rc) {
            errorLine = number;
            errorText = line;
            return rc;
        };
        if (!(words >> valueText) || (words >> extra)) return fail(ZS_ERR_FILE_SYNTAX);
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it, so an old error would be blamed on
        // this line.
        errno = 0;
        const long code = std::strtol(codeText.c_str(), &end, 10);
        if (*end != '\0' || errno != 0) return fail(ZS_ERR_FILE_SYNTAX);
        // Needs no errno test for overflow: 1e999 becomes infinity, which the finite test below
        // refuses along with a literal "inf" or "nan".
        const double value = std::strtod(valueText.c_str(), &end);
        if (*end != '\0') return fail(ZS_ERR_FILE_SYNTAX);
        const ParamInfo* info = findParam(static_cast<std::int32_t>(code));
        if (!info) return fail(ZS_ERR_INVALID_PARAMETER);
        // Both limits are themselves allowed. An integer parameter may be written in any form with
        // a whole value: 10.0 and 1e1 both give 10, while 2.5 is refused.
        if (!std::isfinite(value) || value < info->minValue || value > info->maxValue ||
            (info->type == ParamType::Int && value != std::trunc(value)))
            return fail(ZS_ERR_INVALID_PARAMETER_VALUE);
        read[info->code] = value;
    }
    // getline ends the loop both at the end of the file and on a read error; bad() tells the two
    // apart, so the start of a half-read file is not applied.
    if (in.bad()) return ZS_ERR_CANNOT_OPEN_FILE;
    for (const auto& [code, value] : read) values.set(code, value);
    return ZS_OK;
}

// An unknown code returns before value is touched.
std::int32_t getValue(const ParamValues& own, const ParamValues* fallback, std::int32_t code,
                      double& value) {
    const ParamInfo* info = findParam(code);
    if (!info) return ZS_ERR_INVALID_PARAMETER;
    value = effective(own, fallback, *info);
    return ZS_OK;
}

}  // namespace

extern "C" {

int32_t ZSsetEnvIntParameter(ZSenv handle, int32_t code, int32_t value) {
    return withEnv(handle, [&](Env& env) { return setValue(env.params, code, value, true); });
}

// Reaches integer parameters too: 3.0 is accepted for one, 3.5 is not.
int32_t ZSsetEnvDouParameter(ZSenv handle, int32_t code, double value) {
    return withEnv(handle, [&](Env& env) { return setValue(env.params, code, value, false); });
}

int32_t ZSgetEnvIntParameter(ZSenv handle, int32_t code, int32_t* value) {
    return withEnv(handle, [&](Env& env) {
        if (!value) return ZS_ERR_INVALID_ARGUMENT;
        double v = 0.0;
        if (std::int32_t rc = getValue(env.params, nullptr, code, v)) return rc;
        *value = static_cast<std::int32_t>(v);
        return ZS_OK;
    });
}

int32_t ZSgetEnvDouParameter(ZSenv handle, int32_t code, double* value) {
    return withEnv(handle, [&](Env& env) {
        if (!value) return ZS_ERR_INVALID_ARGUMENT;
        return getValue(env.params, nullptr, code, *value);
    });
}

int32_t ZSsetModelIntParameter(ZSmodel handle, int32_t code, int32_t value) {
    return withModel(handle, [&](Model& m) { return setValue(m.params, code, value, true); });
}

int32_t ZSsetModelDouParameter(ZSmodel handle, int32_t code, double value) {
    return withModel(handle, [&](Model& m) { return setValue(m.params, code, value, false); });
}

int32_t ZSgetModelIntParameter(ZSmodel handle, int32_t code, int32_t* value) {
    return withModel(handle, [&](Model& m) {
        if (!value) return ZS_ERR_INVALID_ARGUMENT;
        // intParam returns a bare number with no room for an error, so an unknown code has to be
        // caught before the call.
        if (!findParam(code)) return ZS_ERR_INVALID_PARAMETER;
        *value = m.intParam(code);
        return ZS_OK;
    });
}

int32_t ZSgetModelDouParameter(ZSmodel handle, int32_t code, double* value) {
    return withModel(handle, [&](Model& m) {
        if (!value) return ZS_ERR_INVALID_ARGUMENT;
        if (!findParam(code)) return ZS_ERR_INVALID_PARAMETER;
        *value = m.doubleParam(code);
        return ZS_OK;
    });
}

// Stochastic settings have no solver yet: any code is kept as given.
int32_t ZSsetModelStocIntParameter(ZSmodel handle, int32_t code, int32_t value) {
    return withModel(handle, [&](Model& m) {
        // The settings are copied out, changed in one entry and assigned back whole. The integer
        // and double setters share this map, so for one code the later call wins.
        std::map<std::int32_t, double> all = m.stocParams.all();
        all[code] = value;
        m.stocParams.assign(all);
        return ZS_OK;
    });
}

int32_t ZSsetModelStocDouParameter(ZSmodel handle, int32_t code, double value) {
    return withModel(handle, [&](Model& m) {
        // Only NaN is refused; infinities are kept.
        if (std::isnan(value)) return ZS_ERR_INVALID_PARAMETER_VALUE;
        std::map<std::int32_t, double> all = m.stocParams.all();
        all[code] = value;
        m.stocParams.assign(all);
        return ZS_OK;
    });
}

int32_t ZSreadModelParameter(ZSmodel handle, const char* file) {
    return withModel(handle, [&](Model& m) {
        return readFile(file, m.params, m.fileErrorLine, m.fileErrorText);
    });
}

int32_t ZSwriteModelParameter(ZSmodel handle, const char* file) {
    return withModel(handle, [&](Model& m) {
        return writeFile(file, m.params, m.env ? &m.env->params : nullptr);
    });
}

int32_t ZSreadEnvParameter(ZSenv handle, const char* file) {
    return withEnv(handle, [&](Env& env) {
        // The line number and text of a failure end here: for an environment the caller gets the
        // return code alone.
        std::int32_t line = 0;
        std::string text;
        return readFile(file, env.params, line, text);
    });
}

int32_t ZSwriteEnvParameter(ZSenv handle, const char* file) {
    return withEnv(handle, [&](Env& env) { return writeFile(file, env.params, nullptr); });
}

}  // extern "C"
