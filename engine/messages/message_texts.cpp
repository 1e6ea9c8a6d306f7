/*
 * Turns a message number and the arguments left in the state into finished lines of text plus a
 * context value for the caller. messageLines() is the way in: it looks the number up in a constant
 * table by binary search, lets specialLines() build the messages whose shape depends on their
 * arguments, and otherwise fills the table text line by line. Placeholders in braces are replaced
 * through msgfmt::fillLine(), which gets the pool, the state and any values computed here. The
 * arguments (ERRINT1, ERRTEXT and so on) must therefore be set in the state before the call.
 */
#include "engine/messages/message_texts.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <span>

#include "engine/core/config.h"
#include "engine/messages/message_format.h"

namespace {

using Ctx = MessageContext;

// Every message by number, in increasing order. Messages whose lines depend on their
// arguments beyond plain placeholders are finished in messageLines() below.
constexpr MessageText kMessages[] = {
    {0, Ctx::Input,
     "  The model generator ran out of memory.\n"
     "  Raise the memory setting with SET MXMEMB (megabytes), save it with FREEZE,\n"
     "  and start a new session: it is read at start from the configuration file."},
    {1, Ctx::None, "  Too many lines of text in model."},
    {2, Ctx::None, "  Too many characters in model text."},
    {3, Ctx::None,
     "  Overlength line, characters may have been lost off end.\n"
     "  Use carriage returns to break up over several input lines\n"
     "  so that line length does not exceed:{LINECAP:4}\n"
     "\n"
     " {ERRTEXT:40}"},
    {4, Ctx::None, "  Valid lines are 1 to{NLINES:6}. Type 'ALL' to reference all lines."},
    {5, Ctx::None, "  There is no current model."},
    {6, Ctx::None, "  Too many nested TAKE commands."},
    {7, Ctx::None,
     " Unable to open file:\n"
     "    {ERRFILE}"},
    {8, Ctx::None, "  Too many consecutive command errors. Revert to terminal input."},
    {11, Ctx::OffendingLine,
     "  Invalid input.  A syntax error has occurred.\n"
     ""},
    {12, Ctx::Input, "  Missing right parenthesis."},
    {13, Ctx::None,
     "  A specified spreadsheet range was not found.\n"
     "     {ERRTEXT}"},
    {14, Ctx::Input, "  Not enough temporary operator stack space."},
    {15, Ctx::Input, "  No relational operator found."},
    {16, Ctx::ModelOrInput,
     "  All model objects must have the same parent set for this\n"
     "  operation."},
    {17, Ctx::Input, "  Not enough index stack space."},
    {18, Ctx::Input, "  Out of set stack space."},
    {19, Ctx::Input, "  Invalid use of @INDEX() function."},
    {20, Ctx::Input, "  Improper use of set name."},
    {21, Ctx::Input, "  Improper use of attribute name."},
    {22, Ctx::Input, "  Too many inequality or equality relations."},
    {23, Ctx::Input, "  Improper number of arguments."},
    {24, Ctx::Input, "  Invalid set name."},
    {26, Ctx::Input, "  Improper number of index variables."},
    {27, Ctx::Input,
     "  The following spreadsheet range is discontinuous:\n"
     "     {ERRTEXT}"},
    {28, Ctx::Input, "  Invalid use of a row name."},
    {29, Ctx::ModelOrInput,
     "  Invalid number of initialization values in a DATA/INIT/CALC\n"
     "  statement.  The required number of values is:{ERRINT2:12}."},
    {30, Ctx::Input, "  A general failure occurred while attempting a link to Excel."},
    {31, Ctx::Input, "  Invalid argument list for an @TEXT() function call."},
    {32, Ctx::Input, "  Attempt to import a blank set member name."},
    {33, Ctx::Input, "  Invalid argument list for an @OLE() function call."},
    {34, Ctx::Input,
     "  Range lengths must be identical when importing\n"
     "  derived sets."},
    {35, Ctx::Input, "  Unrecognized name in an output function."},
    {36, Ctx::Input, "  Attempt to import invalid primitive set element name: {ERRTEXT:132}"},
    {37, Ctx::Input,
     "  Name already in use: {ERRTEXT:64}\n"
     "   Choose a different name."},
    {38, Ctx::Model,
     "  The ODBC server returned the following error message:\n"
     "\n"
     "  {ERRTEXT}"},
    {39, Ctx::Input,
     "  The following set element was not derived from its\n"
     "  parent primitive set: {ERRTEXT:132}"},
    {40, Ctx::ModelOrInput, "  Invalid number of derived set index elements."},
    {41, Ctx::Input, "  Out of attribute index space."},
    {42, Ctx::Model,
     "  Explicit variable in set condition for set:\n"
     "    {SETNAME(ERRINT2)}"},
    {43, Ctx::Model,
     "  Executor error in set condition for set:\n"
     "     {SETNAME(ERRINT2)}"},
    {44, Ctx::Input, "  Unterminated condition."},
    {45, Ctx::Input, "  Invalid argument list for an @ODBC function call."},
    {46, Ctx::None,
     "  Inadmissable file name:\n"
     "    {ERRFILE}"},
    {47, Ctx::None,
     "  Too many files open:\n"
     "    {ERRFILE}"},
    {48, Ctx::None,
     "  Unable to open file:\n"
     "    {ERRFILE}"},
    {49, Ctx::None,
     "  Error reading file:\n"
     "    {ERRFILE}"},
    {50, Ctx::Input, "  Improper use of @FOR() function."},
    {51, Ctx::Input,
     "  Ran out of generator memory compiling model.\n"
     "  Raise the memory setting with SET MXMEMB (megabytes), save it with FREEZE,\n"
     "  and start a new session: it is read at start from the configuration file."},
    {52, Ctx::Input, "  Improper use of @IN() function."},
    {53, Ctx::Model, "  Unable to locate range name: {ERRTEXT:132}"},
    {54, Ctx::Input, "  Error reading from: {ERRFILE:132}"},
    {55, Ctx::Model,
     "  Unable to open text data file:\n"
     "\n"
     "    {ERRFILE:196}"},
    {56, Ctx::None,
     "  Error reading from text data file:\n"
     "\n"
     "    {ERRFILE:196}"},
    {57, Ctx::None,
     "  Invalid input encountered in text data file:\n"
     "\n"
     "    {ERRFILE:196}\n"
     "\n"
     "  on line:\n"
     "\n"
     "    {INPUTLINE}"},
    {58, Ctx::Input,
     "  Not enough values found in text data file:\n"
     "\n"
     "    {ERRFILE:196}\n"
     "\n"
     "{ERRINT2:10} values needed\n"
     "{ERRINT3:10} values found"},
    {59, Ctx::Input,
     "  Too many values encountered in text data file:\n"
     "\n"
     "    {ERRFILE:196}\n"
     "\n"
     "  Number of values needed: {ERRINT2:12}"},
    {60, Ctx::Input, "  File name required in an text input operation."},
    {61, Ctx::None, "  Command disregarded."},
    {62, Ctx::None,
     "  Ran out of workspace in model generation. ({ERRINT1:1})\n"
     "  Raise the memory setting with SET MXMEMB (megabytes), save it with FREEZE,\n"
     "  and start a new session: it is read at start from the configuration file."},
    {63, Ctx::Model,
     "  Model is ill defined.\n"
     "\n"
     "  Check for undefined indices and/or conditions in expression:\n"
     "    {ROWREF}"},
    {64, Ctx::Model, "  Too many nested @FOR operators."},
    {65, Ctx::Model, "  Improper use of @WARN() function."},
    {66, Ctx::None,
     "   Warning: Total fixed rows with non-unique roots: {ROOTPAIRS:12}\n"
     "{PAIRHEAD}\n"
     "     {ROWNAME(r)}, {VARNAME(v)}\n"
     "   The solution is not unique and may not be optimal.\n"
     ""},
    {67, Ctx::Model, "  Unsupported string arithmetic operation."},
    {68, Ctx::Model, "  Multiple objective functions in model."},
    {69, Ctx::Model,
     "  Undefined arithmetic operation.\n"
     "\n"
     "{WHERE}"},
    {70, Ctx::Model,
     "  Subscript out of range on attribute:\n"
     "     {ATTRREF}"},
    {71, Ctx::Model,
     "  Improper use of a variable domain function\n"
     "  (e.g., @BIN, @BND, @FREE, @GIN or @SEMIC)."},
    {72, Ctx::Model,
     "  Unable to solve for fixed variable:\n"
     "    {VARNAME(ERRINT2):196}\n"
     "  in constraint:\n"
     "    {ROWNAME(ERRINT1):196}\n"
     "  Loosening the variable's bounds may help."},
    {73, Ctx::None, "  A user interrupt occurred."},
    {74, Ctx::Model,
     "  Magnitude of bound exceeds: {BOUNDLIMIT:E12.4}\n"
     "  on variable: {VARNAME(ERRINT1):180}"},
    {75, Ctx::Model, "  Conflicting bounds on variable: {VARNAME(ERRINT1):100}"},
    {76, Ctx::None, "  Error generating model."},
    {77, Ctx::Model, "  Arithmetic error generating model."},
    {78, Ctx::Input, "  Set sections not allowed in submodels."},
    {80, Ctx::None, " Not enough workspace generating model."},
    {81, Ctx::None, "  No feasible solution found."},
    {82, Ctx::None, "  Unbounded solution."},
    {83, Ctx::OffendingLine,
     "  Attempt to use a function that is not valid in a model section.\n"
     ""},
    {84, Ctx::Input,
     "  @ODBC and @POINTER may not be used with @WRITE/@WRITEFOR\n"
     "  in CALC sections."},
    {85, Ctx::Model, "  Stack overflow. Expression too complex."},
    {86, Ctx::Model,
     "  Arithmetic error in constraint:\n"
     "    {ROWNAME(ERRINT1):100}"},
    {87, Ctx::Model, "  Improper use of @IN/@INDEX function."},
    {88, Ctx::None, "  Solution is currently undefined."},
    {89, Ctx::None, "  Runtime error in solver routines.  Contact ZUMRA Systems."},
    {90, Ctx::None, "  The solver time limit was exceeded."},
    {91, Ctx::None, "  Invalid runtime parameter value."},
    {92, Ctx::None,
     "  Warning: The current solution may be nonoptimal/infeasible\n"
     "  for the current model."},
    {93, Ctx::None, "  Invalid switch in command line."},
    {94, Ctx::None, "  Maximum array length exceeded."},
    {100, Ctx::Model, "  A submodel reference was expected."},
    {101, Ctx::None, "  Passwords don't match -- model not extended."},
    {102, Ctx::None, "  Unrecognized model object name: {FIRSTWORD}"},
    {103, Ctx::Input,
     "  Text literals not allowed in vector-based, non-text\n"
     "  output operations.  Use @WRITE() instead."},
    {104, Ctx::None,
     "  Model not solved yet, or the model has been solved\n"
     "  and doesn't contain any variables and constraints."},
    {105, Ctx::Model,
     "  The following table is too small to receive\n"
     "  all requested output: {ERRTEXT}\n"
     "\n"
     "     Rows in table: {ERRINT1:12}\n"
     "     Rows required: {ERRINT2:12}"},
    {106, Ctx::None, "  Minimum and maximum values for width are:{ERRINT1:5}{ERRINT2:5}"},
    {107, Ctx::None, "  Invalid @POINTER() index value:{ERRINT1:5}"},
    {109, Ctx::None, "  The solver iteration limit was exceeded."},
    {110, Ctx::None, "  Passwords are limited to{ERRINT1:4} characters."},
    {111, Ctx::None, "  Command not available when model is hidden."},
    {112, Ctx::None, "  Incorrect password ... model remains hidden."},
    {113, Ctx::None,
     "  LOOK/SAVE failed ... the following line is too long:{ERRINT1:8}\n"
     "  Increase the terminal width."},
    {114, Ctx::None, "  Password verification failed ... model will not be hidden."},
    {115, Ctx::None,
     "  Model must be at least 64 characters long for encryption.\n"
     "  Model will not be saved."},
    {116, Ctx::None, "  The maximum number of characters in a file name is:{ERRINT1:4}"},
    {117, Ctx::None,
     "  Invalid command: {ERRFILE:64}\n"
     "  Type 'COM' to see valid commands."},
    {118, Ctx::None,
     "  Ambiguous command: {ERRFILE:64}\n"
     "  Type 'COM' to see valid commands."},
    {119, Ctx::None, "  The maximum number of characters in a file name is:{ERRINT1:4}"},
    {120, Ctx::None, "  Unable to write CNF file to startup and working directories."},
    {121, Ctx::None, "  Range analysis not allowed on integer programming models."},
    {122, Ctx::None, "  Range reports not possible when range analysis is disabled."},
    {123, Ctx::None, "  Models must be either infeasible or unbounded to be debugged."},
    {124, Ctx::ModelOrInput, "  Attempt to initialize an attribute of a null set."},
    {125, Ctx::Input, "  The @USER() function is not currently supported on this platform."},
    {126, Ctx::None,
     "  The following variable name was not recognized:\n"
     "    {ERRTEXT:132}"},
    {127, Ctx::None,
     "  The following variable is of a different dimension:\n"
     "    {ERRTEXT:132}"},
    {128, Ctx::None, "  The parameter index must be between 1 and{ERRINT2:4}."},
    {129, Ctx::None,
     "  The parameter value is not valid.\n"
     "{RANGE}"},
    {130, Ctx::None, "  The following parameter name was not recognized: {ERRTEXT:6}"},
    {131, Ctx::None, "  Unable to write parameters to configuration file."},
    {132, Ctx::None, "   One or more errors occurred while reading configuration file."},
    {133, Ctx::None, "  Unable to initialize workbook for OLE transfers."},
    {134, Ctx::None, "  Unable to complete all output operations."},
    {135, Ctx::None,
     "  The following fixed variable violates its\n"
     "  semicontinuous bounds: {VARNAME(ERRINT1):180}\n"
     "  Variable value: {ERRREAL1:G}\n"
     "  Lower bound:    {ERRREAL2:G}\n"
     "  Upper bound:    {ERRREAL3:G}"},
    {136, Ctx::None, "  Error ({ERRINT1:1}) performing @TEXT() output operation."},
    {137, Ctx::None, " Encrypted model is not in the proper format."},
    {138, Ctx::None, "  Too many nested divert files."},
    {139, Ctx::None,
     "  Divert command failed. Unable to open file:\n"
     "    {ERRFILE}"},
    {140, Ctx::Model,
     "  A dual value was requested but dual computations\n"
     "  are disabled."},
    {141, Ctx::Model,
     "  Range values were requested on a row that was\n"
     "  substituted from the model."},
    {143, Ctx::None,
     "  Output operation failed. Model objects not of same length:\n"
     "\n"
     "     {ERRTEXT:195}"},
    {144, Ctx::Input, "  Invalid argument list for @POINTER function."},
    {145, Ctx::None, "  Error ({ERRINT1:1}) performing @POINTER() output operation."},
    {146, Ctx::None,
     "  The following names appeared in the model and the data:\n"
     "    {MEMBERNAME(ERRINTk)}"},
    {147, Ctx::None, "  Unable to evaluate all @WARN() functions."},
    {148, Ctx::Input, "  @OLE() function not supported on this platform."},
    {149, Ctx::Model,
     "  Target range names and ODBC column names can't\n"
     "  take default values for index variable output."},
    {150, Ctx::Input, "  ODBC interface not supported on this platform."},
    {151, Ctx::Input, "  @POINTER() not supported on this platform."},
    {152, Ctx::Input, "  Command not supported on this platform."},
    {153, Ctx::Input, "  Set definitions not allowed in INIT sections."},
    {154, Ctx::ModelOrInput, "  Attempt to redefine a previously defined set."},
    {155, Ctx::Input, "  Set member names may not be omitted in Data statements."},
    {156, Ctx::ModelOrInput,
     "  Incorrect number of arguments in a DATA/INIT/CALC statement.\n"
     "      Argument count must be a multiple of: {ERRINT2:12}\n"
     "                 Number of arguments found: {ERRINT3:12}\n"
     "                                Parent set: {SETNAME(ERRINT4)}"},
    {157, Ctx::Input, "  Attempt to use @INDEX() on an undefined set."},
    {158, Ctx::Input, "  A set member name was expected."},
    {159, Ctx::ModelOrInput, "  A derived set member is not contained in its parent set."},
    {160, Ctx::Input, "  Only one set may be defined in each DATA statement."},
    {161, Ctx::Input, " Index variables may not share names with other variables."},
    {162, Ctx::None,
     "  Attempt to initialize mixed data types (text and numeric)\n"
     "  from a single workbook range: {ERRTEXT}"},
    {163, Ctx::Input,
     "  Invalid number of data values for object:\n"
     "    {ERRTEXT:64}\n"
     "  Number of values found:   {ERRINT2:12}\n"
     "  Number of values expected:{ERRINT3:12}"},
    {164, Ctx::Input,
     "  Invalid KESMO name:\n"
     "    {ERRTEXT}"},
    {165, Ctx::Input, "  Set exports not supported with this function."},
    {166, Ctx::Model,
     "  Attempt to output objects of varying length to a\n"
     "  tabular device:\n"
     "    {ERRTEXT}"},
    {167, Ctx::None,
     "  Incorrect number of ranges specified: {ERRINT1:12}\n"
     "  Number of ranges required:            {ERRINT2:12}"},
    {168, Ctx::Input, "  Output modifiers not allowed on text data."},
    {169, Ctx::Input, "  Runtime input of set members is not allowed."},
    {172, Ctx::None, "  Internal solver error.  Contact ZUMRA Systems."},
    {173, Ctx::None,
     "  A numeric error occurred in the solver. Check for potentially\n"
     "  undefined arithmetic operations in the model's constraints."},
    {174, Ctx::None, "  Out of memory in preprocessor."},
    {175, Ctx::None, "  Not enough virtual system memory."},
    {176, Ctx::None, "  Out of memory during solver postprocessing."},
    {177, Ctx::ModelOrInput,
     "  Out of memory allocating set:\n"
     "    {SETNAME(ERRINT2)}"},
    {178, Ctx::Model,
     "  Out of stack space allocating set:\n"
     "    {SETNAME(ERRINT2)}"},
    {179, Ctx::None,
     "  The model translator had to patch names to make them compatible:\n"
     "     var names patched: {ERRINT1:12}\n"
     "     row names patched: {ERRINT2:12}\n"
     "  Name collisions may have occurred."},
    {180, Ctx::None, "  Unable to create model data structure."},
    {181, Ctx::None, "  Error extracting data from model structure."},
    {182, Ctx::None,
     "  Error in MPS, MPI or LP file on line number: {ERRINT1:12}\n"
     "\n"
     "  Text of invalid line:\n"
     " {ERRTEXT}"},
    {183, Ctx::Model,
     "  Invalid use of SP table declaration function @SPDISTTABLE.\n"
     "  Correct usage is:\n"
     "\n"
     "     @SPDISTTABLE( OUTCOMES, RANDOMS [,PROB]);"},
    {184, Ctx::Model,
     "  Range values can't be reported when range\n"
     "  analysis is disabled."},
    {186, Ctx::ModelOrInput, "  Only attributes may be intialized with @QRAND."},
    {187, Ctx::ModelOrInput,
     "  Only one LHS attribute may be intitialized in\n"
     "  an @QRAND statement."},
    {188, Ctx::ModelOrInput, "  Attributes initialized with @QRAND must belong to dense sets."},
    {189, Ctx::Input, "  Invalid seed."},
    {190, Ctx::ModelOrInput, "  Invalid implicit set definition."},
    {191, Ctx::None,
     "  The ZUMRA API returned the following error code:{ERRINT1:12}\n"
     "  ZUMRA API routine: {ERRFILE:64}"},
    {192, Ctx::Input, "  @WKX() no longer supported. Use @OLE() instead."},
    {193, Ctx::None, "  A solution is not available for this model."},
    {194, Ctx::None,
     "  Unable to create environment data structure. Check\n"
     "  available memory and that system date is set correctly."},
    {195, Ctx::None, "  An error occurred while attempting to write to a file."},
    {196, Ctx::None,
     "  A dual solution does not exist for this model. Only the\n"
     "  primal will be displayed."},
    {197, Ctx::Model, "  The model contains one or more vacuous @MAX or @MIN functions."},
    {198, Ctx::None,
     "  Quadratic model is not convex.  Please verify model is\n"
     "  correct or disable Quadratic Recognition with:\n"
     "\n"
     "     KESMO | Options | Nonlinear Solver | Quadratic Recognition."},
    {200, Ctx::None,
     "  Unable to compute dual solution.  Try turning off dual\n"
     "  computations and re-solving. API code:{ERRINT1:12}"},
    {201, Ctx::None,
     "  The model is locally infeasible.  However, feasible solutions\n"
     "  may or may not exist in other regions.  Consider invoking the\n"
     "  global solver or the multistart feature."},
    {205, Ctx::None,
     "  The model is poorly scaled and may yield erratic results. The\n"
     "  units of the rows and variables should be rescaled so the\n"
     "  model's coefficients cover a much smaller range.\n"
     "\n"
     "   Largest coef: {ERRREAL1:G16}\n"
     "    On variable: {VARNAME(ERRINT2)}\n"
     "         In row: {ROWNAME(ERRINT1)}\n"
     "  Smallest coef: {ERRREAL2:G16}\n"
     "    On variable: {VARNAME(ERRINT4)}\n"
     "         In row: {ROWNAME(ERRINT3)}"},
    {207, Ctx::Input, "  Missing left parenthesis."},
    {208, Ctx::Input, "  @WRITEFOR() may only appear in DATA and CALC sections."},
    {209, Ctx::Input, "  Relational operators not allowed in @WRITEFOR() statements."},
    {210, Ctx::Input, "  Invalid usage of @WRITEFOR() function."},
    {211, Ctx::Model,
     "  Arithmetic error in output operation.\n"
     "  Instruction pointer:{ERRINT3:12}"},
    {212, Ctx::Model,
     "  Subscript out of range on set name:\n"
     "    {SETNAME(ERRINT1)}"},
    {213, Ctx::Input, "  Text operand not permitted here."},
    {214, Ctx::Input, "  Duplicate initialization of a variable."},
    {215, Ctx::Input, "  Output modifiers not allowed here (e.g., @DUAL)."},
    {216, Ctx::Model, "  Prefix function expected a text argument."},
    {217, Ctx::Model, "  Prefix function expected a numeric argument."},
    {218, Ctx::None, "  Prefix function expected a row or variable index argument."},
    {219, Ctx::Model,
     "  Unable to find a specified instance of row name:\n"
     "    {ROWLABEL(ERRINT1)}"},
    {220, Ctx::Model, "  Unsupported operation on text operand."},
    {221, Ctx::Model, "  Text handle limit exceeded -- expression is too complex."},
    {222, Ctx::Model,
     "  A variable or row reference argument was expected\n"
     "  for the following function:\n"
     "     {FUNCTION}"},
    {223, Ctx::None, "  A dynamic range exceeded boundary limits writing to range: {ERRTEXT}"},
    {224, Ctx::Model,
     "  The following range is too small to receive\n"
     "  all requested output: {ERRTEXT}\n"
     "\n"
     "     Cells in range: {ERRINT1:12}\n"
     "     Cells required: {ERRINT2:12}"},
    {225, Ctx::InputOrModel,
     "  Invalid format for a CALC expression.  CALC expressions\n"
     "  must be simple assignments, e.g., x = f(...);"},
    {226, Ctx::None, "  Default workbook not open."},
    {227, Ctx::Input,
     "  The following range: {ERRTEXT}\n"
     "  Must have a column count equal to the number of\n"
     "  model objects being imported/exported: {ERRINT2:12}"},
    {228, Ctx::None, "  Invalid API parameter index."},
    {229, Ctx::None, "  Invalid API parameter type."},
    {230, Ctx::None, "  Invalid API parameter value."},
    {231, Ctx::None,
     "  Unable to set Zumra API parameter:\n"
     "       id: {ERRINT1:12}\n"
     "{TYPEVALUE}"},
    {232, Ctx::None, "  Range analysis not available on quadratic programs."},
    {233, Ctx::None, "  The debugging process was interrupted. Results are incomplete."},
    {234, Ctx::None,
     "{BIGNUMCOUNT:%d} large number(s) were truncated to a value of: {BOUNDLIMIT:%.3g}"},
    {235, Ctx::None,
     "  The model is nonlinear and may not be generated as a\n"
     "  linear program.  The nonlinearity was found in row:\n"
     "     {ERRFILE}"},
    {236, Ctx::Model,
     "  @FORMAT() requires two arguments.  The first is the value to be\n"
     "  displayed and may be either numeric or text.  The second is the\n"
     "  format template, which must be text.  For example:\n"
     "     @FORMAT( X, '14.5g')\n"
     "  will cause X to be displayed using five significant digits in a\n"
     "  field of 14 characters."},
    {237, Ctx::None, "  Range analysis not currently available on this model."},
    {238, Ctx::None,
     "  Objects displayed by @TABLE() are limited to\n"
     "  a dimension of:{ERRINT1:12}"},
    {239, Ctx::None,
     "  A report is too wide to display. Increase the page\n"
     "  width limit and try again."},
    {240, Ctx::None,
     "  Invalid use of @TABLE() output function.  Use one of:\n"
     "\n"
     "     @TABLE( Attr|Set);\n"
     "     @TABLE( Attr|Set, nm_hz_ind);\n"
     "     @TABLE( Attr|Set, prim_set_hz_1,..., prim_set_hz_i);\n"
     "     @TABLE( Attr|Set, prim_set_1,..., prim_set_n, nm_hz_ind);"},
    {241, Ctx::Input,
     "  An @IFC structure is too deeply nested.\n"
     "  Nesting limit is:{ERRINT2:12}"},
    {242, Ctx::Input, "  Invalid use of @IFC construct."},
    {243, Ctx::Input, "  Multiple @ELSE blocks were found."},
    {244, Ctx::Input, "  @IFC control structure only allowed in CALC sections."},
    {245, Ctx::Input, "  An unterminated @IFC structure was found."},
    {246, Ctx::Input, "  The @SOLVE() function is only valid in CALC sections."},
    {247, Ctx::Input, "  Invalid use of a submodel name."},
    {248, Ctx::Input, "  Submodel names must be unique."},
    {249, Ctx::Input, "  Submodel not valid here."},
    {250, Ctx::Input, "  Submodel not defined yet."},
    {251, Ctx::None, "  Model contains an unterminated SUBMODEL statement."},
    {252, Ctx::None, "  A variable or row reference was expected."},
    {253, Ctx::Input, "  This operation allowed only in CALC sections (e.g., @SOLVE())."},
    {254, Ctx::Input, "  Invalid parameter argument for @SET( param, value)"},
    {255, Ctx::Input, "  Improper usage of a CALC command function (e.g., @SOLVE())."},
    {256, Ctx::Input, "  @WHILE() allowed only in CALC sections."},
    {257, Ctx::Model, "  Invalid argument for @SET( 'param', value)"},
    {258, Ctx::None,
     "  Model execution halted.  STOP statement encountered\n"
     "  at line: {LINEMARK:12}\n"
     "\n"
     " {ERRTEXT}"},
    {259, Ctx::Input, "  File name length exceeds: {LINECAP:12}"},
    {260, Ctx::Input,
     "  @BREAK() may only appear in @WHILE() and @FOR() loops\n"
     "  inside a CALC section."},
    {261, Ctx::Model,
     "  Invalid argument for @RELEASE().  Arguments must be\n"
     "  single variable references, e.g., @RELEASE( X)."},
    {262, Ctx::Model, "  Invalid argument for @APISET( param-id, 'int|double', value)"},
    {263, Ctx::None, "  Model was found to be feasible and cannot be debugged."},
    {265, Ctx::None, "  Duplicate variables were found in the semi-continuous set."},
    {266, Ctx::None, "  Bounds out of range on a semi-continuous variable."},
    {267, Ctx::Model, "  @SPCHANCE, @SOS, or @CARD set label exceeds length limit of: {64:12}"},
    {268, Ctx::Model, "  Variable set label used to represent more than one set type."},
    {269, Ctx::Model,
     "  The first argument to @SOS/@CARD must be a string, representing\n"
     "  the label for the variable set (e.g., @SOS1( 'MYSET', X).\n"
     "  The set label may also not be used as a name for any other\n"
     "  objects in the model."},
    {270, Ctx::None,
     "  The SOS/CARD set:            {SOSLABEL(ERRINT1)}\n"
     "  Contains the fixed variable: {VARNAME(ERRINT2):200}"},
    {271, Ctx::None,
     "  No cardinality was specified for @CARD set: {SOSLABEL(ERRINT1)}\n"
     "  Enter cardinality with @CARD('SET', N), where N is a\n"
     "  non-negative integer."},
    {272, Ctx::None, "  Dual models may only be generated for linear programs."},
    {274, Ctx::None,
     "  The model contains functions not supported by the global\n"
     "  solver.  You will need to either remove these functions or\n"
     "  disable the global solver option."},
    {276, Ctx::None,
     "  Primal2 may not be run without barrier running in parallel.\n"
     "  Please enable barrier on a core."},
    {277, Ctx::None,
     "  Inconsistent bounds on variable: {VARNAME(ERRINT2):200}\n"
     "  in the SOS/CARD set: {SOSLABEL(ERRINT1)}"},
    {278, Ctx::Input,
     "  Error in dynamic set definition for set:\n"
     "    {SETNAME(ERRINT2)}"},
    {279, Ctx::Model,
     "  An unallocated set was referenced:\n"
     "    {SETNAME(ERRINT1)}"},
    {280, Ctx::Input, "  Invalid syntax for a CALC section I/O operation."},
    {281, Ctx::Input, "  I/O operations may only appear in CALC, DATA and INIT sections."},
    {282, Ctx::Input, "  Sets may only be initialized in SETS and DATA sections."},
    {283, Ctx::Input,
     "  Text and numeric objects can't be combined in a\n"
     "  single @POINTER operation."},
    {284, Ctx::Input,
     "  Invalid @POINTER set I/O operation.  @POINTER can only\n"
     "  reference one set at a time.  Additional sets and/or\n"
     "  attributes will require additional @POINTER statements."},
    {285, Ctx::Input,
     "  Incorrect usage of @RANK or @SORT. Valid syntax is:\n"
     "\n"
     "     ATTR = @RANK( ATTR1[,...,ATTRN]);\n"
     "               or:\n"
     "     ATTR = @SORT( ATTR1[,...,ATTRN]);\n"
     "\n"
     "  In addition, @RANK and @SORT may only be used in CALC sections."},
    {286, Ctx::Input,
     "  Incorrect usage of @SOLU.  Valid syntax is:\n"
     "\n"
     "     @SOLU( [0|1[, OBJECT_NAME[, 'HEADER_TEXT']]]);\n"
     "\n"
     "  In addition, @SOLU may only be used in CALC sections."},
    {287, Ctx::Model,
     "  Incorrect usage of @SPSTGVAR/@SPSTGRNDV/@SPSTGROW.\n"
     "  Valid syntax is:\n"
     "\n"
     "     @SPSTGVAR( STAGE, VARIABLE_REFERENCE);\n"
     "     @SPSTGRNDV( STAGE, VARIABLE_REFERENCE);\n"
     "     @SPSTGROW( STAGE, ROW_REFERENCE);"},
    {288, Ctx::Model,
     "  Invalid stage value. Stages must be non-negative integers.\n"
     "  In addition, random variables are not allowed in stage 0."},
    {289, Ctx::Model, "  Stochastic properties may only be assigned once."},
    {290, Ctx::Model, "  Invalid declaration of a stochastic distribution."},
    {291, Ctx::Input, "  Name is too long.  Max allowed length is:{64:12}"},
    {292, Ctx::Model, "  Name already in use: {ERRTEXT:64}"},
    {293, Ctx::Model, "  Invalid distribution parameter:{ERRREAL1:G}"},
    {294, Ctx::Model, "  Invalid use of @SPTABLEOUTC( 'NAME', PROB, X1,...,XN)."},
    {295, Ctx::Model, "  Outcome table name not previously defined: {ERRTEXT:40}"},
    {296, Ctx::Input, "  Incorrect number of outcomes for outcome table: {ERRTEXT:40}"},
    {297, Ctx::Input, "  Invalid use of @SPTABLERNDV( 'NAME', RV1,...,RVN)."},
    {298, Ctx::Input,
     "  Incorrect number of random variables assigned to distribution:\n"
     "    {ERRTEXT:40}"},
    {299, Ctx::Model,
     "  Variables assigned to distributions must be designated\n"
     "  as random variables using @SPSTGRNDV()."},
    {300, Ctx::Model, "  Random variables can be assigned to only one distribution."},
    {301, Ctx::Model, "  Invalid use of @SPTABLEINST( 'DISTNAME', 'INSTNAME')."},
    {302, Ctx::Model, "  Invalid use of @SPSAMPSIZE( STAGE, SAMPSIZE)."},
    {303, Ctx::None,
     "  Probabilities do not sum to 1 for outcome table:\n"
     "    {ERRFILE}\n"
     "  Sum of probabilities: {ERRREAL1:G}"},
    {304, Ctx::None,
     "  No outcomes declared for outcome table:\n"
     "    {ERRFILE}"},
    {305, Ctx::None, "  No random variables assigned to stage:{ERRINT1:12}"},
    {306, Ctx::Model, "  SP correlation types can't be mixed in the same model."},
    {307, Ctx::None, "  Stochastic programs must have at least two stages."},
    {308, Ctx::None,
     "  Linearization option not permitted on stochastic\n"
     "  programs.  You may use the global solver instead.\n"
     "  Linearization will be temporarily disabled."},
    {310, Ctx::None, "  Invalid SP correlation matrix."},
    {311, Ctx::None,
     "  Attempt to correlate the non-random variable:\n"
     "    {VARNAME(ERRINT1):196}"},
    {312, Ctx::Model,
     "  Invalid correlation coefficient: {ERRREAL1:G}\n"
     "  for the following variables:\n"
     "    {VARNAME(ERRINT1):196}\n"
     "    {VARNAME(ERRINT2):196}"},
    {313, Ctx::Model,
     "  Scenario indices must be integral, greater than 0, and\n"
     "  may not exceed the total number of scenarios."},
    {314, Ctx::Model, "  Scenario index out of range.  Index value:{ERRINT1:12}"},
    {315, Ctx::None,
     "  The following set member:\n"
     "    {ERRTEXT:ERRINT3}\n"
     "  appears more than once in set:\n"
     "    {SETNAME(ERRINT2)}"},
    {316, Ctx::SolverText, "  Unable to generate the deterministic equivalent."},
    {317, Ctx::None, "  The model is not a stochastic program."},
    {319, Ctx::None, "  One or more SP scenario solutions do not exist."},
    {320, Ctx::Model,
     "  @SPLOADSCEN() failed for scenario: {ERRINT1:12}\n"
     "  Scenario solution not defined."},
    {321, Ctx::SolverText, "  Unable to generate individual scenario model."},
    {322, Ctx::None, "  No constraints were assigned to stage:{ERRINT1:12}"},
    {323, Ctx::None,
     "  The following random variable is not assigned\n"
     "  to a stochastic distribution:\n"
     "\n"
     "    {VARNAME(ERRINT1):196}"},
    {324, Ctx::None,
     "  The following random variable attribute has\n"
     "  elements belonging to different stages:\n"
     "\n"
     "    {ATTRNAME(ERRINT1):196}"},
    {325, Ctx::None,
     "  The following probability or outcome attribute\n"
     "  contains non-constant elements:\n"
     "\n"
     "    {ATTRNAME(ERRINT1):196}"},
    {326, Ctx::None,
     "  The SP sample sizes are not large enough to\n"
     "  generate a meaningful sample."},
    {327, Ctx::None, "  Unsupported MPI instruction code: {ERRINT1:12}"},
    {328, Ctx::None, "  Multiple wildcard characters (*) not supported."},
    {329, Ctx::Model, "  Error executing an @CHART function."},
    {330, Ctx::Model,
     "  Invalid chart type, use: 'BAR', 'BUBBLE','CONTOUR',\n"
     "  'CURVE', 'HISTO', 'LINE', 'NETARC', 'NETNODE',\n"
     "  'PIE', 'RADAR', 'SCATTER', or 'SURFACE'."},
    {331, Ctx::Model, "  Invalid argument for an @CHART function."},
    {332, Ctx::Input, "  @CHART functions not supported in KESMO API."},
    {334, Ctx::None, "  No recourse variables assigned to stage:{ERRINT1:12}"},
    {335, Ctx::Model,
     "  Invalid @SPCHANCE usage.  Use one of the following:\n"
     "     @SPCHANCE( <set_name>, \"<= or >=\", probability[, objflag]);\n"
     "     @SPCHANCE( <set_name>, <row_name>);"},
    {336, Ctx::None, "  Chance-constrained programs can currently have only one stage."},
    {337, Ctx::None,
     "  The following chance-constrained set is empty:\n"
     "\n"
     "    {CCSETNAME(ERRINT1)}"},
    {338, Ctx::Model, "  The chance-constrained set name is already in use."},
    {339, Ctx::Model,
     "  The chance-constrained set name was not previously defined.\n"
     "  using: @SPCHANCE( 'name', '<='|'>=', probability."},
    {340, Ctx::None,
     "  The chance-constrained row:\n"
     "\n"
     "      {ROWNAME(ERRINT1)}\n"
     "\n"
     "  does not contain any random variables."},
    {341, Ctx::None,
     "  The objective row may not be assigned to a\n"
     "  chance-constrained set."},
    {342, Ctx::None,
     "  The 'Assume Model is Linear' option may not be applied\n"
     "  to stochastic models."},
    {343, Ctx::None, "  Stochastic models must have at least 2 scenarios."},
    {344, Ctx::None,
     "  A non-chance-constrained row contains random variables:\n"
     "\n"
     "    {ROWNAME(ERRINT1)}"},
    {345, Ctx::None,
     "  The following row has more than one CCP set assignment:\n"
     "\n"
     "    {ROWNAME(ERRINT1)}"},
    {346, Ctx::None,
     "  An invalid set reference was found inside the model's constraints.\n"
     "  The reference was to set: {SETNAME(ERRINT2)}"},
    {347, Ctx::None,
     "  An invalid/unsupported function code was encountered.\n"
     "  Processing will halt. Contact ZUMRA Systems for assistance."},
    {348, Ctx::None, "  Unable to complete ALTER command -- processing terminated."},
    {349, Ctx::None,
     "  The following variable violates its bounds:\n"
     "  {VARNAME(ERRINT1):180}\n"
     "  Variable value: {ERRREAL1:G}\n"
     "  Lower bound:    {ERRREAL2:G}\n"
     "  Upper bound:    {ERRREAL3:G}"},
    {350, Ctx::None,
     "  The following variable violates its integrality condition:\n"
     "     {VARNAME(ERRINT1):180}"},
    {351, Ctx::None,
     "  The multistart option may not be used in conjunction with\n"
     "  SLP solver option.  Multistart will be disabled."},
    {352, Ctx::Input, "  Nested CALC and/or PROCEDURE sections not allowed."},
    {353, Ctx::Input, "  The limit on recursive procedure calls is: {ERRINT1:12}"},
    {354, Ctx::Input,
     "  Debugging currently not supported for stochastic models.\n"
     "  As an alternative, you may generate the deterministic\n"
     "  equivalent model and debug it instead."},
    {355, Ctx::Model,
     "  Invalid set member for insertion in to set:\n"
     "    {SETNAME(ERRINT2)}"},
    {356, Ctx::Model,
     "  Inserting members into primitive sets is not currently\n"
     "  supported.  Use a derived set instead.\n"
     "\n"
     "  Set name: {SETNAME(ERRINT2)}"},
    {357, Ctx::None,
     "  The model is entirely fixed.  You may need to disable fixed\n"
     "  variable reduction."},
    {358, Ctx::Model, "  Improper use of @BLOCKROW( BLOCKID, ROWNAME) function."},
    {359, Ctx::None, "  Unable to find a block partitioning."},
    {360, Ctx::InputOrModel, "  Invalid procedure reference."},
    {361, Ctx::Model,
     "  Invalid use of @INTEGRAL.  Correct usage is:\n"
     "\n"
     "     @INTEGRAL( Procedure, X, LowerBoundX, UpperBoundX, Y)"},
    {362, Ctx::None,
     "  Invalid use of @POSD.  Correct usage is:\n"
     "\n"
     "     @POSD( X)\n"
     "\n"
     "  where X is a matrix of optimizable variables. The matrix\n"
     "  must be lower triangular, upper triangular or square.\n"
     "  If the matrix is sparse, then it must be lower or upper triangular.\n"
     "  @POSD() statements may not appear in CALC sections."},
    {364, Ctx::Input, "  @CHART() not supported on this platform."},
    {365, Ctx::InputOrModel,
     "  Invalid @EIGEN() usage. Correct syntax is:\n"
     "     LR, VR, LI, VI, err = @EIGEN( A);\n"
     "  where LR is an nx1 vector for the real part of the eigenvalues,\n"
     "  VR is a nxn matrix for the real part of the eigenvectors, LI\n"
     "  a nx1 vector for the imaginary part of the eigenvalues, VI a\n"
     "  a nxn matrix for the imaginary part of the eigenvectors, err\n"
     "  an optional error flag, and A a nxn input matrix."},
    {366, Ctx::Model, "  The matrix is not positive definite."},
    {367, Ctx::Input, "  The set's dimension exceeds the limit of: {48:12}"},
    {368, Ctx::InputOrModel,
     "  Invalid @REGRESS() usage. Correct syntax is:\n"
     "     B, b0, RES, rsq, f, p, var = @REGRESS( Y, X);\n"
     "  where B is a px1 vector for the beta coefficients, b0 the\n"
     "  Y-intercept, RES an nx1 vector of residuals, rsq the R-squared\n"
     "  statistic, f the F-value statistic, p the p-value, var the\n"
     "  estimate of error variance, Y an nx1 vector of dependent\n"
     "  observations, and X a nxp matrix of n independent observations."},
    {369, Ctx::InputOrModel,
     "  Invalid @CHOLESKY() usage. Correct syntax is:\n"
     "     L, err = @CHOLESKY( A);\n"
     "  where L is a nxn matrix for the Cholesky factor, err is an\n"
     "  optional scalar variable that will be nonzero if a numeric\n"
     "  error occurred, and A is a nxn symmetric, positive definite\n"
     "  matrix."},
    {370, Ctx::InputOrModel,
     "  Invalid @INVERSE() usage. Correct syntax is:\n"
     "     AINV, err = @INVERSE( A);\n"
     "  where AINV is a nxn matrix for receiving the inverse, err is\n"
     "  an optional scalar variable that will be nonzero if a numeric\n"
     "  error occurred, and A is the nxn matrix we wish to invert."},
    {371, Ctx::InputOrModel,
     "  Invalid @TRANSPOSE() usage. Correct syntax is:\n"
     "     ATRAN = @TRANSPOSE( A);\n"
     "  where A is the mxn matrix we wish to transpose, and ATRAN is\n"
     "  a nxm matrix for receiving the transpose of A."},
    {372, Ctx::InputOrModel,
     "  Invalid @DETERMINANT() usage. Correct syntax is:\n"
     "     @DETERMINANT( A);\n"
     "  where A is the nxn square matrix."},
    {373, Ctx::InputOrModel,
     "  Invalid @MTXMUL() usage. Correct syntax is:\n"
     "     A = @MTXMUL( B, C);\n"
     "  where A is an mxn matrix, B an mxp matrix and C a pxn matrix."},
    {374, Ctx::Input, "  Invalid data frame input."},
    {375, Ctx::InputOrModel, "  Invalid @READRM/@READLN usage."},
    {376, Ctx::Model,
     "  K-Best solves require at least one binary variable and\n"
     "  the current solution must be optimal."},
    {377, Ctx::InputOrModel,
     "  Invalid @QRFACTOR() usage. Correct syntax is:\n"
     "     Q, R, err = @QRFACTOR( A);\n"
     "  where Q is an mxm matrix for receiving the Q-factor, R is an\n"
     "  mxn martix for receiving the R-factor, err is an optional\n"
     "  scalar variable that will be nonzero if a numeric error\n"
     "  occurred, and A is the mxn matrix we wish to factor."},
    {378, Ctx::Model,
     "  The number of scenarios: {ERRREAL1:G}\n"
     "  Exceeds the maximum limit of: {2147483640:12}"},
    {379, Ctx::Model,
     "  Unable to establish a link to R.\n"
     "  - R must have the same bit level as KESMO.\n"
     "  - The R Bin folder must be on the system path.\n"
     "  - The R_HOME env var must point to the main\n"
     "    R folder, e.g., R_HOME=C:/R/R-3.4.1\n"
     "  - The RInside package must be installed in R.\n"
     "    You may install this in R with: install.packages(\"RInside\")"},
    {380, Ctx::RErrorThenModel, "  A call to the R package failed."},
    {381, Ctx::RErrorThenModel, "  The R system file R.DLL was not found on the system path."},
    {382, Ctx::RErrorThenModel, "  The R_HOME environment variable is not defined."},
    {383, Ctx::Model, "  Improper syntax for R interface."},
    {384, Ctx::RErrorThenModel, "  R object is not numeric."},
    {385, Ctx::Input,
     "  Invalid @NULLSET() usage. Proper syntax is:\n"
     "\n"
     "     @NULLSET( SET_NAME);\n"
     "\n"
     "  where SET_NAME refers to a derived set. @NULLSET may only\n"
     "  be used in CALC sections."},
    {386, Ctx::ModelOrInput,
     "  Attempt to allocate a memory block that exceeds\n"
     "  maximum allowed size."},
    {387, Ctx::None, "  The script ended before the END line of the model text."},
    {390, Ctx::None,
     "  A number in the model is out of the range the solvers take.\n"
     "    Row:      {ERRTEXT}\n"
     "    Variable: {ERRFILE}\n"
     "    Value:{ERRREAL1:G}"},
    {391, Ctx::None,
     "  K-Best solves find next-best solutions of linear models whose integer\n"
     "  variables are all binary; this model has nonlinear or general integer parts."},
    {395, Ctx::Model,
     "  The condition of the following set depends on the set itself:\n"
     "    {SETNAME(ERRINT2)}"},
    {396, Ctx::None,
     "  The answer is not a number; the value was not given for:\n"
     "    {ERRTEXT}"},
    {398, Ctx::None,
     "  Models with @POSD() matrices are solved only when the objective is linear\n"
     "  and every other row is linear or a second-order cone. Remove the nonlinear\n"
     "  parts, or the matrices."},
    {401, Ctx::InputOrModel,
     "  Incorrect usage of @STM2YMD. Its parts go to one to seven\n"
     "  targets listed before the \"=\" (or to one attribute of seven\n"
     "  members); it has no value of its own. Valid syntax is:\n"
     "\n"
     "     YR, MO, DA, DWK, HR, MN, SC = @STM2YMD( SCALAR_TIME);\n"
     "\n"
     "  In addition, @STM2YMD may only be used in CALC sections."},
    {430, Ctx::None,
     "  @POSD() matrices cannot go with integer, binary, set or semicontinuous\n"
     "  variables: no branch and bound here solves over a semi-definite matrix.\n"
     "  Second-order cone rows can; make the variables continuous, or remove the\n"
     "  matrices."},
    {480, Ctx::None,
     "  A solver needed by ZUMRA API routine {ERRFILE:64}\n"
     "  could not be loaded (it is looked for beside the ZUMRA library\n"
     "  and where it was built):\n"
     "    {ERRTEXT}"},
};

// Compares each entry with its left neighbour, so both a misplaced number and a duplicate make the
// result false. Gaps are accepted: 8 followed by 11 passes, while 8 followed by 8 fails because
// the test is "greater than or equal".
constexpr bool sortedByNumber() {
    // Starts at 1 because entry i is compared with entry i - 1; the first entry has no neighbour
    // to its left.
    for (std::size_t i = 1; i < std::size(kMessages); ++i)
        if (kMessages[i - 1].number >= kMessages[i].number) return false;
    return true;
}
// Stops the build when a new entry is put in the wrong place. findMessageText() relies on this
// order: with an unsorted table its binary search could miss numbers that are present, and nothing
// at run time would show why.
static_assert(sortedByNumber());

// Texts of the lines that depend on the arguments.
constexpr std::string_view kOneRootPair = "   The non-unique root row and variable pair is:";
// Used for exactly two or three pairs, when all of them are listed. One pair or fewer takes the
// singular heading above, and four or more take the heading below.
constexpr std::string_view kFewRootPairs = "   The non-unique root row and variable pairs are:";
// Used from four pairs on. The word "three" is tied to the limit of the loop in case 66 of
// specialLines(), so the two have to change together.
constexpr std::string_view kFirstThreeRootPairs =
    "   The first three non-unique root row and variable pairs are:";
// ROW is not one of the state's arguments: case 69 computes it and hands it over under this very
// name, so the spelling here and there must stay equal.
constexpr std::string_view kErrorInRow = "  The error occurred in row index:{ROW:12}";
// The whole text "ROWNAME(ROW)" is the name under which case 69 passes the value, parentheses
// included. It is an already finished row name, not a lookup made from the value of ROW.
constexpr std::string_view kErrorInRowName = "                         row name: {ROWNAME(ROW)}";
// The counterpart of the row heading for errors found in compiled code. EXPR is the number
// returned by expressionAt(), which is 0 when no expression holds the failing position.
constexpr std::string_view kErrorInExpression = "  The error occurred in expression:{EXPR:12}";
// Heading of the second part of message 129 for integer parameters. It stands in place of the
// {RANGE} line of the table text, together with one of the two templates that follow.
constexpr std::string_view kIntegerRange = "  An integer value was expected in the range of:";
constexpr std::string_view kIntegerBounds = "{MIN:12} to {MAX:12}";
// Chosen when the parameter's intMax equals NOUPPERLIMIT, so that the marker value itself is not
// printed as if it were a real limit.
constexpr std::string_view kIntegerOpen = "{MIN:12} to +inf.";
constexpr std::string_view kDecimalRange = "  A decimal value was expected in the range of:";
constexpr std::string_view kDecimalBounds = "    {MIN:G} to {MAX:G}";
// Chosen when the parameter's realMax is exactly -1.0, the value that case 129 takes as "no upper
// limit" for decimal parameters. The integer parameters use a different marker, NOUPPERLIMIT.
constexpr std::string_view kDecimalOpen = "    {MIN:G} to +inf.";
// Replaces the whole text of message 167 when either of its two counts is zero or negative, since
// the table text would then print a meaningless number.
constexpr std::string_view kRangesUnknown = "  Incorrect number of ranges specified.";
// Replaces the first line of message 182 when no positive line number is known. The rest of that
// message, which quotes the bad line, is decided separately.
constexpr std::string_view kMpsFileError = "  Error in MPS, MPI or LP file.";
// Takes the place of a "On variable:" line of message 205 when the variable index is not positive.
// Its leading blanks and label repeat those of the table text so that the report stays aligned.
constexpr std::string_view kRightHandSide = "    On variable: <right-hand side>";
// Indexed directly by ERRINT1 in case 222, so the order is part of the meaning: 1 gives @DUAL(), 4
// gives @NAME() and 8 gives @SPMAX(). The empty first element only shifts the others to start at
// 1. A new function goes at the end, with the array size raised to match.
constexpr std::array<std::string_view, 9> kReferenceFunctions = {
    "",          "@DUAL()",     "@RANGEU()", "@RANGED()", "@NAME()",
    "@SPMEAN()", "@SPSTDDEV()", "@SPMIN()",  "@SPMAX()"};
// Two lines in one string, so it has to go through Builder::addAll(), which splits it; add() does
// no splitting. The value is taken from ERRINT3, while the double form below takes ERRREAL1.
constexpr std::string_view kIntegerApiParameter =
    "     type:          INT\n    value: {ERRINT3:12}";
constexpr std::string_view kDoubleApiParameter = "     type:       DOUBLE\n    value: {ERRREAL1:G}";
// Why a number is refused (message 390), by the library's kind of fault.
constexpr std::array<std::string_view, 4> kValueFaultReasons = {
    "",
    "  A bound or right-hand side of 1e30 or more in magnitude is infinite,\n"
    "  and no value meets it on this side.",
    "  The value is not a number.",
    "  The solvers take coefficients up to 1e20 in magnitude in the\n"
    "  constraints and below 1e25 in the objective."};
// Stands in for message 334 when the stage in ERRINT1 is negative, meaning that no single stage
// can be named.
constexpr std::string_view kRecourseAnyStage =
    "  No recourse variables assigned to at least one stage.";

// Marks a message row in the scalar model rather than in compiled code (message 69).
constexpr std::int32_t kScalarRowMark = -2147483640;

// Cuts a text at its newlines without copying: the results are views into the caller's text, which
// must outlive them. The result has at least one element, even for an empty text. A newline at the
// end yields a last empty line, so "a\n" gives "a" and "". Several table texts end that way to get
// a blank line after the message.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (;;) {
        // When no newline is left, end is npos and the substr() below takes the whole remainder,
        // so the last line needs no code of its own.
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        // The test comes after the push, because the piece without a closing newline is a line too
        // and would otherwise be lost.
        if (end == std::string_view::npos) return lines;
        // Skips the newline as well as the line. If the newline was the last character, the text
        // becomes empty and the next round adds the empty last line and returns.
        text.remove_prefix(end + 1);
    }
}

