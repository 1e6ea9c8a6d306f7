#include "engine/calc/deferred_warnings.h"

#include <cstdint>

#include "engine/messages/error_header.h"

namespace deferredwarn {
namespace {
// Per thread by nature: each worker fills the sink of the expression it is running.
thread_local std::vector<std::string>* current = nullptr;
}  // namespace

Scope::Scope(std::vector<std::string>& sink) : previous_(current) { current = &sink; }

Scope::~Scope() { current = previous_; }

std::vector<std::string>* sink() { return current; }

void deliver(KSMTYPE* state, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        std::int32_t start = 1, count = static_cast<std::int32_t>(text.size()), cancel = 0;
        DOWARN(state, text.c_str(), &start, &count, &cancel);
    }
}

}  // namespace deferredwarn
