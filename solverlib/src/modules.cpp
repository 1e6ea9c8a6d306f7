/*
 * Finds the folder this library was loaded from and opens module files with dlopen, taking the
 * first candidate that loads. openModule gathers the reason for each refusal in the caller's
 * string. A single failure text, shared by the whole process and guarded by a mutex, is set by
 * noteModuleFailure and copied out by lastModuleFailure.
 */
#include "modules.h"

#include <dlfcn.h>

#include <mutex>

namespace zumra {

namespace {

std::mutex& failureMutex() {
    static std::mutex m;
    return m;
}

std::string& failureText() {
    static std::string text;
    return text;
}

}  // namespace

std::string libraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    const std::string_view self(info.dli_fname);
    // /opt/a/lib.so gives /opt/a/, while a bare file name has no slash and gives an empty string.
    const auto slash = self.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(self.substr(0, slash + 1));
}

void* openModule(std::initializer_list<std::string_view> candidates, std::string& failure) {
    failure.clear();
    // Kept open for good: the solvers keep process-wide state of their own.
    constexpr int kMode = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
    for (std::string_view file : candidates) {
        if (file.empty()) continue;
        const std::string path(file);
        if (void* handle = dlopen(path.c_str(), kMode)) return handle;
        // Reading dlerror also clears it, so it is called once per failure and its result kept.
        const char* why = dlerror();
        if (!failure.empty()) failure += "; ";
        failure += why != nullptr ? std::string(why) : path + ": cannot be opened";
    }
    if (failure.empty()) failure = "no file to open";
    return nullptr;
}

void noteModuleFailure(std::string_view failure) {
    const std::lock_guard<std::mutex> lock(failureMutex());
    failureText().assign(failure);
}

std::string lastModuleFailure() {
    const std::lock_guard<std::mutex> lock(failureMutex());
    return failureText();
}

}  // namespace zumra
