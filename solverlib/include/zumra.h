/* zumra: the solver library.
 *
 * An environment holds parameters shared by its models; a model holds one optimisation
 * problem loaded as postfix instruction lists (or read from a model file), its parameters
 * (each falls back to the environment's value), its callbacks and the results of its last
 * solve. Handles are opaque 64-bit values, 0 meaning none. Every function returns a 32-bit
 * error code, 0 on success, unless it says otherwise; creation functions return the handle
 * and write the code into a variable.
 *
 * Indexes of rows and columns are 0-based. A constraint k is f_k(x) REL 0, where f_k is its
 * instruction list and REL its type: 'L' (<=), 'G' (>=) or 'E' (=). Output arrays are sized
 * by the caller from ZSgetDimensions; a null output is not written.
 *
 * Functions on different models may run on different threads at once; calls on one model
 * must not overlap, except the callback-information calls made from inside its callbacks.
 */
#ifndef ZUMRA_H
#define ZUMRA_H

#include <stdint.h>

#if defined(__GNUC__)
#define ZS_API __attribute__((visibility("default")))
#else
#define ZS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uint64_t ZSenv;
typedef uint64_t ZSmodel;

/* ---------------------------------------------------------------------------------------
 * Error codes
 * ------------------------------------------------------------------------------------- */
#define ZS_OK 0
/* The row's value is not a finite number at the point of evaluation. */
#define ZS_ERR_ROW_NOT_FINITE 11
#define ZS_ERR_NO_MEMORY 2001
#define ZS_ERR_CANNOT_OPEN_FILE 2002
#define ZS_ERR_INVALID_HANDLE 2003
#define ZS_ERR_INVALID_ARGUMENT 2004
#define ZS_ERR_INVALID_INDEX 2005
#define ZS_ERR_INVALID_PARAMETER 2006
#define ZS_ERR_INVALID_PARAMETER_VALUE 2007
#define ZS_ERR_INVALID_VARIABLE_TYPE 2008
#define ZS_ERR_INVALID_CONSTRAINT_TYPE 2009
#define ZS_ERR_NO_PROPERTY 2010
#define ZS_ERR_NOT_LOADED 2011
#define ZS_ERR_FILE_SYNTAX 2012
#define ZS_ERR_FILE_NOT_FOUND 2013
#define ZS_ERR_ALREADY_LOADED 2014
#define ZS_ERR_NO_SOLUTION 2015
#define ZS_ERR_ITERATION_LIMIT 2016
#define ZS_ERR_TIME_LIMIT 2017
#define ZS_ERR_NOT_CONVEX 2018
#define ZS_ERR_NUMERIC 2019
#define ZS_ERR_UNKNOWN_INSTRUCTION 2020
#define ZS_ERR_MALFORMED_INSTRUCTIONS 2021
#define ZS_ERR_NOT_AVAILABLE 2022
#define ZS_ERR_INTERRUPTED 2023
#define ZS_ERR_SOLVER_FAILURE 2024
#define ZS_ERR_CALLBACK 2025
#define ZS_ERR_NOT_IN_CALLBACK 2026
#define ZS_ERR_INVALID_INFO_ITEM 2027
#define ZS_ERR_INVALID_FILE_FORMAT_OPTION 2028
#define ZS_ERR_FORMAT_NOT_AVAILABLE 2029
#define ZS_ERR_UNSUPPORTED_BY_GLOBAL 2038
#define ZS_ERR_NONLINEAR_IN_LINEAR_LOAD 2054
#define ZS_ERR_VALUE_OUT_OF_RANGE 2057
/* A solver's own libraries could not be opened; ZSgetErrorMessage says which and why. */
#define ZS_ERR_MODULE_MISSING 2060

/* Longest text ZSgetErrorMessage writes, NUL included. */
#define ZS_MAX_ERROR_MESSAGE_LENGTH 1024
#define ZS_MAX_NAME_LENGTH 256

/* ---------------------------------------------------------------------------------------
 * Instruction codes of the postfix lists. A list pushes values on a stack; every code takes
 * its arguments from the top (the last argument on top) and pushes one result.
 * ------------------------------------------------------------------------------------- */
#define ZS_OP_NOOP 1000
#define ZS_OP_PLUS 1001
#define ZS_OP_MINUS 1002
#define ZS_OP_MULTIPLY 1003
#define ZS_OP_DIVIDE 1004
#define ZS_OP_POWER 1005
#define ZS_OP_EQUAL 1006
#define ZS_OP_NOTEQUAL 1007
#define ZS_OP_LTOREQ 1008
#define ZS_OP_GTOREQ 1009
#define ZS_OP_LTHAN 1010
#define ZS_OP_GTHAN 1011
#define ZS_OP_AND 1012
#define ZS_OP_OR 1013
#define ZS_OP_NOT 1014
#define ZS_OP_PERCENT 1015
#define ZS_OP_POSATE 1016
#define ZS_OP_NEGATE 1017
#define ZS_OP_ABS 1018
#define ZS_OP_SQRT 1019
#define ZS_OP_LOG10 1020
#define ZS_OP_LN 1021
#define ZS_OP_PI 1022
#define ZS_OP_SIN 1023
#define ZS_OP_COS 1024
#define ZS_OP_TAN 1025
#define ZS_OP_ATAN2 1026
#define ZS_OP_ATAN 1027
#define ZS_OP_ASIN 1028
#define ZS_OP_ACOS 1029
#define ZS_OP_EXP 1030
#define ZS_OP_MOD 1031
#define ZS_OP_E 1032
#define ZS_OP_TRUE 1033
#define ZS_OP_IF 1034
#define ZS_OP_PSN 1035
#define ZS_OP_PSL 1036
#define ZS_OP_LGM 1037
#define ZS_OP_SIGN 1038
#define ZS_OP_FLOOR 1039
#define ZS_OP_FPA 1040
#define ZS_OP_FPL 1041
#define ZS_OP_PEL 1042
#define ZS_OP_PEB 1043
#define ZS_OP_PPS 1044
#define ZS_OP_PPL 1045
#define ZS_OP_PTD 1046
#define ZS_OP_PCX 1047
#define ZS_OP_WRAP 1048
#define ZS_OP_PBN 1049
#define ZS_OP_PFS 1050
#define ZS_OP_PFD 1051
#define ZS_OP_PHG 1052
#define ZS_OP_RAND 1053
#define ZS_OP_USER 1054 /* one operand word: argument count */
#define ZS_OP_SUM 1055
#define ZS_OP_AVG 1056
#define ZS_OP_MIN 1057 /* one operand word: argument count */
#define ZS_OP_MAX 1058 /* one operand word: argument count */
#define ZS_OP_NPV 1059
#define ZS_OP_EXTAND 1060
#define ZS_OP_EXTOR 1061
#define ZS_OP_PUSHNUM 1062 /* one operand word: 0-based index into the constants */
#define ZS_OP_PUSHVAR 1063 /* one operand word: 0-based column */
#define ZS_OP_NORMSDENS 1064
#define ZS_OP_NORMINV 1065
#define ZS_OP_TRIAINV 1066
#define ZS_OP_EXPOINV 1067
#define ZS_OP_UNIFINV 1068
#define ZS_OP_MULTINV 1069 /* one operand word: argument count */
#define ZS_OP_MARKER 1070  /* one operand word: what it marks; takes and pushes nothing */
#define ZS_OP_SUMPROD 1071
#define ZS_OP_SUMIF 1072
#define ZS_OP_VLOOK 1073
#define ZS_OP_SQR 1077
#define ZS_OP_SINH 1078
#define ZS_OP_COSH 1079
#define ZS_OP_TANH 1080
#define ZS_OP_ASINH 1081
#define ZS_OP_ACOSH 1082
#define ZS_OP_ATANH 1083
#define ZS_OP_LOGB 1084
#define ZS_OP_TRUNC 1087
#define ZS_OP_NORMSINV 1088
#define ZS_OP_INT 1089
#define ZS_OP_PUSHRNDV 1092 /* one operand word: 0-based random variable */
#define ZS_OP_ROUND 1163
#define ZS_OP_ROUNDUP 1164
#define ZS_OP_ROUNDDOWN 1165
#define ZS_OP_PBN_CDF 1167
#define ZS_OP_POSD 1174 /* 2 + 3n operand words */
#define ZS_OP_SIGNPOWER 1182

/* Operand words of ZS_OP_MARKER. */
#define ZS_MARK_WRITTEN_BY_ENGINE (-101)
#define ZS_MARK_GROUP (-200)
#define ZS_MARK_POWER_FUNCTION (-201)

/* ---------------------------------------------------------------------------------------
 * Model status (information items ZS_IINFO_MODEL_STATUS, ZS_IINFO_MIP_STATUS,
 * ZS_IINFO_GOP_STATUS and the status outputs of the solve functions)
 * ------------------------------------------------------------------------------------- */
