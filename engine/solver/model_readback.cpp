#include "engine/solver/model_readback.h"

// No model is read back from the solver library yet, so there are no blocks to release.
extern "C" void RLSREADBACK(std::int32_t*, KSMTYPE*) {}
