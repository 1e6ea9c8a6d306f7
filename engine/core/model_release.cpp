/*
 * Takes model data apart at three depths. RLSGENERATED drops what generation and solving made,
 * RLSCOMPANDGEN calls it and goes on to the compiled tables and the instruction code, and RLSMODEL
 * resets the counts for an empty model and prepares the set and variable tables for a new compile.
 * All of them work on block handles, counts and capacities in the state block, which have to
 * change together. Blocks that are named inside other blocks, such as the member tuples of a set,
 * must be released while the table naming them and the set count are still intact.
 */
#include "engine/core/model_release.h"

#include <algorithm>
#include <cstdint>

#include "engine/compiler/model_outline.h"
#include "numerics/calendar.h"
#include "engine/core/model_arrays.h"
#include "engine/core/model_text.h"
#include "engine/core/pool.h"
#include "engine/core/symbol_tables.h"
#include "engine/generate/range_fetch.h"
#include "engine/generate/scalar_store.h"
#include "engine/messages/errmsh.h"
#include "engine/solver/model_readback.h"
#include "engine/solver/multiple_solutions.h"

namespace {

constexpr std::int32_t kCodeWords = 1000;
constexpr std::int32_t kNoGeneratedModel = -1;
constexpr std::int32_t kUnknownStatus = 12;

// Symbol kinds that only the generator and the solve path fill.
constexpr std::int32_t SYMKIND_GENNAMES = 7;
constexpr std::int32_t SYMKIND_STOCHDIST = 8;
constexpr std::int32_t SYMKIND_STOCHNAMES = 9;
constexpr std::int32_t SYMKIND_CHANCESETS = 10;

// Taking the handle by reference passes RLSBLK the address of the state's own field and not of a
// copy.
void release(KSMTYPE* state, std::int32_t& h) { RLSBLK(state, &h); }

// A symbol table emptied: its names, its hash table and its counts.
void releaseTable(KSMTYPE* state, std::int32_t kind) {
    SYMTAB& t = state->SYMTABS[kind];
    release(state, t.NAMEBLK);
    release(state, t.HASHBLK);
    t.NAMECAP = 0;
    t.HSIZE = 0;
    symbolCount(*state, kind) = 0;
}

// Drops the lookup table alone: the name block, its capacity and the symbol count stay as they
// are, unlike in releaseTable.
void releaseHash(KSMTYPE* state, std::int32_t kind) {
    release(state, state->SYMTABS[kind].HASHBLK);
    state->SYMTABS[kind].HSIZE = 0;
}

// The all-different groups and their members: the declarations that run with each
// generation give them again, and no later model may inherit them.
void releaseAllDifferent(KSMTYPE* state) {
    releaseTable(state, SYMKIND_ALLDIFF);
    for (std::int32_t* h : {&state->ALLDIFFLIST, &state->ALLDIFFFIXED, &state->ALLDIFFGROUPOF,
                            &state->ALLDIFFMARK})
        release(state, *h);
    state->ALLDIFFCOUNT = state->ALLDIFFCAP = state->ALLDIFFGROUPS = 0;
}

void releaseSnapshots(KSMTYPE* state) {
    releaseSnapshot(state, &state->COMPTEXT);
    releaseSnapshot(state, &state->GENTEXT);
    releaseSnapshot(state, &state->SOLVETEXT);
    state->COMPTEXTLEN = state->GENTEXTLEN = state->SOLVETEXTLEN = 0;
}

// The blocks each set owns through its entries of the per-set tables: its member tuples,
// its member hash slots and the map of members inserted at run time. They go before the
// tables that name them.
void releaseSetMemberBlocks(std::int32_t* pool, KSMTYPE* state) {
    // Only the first SETCAP entries of the per-set tables exist, so a larger NUMSETS is cut to
    // that. The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // does not allow.
    const std::int32_t sets = std::clamp(state->NUMSETS, 0, std::max(state->SETCAP, 0));
    for (std::int32_t KSMTYPE::*table :
         {&KSMTYPE::SETTUPLEBLK, &KSMTYPE::SETSLOTBLK, &KSMTYPE::SETINSMAP}) {
        const std::int32_t h = state->*table;
        if (h <= 0) continue;
        for (std::int32_t q = 1; q <= sets; ++q) {
            // Re-read each time: a release never moves blocks, but stay on the safe side.
            std::int32_t owned = blockPtr<std::int32_t>(pool, state, h)[q - 1];
            if (owned > 0) {
                RLSBLK(state, &owned);
                // RLSBLK was given a local copy of the handle, so the table entry is cleared here.
                // A later pass over the same tables then finds 0 and does not release the block a
                // second time.
                blockPtr<std::int32_t>(pool, state, h)[q - 1] = 0;
            }
        }
    }
}

void releaseSetTables(KSMTYPE* state) {
    for (std::int32_t KSMTYPE::*table :
         {&KSMTYPE::SETPARENTSTART, &KSMTYPE::SETATTRSTART, &KSMTYPE::SETMEMBERSTART,
          &KSMTYPE::SETVARBASE, &KSMTYPE::SETKIND, &KSMTYPE::SETREADY, &KSMTYPE::SETDEPSTART,
          &KSMTYPE::SETCONDSTART, &KSMTYPE::SETTUPLEBLK, &KSMTYPE::SETCOUNT,
          &KSMTYPE::SETTUPLECAP, &KSMTYPE::SETSLOTBLK, &KSMTYPE::SETSLOTCNT,
          &KSMTYPE::SETINSCOUNT, &KSMTYPE::SETINSMAP, &KSMTYPE::SETINSMAPCAP,
          &KSMTYPE::SETPARENTS}) {
        release(state, state->*table);
    }
    releaseTable(state, SYMKIND_SET);
    state->SETCAP = 0;
}

void zeroGeneratedCounts(KSMTYPE* state) {
    state->NUMROWS = state->NUMVARS = state->NUMINTVARS = 0;
    state->NUMFIXED = 0;
    state->GENROWCOUNT = 0;
    state->GENBASE = state->LASTGENROW = state->OBJROW = 0;
}

}  // namespace

