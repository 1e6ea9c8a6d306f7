#include "engine/core/model_arrays.h"
#include "engine/core/pool.h"

// Every handle below names a block of the pool that INTMEM has just forgotten; a handle
// left behind would later release or overwrite whichever block reuses its number.
void forgetPoolBlocks(KSMTYPE* state) {
    KSMTYPE* s = state;
    // Model text and its snapshots.
    s->NUMLINES = 0;
    s->LINETAB = s->TEXTBLK = 0;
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
    s->DBLINKTEXT = s->DBLINKOPEN = 0;
    s->OUTLINESTORE = {};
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
    // Symbol and set tables.
    for (SYMTAB& t : s->SYMTABS) t = SYMTAB{};
    s->NUMLOOPVARS = 0;
    s->NUMSETS = 0;
    s->NUMSCALARS = 0;
    forgetModelArrayBlocks(s);
    // Solver-parameter overrides.
    s->APIOVRCOUNT = 0;
    s->APIOVRBLK = 0;
}
