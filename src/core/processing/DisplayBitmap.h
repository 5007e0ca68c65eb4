#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace nebulka {

/// A picture of 32-bit pixels in memory order B, G, R, X (X not shown), rows
/// one after another without padding, pixel (x, y) at index y * Width + x.
/// This is QImage::Format_RGB32 on little-endian machines, so a view can wrap
/// Data() without copying. The memory is 64-byte aligned.
class DisplayBitmap {
public:
    DisplayBitmap() = default;
    ~DisplayBitmap() { Clear(); }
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
    std::uint32_t* Pixels() { return reinterpret_cast<std::uint32_t*>(data_); }
    const std::uint32_t* Pixels() const { return reinterpret_cast<const std::uint32_t*>(data_); }
    std::uint8_t* Bytes() { return data_; }
    const std::uint8_t* Bytes() const { return data_; }
    std::size_t BytesPerLine() const { return std::size_t(width_) * 4; }
    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return Pixels()[std::size_t(y) * width_ + x]; }

    /// True when whoever wrote the pixels vouches that B = G = R in every one
    /// (a monochrome image mapped without debayering); reductions then work on
    /// one channel and JPEGs are written grey. Cleared by Resize and Clear.
    bool Grey() const { return grey_; }
    void SetGrey(bool grey) { grey_ = grey; }

private:
    std::uint8_t* data_ = nullptr;
    void* mapping_ = nullptr;       // the whole mapped block (data_ lies inside it)
    std::size_t mappedBytes_ = 0;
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
            data_ = std::move(o.data_);
            width_ = std::exchange(o.width_, 0u);
            height_ = std::exchange(o.height_, 0u);
        }
        return *this;
    }

    /// Makes the picture width x height (contents undefined after a size
    /// change; no allocation when the size stays). False when the memory is
    /// not available.
    bool Resize(std::uint32_t width, std::uint32_t height);
    void Clear();

    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    std::uint8_t* Bytes() { return data_.get(); }
    const std::uint8_t* Bytes() const { return data_.get(); }
    std::size_t BytesPerLine() const { return width_; }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::uint32_t width_ = 0, height_ = 0;
};

}  // namespace nebulka
