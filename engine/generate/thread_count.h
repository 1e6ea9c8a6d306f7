// Thread count of the engine's parallel regions, from the thread option.
#pragma once

#include <cstdint>

#include "engine/core/ksmtype.h"

extern "C" {
// 0: the OpenMP default; -1: OMP_NUM_THREADS clamped to 1..32 (1 when unreadable);
// otherwise the option itself, at least 1; never more than the machine's cores.
std::int32_t GETNUMTHREADS(KSMTYPE* state);
}

// Sets a thread option above the machine's cores, or above what the system lets start, to
// what can run, and says so; the parameter table follows.
void limitThreadOption(KSMTYPE* state);

// Within its life, parallel regions that name no thread count (the solver library's among
// them) take the session's, as the engine's own do: the runtime ends the threads a smaller
// team leaves idle and starts them again for the next larger one, and one thread asked for
// means one. The count before is put back at the end.
class SessionTeam {
public:
    explicit SessionTeam(KSMTYPE* state);
    ~SessionTeam();
    SessionTeam(const SessionTeam&) = delete;
    SessionTeam& operator=(const SessionTeam&) = delete;

private:
    int saved_;
};

// The team for a region of `pieces` pieces of work on a session of `threads` threads: all
// of them or one. A team cut to the pieces would end the runtime's idle workers, which the
// next full team then starts again; a full team's spare threads only meet at its barrier.
inline std::int32_t teamFor(std::int32_t threads, std::int64_t pieces) { return pieces > 1 ? threads : 1; }
