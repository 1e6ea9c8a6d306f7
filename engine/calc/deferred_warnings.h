// @WARN inside a parallel region: host callbacks may only run on the thread that called
// the engine, so a worker records its warnings and the caller delivers them afterwards.
#pragma once

#include <string>
#include <vector>

#include "engine/core/ksmtype.h"

namespace deferredwarn {

// While a Scope lives, @WARN on this thread appends its text to the sink instead of
// showing it.
class Scope {
public:
    explicit Scope(std::vector<std::string>& sink);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    std::vector<std::string>* previous_;
};

// The sink of the current thread, nullptr when warnings are shown at once.
std::vector<std::string>* sink();

// Shows the recorded warnings in order; call on the thread that called the engine.
void deliver(KSMTYPE* state, const std::vector<std::string>& texts);

}  // namespace deferredwarn
