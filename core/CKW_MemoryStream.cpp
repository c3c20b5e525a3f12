/*
 * Implements a reference-counted, mutex-guarded byte stream held in memory, either as one block
 * (contiguous) or as a list of blocks of m_nGrowSize bytes each. m_Blocks stores the block
 * pointers, and ForEachSpan maps a byte offset to a block index and an offset within that block,
 * for CopyIn and CopyOut to walk. A write first grows storage up to its end through GrowContiguous
 * or GrowSegmented, then zeroes any gap past the current size, then copies. A window set by
 * SetRange shifts the positions and sizes that callers see by m_nRangeOffset.
 */
#include "CKW_MemoryStream.h"

#include <new>
#include <string.h>

namespace {
// Floor for both size hints: a first block or growth step smaller than this is raised to it.
const size_t kMinimumHint = 4096;
}

// Starts empty with one reference; m_Blocks holds pointers, so its element size is a pointer's,
// and kOwnsBlocks is set so blocks made by growth are freed by FreeBlocks.
CKW_MemoryStream::CKW_MemoryStream(bool contiguous, _IKW_Allocator* allocator)
    : m_Blocks(sizeof(uint8_t*), allocator), m_nRefCount(1), m_nTotalSize(0), m_nCurSize(0), m_nCurPos(0),
      m_nGrowSize(kDefaultGrowth), m_dwFlags((contiguous ? kContiguous : 0u) | kOwnsBlocks), m_bUseRange(false),
      m_nRangeOffset(0), m_nRangeSize(0), m_nBlockBytes(0)
{
    KWCRT_Mutex_Initialize(&m_Mutex);
}

// Delegating with contiguous true makes AttachBuffer's contiguous check pass, so the buffer
// becomes the stream's data.
CKW_MemoryStream::CKW_MemoryStream(uint8_t* buffer, size_t size, bool takeOver, _IKW_Allocator* allocator)
    : CKW_MemoryStream(true, allocator)
{
    AttachBuffer(buffer, size, takeOver);
}

CKW_MemoryStream::~CKW_MemoryStream()
{
    // Blocks are freed only when owned; a caller's buffer attached without takeOver is left alone.
    FreeBlocks();
    KW_Mutex_Destroy(&m_Mutex);
}

uint8_t* CKW_MemoryStream::Block(int index) const
{
    // Each element of m_Blocks is one block pointer; this reads the pointer stored at index.
    return *static_cast<uint8_t**>(m_Blocks.GetDataPtr(index));
}

void* CKW_MemoryStream::AllocBlock(size_t size)
{
    _IKW_Allocator* allocator = m_Blocks.GetAllocator();
    // Uses the array's allocator when one was given, else the default allocation function.
    return allocator ? allocator->Alloc(allocator, size) : KWMEM_DefaultAlloc2(size, 1, 0);
}

void CKW_MemoryStream::FreeBlock(void* block)
{
    KWMEM_FreeWith(m_Blocks.GetAllocator(), block);
}

void CKW_MemoryStream::FreeBlocks()
{
    if (m_dwFlags & kOwnsBlocks) {
        for (int i = 0; i < m_Blocks.GetSize(); ++i)
            FreeBlock(Block(i));
    }
    // The pointer list is emptied even when the blocks were not owned, so no stale pointer
    // remains.
    m_Blocks.SetSize(0, -1);
}

void CKW_MemoryStream::Release()
{
    KW_Mutex_Lock(&m_Mutex);
    // Only the decrement is under the mutex; destruction comes after unlocking, since the
    // destructor destroys the mutex itself.
    bool last = --m_nRefCount == 0;
    KW_Mutex_Unlock(&m_Mutex);
    if (!last)
        return;
    // A stream that MakeStream placed in allocator memory is destroyed explicitly and its memory
    // handed back to that allocator; one made without an allocator came from new.
    _IKW_Allocator* allocator = m_Blocks.GetAllocator();
    if (allocator) {
        this->~CKW_MemoryStream();
        allocator->Free(allocator, this);
    } else {
        delete this;
    }
}

IKW_FileStream* CKW_MemoryStream::Retain()
{
    CKW_MutexLocker lock(&m_Mutex);
    ++m_nRefCount;
    return this;
}

