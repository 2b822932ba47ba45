#include "freedmemory.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

std::mutex settingsLock;
int holders = 0;

#if defined(__GLIBC__)
// glibc's documented defaults; setting them turns its own adjustment of the thresholds off,
// which leaves blocks above 128 KB mapped of their own, as before the first large free.
constexpr int DefaultThreshold = 128 * 1024;
#endif

// Hands back to the system the memory freed in every thread's pool of the allocator.
void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

ImportBlocks::ImportBlocks() {
    const std::lock_guard lock(settingsLock);
    if (holders++ > 0)
        return;
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

ImportBlocks::~ImportBlocks() {
    const std::lock_guard lock(settingsLock);
    if (--holders > 0)
        return;
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, DefaultThreshold);
    mallopt(M_TRIM_THRESHOLD, DefaultThreshold);
#endif
    releaseFreedMemory();
}
