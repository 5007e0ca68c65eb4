/*
 * Reads SER planetary videos. ParseSerHeader decodes the fixed 178-byte header. TSERsoubor::Open
 * then checks that header against the file and works out the frame geometry and sample kind.
 * ReadFrame, ReadFramePart and WillRead find each frame by a computed offset and use positioned
 * reads on the one descriptor. TSerImageReader wraps a TSERsoubor for the image reader contract:
 * Open copies the geometry and builds the labelled header rows, PrepareFrame sizes the output
 * buffer, and ReadFrame or ReadFramePart fill it. Frames stored as BGR are swapped to R, G, B
 * after each read, so callers only ever see RGB order.
 */
#include "core/image/SerReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text/TextIds.h"
#include "core/text/jazyk.h"

namespace nebulka {

namespace {
// Builds a little-endian 32-bit value byte by byte, so the result depends neither on the host's
// byte order nor on the alignment of p. For example, bytes 01 00 00 80 give 0x80000001, which
// reads as a negative int32.
std::int32_t Int32At(const std::uint8_t* p) {
    const std::uint32_t u = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                            std::uint32_t(p[3]) << 24;
    return static_cast<std::int32_t>(u);
}

// Builds a little-endian 64-bit value. The loop starts at the last byte, so p[0] ends up in the
// lowest eight bits.
std::int64_t Int64At(const std::uint8_t* p) {
    std::uint64_t u = 0;
    for (int k = 7; k >= 0; --k) u = u << 8 | p[k];
    return static_cast<std::int64_t>(u);
}

/// A text field: up to its first zero byte, at most `width` bytes.
std::string TextAt(const std::uint8_t* p, std::size_t width) {
    // memchr looks no further than width, so a field with no zero byte yields all width bytes and
    // nothing past the field is read.
    const void* zero = std::memchr(p, 0, width);
    const std::size_t n = zero ? std::size_t(static_cast<const std::uint8_t*>(zero) - p) : width;
    return std::string(reinterpret_cast<const char*>(p), n);
}

/// Reads exactly `bytes` bytes at `offset`; false on an error or the end of the file.
bool ReadAt(int fd, void* destination, std::int64_t bytes, std::int64_t offset) {
    auto* d = static_cast<std::uint8_t*>(destination);
    while (bytes > 0) {
        // Each pread asks for at most 2^30 bytes, so a large frame is read in pieces and each
        // request stays well within what ssize_t can report.
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(bytes, std::int64_t(1) << 30));
        const ssize_t n = ::pread(fd, d, chunk, static_cast<off_t>(offset));
        // A read interrupted by a signal before any data arrives is retried at the same offset.
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before all the bytes came, and it fails like an error does. A
        // short positive read advances the pointers and loops.
        if (n <= 0) return false;
        d += n;
        bytes -= n;
        offset += n;
    }
    return true;
}

/// BGR pixels to RGB in place: the first and third sample of every pixel trade places.
template <class T>
void SwapRedBlue(T* samples, std::int64_t pixels) {
    // samples holds 3 × pixels values. T sets the step, so the same loop serves 8-bit and 16-bit
    // samples.
    for (std::int64_t i = 0; i < pixels; ++i) {
        T* p = samples + 3 * i;
        const T b = p[0];
        p[0] = p[2];
        p[2] = b;
    }
}

// ColorId 100 and 101 are the three-plane layouts; every lower value, mosaic patterns included, is
// one plane.
int PlanesOf(std::int32_t colorId) { return colorId >= 100 ? 3 : 1; }
}  // namespace

// b must hold all 178 bytes. The offsets follow the layout: a 14-byte id, seven int32 fields at
// 14..41, three 40-byte texts at 42..161, and two int64 stamps at 162 and 170.
TSerHeader ParseSerHeader(const std::uint8_t* b) {
    TSerHeader h;
    h.FileId = TextAt(b, 14);
    h.LuId = Int32At(b + 14);
    h.ColorId = Int32At(b + 18);
    h.LittleEndian = Int32At(b + 22);
    h.ImageWidth = Int32At(b + 26);
    h.ImageHeight = Int32At(b + 30);
    h.PixelDepthPerPlane = Int32At(b + 34);
    h.FrameCount = Int32At(b + 38);
    h.Observer = TextAt(b + 42, 40);
    h.Instrument = TextAt(b + 82, 40);
    h.Telescope = TextAt(b + 122, 40);
    h.DateTime = Int64At(b + 162);
    h.DateTimeUtc = Int64At(b + 170);
    return h;
}

