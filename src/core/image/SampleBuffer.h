#pragma once
#include <cstddef>
#include <cstdint>

namespace nebulka {

/// An owned, 64-byte aligned block of sample memory. Allocation failure is
/// reported by a false return, never by an exception.
///
/// Large blocks (a frame of a few megapixels and more) are mapped on their
/// own, 2 MiB aligned with large pages asked for, so that their first write
/// costs a few page faults instead of one per 4 KiB. A freed large block is
/// kept as the one spare block of the process and handed to the next
/// allocation it suits: stepping through frames of one size then touches no
/// new memory at all, and never holds more than the frame just freed.
class SampleBuffer {
public:
    SampleBuffer() = default;
    ~SampleBuffer() { Free(); }
    SampleBuffer(SampleBuffer&& o) noexcept;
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

    /// Blocks of at least this many bytes are mapped and recycled.
    static constexpr std::size_t kLargeBytes = std::size_t(4) << 20;
    /// Returns the spare block to the system (for example when the program
    /// leaves a folder, or to measure a load into fresh memory).
    static void ReleaseSpare();
    /// Bytes held by the spare block (0 when there is none).
    static std::size_t SpareBytes();

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    void* mapping_ = nullptr;   ///< large blocks: the whole mapping data_ lies in
    std::size_t mappedBytes_ = 0;
};

}  // namespace nebulka
