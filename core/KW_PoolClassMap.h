// The size class of each pool, kept apart from the pool headers.
//
// A thread that frees a block into its own stack needs only the block's size
// class. Reading it from the pool header would pull in a cache line that the
// pool's other users keep writing: the header's counts change under the
// pool's mutex, and the pool's first block shares the header's line. Every
// free of a block that another thread's core last touched would then wait
// for that line. The map is written only when a pool takes up a class, so
// its lines stay shared in every core's cache.
#pragma once

#include <atomic>
#include <cstdint>

// Records that the pool at `pool` (4096-aligned) now serves size class
// `sizeIndex`. Called under the pool's mutex, before any block of the pool
// is handed out for that class, so that whoever frees such a block has seen
// the entry. Without memory for the map the entry is simply not kept.
void KWPOOL_RecordPoolClass(const void* pool, uint32_t sizeIndex);

namespace kwpool_classmap {
// 48-bit addresses: 36 bits of pool number, split into 2^16 leaves of 2^20
// pools (4 GiB of address space each). A leaf is made on first use and kept.
constexpr unsigned kPoolShift = 12;
constexpr unsigned kLeafBits = 20;
constexpr unsigned kRootBits = 48 - kPoolShift - kLeafBits;
extern std::atomic<uint8_t*> g_Leaves[1u << kRootBits];
} // namespace kwpool_classmap

// The class recorded for the pool holding `p`, or -1 where none was kept
// (the caller then reads the pool header).
inline int KWPOOL_RecordedClass(const void* p)
{
    using namespace kwpool_classmap;
    const uintptr_t number = reinterpret_cast<uintptr_t>(p) >> kPoolShift;
    if (number >> (kRootBits + kLeafBits))
        return -1;
    const uint8_t* leaf = g_Leaves[number >> kLeafBits].load(std::memory_order_acquire);
    if (!leaf)
        return -1;
    return int(leaf[number & ((uintptr_t(1) << kLeafBits) - 1)]) - 1;
}
