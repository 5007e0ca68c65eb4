#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/image/ImageModel.h"
#include "core/image/ImageReader.h"

namespace nebulka {

/// The reader's type codes are TDataKind numbers, except that its two codes of
/// 8-bit mono data trade places (the held kind is chosen by the loader).
inline constexpr std::int32_t kFitsCodeU8 = 0;         ///< 8 bit, BZERO 0 (held as dkU8)
inline constexpr std::int32_t kFitsCodeU8Shifted = 2;  ///< 8 bit, BZERO -128 (held as dkU8FitsShifted)

namespace fits {
class QuarterProgress;
struct MinMax;
}  // namespace fits
struct TUnpackedFits;

/// Reads the primary header and data unit of a FITS file.
///
/// The file is opened read-only and never written. Every size the header
/// promises is checked against the file's length before anything is
/// allocated or read, so a hostile header cannot make the reader allocate
/// more than the file justifies.
class TFitsReader {
public:
    /// Opens `path` read-only. IsOpen() tells whether that worked.
    explicit TFitsReader(const std::string& path);
    /// Reads the open file `fd` (a copy of the descriptor is kept, the
    /// caller's stays the caller's): the very file the caller has open,
    /// whatever its name points to meanwhile.
    explicit TFitsReader(int fd);
    ~TFitsReader();
    TFitsReader(const TFitsReader&) = delete;
    TFitsReader& operator=(const TFitsReader&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    /// Length of the open file in bytes (0 when not open).
    std::int64_t FileSize() const { return fileSize_; }

    /// Parses the header cards up to END (at most 255 blocks of 2880 bytes).
    /// True when the header describes an image this reader can read.
    bool ReadHeader();

    /// Bytes of the output buffer ReadData needs: Naxis1 x Naxis2 x planes x
    /// bytes per output sample (0 when the header was not usable).
    std::size_t OutputBytes() const;
    /// Bytes of the data unit the conversion reads from the file.
    std::int64_t InputBytes() const { return inputBytes_; }
    /// True when the file holds every byte of the data unit the conversion reads.
    bool DataInFile() const { return DataOffset <= fileSize_ && inputBytes_ <= fileSize_ - DataOffset; }
    /// Planes written to the output (3 for the colour codes, else 1).
    int OutputPlanes() const;

    /// Converts the data unit into `buffer` (at least OutputBytes() bytes).
    /// Returns the number of bytes read from the file, 0 when the file is
    /// shorter than the header promises or cannot be read. Progress goes
    /// from 0 to 100 in steps of a quarter, at most once per ProgressIntervalMs.
    std::int64_t ReadData(void* buffer, std::size_t bufferBytes, const ProgressCallback& progress);
    /// True when the last ReadData stopped because memory it needed besides
    /// the output buffer could not be had.
    bool OutOfMemory() const { return outOfMemory_; }

    /// The data kind the samples are held as (TypeCode with the two 8-bit
    /// codes turned into TDataKind numbers).
    TDataKind HeldKind() const;
    /// Converts row `row` (0 = first row of the data unit) into `buffer`
    /// (at least Naxis1 x planes x bytes per held sample), exactly as ReadData
    /// converts it, reading only that row's bytes. Float rows are not
    /// rescaled. False on a short file, a bad row or no memory.
    bool ReadRow(std::int64_t row, void* buffer, std::size_t bufferBytes);
    /// Converts rows [first, first + count) into `buffer` as ReadRow does,
    /// in one read. With `extremes`, the finite values of float kinds are
    /// counted into it (as ScanMinMax counts them).
    bool ReadRows(std::int64_t first, std::int64_t count, void* buffer, std::size_t bufferBytes,
                  fits::MinMax* extremes = nullptr);
    /// 16-bit images of one plane (held kinds dkU16 and dkU16Shifted): the
    /// file's bytes of rows [first, first + count) as they are, big-endian
    /// signed values; the held sample is the value + 32768. False for other
    /// images, a short file or a bad row.
    bool ReadRawRows16(std::int64_t first, std::int64_t count, void* buffer, std::size_t bufferBytes);
    /// Float kinds: MinValue and MaxValue of the whole data unit as ReadData
    /// finds them, read in small steps without holding the samples.
    bool ScanMinMax();

    // Header state, filled by ReadHeader.
    std::vector<TFitHeaderLine> Header;  ///< every card before END, in file order
    /// Byte offset of the data unit: the end of the header rounded up to a
    /// whole block. Set whenever END was found, also when ReadHeader refuses
    /// the image; 0 without END.
    std::int64_t DataOffset = 0;
    std::int64_t Naxis = 0;
    std::int64_t Naxis1 = 0;             ///< width
    std::int64_t Naxis2 = 0;             ///< height
    std::int64_t Naxis3 = 1;             ///< planes; 1 when absent (a cube keeps its value)
    std::int32_t TypeCode = 0;           ///< sample classification, numbered like TDataKind except
                                         ///< that 0 (BZERO 0) and 2 (BZERO -128) trade places
    bool HasExtend = false;              ///< an EXTEND card was present
    std::uint16_t NExtend = 0;
    double Bzero = 0.0;
    double Bscale = 1.0;
    std::int8_t Bitpix = 0;              ///< 8, 16, 32, 64, -32, -64, 80; 0 when absent

    /// Extremes of the finite converted values of the last float conversion
    /// (codes 10, 11, 14). Non-finite samples never count; when there is no
    /// finite sample, MinValue > MaxValue.
    double MinValue = 0.0;
    double MaxValue = 0.0;
    /// Kind 12 only: the samples are unsigned 64-bit values (the BZERO 2^63
    /// convention), not signed ones.
    bool Unsigned64 = false;

    /// Minimum time between two progress reports.
    int ProgressIntervalMs = 200;
    /// Threads that convert a large data unit side by side (the calling
    /// thread is one of them), each taking at least MinBytesPerPart of the file.
    int Threads = 1;
    std::int64_t MinBytesPerPart = 8ll << 20;

private:
    /// Converts pixels [begin, end); pixel `base` goes to the start of `buffer`.
    bool ConvertPart(void* buffer, std::int64_t begin, std::int64_t end, fits::QuarterProgress* progress,
                     fits::MinMax& mm, std::int64_t base);
    std::int64_t ConvertAll(void* buffer, const ProgressCallback& progress);
    void Classify();
    void Adopt();  ///< keeps fd_ only when it is a regular file, and learns its size

    int fd_ = -1;
    std::int64_t fileSize_ = 0;
    std::int64_t inputBytes_ = 0;
    bool usable_ = false;
    std::atomic<bool> outOfMemory_{false};
};

/// Rescales float samples (kinds 10 and 11) into 0..2^32 from the extremes of
/// their finite values, as the loader does: offset = -min when min < 0,
/// factor = Trunc(2^32 / (max + offset)). Data already in range (min >= 0 and
/// factor <= 1), data without a finite sample and a constant zero image stay
/// as they are; NaN samples stay NaN. Progress goes from 50 to 100. Large
/// buffers are split among up to `threads` threads, each taking at least
/// `minSamplesPerPart` samples (smaller values let tests reach the threads
/// with small inputs).
void RescaleFloatSamples(float* samples, std::int64_t count, double minValue, double maxValue,
                         const ProgressCallback& progress = {}, int intervalMs = 200, int threads = 1,
                         std::int64_t minSamplesPerPart = 8ll << 20);

/// Threads LoadFits converts with: the configured processors, at most 8.
int LoadThreads();

/// The FITS reader of the image reader contract (image/ImageReader.h): one
/// frame, the primary image. A tile-compressed file (".fz"), or one whose
/// primary HDU holds no image while an extension does, gives the first image
/// HDU with data instead (image/FitsUnpack.h), its header led by a row "HDU".
/// Open parses the header (errors: 3 cannot be read, 4 no HDU holds an image
/// but there are extensions, 1 anything else it refuses); ReadFrame(0) converts the data unit as LoadFits describes
/// (error 1 for the kinds without samples, 13 and 15, and for a file shorter
/// than its header promises, 5 when the memory for the samples or the
/// conversion could not be had), on LoadThreads() threads with the progress
/// given to Open.
///
/// With `hdu` >= 0 the reader takes HDU `hdu` (0-based: 0 the primary) and no
/// other: one that holds no two- or three-axis image gives error 1.
class TFitsImageReader final : public TImageReader {
public:
    explicit TFitsImageReader(int hdu = -1);
    ~TFitsImageReader() override;

