/*
 * Loads an image file into a LoadedImage by choosing a reader from the file's base name, opening
 * it, reading frame 0 and moving the reader's result into the image with AcceptLoadResult.
 * LoadImageFile first resets the image's samples, size, SER frame fields, EXIF, scaling and HDU.
 * It then requires a regular file before building any reader. Header cards, EXIF, the HDU and SER
 * frame counts are taken from the reader only after a successful read, and a reader of several
 * frames can be handed to the caller still open.
 */
#include "core/image/Loader.h"

#include <new>
#include <sys/stat.h>

#include "core/image/Extensions.h"
#include "core/image/FitsReader.h"
#include "core/image/ImageReader.h"
#include "core/image/RawLoader.h"

namespace nebulka {

// The tests run FITS, SER, raw in turn, so a name that matches more than one gets the first kind.
int SourceKindOfName(const std::string& fileName) {
    if (IsFitsFile(fileName)) return skFits;
    if (IsSerFile(fileName)) return skSer;
    if (IsRawFile(fileName)) return skRaw;
    return skNone;
}

namespace {
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

TLoadError AcceptLoadResult(TLoadResult& r, int sourceKind, LoadedImage& image) {
    // On an error nothing is moved, so the image and r.Data keep what they held.
    if (r.ErrorCode != leNone) return r.ErrorCode;
    image.Samples = std::move(r.Data);
    image.PixelCount = r.PixelCount;
    image.ImageWidth = r.Width;
    image.ImageHeight = r.Height;
    image.DataKind = r.Kind;
    image.RangeClass = r.RangeClass;
    image.SourceKind = sourceKind;
    image.Physical = PhysicalScaling{sourceKind, r.Bzero, r.Bscale, r.FloatMin, r.FloatMax};
    return leNone;
}

TLoadError LoadImageFile(const std::string& path, const LoadOptions& options, LoadedImage& image,
                           std::vector<TFitHeaderLine>& header, std::unique_ptr<TImageReader>* keepOpen) {
    // Emptied first, so a failed or single-frame load never leaves an earlier reader in keepOpen.
    if (keepOpen) keepOpen->reset();
    image.FreeSamples();
    image.Samples.Free();
    image.ImageWidth = image.ImageHeight = 0;
    image.SerFrameCount = 0;
    image.SerFrame = 0;
    image.Exif = TExifInfo{};
    image.Physical = PhysicalScaling{};
    image.FitsHdu = -1;
    if (!IsRegularFile(path)) return leCannotRead;

    const auto slash = path.rfind('/');
    // Only the part after the last '/' is tested, so dots in directory names cannot change the
    // chosen reader.
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int source = SourceKindOfName(name);
    // Stays leCorrupted when no reader exists for the name.
    TLoadError code = leCorrupted;
    std::unique_ptr<TImageReader> reader = MakeImageReader(name, TImageReaderOptions{options.RawPreview, options.Language, options.FitsHdu});
    if (!reader) {
        image.SourceKind = skNone;
    } else {
        // A FITS load always empties the card list first; the other readers
        // leave it alone unless they succeed.
        if (source == skFits) header.clear();
        TLoadResult r;
        try {
            code = reader->Open(path, options.Progress);
            if (code == leNone) code = reader->ReadFrame(0, r);  // SER: the first frame
            if (code == leNone) {
                code = AcceptLoadResult(r, source, image);
                header = reader->TakeHeader();
                if (source == skRaw) image.Exif = static_cast<TRawImageReader&>(*reader).TakeExif();
                if (source == skFits) image.FitsHdu = static_cast<TFitsImageReader&>(*reader).Hdu();
                if (source == skSer) {
                    image.SerFrameCount = reader->FrameCount();
                    image.SerFrame = 1;
                }
            }
        } catch (const std::bad_alloc&) {
            // Memory for the header cards or a reader's own bookkeeping.
            code = leNoMemory;
            header.clear();
        }
        // The reader survives only on success, with keepOpen given, and with more than one frame.
        if (code == leNone && keepOpen && reader->FrameCount() > 1) {
            *keepOpen = std::move(reader);
        } else {
            reader->Close();
        }
    }
    // Needed even after AcceptLoadResult succeeded: TakeHeader can still throw, turning the code
    // into leNoMemory with samples already moved in.
    if (code != leNone) {
        image.Samples.Free();
        image.PixelCount = 0;
        image.ImageWidth = image.ImageHeight = 0;
    }
    return code;
}

}  // namespace nebulka
