/*
 * Loads the shared library that evaluates @USER and hands back its handle and the address of
 * MYUSER as integers. USERDLLLOAD obtains the program's folder and passes it to
 * loadUserLibraryFrom; both outputs are zeroed first and set together only when every step has
 * succeeded.
 */
#include "engine/datalinks/user_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "engine/core/accessors.h"
#include "engine/core/host.h"

void loadUserLibraryFrom(std::string_view folder, std::int64_t* module, std::int64_t* function) {
    *module = 0;
    *function = 0;
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path += USERLIBNAME;
    // Only the file beside the program: a full path keeps the loader from searching.
    if (access(path.c_str(), F_OK) != 0) return;
    // RTLD_NOW resolves the library's undefined functions here, so a library that lacks one fails
    // to load instead of failing at a later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return;
    void* entry = dlsym(handle, "MYUSER");
    if (entry == nullptr) {
        const std::string text = "KESMO was unable to locate exported function MYUSER in " +
                                 std::string(USERLIBNAME) + ".";
        SIGBOXF(text.c_str());
        dlclose(handle);
        return;
    }
    *module = reinterpret_cast<std::int64_t>(handle);
    *function = reinterpret_cast<std::int64_t>(entry);
}

extern "C" void USERDLLLOAD(std::int64_t* module, std::int64_t* function) {
    *module = 0;
    *function = 0;
    char folder[GETPROGDIR_BUFLEN + 1] = {};
    std::int32_t length = 0;
    if (GETPROGDIR(folder, &length) != 1 || length <= 0) return;
    try {
        loadUserLibraryFrom(std::string_view(folder, static_cast<std::size_t>(length)), module,
                            function);
    } catch (...) {
        *module = 0;
        *function = 0;
    }
}