#define ZS_STATUS_OPTIMAL 1
#define ZS_STATUS_BASIC_OPTIMAL 2
#define ZS_STATUS_INFEASIBLE 3
#define ZS_STATUS_UNBOUNDED 4
#define ZS_STATUS_FEASIBLE 5
#define ZS_STATUS_INFEASIBLE_OR_UNBOUNDED 6
#define ZS_STATUS_NEAR_OPTIMAL 7
#define ZS_STATUS_LOCAL_OPTIMAL 8
#define ZS_STATUS_LOCAL_INFEASIBLE 9
#define ZS_STATUS_CUTOFF 10
#define ZS_STATUS_NUMERICAL_ERROR 11
#define ZS_STATUS_UNKNOWN 12
#define ZS_STATUS_UNLOADED 13
#define ZS_STATUS_LOADED 14

/* Model types (information item ZS_IINFO_MODEL_TYPE), from the loaded content. */
#define ZS_MODELTYPE_UNKNOWN 0
#define ZS_MODELTYPE_LP 10
#define ZS_MODELTYPE_QP 11
#define ZS_MODELTYPE_CONE 12
#define ZS_MODELTYPE_NLP 14
#define ZS_MODELTYPE_MILP 15
#define ZS_MODELTYPE_MIQP 16
#define ZS_MODELTYPE_MICONE 17
#define ZS_MODELTYPE_MINLP 19
#define ZS_MODELTYPE_CONVEX_QP 20
#define ZS_MODELTYPE_CONVEX_NLP 21
#define ZS_MODELTYPE_CONVEX_MIQP 22
#define ZS_MODELTYPE_CONVEX_MINLP 23

/* Methods of ZSoptimize. */
#define ZS_METHOD_FREE 0
#define ZS_METHOD_PRIMAL 1
#define ZS_METHOD_DUAL 2
#define ZS_METHOD_BARRIER 3
#define ZS_METHOD_NLP 4

/* Objective senses. */
#define ZS_MIN 1
#define ZS_MAX (-1)

/* Variable types. */
#define ZS_VAR_CONTINUOUS 'C'
#define ZS_VAR_BINARY 'B'
#define ZS_VAR_INTEGER 'I'

/* Special-set types of ZSloadSETSData. */
#define ZS_SET_SOS1 '1'
#define ZS_SET_SOS2 '2'
#define ZS_SET_SOS3 '3'
#define ZS_SET_CARD 'C'

/* MPS format codes of ZSreadMPSFile and ZSwriteMPSFile. */
#define ZS_MPS_FREE 0
#define ZS_MPS_FIXED 1

/* Bounds at or beyond ZS_INFINITY in magnitude are infinite; where the library itself makes an
 * infinite bound (defaults, model files) it stores ZS_INFINITE_VALUE. Values given by the
 * caller are kept as given. */
#define ZS_INFINITY 1.0e30
#define ZS_INFINITE_VALUE 1.0e307
/* The largest coefficient the solvers take: in a constraint up to ZS_ROW_COEF_LIMIT, in the
 * objective below ZS_OBJ_COEF_LIMIT in magnitude. */
#define ZS_ROW_COEF_LIMIT 1.0e20
#define ZS_OBJ_COEF_LIMIT 1.0e25

/* What ZSgetValueFault reports. */
#define ZS_VALUE_WRONG_SIDE 1  /* an infinite bound or right-hand side where it must hold */
#define ZS_VALUE_NOT_A_NUMBER 2
#define ZS_VALUE_COEFFICIENT 3 /* a coefficient beyond the limits above */

/* ---------------------------------------------------------------------------------------
 * Information items of ZSgetInfo: integer items write an int32_t, double items a double.
 * ------------------------------------------------------------------------------------- */
#define ZS_IINFO_NUM_VARS 11001
#define ZS_IINFO_NUM_CONS 11002
#define ZS_IINFO_NUM_CONT 11003
#define ZS_IINFO_NUM_NONZ 11012 /* linear nonzeros of the constraints */
#define ZS_IINFO_NUM_INT 11013  /* general integer variables */
#define ZS_IINFO_NUM_BIN 11014  /* binary variables */
#define ZS_IINFO_NUM_SETS 11015
#define ZS_IINFO_NUM_SEMICONT 11016
#define ZS_IINFO_NUM_NONLINEAR_CONS 11020
#define ZS_IINFO_NUM_NONLINEAR_VARS 11021
#define ZS_IINFO_NUM_QUADRATIC_CONS 11022
#define ZS_IINFO_NUM_INSTRUCTIONS 11061 /* instruction words held by the model */

#define ZS_DINFO_POBJ 11201          /* objective of the last continuous solve */
#define ZS_DINFO_DOBJ 11202          /* dual objective of the last continuous solve */
#define ZS_DINFO_PINFEAS 11203       /* primal infeasibility */
#define ZS_DINFO_DINFEAS 11204       /* dual infeasibility */
#define ZS_IINFO_MODEL_STATUS 11205  /* status of the last continuous solve */
#define ZS_IINFO_SIM_ITER 11206      /* iterations of the last continuous solve */
#define ZS_IINFO_METHOD 11207        /* method that solved the last continuous solve */
#define ZS_DINFO_SOLVE_TIME 11208    /* seconds of the last solve */
#define ZS_IINFO_BAR_ITER 11209      /* barrier iterations */
#define ZS_IINFO_SIMPLEX_ITER 11210  /* simplex iterations */
#define ZS_IINFO_NLP_ITER 11211      /* nonlinear solver iterations */
#define ZS_IINFO_BAR_UNFINISHED 11224 /* 1 when the barrier did not finish and simplex did */
#define ZS_IINFO_MSW_BEST 11238      /* 0-based multistart run that gave the best point */
#define ZS_IINFO_MSW_RUNS 11239      /* multistart runs made */

#define ZS_IINFO_MIP_STATUS 11300
#define ZS_DINFO_MIP_OBJ 11301
#define ZS_DINFO_MIP_BESTBOUND 11302
#define ZS_IINFO_MIP_BRANCHCOUNT 11303
#define ZS_IINFO_MIP_ACTIVENODES 11304
#define ZS_IINFO_MIP_LPITER 11305
#define ZS_DINFO_MIP_RELGAP 11306
#define ZS_DINFO_MIP_ABSGAP 11307
#define ZS_DINFO_MIP_INTPINF 11353 /* integrality infeasibility of the integer solution */
#define ZS_DINFO_MIP_PINFEAS 11354 /* row infeasibility of the integer solution */

#define ZS_DINFO_GOP_OBJ 11600
#define ZS_DINFO_GOP_BESTBOUND 11604
#define ZS_IINFO_GOP_STATUS 11605

/* Items that only ZSgetCallbackInfo answers, during a callback. */
#define ZS_DINFO_CB_OBJ 11700
#define ZS_DINFO_CB_PINFEAS 11701
#define ZS_DINFO_CB_BEST_OBJ 11702
#define ZS_IINFO_CB_ITER 11703
#define ZS_DINFO_CB_BOUND 11704
#define ZS_IINFO_CB_STATUS 11705
#define ZS_IINFO_CB_METHOD 11706
#define ZS_IINFO_CB_BRANCHES 11707
#define ZS_IINFO_CB_ACTIVE_NODES 11708
#define ZS_DINFO_CB_TIME 11709

#define ZS_DINFO_GEN_PERCENT 11800
#define ZS_IINFO_GEN_NONZ 11801
#define ZS_IINFO_GEN_NONZ_NL 11802
#define ZS_IINFO_GEN_VAR_NL 11804

#define ZS_IINFO_MODEL_TYPE 12956

/* Callback locations (second argument of a callback). */
#define ZS_LOC_PRIMAL 1
#define ZS_LOC_DUAL 2
#define ZS_LOC_BARRIER 3
#define ZS_LOC_CROSSOVER 4
#define ZS_LOC_NLP 5
#define ZS_LOC_MIP 6
#define ZS_LOC_GEN_START 7
#define ZS_LOC_GEN_PROCESSING 8
#define ZS_LOC_GEN_END 9
#define ZS_LOC_GOP 10
#define ZS_LOC_PRESOLVE 11
#define ZS_LOC_MSW 12
#define ZS_LOC_MSW_NEW_SOLUTION 13 /* a multistart run found a new best point */
#define ZS_LOC_MIP_NEW_SOLUTION 14

/* ---------------------------------------------------------------------------------------
 * Parameters. Integer and double parameters share one numbering; a model reads its own
 * value when one was set on it, else its environment's, else the default.
 * ------------------------------------------------------------------------------------- */
