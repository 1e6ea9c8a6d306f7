// The application object's own platform work: the program's folder, the start-up trace,
// the runtime libraries, the output buffer, the end of the session and the update check.
// Start-up and shut-down, which build and tear down the windows, are in app_startup.cpp, so
// that this unit includes none of the front end's own headers.
#include "frontend/app/kesmo_app.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

std::int32_t* g_pPool = nullptr;
KSMTYPE* g_pState = nullptr;
std::int64_t g_nPoolBytes = 0;
CMainFrame* g_pMainFrame = nullptr;
char* g_pScriptBuffer = nullptr;
char* g_pScriptReadPos = nullptr;
bool appFileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void appMessageBox(const std::string& text) {
    QMessageBox::warning(nullptr, QStringLiteral("KESMO 19.0"), QString::fromLocal8Bit(text.c_str()));
}

namespace {
constexpr int kMaxPath = 260;

// Libraries the program loads from its own folder, in this order.
constexpr std::array<const char*, 4> kRuntimeLibraries = {
    "libzumra64.so", "libkesmdb64.so", "libkesmf64.so", "libkesmxl64.so"};
// The update library is outside the system: used when it is there, never required.
constexpr const char* kUpdateLibrary = "libkesmau64.so";
constexpr const char* kUpdateProduct = "Kesmo64";


void* updateLibrary(const char* folder) {
    const std::string path = std::string(folder) + kUpdateLibrary;
    if (!appFileExists(path)) return nullptr;
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}
}  // namespace

CKESMOApp::CKESMOApp() = default;

int CKESMOApp::GetModulePath() {
    std::array<char, PATH_MAX> exe{};
    const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0 || n >= kMaxPath) return 0;
    std::string_view path(exe.data(), static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return 0;
    std::memcpy(m_szProgramDir, path.data(), slash + 1);
    m_szProgramDir[slash + 1] = '\0';
    return 1;
}

void CKESMOApp::TraceStartup(int checkpoint) {
    if (m_bTraceStartup == 0 || m_strTraceFile.empty()) return;
    std::FILE* f = std::fopen(m_strTraceFile.c_str(), checkpoint == 100 ? "w" : "a");
    if (f == nullptr) return;
    std::fprintf(f, "%d\n", checkpoint);
    std::fclose(f);
}

int CKESMOApp::LoadRuntimeLibraries() {
    const std::string folder = m_szProgramDir;
    for (const char* name : kRuntimeLibraries) {
        const std::string path = folder + name;
        if (!appFileExists(path)) {
            appMessageBox("Unable to load: " + path);
            return 0;
        }
    }
    // The program already links these: loading each by its full path from the program's
    // folder makes sure that the copies there are the ones bound.
    for (const char* name : kRuntimeLibraries) {
        const std::string path = folder + name;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (handle == nullptr) {
            appMessageBox("Unable to load: " + path);
            return 0;
        }
        m_loadedLibraries.push_back(handle);
    }
    return 1;
}

void CKESMOApp::FreeRuntimeLibraries() {
    for (auto it = m_loadedLibraries.rbegin(); it != m_loadedLibraries.rend(); ++it) dlclose(*it);
    m_loadedLibraries.clear();
}

void CKESMOApp::ReportInitError(int code) {
    appMessageBox("Unable to initialize the Kesmo application (" + std::to_string(code) +
               "). Please contact ZUMRA Systems technical support.");
}

bool CKESMOApp::AllocateOutputBuffer() {
    m_pOutputBuffer.reset(new (std::nothrow) char[kOutputCapacity + 1]);
    if (!m_pOutputBuffer) return false;
    m_nOutputCapacity = kOutputCapacity;
    m_nOutputUsed = 0;
    m_nOutputLogged = 0;
    m_pOutputBuffer[0] = '\0';
    return true;
}

void CKESMOApp::PostQuitMessage() {
    m_bQuitPosted = true;
    // Not quit(): that first asks every window to close, and a frame still on its way out
    // refuses, which would keep the program running.
    // Outside the program's event loop (as in tests) there is nothing to end.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

int CKESMOApp::ExitInstance() { return 0; }

int CKESMOApp::CheckForUpdates(int interactive) {
    void* lib = updateLibrary(m_szProgramDir);
    if (lib == nullptr) return 0;
    using CheckFn = int (*)(const char*, const char*, int, int);
    int result = 0;
    if (auto fn = reinterpret_cast<CheckFn>(dlsym(lib, "CheckForUpdate"))) {
        static constexpr char kVersion[] = KESMO_PRODUCT_VERSION;
        result = fn(kUpdateProduct, kVersion, interactive != 0 ? 1 : 0, 0);
    }
    dlclose(lib);
    return result;
}

bool CKESMOApp::OnUpdateAutoUpdate() const {
    void* lib = updateLibrary(m_szProgramDir);
    if (lib == nullptr) return false;
    using IsOnFn = int (*)(const char*);
    bool on = false;
    if (auto fn = reinterpret_cast<IsOnFn>(dlsym(lib, "AutoUpdateIsOn"))) on = fn(kUpdateProduct) != 0;
    dlclose(lib);
    return on;
}
