/*
 * Keeps the table of files being read as two linked lists in one pair of link arrays, and writes
 * new files by way of a temporary one. A unit moves from the head of the free list to the head of
 * the open list when opened, and back when closed, so a unit leaves one list before it joins the
 * other. ASKFILENAME and ReplacingFile take a name from the command line through the same helper
 * and report failures the same way. On success, ReplacingFile goes from ask, through writing, to
 * commit; its destructor discards whatever was not committed.
 */
#include "engine/core/file_units.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/command_processor.h"
#include "engine/core/output_channels.h"
#include "engine/core/pool.h"
#include "engine/messages/errmsh.h"

namespace {
constexpr std::int32_t kErrOpen = 7;
constexpr std::int32_t kReadMode = 1;
constexpr char kFileNamePrompt[] = "File name?";

bool validUnit(const FileUnitTable&, std::int32_t u) { return u >= 1 && u <= KSM_NUMUNITS; }

// Stored names are compared without their padding; file names on this platform are
// case-sensitive, so a different spelling is a different file.
std::string_view storedName(const FileUnitTable& t, std::int32_t u) {
    std::size_t n = KSM_UNITNAMEKEPT;
    while (n > 0 && t.UNITNAME[u][n - 1] == ' ') --n;
    return {t.UNITNAME[u], n};
}

// Leaves u's own links as they were: pushFree overwrites them, so it has to run after this.
void unlinkOpen(FileUnitTable& t, std::int32_t u) {
    const std::int32_t next = t.UNITNEXT[u], prev = t.UNITPREV[u];
    if (prev != 0) t.UNITNEXT[prev] = next;
    else t.UNITRECENT = next;
    if (next != 0) t.UNITPREV[next] = prev;
}

// Units are reused last in, first out: the one closed last is the next one opened.
void pushFree(FileUnitTable& t, std::int32_t u) {
    t.UNITNEXT[u] = t.UNITFREE;
    t.UNITPREV[u] = 0;
    if (t.UNITFREE != 0) t.UNITPREV[t.UNITFREE] = u;
    t.UNITFREE = u;
}

void closeStream(FileUnitTable& t, std::int32_t u) {
    if (std::FILE* f = inputStream(t.UNITFILE[u])) std::fclose(f);
    t.UNITFILE[u] = 0;
}

// The file name after the command word, asking for it when none follows: as typed and as
// the upper-cased command line has it. False when there is none.
bool askName(KSMTYPE* state, std::string& typed, std::string& upper) {
    CMDSKIPWORD(state, 1);
    // The prompt's length is passed in pairs of characters: 10 characters give 5, and an odd
    // length would lose its last character.
    std::int32_t pairs = static_cast<std::int32_t>(sizeof kFileNamePrompt - 1) / 2;
    PROMPTLINE(state, kFileNamePrompt, &pairs);
    if (state->CMDLEN <= 0) return false;

    // Cursor and length count from 1, both ends included: cursor 6 and length 14 give 9 characters
    // from offset 5. Both spellings are cut at the same columns.
    const std::int32_t from = std::max(state->CMDCURSOR, 1);
    const std::int32_t to = std::min(state->CMDLEN, KSM_TEXTLEN);
    const std::size_t n = to >= from ? static_cast<std::size_t>(to - from + 1) : 0;
    typed.assign(state->CMDLINEORIG + (from - 1), n);
    upper.assign(state->CMDLINE + (from - 1), n);
    // The rest of the line is used up as the name, so nothing of it is left to be read as a
    // command.
    state->CMDLEN = 0;
    return n > 0;
}

void cannotOpen(KSMTYPE* state, const std::string& name) {
    std::memset(state->ERRFILE, ' ', KSM_TEXTLEN);
    state->ERRFILE[KSM_TEXTLEN] = '\0';
    std::memcpy(state->ERRFILE, name.data(), std::min(name.size(), std::size_t{KSM_TEXTLEN}));
    std::int32_t err = kErrOpen;
    ERRMSH(nullptr, state, &err);
}

}  // namespace

ReplacingFile::~ReplacingFile() {
    if (stream_ != nullptr) std::fclose(stream_);
    // temp_ is empty once commit has renamed the file; otherwise the unfinished copy is removed
    // and the target stays as it was.
    if (!temp_.empty()) std::remove(temp_.c_str());
}

bool ReplacingFile::ask(KSMTYPE* state) {
    std::string upper;
    if (!askName(state, target_, upper)) return false;
    // Beside the target, so that the rename stays within one file system.
    std::string pattern = target_ + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        cannotOpen(state, target_);
        return false;
    }
    // The mode a new file gets, or the one the old file had.
    struct stat st {};
    mode_t mode = 0;
    if (::stat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // 0644, where mkstemp alone would leave 0600.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    // Set before fdopen, so that the destructor removes the file even when no stream can be made.
    temp_ = pattern;
    stream_ = ::fdopen(fd, "w");
    if (stream_ == nullptr) {
        ::close(fd);
        cannotOpen(state, target_);
        return false;
    }
    return true;
}