#define ZS_IPARAM_SPLEX_REFACFRQ 4032
#define ZS_IPARAM_SPLEX_PPRICING 4031
#define ZS_IPARAM_SPLEX_DPRICING 4037
#define ZS_IPARAM_LP_PRESOLVE 4041   /* 0 off, nonzero on */
#define ZS_IPARAM_LP_SCALE 4029      /* 0 off, nonzero on */
#define ZS_IPARAM_LP_ITRLMT 4030     /* -1 none */
#define ZS_IPARAM_SOLVER_IUSOL 4034
#define ZS_IPARAM_SOLVER_EXTERNAL 4044
#define ZS_IPARAM_LP_CROSSOVER 1251  /* barrier crossover: 0 off, 1 on */
#define ZS_IPARAM_LP_TIMLMT 1252     /* seconds, -1 none */
#define ZS_DPARAM_LP_PRIMAL_FEASTOL 1254
#define ZS_IPARAM_LP_BARRIER_NOCROSS 1256
#define ZS_DPARAM_LP_OPTTOL 1257
#define ZS_IPARAM_LP_CROSSOVER_PRIMAL 1261
#define ZS_IPARAM_MODEL_CONVEX_FLAG 1562
#define ZS_IPARAM_NUM_THREADS 1048
#define ZS_IPARAM_MULTITHREAD_MODE 1049
#define ZS_IPARAM_NLP_SOLVER 2501
#define ZS_IPARAM_NLP_SUBSOLVER 2505
#define ZS_DPARAM_NLP_FEASTOL 2506
#define ZS_DPARAM_NLP_OPTTOL 2507
#define ZS_IPARAM_NLP_ITRLMT 2513
#define ZS_IPARAM_NLP_LINEARZ 2514
#define ZS_IPARAM_NLP_USEQPR 2519
#define ZS_IPARAM_NLP_DERIV_TYPE 2520
#define ZS_IPARAM_NLP_MAXLOCALSEARCH 2521 /* multistart runs */
#define ZS_IPARAM_NLP_SECORD 2526
#define ZS_IPARAM_NLP_QUADCHK 2550
#define ZS_IPARAM_ITRLMT 3166
#define ZS_IPARAM_MIP_TIMLIM 5300
#define ZS_IPARAM_MIP_AOPTTIMLIM 5301
#define ZS_IPARAM_MIP_PRELEVEL 5303
#define ZS_IPARAM_MIP_NODESELRULE 5304
#define ZS_DPARAM_MIP_INTTOL 5305
#define ZS_DPARAM_MIP_RELINTTOL 5306
#define ZS_DPARAM_MIP_RELOPTTOL 5308
#define ZS_DPARAM_MIP_PEROPTTOL 5307
#define ZS_IPARAM_MIP_MAXCUTPASS_TOP 5309
#define ZS_IPARAM_MIP_MAXCUTPASS_TREE 5310
#define ZS_DPARAM_MIP_ADDCUTPER 5311
#define ZS_IPARAM_MIP_CUTLEVEL_TOP 5314
#define ZS_IPARAM_MIP_CUTLEVEL_TREE 5315
#define ZS_IPARAM_MIP_CUTFREQ 5317
#define ZS_IPARAM_MIP_CUTDEPTH 5318
#define ZS_IPARAM_MIP_HEULEVEL 5319
#define ZS_DPARAM_MIP_CUTOFFVAL 5322
#define ZS_IPARAM_MIP_USECUTOFFVAL 5323
#define ZS_IPARAM_MIP_STRONGBRANCHLEVEL 5324
#define ZS_IPARAM_MIP_BRANCHDIR 5326
#define ZS_IPARAM_MIP_REOPT 5327
#define ZS_IPARAM_MIP_TOPOPT 5328
#define ZS_IPARAM_MIP_BRANCH_PRIO 5335
#define ZS_DPARAM_MIP_ITRLIM 5342 /* -1 none */
#define ZS_DPARAM_MIP_ABSOPTTOL 5347
#define ZS_DPARAM_MIP_BIGM_FOR_INTTOL 5355
#define ZS_IPARAM_MIP_HEUCUTS 5369
#define ZS_IPARAM_MIP_REPRODUCIBLE 5397
#define ZS_IPARAM_MIP_CONCURRENT 5409
#define ZS_IPARAM_GOP_OPT_MODE 5417
#define ZS_DPARAM_GOP_OPTTOL 6400
#define ZS_DPARAM_GOP_FLTTOL 6404
#define ZS_DPARAM_GOP_BOXTOL 6405
#define ZS_IPARAM_GOP_TIMLIM 6406
#define ZS_IPARAM_GOP_BRANCH_LIMIT 6408
#define ZS_IPARAM_GOP_BOXSIZE 6412
#define ZS_IPARAM_GOP_USEBNDLIM 6417
#define ZS_IPARAM_GOP_REFORM 6414
#define ZS_IPARAM_SOLVER_TIMLMT 1559 /* seconds, -1 none: every solver */
#define ZS_DPARAM_SOLVER_ITRLMT 1558
#define ZS_IPARAM_DECOMPOSITION_TYPE 1027
#define ZS_IPARAM_SPLEX_DUAL_PHASE 1266
#define ZS_IPARAM_INSTRUCT_LOADTYPE 1039
#define ZS_IPARAM_SOLVER_RESTART 1053
#define ZS_IPARAM_TRACE_LEVEL 6619
#define ZS_IPARAM_LOG_LEVEL 1099

/* ---------------------------------------------------------------------------------------
 * Callback types
 * ------------------------------------------------------------------------------------- */
/* Progress: return 0 to go on, nonzero to stop the solve (which then answers 2023). */
typedef int32_t (*ZScallback)(ZSmodel model, int32_t location, void* userData);
/* User function of ZS_OP_USER: writes f(args) into *result and returns 0. */
typedef int32_t (*ZSusercalc)(ZSmodel model, int32_t nargs, double* args, void* userData,
                              double* result);
/* Log: one line of a solver's log, without its line end. */
typedef void (*ZSlogfunc)(uint64_t handle, const char* line, void* userData);

/* ---------------------------------------------------------------------------------------
 * Environment and models
 * ------------------------------------------------------------------------------------- */
/* productCode is kept for the caller's records; any value is accepted. */
ZS_API ZSenv ZScreateEnvProdCode(int32_t* errorcode, int32_t productCode);
ZS_API ZSenv ZScreateEnv(int32_t* errorcode);
/* Deletes the environment and clears *env; its models stay valid until deleted. */
ZS_API int32_t ZSdeleteEnv(ZSenv* env);
ZS_API ZSmodel ZScreateModel(ZSenv env, int32_t* errorcode);
/* A copy of the loaded problem and of the model's parameters and callbacks; unsolved. */
ZS_API ZSmodel ZScopyModel(ZSmodel model, int32_t* errorcode);
ZS_API int32_t ZSdeleteModel(ZSmodel* model);

/* The text of an error code, NUL-terminated, cut to capacity bytes. */
ZS_API int32_t ZSgetErrorMessage(ZSenv env, int32_t code, char* message, int32_t capacity);
ZS_API int32_t ZSgetVersionInfo(char* version, int32_t versionCapacity, char* buildDate,
                                int32_t buildDateCapacity);
/* After a load that failed with a numeric error: the 0-based row, -1 for the objective. */
ZS_API int32_t ZSgetErrorRowIndex(ZSmodel model, int32_t* row);
/* After a load or a change that failed with ZS_ERR_VALUE_OUT_OF_RANGE: the 0-based row (-1 the
 * objective, -2 none: a variable's bound), the 0-based column (-1 none: a right-hand side),
 * the value, its ZS_VALUE_* kind, and the display names of the row and the column (empty for
 * none); any output may be null. ZS_ERR_NOT_AVAILABLE when there was no such failure. */
ZS_API int32_t ZSgetValueFault(ZSmodel model, int32_t* row, int32_t* column, double* value,
                               int32_t* kind, char* rowName, char* columnName,
                               int32_t nameCapacity);
/* After a model file failed to read: the 1-based line and its text. */
ZS_API int32_t ZSgetFileError(ZSmodel model, int32_t* line, char* text, int32_t capacity);
/* Chooses an outside solver module. No outside modules exist: code 0 (none) is accepted,
 * any other answers ZS_ERR_NOT_AVAILABLE and changes nothing. */
ZS_API int32_t ZSsetXSolverLibrary(ZSenv env, int32_t code, const char* module);
ZS_API int32_t ZSsetEnvLogFunc(ZSenv env, ZSlogfunc func, void* userData);
ZS_API int32_t ZSsetModelLogFunc(ZSmodel model, ZSlogfunc func, void* userData);

/* ---------------------------------------------------------------------------------------
 * Parameters
 * ------------------------------------------------------------------------------------- */
