// The engine state block: the whole run-time state of one engine session.
// The caller allocates it and frees it; every engine routine receives it by address.
// Fields keep their documented names and are grouped by region in storage order.
// Indexed arrays are sized one larger than their count and used from index 1.
#pragma once

#include <cstdint>

#include "engine/core/file_unit_table.h"
#include "engine/core/option_copies.h"
#include "engine/core/symtab.h"

using OUTCHANNEL = std::uint64_t;

inline constexpr int KSM_MAXHANDLES = 100000;
inline constexpr int KSM_NUMPARAMS = 139;
inline constexpr int KSM_TEXTLEN = 800;
inline constexpr int KSM_SYMBUFFLEN = 3200;
inline constexpr int KSM_STACKMAX = 10;
inline constexpr int KSM_NUMSYMKINDS = 13;
inline constexpr int KSM_MAXLOOPVARS = 48;
inline constexpr int KSM_CAPTURELEN = 4096;
inline constexpr int KSM_SOLVEINFOSLOTS = 64;

struct KSMTYPE {
    // Region 1: model header.
    std::int32_t NUMLINES;
    std::int32_t SOLSTATUS;
    std::int32_t LINETAB, TEXTBLK;
    std::int32_t TEXTCAP, LINETABCAP;
    std::int32_t TITLEBLK, TITLELEN;
    std::int32_t INCLUDECOUNT;
    std::int32_t COMPTEXT, COMPTEXTLEN, GENTEXT, GENTEXTLEN, SOLVETEXT, SOLVETEXTLEN;

    // Region 2: HANDLETABLE, the memory pool's block table.
    std::int64_t BLKSTART[KSM_MAXHANDLES + 1];
    std::int64_t POOLWORDS, MINFREEWORDS, FREEWORDS, MOVEDWORDS;
    std::int64_t BLKSIZE[KSM_MAXHANDLES + 1];
    std::int32_t BLKNEXT[KSM_MAXHANDLES + 1];
    std::int32_t BLKPREV[KSM_MAXHANDLES + 1];
    std::int32_t FREEHEAD, FIRSTBLK, NUMHANDLES, COMPACTED, MINFREEHANDLES, NUMCOMPACTS,
        NUMMOVED, FREEHANDLES;

    // Region 3: session and console.
    std::int32_t TRACELEVEL;
    std::int32_t CMDLEN;
    std::int32_t LINECAP;
    std::int32_t CONSOLECHANNEL;
    std::int32_t MORECOUNT;
    std::int32_t CMDCURSOR;
    std::int32_t BATCHMODE;
    std::int32_t NAMEWORDS;
    std::int32_t TAKEDEPTH, TAKEMAX;
    std::int32_t DIVERTDEPTH, DIVERTMAX;
    std::int32_t HOSTKIND;
    std::int64_t CMDINPUT;
    OUTCHANNEL CUROUTPUT;
    std::int64_t TAKESTACK[KSM_STACKMAX + 1];
    OUTCHANNEL DIVERTSTACK[KSM_STACKMAX + 1];
    OUTCHANNEL SCREENCHANNEL;

    // Region 4: file units.
    FileUnitTable FILEUNITS;

    // Region 5: model-text reader.
    std::int32_t BUFFCAP, MODPTR, BUFFPTR, BUFFEND, READLINE, PUSHLEN, SRCLINE, PUSHCNT;

    // Region 6: parameter values and the working copies the engine reads.
    std::int32_t PARAMIVAL[KSM_NUMPARAMS + 1];
    double PARAMDVAL[KSM_NUMPARAMS + 1];
    OptionCopies OPTIONCOPIES;

    // Region 7: database login.
    std::int32_t DBUSERLEN, DBPWDLEN, DBFIELDMAX;

    // Region 8: generated-model counts.
    std::int32_t NUMROWS, NUMVARS, NUMINTVARS;
    std::int32_t DIGITNAMES;

    // Region 9: compiled code.
    std::int32_t CODEBLOCK;
    std::int32_t EXPRTABLE, NUMEXP;
    std::int32_t NUMINS;
    std::int32_t CODECAP;

    // Region 10: scalar model.
    std::int32_t NUMFIXED;
    std::int32_t LASTROW;
    std::int32_t GENROWCOUNT;

