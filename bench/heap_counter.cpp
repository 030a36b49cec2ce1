#include "bench/heap_counter.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

// The benchmarks run on one thread; the counters need no atomics.
bool g_counting = false;
std::int64_t g_allocations = 0;
std::int64_t g_currentBytes = 0;
std::int64_t g_peakBytes = 0;
std::int64_t g_totalBytes = 0;

void* Allocate(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    if (g_counting) {
        // The usable size, as the release below sees it, keeps the balance exact.
        const auto bytes = static_cast<std::int64_t>(malloc_usable_size(block));
        ++g_allocations;
        g_totalBytes += bytes;
        g_currentBytes += bytes;
        if (g_currentBytes > g_peakBytes)
            g_peakBytes = g_currentBytes;
    }
    return block;
}

void Release(void* block) noexcept
{
    if (block == nullptr)
        return;
    if (g_counting)
        g_currentBytes -= static_cast<std::int64_t>(malloc_usable_size(block));
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }

void HeapCounter::Start()
{
    // Blocks allocated before the start and released during the run would
    // drive the balance below zero; the peak is measured from the start.
    g_allocations = 0;
    g_currentBytes = 0;
    g_peakBytes = 0;
    g_totalBytes = 0;
    g_counting = true;
}

void HeapCounter::Stop(Result* result) { Stop(*result); }

void HeapCounter::Stop(Result& result)
{
    g_counting = false;
    result.num_allocs = g_allocations;
    result.max_bytes_used = g_peakBytes;
    result.total_allocated_bytes = g_totalBytes;
    result.net_heap_growth = g_currentBytes;
}