ZS_API int32_t ZSsetEnvIntParameter(ZSenv env, int32_t code, int32_t value);
ZS_API int32_t ZSsetEnvDouParameter(ZSenv env, int32_t code, double value);
ZS_API int32_t ZSgetEnvIntParameter(ZSenv env, int32_t code, int32_t* value);
ZS_API int32_t ZSgetEnvDouParameter(ZSenv env, int32_t code, double* value);
ZS_API int32_t ZSsetModelIntParameter(ZSmodel model, int32_t code, int32_t value);
ZS_API int32_t ZSsetModelDouParameter(ZSmodel model, int32_t code, double value);
ZS_API int32_t ZSgetModelIntParameter(ZSmodel model, int32_t code, int32_t* value);
ZS_API int32_t ZSgetModelDouParameter(ZSmodel model, int32_t code, double* value);
/* Stochastic settings: stored for the stochastic solver of a later version. */
ZS_API int32_t ZSsetModelStocIntParameter(ZSmodel model, int32_t code, int32_t value);
ZS_API int32_t ZSsetModelStocDouParameter(ZSmodel model, int32_t code, double value);
/* Parameter files: one "code value" pair a line; '#' starts a comment. */
ZS_API int32_t ZSreadModelParameter(ZSmodel model, const char* file);
ZS_API int32_t ZSwriteModelParameter(ZSmodel model, const char* file);
ZS_API int32_t ZSreadEnvParameter(ZSenv env, const char* file);
ZS_API int32_t ZSwriteEnvParameter(ZSenv env, const char* file);

/* ---------------------------------------------------------------------------------------
 * Loading a model
 * ------------------------------------------------------------------------------------- */
/* The whole model as instruction lists. nobjs is 0 or 1. objsense[nobjs] (ZS_MIN, ZS_MAX);
 * contype[ncons] 'L' 'G' 'E'; vartype[nvars] 'C' 'B' 'I' (null: all 'C'); code[lsize]:
 * the lists back to back; objsbegin/objslength and conbegin/conlength: 0-based start and
 * word count of each list in code; numval[nnums]: the constants that ZS_OP_PUSHNUM
 * addresses; varindex: not read (may be null); varval:
 * null or a starting point; lwrbnd/uprbnd: null for 0 and ZS_INFINITE_VALUE. A row that cannot
 * be evaluated at the starting point answers 2019 (see ZSgetErrorRowIndex). */
ZS_API int32_t ZSloadNLPCode(ZSmodel model, int32_t ncons, int32_t nobjs, int32_t nvars,
                             int32_t nnums, const int32_t* objsense, const char* contype,
                             const char* vartype, const int32_t* code, int32_t lsize,
                             const int32_t* varindex, const double* numval,
                             const double* varval, const int32_t* objsbegin,
                             const int32_t* objslength, const int32_t* conbegin,
                             const int32_t* conlength, const double* lwrbnd,
                             const double* uprbnd);
/* The same, for a caller that frees code, numval, vartype, lwrbnd and uprbnd right after
 * the call: the library may give their memory back to the system as it is read, and their
 * contents are unspecified once the call returns, whatever its result. */
ZS_API int32_t ZSloadNLPCodeReleasing(ZSmodel model, int32_t ncons, int32_t nobjs,
                                      int32_t nvars, int32_t nnums, const int32_t* objsense,
                                      const char* contype, char* vartype, int32_t* code,
                                      int32_t lsize, const int32_t* varindex, double* numval,
                                      const double* varval, const int32_t* objsbegin,
                                      const int32_t* objslength, const int32_t* conbegin,
                                      const int32_t* conlength, double* lwrbnd,
                                      double* uprbnd);

/* Row-wise loading of a model whose rows must all be affine: announce the counts, then add
 * constants, the objective and the constraints one by one, then build. A row that is not
 * affine answers 2054. start and priority may be null. */
ZS_API int32_t ZSloadLPInstRowWise(ZSmodel model, int32_t ncons, int32_t nobjs, int32_t nvars,
                                   const char* vartype, const double* start,
                                   const int32_t* priority, const double* lwrbnd,
                                   const double* uprbnd);
/* Appends constants; ZS_OP_PUSHNUM operands count over every constant added so far.
 * flags must be 0. */
ZS_API int32_t ZSaddLRWNumbers(ZSmodel model, int32_t count, const double* numbers,
                               int32_t flags);
/* rowIndex (may be null) receives the index of the row added (-1 for the objective). */
ZS_API int32_t ZSaddLRWobjective(ZSmodel model, int32_t sense, int32_t nwords,
                                 const int32_t* code, int32_t* rowIndex);
ZS_API int32_t ZSaddLRWconstraint(ZSmodel model, char type, int32_t nwords,
                                  const int32_t* code, int32_t* rowIndex);
ZS_API int32_t ZSbuildLRWModel(ZSmodel model);

/* Names: any argument may be null. conNames[ncons], varNames[nvars]. */
ZS_API int32_t ZSloadNameData(ZSmodel model, const char* title, const char* objName,
                              const char* rhsName, const char* rngName, const char* bndName,
                              const char* const* conNames, const char* const* varNames,
                              const char* const* coneNames);
/* Special sets: set k has type types[k], cardinality cards[k] (for ZS_SET_CARD), and the
 * members indexes[begins[k] .. begins[k] + counts[k] - 1], weighted by weights (null:
 * 1, 2, 3, ...). */
ZS_API int32_t ZSloadSETSData(ZSmodel model, int32_t nsets, const char* types,
                              const int32_t* cards, const int32_t* begins,
                              const int32_t* counts, const int32_t* indexes,
                              const double* weights);
/* All-different groups: group g's members cols[start[g] .. start[g] + size[g] - 1] are
 * integers that take pairwise different values in [low[g], high[g]]. A mixed-integer solve
 * models each group with a binary per member and value. */
ZS_API int32_t ZSloadAllDiffData(ZSmodel model, int32_t ngroups, const int32_t* size,
                                 const int32_t* low, const int32_t* high, const int32_t* start,
                                 const int32_t* cols);
/* Semicontinuous variables: x = 0 or lower <= x <= upper. */
ZS_API int32_t ZSloadSemiContData(ZSmodel model, int32_t count, const int32_t* indexes,
                                  const double* lower, const double* upper);
ZS_API int32_t ZSloadVarStartPoint(ZSmodel model, const double* values);
ZS_API int32_t ZSloadVarStartPointPartial(ZSmodel model, int32_t count, const int32_t* indexes,
                                          const double* values);
ZS_API int32_t ZSloadMIPVarStartPoint(ZSmodel model, const double* values);
ZS_API int32_t ZSloadMIPVarStartPointPartial(ZSmodel model, int32_t count,
                                             const int32_t* indexes, const double* values);
ZS_API int32_t ZSloadPrimalStartPoint(ZSmodel model, int32_t count, const int32_t* indexes,
                                      const double* values);
/* Branching priorities, one per column; higher first. */
ZS_API int32_t ZSloadVarPriorities(ZSmodel model, const int32_t* priorities);
/* A block structure for decomposition methods: nblock blocks numbered 0 .. nblock - 1,
 * block 0 the linking block; rowBlocks[ncons] and colBlocks[nvars] give each row's and
 * column's block. One of the two may be null: it is then derived from the other (a column
 * whose rows all lie in one block k > 0 belongs to k, else to 0; a row likewise from its
 * columns). type: 0 linking rows, 1 linking columns, 2 both. The structure is kept with
 * the model and read back as given; no solver here decomposes, so solves do not use it.
 * Loading the model's rows anew drops it. */
ZS_API int32_t ZSloadBlockStructure(ZSmodel model, int32_t nblock, const int32_t* rowBlocks,
                                    const int32_t* colBlocks, int32_t type);
ZS_API int32_t ZSmodifyUpperBounds(ZSmodel model, int32_t count, const int32_t* indexes,
                                   const double* values);
/* Row properties (convexity marks); 2010 when a row has none. */
ZS_API int32_t ZSsetConstraintProperty(ZSmodel model, int32_t row, int32_t property);
ZS_API int32_t ZSgetConstraintProperty(ZSmodel model, int32_t row, int32_t* property);

/* ---------------------------------------------------------------------------------------
 * Solving. The solver is chosen from the model's content: linear -> simplex or barrier,
 * convex quadratic objective -> quadratic simplex, integer -> branch and cut, nonlinear ->
 * interior point, integer and nonlinear -> nonlinear branch and bound. status (may be
 * null) receives the model status.
 * ------------------------------------------------------------------------------------- */
ZS_API int32_t ZSoptimize(ZSmodel model, int32_t method, int32_t* status);
ZS_API int32_t ZSoptimizeQP(ZSmodel model, int32_t* status);
ZS_API int32_t ZSsolveMIP(ZSmodel model, int32_t* status);
/* Multistart search: reports a local optimum as local unless the model is proven convex. */
ZS_API int32_t ZSsolveGOP(ZSmodel model, int32_t* status);
/* After an integer solve of a linear model: the best integer solution that differs on the
 * binary columns from every one found so far (the last solve's and those of earlier calls).
 * The exclusions are kept with the model, not added to its rows; a new solve or load
 * starts them afresh. status receives ZS_STATUS_INFEASIBLE when no further solution
 * exists. ZS_ERR_NOT_AVAILABLE for a model with general integer columns or nonlinear
 * parts, ZS_ERR_NO_SOLUTION when there is no integer solution to start from. */
ZS_API int32_t ZSgetNextBestMIPSol(ZSmodel model, int32_t* status);

/* ---------------------------------------------------------------------------------------
 * Callbacks
 * ------------------------------------------------------------------------------------- */
