// Sizing and allocating the engine's memory pool at start-up.
#include <cstdlib>

#include "frontend/app/kesmo_app.h"

namespace {
constexpr std::int64_t kMinPoolBytes = 64000;
constexpr std::int64_t kBisectionStop = 10000;
constexpr std::int64_t kReserveBytes = 512000;

bool heapHas(std::int64_t bytes, void*) {
    void* probe = std::malloc(static_cast<std::size_t>(bytes));
    if (probe == nullptr) return false;
    std::free(probe);
    return true;
}
}  // namespace

std::int64_t SizeMemoryPool(std::int64_t request, bool (*tryAlloc)(std::int64_t, void*),
                            void* context) {
    if (!tryAlloc(kMinPoolBytes, context)) return 0;
    if (request > 0 && tryAlloc(request, context)) return request;
    std::int64_t low = kMinPoolBytes;
    std::int64_t high = request;
    std::int64_t mid = 0;
    bool tried = false;
    while (high - low > kBisectionStop) {
        // Halving each bound before adding keeps the sum from overflowing.
        mid = high / 2 + low / 2;
        tried = true;
        if (tryAlloc(mid, context))
            low = mid;
        else
            high = mid;
    }
    // The loop never ran because the request is at most 74,000 bytes, zero and negative ones
    // included, so mid holds no probed size.
    if (!tried) return 0;
    // The last probe may have failed, but it is then at most 10,000 bytes above low, so taking off
    // the reserve lands below a size that was had. With 1,000,000 requested and 700,000 available,
    // the last probe is 700,187, which gives 188,187 and, cut to a multiple of 8, 188,184.
    std::int64_t size = mid - kReserveBytes;
    if (size < kMinPoolBytes) return 0;
    return size - size % 8;
}

std::int64_t AllocHeap(CKESMOApp*, std::int64_t request, void** pool) {
    *pool = nullptr;
    const std::int64_t size = SizeMemoryPool(request, heapHas, nullptr);
    if (size <= 0) return 0;
    // Zeroed: the engine reads fresh blocks as empty.
    void* block = std::calloc(static_cast<std::size_t>(size), 1);
    if (block == nullptr) return 0;
    *pool = block;
    return size;
}