// The expression whose range of instruction positions holds p; 0 when none.
std::int32_t expressionAt(std::int32_t* pool, const KSMTYPE* state, std::int32_t p) {
    // Without a pool or a handle in the range 1 to KSM_MAXHANDLES there is no table to read, and
    // the answer is 0. The handle has to be checked before it is used as an index into BLKSIZE and
    // BLKSTART below.
    if (pool == nullptr || state->EXPRTABLE <= 0 || state->EXPRTABLE > KSM_MAXHANDLES) return 0;
    const std::int64_t words = state->BLKSIZE[state->EXPRTABLE];
    // BLKSTART holds positions counted from 1, hence the minus 1 to get a pointer to the first
    // word of the block. From here on, starts[k] is word k + 1 of that block.
    const std::int32_t* starts = pool + (state->BLKSTART[state->EXPRTABLE] - 1);
    std::int64_t a = 0;
    // Bounded twice: by the number of expressions and by the size of the block. The test is k + 1
    // <= words because starts[k] is the word after the k-th; with 5 words the last k read is 4.
    // The word starts[0] is not consulted, as the first expression is taken to begin at position
    // 1.
    for (std::int32_t k = 1; k <= state->NUMEXP && k + 1 <= words; ++k) {
        // The entry's sign is dropped, so negative entries mark the same boundary as positive
        // ones. Widening to 64 bits first keeps the absolute value of the lowest 32-bit number
        // from overflowing. The minus 1 makes b the last position of expression k, since the entry
        // is one past it.
        const std::int64_t b = std::abs(std::int64_t{starts[k]}) - 1;
        // Expression k covers positions a + 1 to b. With starts[1] = 11 and starts[2] = -21,
        // expression 1 covers 1 to 10 and expression 2 covers 11 to 20, so p = 15 fails the first
        // round and returns 2 in the second. An expression with no instructions has b equal to a
        // and matches nothing.
        if (a + 1 <= p && p <= b) return k;
        a = b;
    }
    // Reached for positions below 1, for positions beyond the last expression and when the block
    // ends early. Expression numbers start at 1, so 0 cannot be mistaken for one.
    return 0;
}

