#include "engine/generate/scalar_store.h"

// The generator does not keep a scalar-model store or a row-property list yet, so there
// is nothing to release.
extern "C" void RLSSCALARINS(std::int32_t*, KSMTYPE*) {}

extern "C" void FREECONPROP(KSMTYPE*) {}
