#include "core/view/JpegExport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>

#include "core/editor/HeaderMessages.h"
#include "core/image/ExifWrite.h"
#include "core/platform/SafeFile.h"
#include "core/processing/DisplayBitmap.h"
#include "core/text/TextIds.h"

namespace nebulka {

namespace {
constexpr std::size_t kNameMax = 255;
/// What the temporary file adds to a name: "." before, ".tmpXXXXXX" after.
constexpr std::size_t kTempNameExtra = 11;
/// The longest number and ".jpg".
constexpr std::size_t kNumberAndExtension = 20 + 4;
/// Names tried before giving up (a folder does not hold that many pictures of one file).
constexpr std::uint64_t kMaxNumber = 1000000;

/// A name that cannot be looked at counts as free: the exclusive naming
/// step tells for sure.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}
}  // namespace

int JpegQualityOfItem(int item) {
    static constexpr int kQualities[] = {70, 75, 80, 85, 90, 95, 100};
    return item >= 0 && item < 7 ? kQualities[item] : 100;
}

std::string ExportBaseName(const std::string& fileName, const std::string& infix) {
    std::string base = fileName.substr(0, fileName.find('.'));
    const std::size_t room = kNameMax - kTempNameExtra - kNumberAndExtension - std::min(infix.size(), std::size_t(64));
    if (base.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;  // inside a UTF-8 character
        base.resize(cut);
    }
    return base;
}

std::string ExportPath(const std::string& folder, const std::string& base, const std::string& infix, std::uint64_t n) {
    return folder + base + infix + std::to_string(n) + ".jpg";
}

ExportResult ExportJpeg(const ExportRequest& rq) {
    ExportResult result;
    const PictureView& p = rq.Picture;
    if (!p.Pixels || p.Width == 0 || p.Height == 0) {
        result.Problem = ExportProblem::NoPicture;
        return result;
    }
    std::vector<std::uint8_t> jpeg;
    static const std::vector<TFitHeaderLine> kNoHeader;
    static const TExifInfo kNoExif;
    bool encoded = false;
    try {
        encoded = EncodeJpeg(p, rq.Quality, jpeg) &&
                  (!rq.WithExif || WriteExifForExport(jpeg, rq.Header ? *rq.Header : kNoHeader,
                                                      rq.Exif ? *rq.Exif : kNoExif, rq.SourceKind));
    } catch (const std::bad_alloc&) {
        // No memory for the encoded picture: nothing was written.
    }
    if (!encoded) {
        result.Problem = ExportProblem::EncodeFailed;
        return result;
    }
    const std::string base = ExportBaseName(rq.FileName, rq.Infix);
    std::uint64_t n = 1;
    while (n < kMaxNumber && Exists(ExportPath(rq.Folder, base, rq.Infix, n))) ++n;
    // The picture is written whole before it takes a name: no other program
    // ever sees a part of it, and a failure leaves nothing behind.
    SafeFileWriter file(ExportPath(rq.Folder, base, rq.Infix, n));
    file.SetPermissions(0644);
    if (!file.Open()) {
        result.Problem = ExportProblem::CannotCreate;
        result.Errno = file.Errno();
        return result;
    }
    if (!file.Write(jpeg.data(), jpeg.size())) {
        result.Problem = ExportProblem::WriteFailed;
        result.Errno = file.Errno();
        return result;
    }
    // Another export (or program) may take the name meanwhile: the next free one.
    for (; n <= kMaxNumber; ++n) {
        const std::string path = ExportPath(rq.Folder, base, rq.Infix, n);
        if (file.CommitAsNew(path)) {
            result.Path = path;
            return result;
        }
        if (file.Errno() != EEXIST) break;
    }
    result.Problem = ExportProblem::WriteFailed;
    result.Errno = file.Errno();
    return result;
}

std::string ExportProblemText(const ExportResult& r, TLanguage language) {
    switch (r.Problem) {
        case ExportProblem::None: return {};
        case ExportProblem::NoPicture: return Text(language, txNoFileOpened);
        case ExportProblem::EncodeFailed: return Text(language, txWriteFailed);
        case ExportProblem::CannotCreate: return TextWithSystemReason(language, txCannotCreateFileIn, r.Errno);
        case ExportProblem::WriteFailed: return TextWithSystemReason(language, txWriteFailed, r.Errno);
    }
    return {};
}

}  // namespace nebulka