int64_t CKW_MemoryStream::GetSize()
{
    CKW_MutexLocker lock(&m_Mutex);
    return static_cast<int64_t>(m_bUseRange ? m_nRangeSize : m_nCurSize);
}

int64_t CKW_MemoryStream::GetPosition()
{
    CKW_MutexLocker lock(&m_Mutex);
    // m_nCurPos is stored as an absolute offset; with a window it is reported relative to the
    // window start.
    return static_cast<int64_t>(m_bUseRange ? m_nCurPos - m_nRangeOffset : m_nCurPos);
}

bool CKW_MemoryStream::IsEOF()
{
    CKW_MutexLocker lock(&m_Mutex);
    return GetPosition() >= GetSize();
}

int64_t CKW_MemoryStream::SetPosition(int64_t position)
{
    CKW_MutexLocker lock(&m_Mutex);
    // Positions from 0 to the size inclusive are valid, so seeking to the end is allowed: with
    // size 10, position 10 is accepted and 11 returns -1.
    if (position < 0 || position > GetSize())
        return -1;
    m_nCurPos = static_cast<uint64_t>(position) + (m_bUseRange ? m_nRangeOffset : 0);
    return position;
}

bool CKW_MemoryStream::SetRange(int64_t offset, int64_t size)
{
    CKW_MutexLocker lock(&m_Mutex);
    // The second test is a subtraction so offset + size cannot overflow: over 100 bytes, offset 60
    // with size 40 passes and size 41 fails.
    if (offset < 0 || size < 0 || static_cast<uint64_t>(offset) > m_nCurSize
        || static_cast<uint64_t>(size) > m_nCurSize - static_cast<uint64_t>(offset))
        return false;
    m_nRangeOffset = static_cast<uint64_t>(offset);
    m_nRangeSize = static_cast<uint64_t>(size);
    m_bUseRange = true;
    // Setting a window moves the position to its start.
    m_nCurPos = m_nRangeOffset;
    return true;
}

void CKW_MemoryStream::ClearRange()
{
    CKW_MutexLocker lock(&m_Mutex);
    // Only the flag is cleared; the absolute position is kept, so reading resumes at the same byte
    // of the whole data.
    m_bUseRange = false;
}

template <typename Visit>
void CKW_MemoryStream::ForEachSpan(uint64_t offset, size_t size, Visit visit) const
{
    // In contiguous mode all data lies in block 0, so the range is one span.
    if (m_dwFlags & kContiguous) {
        visit(Block(0) + offset, size);
        return;
    }
    // Example: grow size 65536 and offset 70000 start in block 1, 4464 bytes in; each span runs to
    // the block's end or the remaining size, whichever is less.
    int index = static_cast<int>(offset / m_nGrowSize);
    uint64_t inBlock = offset % m_nGrowSize;
    while (size > 0) {
        size_t n = static_cast<size_t>(m_nGrowSize - inBlock);
        if (n > size)
            n = size;
        visit(Block(index) + inBlock, n);
        size -= n;
        ++index;
        inBlock = 0;
    }
}

void CKW_MemoryStream::CopyOut(uint64_t offset, uint8_t* out, size_t size) const
{
    ForEachSpan(offset, size, [&out](uint8_t* span, size_t n) {
        memcpy(out, span, n);
        out += n;
    });
}

void CKW_MemoryStream::CopyIn(uint64_t offset, const uint8_t* in, size_t size)
{
    ForEachSpan(offset, size, [&in](uint8_t* span, size_t n) {
        memcpy(span, in, n);
        in += n;
    });
}

void CKW_MemoryStream::ZeroFill(uint64_t from, uint64_t to)
{
    // Clears [from, to) block by block like ForEachSpan; callers pass from below to.
    if (m_dwFlags & kContiguous) {
        memset(Block(0) + from, 0, static_cast<size_t>(to - from));
        return;
    }
    int index = static_cast<int>(from / m_nGrowSize);
    uint64_t inBlock = from % m_nGrowSize;
    uint64_t left = to - from;
    while (left > 0) {
        uint64_t n = m_nGrowSize - inBlock;
        if (n > left)
            n = left;
        memset(Block(index) + inBlock, 0, static_cast<size_t>(n));
        left -= n;
        ++index;
        inBlock = 0;
    }
}

