// Small-object pool, grow-only pool and the object allocation roots.
#include "CountingAllocator.h"
#include "KW_Object.h"
#include "KW_Pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Wraps one pool state for a test: the constructor initialises it, and the destructor discards it,
// fails the test if any arena is still counted, then frees the arenas array.
struct PoolState {
    KW_PyObjectState s;
    PoolState() { _PyObject_Init(&s); }
    ~PoolState()
    {
        _PyObject_Discard(&s);
        EXPECT_EQ(s.narenas_currently_allocated, 0u) << "arenas still held: a block leaked";
        free(s.arenas);
    }
};

// Checks that the low four address bits are zero, i.e. the block is 16-byte aligned.
bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

TEST(SmallObjectPool, SizeClassesAndFallback)
{
    PoolState pool;
    KW_PyObjectState* s = &pool.s;
    struct Case {
        size_t size;
        bool pooled;
        size_t blockSize;
    } cases[] = {{0, false, 0}, {1, true, 16}, {16, true, 16}, {17, true, 32}, {1024, true, 1024}, {1025, false, 0}};
    std::vector<void*> blocks;
    for (const Case& c : cases) {
        void* p = _PyObject_Malloc(s, c.size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(_PyObject_IsPoolBlock(s, p), c.pooled) << c.size;
        EXPECT_EQ(_PyObject_BlockSize(s, p), c.blockSize) << c.size;
        EXPECT_TRUE(Aligned16(p));
        blocks.push_back(p);
    }
    // 1 and 16 bytes share class 0: consecutive blocks of one pool.
    EXPECT_EQ(static_cast<char*>(blocks[2]) - static_cast<char*>(blocks[1]), 16);
    // Every non-null free reports 1, whether the block was pooled or from the fallback; freeing
    // null reports 0.
    for (void* p : blocks)
        EXPECT_EQ(_PyObject_Free(s, p), 1);
    EXPECT_EQ(_PyObject_Free(s, nullptr), 0);
}

TEST(SmallObjectPool, ReallocKeepsOrMovesByTheQuarterRule)
{
    PoolState pool;
    KW_PyObjectState* s = &pool.s;
    char* p = static_cast<char*>(_PyObject_Malloc(s, 64));
    for (int i = 0; i < 64; ++i)
        p[i] = static_cast<char>(i);
    // Shrinking a 64-byte block to 60 is under a quarter smaller, so the block stays put; 40 is 24
    // bytes smaller, more than 64/4 = 16, so it moves into the 48-byte class.
    EXPECT_EQ(_PyObject_Realloc(s, p, 60), p);
    char* q = static_cast<char*>(_PyObject_Realloc(s, p, 40));
    ASSERT_NE(q, p);
    EXPECT_EQ(_PyObject_BlockSize(s, q), 48u);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(q[i], static_cast<char>(i));
    // Growing past the small limit leaves the pool with the bytes.
    char* big = static_cast<char*>(_PyObject_Realloc(s, q, 5000));
    EXPECT_FALSE(_PyObject_IsPoolBlock(s, big));
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(big[i], static_cast<char>(i));
    _PyObject_Free(s, big);
}

TEST(SmallObjectPool, ForeignBlocksGoToTheFallback)
{
    PoolState pool;
    KW_PyObjectState* s = &pool.s;
    void* mine = _PyObject_Malloc(s, 32); // an arena exists
    void* foreign = std::malloc(32);
    // A block from std::malloc lies in no arena, so it is not taken for a pool block even though
    // an arena exists.
    EXPECT_FALSE(_PyObject_IsPoolBlock(s, foreign));
    EXPECT_EQ(_PyObject_Free(s, foreign), 1); // freed with free(), ASan would see otherwise
    _PyObject_Free(s, mine);
}

TEST(SmallObjectPool, DiscardingServesFromFallbackAndReleasesArenas)
{
    PoolState pool;
    KW_PyObjectState* s = &pool.s;
    void* before = _PyObject_Malloc(s, 100);
    // Discarding with `before` still live cannot drop its arena yet.
    _PyObject_Discard(&pool.s);
    void* after = _PyObject_Malloc(s, 100);
    // After the discard, new requests are served by the fallback even when they are small.
    EXPECT_FALSE(_PyObject_IsPoolBlock(s, after));
    // The arena holding `before` is still counted until that block is freed.
    EXPECT_EQ(s->narenas_currently_allocated, 1u);
    _PyObject_Free(s, before);
    // Freeing the last pooled block drops the final arena and moves the state to released.
    EXPECT_EQ(s->narenas_currently_allocated, 0u);
    EXPECT_EQ(s->state, KWPOOL_RELEASED);
    _PyObject_Free(s, after);
}

// Blocks spread over several arenas, some freed before the discard and the
// rest after it, in different orders: whichever arena empties last, and
// wherever it sits among the usable ones, the pool ends released.
TEST(SmallObjectPool, DiscardedPoolIsReleasedOnceEveryBlockIsFreed)
{
    enum Order { kAsMade, kReversed, kShuffled };
    struct Case {
        const char* what;
        Order order;
        // 1500 is half of the 3000 blocks made below.
        size_t freedBefore;   // blocks freed (in that order) before the discard
    } cases[] = {
        {"all after, as made", kAsMade, 0},
        {"all after, reversed", kReversed, 0},
        {"all after, shuffled", kShuffled, 0},
        {"half before, as made", kAsMade, 1500},
        {"half before, shuffled", kShuffled, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PoolState pool;
        KW_PyObjectState* s = &pool.s;
        // A fixed seed makes sizes and shuffle order repeat from run to run; the same generator
        // drives both.
        std::mt19937 rng(7);
        std::vector<void*> blocks;
        for (int i = 0; i < 3000; ++i) {
            // Sizes 1 to 1024 all fall in the pooled range, so each block must be a pool block.
            void* p = _PyObject_Malloc(s, 1 + rng() % 1024);
            ASSERT_TRUE(_PyObject_IsPoolBlock(s, p));
            blocks.push_back(p);
        }
        // Asserted so that the free orders below really cross arena boundaries.
        ASSERT_GE(s->narenas_currently_allocated, 3u);
        if (c.order == kReversed)
            std::reverse(blocks.begin(), blocks.end());
        if (c.order == kShuffled)
            std::shuffle(blocks.begin(), blocks.end(), rng);
        size_t i = 0;
        for (; i < c.freedBefore; ++i)
            _PyObject_Free(s, blocks[i]);
        _PyObject_Discard(s);
        for (; i < blocks.size(); ++i) {
            // The state is checked before each free, so it must stay discarding until the very
            // last block goes.
            ASSERT_EQ(s->state, KWPOOL_DISCARDING) << "released with " << blocks.size() - i << " blocks live";
            _PyObject_Free(s, blocks[i]);
        }
        EXPECT_EQ(s->narenas_currently_allocated, 0u);
        EXPECT_EQ(s->state, KWPOOL_RELEASED);
        // Release frees the arenas array and nulls it, so the later free in PoolState receives
        // null.
        EXPECT_EQ(s->arenas, nullptr);
    }
}

// Many blocks of random sizes, each filled with a pattern of its own, freed
// and reallocated in random order: no block may overlap or corrupt another.
TEST(SmallObjectPool, StressWithPatternCheckedBlocks)
{
    PoolState pool;
    KW_PyObjectState* s = &pool.s;
    struct Block {
        unsigned char* p;
        size_t size;
        unsigned char tag;
    };
    auto fill = [](Block& b) { std::memset(b.p, b.tag, b.size); };
    auto check = [](const Block& b) {
        for (size_t i = 0; i < b.size; ++i)
            if (b.p[i] != b.tag)
                return false;
        return true;
    };
    std::mt19937 rng(12345);
    std::vector<Block> live;
    size_t maxArenas = 0;
    for (int round = 0; round < 60000; ++round) {
        // Ops 0–4 allocate (50%), 5–7 free (30%), and 8–9 reallocate (20%); an empty live set
        // always allocates.
        const unsigned op = rng() % 10;
        if (live.empty() || op < 5) {
            // Sizes reach 1100, past the 1024 pooled limit, so fallback blocks mix with pooled
            // ones; the tag is the round number's low byte.
            Block b{nullptr, 1 + rng() % 1100, static_cast<unsigned char>(round)};
            b.p = static_cast<unsigned char*>(_PyObject_Malloc(s, b.size));
            ASSERT_NE(b.p, nullptr);
            ASSERT_TRUE(Aligned16(b.p));
            fill(b);
            live.push_back(b);
        } else if (op < 8) {
            size_t i = rng() % live.size();
            ASSERT_TRUE(check(live[i])) << "block corrupted at round " << round;
            _PyObject_Free(s, live[i].p);
            // Swap-with-last removal keeps the free O(1); order in `live` carries no meaning.
            live[i] = live.back();
            live.pop_back();
        } else {
            Block& b = live[rng() % live.size()];
            ASSERT_TRUE(check(b));
            size_t newSize = 1 + rng() % 1100;
            b.p = static_cast<unsigned char*>(_PyObject_Realloc(s, b.p, newSize));
            ASSERT_NE(b.p, nullptr);
            // Only the smaller of the old and new sizes is guaranteed to survive a realloc.
            const size_t kept = newSize < b.size ? newSize : b.size;
            for (size_t k = 0; k < kept; ++k)
                ASSERT_EQ(b.p[k], b.tag);
            b.size = newSize;
            // A fresh tag is written after each realloc, so a stale overlap with another block's
            // bytes would show up in later checks.
            b.tag = static_cast<unsigned char>(b.tag + 1);
            fill(b);
        }
        if (s->narenas_currently_allocated > maxArenas)
            maxArenas = s->narenas_currently_allocated;
    }
    for (const Block& b : live) {
        ASSERT_TRUE(check(b));
        _PyObject_Free(s, b.p);
    }
    EXPECT_GT(maxArenas, 1u);                         // the test did span arenas
    // The pool may keep one emptied arena rather than returning every one.
    EXPECT_LE(s->narenas_currently_allocated, 1u);    // emptied arenas went back
}

TEST(GrowOnlyPool, BumpsWithinChunksAndAlignsBlocks)
{
    CountingAllocator chunks;
    {
        // Chunks of 64 bytes, taken from the counting allocator.
        CKW_GrowOnlyPool pool(chunks.get(), 64);
        char* a = static_cast<char*>(pool.Alloc(1));
        // A 1-byte request still takes a whole 16-byte slot, so b sits right after a.
        char* b = static_cast<char*>(pool.Alloc(1));
        EXPECT_TRUE(Aligned16(a));
        EXPECT_EQ(b - a, 16); // blocks stay aligned for any scalar type
        EXPECT_EQ(chunks.allocs, 1);
        // 100 bytes exceed the 64-byte chunk size, so they get a dedicated chunk sized to the
        // request.
        char* c = static_cast<char*>(pool.Alloc(100)); // a new chunk of its own size
        EXPECT_TRUE(Aligned16(c));
        EXPECT_EQ(chunks.allocs, 2);
        // The first chunk is still the one being bumped: a (16) + b (16) + d (32) fill it exactly,
        // so d lands 32 bytes after a.
        char* d = static_cast<char*>(pool.Alloc(32)); // still fits the first chunk
        EXPECT_EQ(d - a, 32);
        EXPECT_EQ(chunks.allocs, 2);
        // Usable as an allocator: Alloc serves, Free does nothing.
        _IKW_Allocator* iface = pool;
        void* e = iface->Alloc(iface, 8);
        EXPECT_NE(e, nullptr);
        iface->Free(iface, e);
        EXPECT_EQ(iface->Realloc(iface, e, 16), nullptr);
    }
    // Destroying the pool frees every chunk it took.
    EXPECT_EQ(chunks.frees, chunks.allocs);
    EXPECT_TRUE(chunks.live.empty());
}

TEST(GrowOnlyPool, ChunksReturnToTheAllocatorThatMadeThem)
{
    CountingAllocator first, second;
    {
        CKW_GrowOnlyPool pool(first.get(), 256);
        pool.Alloc(10);
        // Only chunks taken after the switch come from `second`; the first chunk must still be
        // freed through `first`.
        pool.SetAllocator(second.get());
        pool.Alloc(1000);
    }
    // A foreign free would mean a chunk was returned to an allocator that did not make it.
    EXPECT_EQ(first.foreignFrees + second.foreignFrees, 0);
    EXPECT_TRUE(first.live.empty());
    EXPECT_TRUE(second.live.empty());
}

struct Plain : CKW_Object {
    int value = 7;
};
struct Bound : CKW_AllocObject {
    int value = 9;
};

TEST(ObjectAllocation, ObjectsUseTheDefaultManager)
{
    ScopedCountingDefault counting;
    Plain* p = new Plain;
    EXPECT_EQ(p->value, 7);
    Plain* arr = new Plain[3];
    // The array counts as one block, alongside the single object.
    EXPECT_EQ(counting.LiveBlocks(), 2u);
    delete p;
    delete[] arr;
    EXPECT_EQ(counting.LiveBlocks(), 0u);

    counting.sys.failNext = true;
    // The allocation fails, so new yields null instead of throwing, and Plain's constructor never
    // runs.
    Plain* none = new Plain; // null, no constructor run
    EXPECT_EQ(none, nullptr);
}

TEST(ObjectAllocation, AllocObjectsReturnToTheirAllocator)
{
    CountingAllocator alloc;
    Bound* b = new (alloc.get()) Bound;
    EXPECT_EQ(b->GetAllocator(), alloc.get());
    EXPECT_EQ(b->value, 9);
    delete b;
    EXPECT_EQ(alloc.allocs, 1);
    EXPECT_EQ(alloc.frees, 1);
    EXPECT_TRUE(alloc.live.empty());

    ScopedCountingDefault counting;
    // A null allocator falls back to the default manager, while GetAllocator still reports null.
    Bound* d = new (static_cast<_IKW_Allocator*>(nullptr)) Bound;
    EXPECT_EQ(d->GetAllocator(), nullptr);
    EXPECT_EQ(counting.LiveBlocks(), 1u);
    delete d;
    EXPECT_EQ(counting.LiveBlocks(), 0u);

    // With failAfter at 0 the very next allocation fails, so placement new yields null.
    alloc.failAfter = 0;
    EXPECT_EQ(new (alloc.get()) Bound, nullptr);
}

} // namespace
