/*
 * Sorts the program's arguments into switches and plain parameters and records what they ask for.
 * CKESMOApp::ParseCommandLine calls the virtual ParseParam once for each argument, in order. The
 * CXCommandLineInfo override picks its own switches by their first letter and stores a copied
 * value in the application object; the rest goes to the base class, which sets the shell command,
 * the run flags and the file name.
 */
#include "frontend/app/command_line_switches.h"

#include <cstring>
#include <new>
#include <strings.h>

namespace {
constexpr int kSwitchBufferSize = 256;
}

std::unique_ptr<char[]> CopySwitchValue(const char* letter) {
    const char* p = letter + 1;
    while (*p == ' ') ++p;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kSwitchBufferSize]);
    if (!buffer) return nullptr;
    int n = 0;
    // The bound keeps one place for the terminator. For "l  out.txt" the letter and two blanks are
    // passed over, seven characters are copied and the terminator lands at index 7.
    while (n < kSwitchBufferSize - 1 && p[n] != '\0' && p[n] != '"') {
        buffer[n] = p[n];
        ++n;
    }
    buffer[n] = '\0';
    return buffer;
}

void CXCommandLineInfo::ParseParam(const char* param, bool isSwitch, bool isLast) {
    if (!isSwitch) {
        CCommandLineInfo::ParseParam(param, isSwitch, isLast);
        return;
    }
    const char* p = param;
    while (*p == ' ') ++p;
    std::unique_ptr<char[]>* member = nullptr;
    switch (*p) {
    case 'L': case 'l': member = &m_app.m_pszLogPath; break;
    case 'O': case 'o': member = &m_app.m_pszOpenPath; break;
    case 'T': case 't': member = &m_app.m_pszTakePath; break;
    default:
        CCommandLineInfo::ParseParam(param, isSwitch, isLast);
        return;
    }
    // A repeated switch replaces the earlier value, and a failed copy leaves the member null
    // rather than holding the old path.
    member->reset();
    *member = CopySwitchValue(p);
}

// The platform's own switches: embedding, automation, registration and printing; the first
// plain parameter names a file to open.
void CCommandLineInfo::ParseParam(const char* param, bool isSwitch, bool isLast) {
    if (isSwitch) {
        // ParseCommandLine has removed one leading dash, so the second spelling matches an
        // argument typed with two.
        if (strcasecmp(param, "Embedding") == 0 || strcasecmp(param, "-Embedding") == 0) {
            m_bRunEmbedded = true;
            m_bShowSplash = false;
        } else if (strcasecmp(param, "Automation") == 0 || strcasecmp(param, "-Automation") == 0) {
            m_bRunAutomated = true;
            m_bShowSplash = false;
        } else if (strcasecmp(param, "Register") == 0 || strcasecmp(param, "Regserver") == 0) {
            m_nShellCommand = AppRegister;
        } else if (strcasecmp(param, "Unregister") == 0 ||
                   strcasecmp(param, "Unregserver") == 0) {
            m_nShellCommand = AppUnregister;
        } else if (strcasecmp(param, "p") == 0) {
            m_nShellCommand = FilePrint;
        }
    } else if (m_strFileName.empty()) {
        m_strFileName = param;
    }
    if (isLast && m_nShellCommand == FileNew && !m_strFileName.empty())
        m_nShellCommand = FileOpen;
}

void CKESMOApp::ParseCommandLine(CCommandLineInfo& info, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool isSwitch = arg[0] == '-' || arg[0] == '/';
        info.ParseParam(isSwitch ? arg + 1 : arg, isSwitch, i == argc - 1);
    }
}
