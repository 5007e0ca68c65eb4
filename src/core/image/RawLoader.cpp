/*
 * Adapts LoadRawFile to the TImageReader contract as a reader of one frame. Open decodes the whole
 * file at once and keeps the result, the EXIF block, its rows as header, and the size and kind.
 * ReadFrame(0) then moves that result out. Asking again decodes the file anew and compares it with
 * what Open recorded. Close drops the kept result and the path, so ReadFrame after Close fails.
 */
#include "core/image/RawLoader.h"

#include "core/image/Exif.h"
#include "core/image/LibRawBinding.h"
#include "core/image/RawFile.h"

namespace nebulka {

bool LibRawAvailable() { return LibRawLoaded(); }

TLoadError TRawImageReader::Open(const std::string& path, const ProgressCallback& progress) {
    Close();
    ResetDescription();
    exif_ = TExifInfo{};
    TRawLoadOptions options;
    options.Preview = preview_;
    options.Progress = progress;
    decoded_ = LoadRawFile(path, options, &exif_);
    if (decoded_.ErrorCode != leNone) {
        exif_ = TExifInfo{};
        return static_cast<TLoadError>(decoded_.ErrorCode);
    }
    path_ = path;
    header_ = ExifRows(exif_);
    width_ = decoded_.Width;
    height_ = decoded_.Height;
    kind_ = decoded_.Kind;
    rangeClass_ = decoded_.RangeClass;
    frameCount_ = 1;
    return leNone;
}

TLoadError TRawImageReader::ReadFrame(std::int64_t index, TLoadResult& out) {
    out = TLoadResult{};
    // Any index but 0, or no successful Open, is leCorrupted.
    if (index != 0 || path_.empty()) return leCorrupted;
    if (decoded_.ErrorCode == leNone && !decoded_.Data.Empty()) {
        // The frame Open decoded is handed over, not copied.
        out = std::move(decoded_);
        decoded_ = TLoadResult{};
    } else {
        // Asked for again: decoded again.
        TRawLoadOptions options;
        options.Preview = preview_;
        // The fresh decode reports no progress and reads no EXIF.
        out = LoadRawFile(path_, options, nullptr);
        if (out.ErrorCode == leNone && (out.Width != width_ || out.Height != height_ || out.Kind != kind_)) {
            out = TLoadResult{};  // the file changed since Open
        }
    }
    return static_cast<TLoadError>(out.ErrorCode);
}

void TRawImageReader::Close() {
    decoded_ = TLoadResult{};
    path_.clear();
}

}  // namespace nebulka
