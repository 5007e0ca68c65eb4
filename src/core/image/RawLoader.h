#pragma once
#include <string>

#include "core/image/ImageModel.h"
#include "core/image/ImageReader.h"

namespace nebulka {

/// True when the LibRaw library was found with every entry point the program calls.
bool LibRawAvailable();

/// The camera raw reader of the image reader contract (image/ImageReader.h):
/// one frame, the developed data or, when `preview` is set at construction,
/// the embedded preview (see LoadRawFile in image/RawFile.h). Open decodes
/// the file; its header cards are the rows of the preview's EXIF block.
/// Error 2 when LibRaw is not available.
class TRawImageReader final : public TImageReader {
public:
    explicit TRawImageReader(bool preview) : preview_(preview) {}

    TLoadError Open(const std::string& path, const ProgressCallback& progress) override;
    TLoadError ReadFrame(std::int64_t index, TLoadResult& out) override;
    void Close() override;

    bool Preview() const { return preview_; }
    /// The EXIF block read by the last Open (empty when the file has none).
    const TExifInfo& Exif() const { return exif_; }
    TExifInfo TakeExif() { return std::move(exif_); }

private:
    bool preview_ = false;
    std::string path_;    // the file open ("" when closed)
    TLoadResult decoded_;  // the frame decoded by Open, until it is read
    TExifInfo exif_;
};

}  // namespace nebulka
