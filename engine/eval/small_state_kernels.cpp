/*
 * Small helpers that read and update the state block directly. The free list is threaded through
 * the caller's links array, with its head in the state, so FREEPOP and FREEPUSH must be given the
 * same array. The other routines are independent of each other and report by return value or
 * through the caller's buffer.
 */
#include "engine/eval/small_state_kernels.h"

#include <cstring>

#include "engine/core/host.h"
#include "engine/core/pool.h"
#include "engine/messages/message_format.h"

namespace {

// The free-list head is the int32 at the start of solve-information slot 6.
constexpr int kFreeHeadSlot = 6;

std::int32_t freeHead(const KSMTYPE* state) {
    std::int32_t head = 0;
    std::memcpy(&head, &state->SOLVEINFO[kFreeHeadSlot], sizeof head);
    return head;
}

void setFreeHead(KSMTYPE* state, std::int32_t head) {
    std::memcpy(&state->SOLVEINFO[kFreeHeadSlot], &head, sizeof head);
}

// i is not compared with the block's size, so the caller must pass an index the block covers.
bool marked(std::int32_t* pool, const KSMTYPE* state, std::int32_t count, std::int32_t block,
            std::int32_t i) {
    if (count <= 0 || block <= 0 || i < 1) return false;
    return blockPtr<unsigned char>(pool, state, block)[i - 1] == 1;
}

}  // namespace

extern "C" {

void FREEPOP(KSMTYPE* state, std::int32_t* out, std::int32_t* links) {
    const std::int32_t head = freeHead(state);
    *out = head;
    if (head >= 1) {
        // With head 3 and links[2] = 5, slot 3 is handed out and 5 becomes the head.
        setFreeHead(state, links[head - 1]);
        links[head - 1] = 0;
    }
}

// The slot must not be in the list already, or the links would form a cycle.
void FREEPUSH(KSMTYPE* state, std::int32_t* i, std::int32_t* links) {
    links[*i - 1] = freeHead(state);
    setFreeHead(state, *i);
}

void PADNUMNAME(KSMTYPE* state, const char* prefix, std::int32_t* prefixLen,
                std::int32_t* width, std::int32_t* q, char* name) {
    std::int32_t n = 0;
    while (n < *prefixLen && prefix[n] != '\0') {
        name[n] = prefix[n];
        ++n;
    }
    char digits[24];
    std::int32_t count = 0;
    double value = *q;
    NUMTEXT(state, &value, digits, &count);
    // Prefix "R", width 5 and q = 42 give two zeros: R0042. A width too small adds none and the
    // name grows longer, so the buffer must allow for that.
    for (std::int32_t zeros = *width - n - count; zeros > 0; --zeros) name[n++] = '0';
    // The digits stand at the right end of the 24-character buffer.
    std::memcpy(name + n, digits + (24 - count), static_cast<std::size_t>(count));
    name[n + count] = '\0';
}

std::int32_t EVALINTERRUPT(void* /*spare1*/, void* /*spare2*/, KSMTYPE* state) {
    WINDOZ();
    if (state->INTERRUPTSTATUS % 2 != 0) return -1;
    if (USERINTERRUPT() >= 1) {
        // Recording the stop makes later calls return -1 without asking again.
        state->INTERRUPTSTATUS = 1;
        return -1;
    }
    return 0;
}

std::int32_t KEEPVARTEST(std::int32_t* pool, KSMTYPE* state, std::int32_t* i) {
    // Any one mark keeps the variable: a POSD element stays in the model also when the
    // model has ALLDIFF groups that it is not part of.
    const bool keep = marked(pool, state, state->KEEPVARCOUNT, state->KEEPVARMARK, *i) ||
                      marked(pool, state, state->POSDCOUNT, state->POSDMARK, *i) ||
                      marked(pool, state, state->ALLDIFFCOUNT, state->ALLDIFFMARK, *i);
    return keep ? -1 : 0;
}

std::int32_t ROWORDERPOS(std::int32_t* pool, KSMTYPE* state, std::int32_t* r) {
    const std::int32_t row = *r;
    if (row < 1 || row > state->LASTGENROW || state->ROWPOS <= 0) return -1;
    const std::int32_t a = blockPtr<std::int32_t>(pool, state, state->ROWPOS)[row - 1];
    if (a <= state->GENBASE) return -1;
    // With GENBASE 10 and a = 13 the position is 3, or 4 when OBJROW is 0.
    return a - state->GENBASE + (state->OBJROW == 0 ? 1 : 0);
}

}  // extern "C"
