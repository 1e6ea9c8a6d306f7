/*
 * Returns the state block to owning no pool storage, by plain assignment: handles go to 0 together
 * with the counts, used lengths and capacities that describe their blocks. The assignments read no
 * block, because the storage behind the old handles is already forgotten at this point. Since 0 is
 * below 1, a later SETBLK on one of these fields creates a new block instead of resizing an old
 * one.
 */
#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"

// Every handle below names a block of the pool that INTMEM has just forgotten; a handle
// left behind would later release or overwrite whichever block reuses its number.
void forgetPoolBlocks(KSMTYPE* state) {
    KSMTYPE* s = state;
    // Model text and its snapshots.
    s->NUMLINES = 0;
    s->LINETAB = s->TEXTBLK = 0;
    // A capacity has to fall with its handle. If it still said 500 while the handle was 0, a test
    // for free room would pass and the write would go through a handle that names no block.
    s->TEXTCAP = s->LINETABCAP = 0;
    s->TITLEBLK = s->TITLELEN = 0;
    s->COMPTEXT = s->COMPTEXTLEN = 0;
    s->GENTEXT = s->GENTEXTLEN = 0;
    s->SOLVETEXT = s->SOLVETEXTLEN = 0;
    // Generated-model counts.
    s->NUMROWS = s->NUMVARS = s->NUMINTVARS = 0;
    // Compiled code.
    s->CODEBLOCK = 0;
    s->EXPRTABLE = s->NUMEXP = 0;
    s->NUMINS = 0;
    s->CODECAP = 0;
    s->EXPRCAP = s->EXPRSAFE = 0;
    s->PROCSEG = s->PROCCODE = s->PROCCODEUSED = s->PROCCODECAP = 0;
    s->PROCARGS = 0;
    s->DBLINKTEXT = s->DBLINKOPEN = 0;
    s->LASTLINEMARK = s->SUBMRANGES = 0;
    s->OUTLINESTORE = {};
    // This must follow the reset to {}, which would otherwise overwrite the -1 with the default
    // value.
    s->OUTLINESTORE.SECTION = -1;
    s->OBJVIEWSTORE = {};
    s->OUTREQWORDS = s->OUTREQUSED = s->OUTREQCAP = 0;
    s->OUTREQENDS = s->OUTREQCOUNT = s->OUTREQENDCAP = 0;
    s->INDEXSETLIST = s->INDEXSETUSED = s->INDEXSETCAP = 0;
    s->SUBMSETFLAGS = s->SUBMSETCOUNT = s->SUBMSETCAP = 0;
    // Scalar model.
    s->NUMFIXED = 0;
    s->LASTROW = 0;
    s->GENROWCOUNT = 0;
    // With the range handles at 0, the sensitivity code takes the ranges as not at hand and asks
    // the solver library for them again.
    s->VARRANGEA = s->VARRANGEB = s->ROWRANGEA = s->ROWRANGEB = 0;
    s->COLVARMAP = s->VARCOLPOS = 0;
    s->ROWNIDX = s->ROWSETSTART = s->ROWSETLIST = s->GENROWCURSOR = 0;
    s->POSDLIST = s->ALLDIFFGROUPS = s->ALLDIFFLIST = 0;
    s->ROWINDEXLIST = s->NONUNIQUEPAIRS = s->NONUNIQUECOUNT = 0;
    s->KEEPVARMARK = s->KEEPVARCOUNT = s->POSDMARK = s->POSDCOUNT = 0;
    s->ALLDIFFMARK = s->ALLDIFFCOUNT = 0;
    s->RBROWTYPE = s->RBRHS = s->RBROWNL = s->RBLOWER = s->RBUPPER = s->RBCOST = s->RBVARNL = s->RBROWSTART = s->RBQSTART = s->RBCOLS = s->RBCOEFS = 0;
    // Variable domains of calc sections: semicontinuous, priorities, special sets.
    s->SEMICVARS = s->SEMICLOWER = s->SEMICUPPER = s->SEMICCOUNT = s->SEMICCAP = 0;
    s->SPSAMPSIZES = s->SPSAMPFLAG = 0;
    s->SPPARAMS = s->SPPARAMUSED = s->SPPARAMCAP = s->SPBINDS = s->SPBINDUSED = s->SPBINDCAP = 0;
    s->SPDISTSTART = s->SPLIVESTART = 0;
    s->SPCORR = s->SPCORRUSED = s->SPCORRCAP = s->SPCORRTYPE = 0;
    s->SPCCPSENSE = s->SPCCPPROB = s->SPCCPWEIGHT = 0;
    s->SPSCENAVAIL = s->SPRVMEAN = s->SPRVSTDDEV = s->SPRVMIN = s->SPRVMAX = 0;
    s->CCPROWS = s->CCPSETS = s->CCPROWCOUNT = s->CCPROWCAP = 0;
    s->PRIORVARS = s->PRIORVALUES = s->PRIORCOUNT = s->PRIORCAP = s->NEGPRIORITY = 0;
    s->SOSTYPE = s->SOSCARD = s->SOSMEMBERS = s->SOSMEMBERSET = 0;
    s->SOSMEMBERCOUNT = s->SOSMEMBERCAP = 0;
    s->ALLDIFFLOW = s->ALLDIFFHIGH = s->ALLDIFFFIXED = s->ALLDIFFGROUPOF = s->ALLDIFFCAP = 0;
    // Output items of WRITE statements.
    s->OUTITEMKIND = s->OUTITEMREF = s->OUTITEMCOUNT = s->OUTITEMCAP = s->OUTITEMLAST = 0;
    s->OUTNUMBERS = s->OUTNUMCOUNT = s->OUTNUMCAP = 0;
    s->OUTCHARS = s->OUTCHARCOUNT = s->OUTCHARCAP = 0;
    s->WRITECODE = s->WRITECODEUSED = s->WRITELISTS = s->WRITELISTCOUNT = 0;
    s->OUTTEXTS = s->OUTTEXTUSED = 0;
    s->OUTPUTBUSY = 0;
    // Symbol and set tables.
    for (SYMTAB& t : s->SYMTABS) t = SYMTAB{};
    s->NUMLOOPVARS = 0;
    // A set count of 0 makes loops over the sets end before they look at a set table; the variable
    // ordering of the sensitivity report relies on this.
    s->NUMSETS = 0;
    s->NUMSCALARS = 0;
    forgetModelArrayBlocks(s);
    s->SETPARENTS = s->MEMBERNAMES = s->MEMBERCOUNT = 0;
    s->MEMBERNAMECAP = s->MEMBERHASH = s->MEMBERHASHSIZE = 0;
    s->SETDEPLIST = s->SETCONDCODE = 0;
    s->SETHASHLOOKUPS = s->SETHASHCOLL = s->SETHASHREHASH = 0;
    s->COEFSLOTCOUNT = s->COEFFREESLOT = 0;
    // The last solve and the K-best store.
    s->ROWSLACKS = s->ROWSENSES = 0;
    s->MSSTATUS = s->MSDUALCO = s->MSSTEPS = s->MSITERS = s->MSOBJ = s->MSBOUND = 0;
    s->MSINFEAS = s->MSVARVALS = s->MSREDCOST = s->MSROWVALS = s->MSROWDUALS = 0;
    s->KBESTSTORED = 0;
    s->OPTSNAPINT = s->OPTSNAPREAL = s->SAVEDOVRCOUNT = s->SAVEDOVRBLK = 0;
    // Solver-parameter overrides.
    s->APIOVRCOUNT = 0;
    // Count and handle go together, so a loop over the overrides makes no pass and never needs the
    // block.
    s->APIOVRBLK = 0;
}
