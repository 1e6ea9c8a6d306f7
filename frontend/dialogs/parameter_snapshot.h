// The front end's copy of the engine's parameter table, and the readers of the option
// dialogs' numeric fields.
#pragma once

#include <string_view>

struct KSMTYPE;

inline constexpr int kToleranceSlots = 140;
inline constexpr int kParamTypeNone = 0;
inline constexpr int kParamTypeInteger = 1;
inline constexpr int kParamTypeReal = 2;

// Entry i (from 0) is the engine's parameter i + 1. Only the arrays of an entry's type
// mean anything; the last slot is never filled.
class CKESMOTolerances {
public:
    // Reads the table of the application's engine, when there is one.
    CKESMOTolerances();
    // Reads the table of `state`; a null state leaves the snapshot empty.
    explicit CKESMOTolerances(KSMTYPE* state);
    virtual ~CKESMOTolerances() = default;

    void Retrieve();
    // Sends the current values of the first m_nCount entries back; the engine applies them.
    void Record();
    // In memory only, until Record.
    void ResetToDefaults();

    int m_nCount = 0;
    double m_dValue[kToleranceSlots] = {};
    double m_dDefault[kToleranceSlots] = {};
    double m_dMinimum[kToleranceSlots] = {};
    double m_dMaximum[kToleranceSlots] = {};
    int m_nValue[kToleranceSlots] = {};
    int m_nDefault[kToleranceSlots] = {};
    int m_nMinimum[kToleranceSlots] = {};
    int m_nMaximum[kToleranceSlots] = {};
    int m_nType[kToleranceSlots] = {};

private:
    KSMTYPE* m_pState = nullptr;
};

// 1 for "N", "NO", "NON" or "NONE" in any case, blanks around ignored.
int IsNoneText(std::string_view text);
// A decimal integer; a none-text gives 0 with *isNone 1, trailing characters -1 with *bad 1.
int ParseIntOption(std::string_view text, int* isNone, int* bad);
// A real number in decimal or exponent notation; magnitudes above 1e200 are refused.
double ParseRealOption(std::string_view text, int* isNone, int* bad);
// 1 when the values differ by more than a relative 1e-10 (an absolute 1e-10 against 0).
int DiffersBeyondTolerance(const double* newValue, const double* oldValue);
