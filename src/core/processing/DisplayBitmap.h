#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

namespace nebulka {

/// The memory of a picture: anonymous memory of its own, 64-byte aligned.
/// Large blocks are placed in huge pages where the system offers them (all
/// but a tail shorter than one), so the first write does not fault on every
/// 4 KiB page.
class PictureMemory {
public:
    PictureMemory() = default;
    ~PictureMemory() { Release(); }
    PictureMemory(PictureMemory&& o) noexcept { Swap(o); }
    PictureMemory& operator=(PictureMemory&& o) noexcept {
        if (this != &o) {
            Release();
            Swap(o);
        }
        return *this;
    }
    PictureMemory(const PictureMemory&) = delete;
    PictureMemory& operator=(const PictureMemory&) = delete;

    /// A new block of `bytes` (the old one released first); false (and no
    /// block) when it cannot be had. 0 bytes: no block.
    bool Map(std::size_t bytes);
    void Release();
    std::uint8_t* Data() const { return data_; }

private:
    void Swap(PictureMemory& o) noexcept {
        std::swap(data_, o.data_);
        std::swap(mapping_, o.mapping_);
        std::swap(mappedBytes_, o.mappedBytes_);
    }
    std::uint8_t* data_ = nullptr;
    void* mapping_ = nullptr;       // the whole mapped block (data_ lies inside it)
    std::size_t mappedBytes_ = 0;
};

/// A picture of 32-bit pixels in memory order B, G, R, X (X not shown), rows
/// one after another without padding, pixel (x, y) at index y * Width + x.
/// This is QImage::Format_RGB32 on little-endian machines, so a view can wrap
/// Data() without copying. The memory is 64-byte aligned.
class DisplayBitmap {
public:
    DisplayBitmap() = default;
    DisplayBitmap(DisplayBitmap&& o) noexcept;
    DisplayBitmap& operator=(DisplayBitmap&& o) noexcept;
    DisplayBitmap(const DisplayBitmap&) = delete;
    DisplayBitmap& operator=(const DisplayBitmap&) = delete;

    /// Makes the bitmap width x height (contents undefined after a size change;
    /// no allocation when the size stays). False when the memory is not available.
    /// Large bitmaps are placed in huge pages where the system offers them, so
    /// the first write does not fault on every 4 KiB page.
    bool Resize(std::uint32_t width, std::uint32_t height);
    void Clear();

    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    std::uint32_t* Pixels() { return reinterpret_cast<std::uint32_t*>(memory_.Data()); }
    const std::uint32_t* Pixels() const { return reinterpret_cast<const std::uint32_t*>(memory_.Data()); }
    std::uint8_t* Bytes() { return memory_.Data(); }
    const std::uint8_t* Bytes() const { return memory_.Data(); }
    std::size_t BytesPerLine() const { return std::size_t(width_) * 4; }
    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return Pixels()[std::size_t(y) * width_ + x]; }

    /// True when whoever wrote the pixels vouches that B = G = R in every one
    /// (a monochrome image mapped without debayering); reductions then work on
    /// one channel and JPEGs are written grey. Cleared by Resize and Clear.
    bool Grey() const { return grey_; }
    void SetGrey(bool grey) { grey_ = grey; }

private:
    PictureMemory memory_;
    std::uint32_t width_ = 0, height_ = 0;
    bool grey_ = false;
};

/// A grey picture of one byte a pixel: the B (= G = R) bytes of a grey
/// display picture, rows one after another without padding. A picture that is
/// only written to a file takes a quarter of the memory this way.
class GreyBitmap {
public:
    GreyBitmap() = default;
    GreyBitmap(GreyBitmap&& o) noexcept { *this = std::move(o); }
    GreyBitmap& operator=(GreyBitmap&& o) noexcept {
        if (this != &o) {
            memory_ = std::move(o.memory_);
            width_ = std::exchange(o.width_, 0u);
            height_ = std::exchange(o.height_, 0u);
        }
        return *this;
    }
    GreyBitmap(const GreyBitmap&) = delete;
    GreyBitmap& operator=(const GreyBitmap&) = delete;

    /// Makes the picture width x height (contents undefined after a size
    /// change; no allocation when the size stays). False when the memory is
    /// not available.
    bool Resize(std::uint32_t width, std::uint32_t height);
    void Clear();

    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    std::uint8_t* Bytes() { return memory_.Data(); }
    const std::uint8_t* Bytes() const { return memory_.Data(); }
    std::size_t BytesPerLine() const { return width_; }

private:
    PictureMemory memory_;
    std::uint32_t width_ = 0, height_ = 0;
};

}  // namespace nebulka