bool CKW_MemoryStream::ReadBlock(void* buffer, int64_t offset, size_t size)
{
    CKW_MutexLocker lock(&m_Mutex);
    // The offset is relative to the window when one is set; the overflow test comes before the
    // window offset is added.
    if (offset < 0 || !buffer || size == 0)
        return false;
    uint64_t at = static_cast<uint64_t>(offset);
    if (m_bUseRange) {
        if (at > UINT64_MAX - m_nRangeOffset)
            return false;
        at += m_nRangeOffset;
    }
    // The whole request must lie within the data: a read that would run past the end is refused,
    // not shortened.
    if (at > m_nCurSize || size > m_nCurSize - at)
        return false;
    // The position moves to the read's end, as a sequential read would leave it.
    m_nCurPos = at + size;
    CopyOut(at, static_cast<uint8_t*>(buffer), size);
    return true;
}

size_t CKW_MemoryStream::ReadBlock(void* buffer, size_t size)
{
    CKW_MutexLocker lock(&m_Mutex);
    if (m_nCurSize <= m_nCurPos || !buffer)
        return 0;
    uint64_t end = m_nCurSize;
    // Reads stop at the data end or the window end, whichever is first: window offset 10, size 20
    // over 100 bytes, position 25 and request 10 give 5 bytes.
    if (m_bUseRange && m_nRangeOffset + m_nRangeSize < end)
        end = m_nRangeOffset + m_nRangeSize;
    if (m_nCurPos >= end)
        return 0;
    if (size > end - m_nCurPos)
        size = static_cast<size_t>(end - m_nCurPos);
    CopyOut(m_nCurPos, static_cast<uint8_t*>(buffer), size);
    m_nCurPos += size;
    return size;
}

bool CKW_MemoryStream::GrowContiguous(uint64_t end)
{
    if (end <= m_nTotalSize)
        return true;
    // Capacity is rounded up to a multiple of the grow size: grow size 65536 and end 70000 give 2
    // steps, 131072 bytes.
    uint64_t steps = end / m_nGrowSize + (end % m_nGrowSize ? 1 : 0);
    if (steps > UINT64_MAX / m_nGrowSize)
        return false;
    uint64_t capacity = steps * m_nGrowSize;
    if (capacity > SIZE_MAX)
        return false;
    _IKW_Allocator* allocator = m_Blocks.GetAllocator();
    // Three cases: no block yet, an owned block that may be reallocated, and a borrowed buffer
    // whose data must be copied into a new owned block.
    if (m_Blocks.GetSize() == 0) {
        void* block = AllocBlock(static_cast<size_t>(capacity));
        if (!block)
            return false;
        if (!m_Blocks.SetSize(1, -1)) {
            FreeBlock(block);
            return false;
        }
        *static_cast<void**>(m_Blocks.GetDataPtr(0)) = block;
        m_dwFlags |= kOwnsBlocks;
    } else if (m_dwFlags & kOwnsBlocks) {
        void* block = allocator ? allocator->Realloc(allocator, Block(0), static_cast<size_t>(capacity))
                                : KWMEM_DefaultRealloc2(Block(0), static_cast<size_t>(capacity), 1, 0);
        if (!block)
            return false; // the old block (and the data) stays
        *static_cast<void**>(m_Blocks.GetDataPtr(0)) = block;
    } else {
        // The caller's buffer is not ours to move or free: copy the data out.
        void* block = AllocBlock(static_cast<size_t>(capacity));
        if (!block)
            return false;
        // Only bytes that hold data are copied, bounded by the borrowed buffer's known size.
        uint64_t keep = m_nCurSize < m_nTotalSize ? m_nCurSize : m_nTotalSize;
        if (keep)
            memcpy(block, Block(0), static_cast<size_t>(keep));
        *static_cast<void**>(m_Blocks.GetDataPtr(0)) = block;
        m_dwFlags |= kOwnsBlocks;
    }
    // Capacity and block bytes now agree, replacing any larger figure a size hint left in
    // m_nBlockBytes.
    m_nTotalSize = capacity;
    m_nBlockBytes = capacity;
    return true;
}

