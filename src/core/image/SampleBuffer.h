#pragma once
#include <cstddef>
#include <cstdint>

namespace nebulka {

/// An owned, 64-byte aligned block of sample memory. Allocation failure is
/// reported by a false return, never by an exception.
class SampleBuffer {
public:
    SampleBuffer() = default;
    ~SampleBuffer() { Free(); }
    SampleBuffer(SampleBuffer&& o) noexcept : data_(o.data_), size_(o.size_) { o.data_ = nullptr; o.size_ = 0; }
    SampleBuffer& operator=(SampleBuffer&& o) noexcept;
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;

    /// Replaces the block by one of `bytes` bytes (contents undefined).
    bool Allocate(std::size_t bytes);
    /// Shrinks the block to `bytes` (keeps the first bytes).
    bool Shrink(std::size_t bytes);
    void Free();

    std::uint8_t* Data() { return data_; }
    const std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    bool Empty() const { return data_ == nullptr; }
    template <class T> T* As() { return reinterpret_cast<T*>(data_); }
    template <class T> const T* As() const { return reinterpret_cast<const T*>(data_); }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace nebulka