// Worked example: ticks 864000000000 (one day) give days 307, era 0, yearOfEra 0, dayOfYear 307, m
// 10, day 2, month 1 and year 1, which prints 0001-01-02 00:00:00.000.
std::string SerTimeStampText(std::int64_t ticks, bool utc) {
    std::string text = std::to_string(ticks);
    // 100 ns ticks; the last one of 9999-12-31 is the largest date.
    constexpr std::int64_t kTicksPerDay = 864000000000;
    constexpr std::int64_t kLastTick = 3155378975999999999;
    // Zero, negative values and values past the last day are not dates; they come back as the bare
    // number.
    if (ticks <= 0 || ticks > kLastTick) return text;
    // Days since 0001-01-01 into a proleptic Gregorian date (the 400-year
    // cycles counted from 0000-03-01, so that a leap day ends each year).
    const std::int64_t days = ticks / kTicksPerDay + 306;  // from 0000-03-01
    const std::int64_t era = days / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Finds the year within the 400-year era, correcting for the leap days of the 4-, 100- and
    // 400-year rules before dividing by 365.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months are counted from March using 153-day spans of five months; dayOfYear 307 gives m 10,
    // which is January.
    const std::int64_t m = (5 * dayOfYear + 2) / 153;  // 0 = March
    const int day = int(dayOfYear - (153 * m + 2) / 5 + 1);
    const int month = int(m < 10 ? m + 3 : m - 9);
    // January and February belong to the March-based year before them, hence the +1.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // The remainder is the time of day. Dividing by 10000 truncates to whole milliseconds rather
    // than rounding.
    const std::int64_t ofDay = ticks % kTicksPerDay;
    const std::int64_t ms = ofDay / 10000;
    // The longest text (a four-digit year, a 19-digit number in brackets and " UTC") is about 50
    // characters, well inside 96.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02d %02lld:%02lld:%02lld.%03lld%s (%s)",
                  static_cast<long long>(year), month, day, static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000), utc ? " UTC" : "", text.c_str());
    return buffer;
}

// Thirteen labels, in the same order as the values SerHeaderRows builds. The endian row is not
// translated, and the UTC row reuses the start-time label.
std::vector<std::string> SerRowLabels(TLanguage language) {
    auto label = [language](int text) { return std::string(Text(language, text)); };
    return {label(txCaptureProgram), label(txSerId),      label(txDataFormat),
            "Endian",                label(txWidth),      label(txHeight),
            label(txColourDepth),    label(txFrameCount), label(txObserver),
            label(txInstrument),     label(txTelescopeOrLens), label(txStartTime),
            label(txStartTime) + " (UTC)"};
}

std::vector<TFitHeaderLine> SerHeaderRows(const TSerHeader& h, TLanguage language) {
    const std::vector<std::string> values = {
        h.FileId, std::to_string(h.LuId), std::to_string(h.ColorId), std::to_string(h.LittleEndian),
        std::to_string(h.ImageWidth), std::to_string(h.ImageHeight), std::to_string(h.PixelDepthPerPlane),
        std::to_string(h.FrameCount), h.Observer, h.Instrument, h.Telescope, SerTimeStampText(h.DateTime, false),
        SerTimeStampText(h.DateTimeUtc, true)};
    const std::vector<std::string> labels = SerRowLabels(language);
    std::vector<TFitHeaderLine> rows;
    // Labels and values are paired by index, so the two lists must keep the same length and order.
    for (std::size_t i = 0; i < values.size(); ++i) rows.push_back({labels[i], values[i]});
    return rows;
}

