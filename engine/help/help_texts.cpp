/*
 * Stores the help texts as constant lines keyed by command number, and writes one to an output
 * channel or returns its lines. HELPCMD widens the line width while it runs, and writeText picks
 * the general text, the live SET help, a stored text or a short notice. Stored lines go out one by
 * one through putHelpLine. helpTextLines uses the same lookup but writes nothing and needs no
 * state. Some texts are joined from two arrays, so editing one command's lines can change another
 * command's help.
 */
#include "engine/help/help_texts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>
#include <string>

#include "engine/core/config.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/help/help_lines.h"
#include "engine/help/set_help.h"

namespace {

using Lines = std::span<const std::string_view>;

// Help lines are cut only beyond this width, so that none of them is ever shortened.
constexpr std::int32_t kHelpWidth = 132;
// Number 40 has no entry in kTexts, so writeText has to test for it before the lookup; otherwise
// the SET command would get the no-help notice. helpTextLines makes no such test and returns an
// empty list for it.
constexpr std::int32_t kSetSlot = 40;
// Number 58 has an ordinary entry in kTexts as well. The constant only tells writeText to add the
// list of current overrides after the stored text.
constexpr std::int32_t kApisetSlot = 58;
// Upper bound of the lookup in findText, equal to the highest slot in kTexts. A text added under a
// higher number, say 71, stays out of reach until this is raised too.
constexpr std::int32_t kLastSlotWithText = 70;

// The texts stay as users have long known them, slips included ("specfic", "Probabilty",
// @REGRESS listed twice). "" stands for a blank line in every text below.
constexpr std::string_view kGeneral[] = {
    "",
    " KESMO solves  mathematical  models entered in  natural form.",
    " KESMO's solvers can handle both linear and nonlinear models,",
    " as well as integer variables.",
    "",
    " To  learn  the  available  commands type \"COMMANDS\".  To get",
    " help for a particular command, type \"HELP name\" where \"name\"",
    " is  the  command   name.   For  more  help  on   entering  a",
    " formulation, type \"HELP MODEL\".",
    "",
};

// Printed for a number without a text. writeText has already put out one blank line, so with the
// empty first line here two blank lines stand above the notice. helpTextLines does not return
// these lines; its caller gets an empty list instead.
constexpr std::string_view kNoHelp[] = {
    "",
    " No help available on this command",
};

// The text for slot 1, with lines that need the widened width: the @CHARTTORNADO line is 87
// characters, 88 with the blank that putHelpLine adds, and would not fit an 80-column setting. The
// columns are lined up with blanks inside the strings, and lines are copied as stored, so spacing
// changes show directly on output.
constexpr std::string_view kModel[] = {
    " MODEL command:",
    "",
    " The  model  command  initiates  input  of a  model  from the",
    " keyboard.   Constraints in the  model  are  terminated  with",
    " a semicolon;  a model  may  have an  objective  of the  form",
    "",
    "    \"MIN = expression\" or \"MAX = expression\". ",
    "",
    " The end of a model is signified with the word \"END\".",
    "",
    " Other useful symbols are:",
    "",
    "    Relation   Order   Infix",
    "        >        (       +",
    "        <        )       -",
    "        =                /",
    "                         *",
    "                         ^",
    "",
    "    Charting:",
    "     @CHARTBAR( 'TITLE', 'X-AXIS', 'Y-AXIS', 'LEGEND1', X1)",
    "     @CHARTBUBBLE( 'TITLE', 'X-AXIS', 'Y-AXIS', 'LEGEND1', X1, Y1, SIZE1)",
    "     @CHARTCONTOUR( 'TITLE', 'X-AXIS', 'Y-AXIS', 'Z-AXIS', X, Y, Z)",
    "     @CHARTCURVE( 'TITLE', 'X-AXIS', 'Y-AXIS', 'LEGEND1', X1, Y1)",
    "     @CHARTGANTT( 'TITLE', 'X-AXIS', 'Y-AXIS', STARTTIMES, ENDTIMES)",
    "     @CHARTHISTO( 'TITLE', 'X-AXIS', 'Y-AXIS', 'LEGEND', BINS, X)",
    "     @CHARTLINE( 'TITLE', 'X-AXIS', 'Y-AXIS', 'LEGEND1', X1)",
    "     @CHARTNETARC( 'TITLE', 'X-AXIS', 'Y-AXIS', 'LEGEND1', X1, Y1, X2, Y2)",
    "     @CHARTNETNODE( 'TITLE', 'X-AXIS', 'Y-AXIS', 'LEGEND1', X1, Y1, ARC1)",
    "     @CHARTPIE( 'TITLE', 'LEGEND', X)",
    "     @CHARTRADAR( 'TITLE', 'LEGEND1', X1)",
    "     @CHARTSCATTER( 'TITLE', 'X-AXIS', 'Y-AXIS', 'LEGEND1', X1, Y1)",
    "     @CHARTSHBAR( 'TITLE', 'X-AXIS', 'Y-AXIS', TABLE)",
    "     @CHARTSVBAR( 'TITLE', 'X-AXIS', 'Y-AXIS', TABLE)",
    "     @CHARTSPACETIME( 'TITLE', 'X-AXIS', 'Y-AXIS', 'LEGEND1', X1, Y1, TIME1)",
    "     @CHARTSURFACE( 'TITLE', 'X-AXIS', 'Y-AXIS', 'Z-AXIS', X, Y, Z)",
    "     @CHARTTORNADO( 'TITLE', 'X-AXIS', 'Y-AXIS', BASE, 'LEGENDH', HIGH, 'LEGENDL', LOW)",
    "",
    "    Date, Time and Calendar:",
    "     SCALAR_TIME = @YMD2STM( YR, MO, DA, HR, MN, SC)",
    "     YR, MO, DA, DWK, HR, MN, SC = @STM2YMD( SCALAR_TIME)",
    "     @STM2YR( SCALAR_TIME)",
    "     @STM2MON( SCALAR_TIME)",
    "     @STM2DAY( SCALAR_TIME)",
    "     @STM2HR( SCALAR_TIME)",
    "     @STM2MIN( SCALAR_TIME)",
    "     @STM2SEC( SCALAR_TIME)",
    "     @STM2DWK( SCALAR_TIME)",
    "     @TIME()",
    "",
    "    Distributions:",
    "     @PBETACDF( ALPHA, BETA, X)",
    "     @PBETAINV( ALPHA, BETA, X)",
    "     @PBETAPDF( ALPHA, BETA, X)",
    "     @PBTBNCDF( N, ALPHA, BETA, X)",
    "     @PBTBNINV( N, ALPHA, BETA, X)",
    "     @PBTBNPDF( N, ALPHA, BETA, X)",
    "     @PBINOCDF( N, P, X)",
    "     @PBINOINV( N, P, X)",
    "     @PBINOPDF( N, P, X)",
    "     @PCACYCDF( LOC, SCALE, X)",
    "     @PCACYINV( LOC, SCALE, X)",
    "     @PCACYPDF( LOC, SCALE, X)",
    "     @PCHISCDF( DF, X)",
    "     @PCHISINV( DF, X)",
    "     @PCHISPDF( DF, X)",
    "     @PEXPOCDF( LAMBDA, X)",
    "     @PEXPOINV( LAMBDA, X)",
    "     @PEXPOPDF( LAMBDA, X)",
    "     @PFDSTCDF( DF1, DF2, X)",
    "     @PFDSTINV( DF1, DF2, X)",
    "     @PFDSTPDF( DF1, DF2, X)",
    "     @PGAMMCDF( SCALE, SHAPE, X)",
    "     @PGAMMINV( SCALE, SHAPE, X)",
    "     @PGAMMPDF( SCALE, SHAPE, X)",
    "     @PGEOMCDF( P, X)",
    "     @PGEOMINV( P, X)",
    "     @PGEOMPDF( P, X)",
    "     @PGMBLCDF( LOC, SCALE, X)",
    "     @PGMBLINV( LOC, SHAPE, X)",
    "     @PGMBLPDF( LOC, SHAPE, X)",
    "     @PHYPGCDF( N, D, K, X)",
    "     @PHYPGINV( N, D, K, X)",
    "     @PHYPGPDF( N, D, K, X)",
    "     @PLAPLCDF( LOC, SCALE, X)",
    "     @PLAPLINV( LOC, SCALE, X)",
    "     @PLAPLPDF( LOC, SCALE, X)",
    "     @PLGSTCDF( LOC, SCALE, X)",
    "     @PLGSTINV( LOC, SCALE, X)",
    "     @PLGSTPDF( LOC, SCALE, X)",
    "     @PLOGNCDF( MU, SIGMA, X)",
    "     @PLOGNINV( MU, SIGMA, X)",
    "     @PLOGNPDF( MU, SIGMA, X)",
    "     @PLOGRCDF( P, X)",
    "     @PLOGRINV( P, X)",
    "     @PLOGRPDF( P, X)",
    "     @PNEGBCDF( R, P, X)",
    "     @PNEGBINV( R, P, X)",
    "     @PNEGBPDF( R, P, X)",
    "     @PNORMCDF( MU, SIGMA, X)",
    "     @PNORMINV( MU, SIGMA, X)",
    "     @PNORMPDF( MU, SIGMA, X)",
    "     @PPOISCDF( LAMBDA, X)",
    "     @PPOISINV( LAMBDA, X)",
    "     @PPOISPDF( LAMBDA, X)",
    "     @PPRTOCDF( SCALE, SHAPE, X)",
    "     @PPRTOINV( SCALE, SHAPE, X)",
    "     @PPRTOPDF( SCALE, SHAPE, X)",
    "     @PSMSTCDF( ALPHA, X)",
    "     @PSMSTINV( ALPHA, X)",
    "     @PSMSTPDF( ALPHA, X)",
    "     @PSTUTCDF( DF, X)",
    "     @PSTUTINV( DF, X)",
    "     @PSTUTPDF( DF, X)",
    "     @PTRIACDF( LOWER, MODE, UPPER, X)",
    "     @PTRIAINV( LOWER, MODE, UPPER, X)",
    "     @PTRIAPDF( LOWER, MODE, UPPER, X)",
    "     @PUNIFCDF( LOWER, UPPER, X)",
    "     @PUNIFINV( LOWER, UPPER, X)",
    "     @PUNIFPDF( LOWER, UPPER, X)",
    "     @PWEIBCDF( SCALE, SHAPE, X)",
    "     @PWEIBINV( SCALE, SHAPE, X)",
    "     @PWEIBPDF( SCALE, SHAPE, X)",
    "",
    "    External Files:",
    "     @FILE( 'FILENAME')",
    "     @ODBC( 'DATASOURCE', 'TABLE', 'COL1'[, ..., 'COLN'])",
    "     @OLE( 'XLSFILE', 'RANGE1'[, ..., 'RANGEN'])",
    "     @POINTER( N)",
    "     @READLN( 'FILE', LINES)",
    "     @READRM( 'FILE', 'REC_MARKER')",
    "     @TEXT( 'FILENAME')",
    "",
    "    Financial:",
    "     @FPA( I, N)",
    "     @FPL( I, N)",
    "",
    "    Mathematical:",
    "     @ABS( X)",
    "     @EXP( X)",
    "     @FLOOR( X)",
    "     @INT( X)",
    "     @INTEGRAL( PROCEDURE, X, LOWERBOUNDX, UPPERBOUNDX, Y)",
    "     @LGM( X)",
    "     @LOG( X)",
    "     @LOG10( X)",
    "     @LOGB( X, BASE)",
    "     @MOD( X, Y)",
    "     @POSD( X)",
    "     @POW( X, Y)",
    "     @ROUND( X, N)",
    "     @ROUNDDOWN( X, N)",
    "     @ROUNDUP( X, N)",
    "     @SIGN( X)",
    "     @SMAX( X1, X2[, ..., XN])",
    "     @SMIN( X1, X2[, ..., XN])",
    "     @SQR( X)",
    "     @SQRT( X)",
    "",
    "    Matrix:",
    "     L, ERR = @CHOLESKY( A);",
    "     @DETERMINANT( A);",
    "     LR, VR, LI, VI, ERR = @EIGEN( A);",
    "     AINV, ERR = @INVERSE( A);",
    "     A = @MTXMUL( B, C);",
    "     B, B0, RES, RSQ, F, P, VAR = @REGRESS( Y, X);",
    "     Q, R, ERR = @QRFACTOR( A);",
    "     B, B0, RES, RSQ, F, P, VAR = @REGRESS( Y, X);",
    "     ATRAN = @TRANSPOSE( A);",
    "",
    "    Probabilty:",
    "     @PEB( LOAD, SERVERS)",
    "     @PEL( LOAD, SERVERS)",
    "     @PFS( LOAD, SERVERS, CUSTOMERS)",
    "     @PPL( LAMBDA, X)",
    "     @PSL( X)",
    "     @QRAND( SEED)",
    "     @RAND( SEED)",
    "",
    "    Programming:",
    "     @APISET( PARAM_ID, 'INT|DOUBLE', VALUE)",
    "     @BREAK",
    "     @DEBUG( [SUBMODEL])",
    "     @DIVERT( 'FILE')",
    "     @ELSE",
    "     @GEN( [SUBMODEL])",
    "     @GENDUAL( [SUBMODEL])",
    "     @GENXDET( [SUBMODEL])",
    "     @IFC( COND: STATEMENTS)",
    "     @NETKBEST( [SUBMODEL])",
    "     @PAUSE( 'TEXT')",
    "     @PIC( [SUBMODEL])",
    "     @RELEASE( X)",
    "     @SET( 'PARAM', VALUE)",
    "     @SMPI( 'FILE'[, SUBMODEL])",
    "     @SMPS( 'FILE'[, SUBMODEL])",
    "     @SOLU( 0/1, VAR/ROW, 'HEAD')",
    "     @SOLVE( [SUBMODEL])",
    "     @SOLVERLOG( 'FILE')",
    "     @STATS( [SUBMODEL])",
    "     @STOP( 'TEXT')",
    "     @WHILE( COND: STATEMENTS)",
    "",
    "    Report:",
    "     @DUAL( VAR/ROW)",
    "     @FORMAT( VALUE, 'FORMAT')",
    "     @ITERS()",
    "     @NAME( VAR/ROW)",
    "     @NEWLINE( N)",
    "     @OBJBND()",
    "     @RANGED( VAR/ROW)",
    "     @RANGEU( VAR/ROW)",
    "     @STATUS()",
    "     @STRLEN( 'STRING')",
    "     @TABLE( ATTR|SET)",
    "     @WRITE( OBJ1[, ..., OBJN])",
    "     @WRITEFOR( SET [| COND]: OBJ1[, ..., OBJN])",
    "",
    "    Set Handling:",
    "     @IN( SET, MEMBER)",
    "     @INDEX( [SET,] MEMBER)",
    "     @INSERT( SET, MEMBER)",
    "     @NULLSET( SET)",
    "     @SIZE( SET)",
    "     @WRAP( INDEX, LIMIT)",
    "",
    "    Set Looping:",
    "     @FOR( SET | COND: EXP)",
    "     @MAX( SET | COND: EXP)",
    "     @MIN( SET | COND: EXP)",
    "     @PROD( SET | COND: EXP)",
    "     @SUM( SET | COND: EXP)",
    "",
    "    Stochastic:",
    "     @SPSTGRNDV( STAGE, VARIABLE)",
    "     @SPSTGROW( STAGE, ROW)",
    "     @SPSTGVAR( STAGE, VARIABLE)",
    "          ---",
    "     @SPDISTBETA( ALPHA, BETA, RNDV)",
    "     @SPDISTBINO( N, P, RNDV)",
    "     @SPDISTBTBN( N, ALPHA, BETA)",
    "     @SPDISTCACY( LOC, SCALE, RNDV)",
    "     @SPDISTCHIS( DF, RNDV)",
    "     @SPDISTEXPO( LAMBDA, RNDV)",
    "     @SPDISTFDST( DF1, DF2, RNDV)",
    "     @SPDISTGAMM( SCALE, SHAPE, RNDV)",
    "     @SPDISTGEOM( P, RNDV)",
    "     @SPDISTGMBL( LOC, SCALE, RNDV)",
    "     @SPDISTHYPG( N, D, K, RNDV)",
    "     @SPDISTLAPL( LOC, SCALE, RNDV)",
    "     @SPDISTLGST( LOC, SCALE, RNDV)",
    "     @SPDISTLOGN( MU, SIGMA, RNDV)",
    "     @SPDISTLOGR( P, RNDV)",
    "     @SPDISTNEGB( R, P, RNDV)",
    "     @SPDISTNORM( MU, SIGMA, RNDV)",
    "     @SPDISTPOIS( LAMBDA, RNDV)",
    "     @SPDISTPRTO( SCALE, SHAPE, RNDV)",
    "     @SPDISTSMST( ALPHA, RNDV)",
    "     @SPDISTSTUT( DF, RNDV)",
    "     @SPDISTTRIA( LOWER, MODE, UPPER, RNDV)",
    "     @SPDISTUNIF( LOWER, UPPER, RNDV)",
    "     @SPDISTWEIB( SCALE, SHAPE, RNDV)",
    "          ---",
    "     @SPDISTTABLE( OUTC_TBLE, RNDV_ATTR[, PROB_ATTR])",
    "          ---",
    "     @SPTABLESHAPE( 'TABLE', OUTCOMES, VALUES)",
    "     @SPTABLEOUTC( 'TABLE', PROB, X1[, ..., XN])",
    "     @SPTABLEINST( 'TABLE', 'INSTANCE')",
    "     @SPTABLERNDV( 'INSTANCE', RNDV1[, ..., RNDVN])",
    "          ---",
    "     @SPCORRKENDALL( RNDV1, RNDV2, RHO)",
    "     @SPCORRPEARSON( RNDV1, RNDV2, RHO)",
    "     @SPCORRSPEARMAN( RNDV1, RNDV2, RHO)",
    "          ---",
    "     @SPSAMPSIZE( STAGE, SIZE)",
    "          ---",
    "     @SPLOADSCENE( NSCENE)",
    "     @SPNUMSCENE()",
    "     @SPPRBSCENE( [NSCENE])",
    // These two separators are stored as a line of one blank; they print as blank lines.
    " ",
    "    Trigonometric:",
    "     @ACOS( X)",
    "     @ACOSH( X)",
    "     @ASIN( X)",
    "     @ASINH( X)",
    "     @ATAN( X)",
    "     @ATAN2( Y, X)",
    "     @ATANH( X)",
    "     @COS( X)",
    "     @COSH( X)",
    "     @PI()",
    "     @SIN( X)",
    "     @SINH( X)",
    "     @TAN( X)",
    "     @TANH( X)",
    " ",
    "    Variable Domain:",
    "     @ALLDIFF( 'SET', X)",
    "     @BIN( X)",
    "     @BND( LOWER, X, UPPER)",
    "     @CARD( 'SET', N)",
    "     @FREE( X)",
    "     @GIN( X)",
    "     @SEMIC( LOWER, X, UPPER)",
    "     @SOS1( 'SET', X)",
    "     @SOS2( 'SET', X)",
    "     @SOS3( 'SET', X)",
    "",
    "    Other:",
    "     @BLOCKROW( BLOCKID, ROWNAME)",
    "     @IF( COND, TRUE_RESULT, FALSE_RESULT)",
    "     ATTR = @RANK( ATTR1[, ..., ATTRN])",
    "     ATTR = @SORT( ATTR1[, ..., ATTRN])",
    "     @USER( X1[, ..., XN])",
    "     @WARN( 'TEXT', COND)",
    "",
    "",
    " The following is an example of a valid model:",
    "",
    "     MODEL:",
    "     !   A simple product mix model;",
    "       MAX = PCREV * PCS + X2REV * XTS;",
    "       PCS < PCKEYB;  XTS < XTKEYB;",
    "       PCS + 2 * XTS < DRIVES;",
    "       PCREV  = 20;  XTREV  = 30;",
    "       PCKEYB = 60;  XTKEYB = 50;",
    "       10 * 12 > DRIVES;",
    "     END",
};

// Slot 2. The heading and the blank line under it belong to the stored text; writeText adds only a
// blank line above. An array starting with an empty line would therefore show two blanks before
// its heading.
constexpr std::string_view kLook[] = {
    " LOOK command:",
    "",
    " Displays all or part of the current model.  Type \"LOOK ALL\"",
    " to see the whole model, or \"LOOK N1 N2\" to see the lines from",
    " line N1 through line N2.",
};

// An array is printed only through its entry in kTexts, here slot 3. The array and the entry have
// to be added or removed together: an array without an entry leaves its command with the no-help
// notice.
constexpr std::string_view kQuit[] = {
    " QUIT command:",
    "",
    " Ends KESMO.  A current model that has not been saved is lost.",
};

constexpr std::string_view kCom[] = {
    " COMMAND command:",
    "",
    " Lists all of the KESMO commands by category.",
};

constexpr std::string_view kCat[] = {
    " CATEGORY command:",
    "",
    " Lists the categories of commands.  On request, it then lists",
    " the commands in each of the categories you choose.",
};

constexpr std::string_view kTake[] = {
    " TAKE command:",
    "",
    " Takes a series of commands from a file.  The file is written",
    " exactly as you would type the commands at the terminal.  A",
    " file written with the SAVE command may be taken to read the",
    " model back in.",
};

constexpr std::string_view kGo[] = {
    " GO command:",
    "",
    " Solves the current model.",
};

// Also supplies the end of the ALTER help. kTexts takes the lines from index 4 on, which is the
// empty line after " the current model.", so 8 of these 12 lines follow kAlt's own 5. Adding or
// removing a line among the first four shifts that start, and the index in kTexts has to move with
// it.
constexpr std::string_view kDel[] = {
    " DELETE command:",
    "",
    " Type   \"DELETE  linerange\"  to  delete  selected  lines from",
    " the current model.",
    "",
    " The form of LINERANGE is either:",
    "",
    "    LINENUMBER ",
    "",
    " or,",
    "",
    "    LINENUMBER1 LINENUMBER2",
};

constexpr std::string_view kExt[] = {
    " EXTEND command:",
    "",
    " Adds lines to the end of the current model.  Input continues",
    " until the word \"END\" is typed.",
};

// Followed by the DEL text from its blank line after " the current model.".
constexpr std::string_view kAlt[] = {
    " ALTER command:",
    "",
    " Use  \"ALTER\"  to edit the  current   model.  The  format is:",
    "",
    "    \"ALTER linerange 'oldtext'newtext'\".",
};

constexpr std::string_view kDiv[] = {
    " DIVERT command:",
    "",
    " Asks for the name of a file.  All later high-volume output,",
    " such as solution reports, is sent to that file until an",
    " \"RVRT\" command is given.",
};

// Used for slots 12 and 13, so both command numbers print this text, heading included. A change
// meant for one of them needs a separate array and its own entry.
constexpr std::string_view kRvrt[] = {
    " RVRT command:",
    "",
    " Reverses the DIVERT command.  Output returns to the terminal,",
    " or to the previous divert file when more than one divert file",
    " is open.",
};

constexpr std::string_view kEdit[] = {
    " Switches  KESMO  to full  screen  edit  mode.   Cursor keys,",
    "",
    " Cursor keys and the keys below move you through the model:",
    "",
    "    Home              - to the start of the line",
    "    End               - to the end of the line",
    "    PgUp/PgDn         - up or down one screen",
    "    Cntrl-S           - save the changes and leave the editor",
    "    Cntrl-E           - leave the editor without saving",
    "    Cntrl-right arrow - to the next word",
    "    Shift-left arrow  - to the previous word",
    "    Cntrl-P           - print the model",
    "",
    " Note:  EDIT is available only in the PC DOS version of",
    " KESMO.",
};

// Index 8, the empty line after the note on "GO", is where the NONZ help joins in: the last 11 of
// these 19 lines are printed after kNonz's own 7. The shared lines have to suit both commands when
// edited. Inserting a line above index 8 means raising the offset in kTexts by one.
constexpr std::string_view kSolu[] = {
    " SOLUTION command:",
    "",
    " Prints  standard  solution  report.  To send it to disk, see",
    " the \"DIVERT\" command.  To get nonzero values only,  see  the",
    " \"NONZ\" command.",
    "",
    " Note:  \"SOLU\" does not solve the problem so you  must  first",
    " use the \"GO\" command.",
    "",
    " You may specify an optional text string and/or  VAR/ROW/ATTR",
    " name in your command as follows:",
    "",
    "    SOLU \"TEXT\" NAME",
    "          -or-",
    "    NONZ \"TEXT\" NAME",
    "",
    " This will cause the string \"TEXT\" to be printed at the start",
    " of the report, and only variables, attributes or  rows  with",
    " names matching the NAME string will be printed.",
};

// Followed by the SOLU text from its blank line after " use the "GO" command.".
constexpr std::string_view kNonz[] = {
    " NONZEROES command:",
    "",
    " prints  a short solution report consisting of only variables",
    " which are nonzero and rows which are binding.  Note:  \"NONZ\"",
    " does  not  solve  the problem so you must first use the \"GO\"",
    " command.  The use of \"NONZ\" makes sense only if you have set",
    " the conversational style to \"TERSE\".",
};

constexpr std::string_view kSave[] = {
    " SAVE command:",
    "",
    " Saves the current model to a file in text format.  The file",
    " can be read back in with the TAKE command.",
};

constexpr std::string_view kGenz[] = {
    " GENZ command:",
    "",
    " The GENZ command works like the GEN command, but it displays",
    " the generated model in the format of the older ZUMRA",
    " product.  Names longer than 8 characters are compressed to",
    " fit that format.  Compressed names may no longer be unique;",
    " when this happens a warning is printed, and the output may",
    " not be read back correctly.",
    "",
    " The output can be captured in a file with the DIVERT",
    " command.",
};

constexpr std::string_view kGen[] = {
    " GEN command:",
    "",
    " Generates and displays the optimization problem.  Variables",
    " that occur linearly are shown with their coefficients.  A",
    " variable that occurs nonlinearly in a row is shown with a",
    " \"?\" as its coefficient.  Nothing is generated when all the",
    " variables of the model can be computed directly from its",
    " data.",
};

constexpr std::string_view kHelp[] = {
    " HELP command:",
    "",
    " Type \"HELP\" To list general information about KESMO.  To get",
    " help  on  a  specific  command  type  \"HELP  command\", where",
    " \"command\" refers to the specfic command of interest.",
};

constexpr std::string_view kPage[] = {
    " PAGE command:",
    "",
    " Sets the page size in lines.  For example, \"PAGE 25\" makes",
    " the output of a report pause before its 25th line is",
    " printed.  Type a carriage return to print the next batch of",
    " lines.  \"PAGE 0\" turns paging off, so that output is not",
    " interrupted.",
};

constexpr std::string_view kIptol[] = {
    " Form is:  IPTOL  F;   where  F  is a  nonnegative  fraction.",
    "",
    " When searching for another integer solution, KESMO will only",
    " consider solutions that are better by at least the fraction",
    " F than the best solution found so far.",
};

// Names WIDTH, DIVERT, SET and DUALCO as plain words. No lookup ties them to the real commands or
// parameters, so after a rename the strings in this and the other texts have to be searched by
// hand.
constexpr std::string_view kRange[] = {
    " RANGE command:",
    "",
    " Prints a range report on the right-hand side values of the",
    " rows and on the objective coefficients of the variables.  The",
    " WIDTH command sets the width of the report, and the DIVERT",
    " command sends the report to a file.  This command is disabled",
    " unless ranges are computed, which you request by typing",
    " \"SET DUALCO 2\".  Computing ranges slows down the solver, so",
    " they are not computed by default.",
};

constexpr std::string_view kTers[] = {
    " TERSE command:",
    "",
    " Switches KESMO to the terse conversational style, in which no",
    " solution report is printed when an optimum is found.  The",
    " solution can then be browsed with the NONZ command.  The",
    " VERBOSE command restores the default style.",
};

constexpr std::string_view kVerb[] = {
    " VERBOSE command:",
    "",
    " Returns KESMO to the default verbose conversational style,",
    " undoing the TERSE command.",
};

constexpr std::string_view kBat[] = {
    " BATCH command:",
    "",
    " Toggles the echoing of input to the terminal.  In batch mode",
    " the run stops at the first major error, so that a series of",
    " commands taken from a file does not go on after a failure.",
};

constexpr std::string_view kMem[] = {
    " MEM command:",
    "",
    " Prints statistics on the memory used by the model generator.",
    " Memory used by the solver is not included.  The statistics",
    " help you judge whether more memory should be allotted to",
    " KESMO.",
};

// Slot 30; number 29 before it has no entry, and help on 29 ends in the notice. Gaps of this kind
// are allowed, since the lookup compares slot numbers and does not use them as an index.
constexpr std::string_view kSmps[] = {
    " SMPS command:",
    "",
    " Saves the current model, which must be a linear or quadratic",
    " program, to a file in free MPS format.  The FRMPS command can",
    " read such a file back in.  Sets and subscripts are not kept",
    " in an MPS file, so the model loses its structure.  For this",
    " reason MPS format is not recommended for saving models; use",
    " the SAVE command instead.",
};

constexpr std::string_view kPaus[] = {
    " PAUSE command:",
    "",
    " Used in a TAKE file, PAUSE suspends the processing of",
    " commands until a carriage return is typed.  Any text that",
    " follows PAUSE on its line is shown on the terminal.",
};

constexpr std::string_view kTime[] = {
    " TIME command:",
    "",
    " Shows the CPU time used since KESMO was started.",
};

// Shown for MIN and for MAX.
constexpr std::string_view kMinMax[] = {
    " MIN/MAX commands:",
    "",
    " KESMO can interpret models that use  ZUMRA  syntax.  The MIN",
    " and  MAX  commands  are used to input ZUMRA models.  ZUMRA's",
    " syntax is similar to KESMO,  however, there are some crucial",
    " differences.  For example, the following KESMO model:",
    "",
    "    MAX= 20*X + 30*Y;",
    "    X<50;",
    "    Y<60;",
    "    X+2*Y<120;",
    "    END",
    "",
    " would be written using ZUMRA syntax as follows:",
    "",
    "    MAX 20X + 30Y",
    "    ST",
    "    X<50",
    "    Y<60",
    "    X+2Y<120",
    "    END",
    "",
    " Although we recommend that you try to formulate your  models",
    " using KESMO  syntax,  KESMO  can  interpret ZUMRA models for ",
    " users more comfortable with ZUMRA-style syntax.",
};

constexpr std::string_view kBip[] = {
    " BIP command:",
    "",
    " Type \"BIP F\", where F is a number, so that KESMO considers",
    " only integer solutions better than F when it searches for",
    " another integer solution: bigger than F for a MAX model,",
    " smaller than F for a MIN model.",
    "",
    " Type \"BIP NONE\" to remove the value.",
};

// The limits 64 and 800 are part of the string and are not built from a constant, so a change of
// the real limits must be repeated here. This text is itself written at width 132, not at the
// width the user has set.
constexpr std::string_view kWidth[] = {
    " WIDTH command",
    "",
    " Sets the width of the lines used for input and output.  Type",
    " \"WIDTH N\" to set the width to N characters.  Long names in",
    " the solution report are truncated when the width is too",
    " narrow, so increase the width if you want to see the names",
    " in full.  The width may be set to any value from 64 to 800",
    " characters.",
};

// No line is wrapped or joined on output: each string is one printed line, and a blank line
// appears only where "" is stored. Reworded sentences have to be broken into lines by hand.
constexpr std::string_view kHide[] = {
    " HIDE command:",
    "",
    " The HIDE command hides the text of the current model from",
    " the user.  While a model is hidden, the commands that would",
    " display its text, such as LOOK and EDIT, are disabled, and",
    " any copy of the model that is saved to disk is encrypted.",
    " A hidden model can still be solved, and all of the solution",
    " reports remain available.",
    "",
    " HIDE asks you for a password of up to 56 characters.  When",
    " the model is visible, you are asked to type the password a",
    " second time to verify it, and the model is then hidden.",
    " Passwords are case-sensitive.",
    " To unhide the model, type HIDE again and give the same",
    " password.  A hidden model that has been saved can be read",
    " back in later with the TAKE command; it is then hidden again",
    " under the same password.",
};

constexpr std::string_view kFreeze[] = {
    " FREEZE command:",
    "",
    " Saves the current values of all the parameters to disk, so",
    " that they are loaded again the next time KESMO is started.",
    " Only the values that differ from their defaults are written",
    " to the configuration file.  See the SET command for how to",
    " view and change the parameters, and how to return them to",
    " their default values.",
};

constexpr std::string_view kStats[] = {
    " STATS command:",
    "",
    " The STATS  command displays summary statistics regarding the",
    " properties of the generated model.",
};

// The intervals are closed on the left and open on the right, apart from the first and the last.
// By this table 0.05 is shown as U, 0.1 as T, 2.5 as A and 250 as C, while the whole number 5 is
// shown as 5 under the rule below the table. The bound 0.1e-5 is the same number as 1.0e-6. The
// letters are typed in here and not taken from the code that draws the picture, so both must be
// changed together.
constexpr std::string_view kPicture[] = {
    " PICTURE command:",
    "",
    " Gives  an  abbreviated  picture  of  the coefficients of the",
    " model in matrix form. This can be useful when debugging your",
    " models.  The  following  letter  codes are used to represent",
    " linear coefficients:",
    "",
    "    Letter Code      Coefficient Interval",
    "    -------------------------------------",
    "         Z              ( 0.0   , 0.1e-5)",
    "         Y              [ 0.1e-5, 0.1e-4)",
    "         X              [ 0.1e-4, 0.0001)",
    "         W              [ 0.0001, 0.001 )",
    "         V              [ 0.001 , 0.01  )",
    "         U              [ 0.01  , 0.1   )",
    "         T              [ 0.1   , 1.0   )",
    "         A              [ 1.0   , 10.0  )",
    "         B              [ 10.0  , 100.0 )",
    "         C              [ 100.0 , 1000.0)",
    "         D              [ 1000.0, 1.0e+4)",
    "         E              [ 1.0e+4, 1.0e+5)",
    "         F              [ 1.0e+5, 1.0e+6)",
    "         G                  >= 1.0e+6",
    "",
    " Integer valued, linear coefficients ranging from 1 to 9  are ",
    " represented   as   is.    All   nonlinear  coefficients  are ",
    " represented by a question mark.   Zero valued left-hand side",
    " coefficients   are   not  displayed,   while   zero   valued ",
    " right-hand side values are displayed.",
};

constexpr std::string_view kRmps[] = {
    " RMPS command:",
    "",
    " Reads a model from a file in MPS format and converts it to",
    " KESMO's native format.  Characters in names that are not",
    " valid in KESMO are replaced by underscores.",
};

// Shares its wording on replaced characters with kRmps, but each text is stored in full, so a
// change to that rule has to be made in both. The limit of 32 characters on names is stated for
// free MPS only.
constexpr std::string_view kFrmps[] = {
    " FRMPS command:",
    "",
    " Reads a model from a file in free MPS format and converts it",
    " to KESMO's native format.  Characters in names that are not",
    " valid in KESMO are replaced by underscores, and names longer",
    " than 32 characters are truncated.",
};

// A counterpart of kDbpwd: each names the other command, and the closing paragraphs differ only in
// what is being kept. They are separate arrays rather than a shared tail, so edits must be made
// twice.
constexpr std::string_view kDbuid[] = {
    " DBUID command:",
    "",
    " Enters the user id that KESMO passes to a database when it",
    " connects to it through the @ODBC function.  Use the DBPWD",
    " command to enter the matching password.",
    "",
    " The user id is kept only until KESMO ends; it is not saved",
    " in the configuration file.",
};

constexpr std::string_view kDbpwd[] = {
    " DBPWD command:",
    "",
    " Enters the password that KESMO passes to a database when it",
    " connects to it through the @ODBC function.  Use the DBUID",
    " command to enter the matching user id.",
    "",
    " The password is kept only until KESMO ends; it is not saved",
    " in the configuration file.",
};

constexpr std::string_view kDebug[] = {
    " DEBUG command:",
    "",
    " The DEBUG command helps you find formulation errors in linear",
    " programs that are infeasible or unbounded.  Instead of going",
    " through the whole model, you can then concentrate on a small",
    " part of it.",
    " For an infeasible model, DEBUG reports the Necessary set of",
    " constraints and bounds, whose members are all part of the",
    " cause of the infeasibility, and a Sufficient set, which on",
    " its own is enough to make the model infeasible.",
    " For an unbounded model, DEBUG reports in the same way a",
    " Necessary and a Sufficient set of variables.",
    " Look at the members of these sets first when you search for",
    " the error.",
    " The output can be captured in a file with the DIVERT",
    " command.  The DBGLVL parameter of the SET command sets how",
    " much of the debugger's output is shown.",
};

// The tail of two texts, SMPI in slot 52 and RMPI in slot 63, so its wording must suit both saving
// and reading a model. It has no entry and no heading of its own and cannot be asked for alone.
constexpr std::string_view kMpiNote[] = {
    " The MPI format is used to move models to and from the Zumra",
    " API solver library.  It can describe nonlinear models as",
    " well as linear ones, but the sets and subscripts of a KESMO",
    " model are not kept.  MPI files are therefore not intended",
    " for storing models.  To save a model so that it can be read",
    " back with all of its structure, use the SAVE command, which",
    " keeps KESMO's native format.",
};

// The empty last string separates these lines from kMpiNote, which writeText prints straight after
// them. Without it the note would run on from the sentence above. kRmpi ends the same way.
constexpr std::string_view kSmpi[] = {
    " SMPI command:",
    "",
    " Saves the current model to a file in MPI format.",
    "",
};

// Followed on output by the overrides currently held in the state, which listApiOverrides formats.
// helpTextLines returns only the lines stored here, so the two ways of getting this help differ.
constexpr std::string_view kApiset[] = {
    " APISET command:",
    "",
    " This command allows  you  to  change the  default  parameter",
    " values for the Zumra API solver library. This is intended to",
    " give you access to parameters not currently available in the",
    " Kesmo front end.  The syntax for this command is:",
    "",
    "    APISET param-id {int|double} param-value",
    "",
    " where param-id is the parameter's id code and param-value is",
    " the value you wish to set the parameter to.  You also need to",
    " indicate  if the parameter is an integer or double quantity.",
    " API  parameter  values  are  not stored in the configuration",
    " file from one run to the next. Refer to the Zumra API manual",
    " for more information on the available parameters.",
};

// By the rule given here, an unnamed row with internal index 5 gives a dual variable called _5.
constexpr std::string_view kDual[] = {
    " DUAL command:",
    "",
    " Generates and displays the dual formulation of the current",
    " model.  The names of the rows of the model become the names",
    " of the variables of the dual, so you should give names to",
    " the rows of your model before you use this command.  A row",
    " without a name gives a dual variable whose name is an",
    " underscore followed by the row's internal index.  The dual",
    " formulation can be captured in a file with the DIVERT",
    " command.",
};

constexpr std::string_view kXdeteq[] = {
    " XDETEQ command:",
    "",
    " Generates the explicit deterministic equivalent of the",
    " current model, which must be a stochastic program.  The",
    " deterministic equivalent is an ordinary model with its own",
    " copy of the variables and rows of every scenario, so it can",
    " be large.",
};

constexpr std::string_view kRmpi[] = {
    " RMPI command:",
    "",
    " Reads a model in MPI format and converts it to native format.",
    "",
};

constexpr std::string_view kShownl[] = {
    " SHOWNL command:",
    "",
    " Shows the nonlinear rows of the current model.",
    "",
    " SHOWNL works like the GEN command, except that only the rows",
    " that contain nonlinearities are displayed.  This can help",
    " you find and remove the nonlinearities from a model that",
    " you intend to be linear, since linear models solve faster",
    " and more reliably than nonlinear ones.  The output can be",
    " captured in a file with the DIVERT command.",
};

constexpr std::string_view kRlpf[] = {
    " RLPF command:",
    "",
    " Reads a model in LP format and converts it to native format.",
};

constexpr std::string_view kListfix[] = {
    " LISTFIX command:",
    "",
    " Lists the fixed variables that are substituted out of the",
    " model, with the name, value and substitution row of each.",
};

// A command's text: its own lines, then a tail shared with another command's text.
struct HelpText {
    // Command number, at least 1 and at most kLastSlotWithText. Each number must occur once in
    // kTexts, because the search stops at the first match and a second entry would never be shown.
    // The order of the entries does not matter for the search.
    std::int32_t slot;
    // A view of one of the arrays above, not a copy. The arrays are constants with static storage,
    // so the view stays valid for the whole run.
    Lines own;
    // Printed straight after own with nothing in between, so any blank line has to be stored at
    // the end of own or at the start of tail. It is empty when the text is complete without it.
    // For slot 10, own has 5 lines and tail 8, which gives 13 lines of help.
    Lines tail;
};

// SET (40) is not here: its text is built live.
constexpr std::array kTexts = {
    HelpText{1, kModel, {}},
    HelpText{2, kLook, {}},
    HelpText{3, kQuit, {}},
    HelpText{4, kCom, {}},
    HelpText{5, kCat, {}},
    HelpText{6, kTake, {}},
    HelpText{7, kGo, {}},
    HelpText{8, kDel, {}},
    HelpText{9, kExt, {}},
    HelpText{10, kAlt, Lines(kDel).subspan(4)},
    HelpText{11, kDiv, {}},
    HelpText{12, kRvrt, {}},
    HelpText{13, kRvrt, {}},
    HelpText{15, kEdit, {}},
    HelpText{16, kSolu, {}},
    HelpText{17, kNonz, Lines(kSolu).subspan(8)},
    HelpText{18, kSave, {}},
    HelpText{19, kGenz, {}},
    HelpText{20, kGen, {}},
    HelpText{21, kHelp, {}},
    HelpText{22, kPage, {}},
    HelpText{23, kIptol, {}},
    HelpText{24, kRange, {}},
    HelpText{25, kTers, {}},
    HelpText{26, kVerb, {}},
    HelpText{27, kBat, {}},
    HelpText{28, kMem, {}},
    HelpText{30, kSmps, {}},
    HelpText{32, kPaus, {}},
    HelpText{33, kTime, {}},
    HelpText{34, kMinMax, {}},
    HelpText{35, kMinMax, {}},
    HelpText{36, kBip, {}},
    HelpText{37, kWidth, {}},
    HelpText{39, kHide, {}},
    HelpText{43, kFreeze, {}},
    HelpText{45, kStats, {}},
    HelpText{46, kPicture, {}},
    HelpText{47, kRmps, {}},
    HelpText{48, kFrmps, {}},
    HelpText{49, kDbuid, {}},
    HelpText{50, kDbpwd, {}},
    HelpText{51, kDebug, {}},
    HelpText{52, kSmpi, kMpiNote},
    HelpText{58, kApiset, {}},
    HelpText{59, kDual, {}},
    HelpText{61, kXdeteq, {}},
    HelpText{63, kRmpi, kMpiNote},
    HelpText{64, kShownl, {}},
    HelpText{67, kRlpf, {}},
    HelpText{70, kListfix, {}},
};

// Finds the entry for a command number by a linear search through kTexts. The result points into
// that constant table, so it stays valid and is not to be freed. It is null for numbers outside 1
// to 70 and for gaps inside the range, such as 29 or 40, and both callers test for that before
// using it.
const HelpText* findText(std::int32_t slot) {
    if (slot < 1 || slot > kLastSlotWithText) return nullptr;
    const auto it = std::find_if(kTexts.begin(), kTexts.end(),
                                 [slot](const HelpText& t) { return t.slot == slot; });
    return it == kTexts.end() ? nullptr : &*it;
}

// A stored real as an int, NaN and out-of-range values included.
int wholeValue(double x) {
    // Only NaN differs from itself. It has to be caught first, since neither std::clamp nor the
    // conversion to int is defined for it; it becomes 0.
    if (!(x == x)) return 0;
    // The fraction is dropped before the range is limited, so 3.9 gives 3 and -3.9 gives -3. Both
    // limits are exact as doubles, so the cast cannot overflow: 1e12 gives 2147483647 and minus
    // infinity gives -2147483648.
    return static_cast<int>(std::clamp(std::trunc(x), -2147483648.0, 2147483647.0));
}

// Writes the lines in stored order. An empty span writes nothing, which lets writeText pass a tail
// without testing whether there is one.
void putLines(KSMTYPE* state, OUTCHANNEL* channel, Lines lines) {
    for (std::string_view line : lines) putHelpLine(state, channel, line);
}

void putBlank(KSMTYPE* state, OUTCHANNEL* channel) {
    std::int32_t one = 1;
    PUTBLANKS(state, channel, &one);
}

// The solver-library parameter overrides (three reals each: id, type 0 int or 1 double,
// value), always on the screen channel.
void listApiOverrides(std::int32_t* pool, KSMTYPE* state) {
    // Without a pool, a positive count or a positive block number there is nothing to list, and
    // even the heading is left out. blockPtr below is therefore never called with a null pool.
    if (pool == nullptr || state->APIOVRCOUNT <= 0 || state->APIOVRBLK <= 0) return;
    OUTCHANNEL screen = state->SCREENCHANNEL;
    // Passes the exact length of the text, unlike putHelpLine, which sends a full padded buffer.
    // No leading blank is added here either, so the strings below carry their own.
    auto put = [&](const std::string& text) {
        PUTLINE(state, &screen, text.c_str(), static_cast<std::int32_t>(text.size()));
    };
    put(" Custom Zumra API Parameter Settings:");
    putBlank(state, &screen);
    put("   Index    Type           Value");
    for (std::int32_t k = 0; k < state->APIOVRCOUNT; ++k) {
        // Read anew each time: writing may run the pool's allocator through a callback.
        const double* entry = blockPtr<double>(pool, state, state->APIOVRBLK) + 3 * k;
        // The three reals of entry k start at offset 3 * k, so entry 2 takes reals 6, 7 and 8. All
        // three are copied into locals before anything is written, because the pointer must not be
        // used after the write at the end of the pass.
        const double id = entry[0];
        const double type = entry[1];
        const double value = entry[2];
        // An int has at most 11 characters with its sign, and the widest field used is 17, so 64
        // bytes hold either number with its terminator.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%9d", wholeValue(id));
        std::string line = buf;
        // Any type other than zero is shown as double, not just 1. A zero type gives an integer
        // row: id 7 with value 100 prints as 7 right-aligned in 9 places, then "int" after four
        // blanks, then 100 right-aligned in 17 places.
        if (type != 0.0) {
            line += "    double" + formatG(value, 18, 6);
        } else {
            // An integer parameter is stored as a real like the others, so it goes through
            // wholeValue; a stored 2.7 is shown as 2.
            std::snprintf(buf, sizeof buf, "%17d", wholeValue(value));
            line += std::string("    int") + buf;
        }
        put(line);
    }
}

// Puts the line width back however the text was left.
class WidthFor132 {
public:
    // The old width is saved in the initializer list, before the body overwrites it. While the
    // object lives, code that reads LINLEN from the state sees 132 and not the user's width.
    explicit WidthFor132(KSMTYPE* state) : state_(state), saved_(state->OPTIONCOPIES.LINLEN) {
        state->OPTIONCOPIES.LINLEN = kHelpWidth;
    }
    // Runs on normal exit and also when an exception leaves the block, so an interrupted help text
    // does not leave the session at width 132. Any change made to LINLEN in the meantime is
    // overwritten.
    ~WidthFor132() { state_->OPTIONCOPIES.LINLEN = saved_; }
    // A copy would write the saved width back a second time, possibly after a newer value had been
    // set, so copying and assignment are ruled out.
    WidthFor132(const WidthFor132&) = delete;
    WidthFor132& operator=(const WidthFor132&) = delete;
    std::int32_t saved() const { return saved_; }

private:
    // Not owned. The state has to outlive this object, because the destructor writes to it.
    KSMTYPE* state_;
    std::int32_t saved_;
};

// Writes the help for one command; HELPCMD adds a blank line after it. The tests run from special
// to general: numbers below 1, then the SET number, then the table, then the notice for anything
// not found. pool is used only for the override list, and savedWidth only for the SET help.
void writeText(std::int32_t* pool, KSMTYPE* state, std::int32_t command, OUTCHANNEL* channel,
               std::int32_t savedWidth) {
    // Zero and negative numbers get the general text. This returns before the blank line below is
    // written, because kGeneral starts with an empty line of its own.
    if (command < 1) {
        putLines(state, channel, kGeneral);
        return;
    }
    putBlank(state, channel);
    if (command == kSetSlot) {
        // The width in the state is 132 at this point, so the user's own width has to be handed
        // over separately.
        writeSetHelp(state, channel, savedWidth);
        return;
    }
    const HelpText* text = findText(command);
    if (text == nullptr) {
        putLines(state, channel, kNoHelp);
        return;
    }
    putLines(state, channel, text->own);
    putLines(state, channel, text->tail);
    // The blank lines go to the channel of the help text, while the list goes to the screen
    // channel, so the two part ways when help is sent elsewhere. With no overrides nothing is
    // listed, and both blank lines are still written, followed by the one from HELPCMD.
    if (command == kApisetSlot) {
        putBlank(state, channel);
        listApiOverrides(pool, state);
        putBlank(state, channel);
    }
}

}  // namespace

