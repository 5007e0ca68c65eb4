// The FITS loader on top of the reader: the float rescaling, the reader of
// the image-reader contract and LoadFits.
#include <algorithm>
#include <new>
#include <thread>

#include "core/image/FitsConvert.h"
#include "core/image/FitsReader.h"
#include "core/image/FitsUnpack.h"
#include "core/platform/System.h"

namespace nebulka {

void RescaleFloatSamples(float* samples, std::int64_t count, double minValue, double maxValue,
                         const ProgressCallback& progress, int intervalMs, int threads, std::int64_t minSamplesPerPart) {
    fits::MinMax mm;
    mm.Min = minValue;
    mm.Max = maxValue;
    const fits::Rescale rs = fits::RescaleFor(mm);
    if (!rs.Apply || count <= 0) return;
    // Large buffers in parts side by side, 8M samples at least per part; the
    // calling thread takes the first part and reports the progress.
    const std::int64_t parts =
        std::clamp<std::int64_t>(count / std::max<std::int64_t>(1, minSamplesPerPart), 1, std::max(1, threads));
    auto bound = [&](std::int64_t i) { return count * i / parts; };
    // Each part is walked from its end: the reader went forwards over the same
    // parts, so the last samples it wrote are still in the cache.
    auto run = [&](std::int64_t begin, std::int64_t end, fits::QuarterProgress* pr) {
        const std::int64_t step = 1 << 18;
        for (std::int64_t i = end; i > begin;) {
            const std::int64_t from = std::max(begin, i - step);
            fits::ApplyRescale(samples + from, static_cast<std::size_t>(i - from), rs);
            i = from;
            if (pr) pr->Advance(end - from);
        }
    };
    std::vector<std::thread> helpers;
    for (std::int64_t i = 1; i < parts; ++i) {
        try {
            helpers.emplace_back(run, bound(i), bound(i + 1), nullptr);
        } catch (...) {
            run(bound(i), bound(i + 1), nullptr);  // no thread to be had
        }
    }
    fits::QuarterProgress pr(progress, bound(1), intervalMs, 50, 100);
    run(0, bound(1), &pr);
    for (auto& t : helpers) t.join();
}

int LoadThreads() { return std::min(ConfiguredProcessorCount(), 8); }

TFitsImageReader::TFitsImageReader(int hdu) : hdu_(hdu) {}
TFitsImageReader::~TFitsImageReader() = default;

void TFitsImageReader::Close() {
    file_.reset();
    unpacked_.reset();
}

TLoadError TFitsImageReader::Open(const std::string& path, const ProgressCallback& progress) {
    Close();
    ResetDescription();
    unsigned64_ = false;
    shownHdu_ = -1;
    progress_ = progress;

    auto file = std::make_unique<TFitsReader>(path);
    if (!file->IsOpen()) return leCannotRead;
    const bool compressedName = IsCompressedFitsName(path);
    if (hdu_ > 0 || (hdu_ == 0 && compressedName)) {
        // The HDU asked for, rebuilt by cfitsio; one without an image is refused.
        auto unpacked = std::make_unique<TUnpackedFits>();
        const TLoadError code = UnpackFitsImage(path, progress, *unpacked, hdu_);
        if (code != leNone) return code == leExtendedData ? leCorrupted : code;
        file = std::make_unique<TFitsReader>(unpacked->Path);
        if (!file->IsOpen()) return leNoMemory;
        if (!file->ReadHeader()) return leCorrupted;
        file->Header = UnpackedHeaderRows(*unpacked);
        shownHdu_ = unpacked->Hdu;
        unpacked_ = std::move(unpacked);
    } else if (hdu_ == 0) {
        if (!file->ReadHeader()) return leCorrupted;
        shownHdu_ = 0;
    } else if (compressedName || !file->ReadHeader()) {
        // Tile-compressed, or the image in an extension: rebuilt by cfitsio
        // into a plain file the reader converts as usual.
        if (!compressedName && !file->HasExtend) return leCorrupted;
        auto unpacked = std::make_unique<TUnpackedFits>();
        const TLoadError code = UnpackFitsImage(path, progress, *unpacked);
        if (code != leNone) {
            // A plain name keeps its old answer unless an image was found.
            if (!compressedName) return leExtendedData;
            return code == leExtendedData ? leCorrupted : code;
        }
        file = std::make_unique<TFitsReader>(unpacked->Path);
        if (!file->IsOpen()) return leNoMemory;
        if (!file->ReadHeader()) return leCorrupted;
        file->Header = UnpackedHeaderRows(*unpacked);
        shownHdu_ = unpacked->Hdu;
        unpacked_ = std::move(unpacked);
    } else {
        shownHdu_ = 0;
    }

    // The held kind; for bytes the reader's 0 and 2 trade places.
    const TDataKind kind = file->HeldKind();
    kind_ = kind;
    rangeClass_ = RangeClassOfKind(kind);
    width_ = static_cast<std::uint32_t>(file->Naxis1);
    height_ = static_cast<std::uint32_t>(file->Naxis2);
    frameCount_ = 1;
    unsigned64_ = kind == dkI64 && file->Unsigned64;
    header_ = std::move(file->Header);
    file_ = std::move(file);
    return leNone;
}

TLoadError TFitsImageReader::ReadFrame(std::int64_t index, TLoadResult& out) {
    out = TLoadResult{};  // frees the previous samples first; error 1 until the end
    if (!file_ || index != 0) return leCorrupted;
    TFitsReader& reader = *file_;
    out.Bzero = reader.Bzero;
    out.Bscale = reader.Bscale;

    const TDataKind kind = kind_;
    out.Kind = kind;
    if (kind == dkI64Special || kind == dkF80) return leCorrupted;  // no samples for these

    // Nothing is allocated unless the file holds every byte the header promises.
    if (!reader.DataInFile()) return leCorrupted;
    const std::size_t bytes = reader.OutputBytes();
    if (bytes == 0) return leCorrupted;
    if (!out.Data.Allocate(bytes)) return leNoMemory;
    reader.Threads = LoadThreads();

    const ProgressCallback& progress = progress_;
    const bool isFloat = kind == dkF32 || kind == dkF32Rgb;
    ProgressCallback readProgress;
    if (progress && isFloat) readProgress = [&progress](int p) { progress(p / 2); };
    if (reader.ReadData(out.Data.Data(), bytes, isFloat ? readProgress : progress) == 0) {
        out.Data.Free();
        return reader.OutOfMemory() ? leNoMemory : leCorrupted;
    }

    const std::int64_t pixels = reader.Naxis1 * reader.Naxis2;
    const int planes = reader.OutputPlanes();
    if (isFloat) {
        out.FloatMin = reader.MinValue;
        out.FloatMax = reader.MaxValue;
    }
    if (isFloat)
        RescaleFloatSamples(out.Data.As<float>(), pixels * planes, reader.MinValue, reader.MaxValue, progress,
                            reader.ProgressIntervalMs, reader.Threads);

    out.RangeClass = RangeClassOfKind(kind);
    out.IsColour = IsColourKind(kind) ? 1 : 0;
    out.PixelCount = pixels;
    out.Width = width_;
    out.Height = height_;
    out.ErrorCode = leNone;
    return leNone;
}

TLoadResult LoadFits(const std::string& path, const ProgressCallback& progress, std::vector<TFitHeaderLine>& header,
                     bool* unsigned64, int hdu, int* shownHdu) {
    TLoadResult r;
    r.ErrorCode = leCorrupted;
    header.clear();
    if (unsigned64) *unsigned64 = false;
    if (shownHdu) *shownHdu = -1;

    TFitsImageReader reader(hdu);
    const TLoadError code = reader.Open(path, progress);
    if (code != leNone) {
        r.ErrorCode = code;
        return r;
    }
    const TLoadError read = reader.ReadFrame(0, r);
    if (read != leNone) {
        r.ErrorCode = read;  // not enough memory is not a corrupted file
        return r;
    }
    header = reader.TakeHeader();
    if (unsigned64) *unsigned64 = reader.Unsigned64();
    if (shownHdu) *shownHdu = reader.Hdu();
    return r;
}

TLoadResult LoadFits(const std::string& path, const ProgressCallback& progress, std::vector<TFitHeaderLine>& header) {
    return LoadFits(path, progress, header, nullptr);
}

}  // namespace nebulka
