/*
 * Reads an uncompressed FITS primary header from a regular file and converts its data unit into
 * native-order samples of a held kind chosen from BITPIX, BSCALE, BZERO and NAXIS3. ReadHeader
 * must succeed first: it fills the public fields, picks TypeCode through Classify and sets
 * usable_, which OutputBytes and so every read method check. Each read goes through ConvertPart,
 * which builds a Pipeline that preads steps at the data offset, swaps them to native order,
 * applies the kind's per-sample operation and, for float output, tracks the extremes. ConvertAll
 * splits a whole image into parts on helper threads, then merges their extremes into MinValue and
 * MaxValue; outOfMemory_ tells a failed allocation from a failed read.
 */
#include "core/image/FitsReader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <thread>

#include "core/image/FitsConvert.h"
#include "core/platform/System.h"

namespace nebulka {

namespace {

// FITS headers and data units are laid out in 2880-byte blocks of 36 cards of 80 characters each.
constexpr std::int64_t kBlock = 2880;
constexpr std::int64_t kCard = 80;
// END must turn up within this many blocks; a longer header is treated as having no END and is
// refused.
constexpr int kMaxHeaderBlocks = 255;
/// Input bytes converted per step; the step's samples stay in the cache
/// between reading and converting, and the temporary buffer stays small.
constexpr std::size_t kChunkBytes = 1024 * 1024;


// Control characters count as blanks too, so the NUL padding of a short last block is trimmed with
// the spaces.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && IsBlank(s[a])) ++a;
    while (b > a && IsBlank(s[b - 1])) --b;
    return std::string(s.substr(a, b - a));
}

/// Number text of a value: the characters before the first "/", keeping only
/// signs, the point, digits and exponent letters (D is FITS's double exponent).
bool ParseNumber(std::string_view value, double& out) {
    // Everything else is dropped, quotes included: "'1.5D+03' / scale" becomes "1.5E+03" and
    // parses as 1500.
    std::string t;
    for (char c : value) {
        if (c == '/') break;
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e') t += c;
        else if (c == 'D' || c == 'd') t += 'E';
    }
    std::size_t start = 0;
    if (!t.empty() && t[0] == '+') start = 1;  // from_chars does not take a leading plus
    if (start >= t.size()) return false;
    double v = 0.0;
    const char* first = t.data() + start;
    const char* last = t.data() + t.size();
    const auto res = std::from_chars(first, last, v, std::chars_format::general);
    // The whole filtered text must parse: "1-2" stops early and is refused, as are NaN and
    // infinity.
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(v)) return false;
    out = v;
    return true;
}

/// The leading digits of a value as a non-negative integer.
bool ParseLeadingDigits(std::string_view value, std::int64_t& out) {
    // Stops at the first non-digit, so "512 / width" gives 512, while a leading sign or a value
    // with no leading digit gives false; too many digits overflow and give false.
    std::size_t n = 0;
    while (n < value.size() && value[n] >= '0' && value[n] <= '9') ++n;
    if (n == 0) return false;
    std::int64_t v = 0;
    const auto res = std::from_chars(value.data(), value.data() + n, v);
    if (res.ec != std::errc()) return false;
    out = v;
    return true;
}

// A finite whole number: 2.0 passes, 2.5, infinity and NaN do not.
bool Integral(double v) { return std::isfinite(v) && std::trunc(v) == v; }

// True when a*b overflows int64; the product in out is then not to be used.
bool MulOverflows(std::int64_t a, std::int64_t b, std::int64_t& out) { return __builtin_mul_overflow(a, b, &out); }

// Bytes of one stored sample, used for the input size and for the distance between planes.
int StoredBytes(int bitpix) {
    switch (bitpix) {
        case 16: return 2;
        case 32: case -32: return 4;
        case 64: case -64: return 8;
        case 80: return 10;
        default: return 1;  // 8, and absent BITPIX, read as bytes
    }
}

