#include "engine/datalinks/link_library.h"

#include <dlfcn.h>

#include <string>
#include <string_view>

namespace linklib {

namespace {

// The folder of the file that holds this code (the engine library, or a program that has
// the engine built in), with its final slash; empty when unknown.
std::string engineFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&engineFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    const std::string_view self(info.dli_fname);
    const auto slash = self.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(self.substr(0, slash + 1));
}

}  // namespace

void* open(const char* file) {
    try {
        // Kept open for the life of the process: the links keep state of their own.
        constexpr int kMode = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
        const std::string_view path(file);
        const std::string name(path.substr(path.rfind('/') + 1));
        if (const std::string folder = engineFolder(); !folder.empty())
            if (void* handle = dlopen((folder + name).c_str(), kMode)) return handle;
        if (void* handle = dlopen(name.c_str(), kMode)) return handle;
        // The loader's search runs from the object that calls dlopen: under a sanitizer that
        // is the sanitizer's runtime, which has no search path of the engine's.
        return path.find('/') != std::string_view::npos ? dlopen(file, kMode) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

void* symbol(void* library, const char* name) {
    return library != nullptr ? dlsym(library, name) : nullptr;
}

}  // namespace linklib
