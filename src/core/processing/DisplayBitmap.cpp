#include "processing/DisplayBitmap.h"

#include <cstdint>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace nebulka {

DisplayBitmap::DisplayBitmap(DisplayBitmap&& o) noexcept
    : data_(o.data_), mapping_(o.mapping_), mappedBytes_(o.mappedBytes_), width_(o.width_), height_(o.height_), grey_(o.grey_) {
    o.grey_ = false;
    o.data_ = nullptr;
    o.mapping_ = nullptr;
    o.mappedBytes_ = 0;
    o.width_ = o.height_ = 0;
}

DisplayBitmap& DisplayBitmap::operator=(DisplayBitmap&& o) noexcept {
    if (this != &o) {
        Clear();
        std::swap(data_, o.data_);
        std::swap(mapping_, o.mapping_);
        std::swap(mappedBytes_, o.mappedBytes_);
        std::swap(width_, o.width_);
        std::swap(height_, o.height_);
        std::swap(grey_, o.grey_);
    }
    return *this;
}

void DisplayBitmap::Clear() {
    if (mapping_) ::munmap(mapping_, mappedBytes_);
    data_ = nullptr;
    mapping_ = nullptr;
    mappedBytes_ = 0;
    width_ = height_ = 0;
    grey_ = false;
}

bool DisplayBitmap::Resize(std::uint32_t width, std::uint32_t height) {
    grey_ = false;
    if (width == width_ && height == height_) return true;
    Clear();
    const std::size_t bytes = std::size_t(width) * height * 4;
    if (bytes == 0) {
        width_ = width;
        height_ = height;
        return true;
    }
    // Anonymous memory, aligned to 2 MiB inside the mapping so that the
    // kernel can back it with huge pages; a small bitmap gets plain pages.
    constexpr std::size_t huge = std::size_t(2) << 20;
    const bool large = bytes >= huge;
    const std::size_t length = large ? (bytes + 2 * huge - 1) / huge * huge : bytes;
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    std::uint8_t* start = static_cast<std::uint8_t*>(p);
    if (large) {
        start = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(p) + huge - 1) / huge * huge);
#ifdef MADV_HUGEPAGE
        ::madvise(start, (bytes + huge - 1) / huge * huge, MADV_HUGEPAGE);
#endif
    }
    mapping_ = p;
    mappedBytes_ = length;
    data_ = start;
    width_ = width;
    height_ = height;
    return true;
}

void GreyBitmap::Clear() {
    data_.reset();
    width_ = height_ = 0;
}

bool GreyBitmap::Resize(std::uint32_t width, std::uint32_t height) {
    if (width == width_ && height == height_) return true;
    Clear();
    const std::size_t bytes = std::size_t(width) * height;
    if (bytes != 0) {
        data_.reset(new (std::nothrow) std::uint8_t[bytes]);
        if (!data_) return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

}  // namespace nebulka
