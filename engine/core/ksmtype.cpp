#include "engine/core/ksmtype.h"

char CNFNAME[10] = "KESMO.CNF";
char SOLVERDLLPATH[4097] = {};