/// Reads exactly `bytes` at `offset`; false on an error or a short file.
bool ReadAt(int fd, void* dst, std::size_t bytes, std::int64_t offset) {
    auto* p = static_cast<std::uint8_t*>(dst);
    // pread may return fewer bytes than asked, so the loop resumes where it stopped; EINTR is
    // retried and 0 (end of file) counts as a short read.
    while (bytes > 0) {
        const ssize_t n = ::pread(fd, p, bytes, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

}  // namespace

TFitsReader::TFitsReader(const std::string& path) {
    // Without blocking: a FIFO or a device named like a FITS file is refused
    // below instead of waiting for a writer.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // Keeps the descriptor only for a regular file and records its size.
    Adopt();
}

TFitsReader::TFitsReader(int fd) {
    // A duplicate is taken, so the destructor closes only the reader's own copy and the caller
    // keeps its fd; a negative fd leaves the reader closed.
    fd_ = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    Adopt();
}

void TFitsReader::Adopt() {
    if (fd_ < 0) return;
    struct stat st {};
    // On a failed fstat or a non-regular file the descriptor is closed and fd_ is left at -1.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // fileSize_ bounds every header read below and the data checks.
    fileSize_ = static_cast<std::int64_t>(st.st_size);
}

TFitsReader::~TFitsReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool TFitsReader::ReadHeader() {
    // Every field is reset first, so a refused header leaves nothing from an earlier call; usable_
    // stays false until every check has passed.
    usable_ = false;
    inputBytes_ = 0;
    Header.clear();
    DataOffset = 0;
    Naxis1 = Naxis2 = Naxis = 0;
    Naxis3 = 1;
    TypeCode = kFitsCodeU8;
    HasExtend = false;
    NExtend = 0;
    Bzero = 0.0;
    Bscale = 0.0;
    Bitpix = 0;
    Unsigned64 = false;
    // A file shorter than one block cannot hold a complete header.
    if (!IsOpen() || fileSize_ < kBlock) return false;

    bool ok = true;
    bool endFound = false;
    bool naxis3Seen = false;
    std::int64_t endPos = 0;
    char block[kBlock];
    for (int b = 0; b < kMaxHeaderBlocks && !endFound; ++b) {
        const std::int64_t pos = b * kBlock;
        if (pos >= fileSize_) break;
        const std::size_t n = static_cast<std::size_t>(std::min(kBlock, fileSize_ - pos));
        if (!ReadAt(fd_, block, n, pos)) return false;
        std::fill(block + n, block + kBlock, '\0');  // missing bytes read as zero
        for (int c = 0; c < kBlock / kCard; ++c) {
            // Cards past the end of the file are not parsed, so the zero fill never becomes cards.
            if (pos + c * kCard >= fileSize_) break;
            const std::string_view card(block + c * kCard, kCard);
            std::size_t k = 0;
            while (k < card.size() && card[k] != ' ' && card[k] != '=') ++k;
            const std::string_view key = card.substr(0, k);
            if (key == "END") {
                endFound = true;
                endPos = pos + (c + 1) * kCard;
                break;
            }
            while (k < card.size() && (card[k] == ' ' || card[k] == '=')) ++k;
            const std::string_view rawValue = card.substr(k);
            // Every card before END is kept as key, trimmed value and the raw 80 characters; a
            // repeated key overwrites the parsed field, but an earlier failure stays failed.
            Header.push_back({std::string(key), Trim(rawValue), std::string(card)});
            const std::string& value = Header.back().Value;

            if (key == "EXTEND") {
                HasExtend = true;
            } else if (key == "NEXTEND") {
                double v = 0.0;
                // A NEXTEND outside 0 to 65535 or unparsable is ignored, not an error.
                if (ParseNumber(value, v) && v >= 0.0 && v <= 65535.0) NExtend = static_cast<std::uint16_t>(v);
            } else if (key == "BZERO") {
                if (!ParseNumber(value, Bzero)) ok = false;
            } else if (key == "BSCALE") {
                // BSCALE at or below zero refuses the header; an absent one stays 0 and becomes 1
                // after the loop.
                if (!ParseNumber(value, Bscale) || Bscale <= 0.0) ok = false;
            } else if (key == "BITPIX") {
                std::size_t m = 0;
                while (m < value.size() && (value[m] == '-' || (value[m] >= '0' && value[m] <= '9'))) ++m;
                const std::string_view t(value.data(), m);
                if (t == "8") Bitpix = 8;
                else if (t == "16") Bitpix = 16;
                else if (t == "32") Bitpix = 32;
                else if (t == "-32") Bitpix = -32;
                else if (t == "64") Bitpix = 64;
                else if (t == "-64") Bitpix = -64;
                else if (t == "80") Bitpix = 80;
                else ok = false;  // a sample size this reader does not know
            } else if (key == "NAXIS") {
                // Only two- and three-axis images are taken.
                if (!ParseLeadingDigits(value, Naxis) || (Naxis != 2 && Naxis != 3)) ok = false;
            } else if (key == "NAXIS1") {
                if (!ParseLeadingDigits(value, Naxis1) || Naxis1 == 0) ok = false;
            } else if (key == "NAXIS2") {
                if (!ParseLeadingDigits(value, Naxis2) || Naxis2 == 0) ok = false;
            } else if (key == "NAXIS3") {
                naxis3Seen = true;
                if (!ParseLeadingDigits(value, Naxis3) || Naxis3 == 0) ok = false;
            }
        }
    }

    if (Bscale == 0.0) Bscale = 1.0;
    if (!endFound || Naxis1 == 0 || Naxis2 == 0) ok = false;
    // The sizes travel as 32-bit widths and heights.
    if (Naxis1 > 0xFFFFFFFFll || Naxis2 > 0xFFFFFFFFll) ok = false;
    // A third axis counts only in a three-axis image.
    if (Naxis == 2 || !naxis3Seen) Naxis3 = 1;
    // The data unit starts at the next block boundary after the END card;
    // known also for a header whose image this reader does not take.
    if (endFound) DataOffset = std::max<std::int64_t>(kBlock, (endPos + kBlock - 1) / kBlock * kBlock);
    if (!ok) return false;

    // Classify runs only on an accepted header, since it reads Bitpix, Bscale, Bzero and Naxis3.
    Classify();

    // Bytes the conversion will read; refused when the header promises more
    // than 64-bit arithmetic can hold.
    const std::int64_t planes = IsColourKind(HeldKind()) ? 3 : 1;
    // E.g. 4000 x 3000 with three 16-bit planes: 12e6 pixels, 36e6 samples, 72e6 bytes; the cap of
    // INT64_MAX / 16 keeps the up to eight-fold output size and the per-part pixel arithmetic
    // inside 64 bits.
    std::int64_t pixels = 0, samples = 0, bytes = 0;
    if (MulOverflows(Naxis1, Naxis2, pixels) || MulOverflows(pixels, planes, samples) ||
        MulOverflows(samples, StoredBytes(Bitpix), bytes) || bytes > (INT64_MAX >> 4))
        return false;
    inputBytes_ = bytes;
    usable_ = true;
    return true;
}

void TFitsReader::Classify() {
    // BSCALE 1 with the offsets below keeps a native unsigned kind; any other integral scaling
    // goes to 64-bit integers and the rest to floats.
    const bool unit = Bscale == 1.0;
    const bool integral = Integral(Bscale) && Integral(Bzero);
    switch (Bitpix) {
        case -64: TypeCode = dkF64; break;
        case -32: TypeCode = dkF32; break;
        case 8:
            if (unit && Bzero == 0.0) TypeCode = kFitsCodeU8;
            else if (unit && Bzero == -128.0) TypeCode = kFitsCodeU8Shifted;
            else TypeCode = integral ? dkI64 : dkF32;
            break;
        case 16:
            // BSCALE 1 with BZERO 32768 gives dkU16Shifted, with BZERO 0 dkU16.
            if (unit) TypeCode = Bzero == 0.0 ? dkU16 : dkU16Shifted;
            else TypeCode = integral ? dkI64 : dkF32;
            break;
        case 32:
            if (unit && Bzero == 0.0) TypeCode = dkU32;
            else if (unit && Bzero == 2147483648.0) TypeCode = dkU32Shifted;
            else TypeCode = integral ? dkI64 : dkF32;
            break;
        case 64:
            if (unit && Bzero == 0.0) TypeCode = dkI64;
            else if (unit && Bzero == 140737488355328.0) TypeCode = dkI64Special;
            else TypeCode = integral ? dkI64 : dkF64;
            break;
        case 80: TypeCode = dkF80; break;
        default: TypeCode = kFitsCodeU8; break;  // BITPIX absent: unsigned bytes
    }

    if (TypeCode == dkI64) {
        // Integer samples with integral scaling are held as 64-bit integers
        // when every possible physical value fits: signed, or unsigned for the
        // BZERO 2^63 convention of 64-bit data. Anything wider is held in
        // double precision.
        bool fits = false;
        // The bounds keep both casts to __int128 in range; the stored range times BSCALE plus
        // BZERO is then exact. E.g. BITPIX 64, BSCALE 1, BZERO 2^63: lo = 0 and hi = 2^64 - 1,
        // which fails the signed test and passes the unsigned one, so Unsigned64 is set.
        if (Bscale < 9223372036854775808.0 && std::fabs(Bzero) < 36893488147419103232.0) {
            const __int128 s = static_cast<__int128>(Bscale);
            const __int128 z = static_cast<__int128>(Bzero);
            // 0 to 255 is the range of 8-bit data.
            __int128 lo = 0, hi = 255;
            if (Bitpix == 16) lo = -32768, hi = 32767;
            else if (Bitpix == 32) lo = -2147483648ll, hi = 2147483647ll;
            else if (Bitpix == 64) lo = INT64_MIN, hi = INT64_MAX;
            lo = lo * s + z;
            hi = hi * s + z;
            if (lo >= INT64_MIN && hi <= INT64_MAX) {
                fits = true;
            } else if (lo >= 0 && hi <= static_cast<__int128>(UINT64_MAX)) {
                fits = true;
                Unsigned64 = true;
            }
        }
        if (!fits) TypeCode = dkF64;
    }

    // Only NAXIS3 of exactly 3 makes colour; other depths, and the kinds not listed, are read from
    // the first plane only.
    if (Naxis3 == 3) {
        switch (TypeCode) {
            case kFitsCodeU8: TypeCode = dkU8Rgb; break;
            case dkU16Shifted: TypeCode = dkU16RgbShifted; break;
            case dkU16: TypeCode = dkU16Rgb; break;
            case dkU32Shifted: TypeCode = dkU32RgbShifted; break;
            case dkF32: TypeCode = dkF32Rgb; break;
            default: break;  // read as one plane
        }
    }
}

int TFitsReader::OutputPlanes() const { return IsColourKind(HeldKind()) ? 3 : 1; }

std::size_t TFitsReader::OutputBytes() const {
    if (!usable_) return 0;
    // Bounded by the input size (at most 8 output bytes per input byte); 0 for
    // the kinds without samples (13 and 15).
    return static_cast<std::size_t>(Naxis1) * static_cast<std::size_t>(Naxis2) * std::size_t(OutputPlanes()) *
           std::size_t(BytesPerSample(HeldKind()));
}

namespace {

/// Reads pixels [begin, end) of the data unit in steps and converts them: one
/// plane in place when the stored and held samples have the same size,
/// otherwise through a small temporary buffer; three planes are written
/// pixel-interleaved.
struct Pipeline {
    // pread keeps no file position, so parts on several threads read through this one descriptor
    // side by side.
    int fd;
    std::int64_t offset;           ///< of the data unit
    std::int64_t pixels;           ///< of one whole plane
    std::size_t begin, end;        ///< the pixels of this part
    std::size_t base;              ///< the pixel written to the first sample of the buffer
    fits::QuarterProgress* progress;  ///< null for helper threads
    std::atomic<bool>* outOfMemory;   ///< set when the scratch buffer could not be had

    bool Read(void* dst, std::size_t bytes, std::int64_t at) { return ReadAt(fd, dst, bytes, at); }

    void Advance(std::size_t done) {
        // Counts the pixels done in this part, from its own begin.
        if (progress) progress->Advance(static_cast<std::int64_t>(done - begin));
    }

    template <class In, class Out, class Op, class After>
    bool Run(Out* out, int planes, Op op, After after) {
        // step counts pixels: 1 MiB / 2 = 524288 for 16-bit input.
        const std::size_t step = std::max<std::size_t>(1, kChunkBytes / sizeof(In));
        const std::size_t planeBytes = static_cast<std::size_t>(pixels) * sizeof(In);
        std::vector<std::uint8_t> temp;
        // The output is read into directly only when one plane keeps its sample size; 8-bit input
        // to float, or three planes stored one after another but written interleaved, go through
        // the temporary.
        const bool inPlace = planes == 1 && sizeof(In) == sizeof(Out);
        if (!inPlace) {
            try {
                // One step of every plane; bad_alloc becomes the flag instead of escaping a helper
                // thread, where it would end the program.
                temp.resize(std::min(step, end - begin) * sizeof(In) * std::size_t(planes));
            } catch (const std::bad_alloc&) {
                *outOfMemory = true;
                return false;
            }
        }
        for (std::size_t start = begin; start < end; start += step) {
            const std::size_t n = std::min(step, end - start);
            // Byte position of pixel start in the first plane; plane p lies planeBytes further on.
            const std::int64_t at = offset + static_cast<std::int64_t>(start * sizeof(In));
            if (inPlace) {
                // Compiled only for pairs of equal size, where the read bytes can stay in the
                // output.
                if constexpr (sizeof(In) == sizeof(Out)) {
                    // start - base indexes the buffer: rows 10 and 11 of a 512-wide image give
                    // begin = base = 5120, so the first step writes from out[0].
                    Out* o = out + (start - base);
                    if (!Read(o, n * sizeof(In), at)) return false;
                    fits::SwapToNative(o, n, sizeof(In));
                    fits::ConvertInPlace<In, Out>(o, n, op);
                    after(o, n);
                }
            } else if (planes == 1) {
                if (!Read(temp.data(), n * sizeof(In), at)) return false;
                fits::SwapToNative(temp.data(), n, sizeof(In));
                fits::ConvertSamples<In, 1>(temp.data(), out + (start - base), n, op);
                after(out + (start - base), n);
            } else {
                for (int p = 0; p < 3; ++p) {
                    std::uint8_t* t = temp.data() + std::size_t(p) * n * sizeof(In);
                    // Each plane is read for the same pixel range, p planes past the first.
                    if (!Read(t, n * sizeof(In), at + static_cast<std::int64_t>(std::size_t(p) * planeBytes)))
                        return false;
                    fits::SwapToNative(t, n, sizeof(In));
                }
                // The red, green and blue of pixel start go to o[(start - base) * 3 + 0..2], so
                // plane p is written from o + p.
                Out* o = out + (start - base) * 3;
                for (int p = 0; p < 3; ++p)
                    fits::ConvertSamples<In, 3>(temp.data() + std::size_t(p) * n * sizeof(In), o + p, n, op);
                // after sees all n * 3 samples, so the extremes cover every plane.
                after(o, n * 3);
            }
            Advance(start + n);
        }
        return true;
    }

    /// Unscaled IEEE data, one plane: one pass over each step in place.
    template <class T> bool RunIeee(T* out, fits::MinMax& mm) {
        // No temporary: stored and held floats are the same size, and one pass swaps, blanks
        // non-finite values and updates the extremes of the step just read.
        const std::size_t step = kChunkBytes / sizeof(T);
        for (std::size_t start = begin; start < end; start += step) {
            const std::size_t n = std::min(step, end - start);
            T* o = out + (start - base);
            if (!Read(o, n * sizeof(T), offset + static_cast<std::int64_t>(start * sizeof(T)))) return false;
            fits::SwapBlankMinMax(o, n, mm);
            Advance(start + n);
        }
        return true;
    }
};

struct NoAfter {
    template <class T> void operator()(T*, std::size_t) const {}
};
// Only float and double overloads: the integer kinds pass NoAfter and report no extremes.
struct TrackMinMax {
    fits::MinMax& m;
    void operator()(const float* p, std::size_t n) const { fits::UpdateMinMax(p, n, m); }
    void operator()(const double* p, std::size_t n) const { fits::UpdateMinMax(p, n, m); }
};

template <class In> double AsDouble(In v) { return static_cast<double>(v); }

}  // namespace

bool TFitsReader::ConvertPart(void* buffer, std::int64_t begin, std::int64_t end, fits::QuarterProgress* progress,
                              fits::MinMax& mm, std::int64_t base) {
    // A fresh Pipeline per call, so parts on different threads share only the descriptor, the
    // output buffer and outOfMemory_.
    Pipeline pipe{fd_,      DataOffset,    Naxis1 * Naxis2, static_cast<std::size_t>(begin), static_cast<std::size_t>(end),
                  static_cast<std::size_t>(base), progress, &outOfMemory_};
    const int planes = OutputPlanes();
    TrackMinMax track{mm};
    const double bs = Bscale, bz = Bzero;
    // Unscaled IEEE data can skip the per-sample arithmetic.
    const bool scaled = !(Bscale == 1.0 && Bzero == 0.0);

    switch (TypeCode) {
        case kFitsCodeU8: case dkU8Rgb: case kFitsCodeU8Shifted:
            // Bytes are copied as stored; the BZERO -128 offset is not applied here but reported
            // through HeldKind.
            return pipe.Run<std::uint8_t>(static_cast<std::uint8_t*>(buffer), planes, fits::Identity{}, NoAfter{});
        case dkU16Shifted: case dkU16RgbShifted: case dkU16: case dkU16Rgb:
            // All four 16-bit kinds get the top bit flipped: stored 0x8000 becomes 0x0000 and
            // 0x7FFF becomes 0xFFFF.
            return pipe.Run<std::uint16_t>(static_cast<std::uint16_t*>(buffer), planes,
                                           [](std::uint16_t v) { return std::uint16_t(v ^ 0x8000u); }, NoAfter{});
        case dkU32Shifted: case dkU32RgbShifted:
            return pipe.Run<std::uint32_t>(static_cast<std::uint32_t*>(buffer), planes,
                                           [](std::uint32_t v) { return v ^ 0x80000000u; }, NoAfter{});
        case dkU32:
            return pipe.Run<std::uint32_t>(static_cast<std::uint32_t*>(buffer), planes, fits::Identity{}, NoAfter{});
        case dkF32: case dkF32Rgb: {
            auto* out = static_cast<float*>(buffer);
            // Computed in double and narrowed to float: stored 100 with BSCALE 0.5 and BZERO 10
            // gives 60.0f.
            auto scale = [bs, bz](auto v) { return fits::Blank(static_cast<float>(AsDouble(v) * bs + bz)); };
            switch (Bitpix) {
                case -32:
                    if (scaled) return pipe.Run<float>(out, planes, [scale](float v) { return scale(v); }, track);
                    // Colour still needs the temporary to interleave its planes.
                    if (planes == 1) return pipe.RunIeee(out, mm);
                    return pipe.Run<float>(out, planes, [](float v) { return fits::Blank(v); }, track);
                case 8: return pipe.Run<std::uint8_t>(out, planes, scale, track);
                case 16: return pipe.Run<std::int16_t>(out, planes, scale, track);
                case 32: return pipe.Run<std::int32_t>(out, planes, scale, track);
                default: return false;
            }
        }
        case dkI64: {
            // Exact integer arithmetic modulo 2^64: the classification made
            // sure that every physical value fits the 64-bit slot.
            auto* out = static_cast<std::int64_t*>(buffer);
            // Classify bounded both to integral values in 128-bit range; as uint64 they wrap
            // modulo 2^64, so v * s + z comes out exact whenever the physical value fits. E.g.
            // BZERO 2^63: stored INT64_MIN gives 0 and INT64_MAX gives the bits of UINT64_MAX.
            const auto s = static_cast<std::uint64_t>(static_cast<__int128>(Bscale));
            const auto z = static_cast<std::uint64_t>(static_cast<__int128>(Bzero));
            auto phys = [s, z](auto v) {
                return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)) * s + z);
            };
            switch (Bitpix) {
                case 8: return pipe.Run<std::uint8_t>(out, 1, phys, NoAfter{});
                case 16: return pipe.Run<std::int16_t>(out, 1, phys, NoAfter{});
                case 32: return pipe.Run<std::int32_t>(out, 1, phys, NoAfter{});
                case 64: return pipe.Run<std::int64_t>(out, 1, phys, NoAfter{});
                default: return false;
            }
        }
        case dkF64: {
            auto* out = static_cast<double*>(buffer);
            auto scale = [bs, bz](auto v) { return fits::Blank(AsDouble(v) * bs + bz); };
            switch (Bitpix) {
                case -64:
                    if (scaled) return pipe.Run<double>(out, 1, [scale](double v) { return scale(v); }, track);
                    return pipe.RunIeee(out, mm);
                case 8: return pipe.Run<std::uint8_t>(out, 1, scale, track);
                case 16: return pipe.Run<std::int16_t>(out, 1, scale, track);
                case 32: return pipe.Run<std::int32_t>(out, 1, scale, track);
                case 64: return pipe.Run<std::int64_t>(out, 1, scale, track);
                default: return false;
            }
        }
        default: return false;  // dkI64Special and dkF80 hold no samples
    }
}

