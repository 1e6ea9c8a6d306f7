/*
 * Brings a state block to its starting values and builds the solver component's path. INIT goes
 * straight through, and its order matters in places, because later fields are computed from
 * earlier ones, such as the login width, the current channels and the solve progress. It also
 * writes CNFNAME and SOLVERDLLPATH, which lie outside the block. The remaining routines are small
 * fixed answers for callers and callbacks.
 */
#include "engine/core/state_init.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/core/accessors.h"
#include "numerics/calendar.h"
#include "engine/core/file_units.h"
#include "engine/core/pool.h"
#include "engine/core/timers.h"
#include "engine/datalinks/solver_param_file.h"
#include "engine/datalinks/user_library.h"
#include "engine/solver/parameter_commands.h"
#include "engine/solver/solve_info.h"

namespace {

constexpr std::string_view SOLVERCOMPONENT = "conopt464.dll";
// One byte less than the array, kept for the closing NUL.
constexpr std::size_t SOLVERPATHFIELD = sizeof(SOLVERDLLPATH) - 1;

// Writes width + 1 bytes, so the field must have room for a NUL after its blanks.
void blankField(char* field, std::size_t width) {
    std::memset(field, ' ', width);
    field[width] = '\0';
}

}  // namespace

void setSolverComponentPath(std::string_view folder) {
    blankField(SOLVERDLLPATH, SOLVERPATHFIELD);
    std::size_t n = 0;
    auto append = [&](std::string_view part) {
        // Each part is cut to the room left, so an overlong folder shortens the path instead of
        // running past the field. Both "/opt/k" and "/opt/k/" give "/opt/k/conopt464.dll".
        const std::size_t take = std::min(part.size(), SOLVERPATHFIELD - n);
        std::memcpy(SOLVERDLLPATH + n, part.data(), take);
        n += take;
    };
    if (!folder.empty()) {
        append(folder);
        if (folder.back() != '/') append("/");
    }
    append(SOLVERCOMPONENT);
    // n is at most SOLVERPATHFIELD, so this stays inside the array; it ends the path ahead of the
    // blanks put in first.
    SOLVERDLLPATH[n] = '\0';
}