void RLSSETBLKS(std::int32_t* pool, KSMTYPE* state) { releaseSetMemberBlocks(pool, state); }

void RLSSPDATA(KSMTYPE* state) {
    state->GENSTATE = kNoGeneratedModel;
    releaseTable(state, SYMKIND_STOCHDIST);
    releaseTable(state, SYMKIND_STOCHNAMES);
    release(state, state->VARSTAGE);
    release(state, state->VARSTAGEAUX);
    release(state, state->VARSTAGEKNOWN);
    release(state, state->ROWSTAGE);
    release(state, state->ROWSTAGESET);
    release(state, state->ROWRNDFLAGS);
    release(state, state->CCPROWS);
    release(state, state->CCPSETS);
    // Count and capacity go to zero with the blocks; a capacity left standing would promise room
    // in a block that is gone.
    state->CCPROWCOUNT = state->CCPROWCAP = 0;
    for (std::int32_t* h : {&state->SPSAMPSIZES, &state->SPPARAMS, &state->SPBINDS,
                            &state->SPDISTSTART, &state->SPLIVESTART, &state->SPCORR,
                            &state->SPCCPSENSE, &state->SPCCPPROB, &state->SPCCPWEIGHT})
        release(state, *h);
    state->SPSAMPFLAG = state->SPPARAMUSED = state->SPPARAMCAP = 0;
    state->SPBINDUSED = state->SPBINDCAP = state->SPCORRUSED = state->SPCORRCAP = 0;
    state->SPCORRTYPE = 0;
    state->SOLVEPROGRESS = -state->BOUNDLIMIT;
}

