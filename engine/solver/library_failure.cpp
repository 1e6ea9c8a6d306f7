#include "engine/solver/library_failure.h"

#include "engine/messages/errmsh.h"
#include "engine/solver/solver_call_layer.h"

void reportLibraryFailure(std::int32_t* pool, KSMTYPE* state, std::int32_t code,
                          std::string_view routine) {
    recordLibraryFailure(state, code, routine);
    std::int32_t number = 191;
    ERRMSH(pool, state, &number);
}
