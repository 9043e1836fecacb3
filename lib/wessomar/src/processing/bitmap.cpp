#include "processing/bitmap.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

namespace wessomar {

namespace {

std::atomic<long> gLiveBitmaps{0};

// The pixels start at this offset into the block, past the header and
// rounded up so that rows begin on a cache line.
constexpr std::size_t kPixelOffset = (sizeof(WsmBitmapBlock) + 63) / 64 * 64;

void ReleaseThroughBlock(WsmBitmapBlock* block) { ReleaseBitmap(block); }

// The last released block is kept for the next one of the same size: a
// picture rendered again (every step of a slider) then lands in memory that
// is mapped already, instead of a fresh allocation whose pages all fault in
// on the first write. Any other size frees it, and a block of a very large
// picture is not kept at all (it would weigh on the next document's load).
constexpr std::size_t kLargestSpareBytes = std::size_t{64} << 20;

class SpareBlock {
public:
    // The kept block when it has exactly `bytes`, else null (and the kept one freed).
    void* Take(std::size_t bytes) {
        void* other = nullptr;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (memory_ != nullptr && bytes_ == bytes) {
                void* taken = memory_;
                memory_ = nullptr;
                return taken;
            }
            other = memory_;
            memory_ = nullptr;
        }
        std::free(other);
        return nullptr;
    }
    // Keeps the block, freeing the one kept before.
    void Keep(void* memory, std::size_t bytes) {
        if (bytes > kLargestSpareBytes) {
            std::free(memory);
            return;
        }
        void* before = nullptr;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            before = memory_;
            memory_ = memory;
            bytes_ = bytes;
        }
        std::free(before);
    }

private:
    std::mutex mutex_;
    void* memory_ = nullptr;
    std::size_t bytes_ = 0;
};

// Never destroyed: a block released while the process ends still finds it.
SpareBlock& Spare() {
    static SpareBlock* const spare = new SpareBlock;
    return *spare;
}

std::size_t BlockBytes(std::size_t stride, int height) {
    return kPixelOffset + stride * static_cast<std::size_t>(height);
}

}  // namespace

std::size_t BitmapStride(int width, int bitsPerPixel) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel / 8);
    return (rowBytes + 3) / 4 * 4;
}

WsmBitmapBlock* AllocateBitmap(int width, int height, int bitsPerPixel) {
    if (width < 1 || height < 1 || (bitsPerPixel != 8 && bitsPerPixel != 24)) return nullptr;
    const std::size_t stride = BitmapStride(width, bitsPerPixel);
    if (stride > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return nullptr;
    if (static_cast<std::size_t>(height) > (std::numeric_limits<std::size_t>::max() - kPixelOffset) / stride) {
        return nullptr;
    }
    const std::size_t bytes = BlockBytes(stride, height);
    void* memory = Spare().Take(bytes);
    if (memory == nullptr) memory = std::malloc(bytes);
    if (memory == nullptr) return nullptr;

    auto* block = static_cast<WsmBitmapBlock*>(memory);
    std::memset(block, 0, kPixelOffset);
    block->magic = WSM_BITMAP_MAGIC;
    block->headerSize = sizeof(WsmBitmapBlock);
    block->info.bmType = 0;
    block->info.bmWidth = width;
    block->info.bmHeight = height;
    block->info.bmWidthBytes = static_cast<int32_t>(stride);
    block->info.bmPlanes = 1;
    block->info.bmBitsPixel = static_cast<uint16_t>(bitsPerPixel);
    block->info.bmBits = static_cast<std::uint8_t*>(memory) + kPixelOffset;
    block->release = &ReleaseThroughBlock;

    const std::size_t used = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel / 8);
    if (used != stride) {
        auto* row = static_cast<std::uint8_t*>(block->info.bmBits);
        for (int y = 0; y < height; ++y, row += stride) std::memset(row + used, 0, stride - used);
    }
    gLiveBitmaps.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void ReleaseBitmap(WsmBitmapBlock* block) {
    if (block == nullptr || block->magic != WSM_BITMAP_MAGIC) return;
    // Spoil the magic so that a stale handle reads as no library bitmap.
    block->magic = 0;
    block->release = nullptr;
    gLiveBitmaps.fetch_sub(1, std::memory_order_relaxed);
    Spare().Keep(block, BlockBytes(static_cast<std::size_t>(block->info.bmWidthBytes), block->info.bmHeight));
}

long LiveBitmapCount() { return gLiveBitmaps.load(std::memory_order_relaxed); }

}  // namespace wessomar