extern "C" void RLSGENERATED(std::int32_t* pool, KSMTYPE* state) {
    zeroGeneratedCounts(state);
    RLSRANGES(state);
    releaseSnapshots(state);
    RLSSCALARINS(pool, state);
    RLSREADBACK(pool, state);
    releaseTable(state, SYMKIND_CHANCESETS);
    RLSSPDATA(state);
    releaseTable(state, SYMKIND_GENNAMES);
    releaseAllDifferent(state);
    FREECONPROP(state);
}

// The generated model goes first, then the compiled tables. The variable and row blocks are not
// released one by one: ALLOCVARBLKS and ALLOCROWBLKS are asked for 0 entries.
extern "C" void RLSCOMPANDGEN(std::int32_t* pool, KSMTYPE* state) {
    RLSGENERATED(pool, state);
    RLSMULTISOL(state);
    // The stages and scenarios of a stochastic solve go with its model.
    state->STOCSTAGES = 0;
    state->NUMSCENARIOS = 0;
    for (std::int32_t* h : {&state->SPSCENAVAIL, &state->SPRVMEAN, &state->SPRVSTDDEV,
                            &state->SPRVMIN, &state->SPRVMAX})
        release(state, *h);

    std::int32_t none = 0, status = 0;
    ALLOCVARBLKS(pool, state, &none, &status);
    state->VARCOUNT = state->NUMVECVARS = state->GROWNCOUNT = 0;
    release(state, state->RTDATALIST);
    release(state, state->RTSTARTLIST);
    state->RTDATACOUNT = state->RTSTARTCOUNT = 0;

    release(state, state->EXPRTABLE);
    release(state, state->EXPRSAFE);
    state->NUMEXP = state->EXPRCAP = 0;

    releaseTable(state, SYMKIND_SCALAR);

    // This has to come before releaseSetTables, which releases the tables holding the member block
    // handles and sets SETCAP to 0. In the other order the clamp would yield 0 sets and the member
    // blocks would stay allocated with no handle left to reach them.
    RLSSETBLKS(pool, state);
    releaseSetTables(state);

    releaseTable(state, SYMKIND_ATTR);
    release(state, state->MEMBERNAMES);
    release(state, state->MEMBERHASH);
    state->MEMBERCOUNT = state->MEMBERNAMECAP = state->MEMBERHASHSIZE = 0;
    release(state, state->SETDEPLIST);
    release(state, state->SETCONDCODE);

    ALLOCROWBLKS(pool, state, &none, &status);
    release(state, state->ROWINDEXLIST);
    release(state, state->NONUNIQUEPAIRS);
    state->NONUNIQUECOUNT = 0;
    state->ROWCAP = 0;
    state->BLOCKROWCOUNT = 0;
    state->LASTROW = 0;

    releaseTable(state, SYMKIND_ROW);
    release(state, state->ROWNIDX);
    release(state, state->ROWSETSTART);
    release(state, state->ROWSETLIST);
    state->GENROWCURSOR = 0;
    releaseSnapshots(state);
    for (std::int32_t kind : {1, 2, 4, 5, 6, 7, 8, 13}) releaseHash(state, kind);

    releaseTable(state, SYMKIND_SUBMODEL);
    releaseTable(state, SYMKIND_PROC);
    releaseTable(state, SYMKIND_PROCARG);
    release(state, state->PROCSEG);
    release(state, state->PROCCODE);
    state->PROCCODEUSED = state->PROCCODECAP = 0;
    release(state, state->WRITECODE);
    release(state, state->WRITELISTS);
    release(state, state->OUTTEXTS);
    state->WRITECODEUSED = state->WRITELISTCOUNT = state->OUTTEXTUSED = 0;
    DELETEOUTLINE(pool, state);

    // The empty code block starts with no instructions in use, and CODECAP is the same word count
    // that SETBLK is asked for.
    state->NUMINS = 0;
    state->CODECAP = kCodeWords;
    std::int32_t type = BT_INT, words = kCodeWords;
    SETBLK(&type, &words, pool, state, &state->CODEBLOCK, &status);
    if (status != 0) {
        std::int32_t error = 142;
        ERRMSH(pool, state, &error);
    }
}

