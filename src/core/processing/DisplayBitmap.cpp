#include "core/processing/DisplayBitmap.h"

#include <cstdint>
#include <utility>

#include <sys/mman.h>

namespace nebulka {

bool PictureMemory::Map(std::size_t bytes) {
    Release();
    if (bytes == 0) return true;
    // Anonymous memory, aligned to 2 MiB inside the mapping so that the
    // kernel can back it with huge pages; a small block, and the tail of a
    // large one that fills no whole huge page, get plain pages (a huge page
    // half used would count whole in the memory of the process).
    constexpr std::size_t huge = std::size_t(2) << 20;
    const bool large = bytes >= huge;
    const std::size_t length = large ? (bytes + 2 * huge - 1) / huge * huge : bytes;
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    std::uint8_t* start = static_cast<std::uint8_t*>(p);
    if (large) {
        start = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(p) + huge - 1) / huge * huge);
#ifdef MADV_HUGEPAGE
        ::madvise(start, bytes / huge * huge, MADV_HUGEPAGE);
#endif
    }
    mapping_ = p;
    mappedBytes_ = length;
    data_ = start;
    return true;
}

void PictureMemory::Release() {
    if (mapping_) ::munmap(mapping_, mappedBytes_);
    data_ = nullptr;
    mapping_ = nullptr;
    mappedBytes_ = 0;
}

DisplayBitmap::DisplayBitmap(DisplayBitmap&& o) noexcept
    : memory_(std::move(o.memory_)), width_(o.width_), height_(o.height_), grey_(o.grey_) {
    o.grey_ = false;
    o.width_ = o.height_ = 0;
}

DisplayBitmap& DisplayBitmap::operator=(DisplayBitmap&& o) noexcept {
    if (this != &o) {
        Clear();
        std::swap(memory_, o.memory_);
        std::swap(width_, o.width_);
        std::swap(height_, o.height_);
        std::swap(grey_, o.grey_);
    }
    return *this;
}

void DisplayBitmap::Clear() {
    memory_.Release();
    width_ = height_ = 0;
    grey_ = false;
}

bool DisplayBitmap::Resize(std::uint32_t width, std::uint32_t height) {
    grey_ = false;
    if (width == width_ && height == height_) return true;
    Clear();
    if (!memory_.Map(std::size_t(width) * height * 4)) return false;
    width_ = width;
    height_ = height;
    return true;
}

void GreyBitmap::Clear() {
    memory_.Release();
    width_ = height_ = 0;
}

bool GreyBitmap::Resize(std::uint32_t width, std::uint32_t height) {
    if (width == width_ && height == height_) return true;
    Clear();
    if (!memory_.Map(std::size_t(width) * height)) return false;
    width_ = width;
    height_ = height;
    return true;
}

}  // namespace nebulka
