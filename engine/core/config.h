// The engine parameters: the static table of their names, types, defaults and limits,
// the configuration file KESMO.CNF that keeps the values that differ from their
// defaults, and the exchange of the whole table with the front end.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/ksmtype.h"

// Parameter types.
inline constexpr std::int32_t PARAM_SPECIAL = 0;  // HURDLE, HRDLMS, XSOLVR
inline constexpr std::int32_t PARAM_INTEGER = 1;
inline constexpr std::int32_t PARAM_REAL = 2;

// A maximum of -1: no upper limit. Range checks then use INTPARAMLIMIT for integers and
// the state block's BOUNDLIMIT for reals.
inline constexpr std::int32_t NOUPPERLIMIT = -1;
inline constexpr std::int32_t INTPARAMLIMIT = 2147483640;

struct ParamDef {
    std::string_view name;  // six characters
    std::int32_t type;
    std::int32_t intDefault, intMin, intMax;
    double realDefault, realMin, realMax;
};

struct ParamTable {
    std::int32_t count;
    std::array<ParamDef, KSM_NUMPARAMS + 1> entry;  // used from index 1
};

extern const ParamTable PARAMTABLE;

// The parameters whose change forces a new generation, in snapshot order (from index 1).
inline constexpr std::int32_t GENPARAMCOUNT = 20;
extern const std::array<std::int32_t, GENPARAMCOUNT + 1> GENPARAMLIST;