bool CKW_MemoryStream::GrowSegmented(uint64_t end)
{
    if (end <= m_nTotalSize)
        return true;
    // Only missing blocks are added: total 65536, grow size 65536 and end 140000 leave 74464
    // bytes, which round up to 2 more blocks.
    uint64_t more = (end - m_nTotalSize) / m_nGrowSize + ((end - m_nTotalSize) % m_nGrowSize ? 1 : 0);
    int count = m_Blocks.GetSize();
    // Keeps the pointer array within its byte limit, checked so that count + more cannot overflow.
    if (more > static_cast<uint64_t>(CKW_BasicArray::kMaxBytes / sizeof(uint8_t*)) - count)
        return false;
    // Pointer slots are made before any block, so a failed resize leaves the stream as it was.
    if (!m_Blocks.SetSize(count + static_cast<int>(more), -1))
        return false;
    for (uint64_t i = 0; i < more; ++i) {
        void* block = AllocBlock(static_cast<size_t>(m_nGrowSize));
        if (!block) {
            // The write fails as a whole: blocks made for it would only hold
            // memory that no data ever reaches.
            for (uint64_t j = 0; j < i; ++j)
                FreeBlock(Block(count + static_cast<int>(j)));
            m_Blocks.SetSize(count, -1);
            return false;
        }
        *static_cast<void**>(m_Blocks.GetDataPtr(count + static_cast<int>(i))) = block;
    }
    m_nTotalSize += more * m_nGrowSize;
    return true;
}

bool CKW_MemoryStream::WriteBlock(const void* buffer, int64_t offset, size_t size)
{
    CKW_MutexLocker lock(&m_Mutex);
    if (!buffer || size == 0 || offset < 0)
        return false;
    uint64_t at = static_cast<uint64_t>(offset);
    if (m_bUseRange) {
        if (at > UINT64_MAX - m_nRangeOffset)
            return false;
        at += m_nRangeOffset;
    }
    // The end is bounded by kMaxSize, tested as a subtraction so at + size cannot overflow.
    if (at > kMaxSize || size > kMaxSize - at)
        return false;
    uint64_t end = at + size;
    // Storage grows before anything changes, so a failed growth leaves size, position and data
    // untouched.
    bool grown = (m_dwFlags & kContiguous) ? GrowContiguous(end) : GrowSegmented(end);
    if (!grown)
        return false;
    // Bytes between the old end and a write past it are cleared so they read as zero.
    if (at > m_nCurSize)
        ZeroFill(m_nCurSize, at);
    CopyIn(at, static_cast<const uint8_t*>(buffer), size);
    m_nCurPos = end;
    // The size only grows; overwriting inside the data leaves it unchanged.
    if (end > m_nCurSize)
        m_nCurSize = end;
    return true;
}

bool CKW_MemoryStream::WriteBlock(const void* buffer, size_t size)
{
    CKW_MutexLocker lock(&m_Mutex);
    // With a window, GetSize returns the window's size and the offset is shifted by the window
    // start again, so this appends at the window's end rather than the data's.
    return WriteBlock(buffer, GetSize(), size);
}

bool CKW_MemoryStream::Flush()
{
    // Data lives only in memory, so there is nothing to flush.
    return true;
}

bool CKW_MemoryStream::IsContiguous()
{
    CKW_MutexLocker lock(&m_Mutex);
    return (m_dwFlags & kContiguous) != 0;
}

void CKW_MemoryStream::SetSizeHints(size_t firstSize, size_t growthStep)
{
    CKW_MutexLocker lock(&m_Mutex);
    bool contiguous = (m_dwFlags & kContiguous) != 0;
    // Only a contiguous stream without a block gets a first block here; m_nBlockBytes records its
    // real size.
    if (contiguous && m_Blocks.GetSize() == 0) {
        // Capacity stays 0: the first write sizes this block to its needs.
        const size_t bytes = firstSize > kMinimumHint ? firstSize : kMinimumHint;
        void* block = AllocBlock(bytes);
        if (block) {
            if (m_Blocks.SetSize(1, -1)) {
                *static_cast<void**>(m_Blocks.GetDataPtr(0)) = block;
                m_dwFlags |= kOwnsBlocks;
                m_nBlockBytes = bytes;
            } else {
                FreeBlock(block);
            }
        }
    }
    // The step changes only while no segmented block exists, since ForEachSpan divides offsets by
    // it; a hint of 1000 becomes 4096.
    if (contiguous || m_Blocks.GetSize() == 0)
        m_nGrowSize = growthStep > kMinimumHint ? growthStep : kMinimumHint;
}

