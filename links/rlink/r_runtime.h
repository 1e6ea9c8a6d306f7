// The embedded R of the link library: one per process, started on first use and never
// shut down. Callers hold runtimeLock() around everything that touches R.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace kesmr {

std::mutex& runtimeLock();

// Starts R when it is not running; KESMR_OK, or the code and error text of the failure.
std::int32_t startR(std::string& error);

// Room for R's error text in a job.
inline constexpr std::size_t kErrorRoom = 2048;

// Runs job(data) in R's top level, so that an R error cannot jump past C++ frames; false
// when R signalled one that the job did not catch itself, with its text in error.
bool protectedCall(void (*job)(void*), void* data, std::string& error);

// R's text of the last failed evaluation, on one line, into room (NUL-terminated).
void copyRError(char* room, std::size_t size);

// A syntactic R name that is not a reserved word.
bool isRName(std::string_view name);

// The helpers written in R that shape objects for the transfer, by name: "shape",
// "numbers" and "texts". Only valid while R runs.
void* helper(std::string_view name);

}  // namespace kesmr
