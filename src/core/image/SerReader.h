#pragma once
// SER video files: one 178-byte header, then frames of equal size.
//
//   TSERsoubor ser;
//   if (ser.Open(path) > 0) {              // frames the file really holds
//       buffer of ser.FrameSize bytes ...
//       ser.ReadFrame(0, buffer);          // frame 1
//   }
//   ser.Close();
//
// Nothing is sized from the header alone: the frame count is the smaller of
// the header's FrameCount and the whole frames the file holds (a capture cut
// short by a crash or a full disk still opens with the frames it has), frame
// offsets are computed, not stored, and the caller allocates one frame only
// after Open has checked that frame against the file's length.
#include <cstdint>
#include <string>
#include <vector>

#include "core/image/ImageModel.h"
#include "core/image/ImageReader.h"
#include "core/text/jazyk.h"

namespace nebulka {

/// The fields of the 178-byte header as stored (integers little-endian;
/// texts up to their first zero byte).
struct TSerHeader {
    std::string FileId;         ///< 14 bytes at offset 0
    std::int32_t LuId = 0;
    std::int32_t ColorId = 0;   ///< 0 mono, 8..19 colour-filter patterns, 100 RGB, 101 BGR
    std::int32_t LittleEndian = 0;
    std::int32_t ImageWidth = 0;
    std::int32_t ImageHeight = 0;
    std::int32_t PixelDepthPerPlane = 0;  ///< bits per sample, 1..16
    std::int32_t FrameCount = 0;          ///< as the header says (may promise more than the file holds)
    std::string Observer, Instrument, Telescope;  ///< 40 bytes each
    std::int64_t DateTime = 0;
    std::int64_t DateTimeUtc = 0;
};

/// Size of the SER header; frame n starts at kSerHeaderBytes + n x FrameSize.
constexpr std::int64_t kSerHeaderBytes = 178;
/// Largest width and height a SER file may have.
constexpr std::int32_t kSerMaxSide = 65535;

/// Decodes the 178 header bytes. No checks beyond the layout.
TSerHeader ParseSerHeader(const std::uint8_t* bytes);

/// A time stamp of the SER header as shown: when the stored number is a date
/// (ticks of 100 ns since 0001-01-01 00:00:00, as capture programs write
/// them; 0 means none), that date and time to the millisecond (cut), " UTC"
/// after the time of the UTC field, and the number in brackets:
/// "2024-03-05 06:01:00.523 (638452152605230000)"; otherwise the number.
std::string SerTimeStampText(std::int64_t ticks, bool utc);

/// The information list of a SER file in `language` (0 Czech, 1 English):
/// 13 rows, label and value (the header's values, FrameCount as stored; the
/// time stamps as SerTimeStampText shows them).
std::vector<TFitHeaderLine> SerHeaderRows(const TSerHeader& h, TLanguage language);
/// The 13 labels of those rows in `language`.
std::vector<std::string> SerRowLabels(TLanguage language);

/// The SER reader. One object per thread; not copyable.
class TSERsoubor {
public:
    TSERsoubor() = default;
    ~TSERsoubor() { Close(); }
    TSERsoubor(const TSERsoubor&) = delete;
    TSERsoubor& operator=(const TSERsoubor&) = delete;

    /// Opens `path` read-only and checks its header. Returns the number of
    /// usable frames (see the top of this file), 0 on any failure (the reader
    /// is then closed): a file of 178 bytes or less, ColorID outside 0..101,
    /// PixelDepthPerPlane outside 1..16, a width or height of 0 or above
    /// 65535, or no whole frame in the file.
    std::int64_t Open(const std::string& path);
    /// Reads frame `index` (0-based) into `destination`, which holds at least
    /// FrameSize bytes. BGR frames (ColorID 101) come out as R, G, B. False
    /// for an index outside 0..FrameCount-1, a closed reader or a failed
    /// read (the destination may then hold part of the frame).
    bool ReadFrame(std::int64_t index, void* destination);
    /// Reads bytes [first, first + count) of frame `index` to `destination`
    /// (which stands for byte `first`), BGR pixels turned to RGB as ReadFrame
    /// does: `first` and `count` are then whole pixels. Safe on several
    /// threads at once (positioned reads). False as ReadFrame, and for a part
    /// outside the frame.
    bool ReadFramePart(std::int64_t index, std::uint64_t first, std::uint64_t count, void* destination) const;
    /// Asks the system to fetch frame `index` from the disk in the background.
    void WillRead(std::int64_t index) const;
    /// Bytes of one pixel (planes x bytes per sample).
    std::int64_t PixelBytes() const { return PixelCount > 0 ? FrameSize / PixelCount : 1; }
    /// Releases the file; safe when already closed. The header stays readable.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    /// Offset of frame `index` in the file (178 + index x FrameSize).
    std::int64_t FrameOffset(std::int64_t index) const { return kSerHeaderBytes + index * FrameSize; }

    TSerHeader Header;
    std::int64_t PixelCount = 0;   ///< ImageWidth x ImageHeight
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    TDataKind Kind = dkU8FitsShifted;  ///< TDataKind: 0, 1, 3 or 4
    std::int64_t FrameCount = 0;   ///< usable frames; 0 when closed or after a failed open
    std::int64_t FrameSize = 0;    ///< bytes per frame
    std::int64_t FileBytes = 0;    ///< length of the file when it was opened

private:
    int fd_ = -1;
};

/// The SER video reader of the image reader contract (image/ImageReader.h):
/// FrameCount() frames, read by index; the header rows are labelled in the
/// language the options name. ReadFrame reads into the block `out` holds
/// when that has exactly the size of a frame (and frees it otherwise).
class TSerImageReader final : public TImageReader {
public:
    explicit TSerImageReader(TLanguage language = kEnglish) : language_(language) {}
    TLoadError Open(const std::string& path, const ProgressCallback& progress) override;
    TLoadError ReadFrame(std::int64_t index, TLoadResult& out) override;
    void Close() override;
    bool ReadsFrameParts() const override { return true; }
    TLoadError PrepareFrame(std::int64_t index, TLoadResult& out) override;
    bool ReadFramePart(std::int64_t index, std::uint64_t first, std::uint64_t count,
                       std::uint8_t* samples) const override;
    std::uint64_t FramePartUnit() const override { return std::uint64_t(ser_.PixelBytes()); }
    void WillRead(std::int64_t index) const override { ser_.WillRead(index); }

    /// The header as stored (FrameCount as the header says it).
    const TSerHeader& SerHeader() const { return ser_.Header; }

private:
    TSERsoubor ser_;
    TLanguage language_;
};

}  // namespace nebulka
