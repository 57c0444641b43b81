/*
 * Counts heap allocations and releases per thread, only between start and stop, through one of two
 * backends chosen at build time. In ordinary builds the C allocation functions and every global
 * operator new and delete are replaced: each one notes the call and then forwards to glibc's
 * __libc_ entry points. In sanitized builds a pair of hooks is installed with the sanitizer during
 * static initialisation instead. start zeroes both counts, so a start, work, stop sequence
 * followed by allocations() reports that window alone.
 */
#include "support/AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#if ORVENNA_SANITIZED_BUILD
#include <sanitizer/allocator_interface.h>
#endif

namespace
{
// Plain thread-locals with constant initialisation: reading them never allocates.
thread_local bool counting = false;
// The counts are thread-local, so allocations made by other threads never reach the calling
// thread's counts.
thread_local long allocationCount = 0;
thread_local long releaseCount = 0;

void noteAllocation() noexcept
{
    if (counting)
        ++allocationCount;
}

void noteRelease (const void* pointer) noexcept
{
    // Freeing a null pointer is not counted as a release.
    if (counting && pointer != nullptr)
        ++releaseCount;
}
} // namespace

namespace allocationCounter
{
void start() noexcept
{
    allocationCount = 0;
    releaseCount = 0;
    counting = true;
}

void stop() noexcept
{
    // The counts are kept after stop, so they can be read until the next start.
    counting = false;
}
long allocations() noexcept
{
    return allocationCount;
}
long releases() noexcept
{
    return releaseCount;
}
} // namespace allocationCounter

#if ORVENNA_SANITIZED_BUILD

// The sanitizer's allocator serves malloc and operator new alike and calls these for every block.
namespace
{
void onAllocation (const volatile void*, std::size_t)
{
    noteAllocation();
}
void onRelease (const volatile void* pointer)
{
    noteRelease (const_cast<const void*> (pointer));
}

// Runs during static initialisation; the variable exists only to force the call.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease);
} // namespace

#else

extern "C"
{
    // glibc's own allocator entry points, which let the replacements below reach the real
    // allocator without calling themselves again.
    void* __libc_malloc (std::size_t size);
    void* __libc_calloc (std::size_t count, std::size_t size);
    void* __libc_realloc (void* pointer, std::size_t size);
    void* __libc_memalign (std::size_t alignment, std::size_t size);
    void __libc_free (void* pointer);
}

namespace
{
void* allocateOrThrow (std::size_t size)
{
    noteAllocation();
    // A zero-byte request is raised to one byte, so operator new still returns a distinct pointer;
    // when the allocation fails it throws std::bad_alloc.
    if (void* pointer = __libc_malloc (size == 0 ? 1 : size))
        return pointer;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    // memalign takes the alignment first and the size second.
    if (void* pointer = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return pointer;
    throw std::bad_alloc();
}

void release (void* pointer) noexcept
{
    noteRelease (pointer);
    __libc_free (pointer);
}
} // namespace

extern "C"
{
    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size)
    {
        // A realloc counts as one allocation and no release in this backend.
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer)
    {
        // Every free goes through release, so free(nullptr) is not counted either.
        release (pointer);
    }
}

void* operator new (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new[] (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}

// The nothrow forms return null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

// Every delete form ignores size and alignment and frees through __libc_free, which also takes the
// blocks that memalign returned.
void operator delete (void* pointer) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer) noexcept
{
    release (pointer);
}
void operator delete (void* pointer, std::size_t) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, std::size_t) noexcept
{
    release (pointer);
}
void operator delete (void* pointer, std::align_val_t) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, std::align_val_t) noexcept
{
    release (pointer);
}
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept
{
    release (pointer);
}
void operator delete (void* pointer, const std::nothrow_t&) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept
{
    release (pointer);
}

#endif