extern "C" {

std::int32_t INIT(KSMTYPE* state) {
    DEBUGMEMF();

    state->HOSTKIND = 14;
    state->ZSENVHANDLE = 0;
    state->ZSMODELHANDLE = 0;

    state->NUMHANDLES = KSM_MAXHANDLES;
    state->LINECAP = KSM_TEXTLEN;
    state->TAKEMAX = KSM_STACKMAX;
    state->DIVERTMAX = KSM_STACKMAX;
    state->BUFFCAP = KSM_SYMBUFFLEN;
    state->DBFIELDMAX = 127;

    // Stands before the calendar's base date is set, since that reads BASEYR from the option
    // copies and INIT does not fill it directly.
    DEFPARAM(state);

    TIMERINIT(state);
    calendarSetBaseDate(state->OPTIONCOPIES.BASEYR, 1, 1);
    CLOCKSEC(&state->STARTSECS);
    TODAYNUM(&state->STARTDAY);

    state->NAMEWORDS = 8;
    state->TRACELEVEL = 0;
    state->SCREENCHANNEL = 0;
    state->CMDLEN = 0;
    state->CONSOLECHANNEL = 0;
    state->CMDINPUT = 0;
    state->BATCHMODE = 0;

    // Two characters are copied without a NUL, so the prompts are fixed-width fields and not C
    // strings.
    std::memcpy(state->PROMPTMODEL, "? ", 2);
    std::memcpy(state->PROMPTCMD, ": ", 2);
    // Copied from the command prompt, which must therefore be set first.
    std::memcpy(state->PROMPTCONT, state->PROMPTCMD, 2);
    state->ENDLINECH = ']';
    state->STARCH = '*';
    state->COMMENTCH = '!';
    state->CRCH = '\r';
    state->LFCH = '\n';
    state->NULCH = '\0';
    state->SECTIONCH = '~';

    // The literal has 10 bytes with its NUL and the copy takes the size of CNFNAME, so that array
    // must not be made longer than the literal.
    std::memcpy(CNFNAME, "KESMO.CNF", sizeof(CNFNAME));

    state->BOUNDLIMIT = 1.0E307;
    // Derived from the limit so that the two stay in step; for 1.0E307 it is about 706.89.
    state->LNBOUNDLIMIT = std::log(state->BOUNDLIMIT);

    state->WORDSPERDBL = 2;
    state->STATSKIND = 1;
    state->NUMSETS = 0;
    state->NUMLINES = 0;
    state->DIGITNAMES = 11;
    // Status 12 is not one that TSTOPT accepts, so no report counts as available in this state.
    state->SOLSTATUS = 12;
    state->USERFUNCPTR = 0;
    state->NUMSCALARS = 0;
    state->LASTROW = 0;
    state->GENROWCOUNT = 0;
    state->TAKEDEPTH = 0;
    state->DIVERTDEPTH = 0;
    state->MODELHIDDEN = 0;
    state->NUMROWS = 0;
    state->NUMVARS = 0;
    state->NUMINTVARS = 0;

    // Uses DBFIELDMAX, set above, so both login fields must hold at least 127 characters. The NUL
    // put in front afterwards makes each read as an empty C string although blanks follow.
    const auto loginWidth = static_cast<std::size_t>(state->DBFIELDMAX);
    std::memset(state->DBPASSWORD, ' ', loginWidth);
    std::memset(state->DBUSERID, ' ', loginWidth);
    state->DBPWDLEN = 0;
    state->DBUSERLEN = 0;
    state->DBPASSWORD[0] = '\0';
    state->DBUSERID[0] = '\0';

    state->CONSOLECHANNEL = 0;
    state->SCREENCHANNEL = 0;
    state->CUROUTPUT = 0;
    // Input and output start on the console and screen channels, so those two must have their
    // values before these copies.
    state->CMDINPUT = state->CONSOLECHANNEL;
    state->CUROUTPUT = state->SCREENCHANNEL;
    state->GENDISPLAY = 0;

    state->SSHANDLE = 0;
    state->ENVSLOT = 0;
    // No scripted session runs yet: no pool registered, no command awaited.
    state->POOLADDR = nullptr;
    state->CMDREQUEST = 0;
    state->NOAUTOTAKE = 0;
    state->USECMEM = 1;  // the scalar-model store lives outside the pool

    RESETSOLVEINFO(state);

    state->CAPTUREBUFFER.CAPACITY = KSM_CAPTURELEN;
    state->CAPTUREBUFFER.FLAG = 0;
    state->CAPTUREBUFFER.LENGTH = 0;
    // Starts at -1.0E307, the lowest value within the bound limit, and needs BOUNDLIMIT set
    // beforehand.
    state->SOLVEPROGRESS = -state->BOUNDLIMIT;
    state->STABILITY = -1;
    state->GENSTATE = -1;
    state->SCALARWORD = -1;
    state->STATUSWINCODE = 0;
    state->INTERRUPTSTATUS = 0;
    state->APIOVRCHANGED = 0;
    state->LASTERRNO = 0;
    state->OLDSYNTAX = 0;
    state->OLDSYNTAX2 = 0;
    state->DEBUGERRWORD = 0;
    state->SCALARGENWORD = 0;

    for (auto& entry : state->METHODINT) entry = 0;
    for (auto& entry : state->METHODI8) entry = 0;

    USERDLLLOAD(&state->USERDLL, &state->USERFUNCPTR);
    INITUNITS(state);
    state->OUTSUPPRESS = 0;

    state->SOLVERLOGOPEN = 0;
    state->SOLVERLOGLEVEL = 0;
    state->SOLVERLOGKIND = 0;
    state->SOLVERLOGKEEP = 0;
    state->SOLVERLOGCONSOLE = 0;
    state->SOLVERLOGHANDLE = 0;
    blankField(state->SOLVERLOGNAME, KSM_TEXTLEN);
    std::int32_t noName = 0;
    SETPARFILE(state, "", &noName);
    state->SAMPLERWORD = 0;
    blankField(state->XSOLVRTEXT, KSM_TEXTLEN);
    state->XSOLVRTEXT[0] = '\0';

    char folder[GETPROGDIR_BUFLEN + 1] = {};
    std::int32_t folderLen = 0;
    // Any result but 1, or a negative length, is treated as no folder, and the path is then the
    // bare file name.
    if (GETPROGDIR(folder, &folderLen) != 1 || folderLen < 0) folderLen = 0;
    setSolverComponentPath(std::string_view(folder, static_cast<std::size_t>(folderLen)));

    state->RSESSION = 0;
    state->RMODULE = 0;
    state->RSPARE = 0;
    return 0;
}

void WNDPARAM(KSMTYPE* state) { state->OPTIONCOPIES.FILFMT = 1; }

std::int32_t SIZEOFKSMTYPE() { return static_cast<std::int32_t>(sizeof(KSMTYPE)); }

std::int32_t NOOPCALLBACK(void* /*model*/, std::int32_t /*location*/, void* /*userData*/) {
    return 0;
}

std::int32_t PUTPTRSETSTUB(std::int64_t* /*envSlot*/, std::int32_t* /*pointer*/,
                           std::int32_t* /*length*/, const char* /*text*/) {
    return 0;
}

std::int32_t GETPTRNAMESSTUB(std::int64_t* /*envSlot*/, std::int32_t* /*pointer*/,
                             std::int32_t* /*maxLines*/, std::int32_t* /*width*/,
                             char* /*buffer*/, std::int32_t* lines,
                             std::int32_t* totalLines) {
    *lines = 0;
    *totalLines = 0;
    // Both counts are already zero here, so a caller that looks only at them finds no lines to
    // read.
    return 1;
}

}  // extern "C"
