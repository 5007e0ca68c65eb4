#pragma once
// Camera raw files decoded by LibRaw (image/LibRawBinding.h): the embedded
// preview as 8-bit R, G, B (kind 17) or the developed sensor data as 16-bit
// R, G, B (kind 16). Each call reads the whole file into memory and works
// with a LibRaw handle of its own, so calls on different threads may run at
// once (with the thread-safe build of the library, which is looked for first).
#include <string>

#include "core/image/Exif.h"
#include "core/image/ImageModel.h"

namespace nebulka {

class TLibRawBinding;

struct TRawLoadOptions {
    /// The embedded preview; when the file holds none, or one that cannot be
    /// decoded, the developed data are given instead. False: the developed data.
    bool Preview = true;
    ProgressCallback Progress;                ///< 10 .. 80 percent; may be empty
    const TLibRawBinding* Library = nullptr;  ///< null: the program-wide binding
};

/// LoadRawFile: decodes `path`. Error codes: 0 done, 1 the library refuses
/// the file or it holds no picture, 2 no LibRaw, 3 the file cannot be read,
/// 5 not enough memory. On success `out.Kind` is dkRawPreview8 (range class
/// 0) or dkRawRgb16 (range class 1) and `out.PixelCount` counts samples
/// (width x height x 3).
///
/// `exif` (may be null) receives the EXIF block of the JPEG preview, in
/// both modes; it is emptied first, so a file without one leaves it empty.
/// With the developed data its Orientation is 0: the library turns the
/// developed data into the camera's orientation itself.
TLoadResult LoadRawFile(const std::string& path, const TRawLoadOptions& options, TExifInfo* exif);

/// The thumbnail sequence: the embedded preview of `path` (a JPEG decoded,
/// or a bitmap as it is) as kind dkRawPreview8, with no progress, no EXIF and
/// no fallback to the developed data: a file without a preview is error 1.
/// Safe to call from several threads at once.
TLoadResult LoadRawPreview(const std::string& path, const TLibRawBinding* library = nullptr);

}  // namespace nebulka