// The model row of a solver-library row. The row order of the scalar model is not
// built in this engine yet, so no row maps.
std::int32_t modelRowOfSolverRow(std::int32_t*, const KSMTYPE*, std::int32_t) { return -1; }

// Collects the finished lines of one message in the order in which they are added, and holds the
// pool and state so that the cases in specialLines() need not repeat them for each line. It does
// not own either pointer; both must stay valid until the last add(). One builder serves one
// message.
class Builder {
public:
    Builder(std::int32_t* pool, KSMTYPE* state) : pool_(pool), state_(state) {}

    // Fills the placeholders at the moment of the call, so the state is read then and not when the
    // lines are taken. The extra values are those computed by the caller that the state does not
    // hold under the placeholder's name. The text has to be a single line; longer ones go through
    // addAll().
    void add(std::string_view line, std::span<const msgfmt::NamedValue> extra = {}) {
        lines_.push_back(msgfmt::fillLine(pool_, state_, line, extra));
    }
    // Every line gets the same set of extra values, so a caller need not know on which line of the
    // text its placeholder stands. An empty text still adds one empty line, because splitLines()
    // returns one.
    void addAll(std::string_view text, std::span<const msgfmt::NamedValue> extra = {}) {
        for (std::string_view line : splitLines(text)) add(line, extra);
    }
    // Moves the lines out instead of copying them. The builder is finished after that, so this is
    // the last call made on it, once all lines have been added.
    std::vector<std::string> take() { return std::move(lines_); }

private:
    std::int32_t* pool_;
    KSMTYPE* state_;
    std::vector<std::string> lines_;
};