uint8_t* CKW_MemoryStream::GetBuffer()
{
    CKW_MutexLocker lock(&m_Mutex);
    // Null before the first block exists; in segmented mode this is only the first block.
    return m_Blocks.GetSize() ? Block(0) : nullptr;
}

void CKW_MemoryStream::AttachBuffer(uint8_t* buffer, size_t size, bool takeOver)
{
    CKW_MutexLocker lock(&m_Mutex);
    if (!(m_dwFlags & kContiguous))
        return;
    // Blocks the stream owns have no other owner: dropping them would leak
    // them. The buffer being attached may lie in the stream's block (taken
    // with GetBuffer, perhaps past a header, perhaps before anything was
    // written): that block lives on under the new data. Only its start can
    // be handed back to the allocator, so a buffer inside it cannot be taken
    // over; and data running past the block's end would be read from memory
    // that is not the block's.
    if (m_dwFlags & kOwnsBlocks) {
        bool inBlock = false;
        if (buffer && m_Blocks.GetSize() > 0) {
            const uintptr_t start = reinterpret_cast<uintptr_t>(Block(0));
            const uintptr_t at = reinterpret_cast<uintptr_t>(buffer);
            // Example: a 4096-byte block at 0x1000 holds a buffer at 0x1800, which has 2048 bytes
            // left, so size 2048 fits and 2049 is refused.
            inBlock = at == start || (at > start && at - start < m_nBlockBytes);
            if (inBlock && takeOver && at != start)
                return;
            // A block size of 0 skips the end check.
            if (inBlock && m_nBlockBytes && size > m_nBlockBytes - (at - start))
                return;
        }
        // The block holding the buffer is skipped, since it now backs the new data.
        for (int i = inBlock ? 1 : 0; i < m_Blocks.GetSize(); ++i)
            FreeBlock(Block(i));
    }
    m_Blocks.SetSize(0, -1);
    m_nTotalSize = 0;
    m_nCurSize = 0;
    m_nBlockBytes = 0;
    // A null buffer leaves the stream empty.
    if (buffer && m_Blocks.SetSize(1, -1)) {
        *static_cast<void**>(m_Blocks.GetDataPtr(0)) = buffer;
        m_nTotalSize = size;
        m_nCurSize = size;
        m_nBlockBytes = size;
    }
    m_nCurPos = 0;
    // Flags are replaced, so ownership now follows takeOver alone.
    m_dwFlags = kContiguous | (takeOver ? kOwnsBlocks : 0u);
    m_bUseRange = false;
}

void CKW_MemoryStream::DetachBuffer()
{
    CKW_MutexLocker lock(&m_Mutex);
    if (!(m_dwFlags & kContiguous))
        return;
    // Pointers are dropped without being freed; the caller holds the data.
    m_Blocks.SetSize(0, -1);
    m_nTotalSize = 0;
    m_nCurSize = 0;
    m_nCurPos = 0;
    m_nBlockBytes = 0;
    // kOwnsBlocks is set again, so blocks made by later growth are freed by the stream.
    m_dwFlags = kOwnsBlocks;
    m_bUseRange = false;
}

// ---------------------------------------------------------------------------

namespace {
// Appends the allocator to the constructor arguments; with an allocator the stream is built in its
// memory, which Release hands back, and a failed allocation returns null.
template <typename... Args>
IKW_MemoryStream* MakeStream(_IKW_Allocator* allocator, Args... args)
{
    if (!allocator)
        return new CKW_MemoryStream(args..., nullptr);
    void* p = allocator->Alloc(allocator, sizeof(CKW_MemoryStream));
    return p ? ::new (p) CKW_MemoryStream(args..., allocator) : nullptr;
}
} // namespace

// Makes an empty stream, contiguous or segmented as asked.
IKW_MemoryStream* KW_CreateMemoryStream(bool contiguous, _IKW_Allocator* allocator)
{
    return MakeStream(allocator, contiguous);
}

// Makes a contiguous stream over the caller's buffer, owned by the stream only when takeOver is
// set.
IKW_MemoryStream* KW_CreateMemoryStream(uint8_t* buffer, size_t size, bool takeOver, _IKW_Allocator* allocator)
{
    return MakeStream(allocator, buffer, size, takeOver);
}
