#include "image/SampleBuffer.h"

#include <cstdlib>
#include <cstring>

namespace nebulka {

SampleBuffer& SampleBuffer::operator=(SampleBuffer&& o) noexcept {
    if (this != &o) {
        Free();
        data_ = o.data_;
        size_ = o.size_;
        o.data_ = nullptr;
        o.size_ = 0;
    }
    return *this;
}

bool SampleBuffer::Allocate(std::size_t bytes) {
    Free();
    if (bytes == 0) return false;
    const std::size_t rounded = (bytes + 63) / 64 * 64;
    if (rounded < bytes) return false;
    void* p = std::aligned_alloc(64, rounded);
    if (!p) return false;
    data_ = static_cast<std::uint8_t*>(p);
    size_ = bytes;
    return true;
}

bool SampleBuffer::Shrink(std::size_t bytes) {
    if (bytes > size_) return false;
    size_ = bytes;  // the block keeps its capacity; nothing is copied
    return true;
}

void SampleBuffer::Free() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace nebulka
