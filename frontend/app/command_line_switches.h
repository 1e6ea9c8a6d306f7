// The desktop program's own switches -o, -l and -t over the platform's command-line walk.
#pragma once

#include <memory>

#include "frontend/app/kesmo_app.h"

// Keeps the values of -o, -l and -t in the application object and hands every other
// argument to the platform parser unchanged.
class CXCommandLineInfo : public CCommandLineInfo {
public:
    explicit CXCommandLineInfo(CKESMOApp& app) : m_app(app) {}
    void ParseParam(const char* param, bool isSwitch, bool isLast) override;

private:
    CKESMOApp& m_app;
};

// A new 256-byte buffer with the value that follows the switch letter at `letter`: blanks
// skipped, up to a double quote, the end or 255 characters. Null when it cannot be had.
std::unique_ptr<char[]> CopySwitchValue(const char* letter);