    TLoadError Open(const std::string& path, const ProgressCallback& progress) override;
    TLoadError ReadFrame(std::int64_t index, TLoadResult& out) override;
    void Close() override;

    /// Kind 12 only: the samples hold unsigned 64-bit values.
    bool Unsigned64() const { return unsigned64_; }
    /// The 0-based HDU whose image the last successful Open found, -1 before.
    int Hdu() const { return shownHdu_; }

private:
    int hdu_ = -1;
    int shownHdu_ = -1;
    std::unique_ptr<TFitsReader> file_;
    /// A tile-compressed image, or one found in an extension, rebuilt as a plain file.
    std::unique_ptr<TUnpackedFits> unpacked_;
    ProgressCallback progress_;
    bool unsigned64_ = false;
};

/// Loads the primary image of a FITS file. On success `header` holds the
/// header cards in file order (it is emptied first); on failure it is left
/// empty. Error codes: 1 corrupted or unsupported, 3 cannot be read, 4 the
/// primary header has no image but extensions (EXTEND), 5 not enough memory.
///
/// Samples are held as TDataKind says; float kinds 10 and 11 are rescaled into
/// 0..2^32. Blank (NaN) and infinite float samples are stored as NaN and never
/// take part in the rescaling.
TLoadResult LoadFits(const std::string& path, const ProgressCallback& progress, std::vector<TFitHeaderLine>& header);

/// Same, also reporting whether kind-12 samples hold unsigned values, and
/// reading HDU `hdu` (0-based; -1 as TFitsImageReader picks it) and telling
/// in `shownHdu` (may be null) which HDU was read.
TLoadResult LoadFits(const std::string& path, const ProgressCallback& progress, std::vector<TFitHeaderLine>& header,
                     bool* unsigned64, int hdu = -1, int* shownHdu = nullptr);

}  // namespace nebulka