    // Region 11: symbol and set tables.
    SYMTAB SYMTABS[KSM_NUMSYMKINDS + 1];
    char LOOPVARNAMES[KSM_MAXLOOPVARS][64];  // the kind-3 names
    std::int32_t NUMLOOPVARS;
    std::int32_t NUMSETS;
    std::int32_t NUMSCALARS;

    // Region 12: report request tables (subsystem 7).

    // Region 13: numeric constants.
    std::int32_t WORDSPERDBL;
    double LNBOUNDLIMIT;
    double BOUNDLIMIT;
    std::int32_t STATSKIND;

    // Region 14: message arguments.
    std::int32_t ERRINT1, ERRINT2, ERRINT3, ERRINT4;
    double ERRREAL1, ERRREAL2, ERRREAL3, ERRREAL4, ERRREAL5;

    // Region 15: handles and session switches.
    std::int64_t SOLVEINFO[KSM_SOLVEINFOSLOTS + 1];
    std::int64_t ZSENVHANDLE, ZSMODELHANDLE;
    std::int32_t MODELHIDDEN;
    std::int32_t STABILITY;
    double STARTSECS;
    std::int32_t STARTDAY;
    std::int64_t USERFUNCPTR, USERDLL;
    std::int32_t DIALOGPROMPT;
    std::int64_t SSHANDLE;
    std::int64_t ENVSLOT;
    struct {
        std::int32_t FLAG, LENGTH, CAPACITY;
        char TEXT[KSM_CAPTURELEN];
        std::int32_t ERRNUM;
    } CAPTUREBUFFER;
    std::int32_t METHODINT[16];
    std::int64_t METHODI8[16];

    // Region 16: report and run options.
    std::int32_t REPORTBITS;
    std::int32_t STATUSWINCODE;
    std::int32_t SCALARWORD;
    std::int32_t OLDSYNTAX, OLDSYNTAX2;
    std::int32_t SHOWPARSELINE;
    std::int32_t GENSNAPI, GENSNAPD;
    std::int32_t GENDISPLAY;
    std::int32_t APIOVRCOUNT, APIOVRBLK, APIOVRCHANGED;
    double SOLVEPROGRESS;
    std::int32_t INTERRUPTSTATUS;
    std::int32_t ONCECOUNT;
    std::int32_t BIGNUMCOUNT;
    std::int32_t CALCRUNNING;

    // Region 17: message and generation state.
    char LINEMARK[6];
    std::int32_t ERRINMODEL;
    std::int32_t LASTERRNO;
    std::int32_t DEBUGERRWORD;
    std::int32_t GENSTATE;
    std::int32_t SCALARGENWORD;
    std::int32_t OUTSUPPRESS;

    // Region 18: text buffers (NUL after the last character when handed to C-style code).
    char CMDLINE[KSM_TEXTLEN + 1];
    char CMDLINEORIG[KSM_TEXTLEN + 1];
    char SYMBUFF[KSM_SYMBUFFLEN + 1];
    char INCLINEBUF[KSM_TEXTLEN + 1];
    char FMTBUF[802 + 1];
    char DBUSERID[128];
    char DBPASSWORD[128];
    char CNFPATH[KSM_TEXTLEN + 1];
    char ERRFILE[KSM_TEXTLEN + 1];
    char ERRTEXT[KSM_TEXTLEN + 1];

    // Region 19: single characters and prompts.
    char PROMPTMODEL[2];
    char PROMPTCMD[2];
    char PROMPTCONT[2];
    char ENDLINECH, STARCH, COMMENTCH, CRCH, LFCH, NULCH, SECTIONCH;

    // Region 20: solver log and run timer.
    std::int32_t SOLVERLOGOPEN, SOLVERLOGLEVEL, SOLVERLOGKIND;
    std::int64_t SOLVERLOGHANDLE;
    char SOLVERLOGNAME[KSM_TEXTLEN + 1];
    char SOLVERPARFILE[KSM_TEXTLEN + 1];
    double RUNTIMER[3];
    std::int32_t SAMPLERWORD;
    char XSOLVRTEXT[KSM_TEXTLEN + 1];
    std::int64_t RSESSION, RMODULE, RSPARE;
};

// Process-wide values, the same for every session of the process; INIT rewrites them.
extern char CNFNAME[10];
extern char SOLVERDLLPATH[4097];
