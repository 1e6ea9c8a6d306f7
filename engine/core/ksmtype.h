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
    // The highest handle handed out since INTMEM: those above it are free, their entries
    // zero, and on no list (the free list holds released ones only), so that a start
    // touches none of the table's megabytes. The block is zeroed when it is allocated.
    std::int32_t HANDLEMARK;
    // The highest pool word any block has covered since INTMEM: the pages above it hold
    // nothing and, in a fresh pool, were never written, so they are worth backing ahead.
    std::int64_t REACHEDWORDS;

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
    std::int32_t NOAUTOTAKE;  // > 0: a scripted session skips the start-up command file
    std::int32_t CMDREQUEST;  // 1 while the command processor waits for its next command
    std::int32_t SCRIPTENDASKS;  // questions answered blank since the caller's script ran out
    std::int32_t CMDLINEMORE;  // > 0: the line just read was too long and goes on in the next read
    std::int32_t WHOLELINES;   // > 0: the reader joins the pieces of a long line itself
    // The TAKE depth model text is being read at: that file's end ends the text, and the
    // field becomes -1 then; 0 when no model text is being read from a TAKE file.
    std::int32_t TAKEFLOOR;
    std::int64_t CMDINPUT;
    OUTCHANNEL CUROUTPUT;
    std::int64_t TAKESTACK[KSM_STACKMAX + 1];
    OUTCHANNEL DIVERTSTACK[KSM_STACKMAX + 1];
    OUTCHANNEL SCREENCHANNEL;
    // Blanks that ended the last @WRITE text, which the channel writers cut from a text's
    // end: written in front of the next @WRITE text on the same channel.
    std::int32_t WRITEBLANKS;
    OUTCHANNEL WRITEBLANKCHANNEL;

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
    std::int32_t NUMSCENARIOS;  // scenarios of the stochastic model
    // Statistics of the model loaded in the solver library: class code, nonlinear variables,
    // nonlinear constraints, nonzeros, nonlinear nonzeros; and those of the deterministic
    // equivalent (constraints, nl constraints, variables, nl variables, integers, nonzeros,
    // nl nonzeros), from index 1.
    std::int32_t MODELCLASS, NLPMODEL, GENNLCONS, GENNONZEROS, GENNLNONZEROS;
    std::int32_t DETEQSTATS[7 + 1];
    std::int32_t RNDVARCOUNT;  // random variables: the last columns of a stochastic model
    // Range report: double blocks of GENVARS (VARRANGE*) and GENROWS + 1 (ROWRANGE*) entries.
    std::int32_t GENVARS, GENROWS, NLPRANGESKIP;
    std::int32_t VARRANGEA, VARRANGEB, ROWRANGEA, ROWRANGEB;
    std::int32_t DIGITNAMES;

    // Region 9: compiled code.
    std::int32_t CODEBLOCK;
    std::int32_t EXPRTABLE, NUMEXP;
    std::int32_t NUMINS;
    std::int32_t CODECAP;
    // Expression-table capacity and the thread-safe mark of each expression (EXPRSAFE).
    std::int32_t EXPRCAP, EXPRSAFE;
    // Stored calc procedures: procedure k is words PROCSEG(k)..PROCSEG(k+1)-1 of PROCCODE.
    std::int32_t PROCSEG, PROCCODE, PROCCODEUSED, PROCCODECAP;
    std::int32_t PROCARGS;  // int32 block: entry k, the argument count of procedure k
    std::int32_t EXTREFCOUNT;            // external data references met by the compiler
    std::int32_t DBLINKTEXT, DBLINKOPEN;  // data-source text of the database link
    std::int32_t COMPDEPTH;               // nesting depth of the statement compiler
    // The statement compiler's own: the last model line marked in CODEBLOCK, and per
    // submodel k words 2k-1 and 2k of SUBMRANGES, its first and last expression (the
    // block's last word is the compiler's check word).
    std::int32_t LASTLINEMARK, SUBMRANGES;
    // The front end's model browser: the outline the compiler may fill and the object view
    // built after generation. Object i's name ends at character ENDS(i) of CHARS.
    struct {
        std::int32_t COUNT, CAP, KINDS, LEVELS, LINES, ENDS, CHARS, CHARCAP;
        std::int32_t SECTION;  // kind of the last level-1 object, -1 when empty
    } OUTLINESTORE;
    struct {
        std::int32_t COUNT, CAP, KINDS, LEVELS, ENDS, CHARS, CHARCAP;
    } OBJVIEWSTORE;

    // Region 10: scalar model.
    std::int32_t NUMFIXED;
    std::int32_t LASTROW;
    std::int32_t GENROWCOUNT;
    // Variable tables: parallel blocks of VARCOUNT entries each. Scalar variables fill the
    // bottom NUMSCALARS entries, the variables of set attributes the top NUMVECVARS.
    std::int32_t VARCOUNT;
    std::int32_t NUMVECVARS;
    std::int32_t GROWNCOUNT;  // attribute growths at run time since the layout was built
    double VARINITVALUE;      // value of a new variable entry
    std::int32_t VARFIXPASS, VARSTATUS, VARINTBLK;                 // int32: mark, kind, type
    std::int32_t VARVALUES, VARREDCOST, VARLOWERBLK, VARUPPERBLK;  // double columns
    std::int32_t VARSTAGE, VARSTAGEAUX, VARSTAGEKNOWN;             // int32, while GENSTATE >= 0
    std::int32_t RTDATALIST, RTDATACOUNT, RTSTARTLIST, RTSTARTCOUNT;  // variables asked for
    // Row tables: parallel blocks of ROWCAP entries each (ROWINDEXSTART has one more).
    std::int32_t ROWCAP;
    std::int32_t ROWINDEXSTART;
    std::int32_t ROWORDER, ROWPOS, ROWTYPECODES, ROWCODESTART, ROWVARSTART, ROWEQVARS,
        ROWNAMEDROW;
    std::int32_t ROWDUALS, ROWAUXDBL;                  // double columns
    std::int32_t ROWSTAGE, ROWSTAGESET, ROWRNDFLAGS;   // int32, while GENSTATE >= 0
    // Chance-constraint memberships: row CCPROWS(k) belongs to set CCPSETS(k).
    std::int32_t CCPROWS, CCPSETS, CCPROWCOUNT, CCPROWCAP;
    std::int32_t ROWBLOCK, BLOCKROWCOUNT;              // ROWBLOCK while BLOCKROWCOUNT > 0
    std::int32_t BLOCKCOUNT;  // blocks of the structure last passed to the solver library
    // Index values of the generated rows: row r's words ROWINDEXSTART(r)..(r+1)-1 of
    // ROWINDEXLIST, the sets of its indices and then the members' positions in them.
    std::int32_t ROWINDEXLIST;
    std::int32_t VARNAMEWIDTH, ROWNAMEWIDTH;  // widths of the default names _C... and _R...
    std::int32_t NONUNIQUEPAIRS, NONUNIQUECOUNT;  // (row, variable) pairs with several roots
    // The variables of each generated row: row r's entries ROWVARSTART(r)..(r+1)-1 of
    // ROWVARLIST; ROWINDEXCOUNT and ROWINDEXCAP are the used and allocated words of
    // ROWINDEXLIST.
    std::int32_t ROWVARLIST, ROWVARCOUNT, ROWVARCAP, ROWINDEXCOUNT, ROWINDEXCAP;
    // The set-loading arrays built for the solver library (0-based columns and offsets),
    // and the gap width while the variable blocks slide down.
    std::int32_t SOSTYPEBYTES, SOSBEGIN, SOSMEMBERCOL, ALLDIFFSIZE, ALLDIFFSTART, ALLDIFFCOLS;
    std::int32_t JSLIDE;
    // Named model rows: the number of index sets of each (ROWNIDX) and their lists
    // (ROWSETLIST from ROWSETSTART). GENROWCURSOR is the generated row last found for one.
    std::int32_t ROWNIDX, ROWSETSTART, ROWSETLIST, GENROWCURSOR;
    // The generated model is rows GENBASE+1..LASTGENROW of ROWORDER; OBJROW is the
    // objective row, 0 when the model has none.
    std::int32_t GENBASE, LASTGENROW, OBJROW;
    // Variables that are never substituted out: 1-byte marks per variable, each block
    // consulted only while its count is positive.
    std::int32_t KEEPVARMARK, KEEPVARCOUNT, POSDMARK, POSDCOUNT, ALLDIFFMARK, ALLDIFFCOUNT;
    // The lists those marks are built from: the attributes declared positive semi-definite
    // (POSDCOUNT entries) and the variables of the ALLDIFFGROUPS groups (ALLDIFFCOUNT).
    std::int32_t POSDLIST, ALLDIFFGROUPS, ALLDIFFLIST;
    // Declarations of the model sections. Semicontinuous variables: SEMICCOUNT entries of
    // SEMICVARS (int32), SEMICLOWER and SEMICUPPER (double). Branching priorities: PRIORVARS
    // and PRIORVALUES; NEGPRIORITY -1 once a negative one was met. The variable sets of
    // symbol kind 7: per set SOSTYPE (1..3 SOS1..SOS3, 4 cardinality) and SOSCARD (-1 not
    // given); their members SOSMEMBERS with the set of each in SOSMEMBERSET. The groups of
    // symbol kind 13: per group ALLDIFFLOW and ALLDIFFHIGH; per member of ALLDIFFLIST its
    // ALLDIFFFIXED flag and ALLDIFFGROUPOF group.
    std::int32_t SEMICVARS, SEMICLOWER, SEMICUPPER, SEMICCOUNT, SEMICCAP;
    std::int32_t PRIORVARS, PRIORVALUES, PRIORCOUNT, PRIORCAP, NEGPRIORITY;
    std::int32_t SOSTYPE, SOSCARD, SOSMEMBERS, SOSMEMBERSET, SOSMEMBERCOUNT, SOSMEMBERCAP;
    std::int32_t ALLDIFFLOW, ALLDIFFHIGH, ALLDIFFFIXED, ALLDIFFGROUPOF, ALLDIFFCAP;
    // A coefficient slot list (INITCOEFLIST): its number of slots and first free slot.
    std::int32_t COEFSLOTCOUNT, COEFFREESLOT;
    // Columns of the generated model: COLVARMAP(GENBASE + j) is the variable of column j,
    // VARCOLPOS(v) the position of variable v (int32 blocks); NUMVARSTOTAL variables in all.
    std::int32_t COLCOUNT, COLVARMAP, VARCOLPOS, NUMVARSTOTAL, COLNAMEWIDTH;
    std::int32_t INTVARCOUNT, BINVARCOUNT;
    std::int32_t POSDSYMROWS, POSDDIMSUM;  // symmetry rows and dimensions of the POSD rows
    // SCALARSTORE, the scalar model between scalarisation and loading (see
    // engine/generate/scalar_store.h). The arrays are heap work arrays (0 = none).
    std::int32_t SCNUMCAP, SCNUMCOUNT, SCINSCAP, SCINSCOUNT, SCNUMBASE;
    std::int32_t SCOBJSENSE, SCOBJBEG, SCOBJLEN, SCDUMMYROW, USECMEM;
    std::int64_t SCNUMBERS, SCINSTR, SCROWBEG, SCROWLEN, SCROWTYPE, SCVARTYPE, SCLOWER,
        SCUPPER, SCROWMAP;
    std::int64_t CONPROPROWS, CONPROPCODES;
    std::int32_t CONPROPCOUNT, CONPROPCAP;
    // READBACK, the loaded model read back row-wise (engine/solver/model_readback.h):
    // eleven block handles, then the counts read with them.
    std::int32_t RBROWTYPE, RBRHS, RBROWNL, RBLOWER, RBUPPER, RBCOST, RBVARNL, RBROWSTART,
        RBQSTART, RBCOLS, RBCOEFS;
    std::int32_t RBROWS, RBVARS, RBNONZEROS, RBNLROWNZ, RBNLOBJNZ, RBQTERMS, RBOBJSENSE,
        RBWORKCAP;
    double RBOBJCONST;

    // Region 11: symbol and set tables.
    SYMTAB SYMTABS[KSM_NUMSYMKINDS + 1];
    char LOOPVARNAMES[KSM_MAXLOOPVARS][64];  // the kind-3 names
    std::int32_t NUMLOOPVARS;
    std::int32_t NUMSETS;
    std::int32_t NUMSCALARS;
    // SETTABLES: int32 blocks of SETCAP entries, entry q for set q; the set names are the
    // kind-1 name table.
    std::int32_t SETCAP;
    std::int32_t SETPARENTSTART, SETATTRSTART, SETMEMBERSTART, SETVARBASE, SETKIND, SETREADY,
        SETDEPSTART, SETCONDSTART;
    std::int32_t SETTUPLEBLK, SETCOUNT, SETTUPLECAP, SETSLOTBLK, SETSLOTCNT;
    std::int32_t SETINSCOUNT, SETINSMAP, SETINSMAPCAP;
    std::int32_t SETPARENTS;  // parent-set list, one set per index position of a derived set
    // While a model is generated: per set the handle of its member numbers by direct
    // address (engine/core/direct_members.h), 0 for none.
    std::int32_t SETDIRECT;
    // The index sets of the statements being compiled, and per submodel (entry 1: outside
    // submodels, entry k + 1: submodel k) a handle of per-set use flags and its size.
    std::int32_t INDEXSETLIST, INDEXSETUSED, INDEXSETCAP;
    std::int32_t SUBMSETFLAGS, SUBMSETCOUNT, SUBMSETCAP;
    // All set members' names (64-character slots); a primitive set owns the entries from
    // its SETMEMBERSTART on.
    std::int32_t MEMBERNAMES, MEMBERCOUNT;
    // Room of MEMBERNAMES in names, and the open hash table over its names.
    std::int32_t MEMBERNAMECAP, MEMBERHASH, MEMBERHASHSIZE;
    // The direct parent sets of set q, entries SETDEPSTART(q)..SETDEPSTART(q+1)-1 of
    // SETDEPLIST; its membership condition, words SETCONDSTART(q)..SETCONDSTART(q+1)-1 of
    // the condition code SETCONDCODE.
    std::int32_t SETDEPLIST, SETCONDCODE;
    // Set-hash statistics over all sets: searches, collisions, growths.
    std::int32_t SETHASHLOOKUPS, SETHASHCOLL, SETHASHREHASH;

    // Region 12: report request tables (subsystem 7).
    // Output requests: request k is words OUTREQENDS(k-1)+1..OUTREQENDS(k) of OUTREQWORDS.
    std::int32_t OUTREQWORDS, OUTREQUSED, OUTREQCAP, OUTREQENDS, OUTREQCOUNT, OUTREQENDCAP;
    // Items an expression evaluation wrote (WRITE/WRITEFOR): per item its kind (0 number,
    // 1 text) and an int64 reference, the index in OUTNUMBERS or the first character in
    // OUTCHARS (texts kept with their NUL, the count rounded up to a multiple of 4).
    std::int32_t OUTITEMKIND, OUTITEMREF, OUTITEMCOUNT, OUTITEMCAP, OUTITEMLAST;
    std::int32_t OUTNUMBERS, OUTNUMCOUNT, OUTNUMCAP, OUTCHARS, OUTCHARCOUNT, OUTCHARCAP;
    // Code of the written expressions of output statements: expression e is words
    // WRITELISTS(e)..WRITELISTS(e+1)-1 of WRITECODE. OUTTEXTS holds the quoted texts of
    // output lists, each ended by a NUL; a request names one by its first character.
    std::int32_t WRITECODE, WRITECODEUSED, WRITELISTS, WRITELISTCOUNT;
    std::int32_t OUTTEXTS, OUTTEXTUSED;
    std::int32_t OUTPUTBUSY;  // 1 while a run of output operations is in progress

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
    // The solve-progress record (16 words the front end reads by position) and its six
    // values, then the objective, infeasibility, best bound and iterations of the last solve.
    std::int32_t PROGRESSWORDS[16 + 1];
    double PROGRESSVALUES[6 + 1];
    double LASTOBJECTIVE, LASTINFEAS, LASTBOUND;
    // The objective of the latest integer incumbent of the running (or last) solve;
    // BOUNDLIMIT while none is known.
    double MIPINCUMBENTOBJ;
    std::int32_t LASTITERS;
    // The progress log of a solve: when its last line was written (seconds), its lines
    // since the last header, and whether its final line is written.
    double STATUSLOGAT;
    std::int32_t STATUSLOGLINES, STATUSLOGDONE;
    // The last solve as the reports read it; the solve session fills these. ROWSLACKS
    // (double) and ROWSENSES (int32: >0 "<", 0 "=", <0 ">") have one entry per scalar row
    // 1..LASTROW. SOLUTIONOK and DUALSOK: 1 when primal and dual values are at hand.
    // REPORTOK bit 0 allows reports of the current solution; BANNERSHOWN is cleared per run.
    std::int32_t ROWSLACKS, ROWSENSES, SOLUTIONOK, DUALSOK, REPORTOK, BANNERSHOWN;
    // Solve class (1 global, 2 multistart, 3 branch and bound, 4 continuous, 5 debugger,
    // 7 branch and price), best multistart step, convex-quadratic flag, stored K-best count.
    std::int32_t SOLVECLASS, BESTMSSTEP, CONVEXQP, KBESTSTORED;
    // Stages of a stochastic model (0 when not stochastic, so the highest stage number is
    // STOCSTAGES - 1), infeasible scenario, and EV, EVPI, WS, EM, EVMU.
    std::int32_t STOCSTAGES, INFEASSCENARIO;
    double STOCRESULTS[5 + 1];
    // What the stochastic solve kept of its scenarios: per scenario s entry s of
    // SPSCENAVAIL (int32; what its load missed: 1 outcomes, 2 primal values, 4 duals);
    // per random variable its probability-weighted mean, standard deviation, minimum and
    // maximum over the scenarios (doubles); the loaded scenario's probability (-1 unknown).
    std::int32_t SPSCENAVAIL, SPRVMEAN, SPRVSTDDEV, SPRVMIN, SPRVMAX;
    double SPSCENPROB;
    // The stochastic declarations of the model sections (with GENSTATE, VARSTAGE: stage,
    // VARSTAGEAUX: live distribution bound, VARSTAGEKNOWN: stage given): per stage s entry
    // s + 1 of SPSAMPSIZES (-1 not given); the parameter array SPPARAMS (double) and the
    // binding array SPBINDS (int32), used and allocated; per distribution (symbol kind 8)
    // its start in SPPARAMS, per live distribution (kind 9) its start in SPBINDS; the
    // correlation triples SPCORR (double) and SPCORRTYPE (type + 1, 0 none); per
    // chance-constrained set (kind 10) its sense, probability and objective weight.
    std::int32_t SPSAMPSIZES, SPSAMPFLAG;
    std::int32_t SPPARAMS, SPPARAMUSED, SPPARAMCAP, SPBINDS, SPBINDUSED, SPBINDCAP;
    std::int32_t SPDISTSTART, SPLIVESTART;
    std::int32_t SPCORR, SPCORRUSED, SPCORRCAP, SPCORRTYPE;
    std::int32_t SPCCPSENSE, SPCCPPROB, SPCCPWEIGHT;
    // The solve session: active SOLVER calls, calc-section solves since the generation
    // step began, the four compiler counts taken at the last of them, the instruction-code
    // block of the outermost call, the MPI-export flag, the race's stop flag, the
    // sub-solver flag (-1 while the library runs its wait-and-see or benchmark solver),
    // the model-class tracking flag and the infeasible-or-unbounded re-solve guard.
    std::int32_t SOLVEDEPTH, CALCSOLVES, CALCSNAP[4 + 1], SAVEDCODEBLOCK, MPIEXPORT;
    std::int32_t SOLVESTOP, SUBSOLVER, TRACKCLASS, RESOLVEGUARD;
    // Multistart count passed to the library, and whether a parameter failure of this run
    // was reported (-1).
    std::int32_t MULTISTARTS, PARAMERRSHOWN;
    std::int32_t APIPARNOTICE;  // -1 once this request told that ZUMRA.PAR is read
    // The K-best store (count in KBESTSTORED): per solution its status, DUALCO, steps,
    // iterations (int32) and objective, bound, infeasibility (double); then the vectors of
    // variable values, reduced costs, row values and duals, solution by solution.
    std::int32_t MSSTATUS, MSDUALCO, MSSTEPS, MSITERS, MSOBJ, MSBOUND, MSINFEAS;
    std::int32_t MSVARVALS, MSREDCOST, MSROWVALS, MSROWDUALS;
    // The option snapshot of the outermost call and the solver-parameter overrides it saved.
    std::int32_t OPTSNAPINT, OPTSNAPREAL, SAVEDOVRCOUNT, SAVEDOVRBLK;
    char FIRSTMETHOD[32 + 1];  // the race's winning method, blank when none
    std::int64_t ZSENVHANDLE, ZSMODELHANDLE;
    std::int32_t MODELHIDDEN;
    // The scalar variables an imported model text names (0 unknown): its compile sizes the
    // tables for them at once instead of growing them a name at a time.
    std::int32_t TEXTSCALARS;
    // The hidden model's password, blank-padded, kept for the session; never written out
    // in the clear.
    char HIDEPWD[56];
    std::int32_t HIDEPWDLEN;
    // The key of the outer layer of hidden-model text, set through SETHIDEKEY; until then
    // the built-in key (or KESMO64_HIDE_KEY when that is set) serves.
    char HIDEKEY[56];
    std::int32_t HIDEKEYLEN;
    std::int32_t STABILITY;
    double STARTSECS;
    std::int32_t STARTDAY;
    std::int64_t USERFUNCPTR, USERDLL;
    std::int32_t DIALOGPROMPT;
    std::int64_t SSHANDLE;
    std::int64_t DBHANDLE;  // link handle of the database link library
    std::int64_t ENVSLOT;
    std::int32_t* POOLADDR;   // the pool of a scripted session while it runs, else null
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
    std::int32_t GENSNAPI[20 + 1];  // snapshot of the generator-relevant parameters
    double GENSNAPD[20 + 1];
    std::int32_t GENDISPLAY;
    std::int32_t APIOVRCOUNT, APIOVRBLK, APIOVRCHANGED;
    double SOLVEPROGRESS;
    std::int32_t INTERRUPTSTATUS;
    std::int32_t ONCECOUNT;
    std::int32_t BIGNUMCOUNT;
    std::int32_t CALCRUNNING;
    std::int32_t CALCASSIGNS;  // variables assigned by calc statements

    // Region 17: message and generation state.
    std::int32_t LINEMARK;  // number of the model line being processed
    std::int32_t ERRINMODEL;
    std::int32_t LASTERRNO;
    std::int32_t DEBUGERRWORD;
    std::int32_t GENSTATE;
    std::int32_t GENSKIP;  // > 0: this solve stops after compilation, nothing is generated
    std::int32_t SCALARGENWORD;
    std::int32_t OUTSUPPRESS;
    std::int32_t ERRNESTING;  // error printer calls in progress (tagged, see errmsh.cpp)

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
    char PUSHBUF[7 + 1];  // the model-text reader's push-back characters, from index 1
    char QUOTESTATE;      // quote character open at MODPTR, NUL when none

    // Region 20: solver log and run timer.
    std::int32_t SOLVERLOGOPEN, SOLVERLOGLEVEL, SOLVERLOGKIND;
    std::int32_t SOLVERLOGKEEP, SOLVERLOGCONSOLE;  // logicals, true = -1
    std::int32_t SOLVERPARSET;                     // logical: SOLVERPARFILE names a file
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