// Unlike RLSCOMPANDGEN, this mostly resets counts and leaves the name blocks in place. After
// ADDSETSLOTS has provided the per-set tables, it writes the first entries an empty model needs.
void RLSMODEL(std::int32_t* pool, KSMTYPE* state, std::int32_t* status) {
    // NUMSETS tells the release how many table entries to visit, so it is zeroed only afterwards;
    // zeroing it first would leave the member blocks unreleased.
    RLSSETBLKS(pool, state);
    state->NUMSETS = 0;
    symbolCount(*state, SYMKIND_ATTR) = 0;

    state->INCLUDECOUNT = 0;
    for (std::int32_t kind = 1; kind <= KSM_NUMSYMKINDS; ++kind) {
        // The loop variables keep their count, though their hash table is released with the
        // others.
        if (kind != SYMKIND_LOOPVAR) symbolCount(*state, kind) = 0;
        releaseHash(state, kind);
    }
    state->NUMEXP = state->NUMINS = 0;
    zeroGeneratedCounts(state);
    state->BIGNUMCOUNT = 0;
    state->EXTREFCOUNT = 0;
    // These declaration lists name variables of the released model.
    state->SOSMEMBERCOUNT = 0;
    state->SEMICCOUNT = 0;
    releaseAllDifferent(state);

    release(state, state->TITLEBLK);
    state->TITLELEN = 0;
    // A pointer of 1 with an end of 0 marks the scanner's buffer as empty, so its next read asks
    // for a refill. With PUSHCNT at 0 no pushed-back characters of the former text are read into
    // the new one.
    state->BUFFPTR = 1;
    state->BUFFEND = 0;
    state->PUSHCNT = 0;
    state->APIOVRCHANGED = 0;

    ADDSETSLOTS(pool, state, status);
    if (*status != 0) return;
    // Entry q - 1 belongs to set q, so this gives the first set ranges that begin at 1. While
    // there are no sets, the same entry is the end mark, and 1 - 1 gives a total of 0.
    for (std::int32_t KSMTYPE::*table :
         {&KSMTYPE::SETPARENTSTART, &KSMTYPE::SETATTRSTART, &KSMTYPE::SETMEMBERSTART}) {
        blockPtr<std::int32_t>(pool, state, state->*table)[0] = 1;
    }
    // No set owns a block yet; a stale entry would later release someone else's block.
    for (std::int32_t KSMTYPE::*table :
         {&KSMTYPE::SETTUPLEBLK, &KSMTYPE::SETSLOTBLK, &KSMTYPE::SETINSMAP}) {
        std::int32_t* entries = blockPtr<std::int32_t>(pool, state, state->*table);
        std::fill(entries, entries + state->SETCAP, 0);
    }

    std::int32_t none = 0;
    ALLOCVARBLKS(pool, state, &none, status);
    if (*status != 0) return;

    state->REPORTBITS = -1;
    state->INTERRUPTSTATUS = 0;
    RLSSCALARINS(pool, state);
    DELETEOUTLINE(pool, state);
    RLSOBJVIEW(pool, state);

    state->GENSTATE = kNoGeneratedModel;
    state->SOLVEPROGRESS = -state->BOUNDLIMIT;
    state->NONUNIQUECOUNT = 0;

    state->SOLSTATUS = kUnknownStatus;
    state->GROWNCOUNT = 0;
    // Dates count from 1 January of the base year option, set again here so that a new model
    // starts from the current option value.
    calendarSetBaseDate(state->OPTIONCOPIES.BASEYR, 1, 1);
    *status = 0;
}
