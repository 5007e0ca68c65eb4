#pragma once
#include <string>

#include "image/ImageModel.h"
#include "image/ImageReader.h"

namespace nebulka {

/// True when the LibRaw library can be opened at run time.
bool LibRawAvailable();

/// The camera raw reader of the image reader contract (image/ImageReader.h):
/// one frame, the developed data or, when `preview` is set at construction,
/// the embedded preview. Error 2 when LibRaw is not available.
///
/// Camera raw files are not decoded yet: Open gives error 2 without LibRaw
/// and error 1 with it (as the loader always has), and ReadFrame fails with
/// error 1.
class TRawImageReader final : public TImageReader {
public:
    explicit TRawImageReader(bool preview) : preview_(preview) {}

    TLoadError Open(const std::string& path, const ProgressCallback& progress) override;
    TLoadError ReadFrame(std::int64_t index, TLoadResult& out) override;
    void Close() override;

    bool Preview() const { return preview_; }

private:
    bool preview_ = false;
};

}  // namespace nebulka