// True for an empty text as well as for one made only of blanks. Tabs and other control characters
// count as content. The length is capped at KSM_TEXTLEN, so a buffer filled to its end without a
// terminating zero is not read past that many characters.
bool isBlank(const char* text) {
    const std::string_view t(text, strnlen(text, KSM_TEXTLEN));
    return t.find_first_not_of(' ') == std::string_view::npos;
}

// Returns its own copy of at most count characters from the start of the command line. The text
// ends at the terminating zero or after KSM_TEXTLEN characters, whichever comes first, and a count
// beyond that is harmless because substr() cuts it down: asking for 75 characters of a
// 20-character line gives 20.
std::string commandLinePrefix(const KSMTYPE* state, std::size_t count) {
    const std::string_view line(state->CMDLINE, strnlen(state->CMDLINE, KSM_TEXTLEN));
    return std::string(line.substr(0, count));
}

// The configured line length, or KSM_TEXTLEN when the option is zero or negative. The callers can
// therefore count on a positive result and convert it to an unsigned size, as long as KSM_TEXTLEN
// is positive.
std::int32_t lineWidth(const KSMTYPE* state) {
    return state->OPTIONCOPIES.LINLEN > 0 ? state->OPTIONCOPIES.LINLEN : KSM_TEXTLEN;
}

