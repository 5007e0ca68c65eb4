#pragma once
// One contract for the readers of the three source formats: FITS, SER video
// and camera raw.
//
//   auto reader = MakeImageReader(fileName, options);   // by extension; null for other files
//   if (reader && reader->Open(path, progress) == leNone) {
//       ... reader->Header(), Width(), Height(), Kind(), RangeClass(), FrameCount() ...
//       TLoadResult frame;
//       if (reader->ReadFrame(0, frame) == leNone) ... frame.Data holds the samples ...
//   }
//   reader->Close();                                     // also done by the destructor
//
// A reader object belongs to one thread at a time. Readers share no mutable
// state, so two threads may each read the same file through their own reader
// at once (the only process-wide state they touch is SampleBuffer's spare
// block, which is thread-safe).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/image/ImageModel.h"
#include "core/text/jazyk.h"

namespace nebulka {

class TImageReader {
public:
    virtual ~TImageReader() = default;
    TImageReader(const TImageReader&) = delete;
    TImageReader& operator=(const TImageReader&) = delete;

    /// Opens `path` read-only and reads what describes the file (header,
    /// size, kind, frames). Returns the load error code (leNone on success).
    /// `progress` (may be empty) is kept for the frame reads that follow.
    /// A reader that is open is closed first.
    virtual TLoadError Open(const std::string& path, const ProgressCallback& progress) = 0;

    /// Reads frame `index` (0 .. FrameCount() - 1) into `out` (its previous
    /// samples are replaced). Returns the error code, which is also stored in
    /// out.ErrorCode; an index out of range, or a reader that is not open,
    /// gives leCorrupted.
    virtual TLoadError ReadFrame(std::int64_t index, TLoadResult& out) = 0;

    /// Releases the file. The description read by Open stays readable until
    /// the next Open.
    virtual void Close() = 0;

    /// Readers whose frames are the file's bytes as they are (SER video) may
    /// read a frame in parts, on several threads at once: PrepareFrame makes
    /// `out` what ReadFrame(index, out) makes, its block sized (and reused
    /// as ReadFrame reuses it) but not filled; ReadFramePart then fills bytes
    /// [first, first + count) of the frame's samples in out.Data, and may be
    /// called from any thread for disjoint parts. A part starts and ends on
    /// a whole pixel (FramePartUnit() bytes). Others return false (and
    /// leCorrupted): their frames are read whole by ReadFrame.
    virtual bool ReadsFrameParts() const { return false; }
    virtual TLoadError PrepareFrame(std::int64_t /*index*/, TLoadResult& /*out*/) { return leCorrupted; }
    virtual bool ReadFramePart(std::int64_t /*index*/, std::uint64_t /*first*/, std::uint64_t /*count*/,
                               std::uint8_t* /*samples*/) const {
        return false;
    }
    /// Bytes of one pixel of a frame: the unit of the parts.
    virtual std::uint64_t FramePartUnit() const { return 1; }
    /// A hint that frame `index` is wanted next: the system may fetch it from
    /// the disk meanwhile. Does nothing for readers without frames.
    virtual void WillRead(std::int64_t /*index*/) const {}

    /// The header cards after a successful Open (FITS: every card before END,
    /// in file order).
    const std::vector<TFitHeaderLine>& Header() const { return header_; }
    /// Moves the header cards out of the reader.
    std::vector<TFitHeaderLine> TakeHeader() { return std::move(header_); }
    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    /// TDataKind of the samples a frame read gives.
    TDataKind Kind() const { return kind_; }
    /// RangeClassOfKind(Kind()).
    std::int32_t RangeClass() const { return rangeClass_; }
    /// Frames the file holds: 1 for FITS and camera raw; 0 before a successful Open.
    std::int64_t FrameCount() const { return frameCount_; }

protected:
    TImageReader() = default;
    /// Forgets the description (header, size, kind, frames).
    void ResetDescription() {
        header_.clear();
        width_ = height_ = 0;
        kind_ = dkUnknown;
        rangeClass_ = 0;
        frameCount_ = 0;
    }

    std::vector<TFitHeaderLine> header_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    TDataKind kind_ = dkUnknown;
    std::int32_t rangeClass_ = 0;
    std::int64_t frameCount_ = 0;
};

struct TImageReaderOptions {
    bool RawPreview = false;  ///< camera raw: read the embedded preview instead of developing the data
    TLanguage Language = kEnglish;  ///< SER: the language of the header rows' labels
    int FitsHdu = -1;         ///< FITS: the 0-based HDU to read; -1 the first that holds an image
};

/// The reader for a file name by its extension (FITS, SER, camera raw, see
/// image/Extensions.h); null for any other name.
std::unique_ptr<TImageReader> MakeImageReader(const std::string& fileName, const TImageReaderOptions& options = {});

}  // namespace nebulka