std::int64_t TFitsReader::ReadData(void* buffer, std::size_t bufferBytes, const ProgressCallback& progressCb) {
    outOfMemory_ = false;
    const std::size_t need = OutputBytes();
    // Refused without a usable header, with a buffer smaller than OutputBytes, or when the file is
    // shorter than the data unit.
    if (need == 0 || buffer == nullptr || bufferBytes < need) return 0;
    if (!DataInFile()) return 0;
    try {
        // The input byte count on success, 0 on any failure; outOfMemory_ tells a failed
        // allocation from a failed read.
        return ConvertAll(buffer, progressCb);
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;  // the bookkeeping of the parts
        return 0;
    }
}

TDataKind TFitsReader::HeldKind() const {
    if (TypeCode == kFitsCodeU8 || TypeCode == kFitsCodeU8Shifted) {
        if (Bscale == 1.0 && Bzero == 0.0) return dkU8;
        if (Bscale == 1.0 && Bzero == -128.0) return dkU8FitsShifted;
    }
    return TDataKind(TypeCode);
}

// Extremes are computed but dropped; base = row * Naxis1 puts the row's first pixel at index 0 of
// the buffer.
bool TFitsReader::ReadRow(std::int64_t row, void* buffer, std::size_t bufferBytes) {
    outOfMemory_ = false;
    const std::size_t need = static_cast<std::size_t>(Naxis1) * std::size_t(OutputPlanes()) *
                             std::size_t(BytesPerSample(HeldKind()));
    // row < Naxis2 keeps (row + 1) * Naxis1 inside the image.
    if (OutputBytes() == 0 || buffer == nullptr || bufferBytes < need || row < 0 || row >= Naxis2) return false;
    if (!DataInFile()) return false;
    fits::MinMax mm;
    try {
        return ConvertPart(buffer, row * Naxis1, (row + 1) * Naxis1, nullptr, mm, row * Naxis1);
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
        return false;
    }
}