std::int64_t TSERsoubor::Open(const std::string& path) {
    // Closes and resets first, so a failed Open leaves no geometry or frame count from an earlier
    // file.
    Close();
    FrameCount = 0;
    FrameSize = 0;
    PixelCount = 0;
    Width = Height = 0;
    Kind = dkU8FitsShifted;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return 0;
    struct stat st {};
    std::uint8_t bytes[kSerHeaderBytes];
    // Non-regular files, and files with no byte past the header, are refused before the header is
    // read.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= kSerHeaderBytes ||
        !ReadAt(fd_, bytes, kSerHeaderBytes, 0)) {
        Close();
        return 0;
    }
    FileBytes = st.st_size;
    Header = ParseSerHeader(bytes);
    const TSerHeader& h = Header;
    // A side of 0 would give an image whose samples do not match its size;
    // one above 65535 is no SER frame.
    if (h.ColorId < 0 || h.ColorId > 101 || h.PixelDepthPerPlane < 1 || h.PixelDepthPerPlane > 16 ||
        h.ImageWidth < 1 || h.ImageWidth > kSerMaxSide || h.ImageHeight < 1 || h.ImageHeight > kSerMaxSide) {
        Close();
        return 0;
    }
    // Depths of 9..16 bits take two bytes per sample; 1..8 bits take one.
    const int planes = PlanesOf(h.ColorId);
    const int bytesPerSample = h.PixelDepthPerPlane > 8 ? 2 : 1;
    Width = h.ImageWidth;
    Height = h.ImageHeight;
    // Worked example: 640 × 480 RGB at 16 bits gives PixelCount 307200 and FrameSize 307200 × 3 ×
    // 2 = 1843200.
    PixelCount = std::int64_t(Width) * Height;                 // below 2^32
    FrameSize = PixelCount * planes * bytesPerSample;           // below 2^35: no overflow
    // For example, mono 8-bit becomes dkU8FitsShifted and RGB 16-bit becomes dkU16RgbShifted.
    Kind = planes == 3 ? (bytesPerSample == 1 ? dkU8Rgb : dkU16RgbShifted)
                       : (bytesPerSample == 1 ? dkU8FitsShifted : dkU16Shifted);
    // Only the frames the file holds whole; a header FrameCount of 0 (a
    // capture that never wrote its header again) takes them all.
    const std::int64_t inFile = (FileBytes - kSerHeaderBytes) / FrameSize;
    // Integer division drops a trailing partial frame. A file of 178 + 10 × 1843200 + 5 bytes
    // holds 10 frames, so a header claiming 12 is cut to 10.
    FrameCount = h.FrameCount > 0 ? std::min<std::int64_t>(h.FrameCount, inFile) : inFile;
    // A data area shorter than one frame gives inFile 0, and Open fails.
    if (FrameCount <= 0) {
        Close();
        FrameCount = 0;
        return 0;
    }
    return FrameCount;
}

bool TSERsoubor::ReadFrame(std::int64_t index, void* destination) {
    // The unsigned cast turns a negative index into a huge value, so one comparison rejects both
    // ends of the range.
    if (fd_ < 0 || static_cast<std::uint64_t>(index) >= static_cast<std::uint64_t>(FrameCount)) return false;
    if (!ReadAt(fd_, destination, FrameSize, FrameOffset(index))) return false;
    // The swap runs after the whole frame is in. Kind tells 8-bit samples from 16-bit ones.
    if (Header.ColorId == 101) {
        if (Kind == dkU8Rgb) SwapRedBlue(static_cast<std::uint8_t*>(destination), PixelCount);
        else SwapRedBlue(static_cast<std::uint16_t*>(destination), PixelCount);
    }
    return true;
}