/* A null function removes the callback. */
ZS_API int32_t ZSsetCallback(ZSmodel model, ZScallback func, void* userData);
/* The MIP callback runs at each new integer solution (ZS_LOC_MIP_NEW_SOLUTION), before the
 * progress callback there. */
ZS_API int32_t ZSsetMIPCallback(ZSmodel model, ZScallback func, void* userData);
ZS_API int32_t ZSsetGOPCallback(ZSmodel model, ZScallback func, void* userData);
ZS_API int32_t ZSsetUsercalc(ZSmodel model, ZSusercalc func, void* userData);
/* During a callback: an item (ZS_?INFO_CB_*, or any ZSgetInfo item) for that location. */
ZS_API int32_t ZSgetCallbackInfo(ZSmodel model, int32_t location, int32_t item, void* result);
ZS_API int32_t ZSgetQuickbackInfo(ZSmodel model, int32_t location, int32_t item,
                                  void* result);
ZS_API int32_t ZSgetMIPCallbackInfo(ZSmodel model, int32_t location, int32_t item,
                                    void* result);
/* During a callback: the point the solver reports there, one value per column (at
 * ZS_LOC_MIP_NEW_SOLUTION the new incumbent). ZS_ERR_NOT_IN_CALLBACK outside a callback,
 * ZS_ERR_NO_SOLUTION when the location has no point. */
ZS_API int32_t ZSgetCallbackSolution(ZSmodel model, double* primal);

/* ---------------------------------------------------------------------------------------
 * Solution and information
 * ------------------------------------------------------------------------------------- */
ZS_API int32_t ZSgetInfo(ZSmodel model, int32_t item, void* result);
ZS_API int32_t ZSgetPrimalSolution(ZSmodel model, double* primal);
ZS_API int32_t ZSgetDualSolution(ZSmodel model, double* dual);
ZS_API int32_t ZSgetSlacks(ZSmodel model, double* slacks);
ZS_API int32_t ZSgetReducedCosts(ZSmodel model, double* redcosts);
ZS_API int32_t ZSgetMIPSolution(ZSmodel model, double* primal);
ZS_API int32_t ZSgetMIPSlacks(ZSmodel model, double* slacks);
/* The linear program with the integer variables fixed at their solution values. */
ZS_API int32_t ZSgetDualMIPsolution(ZSmodel model, double* primal, double* dual,
                                    double* redcosts, int32_t* cstatus, int32_t* rstatus);
ZS_API int32_t ZSgetSolutionStatus(ZSmodel model, int32_t* status);
ZS_API int32_t ZSgetMIPSolutionStatus(ZSmodel model, int32_t* status);
ZS_API int32_t ZSgetObjective(ZSmodel model, double* objective);
/* Objective, best bound and best objective of the current integer solution. */
ZS_API int32_t ZSgetCurrentMIPSolutionInfo(ZSmodel model, double* objective, double* bound,
                                           double* bestObjective);
/* Ranging of the last linear solve: how far each objective coefficient (per column) or
 * right-hand side (per row) may fall and rise with the basis unchanged. */
ZS_API int32_t ZSgetObjectiveRanges(ZSmodel model, double* decrease, double* increase);
ZS_API int32_t ZSgetConstraintRanges(ZSmodel model, double* decrease, double* increase);
/* Ranging of a nonlinear solve on the model linearised at its final point (each row and
 * the objective replaced by its tangent there; integer columns fixed at their values), in the
 * basis that point gives: right-hand sides (per row), objective coefficients (per column, of
 * the objective's gradient) and column values (per column: one at a bound moves with it, one
 * between its bounds until it meets one). ZS_INFINITE_VALUE for no limit; null arrays are
 * skipped. A linear model gets its ordinary ranges. ZS_ERR_NO_SOLUTION without a (locally)
 * optimal point or when a row has no derivative there. */
ZS_API int32_t ZSgetNLPRanges(ZSmodel model, double* rowDecrease, double* rowIncrease,
                              double* colDecrease, double* colIncrease, double* boundDecrease,
                              double* boundIncrease);

/* ---------------------------------------------------------------------------------------
 * Reading the loaded model back
 * ------------------------------------------------------------------------------------- */
/* nonzeros: linear nonzeros of the constraints; nlpConsNonzeros: (row, column) pairs where
 * a column occurs nonlinearly in a constraint; nlpObjNonzeros: columns occurring nonlinearly
 * in the objective; quadraticTerms: quadratic terms over all rows and the objective;
 * codeWords and constants: sizes of the instruction lists and constants (ZSgetInstruct);
 * objNonzeros: linear nonzeros of the objective. */
ZS_API int32_t ZSgetDimensions(ZSmodel model, int32_t* nvars, int32_t* ncons, int32_t* ncones,
                               int32_t* nonzeros, int32_t* coneNonzeros,
                               int32_t* nlpConsNonzeros, int32_t* nlpObjNonzeros,
                               int32_t* quadraticTerms, int32_t* codeWords,
                               int32_t* constants, int32_t* objNonzeros);
/* Cone k (0-based, counted by ZSgetDimensions' ncones): a row marked convex (property 3)
 * that reads sum_{i>1} x_i^2 - x_1^2 <= 0 ('Q', x_1 >= 0) or sum_{i>2} x_i^2 - 2 x_1 x_2 <= 0
 * ('R', x_1, x_2 >= 0), as the cones of an MPS file load. row gets its row, members its
 * columns head first; any output may be null. */
ZS_API int32_t ZSgetConeDatai(ZSmodel model, int32_t cone, int32_t* row, char* type,
                              int32_t* nmembers, int32_t* members);
/* The linear part, column-wise: colStart[nvars + 1], colLength[nvars], values and rowIndex
 * [nonzeros]. A nonlinear row lists every column it uses; a column that occurs only
 * nonlinearly there has coefficient 0. Right-hand sides are minus the rows' constants. */
ZS_API int32_t ZSgetLPData(ZSmodel model, int32_t* objsense, double* objconst, double* cost,
                           double* rhs, char* contype, int32_t* colStart, int32_t* colLength,
                           double* values, int32_t* rowIndex, double* lower, double* upper);
/* Rows first .. first + count - 1 of ZSgetLPData's rhs and contype (either may be null),
 * row first + k's at index k. */
ZS_API int32_t ZSgetLPDataRange(ZSmodel model, int32_t first, int32_t count, double* rhs,
                                char* contype);
/* One row: its type, right-hand side and linear part (cols and values sized by nnz). */
ZS_API int32_t ZSgetLPConstraintDatai(ZSmodel model, int32_t row, char* type, double* rhs,
                                      int32_t* nnz, int32_t* cols, double* values);
/* Rows first .. first + count - 1 in one call: nnz[k] (when not null) gets row first + k's
 * entry count; cols and values (either may be null) get their linear parts one row after
 * another, as ZSgetLPConstraintDatai gives them, sized by the sum of the counts. */
ZS_API int32_t ZSgetLPConstraintDataRange(ZSmodel model, int32_t first, int32_t count,
                                          int32_t* nnz, int32_t* cols, double* values);
/* isNonlinear: 1 when the row is not affine. */
ZS_API int32_t ZSgetConstraintDatai(ZSmodel model, int32_t row, char* type, char* isNonlinear,
                                    double* rhs);
/* Quadratic terms: row (-1 objective), two columns (var1 <= var2) and a coefficient, so that
 * the row holds 0.5 * coef * x1 * x1 when var1 == var2 and coef * x1 * x2 otherwise. */
ZS_API int32_t ZSgetQCData(ZSmodel model, int32_t* rows, int32_t* var1, int32_t* var2,
                           double* coef);
ZS_API int32_t ZSgetQCDatai(ZSmodel model, int32_t row, int32_t* nterms, int32_t* var1,
                            int32_t* var2, double* coef);
/* Nonlinear structure, column-wise: for each column the rows where it occurs nonlinearly
 * (colStart[nvars + 1], colLength[nvars], rowIndex[nlpConsNonzeros]); the objective's
 * nonlinear columns; a flag per row and per column (1 nonlinear). */
ZS_API int32_t ZSgetNLPData(ZSmodel model, int32_t* colStart, int32_t* colLength,
                            int32_t* rowIndex, int32_t* nobjCols, int32_t* objCols,
                            char* rowFlags, char* colFlags);
/* The objective's nonlinear columns, and the objective's linear coefficient of each. */
ZS_API int32_t ZSgetNLPObjectiveData(ZSmodel model, int32_t* nobjCols, int32_t* objCols,
                                     double* linearCoef);
/* Every row as an instruction list, as ZSloadNLPCode takes them; rows that were loaded as
 * linear data are written as their linear expression minus the right-hand side. */
ZS_API int32_t ZSgetInstruct(ZSmodel model, int32_t* objsense, char* contype, char* vartype,
                             int32_t* code, int32_t* lsize, double* numval, double* varval,
                             int32_t* objsbegin, int32_t* objslength, int32_t* conbegin,
                             int32_t* conlength, double* lower, double* upper);
