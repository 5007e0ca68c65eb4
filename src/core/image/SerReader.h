#pragma once
#include <string>

#include "image/ImageModel.h"
#include "image/ImageReader.h"

namespace nebulka {

/// The SER video reader of the image reader contract (image/ImageReader.h):
/// FrameCount() frames, read by index.
///
/// SER frames are not read yet: Open refuses every file with error 1 (as the
/// loader always has), so FrameCount() stays 0 and every ReadFrame fails
/// with error 1.
class TSerImageReader final : public TImageReader {
public:
    TLoadError Open(const std::string& path, const ProgressCallback& progress) override;
    TLoadError ReadFrame(std::int64_t index, TLoadResult& out) override;
    void Close() override;
};

}  // namespace nebulka