// Parameter numbers.
namespace param {
inline constexpr std::int32_t ILFTOL = 1;
inline constexpr std::int32_t FLFTOL = 2;
inline constexpr std::int32_t INFTOL = 3;
inline constexpr std::int32_t FNFTOL = 4;
inline constexpr std::int32_t RELINT = 5;
inline constexpr std::int32_t NOPTOL = 6;
inline constexpr std::int32_t ITRSLW = 7;
inline constexpr std::int32_t DERCMP = 8;
inline constexpr std::int32_t ITRLIM = 9;
inline constexpr std::int32_t TIMLIM = 10;
inline constexpr std::int32_t OBJCTS = 11;
inline constexpr std::int32_t MXMEMB = 12;
inline constexpr std::int32_t CUTAPP = 13;
inline constexpr std::int32_t ABSINT = 14;
inline constexpr std::int32_t HEURIS = 15;
inline constexpr std::int32_t HURDLE = 16;
inline constexpr std::int32_t IPTOLA = 17;
inline constexpr std::int32_t IPTOLR = 18;
inline constexpr std::int32_t TIM2RL = 19;
inline constexpr std::int32_t NODESL = 20;
inline constexpr std::int32_t LENPAG = 21;
inline constexpr std::int32_t LINLEN = 22;
inline constexpr std::int32_t TERSEO = 23;
inline constexpr std::int32_t STAWIN = 24;
inline constexpr std::int32_t SPLASH = 25;
inline constexpr std::int32_t OROUTE = 26;
inline constexpr std::int32_t WNLINE = 27;
inline constexpr std::int32_t WNTRIM = 28;
inline constexpr std::int32_t STABAR = 29;
inline constexpr std::int32_t FILFMT = 30;
inline constexpr std::int32_t TOOLBR = 31;
inline constexpr std::int32_t CHKDUP = 32;
inline constexpr std::int32_t ECHOIN = 33;
inline constexpr std::int32_t ERRDLG = 34;
inline constexpr std::int32_t USEPNM = 35;
inline constexpr std::int32_t NSTEEP = 36;
inline constexpr std::int32_t NCRASH = 37;
inline constexpr std::int32_t NSLPDR = 38;
inline constexpr std::int32_t SELCON = 39;
inline constexpr std::int32_t PRBLVL = 40;
inline constexpr std::int32_t SOLVEL = 41;
inline constexpr std::int32_t REDUCE = 42;
inline constexpr std::int32_t SCALEM = 43;
inline constexpr std::int32_t PRIMPR = 44;
inline constexpr std::int32_t DUALPR = 45;
inline constexpr std::int32_t DUALCO = 46;
inline constexpr std::int32_t RCMPSN = 47;
inline constexpr std::int32_t MREGEN = 48;
inline constexpr std::int32_t BRANDR = 49;
inline constexpr std::int32_t BRANPR = 50;
inline constexpr std::int32_t CUTOFF = 51;
inline constexpr std::int32_t STRONG = 52;
inline constexpr std::int32_t REOPTB = 53;
inline constexpr std::int32_t REOPTX = 54;
inline constexpr std::int32_t MAXCTP = 55;
inline constexpr std::int32_t RCTLIM = 56;
inline constexpr std::int32_t GUBCTS = 57;
inline constexpr std::int32_t FLWCTS = 58;
inline constexpr std::int32_t LFTCTS = 59;
inline constexpr std::int32_t PLOCTS = 60;
inline constexpr std::int32_t DISCTS = 61;
inline constexpr std::int32_t KNPCTS = 62;
inline constexpr std::int32_t LATCTS = 63;
inline constexpr std::int32_t GOMCTS = 64;
inline constexpr std::int32_t COFCTS = 65;
inline constexpr std::int32_t GCDCTS = 66;
inline constexpr std::int32_t SCLRLM = 67;
inline constexpr std::int32_t SCLRDL = 68;
inline constexpr std::int32_t PRNCLR = 69;
inline constexpr std::int32_t MULTIS = 70;
inline constexpr std::int32_t USEQPR = 71;
inline constexpr std::int32_t GLOBAL = 72;
inline constexpr std::int32_t LNRISE = 73;
inline constexpr std::int32_t LNBIGM = 74;
inline constexpr std::int32_t LNDLTA = 75;
inline constexpr std::int32_t BASCTS = 76;
inline constexpr std::int32_t MAXCTR = 77;
inline constexpr std::int32_t HUMNTM = 78;
inline constexpr std::int32_t DECOMP = 79;
inline constexpr std::int32_t GLBOPT = 80;
inline constexpr std::int32_t GLBDLT = 81;
inline constexpr std::int32_t GLBVBD = 82;
inline constexpr std::int32_t GLBUBD = 83;
inline constexpr std::int32_t GLBBRN = 84;
inline constexpr std::int32_t GLBBXS = 85;
inline constexpr std::int32_t GLBREF = 86;
inline constexpr std::int32_t SUBOUT = 87;
inline constexpr std::int32_t NLPVER = 88;
inline constexpr std::int32_t DBGCLD = 89;
inline constexpr std::int32_t DBGWRM = 90;
inline constexpr std::int32_t LCRASH = 91;
inline constexpr std::int32_t BCROSS = 92;
inline constexpr std::int32_t LOWMEM = 93;
inline constexpr std::int32_t FILOUT = 94;
inline constexpr std::int32_t DBGLVL = 95;
inline constexpr std::int32_t UNARYM = 96;
inline constexpr std::int32_t LINEAR = 97;
inline constexpr std::int32_t LOPTOL = 98;
inline constexpr std::int32_t SECORD = 99;
inline constexpr std::int32_t NONNEG = 100;
inline constexpr std::int32_t BIGMVL = 101;
inline constexpr std::int32_t KILLSC = 102;
inline constexpr std::int32_t TATSLV = 103;
inline constexpr std::int32_t KBESTS = 104;
inline constexpr std::int32_t LCORES = 105;
inline constexpr std::int32_t LCORE1 = 106;
inline constexpr std::int32_t LCORE2 = 107;
inline constexpr std::int32_t LCORE3 = 108;
inline constexpr std::int32_t LCORE4 = 109;
inline constexpr std::int32_t SCALEW = 110;
inline constexpr std::int32_t REFRAQ = 111;
inline constexpr std::int32_t SPSMSZ = 112;
inline constexpr std::int32_t SPSCON = 113;
inline constexpr std::int32_t SPSEED = 114;
inline constexpr std::int32_t SPMTHD = 115;
inline constexpr std::int32_t SPEXPV = 116;
inline constexpr std::int32_t SPMAXS = 117;
inline constexpr std::int32_t PRECIS = 118;
inline constexpr std::int32_t LOOPOP = 119;
inline constexpr std::int32_t HEUCUT = 120;
inline constexpr std::int32_t NUMBIN = 121;
inline constexpr std::int32_t SPBIGM = 122;
inline constexpr std::int32_t NSLPSV = 123;
inline constexpr std::int32_t FORCEB = 124;
inline constexpr std::int32_t NTHRDS = 125;
inline constexpr std::int32_t MTMODE = 126;
inline constexpr std::int32_t BNPBLK = 127;
inline constexpr std::int32_t BNPHEU = 128;
inline constexpr std::int32_t REPROD = 129;
inline constexpr std::int32_t STARTP = 130;
inline constexpr std::int32_t HRDLMS = 131;
inline constexpr std::int32_t SOLVLG = 132;
inline constexpr std::int32_t SPSCEN = 133;
inline constexpr std::int32_t SEPCHR = 134;
inline constexpr std::int32_t XSOLVR = 135;
inline constexpr std::int32_t CLRAPI = 136;
inline constexpr std::int32_t SPERRC = 137;
inline constexpr std::int32_t BASEYR = 138;
inline constexpr std::int32_t IPSTRT = 139;
}

