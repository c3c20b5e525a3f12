#include "KW_PoolClassMap.h"
#include "KW_Pool.h"

#include <stdlib.h>

// Entries hold class + 1 in a byte, so that 0 means "not kept".
static_assert(KWPOOL_SIZE_CLASSES < 255, "a size class and its mark fit in a byte");

namespace kwpool_classmap {
std::atomic<uint8_t*> g_Leaves[1u << kRootBits];
}

void KWPOOL_RecordPoolClass(const void* pool, uint32_t sizeIndex)
{
    using namespace kwpool_classmap;
    const uintptr_t number = reinterpret_cast<uintptr_t>(pool) >> kPoolShift;
    if (number >> (kRootBits + kLeafBits))
        return;
    std::atomic<uint8_t*>& slot = g_Leaves[number >> kLeafBits];
    uint8_t* leaf = slot.load(std::memory_order_acquire);
    if (!leaf) {
        // Pages of the leaf that no pool lies in are never touched.
        // Two pool states, each under its own mutex, may both make it.
        uint8_t* made = static_cast<uint8_t*>(calloc(size_t(1) << kLeafBits, 1));
        if (!made)
            return;
        if (slot.compare_exchange_strong(leaf, made, std::memory_order_acq_rel))
            leaf = made;
        else
            free(made);
    }
    leaf[number & ((uintptr_t(1) << kLeafBits) - 1)] = uint8_t(sizeIndex + 1);
}
