/* The callable interface of KESMO: create an environment, register memory for the
 * model's @POINTER statements, open a log, set progress and error callbacks, execute
 * command scripts and delete the environment. Usable from C and C++.
 *
 * Every function returns an int status unless said otherwise:
 *   0 success, 1 failure (no memory, or the engine session could not run),
 *   2 the log file could not be opened, 3 a required argument is null,
 *   4 information type out of range, 5 value not available,
 *   8 the name given to the primal query is not a variable of the model.
 * An environment is used from one thread at a time; the engine and every callback run
 * on the thread that called ZSexecuteScriptKsm. */
#ifndef KESMO_CALLABLE_H
#define KESMO_CALLABLE_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZSenvKsm ZSenvKsm;
typedef ZSenvKsm* pZSenvKsm;

/* Called while the engine works; a non-zero result asks the engine to stop. The second
 * argument is always 0. */
typedef int (*ProgressCallback)(pZSenvKsm env, int reserved, void* userData);
/* Called once per engine error message; the text's lines end in CR LF. */
typedef void (*ErrorCallback)(pZSenvKsm env, void* userData, int errorNumber,
                                   const char* text);

/* Callback information types of ZSgetCallbackInfoKsm: 0 to 8 are ints, 9 to 12 doubles. */
enum {
    ZS_KSM_INFO_VARIABLES = 0,
    ZS_KSM_INFO_INTEGER_VARIABLES = 1,
    ZS_KSM_INFO_NONLINEAR_VARIABLES = 2,
    ZS_KSM_INFO_CONSTRAINTS = 3,
    ZS_KSM_INFO_NONLINEAR_CONSTRAINTS = 4,
    ZS_KSM_INFO_NONZEROS = 5,
    ZS_KSM_INFO_NONLINEAR_NONZEROS = 6,
    ZS_KSM_INFO_ITERATIONS = 7,
    ZS_KSM_INFO_STEPS = 8,
    ZS_KSM_INFO_INFEASIBILITY = 9,
    ZS_KSM_INFO_OBJECTIVE = 10,
    ZS_KSM_INFO_OBJECTIVE_BOUND = 11,
    ZS_KSM_INFO_BEST_OBJECTIVE = 12
};

/* A new environment, or null when there is no memory for it. */
pZSenvKsm ZScreateEnvKsm(void);
/* Closes an open log, deletes the solver environment and frees everything. */
int ZSdeleteEnvKsm(pZSenvKsm env);

/* All engine output goes to the file (created or emptied) until it is closed. Opening
 * first closes a log that is open; a null path then returns 3. */
int ZSopenLogFileKsm(pZSenvKsm env, const char* path);
int ZScloseLogFileKsm(pZSenvKsm env);

/* A null callback turns the reporting off. */
int ZSsetCallbackSolverKsm(pZSenvKsm env, ProgressCallback callback, void* userData);
int ZSsetCallbackErrorKsm(pZSenvKsm env, ErrorCallback callback, void* userData);

/* Writes an int (types 0 to 8) or a double (types 9 to 12) to *out. */
int ZSgetCallbackInfoKsm(pZSenvKsm env, int type, void* out);
/* The latest integer incumbent's values of a variable during a solve: one double for a
 * scalar, one per member for an attribute. */
int ZSgetCallbackVarPrimalKsm(pZSenvKsm env, const char* name, double* values);

/* Registers caller memory as the next pointer number (from 1), written to *count. */
int ZSsetPointerKsm(pZSenvKsm env, void* address, int* count);
int ZSclearPointersKsm(pZSenvKsm env);

/* Runs the NUL-terminated script (lines separated by CR and/or LF) as one engine
 * session. 0 when the session ran, whatever errors the script met. */
int ZSexecuteScriptKsm(pZSenvKsm env, const char* script);

/* Whether the sessions of this environment take the start-up command file AUTOKM.DAT
 * from the working folder (on by default). */
int ZSsetAutoTakeKsm(pZSenvKsm env, int enabled);

/* One-call runners. */
typedef struct ScriptRequest {
    const char* script;   /* the command script */
    const char* logPath;  /* file for all output, or null */
    long long reserved;   /* not read */
    void** pointers;      /* @POINTER memory, ended by a null address; may be null */
} ScriptRequest;

/* level 1: the script alone; 2 and 3: also the log path; 4: also the pointers.
 * *status: 0 ran, 1 null script or bad level, 2 no environment, an address could not be
 * registered or the run failed, 3 the log file could not be opened. */
void KMCSCRIPT(ScriptRequest* request, int* level, int* status);
/* Registers base + (offsets[i] - 1) * 8 for i < *count unless offsets[0] is 0.
 * *status: 0 ran, 1 null script or bad offsets, 2 any other failure. */
void KMVBSCRIPT(const char* script, const char* logPath, int* count, void* base, int* offsets,
                int* status);

#ifdef __cplusplus
}
#endif

#endif