ZS_API int32_t ZSgetVarType(ZSmodel model, char* vartype);
ZS_API int32_t ZSgetVariableNameJ(ZSmodel model, int32_t column, char* name, int32_t capacity);
ZS_API int32_t ZSgetConstraintNameI(ZSmodel model, int32_t row, char* name, int32_t capacity);
/* Names: title and objective name into the buffers; conNames[ncons] and varNames[nvars]
 * receive pointers to the model's own NUL-terminated names, valid until the model changes.
 * Rows and columns without a loaded name are named R<n> and C<n> (1-based). */
ZS_API int32_t ZSgetNameData(ZSmodel model, char* title, int32_t titleCapacity, char* objName,
                             int32_t objNameCapacity, const char** conNames,
                             const char** varNames);
/* Special sets as ZSloadSETSData took them; nsets and nmembers are counts out. */
ZS_API int32_t ZSgetSETSData(ZSmodel model, int32_t* nsets, int32_t* nmembers, char* types,
                             int32_t* cards, int32_t* counts, int32_t* begins,
                             int32_t* indexes, double* weights);
ZS_API int32_t ZSgetSemiContData(ZSmodel model, int32_t* count, int32_t* indexes,
                                 double* lower, double* upper);
ZS_API int32_t ZSgetVarStartPoint(ZSmodel model, double* values);
ZS_API int32_t ZSgetVarPriorities(ZSmodel model, int32_t* priorities);
/* The block structure loaded; any output may be null. ZS_ERR_NO_PROPERTY when none is
 * loaded. */
ZS_API int32_t ZSgetBlockStructure(ZSmodel model, int32_t* nblock, int32_t* rowBlocks,
                                   int32_t* colBlocks, int32_t* type);

/* ---------------------------------------------------------------------------------------
 * Model files
 * ------------------------------------------------------------------------------------- */
/* Replaces the model's problem by the file's; 2013 no such file, 2002 cannot be opened,
 * 2012 a syntax error (ZSgetFileError tells where). */
ZS_API int32_t ZSreadMPSFile(ZSmodel model, const char* file, int32_t format);
ZS_API int32_t ZSreadLPFile(ZSmodel model, const char* file);
ZS_API int32_t ZSreadMPIFile(ZSmodel model, const char* file);
/* Linear, quadratic-free models only; a nonlinear model answers 2029. */
ZS_API int32_t ZSwriteMPSFile(ZSmodel model, const char* file, int32_t format);
ZS_API int32_t ZSwriteLPFile(ZSmodel model, const char* file);
ZS_API int32_t ZSwriteMPIFile(ZSmodel model, const char* file);
/* A stochastic program as SMPS core, time and stoch files (the core in free MPS form, its
 * columns and rows ordered by stage; every scenario in the stoch file). A linear program
 * only: ZS_ERR_FORMAT_NOT_AVAILABLE otherwise. Nothing is left behind on failure. */
ZS_API int32_t ZSwriteSMPSFile(ZSmodel model, const char* core, const char* time,
                               const char* stoch, int32_t format);
/* The same as SMPI files: the core an MPI file, the time file the stage of every column and
 * row, the stoch file each scenario's changed constants by row and instruction place. */
ZS_API int32_t ZSwriteSMPIFile(ZSmodel model, const char* core, const char* time,
                               const char* stoch);
ZS_API int32_t ZSwriteZUMRAFile(ZSmodel model, const char* file);

/* ---------------------------------------------------------------------------------------
 * Structure of the constraint matrix. Both fill, for the loaded rows and columns, the
 * order (order[k] = the 0-based row or column at position k) and the position (its
 * inverse); a null array is not written. The pattern is every column a row uses,
 * linear or not.
 * ------------------------------------------------------------------------------------- */
/* A staircase ordering close to lower triangular. */
ZS_API int32_t ZSfindLTF(ZSmodel model, int32_t* colOrder, int32_t* rowOrder, int32_t* colPos,
                         int32_t* rowPos);
/* Independent blocks joined by linking rows (model parameter 8016 = 2: linking columns).
 * *nblock in: the number of blocks wanted, 0 or less as many as the matrix falls into;
 * out: the blocks found plus 1 for the linking block. Blocks come first in block order,
 * the linking rows or columns last. ZS_ERR_NO_PROPERTY when no partition was found. */
ZS_API int32_t ZSdisplayBlockStructure(ZSmodel model, int32_t* nblock, int32_t* colOrder,
                                       int32_t* rowOrder, int32_t* colPos, int32_t* rowPos);

/* ---------------------------------------------------------------------------------------
 * Why a model has no solution, for linear and integer-linear models (a nonlinear row or
 * objective answers ZS_ERR_NOT_AVAILABLE; an unbounded search also needs a linear
 * objective). The model itself is never changed.
 *
 * ZSfindIIS looks for an irreducible infeasible set: rows, variable bounds and integrality
 * requirements that are infeasible together while dropping any one of them makes the rest
 * feasible. A member is "sufficient" when dropping it from the whole model makes the model
 * feasible, "necessary" otherwise. ZSfindIUS does the same for unboundedness over the
 * columns: "dropping" a column bounds it, and the set stays unbounded with every other
 * column bounded. A feasible (or bounded) model gives empty sets.
 *
 * The search checks the model's callback between its steps and honours the solver-wide
 * iteration and time limits (ZS_DPARAM_SOLVER_ITRLMT, ZS_IPARAM_SOLVER_TIMLMT); when one of
 * those stops it, the set found so far (still infeasible or unbounded, perhaps reducible,
 * every member counted necessary) is kept and the code is ZS_ERR_INTERRUPTED,
 * ZS_ERR_ITERATION_LIMIT or ZS_ERR_TIME_LIMIT.
 * ------------------------------------------------------------------------------------- */
/* Levels, added together; 0 or less means every part. */
#define ZS_IIS_SET 1         /* an irreducible set (always searched) */
#define ZS_IIS_SUFFICIENT 2  /* tell the sufficient members from the necessary ones */
#define ZS_IIS_BOUNDS 4      /* variable bounds are candidates; else they stay as given */
#define ZS_IIS_INTEGRALITY 8 /* integrality requirements are candidates; else they stay */
/* Simplex or barrier method (ZS_METHOD_*, 0 the library's choice) of the first feasibility
 * solve of a search, and of the solves after it, which start from the last basis. */
#define ZS_IPARAM_IIS_COLD_SOLVER 1552
#define ZS_IPARAM_IIS_WARM_SOLVER 1553
/* Callback location between two steps of a search. */
#define ZS_LOC_IIS 15
/* Bound types of ZSgetIIS. */
#define ZS_BOUND_LOWER (-1)
#define ZS_BOUND_FIXED 0 /* lower and upper bound equal: one member */
#define ZS_BOUND_UPPER 1
#define ZS_BOUND_INTEGER 2 /* the integrality requirement of the column */

ZS_API int32_t ZSfindIIS(ZSmodel model, int32_t level);
/* The set of the last ZSfindIIS: rows (0-based) sufficient ones first, then necessary ones;
 * the same for the bounds, cols[k] with boundTypes[k]. Null arrays are not written.
 * ZS_ERR_NO_SOLUTION before any search. */
ZS_API int32_t ZSgetIIS(ZSmodel model, int32_t* nSufRows, int32_t* nNecRows, int32_t* rows,
                        int32_t* nSufBounds, int32_t* nNecBounds, int32_t* cols,
                        int32_t* boundTypes);
ZS_API int32_t ZSfindIUS(ZSmodel model, int32_t level);
/* The columns of the last ZSfindIUS, sufficient ones first. */
ZS_API int32_t ZSgetIUS(ZSmodel model, int32_t* nSuf, int32_t* nNec, int32_t* cols);

/* ---------------------------------------------------------------------------------------
 * Sampling. A sampler holds one distribution and up to three parameters (places 0..2, in
 * the distribution's usual order; places it does not use are ignored). It evaluates the
 * density (or mass), the distribution function and its inverse, and draws samples from a
 * seeded stream: the same seed gives the same stream. The environment may be 0.
 * ------------------------------------------------------------------------------------- */
