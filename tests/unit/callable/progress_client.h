/* A calling program written in C: its progress callbacks read the engine's incumbent and
 * counts while a script runs, or stop the run. */
#ifndef KESMO_TEST_PROGRESS_CLIENT_H
#define KESMO_TEST_PROGRESS_CLIENT_H

#ifdef __cplusplus
extern "C" {
#endif

#define WATCH_ITEMS 8

/* What the watching callback saw of a knapsack with WATCH_ITEMS binaries X and weights
 * weight[] against capacity. */
typedef struct IncumbentWatch {
    double weight[WATCH_ITEMS];
    double value[WATCH_ITEMS];
    double capacity;
    int calls;
    int before;          /* primal queries answered 5 before the first incumbent */
    int found;           /* queries answered with an incumbent */
    int unexpected;      /* any other answer, or 5 after an incumbent was seen */
    int notIntegral;     /* incumbents with a value other than 0 or 1 */
    int overweight;      /* incumbents that break the capacity */
    int worse;           /* incumbents worth less than one seen before */
    double best;         /* the worth of the latest incumbent */
    int counts[7];       /* the largest value seen of the int information types 0 to 6 */
} IncumbentWatch;

/* Runs the script with the watching callback; the script's status. */
int watchIncumbents(const char* script, IncumbentWatch* watch);

/* Runs the script with a callback that asks to stop at its stopAt-th call. */
typedef struct StopRequest {
    int stopAt;
    int calls;
    int lastError; /* the last error number the error callback received */
} StopRequest;
int stopAfterCalls(const char* script, StopRequest* request);

/* Runs the script counting the answers to a double information type in every callback. */
typedef struct ValueWatch {
    int type;
    int calls;
    int found;   /* answered 0 */
    int missing; /* answered 5 */
    int other;
} ValueWatch;
int watchValue(const char* script, ValueWatch* watch);

#ifdef __cplusplus
}
#endif

#endif
