// The statement compiler: turns model text into instruction code, one model statement
// (or one whole SETS, DATA, INIT or CALC section or procedure) per call.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

// The shapes of the code, for its readers:
//   row          BEGROW [LINEMARK l] [ROWNAME r LINEMARK l] lhs [CONVEXROW..] rhs SUB ENDROW t
//                (objectives: BEGROW .. expr ENDROW -2|2; declarations: .. args OP ENDROW 3;
//                calc commands: .. args OP n ENDROW 4; solver commands and @WRITE: no ENDROW)
//   @SUM(S: e)   PUSHZ 1 SETUP s GETNEXT out LINEMARK l [BEGCND c ENDCND IFGOTO next]
//                e ADD GOTO next POPSET NOP) 44, "out" reaching the POPSET, "next" the
//                GETNEXT; @MAX/@MIN start with PUSH INF [NEGATE] and close with NOP) 69
//   @FOR(S: ..)  BEGFOR SETUP .. the body's statements .. GOTO next POPSET ENDFOR
//   @WHILE(c: ..) BEGCND c ENDCND IFGOTO out .. GOTO start; a @BREAK's GOTO leaves through
//                the loop's exit (for a @FOR, its POPSET)
//   @IFC(c: .. @ELSE ..) BEGCND c ENDCND IFGOTO else .. GOTO end .. (else part)

// Parser states the compile driver sees.
inline constexpr std::int32_t PSTATE_START = 126;  // before the first statement
inline constexpr std::int32_t PSTATE_END = 15;     // after END

extern "C" {
// Compiles the next statement or section of the model text after MODPTR into CODEBLOCK.
// *pstate: the parser state, PSTATE_START before the first call, PSTATE_END after END.
// *line: where in the token buffer (SYMBUFF) the last symbol read begins, so on a failure
// the position of the offending symbol: the caret of the offending-line display, whose
// line number comes from the buffer's line marks. *executable: 1 when the call compiled a CALC
// section or a procedure (*procno its number, 0 for a CALC section). *submodel: the open
// submodel, kept by the caller. *outline: above 1 the declared objects enter the model
// outline (this compiler adds none; the outline may stay empty). *threadsafe: 1 when every
// token of the statement was thread-safe. *status: 0, or a compiler status (the driver
// reports message *status + 10).
// Statements and sections that the set tables' and data readers' work must complete are
// refused with status 142: DATA and INIT sections, set member lists and membership
// conditions, data sources in calc statements, and @POSD(.
void COMPILER(std::int32_t* pool, KSMTYPE* state, std::int32_t* pstate, std::int32_t* line,
              std::int32_t* executable, std::int32_t* procno, std::int32_t* submodel,
              std::int32_t* outline, std::int32_t* threadsafe, std::int32_t* status);
}