bool TSERsoubor::ReadFramePart(std::int64_t index, std::uint64_t first, std::uint64_t count,
                               void* destination) const {
    if (fd_ < 0 || static_cast<std::uint64_t>(index) >= static_cast<std::uint64_t>(FrameCount)) return false;
    const auto frame = static_cast<std::uint64_t>(FrameSize);
    const auto unit = static_cast<std::uint64_t>(PixelBytes());
    // The check is written as count > frame - first rather than first + count > frame, so large
    // values cannot wrap. Whole-pixel multiples ensure the BGR swap never splits a pixel.
    if (first > frame || count > frame - first || first % unit != 0 || count % unit != 0) return false;
    // A zero-length part succeeds without touching the file.
    if (count == 0) return true;
    if (!ReadAt(fd_, destination, std::int64_t(count), FrameOffset(index) + std::int64_t(first))) return false;
    if (Header.ColorId == 101) {
        const auto pixels = std::int64_t(count / unit);
        if (Kind == dkU8Rgb) SwapRedBlue(static_cast<std::uint8_t*>(destination), pixels);
        else SwapRedBlue(static_cast<std::uint16_t*>(destination), pixels);
    }
    return true;
}

void TSERsoubor::WillRead(std::int64_t index) const {
    // This is only a hint: the result of posix_fadvise is ignored.
    if (fd_ < 0 || static_cast<std::uint64_t>(index) >= static_cast<std::uint64_t>(FrameCount)) return;
    ::posix_fadvise(fd_, static_cast<off_t>(FrameOffset(index)), static_cast<off_t>(FrameSize), POSIX_FADV_WILLNEED);
}

void TSERsoubor::Close() {
    // Resetting to -1 means a second Close never closes the same descriptor again.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    FrameCount = 0;
}

TLoadError TSerImageReader::Open(const std::string& path, const ProgressCallback& /*progress*/) {
    Close();
    ResetDescription();
    // Every failure of the inner Open is reported as corrupted, including a path that cannot be
    // opened.
    if (ser_.Open(path) == 0) return leCorrupted;
    // The rows are built once per Open, in the language given at construction.
    header_ = SerHeaderRows(ser_.Header, language_);
    width_ = static_cast<std::uint32_t>(ser_.Width);
    height_ = static_cast<std::uint32_t>(ser_.Height);
    kind_ = ser_.Kind;
    rangeClass_ = RangeClassOfKind(kind_);
    frameCount_ = ser_.FrameCount;
    return leNone;
}

TLoadError TSerImageReader::ReadFrame(std::int64_t index, TLoadResult& out) {
    const TLoadError code = PrepareFrame(index, out);
    if (code != leNone) return code;
    // On a failed read, out is emptied together with its partly filled buffer, so a caller never
    // gets half a frame.
    if (!ser_.ReadFrame(index, out.Data.Data())) {
        out = TLoadResult{};
        return leCorrupted;
    }
    return leNone;
}

bool TSerImageReader::ReadFramePart(std::int64_t index, std::uint64_t first, std::uint64_t count,
                                    std::uint8_t* samples) const {
    // samples is the start of the whole frame, so adding first puts each part where it sits in the
    // full frame. Several parts can then fill one buffer.
    return ser_.ReadFramePart(index, first, count, samples + first);
}

TLoadError TSerImageReader::PrepareFrame(std::int64_t index, TLoadResult& out) {
    // A block of exactly one frame that `out` holds is read into again:
    // stepping through a video then touches no new memory.
    SampleBuffer block = std::move(out.Data);
    // out is reset only after its buffer has been taken out, so every early return below leaves
    // out empty.
    out = TLoadResult{};  // no samples, error 1 until the frame is in
    if (!ser_.IsOpen() || index < 0 || index >= ser_.FrameCount) return leCorrupted;
    const auto bytes = static_cast<std::size_t>(ser_.FrameSize);
    // Only a block of exactly one frame's size is kept. Any other block is freed before a new one
    // is allocated.
    if (block.Size() == bytes) out.Data = std::move(block);
    else block.Free();
    // Open has checked this frame against the file's length.
    if (out.Data.Empty() && !out.Data.Allocate(bytes)) {
        out.ErrorCode = leNoMemory;
        return leNoMemory;
    }
    out.Width = width_;
    out.Height = height_;
    out.Kind = kind_;
    out.RangeClass = rangeClass_;
    out.IsColour = IsColourKind(kind_) ? 1 : 0;
    out.PixelCount = ser_.PixelCount;
    out.ErrorCode = leNone;
    return leNone;
}

void TSerImageReader::Close() { ser_.Close(); }

}  // namespace nebulka
