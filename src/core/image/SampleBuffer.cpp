#include "core/image/SampleBuffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace nebulka {

namespace {

constexpr std::size_t kHuge = std::size_t(2) << 20;

// A whole mapping.
struct Block {
    void* mapping = nullptr;
    std::size_t mappedBytes = 0;
};

// The one spare large block of the process (thumbnail workers load side by
// side, hence the lock).
struct Spare {
    std::mutex lock;
    Block block;
};
Spare& TheSpare() {
    static Spare* spare = new Spare;  // never destroyed: blocks may be freed during exit
    return *spare;
}

// Puts `block` in the spare slot and returns the block that was there.
Block ExchangeSpare(Block block) {
    Spare& spare = TheSpare();
    std::lock_guard<std::mutex> hold(spare.lock);
    return std::exchange(spare.block, block);
}

void Unmap(const Block& b) {
    if (b.mapping) ::munmap(b.mapping, b.mappedBytes);
}

// Usable bytes of a mapping from its 2 MiB aligned start.
std::uint8_t* AlignedStart(void* mapping) {
    return reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(mapping) + kHuge - 1) / kHuge * kHuge);
}
std::size_t Usable(void* mapping, std::size_t mappedBytes) {
    return mappedBytes - std::size_t(AlignedStart(mapping) - static_cast<std::uint8_t*>(mapping));
}

// A block suits a request when it is large enough and not more than twice as
// large (a far larger spare is given back instead of being pinned by a small image).
bool Suits(std::size_t usable, std::size_t bytes) { return usable >= bytes && usable / 2 <= bytes; }

}  // namespace

SampleBuffer::SampleBuffer(SampleBuffer&& o) noexcept
    : data_(o.data_), size_(o.size_), mapping_(o.mapping_), mappedBytes_(o.mappedBytes_) {
    o.data_ = nullptr;
    o.size_ = 0;
    o.mapping_ = nullptr;
    o.mappedBytes_ = 0;
}

SampleBuffer& SampleBuffer::operator=(SampleBuffer&& o) noexcept {
    if (this != &o) {
        Free();
        data_ = o.data_;
        size_ = o.size_;
        mapping_ = o.mapping_;
        mappedBytes_ = o.mappedBytes_;
        o.data_ = nullptr;
        o.size_ = 0;
        o.mapping_ = nullptr;
        o.mappedBytes_ = 0;
    }
    return *this;
}

bool SampleBuffer::Allocate(std::size_t bytes) {
    Free();
    if (bytes == 0) return false;
    const std::size_t rounded = (bytes + 63) / 64 * 64;
    if (rounded < bytes) return false;
    if (bytes < kLargeBytes) {
        void* p = std::aligned_alloc(64, rounded);
        if (!p) return false;
        data_ = static_cast<std::uint8_t*>(p);
        size_ = bytes;
        return true;
    }
    const Block spare = ExchangeSpare({});
    if (spare.mapping && Suits(Usable(spare.mapping, spare.mappedBytes), bytes)) {
        mapping_ = spare.mapping;
        mappedBytes_ = spare.mappedBytes;
    } else {
        Unmap(spare);  // back to the system before a new block
    }
    if (!mapping_) {
        const std::size_t whole = (bytes + kHuge - 1) / kHuge * kHuge;
        if (whole < bytes || whole + kHuge < whole) return false;
        void* p = ::mmap(nullptr, whole + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return false;
#ifdef MADV_HUGEPAGE
        ::madvise(AlignedStart(p), whole, MADV_HUGEPAGE);  // only advice
#endif
        mapping_ = p;
        mappedBytes_ = whole + kHuge;
    }
    data_ = AlignedStart(mapping_);
    size_ = bytes;
    return true;
}

bool SampleBuffer::Shrink(std::size_t bytes) {
    if (bytes > size_) return false;
    size_ = bytes;  // the block keeps its capacity; nothing is copied
    return true;
}

void SampleBuffer::Free() {
    if (mapping_) {
        Unmap(ExchangeSpare({mapping_, mappedBytes_}));  // the older spare goes; the block just freed is kept
    } else {
        std::free(data_);
    }
    data_ = nullptr;
    size_ = 0;
    mapping_ = nullptr;
    mappedBytes_ = 0;
}

void SampleBuffer::ReleaseSpare() { Unmap(ExchangeSpare({})); }

std::size_t SampleBuffer::SpareBytes() {
    Spare& spare = TheSpare();
    std::lock_guard<std::mutex> hold(spare.lock);
    return spare.block.mappedBytes;
}

}  // namespace nebulka
