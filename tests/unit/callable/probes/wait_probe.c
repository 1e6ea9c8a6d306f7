/* A calling program that sets no OpenMP wait policy: it links the callable interface only,
   opens and closes an environment, and prints the policy its environment holds then. */
#include <stdio.h>
#include <stdlib.h>

#include "callable/kesmo_callable.h"

int main(void) {
    const char* policy;
    pZSenvKsm env = ZScreateEnvKsm();
    if (env == NULL) return 1;
    ZSdeleteEnvKsm(env);
    policy = getenv("OMP_WAIT_POLICY");
    printf("policy: %s\n", policy != NULL ? policy : "unset");
    return 0;
}
