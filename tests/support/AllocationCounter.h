#pragma once

/** Counts heap allocations and releases made by the calling thread while counting is on.

    In ordinary builds the program's global allocation functions are replaced to feed it. Under
    AddressSanitizer or ThreadSanitizer the sanitizer owns the allocator, so the counter watches it
    through the sanitizer's allocation hooks instead; that allocator moves every reallocated block,
    so there a realloc also counts the release of the old block. */
namespace allocationCounter
{
#if ORVENNA_SANITIZED_BUILD
inline constexpr bool reallocReleasesOldBlock = true;
#else
inline constexpr bool reallocReleasesOldBlock = false;
#endif

void start() noexcept;
void stop() noexcept;
long allocations() noexcept;
long releases() noexcept;
} // namespace allocationCounter
