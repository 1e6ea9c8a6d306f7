// Reads MPS files with zumra64 and solves each: the integer solver when the model has
// integer variables, the linear one otherwise. One line per file:
//   <file> <status> <objective> <seconds>
// where seconds covers reading and solving, as a stand-alone solver run would. Exits 1 when
// a file could not be read or solved.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "solverlib/include/zumra.h"

namespace {

struct Env {
    ZSenv handle = 0;
    Env() {
        std::int32_t rc = 0;
        handle = ZScreateEnv(&rc);
        if (rc != ZS_OK) handle = 0;
    }
    ~Env() {
        if (handle != 0) ZSdeleteEnv(&handle);
    }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;
};

struct Model {
    ZSmodel handle = 0;
    explicit Model(ZSenv env) {
        std::int32_t rc = 0;
        handle = ZScreateModel(env, &rc);
        if (rc != ZS_OK) handle = 0;
    }
    ~Model() {
        if (handle != 0) ZSdeleteModel(&handle);
    }
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
};

std::string message(ZSenv env, std::int32_t code) {
    char text[ZS_MAX_ERROR_MESSAGE_LENGTH] = {};
    ZSgetErrorMessage(env, code, text, sizeof text);
    return std::to_string(code) + " " + text;
}

// 0 when solved (whatever the status), else the library's code.
std::int32_t solveFile(ZSenv env, const char* file, std::int32_t threads) {
    const auto start = std::chrono::steady_clock::now();
    Model model(env);
    if (model.handle == 0) return ZS_ERR_NO_MEMORY;
    if (threads > 0) ZSsetModelIntParameter(model.handle, ZS_IPARAM_NUM_THREADS, threads);
    std::int32_t rc = ZSreadMPSFile(model.handle, file, ZS_MPS_FIXED);
    if (rc != ZS_OK) {
        std::fprintf(stderr, "%s: %s\n", file, message(env, rc).c_str());
        return rc;
    }
    std::int32_t integers = 0, binaries = 0;
    ZSgetInfo(model.handle, ZS_IINFO_NUM_INT, &integers);
    ZSgetInfo(model.handle, ZS_IINFO_NUM_BIN, &binaries);
    const bool mip = integers + binaries > 0;
    std::int32_t status = 0;
    rc = mip ? ZSsolveMIP(model.handle, &status) : ZSoptimize(model.handle, ZS_METHOD_FREE, &status);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rc != ZS_OK) {
        std::fprintf(stderr, "%s: %s\n", file, message(env, rc).c_str());
        return rc;
    }
    double objective = 0.0;
    ZSgetInfo(model.handle, mip ? ZS_DINFO_MIP_OBJ : ZS_DINFO_POBJ, &objective);
    std::printf("%s %d %.10g %.6f\n", file, status, objective, seconds);
    return ZS_OK;
}

}  // namespace

int main(int argc, char** argv) {
    std::int32_t threads = 0;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--threads") == 0) {
        threads = static_cast<std::int32_t>(std::strtol(argv[2], nullptr, 10));
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: solve_mps [--threads N] FILE.mps...\n");
        return 2;
    }
    Env env;
    if (env.handle == 0) {
        std::fprintf(stderr, "solve_mps: no solver environment\n");
        return 1;
    }
    int failed = 0;
    for (int i = first; i < argc; ++i)
        if (solveFile(env.handle, argv[i], threads) != ZS_OK) failed = 1;
    return failed;
}
