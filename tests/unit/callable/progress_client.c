/* Compiled as C: the callable interface as a C program includes and calls it. */
#include "progress_client.h"

#include <math.h>

#include "callable/kesmo_callable.h"

/* Runs scripts with C callbacks that record what they see in a struct owned by the caller. Each
   runner creates an environment, installs its callback with that struct as the user data before
   executing the script, and deletes the environment afterwards. It returns -1 when there is no
   environment, otherwise the script's status. The counters are only ever added to, so the caller
   must zero the struct first. */
static int watching(pZSenvKsm env, int reserved, void* userData) {
    IncumbentWatch* w = (IncumbentWatch*)userData;
    double x[WATCH_ITEMS];
    int k, status;
    (void)reserved;
    ++w->calls;
    /* Types 0 to 6 are the ones read into an int. Keeping the maximum means that a call made
       before the model is loaded can't wipe out a count. */
    for (k = 0; k < 7; ++k) {
        int v = 0;
        if (ZSgetCallbackInfoKsm(env, k, &v) == 0 && v > w->counts[k]) w->counts[k] = v;
    }
    /* No array size is passed, so X in the script may have at most WATCH_ITEMS elements. */
    status = ZSgetCallbackVarPrimalKsm(env, "X", x);
    /* Callbacks also come before the model is generated, when X is not known yet (8). */
    if (status == 8 && w->found == 0) status = 5;
    if (status == 5) {
        if (w->found > 0) ++w->unexpected;
        else ++w->before;
    } else if (status == 0) {
        double weight = 0, worth = 0;
        ++w->found;
        for (k = 0; k < WATCH_ITEMS; ++k) {
            if (fabs(x[k]) > 1e-6 && fabs(x[k] - 1) > 1e-6) ++w->notIntegral;
            weight += w->weight[k] * x[k];
            worth += w->value[k] * x[k];
        }
        if (weight > w->capacity + 1e-6) ++w->overweight;
        /* This assumes a maximum. best is overwritten even by a worse incumbent, so each one is
           compared with its direct predecessor; the first has none. */
        if (w->found > 1 && worth < w->best - 1e-6) ++w->worse;
        w->best = worth;
    } else {
        ++w->unexpected;
    }
    return 0;
}

int watchIncumbents(const char* script, IncumbentWatch* watch) {
    pZSenvKsm env = ZScreateEnvKsm();
    int status;
    if (env == 0) return -1;
    ZSsetCallbackSolverKsm(env, watching, watch);
    status = ZSexecuteScriptKsm(env, script);
    ZSdeleteEnvKsm(env);
    return status;
}

static int stopping(pZSenvKsm env, int reserved, void* userData) {
    StopRequest* r = (StopRequest*)userData;
    (void)env;
    (void)reserved;
    ++r->calls;
    /* From the stopAt-th call on, every call asks to stop, so calls - stopAt tells how many more
       came after the first request. */
    return r->calls >= r->stopAt ? 1 : 0;
}

static void recordError(pZSenvKsm env, void* userData, int errorNumber, const char* text) {
    (void)env;
    (void)text;
    ((StopRequest*)userData)->lastError = errorNumber;
}

static int valueWatching(pZSenvKsm env, int reserved, void* userData) {
    ValueWatch* w = (ValueWatch*)userData;
    double value = 0;
    int status;
    (void)reserved;
    ++w->calls;
    /* The result goes into a double, so type must name a double-valued information type. */
    status = ZSgetCallbackInfoKsm(env, w->type, &value);
    if (status == 0) ++w->found;
    else if (status == 5) ++w->missing;
    else ++w->other;
    return 0;
}

int watchValue(const char* script, ValueWatch* watch) {
    pZSenvKsm env = ZScreateEnvKsm();
    int status;
    if (env == 0) return -1;
    ZSsetCallbackSolverKsm(env, valueWatching, watch);
    status = ZSexecuteScriptKsm(env, script);
    ZSdeleteEnvKsm(env);
    return status;
}

int stopAfterCalls(const char* script, StopRequest* request) {
    pZSenvKsm env = ZScreateEnvKsm();
    int status;
    if (env == 0) return -1;
    ZSsetCallbackSolverKsm(env, stopping, request);
    ZSsetCallbackErrorKsm(env, recordError, request);
    status = ZSexecuteScriptKsm(env, script);
    ZSdeleteEnvKsm(env);
    return status;
}
