// The library entries whose work lives in this module, under names of their own: the
// library's exported functions of the same purpose pass their calls on to these.
#pragma once

#include "solverlib/include/zumra.h"

namespace zumra::coin {

int32_t findIIS(ZSmodel model, int32_t level);
int32_t getIIS(ZSmodel model, int32_t* nSufRows, int32_t* nNecRows, int32_t* rows,
               int32_t* nSufBounds, int32_t* nNecBounds, int32_t* cols, int32_t* boundTypes);
int32_t findIUS(ZSmodel model, int32_t level);
int32_t getIUS(ZSmodel model, int32_t* nSuf, int32_t* nNec, int32_t* cols);

int32_t readMPSFile(ZSmodel handle, const char* file, int32_t format);
int32_t readLPFile(ZSmodel handle, const char* file);
int32_t writeMPSFile(ZSmodel handle, const char* file, int32_t format);
int32_t writeLPFile(ZSmodel handle, const char* file);
int32_t writeZUMRAFile(ZSmodel handle, const char* file);

}  // namespace zumra::coin