// The lines of the messages whose form depends on their arguments; false for the others.
bool specialLines(std::int32_t* pool, KSMTYPE* state, const MessageText& msg, Builder& out,
                  MessageContext& context) {
    // Split once for all cases, which then pick lines by index. These indexes are tied to the
    // table: adding or removing a line in the text of a message handled below means renumbering
    // the lines[] uses in its case. The contract with messageLines() is that a case returning
    // false has added nothing, since the whole table text is added afterwards.
    const std::vector<std::string_view> lines = splitLines(msg.text);
    switch (msg.number) {
        case 57: {
            // The quoted input is limited by the command length, by the terminal width less 5 and
            // by 196 characters. With a width of 80 and a command of 100 characters this gives 75,
            // which after the four blanks of the template ends one column short of the width. A
            // width of 3 would give -2; clamping to 0 before the conversion keeps that from
            // becoming a huge unsigned count.
            const std::size_t n = static_cast<std::size_t>(
                std::clamp(std::min({state->CMDLEN, lineWidth(state) - 5, 196}), 0, KSM_TEXTLEN));
            const std::string input = commandLinePrefix(state, n);
            const msgfmt::NamedValue extra[] = {{"INPUTLINE", input}};
            out.addAll(msg.text, extra);
            return true;
        }
        case 63: {
            // With a positive ERRINT2 the place is given by name, looked up from that index;
            // otherwise only the number in ERRINT1 is left to show. The choice is made here
            // because the table text has one placeholder, ROWREF, for both forms.
            const std::string ref = state->ERRINT2 > 0
                                        ? msgfmt::symbolName(pool, state, 2, state->ERRINT2)
                                        : msgfmt::numberText(state->ERRINT1);
            const msgfmt::NamedValue extra[] = {{"ROWREF", ref}};
            out.addAll(msg.text, extra);
            return true;
        }
        // The table text has one heading line and one pair line as patterns, lines[1] and
        // lines[2]. Neither is used as it stands: the heading is chosen by the number of pairs,
        // and the pair line is repeated up to three times with names found here.
        case 66: {
            const std::int32_t pairs = state->NONUNIQUECOUNT;
            out.add(lines[0]);
            // A count of 1 takes the singular heading, 2 and 3 take the plural one and 7, for
            // example, takes "the first three". A count of zero or less also takes the singular
            // heading, and the loop below then adds no pair.
            out.add(pairs <= 1 ? kOneRootPair : pairs <= 3 ? kFewRootPairs : kFirstThreeRootPairs);
            const std::int32_t room = lineWidth(state);
            // Stops at three pairs however many there are, as the third heading promises. The full
            // count is still visible in the first line of the message.
            for (std::int32_t k = 1; k <= std::min(pairs, 3); ++k) {
                // The block stores the pairs one after the other, row first, and both positions
                // are counted from 1. For k = 2 the row is word 3 and the variable word 4, which
                // are words[2] and words[3] below.
                const std::int64_t rowWord = 2 * k - 1, varWord = 2 * k;
                // Both stay 0 when the block is absent or too short for this pair. The line is
                // still written then, so that the number of pair lines agrees with the count in
                // the heading.
                std::int32_t r = 0, v = 0;
                // The handle is checked before it indexes BLKSIZE, which the order of the &&
                // operands guarantees. Comparing only varWord with the size is enough, because the
                // row's word lies just before it.
                if (pool != nullptr && state->NONUNIQUEPAIRS > 0 &&
                    state->NONUNIQUEPAIRS <= KSM_MAXHANDLES &&
                    varWord <= state->BLKSIZE[state->NONUNIQUEPAIRS]) {
                    const std::int32_t* words = pool + (state->BLKSTART[state->NONUNIQUEPAIRS] - 1);
                    r = words[rowWord - 1];
                    v = words[varWord - 1];
                }
                // Each name gets the full line width as its own limit, so the two together with
                // the separator can be longer than a line. The cut that follows bounds the joined
                // text.
                std::string joined = msgfmt::rowName(pool, state, r, room) + ", " +
                                     msgfmt::variableName(pool, state, v, room);
                // Leaves space for the five blanks put in front, so the finished line has at most
                // KSM_TEXTLEN characters. Taking the smaller size matters: resize() with a larger
                // one would lengthen a short text with zero characters.
                joined.resize(std::min<std::size_t>(joined.size(), KSM_TEXTLEN - 5));
                out.add("     " + joined);
            }
            // Goes on after the two pattern lines that were replaced above, with the remark on the
            // solution and the closing empty line.
            for (std::size_t i = 3; i < lines.size(); ++i) out.add(lines[i]);
            return true;
        }
        case 69: {
            out.add(lines[0]);
            out.add(lines[1]);
            // ERRINT1 has two meanings here. When it equals the mark, the failing place is a
            // solver row whose number is in ERRINT3; any other value is an instruction position,
            // which expressionAt() turns into an expression number.
            if (state->ERRINT1 == kScalarRowMark) {
                const std::int32_t row = modelRowOfSolverRow(pool, state, state->ERRINT3);
                const std::string rowText = msgfmt::fixedInt(row, 12);
                const std::string name = msgfmt::rowName(pool, state, row, lineWidth(state));
                const msgfmt::NamedValue extra[] = {{"ROW", rowText}, {"ROWNAME(ROW)", name}};
                out.add(kErrorInRow, extra);
                // The name line is left out when there is no name or when it begins with a digit
                // from 2 to 9. A name such as COST is shown, and so is one beginning with 0 or 1.
                // The empty test must stand first, since name[0] is looked at only after it.
                if (!name.empty() && !(name[0] >= '2' && name[0] <= '9'))
                    out.add(kErrorInRowName, extra);
                // This writes through the reference into the result of messageLines(), replacing
                // the Model context that came from the table. A row of the scalar model is not a
                // place in compiled code, so the row lines above are all that locates the error.
                context = MessageContext::None;
            } else {
                // Widths match the {EXPR:12} of the template by being given here: the value is
                // already formatted text when it reaches the builder.
                const std::string expr =
                    msgfmt::fixedInt(expressionAt(pool, state, state->ERRINT1), 12);
                const msgfmt::NamedValue extra[] = {{"EXPR", expr}};
                out.add(kErrorInExpression, extra);
            }
            return true;
        }
        // Here ERRTEXT holds a row and ERRFILE a variable, not a file. Either may be unknown, and
        // its labelled line is then dropped instead of being shown with nothing after the label.
        // The value line is added in any case.
        case 390: {
            out.add(lines[0]);
            if (state->ERRTEXT[0] != '\0') out.add(lines[1]);
            if (state->ERRFILE[0] != '\0') out.add(lines[2]);
            out.add(lines[3]);
            // Only 1 to 3 have a reason, so the test also keeps the index inside the four-element
            // array; element 0 is a filler and is not reached. Reason 1 adds two lines and reason
            // 2 adds one, which is why addAll() is used. For other values the message ends after
            // the number.
            if (state->ERRINT1 >= 1 && state->ERRINT1 <= 3)
                out.addAll(kValueFaultReasons[static_cast<std::size_t>(state->ERRINT1)]);
            return true;
        }
        case 70: {
            // The five possible subscripts, in order. Which of them count is left to
            // attributeReference(), which also gets the two indexes in ERRINT1 and ERRINT2.
            const double values[] = {state->ERRREAL1, state->ERRREAL2, state->ERRREAL3,
                                     state->ERRREAL4, state->ERRREAL5};
            // Starts empty so that the second test covers two situations at once: ERRINT4 not
            // being 1, which means the subscripts are not to be used, and a first attempt that
            // returned nothing. In both the reference is built again without subscript values.
            std::string ref;
            if (state->ERRINT4 == 1)
                ref =
                    msgfmt::attributeReference(pool, state, state->ERRINT1, state->ERRINT2, values);
            if (ref.empty())
                ref = msgfmt::attributeReference(pool, state, state->ERRINT1, state->ERRINT2, {});
            const msgfmt::NamedValue extra[] = {{"ATTRREF", ref}};
            out.addAll(msg.text, extra);
            return true;
        }
        case 102: {
            // Fetches the whole line first, since the end of the word is not known yet. The word
            // ends at the first blank; with no blank, find() gives npos and the entire line is the
            // word. "SOLVEX 3" gives "SOLVEX", and a line that starts with a blank gives an empty
            // word.
            const std::string line = commandLinePrefix(state, KSM_TEXTLEN);
            std::string word = line.substr(0, line.find(' '));
            word.resize(
                std::min<std::size_t>(word.size(), static_cast<std::size_t>(lineWidth(state))));
            const msgfmt::NamedValue extra[] = {{"FIRSTWORD", word}};
            out.addAll(msg.text, extra);
            return true;
        }
        // The second line of the table text, {RANGE}, is replaced by a heading and a range that
        // depend on the parameter's type. If the type is neither integer nor real, the first line
        // stands alone.
        case 129: {
            out.add(lines[0]);
            // Parameter numbers run from 1 to PARAMTABLE.count. For a number outside that range no
            // limits are known, so the message ends after its first line; the return must come
            // before the table is indexed.
            if (state->ERRINT1 < 1 || state->ERRINT1 > PARAMTABLE.count) return true;
            const ParamDef& p = PARAMTABLE.entry[static_cast<std::size_t>(state->ERRINT1)];
            if (p.type == PARAM_INTEGER) {
                const std::string lo = msgfmt::fixedInt(p.intMin, 12),
                                  hi = msgfmt::fixedInt(p.intMax, 12);
                // Both limits are passed even if the open form is chosen, which has no MAX
                // placeholder; the unused value then appears nowhere in the line.
                const msgfmt::NamedValue extra[] = {{"MIN", lo}, {"MAX", hi}};
                out.add(kIntegerRange);
                out.add(p.intMax == NOUPPERLIMIT ? kIntegerOpen : kIntegerBounds, extra);
            } else if (p.type == PARAM_REAL) {
                const std::string lo = msgfmt::freeReal(p.realMin),
                                  hi = msgfmt::freeReal(p.realMax);
                const msgfmt::NamedValue extra[] = {{"MIN", lo}, {"MAX", hi}};
                out.add(kDecimalRange);
                // The comparison is exact because -1.0 is a marker and not a computed value. With
                // realMin = 0 and realMax = -1.0 the line says "to +inf."; a parameter whose true
                // upper limit were -1 could not be told apart from one without a limit.
                out.add(p.realMax == -1.0 ? kDecimalOpen : kDecimalBounds, extra);
            }
            return true;
        }
        // One heading followed by one line per clashing name, at most three, all made from the
        // same template lines[1]. The name of the placeholder is the literal text "ERRINTk", so
        // one entry serves all three arguments.
        case 146: {
            out.add(lines[0]);
            for (const std::int32_t member : {state->ERRINT1, state->ERRINT2, state->ERRINT3}) {
                // Zero marks an unused argument. It is skipped and does not end the loop, so
                // arguments of 4, 0 and 9 still give two names.
                if (member == 0) continue;
                const std::string name =
                    msgfmt::tableName(pool, state, state->MEMBERNAMES, state->MEMBERCOUNT, member);
                const msgfmt::NamedValue extra[] = {{"MEMBERNAME(ERRINTk)", name}};
                out.add(lines[1], extra);
            }
            return true;
        }
        case 167:
            // With both counts positive the table text can be filled as it stands, so the work is
            // handed back to messageLines(). The return has to come before anything is added, or
            // the message would appear twice.
            if (state->ERRINT1 > 0 && state->ERRINT2 > 0) return false;
            out.add(kRangesUnknown);
            return true;
        // Two independent choices: whether the line number is known decides the first line, and
        // whether ERRTEXT has content decides if the quoted line follows. When it is blank, the
        // separating empty line and the "Text of invalid line:" label go too.
        case 182:
            out.add(state->ERRINT1 > 0 ? lines[0] : kMpsFileError);
            if (!isBlank(state->ERRTEXT))
                for (std::size_t i = 1; i < lines.size(); ++i) out.add(lines[i]);
            return true;
        case 205:
            // The lines are recognised by the placeholder they contain and not by position, so
            // lines may be added to the table text freely. Renaming VARNAME(ERRINT2) or
            // VARNAME(ERRINT4) there, however, must be repeated here.
            for (std::string_view line : lines) {
                // A coefficient whose variable index is zero or negative belongs to the right-hand
                // side. The largest and the smallest coefficient are tested separately: with
                // ERRINT2 = 7 and ERRINT4 = 0 the first variable line names variable 7 and the
                // second reads "<right-hand side>". The row lines are not affected.
                const bool rhs = (line.find("VARNAME(ERRINT2)") != std::string_view::npos &&
                                  state->ERRINT2 <= 0) ||
                                 (line.find("VARNAME(ERRINT4)") != std::string_view::npos &&
                                  state->ERRINT4 <= 0);
                out.add(rhs ? kRightHandSide : line);
            }
            return true;
        case 222: {
            // No function is known for zero or a negative number, so only the first line is given
            // and the part that announces a function name is left out.
            if (state->ERRINT1 <= 0) {
                out.add(lines[0]);
                return true;
            }
            // Numbers past the end of the list, from 9 on, give an empty view instead of an access
            // outside the array, and the name line is then omitted below. The size is converted to
            // a signed type so that both sides of the comparison are signed.
            const std::string_view function =
                state->ERRINT1 < static_cast<std::int32_t>(kReferenceFunctions.size())
                    ? kReferenceFunctions[static_cast<std::size_t>(state->ERRINT1)]
                    : std::string_view{};
            const msgfmt::NamedValue extra[] = {{"FUNCTION", function}};
            out.add(lines[0]);
            out.add(lines[1]);
            if (!function.empty()) out.add(lines[2], extra);
            return true;
        }
        // The last line of the table text, {TYPEVALUE}, is replaced by a type line and a value
        // line. ERRINT2 selects the type: 0 means an integer taken from ERRINT3, any other value a
        // double taken from ERRREAL1.
        case 231:
            out.add(lines[0]);
            out.add(lines[1]);
            out.addAll(state->ERRINT2 == 0 ? kIntegerApiParameter : kDoubleApiParameter);
            return true;
        case 334:
            // Stage 0 counts as a real stage, so only negative numbers leave the normal path. For
            // the others nothing has been added yet and the table text is used with the stage
            // number filled in.
            if (state->ERRINT1 >= 0) return false;
            out.add(kRecourseAnyStage);
            return true;
        case 355:
        case 356: {
            // A set index is usable only from 1 to NUMSETS. Outside that range there is no name to
            // show, and the lines meant for it are dropped.
            const bool isSet = state->ERRINT2 >= 1 && state->ERRINT2 <= state->NUMSETS;
            // Message 355 has two lines and loses the last, leaving one. Message 356 has four and
            // loses two, the set name and the empty line before it, so that it does not end in a
            // blank line. The numbers 1 and 2 depend on the layout of these table texts.
            const std::size_t shown =
                isSet ? lines.size() : lines.size() - (msg.number == 355 ? 1 : 2);
            for (std::size_t i = 0; i < shown; ++i) out.add(lines[i]);
            return true;
        }
        default:
            // The common path: nothing has been added, and messageLines() fills the table text
            // unchanged.
            return false;
    }
}

}  // namespace

