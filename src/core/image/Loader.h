#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/image/ImageModel.h"
#include "core/image/ImageReader.h"
#include "core/text/jazyk.h"

namespace nebulka {

struct LoadOptions {
    bool RawPreview = false;          ///< camera raw: use the embedded preview
    ProgressCallback Progress;        ///< may be empty
    TLanguage Language = kEnglish;  ///< the language of the SER header rows' labels
    /// FITS: the 0-based HDU whose image is read (0 the primary); -1 the
    /// primary when it holds an image, else the first extension that does.
    int FitsHdu = -1;
};

/// Loads `path` into `image`, choosing the reader by extension (FITS, SER,
/// camera raw; anything else is error 1). The previous samples are freed
/// first. On success the image holds the samples, size, kind, range class and
/// source kind; on failure it holds nothing. Returns the load error code.
/// With `keepOpen`, the reader of a file of several frames (a SER video) is
/// handed over still open, for reading the other frames; otherwise it is
/// closed and `keepOpen` is emptied.
TLoadError LoadImageFile(const std::string& path, const LoadOptions& options, LoadedImage& image,
                           std::vector<TFitHeaderLine>& header, std::unique_ptr<TImageReader>* keepOpen = nullptr);

/// Moves a successful loader result (samples, size, kind, range class) into
/// `image` with the given source kind. Returns the result's error code;
/// on an error the image is left as it was.
TLoadError AcceptLoadResult(TLoadResult& result, int sourceKind, LoadedImage& image);

/// Source kind (TSourceKind) by extension: skFits, skSer, skRaw, skNone otherwise.
int SourceKindOfName(const std::string& fileName);

}  // namespace nebulka
