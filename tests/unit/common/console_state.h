// A state block set up as a fresh session leaves the console (screen, console and output
// all channel 0, empty input stack), with temporary files that vanish with the test.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/ksmtype.h"
#include "engine/core/pool.h"

namespace consolestate {

inline std::unique_ptr<KSMTYPE> make() {
    auto s = std::make_unique<KSMTYPE>();  // value-initialised: all zero
    s->LINECAP = 800;
    s->TAKEMAX = 10;
    s->DIVERTMAX = 10;
    s->OPTIONCOPIES.LINLEN = 80;
    s->OPTIONCOPIES.BASEYR = 1900;
    std::memcpy(s->PROMPTMODEL, "? ", 2);
    std::memcpy(s->PROMPTCMD, ": ", 2);
    std::memcpy(s->PROMPTCONT, ": ", 2);
    s->COMMENTCH = '!';
    s->STABILITY = -1;
    return s;
}

// Gives the state block a fresh, empty pool of `bytes`; `storage` owns its words.
inline void attachPool(KSMTYPE* s, std::vector<std::int64_t>& storage, std::int64_t bytes) {
    storage.assign(static_cast<std::size_t>(bytes / 8 + 1), 0);
    s->NUMHANDLES = KSM_MAXHANDLES;
    KESMHEAPSZ(s, &bytes);
    INTMEM(reinterpret_cast<std::int32_t*>(storage.data()), s);
}

// Puts a command line in place as the reader leaves it: upper case in CMDLINE, as typed
// in CMDLINEORIG, the cursor on the first character.
inline void setCommandLine(KSMTYPE* s, const std::string& typed) {
    std::memset(s->CMDLINE, ' ', KSM_TEXTLEN);
    std::memset(s->CMDLINEORIG, ' ', KSM_TEXTLEN);
    for (std::size_t i = 0; i < typed.size(); ++i) {
        s->CMDLINEORIG[i] = typed[i];
        s->CMDLINE[i] = (typed[i] >= 'a' && typed[i] <= 'z') ? static_cast<char>(typed[i] - 32)
                                                             : typed[i];
    }
    s->CMDLEN = static_cast<std::int32_t>(typed.size());
    s->CMDCURSOR = 1;
}

inline std::string commandLine(const KSMTYPE* s) {
    return std::string(s->CMDLINE, static_cast<std::size_t>(s->CMDLEN > 0 ? s->CMDLEN : 0));
}

// A fresh folder for the test's files, removed at the end.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("kesmo_console_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string write(const std::string& name, const std::string& content) const {
        std::ofstream(file(name), std::ios::binary) << content;
        return file(name);
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs the test body inside a folder and goes back afterwards.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& p) : back_(std::filesystem::current_path()) {
        std::filesystem::current_path(p);
    }
    ~InFolder() { std::filesystem::current_path(back_); }

private:
    std::filesystem::path back_;
};

}  // namespace consolestate