typedef uint64_t ZSsampler;
/* Distribution types: continuous 801..820, discrete 701..708. Parameters in order. */
#define ZS_DIST_BETA 801          /* A, B */
#define ZS_DIST_CAUCHY 802        /* location, scale */
#define ZS_DIST_CHI_SQUARE 803    /* degrees of freedom */
#define ZS_DIST_EXPONENTIAL 804   /* rate */
#define ZS_DIST_F 805             /* degrees of freedom 1 and 2 */
#define ZS_DIST_GAMMA 806         /* scale, shape */
#define ZS_DIST_GUMBEL 807        /* location, scale */
#define ZS_DIST_LAPLACE 808       /* location, scale */
#define ZS_DIST_LOGNORMAL 809     /* mu, sigma of the logarithm */
#define ZS_DIST_LOGISTIC 810      /* location, scale */
#define ZS_DIST_NORMAL 811        /* mean, standard deviation */
#define ZS_DIST_PARETO 812        /* scale, shape */
#define ZS_DIST_STUDENT_T 814     /* degrees of freedom */
#define ZS_DIST_TRIANGULAR 815    /* low, high, mode */
#define ZS_DIST_UNIFORM 816       /* low, high */
#define ZS_DIST_WEIBULL 817       /* scale, shape */
#define ZS_DIST_BETA_BINOMIAL 819 /* trials, alpha, beta */
#define ZS_DIST_STABLE 820        /* alpha of the symmetric stable law, unit scale */
#define ZS_DIST_BINOMIAL 701      /* trials, probability */
#define ZS_DIST_NEGATIVE_BINOMIAL 704 /* successes, probability */
#define ZS_DIST_GEOMETRIC 705     /* probability */
#define ZS_DIST_POISSON 706       /* mean */
#define ZS_DIST_LOGARITHMIC 707   /* probability */
#define ZS_DIST_HYPERGEOMETRIC 708 /* population, marked members, draws */
/* Functions of ZSsampEvalDistr. */
#define ZS_DISTFUNC_PDF 1
#define ZS_DISTFUNC_CDF 2
#define ZS_DISTFUNC_INV 3 /* x is a probability */
/* Methods of ZSsampGenerate. */
#define ZS_SAMP_MONTECARLO 0
#define ZS_SAMP_LATINSQUARE 1 /* one value in each of n equal slices of (0, 1), shuffled */

/* 0 with ZS_ERR_INVALID_ARGUMENT for an unknown type, ZS_ERR_INVALID_HANDLE for an unknown
 * environment. */
ZS_API ZSsampler ZSsampCreate(ZSenv env, int32_t type, int32_t* errorcode);
/* Deletes the sampler and clears the variable. */
ZS_API int32_t ZSsampDelete(ZSsampler* sampler);
ZS_API int32_t ZSsampSetDistrParam(ZSsampler sampler, int32_t place, double value);
ZS_API int32_t ZSsampGetDistrParam(ZSsampler sampler, int32_t place, double* value);
/* ZS_ERR_INVALID_ARGUMENT when a parameter or x lies outside the domain. */
ZS_API int32_t ZSsampEvalDistr(ZSsampler sampler, int32_t func, double x, double* result);
/* Restarts the sampler's stream. A new sampler starts from seed 1. */
ZS_API int32_t ZSsampSetSeed(ZSsampler sampler, int32_t seed);
/* n values of the distribution into values, by the inverse of the distribution function at
 * the next uniform numbers of the stream. */
ZS_API int32_t ZSsampGenerate(ZSsampler sampler, int32_t method, int32_t n, double* values);
/* Histogram of values[0..n-1] over [low, high] (the data's own range when low >= high):
 * *bins equal-width bins (below 1: the library chooses), at most capacity; on return *bins
 * is the count used, counts[0..*bins-1] the values in each bin (the top edge in the last)
 * and edges[0..*bins] the bin edges. Values outside the range are not counted. */
ZS_API int32_t ZSgetHistogram(ZSenv env, int32_t n, const double* values, double low,
                              double high, int32_t capacity, int32_t* bins, int32_t* counts,
                              double* edges);

/* ---------------------------------------------------------------------------------------
 * Dense matrices, row-major: element (i, j) of an m x n matrix at a[i*n + j]. info gives
 * the step a failure happened at (1-based), else 0. Outputs are written only on success.
 * ------------------------------------------------------------------------------------- */
/* Eigenvalues (descending) and unit eigenvectors (column k for eigenvalue k) of a symmetric
 * matrix, from its lower ('L') or upper ('U') triangle. */
ZS_API int32_t ZSgetEigs(int32_t n, char triangle, const double* a, double* values,
                         double* vectors, int32_t* info);
/* Eigenvalues of a general matrix (real parts wr, imaginary parts wi, by descending real
 * part, a conjugate pair with the positive imaginary part first) and, with side 'R', the
 * unit right eigenvectors as columns, real parts vr, imaginary parts vi; side 'N' leaves
 * vr and vi alone (they may be null). A symmetric matrix gives real results. */
ZS_API int32_t ZSgetEigg(int32_t n, char side, const double* a, double* wr, double* wi,
                         double* vr, double* vi, int32_t* info);
/* The Cholesky factor of a symmetric positive definite matrix read from its lower ('L') or
 * upper ('U') triangle: L lower triangular with A = L L', or for 'U' the upper factor U
 * with A = U'U. ZS_ERR_NOT_CONVEX when the matrix is not positive definite. */
ZS_API int32_t ZSgetMatrixCholFactor(int32_t n, char triangle, const double* a,
                                     double* factor, int32_t* info);
/* ZS_ERR_NUMERIC for a singular matrix. */
ZS_API int32_t ZSgetMatrixInverse(int32_t n, const double* a, double* inverse, int32_t* info);
/* A = Q R with Q m x m orthogonal and R m x n upper triangular, R's diagonal not negative. */
ZS_API int32_t ZSgetMatrixQRFactor(int32_t m, int32_t n, const double* a, double* q,
                                   double* r, int32_t* info);
/* 0 for a singular matrix. */
ZS_API int32_t ZSgetMatrixDeterminant(int32_t n, const double* a, double* determinant,
                                      int32_t* info);
/* Least squares y = b0 + x b over nobs observations of ncoef regressors (x nobs x ncoef),
 * by QR: the coefficients b, the intercept b0, the residuals, R squared, the F statistic
 * with its p-value and the estimated error variance. Any output may be null.
 * ZS_ERR_NUMERIC when the regressors are linearly dependent, ZS_ERR_INVALID_ARGUMENT
 * unless nobs > ncoef + 1. */
ZS_API int32_t ZSregress(int32_t nobs, int32_t ncoef, const double* y, const double* x,
                         double* b, double* b0, double* residuals, double* rsq, double* f,
                         double* p, double* variance, int32_t* info);

/* ---------------------------------------------------------------------------------------
 * Derived models
 * ------------------------------------------------------------------------------------- */
/* Replaces the problem of dual (a model created beforehand) by the linear-programming dual
 * of primal's. A row's dual is named after the row and kept at or above 0 (it enters with
 * the row's coefficients when the row is a >= row of a minimisation or a <= row of a
 * maximisation, negated otherwise); an equality row gives a free dual; the two sides of a
 * ranged row give the duals NAME_LO and NAME_UP. A finite bound other than 0 gives a dual
 * LB_name or UB_name; a bound at 0 turns the column's dual row, named after the column,
 * into an inequality; a column fixed at 0, or one in no row whose dual row would hold
 * anyway, gives no row. Names already taken get _2, _3, ... appended. The dual optimises
 * the other way and its optimal value is the primal's.
 * ZS_ERR_NOT_LOADED when primal holds no problem; ZS_ERR_NOT_AVAILABLE when its problem is
 * not linear or has integer, semicontinuous or special-set parts. */
ZS_API int32_t ZSgetDualModel(ZSmodel primal, ZSmodel dual);

/* ---------------------------------------------------------------------------------------
 * Dates. Scalar times count seconds (or hours) from the base date's midnight; weekdays run
 * 0 = Monday .. 6 = Sunday. Invalid dates answer ZS_ERR_INVALID_ARGUMENT.
 * ------------------------------------------------------------------------------------- */
ZS_API int32_t ZSdateSetBaseDate(int32_t year, int32_t month, int32_t day);
ZS_API int32_t ZSdateIsLeapYear(int32_t year); /* 1 or 0 */
ZS_API int32_t ZSdateIsValidDate(int32_t year, int32_t month, int32_t day); /* 1 or 0 */
ZS_API int32_t ZSdateIsValidTime(int32_t hour, int32_t minute, double second); /* 1 or 0 */
ZS_API int32_t ZSdateDayOfWeek(int32_t year, int32_t month, int32_t day, int32_t* weekday);
ZS_API int32_t ZSdateDiffSecs(int32_t baseYear, int32_t baseMonth, int32_t baseDay,
                              int32_t baseHour, int32_t baseMinute, double baseSecond,
                              int32_t year, int32_t month, int32_t day, int32_t hour,
                              int32_t minute, double second, double* seconds);
ZS_API int32_t ZSdateYmdhms(double seconds, int32_t baseYear, int32_t baseMonth,
                            int32_t baseDay, int32_t baseHour, int32_t baseMinute,
                            double baseSecond, int32_t* year, int32_t* month, int32_t* day,
                            int32_t* hour, int32_t* minute, double* second, int32_t* weekday);
ZS_API int32_t ZSdateToday(int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                           int32_t* minute, double* second, int32_t* weekday);
/* Scalar times against the base date. */
ZS_API int32_t ZSdateScalarSec(int32_t year, int32_t month, int32_t day, int32_t hour,
                               int32_t minute, double second, double* seconds);