// Returns the stored lines of a text without writing them, own first and tail after, as writeText
// prints them. The added blank lines, the no-help notice and the live parts for SET and APISET are
// not included, so 40 and unknown numbers both give an empty vector. The views refer to string
// literals and stay valid after the vector is gone.
std::vector<std::string_view> helpTextLines(std::int32_t command) {
    if (command < 1) return {std::begin(kGeneral), std::end(kGeneral)};
    const HelpText* text = findText(command);
    if (text == nullptr) return {};
    // Copies the views, not the characters. For slot 17 it takes 7 lines here and the insert below
    // adds 11 more, 18 in all.
    std::vector<std::string_view> lines(text->own.begin(), text->own.end());
    lines.insert(lines.end(), text->tail.begin(), text->tail.end());
    return lines;
}

// Entry point with C linkage. state and command are read without a test and must not be null; a
// null pool is accepted and only suppresses the list of overrides. The command number is passed by
// pointer and is not changed.
extern "C" void HELPCMD(std::int32_t* pool, KSMTYPE* state, std::int32_t* command,
                        OUTCHANNEL* channel) {
    try {
        // Declared inside the try block, so its destructor has restored the width by the time the
        // handler is entered.
        WidthFor132 width(state);
        writeText(pool, state, *command, channel, width.saved());
        // Written while the width is still 132. It comes after whichever text was chosen, so the
        // general text, which already ends with an empty line, is followed by two blank lines.
        putBlank(state, channel);
    } catch (...) {
        // Only an exhausted heap can get here; the text simply stops.
    }
}