// Binary search over the sorted table. The result points into constant data that lives as long as
// the program, so the caller may keep it and must not free it. A null result means that the number
// has no entry, which is normal for the gaps in the numbering.
const MessageText* findMessageText(std::int32_t number) {
    const auto* end = std::end(kMessages);
    // Finds the first entry whose number is not below the one asked for, which is not yet a match.
    // Asking for 9 stops at entry 11, and asking for a number above the last entry gives end.
    const auto* it =
        std::lower_bound(std::begin(kMessages), end, number,
                         [](const MessageText& m, std::int32_t n) { return m.number < n; });
    // The end test must come first, because end cannot be dereferenced. The comparison of numbers
    // then rejects gaps: 9 stopped at 11, so the answer is null.
    return it != end && it->number == number ? it : nullptr;
}

// The state must be a valid pointer, as specialLines() reads its fields directly; a null pool is
// tested for where words are read from it here. Each call builds its own result and keeps nothing
// between calls, but the arguments are read from the state, so the call has to come before they
// are overwritten by another error.
MessageLines messageLines(std::int32_t* pool, KSMTYPE* state, std::int32_t number) {
    MessageLines result;
    Builder out(pool, state);
    // Tested before the table is searched, so numbers from 9999 up cannot be given table texts of
    // their own. The context keeps its initial value in this branch, as it does for unknown
    // numbers.
    if (number >= 9999) {
        out.addAll(SERIOUSERRORTEXT);
    } else if (const MessageText* msg = findMessageText(number)) {
        // Set before specialLines() runs because that function may replace it, as message 69 does
        // for scalar rows. Assigning it afterwards would undo that change.
        result.context = msg->context;
        if (!specialLines(pool, state, *msg, out, result.context)) out.addAll(msg->text);
    } else {
        // Reached for negative numbers and for numbers missing from the table, so even an unlisted
        // number produces lines from a general text instead of an empty result.
        out.addAll(UNEXPECTEDERRORTEXT);
    }
    // Taken last, after whichever branch ran has finished adding, since the builder gives its
    // lines away here.
    result.lines = out.take();
    return result;
}