ZS_API int32_t ZSdateScalarHour(int32_t year, int32_t month, int32_t day, int32_t hour,
                                int32_t minute, double second, double* hours);
ZS_API int32_t ZSdateScalarSecInverse(double seconds, int32_t* year, int32_t* month,
                                      int32_t* day, int32_t* hour, int32_t* minute,
                                      double* second);
ZS_API int32_t ZSdateScalarHourInverse(double hours, int32_t* year, int32_t* month,
                                       int32_t* day, int32_t* hour, int32_t* minute,
                                       double* second);
/* Days from the base date to the date; seconds from midnight to the time. */
ZS_API int32_t ZSdateMakeDate(int32_t year, int32_t month, int32_t day, double* days);
ZS_API int32_t ZSdateMakeTime(int32_t hour, int32_t minute, double second, double* seconds);
/* Parts of a scalar time in seconds. */
ZS_API int32_t ZSdateYear(double seconds, int32_t* year);
ZS_API int32_t ZSdateMonth(double seconds, int32_t* month);
ZS_API int32_t ZSdateDay(double seconds, int32_t* day);
ZS_API int32_t ZSdateHour(double seconds, int32_t* hour);
ZS_API int32_t ZSdateMinute(double seconds, int32_t* minute);
ZS_API int32_t ZSdateSecond(double seconds, double* second);
/* Now, as a scalar time in seconds. */
ZS_API int32_t ZSdateNow(double* seconds);

/* ---------------------------------------------------------------------------------------
 * Stochastic programs. Stages count from 0; the model's random parameters (ZS_OP_PUSHRNDV
 * operands) each belong to a stage of at least 1. Per stage the outcomes of its
 * distributions are enumerated (discrete blocks) or sampled (a sample size given, or a
 * parametric distribution); the scenarios are the leaves of the tree of stage outcomes.
 * ZSsolveSP solves the deterministic equivalent, then the model answers the ordinary
 * solution calls with scenario 1's values and the expected objective. Scenarios 0-based.
 * ------------------------------------------------------------------------------------- */
#define ZS_SINFO_NUM_SCENARIOS 13221   /* double */
#define ZS_SINFO_NUM_STAGES 13222      /* double */
#define ZS_SINFO_NUM_PARAMS 13223      /* double */
#define ZS_SINFO_EXPECTED_OBJ 13224    /* double */
#define ZS_SINFO_DETEQ_ROWS 13225     /* double: the deterministic equivalent's sizes */
#define ZS_SINFO_DETEQ_COLUMNS 13226  /* double */
#define ZS_SINFO_DETEQ_INTEGERS 13227 /* double */
#define ZS_SINFO_DETEQ_NONZEROS 13228 /* double */
/* The measures of the last ZSsolveSP (ZS_ERR_NO_SOLUTION where a solve gave none):
 * WS, each scenario solved alone, weighted by its probability (+-infinity when one is
 * unbounded); EVPI = |expected - WS|; the mean-value program (every random parameter at
 * its mean); EM, the whole program with the stage-0 columns fixed at the mean-value
 * program's solution; EVMU = |EM - expected|. */
/* The status of the last ZSsolveSP, and when it is infeasible or unbounded the 0-based
 * scenario that is so on its own (-1: every scenario alone is feasible and bounded, so the
 * fault lies in their shared decisions). */
#define ZS_SINFO_STATUS 13218
#define ZS_SINFO_FAILED_SCENARIO 13286
#define ZS_SINFO_EVPI 13202
#define ZS_SINFO_EVMU 13287
#define ZS_SINFO_WAIT_AND_SEE 13288
#define ZS_SINFO_MEAN_POLICY 13289
#define ZS_SINFO_MEAN_VALUE 13290
#define ZS_SINFO_NUM_CCP_SETS 13299    /* int32 through ZSgetInfo, double here */
#define ZS_SINFO_CCP_VIOLATION 13311   /* ZSgetStocCCPInfo: > 0 when the set is violated */
#define ZS_SINFO_CCP_MEASURE 11203     /* ZSgetStocCCPInfo: largest row violation */
/* Stochastic settings read by ZSsolveSP: default sample size, seed. */
#define ZS_SPARAM_SAMPLE_SIZE 6601
#define ZS_SPARAM_SEED 6602
/* Correlated parameters are sampled (a stage of them is sampled even when its
 * distributions are all discrete) and their draws reordered to follow the correlations;
 * a parameter of a joint discrete block cannot be correlated. */
ZS_API int32_t ZSsetNumStages(ZSmodel model, int32_t numStages);
/* One stage per column (per constraint) of the loaded model. */
ZS_API int32_t ZSloadVariableStages(ZSmodel model, const int32_t* stages);
ZS_API int32_t ZSloadConstraintStages(ZSmodel model, const int32_t* stages);
/* The random parameters and their stages. */
ZS_API int32_t ZSloadStocParData(ZSmodel model, int32_t nparams, const int32_t* stages);
/* One sample size per stage; 0 or less: not given. */
ZS_API int32_t ZSloadSampleSizes(ZSmodel model, const int32_t* sizes);
/* A parametric distribution (ZS_DIST_*) of one random parameter. */
ZS_API int32_t ZSaddParamDistIndep(ZSmodel model, int32_t param, int32_t type, int32_t nargs,
                                   const double* args);
/* A joint discrete distribution of nparams parameters: noutcomes probabilities and
 * noutcomes * nparams values, outcome by outcome. The last two arrays are reserved and
 * must be null. */
ZS_API int32_t ZSaddDiscreteBlocks(ZSmodel model, int32_t nparams, const int32_t* params,
                                   int32_t noutcomes, const double* probs, const double* values,
                                   const int32_t* reserved1, const double* reserved2);
/* type 0 Pearson, 1 Kendall, 2 Spearman; nterms pairs of parameters and coefficients. */
ZS_API int32_t ZSloadCorrelationMatrix(ZSmodel model, int32_t type, int32_t nterms,
                                       const int32_t* first, const int32_t* second,
                                       const double* coefficient);
ZS_API int32_t ZSgetCorrelationMatrix(ZSmodel model, int32_t* type, int32_t* nterms,
                                      int32_t* first, int32_t* second, double* coefficient);
/* A chance-constrained set: sense 'L' or 'G', the probability with which its rows must
 * all hold, an objective weight, and its 0-based rows. */
ZS_API int32_t ZSaddChanceConstraint(ZSmodel model, char sense, double probability,
                                     double weight, int32_t nrows, const int32_t* rows);
/* Rows of set `set` (0-based); either output may be null. */
ZS_API int32_t ZSgetChanceConstraint(ZSmodel model, int32_t set, int32_t* nrows, int32_t* rows);
ZS_API int32_t ZSgetVariableStages(ZSmodel model, int32_t* stages);
ZS_API int32_t ZSgetConstraintStages(ZSmodel model, int32_t* stages);
/* Stages and distribution of the random parameters: stages[nparams]; nullable. */
ZS_API int32_t ZSgetStocParData(ZSmodel model, int32_t* nparams, int32_t* stages);
/* An information item (ZS_SINFO_*) at an index (unused by the items above: 0). */
ZS_API int32_t ZSgetStocInfo(ZSmodel model, int32_t item, int32_t index, void* result);
ZS_API int32_t ZSgetStocCCPInfo(ZSmodel model, int32_t item, int32_t scenario, int32_t set,
                                double* result);
/* Outcomes of the random parameters in a scenario (values may be null) and its
 * probability. */
ZS_API int32_t ZSgetStocParOutcomes(ZSmodel model, int32_t scenario, double* values,
                                    double* probability);
ZS_API int32_t ZSgetScenarioPrimalSolution(ZSmodel model, int32_t scenario, double* primal,
                                           double* objective);
/* Duals per constraint and reduced costs per column, conditional on the nodes the
 * scenario passes through; ZS_ERR_NO_SOLUTION for an integer program. */
ZS_API int32_t ZSgetScenarioDualSolution(ZSmodel model, int32_t scenario, double* dual);
ZS_API int32_t ZSgetScenarioReducedCost(ZSmodel model, int32_t scenario, double* redcost);
ZS_API int32_t ZSgetScenarioSlacks(ZSmodel model, int32_t scenario, double* slacks);
/* The value of each column at every node of the tree: node count, then per node its stage,
 * parent and probability; primal[node * ncols + j] (nan where the node lacks column j). */
ZS_API int32_t ZSgetNodePrimalSolution(ZSmodel model, int32_t node, double* primal);
ZS_API int32_t ZSsolveSP(ZSmodel model, int32_t* status);
/* New models: the deterministic equivalent (type 1 multistage, 2 single stage: the same
 * construction), and the program of one scenario with probability 1. */
ZS_API ZSmodel ZSgetDeteqModel(ZSmodel model, int32_t type, int32_t* errorcode);
ZS_API ZSmodel ZSgetScenarioModel(ZSmodel model, int32_t scenario, int32_t* errorcode);

#ifdef __cplusplus
}
#endif

#endif /* ZUMRA_H */