// The target is replaced only after flush and close have both succeeded, since a full disk may
// show up as late as that. False as well when no stream is open, as after an earlier commit.
bool ReplacingFile::commit(KSMTYPE* state) {
    if (stream_ == nullptr) return false;
    const bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed || std::rename(temp_.c_str(), target_.c_str()) != 0) {
        cannotOpen(state, target_);
        return false;
    }
    temp_.clear();
    return true;
}

extern "C" {

void INITUNITS(KSMTYPE* state) {
    FileUnitTable& t = state->FILEUNITS;
    t.UNITFIRST = 1;
    t.UNITCOUNT = KSM_NUMUNITS;
    t.UNITCUR = 0;
    t.UNITDATA = 0;
    for (std::int32_t u = 1; u <= KSM_NUMUNITS; ++u) {
        t.UNITFILE[u] = 0;
        t.UNITNEXT[u] = u < KSM_NUMUNITS ? u + 1 : 0;
        t.UNITPREV[u] = u - 1;
        t.UNITSAVEDLINE[u] = 0;
    }
    t.UNITFREE = 1;
    t.UNITRECENT = 0;
    state->READLINE = 0;
    state->PUSHLEN = 0;
    state->SRCLINE = 1;
}

std::int32_t FINDUNIT(KSMTYPE* state, const char* name) {
    const FileUnitTable& t = state->FILEUNITS;
    const std::string_view wanted(name, strnlen(name, KSM_UNITNAMEKEPT));
    std::int32_t guard = 0;
    // The step count ends the walk even if damaged links form a ring.
    for (std::int32_t u = t.UNITRECENT; validUnit(t, u) && guard < KSM_NUMUNITS;
         u = t.UNITNEXT[u], ++guard)
        if (storedName(t, u) == wanted) return u;
    return 0;
}

std::int32_t OPENUNIT(KSMTYPE* state, const char* name, std::int32_t* len, std::int64_t* file) {
    FileUnitTable& t = state->FILEUNITS;
    if (!validUnit(t, t.UNITFREE)) {
        *file = 0;
        return 1;
    }
    const std::int32_t u = t.UNITFREE;
    t.UNITFREE = t.UNITNEXT[u];
    if (t.UNITFREE != 0) t.UNITPREV[t.UNITFREE] = 0;
    t.UNITNEXT[u] = t.UNITRECENT;
    t.UNITPREV[u] = 0;
    if (t.UNITRECENT != 0) t.UNITPREV[t.UNITRECENT] = u;
    t.UNITRECENT = u;
    t.UNITCUR = u;

    // The name ends at its terminator, at *len or at 256 characters, whichever comes first.
    const std::size_t n = strnlen(name, static_cast<std::size_t>(
                                            std::clamp(*len, 0, KSM_UNITNAMEKEPT)));
    std::memset(t.UNITNAME[u], ' ', KSM_UNITNAMELEN);
    std::memcpy(t.UNITNAME[u], name, n);
    t.UNITFILE[u] = *file;
    t.UNITLINELEN[u] = 0;
    t.UNITLINEPOS[u] = 1;
    t.UNITSAVEDLINE[u] = 0;
    return 0;
}

void CLOSEUNIT(KSMTYPE* state, std::int32_t* unit) {
    FileUnitTable& t = state->FILEUNITS;
    const std::int32_t u = *unit;
    if (!validUnit(t, u) || t.UNITFILE[u] == 0) return;
    closeStream(t, u);
    if (t.UNITCUR == u) t.UNITCUR = 0;
    RLSBLK(state, &t.UNITSAVEDLINE[u]);
    unlinkOpen(t, u);
    if (t.UNITDATA == u) t.UNITDATA = 0;
    pushFree(t, u);
}

void CLOSEUNITS(KSMTYPE* state, std::int32_t* u0) {
    FileUnitTable& t = state->FILEUNITS;
    t.UNITDATA = 0;
    // Closes newest first until *u0 heads the open list; 0 closes every open unit.
    while (t.UNITRECENT != *u0 && validUnit(t, t.UNITRECENT)) {
        const std::int32_t u = t.UNITRECENT;
        RLSBLK(state, &t.UNITSAVEDLINE[u]);
        closeStream(t, u);
        unlinkOpen(t, u);
        pushFree(t, u);
    }
    t.UNITCUR = *u0;
}

void ASKFILENAME(KSMTYPE* state, std::int64_t* handle, std::int32_t* mode) {
    *handle = 0;
    std::string typed, upper;
    if (!askName(state, typed, upper)) return;
    const bool reading = *mode == kReadMode;
    // A device, pipe or folder read as a file never ends or never opens: files only.
    auto open = [&](const std::string& name) -> std::FILE* {
        struct stat st {};
        if (reading && ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return nullptr;
        return openTextStream(name.c_str(), reading ? "rt" : "wt");
    };
    // The name as typed wins; the upper-cased one is tried only when that fails, and an error
    // shows the typed one.
    std::FILE* f = open(typed);
    if (f == nullptr) f = open(upper);
    if (f == nullptr) {
        cannotOpen(state, typed);
        return;
    }
    *handle = streamInput(f);
}

}  // extern "C"