// A general numeric field of `width` characters with `digits` significant digits: fixed
// notation right-aligned in width - 4 characters plus 4 blanks when 0.1 <= |value| <
// 10^digits (and for zero), else 0.ddd..E+xx (a three-digit exponent without the E).
std::string formatG(double value, int width, int digits);

extern "C" {
// Finds and reads the configuration file; leaves its path in CNFPATH. The folders are
// NUL-terminated texts in buffers of dirlen characters.
void GETCONFIG(KSMTYPE* state, const char* dir1, const char* dir2, std::int32_t* dirlen,
               std::int32_t* exists, std::int32_t* err);
// Writes the configuration file; status 0 written, -1 failed.
void PUTCONFIG(KSMTYPE* state, const char* dir1, const char* dir2, std::int32_t* dirlen,
               std::int32_t* status);
// The whole table for the front end: element i-1 of each array is parameter i.
void RETTOLS(KSMTYPE* state, std::int32_t* count, std::int32_t* types, double* values,
             double* defaults, double* minima, double* maxima, std::int32_t* ivalues,
             std::int32_t* idefaults, std::int32_t* iminima, std::int32_t* imaxima);
// Takes the first count values of both arrays back, unchecked.
void RECTOLS(KSMTYPE* state, std::int32_t* count, const double* values,
             const std::int32_t* ivalues);
// The path of the configuration file in use, NUL-terminated in 800 characters.
void GETCFGLOC(KSMTYPE* state, char* buffer);
void SAVEGENPARAMS(KSMTYPE* state);
// -1 when a generator-relevant setting changed since SAVEGENPARAMS, else 0.
std::int32_t PARAMSCHANGED(KSMTYPE* state);
// The FREEZE command.
void FREEZE(std::int32_t* pool, KSMTYPE* state);

// One file: path is an 800-character field, NUL-terminated.
void READCONFIG(KSMTYPE* state, const char* path, std::int32_t* exists, std::int32_t* err);
// Bit 0 of mode set: the file may be created. result -1 written, 0 not.
void WRITECONFIG(KSMTYPE* state, std::int32_t* mode, const char* path, std::int32_t* result);
// Folder and file name joined into an 800-character result.
void JOINPATH(const char* dir, std::int32_t* dirlen, const char* name, char* result);
void BLANKAFTERNUL(char* text, std::int32_t* length);
}
