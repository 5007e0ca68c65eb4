#pragma once
// Saving what the viewer shows as a JPEG picture next to the source file,
// under a numbered name that never replaces a file.
#include <cstdint>
#include <string>
#include <vector>

#include "core/image/ImageModel.h"
#include "core/text/jazyk.h"
#include "core/view/PictureWriter.h"

namespace nebulka {

class DisplayBitmap;

/// The quality in percent of the quality item 0 ... 6 (70, 75 ... 100 %);
/// any other item is 100 %.
int JpegQualityOfItem(int item);

/// Name parts between the base and the number: pictures of the view or of
/// the whole image, and the corners-and-centre picture.
inline constexpr const char* kViewPictureInfix = "_";
inline constexpr const char* kCornersPictureInfix = "_sachovnice_";

/// The base of the picture names of `fileName` (a name without folder): the
/// characters before its first "."; the whole name when it has none. Cut
/// (at a character boundary) so that the numbered name and the temporary
/// file written first stay within the folder's 255-byte name limit.
std::string ExportBaseName(const std::string& fileName, const std::string& infix);

/// base + infix + n + ".jpg" in `folder` ("" or ending in "/").
std::string ExportPath(const std::string& folder, const std::string& base, const std::string& infix, std::uint64_t n);

enum class ExportProblem : std::uint8_t {
    None,
    NoPicture,      ///< nothing shown
    EncodeFailed,   ///< the JPEG encoder or the EXIF block failed
    CannotCreate,   ///< no file can be created in the folder
    WriteFailed,    ///< writing or naming the file failed (full disk ...)
};

struct ExportResult {
    ExportProblem Problem = ExportProblem::None;
    int Errno = 0;      ///< the system's error number of the failed step
    std::string Path;   ///< the picture written
};

/// One picture to save.
struct ExportRequest {
    std::string Folder;     ///< the folder of the shown file ("" or ending in "/")
    std::string FileName;   ///< the shown file's name, without folder
    std::string Infix = kViewPictureInfix;
    PictureView Picture;
    int Quality = 90;       ///< percent
    /// With an EXIF block (pictures of the view and the whole image).
    bool WithExif = true;
    const std::vector<TFitHeaderLine>* Header = nullptr;
    const TExifInfo* Exif = nullptr;
    std::uint8_t SourceKind = skNone;
};

/// Encodes the picture (TurboJPEG), adds the EXIF block, writes it to a
/// temporary file in the folder and names it base + infix + n + ".jpg" with
/// the smallest n whose name is free at that moment. Never replaces a file;
/// on failure no file is left behind.
ExportResult ExportJpeg(const ExportRequest& request);

/// The user's message for a failed export, with the system's reason.
std::string ExportProblemText(const ExportResult& result, TLanguage language);

}  // namespace nebulka