bool TFitsReader::ReadRows(std::int64_t first, std::int64_t count, void* buffer, std::size_t bufferBytes,
                           fits::MinMax* extremes) {
    outOfMemory_ = false;
    // first > Naxis2 - count is the overflow-free form of first + count > Naxis2.
    if (OutputBytes() == 0 || buffer == nullptr || first < 0 || count <= 0 || first > Naxis2 - count) return false;
    const std::size_t need = static_cast<std::size_t>(Naxis1) * std::size_t(count) * std::size_t(OutputPlanes()) *
                             std::size_t(BytesPerSample(HeldKind()));
    if (bufferBytes < need || !DataInFile()) return false;
    fits::MinMax mm;
    try {
        // The caller's extremes are passed straight through and not reset, so calls over
        // successive blocks of rows accumulate into them.
        if (!ConvertPart(buffer, first * Naxis1, (first + count) * Naxis1, nullptr, extremes ? *extremes : mm,
                         first * Naxis1))
            return false;
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
        return false;
    }
    return true;
}

bool TFitsReader::ReadRawRows16(std::int64_t first, std::int64_t count, void* buffer, std::size_t bufferBytes) {
    const TDataKind kind = HeldKind();
    // Only single-plane stored 16-bit data, copied as stored: big-endian and without the top-bit
    // flip.
    if ((kind != dkU16 && kind != dkU16Shifted) || OutputPlanes() != 1 || Bitpix != 16) return false;
    if (buffer == nullptr || first < 0 || count <= 0 || first > Naxis2 - count || !DataInFile()) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(Naxis1) * 2;
    if (bufferBytes < rowBytes * std::size_t(count)) return false;
    // E.g. 1000-wide rows are 2000 bytes, so row 3 starts at DataOffset + 6000.
    return ReadAt(fd_, buffer, rowBytes * std::size_t(count), DataOffset + first * std::int64_t(rowBytes));
}

