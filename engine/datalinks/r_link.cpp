/*
 * Reaches R through a shared library that is loaded while the program runs. RLINKSTART goes
 * through RLINKINIT and RLINKLOAD to rLinkLoadFrom, which builds the path and loads the library;
 * the two handles that come back are kept in the state block. The other wrappers take those
 * handles, find their function with lookUp and hand its result code back unchanged. Until
 * RLINKSTART has succeeded the module is 0, and they answer with a code of their own.
 */
#include "engine/datalinks/r_link.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "engine/core/accessors.h"
#include "links/rlink/kesmr.h"

namespace {

// The library's function `name` in the form Fn, or null.
template <class Fn>
Fn lookUp(const std::int64_t* module, const char* name) {
    // On Linux a null handle makes dlsym search the whole program instead of one library, so a
    // module of 0 has to stop here.
    if (module == nullptr || *module == 0) return nullptr;
    return reinterpret_cast<Fn>(dlsym(reinterpret_cast<void*>(*module), name));
}

}  // namespace

std::int64_t rLinkLoadFrom(std::string_view folder) {
    try {
        std::string path(folder);
        // Must come before back(), which needs at least one character.
        if (path.empty()) return 0;
        if (path.back() != '/') path += '/';
        // RTLD_NOW below resolves the library's functions at load time, so an unresolved one fails
        // here and not in the middle of a later call.
        path += RLINKLIBNAME;
        // A full path, so that the loader looks nowhere else.
        if (access(path.c_str(), F_OK) != 0) return 0;
        // Kept for the life of the process: the R inside it cannot be started twice.
        return reinterpret_cast<std::int64_t>(
            dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    } catch (...) {
        // Building the path can throw when memory runs out; that ends as 0, just like a failed
        // load, and does not pass through the extern "C" callers.
        return 0;
    }
}

extern "C" {

std::int64_t RLINKLOAD() {
    char folder[GETPROGDIR_BUFLEN + 1] = {};
    std::int32_t length = 0;
    if (GETPROGDIR(folder, &length) != 1 || length <= 0) return 0;
    return rLinkLoadFrom(std::string_view(folder, static_cast<std::size_t>(length)));
}

std::int32_t RLINKINIT(std::int64_t* module, std::int64_t* session) {
    *module = 0;
    *session = 0;
    // Works on local copies, so that a failure leaves both of the caller's handles 0. The library
    // stays loaded after a failed init, and a later try gets it again from dlopen.
    std::int64_t loaded = RLINKLOAD();
    const auto init = lookUp<RKesmoInitFn>(&loaded, "RKesmoInit");
    if (init == nullptr) return RLINK_NOLINK;
    std::int64_t opened = 0;
    const std::int32_t result = init(&opened);
    if (result != 0) return result;
    *module = loaded;
    *session = opened;
    return RLINK_OK;
}

std::int32_t RLINKSTART(KSMTYPE* state) {
    // An open session is reused, so this may be called before each use of R.
    if (state->RSESSION != 0) return RLINK_OK;
    const std::int32_t result = RLINKINIT(&state->RMODULE, &state->RSESSION);
    if (result != RLINK_OK) {
        state->RMODULE = 0;
        state->RSESSION = 0;
    }
    return result;
}

std::int32_t RLINKQUERY(std::int64_t* module, std::int64_t* session, const char* command) {
    const auto fn = lookUp<RKesmoQueryFn>(module, "RKesmoQuery");
    return fn == nullptr ? RLINK_NOQUERY : fn(*session, command);
}

// Without the function there is nothing to call, and that counts as success. The handles keep
// their values, and RLINKSTART opens no new session until RSESSION is 0 again.
std::int32_t RLINKDELETE(std::int64_t* module, std::int64_t* session) {
    const auto fn = lookUp<RKesmoDeleteFn>(module, "RKesmoDelete");
    return fn == nullptr ? RLINK_OK : fn(*session);
}

std::int32_t RLINKLASTERR(std::int64_t* module, std::int64_t* session, std::int32_t* len,
                          char* buffer) {
    // The room is saved before *len is cleared; the length is written back only on success.
    const std::int32_t room = *len;
    *len = 0;
    const auto fn = lookUp<RKesmoGetLastErrorMessageFn>(module, "RKesmoGetLastErrorMessage");
    if (fn == nullptr) return RLINK_NOLINK;
    std::int32_t n = room;
    const std::int32_t result = fn(*session, &n, buffer);
    if (result == RLINK_OK) *len = n;
    return result;
}

std::int32_t RLINKGETDIMS(std::int64_t* module, std::int64_t* session, const char* name,
                          std::int32_t* nDims, std::int32_t* dims, std::int32_t* count) {
    const auto fn = lookUp<RKesmoGetObjectDimensionsFn>(module, "RKesmoGetObjectDimensions");
    if (fn == nullptr) return RLINK_NOLINK;
    // When only the counts are wanted, dims is replaced by null, so the caller may pass any
    // pointer for it.
    return fn(*session, name, nDims, *nDims < 0 ? nullptr : dims, count);
}

std::int32_t RLINKGETNUMERIC(std::int64_t* module, std::int64_t* session, const char* name,
                             std::int32_t* count, double* values) {
    const auto fn = lookUp<RKesmoGetNumericObjectFn>(module, "RKesmoGetNumericObject");
    if (fn == nullptr) return RLINK_NOLINK;
    return fn(*session, name, count, *count < 0 ? nullptr : values);
}

// Uses the same library function as RLINKGETTEXT, but with both buffers null. Call it first to
// size them: a count of 3 means 6 entries in ints.
std::int32_t RLINKGETTEXTSIZE(std::int64_t* module, std::int64_t* session, const char* name,
                              std::int32_t* count, std::int32_t* total) {
    const auto fn = lookUp<RKesmoGetTextObjectFn>(module, "RKesmoGetTextObject");
    if (fn == nullptr) return RLINK_NOLINK;
    return fn(*session, name, count, nullptr, total, nullptr);
}

std::int32_t RLINKGETTEXT(std::int64_t* module, std::int64_t* session, const char* name,
                          std::int32_t* count, std::int32_t* ints, std::int32_t* total,
                          char* chars) {
    const auto fn = lookUp<RKesmoGetTextObjectFn>(module, "RKesmoGetTextObject");
    if (fn == nullptr) return RLINK_NOLINK;
    return fn(*session, name, count, ints, total, chars);
}

std::int32_t RLINKPUTNUMERIC(std::int64_t* module, std::int64_t* session, const char* name,
                             std::int32_t* nDims, const std::int32_t* dims, std::int32_t* n,
                             const double* values) {
    const auto fn = lookUp<RKesmoPutNumericObjectFn>(module, "RKesmoPutNumericObject");
    if (fn == nullptr) return RLINK_NOLINK;
    return fn(*session, name, *nDims, dims, *n, values);
}

// With *nDims 2 and *count 3, strings holds 6 strings; with *nDims 0 it holds 3.
std::int32_t RLINKPUTSTRINGS(std::int64_t* module, std::int64_t* session, const char* name,
                             std::int32_t* nDims, std::int32_t* count, const char* strings) {
    const auto fn = lookUp<RKesmoPutStringsFn>(module, "RKesmoPutStrings");
    if (fn == nullptr) return RLINK_NOLINK;
    return fn(*session, name, *nDims, *count, strings);
}

}  // extern "C"
