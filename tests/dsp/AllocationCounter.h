#pragma once

/** Counts heap allocations and releases made by the calling thread while counting is on.
    The global allocation functions of this test program are replaced to feed it. */
namespace allocationCounter
{
void start() noexcept;
void stop() noexcept;
long allocations() noexcept;
long releases() noexcept;
} // namespace allocationCounter