// Converts the whole image only to learn MinValue and MaxValue; no samples are kept.
bool TFitsReader::ScanMinMax() {
    outOfMemory_ = false;
    if (OutputBytes() == 0 || !DataInFile()) return false;
    const std::int64_t pixels = Naxis1 * Naxis2;
    // 131072 pixels per step keeps the scratch at 1 MiB for one 8-byte plane; base = begin lands
    // each step at scratch index 0.
    const std::int64_t step = std::max<std::int64_t>(1, std::int64_t(kChunkBytes) / 8);
    const std::size_t pixelBytes = std::size_t(OutputPlanes()) * std::size_t(BytesPerSample(HeldKind()));
    fits::MinMax mm;
    try {
        std::vector<std::uint8_t> scratch(static_cast<std::size_t>(std::min(step, pixels)) * pixelBytes);
        for (std::int64_t begin = 0; begin < pixels; begin += step) {
            const std::int64_t end = std::min(pixels, begin + step);
            if (!ConvertPart(scratch.data(), begin, end, nullptr, mm, begin)) return false;
        }
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
        return false;
    }
    MinValue = mm.Min;
    MaxValue = mm.Max;
    return true;
}

std::int64_t TFitsReader::ConvertAll(void* buffer, const ProgressCallback& progressCb) {

    const std::int64_t pixels = Naxis1 * Naxis2;
    // Large images are split into contiguous parts converted side by side;
    // the calling thread takes the first part and reports the progress.
    int parts = 1;
    // Parts follow the input size: 300 MiB with a MinBytesPerPart of 64 MiB gives 4 parts when
    // Threads is at least 4.
    if (Threads > 1 && MinBytesPerPart > 0)
        parts = static_cast<int>(std::clamp<std::int64_t>(inputBytes_ / MinBytesPerPart, 1, Threads));
    std::vector<fits::MinMax> mm(static_cast<std::size_t>(parts));
    std::vector<char> ok(static_cast<std::size_t>(parts), 0);
    // Even split of the pixels: 10 pixels in 3 parts gives bounds 0, 3, 6, 10.
    auto bound = [&](int i) { return pixels * i / parts; };
    std::vector<std::thread> helpers;
    for (int i = 1; i < parts; ++i) {
        try {
            // Parts write disjoint ranges of one buffer with base 0 and their own mm and ok slots;
            // ok is vector<char>, not vector<bool>, so each slot is its own memory location.
            helpers.emplace_back([this, buffer, i, &bound, &mm, &ok] {
                ok[std::size_t(i)] = ConvertPart(buffer, bound(i), bound(i + 1), nullptr, mm[std::size_t(i)], 0);
            });
        } catch (...) {
            // No thread to be had: the calling thread converts this part too.
            ok[std::size_t(i)] = ConvertPart(buffer, bound(i), bound(i + 1), nullptr, mm[std::size_t(i)], 0);
        }
    }
    // The progress total is part 0's pixel count, so reports follow the calling thread's own part.
    fits::QuarterProgress progress(progressCb, bound(1), ProgressIntervalMs);
    ok[0] = ConvertPart(buffer, 0, bound(1), &progress, mm[0], 0);
    // Joined before the results are read; a thread still joinable at destruction would end the
    // program.
    for (auto& t : helpers) t.join();

    fits::MinMax all;
    for (int i = 0; i < parts; ++i) {
        // One failed part fails the whole read, returning 0 and leaving MinValue and MaxValue
        // unchanged.
        if (!ok[std::size_t(i)]) return 0;
        all.Min = std::min(all.Min, mm[std::size_t(i)].Min);
        all.Max = std::max(all.Max, mm[std::size_t(i)].Max);
    }
    MinValue = all.Min;
    MaxValue = all.Max;
    // The input byte count, non-zero for any usable image.
    return inputBytes_;
}

}  // namespace nebulka
