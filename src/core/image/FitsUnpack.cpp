/*
 * Rebuilds an image stored in a FITS file, whether tile-compressed or held in an extension, as a
 * plain FITS file that a reader of primary images can open. UnpackFitsImage checks the file's Rice
 * headers and then, through the cfitsio binding, picks an image HDU and checks its sizes against
 * the file. It then writes a new primary header and the raw stored samples into an anonymous
 * in-memory file that the caller reaches by a /proc/self/fd path. The TUnpackedFits it fills owns
 * that descriptor, and UnpackedHeaderRows later puts an "HDU" row in front of the copied cards.
 */
#include "core/image/FitsUnpack.h"

#include "core/image/CfitsioBinding.h"
#include "core/image/TileChecks.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nebulka {

// Matches names ending in ".fz" in any letter case, e.g. "m31.FZ"; names shorter than three
// characters never match.
bool IsCompressedFitsName(std::string_view fileName) {
    if (fileName.size() < 3) return false;
    const std::string_view tail = fileName.substr(fileName.size() - 3);
    return tail[0] == '.' && (tail[1] == 'f' || tail[1] == 'F') && (tail[2] == 'z' || tail[2] == 'Z');
}

// UnpackFitsImage stores the memory file here as soon as it is created, so any later error return
// still has it closed here.
TUnpackedFits::~TUnpackedFits() {
    if (Fd >= 0) ::close(Fd);
}

namespace {

// The FITS block length; headers and data units occupy whole blocks.
constexpr std::int64_t kBlock = 2880;

/// Closes a cfitsio file on every way out.
struct FitsHandle {
    const TCfitsioApi& api;
    fitsfile* f = nullptr;
    ~FitsHandle() {
        if (f) {
            int status = 0;
            api.CloseFile(f, &status);
        }
    }
};

// The key runs to the first blank or '='; then every blank and '=' is skipped. For example, "BZERO
// =  32768" gives Key "BZERO" and Value "32768", while Card keeps all 80 characters.
TFitHeaderLine SplitCard(std::string_view card) {
    std::size_t k = 0;
    while (k < card.size() && card[k] != ' ' && card[k] != '=') ++k;
    TFitHeaderLine line;
    line.Key = std::string(card.substr(0, k));
    while (k < card.size() && (card[k] == ' ' || card[k] == '=')) ++k;
    line.Value = TrimBlanks(card.substr(k));
    line.Card = std::string(card);
    return line;
}

// These keys are left out of the copied cards because the rebuilt header writes its own; the
// prefix test catches NAXIS and every NAXISn.
bool IsStructuralKey(const std::string& key) {
    if (key == "SIMPLE" || key == "XTENSION" || key == "BITPIX" || key == "PCOUNT" || key == "GCOUNT" ||
        key == "EXTEND" || key == "NEXTEND" || key == "END")
        return true;
    return key.rfind("NAXIS", 0) == 0;
}

// Builds an 80-column card: the key is padded or cut to 8 columns, then "= ", then the value
// right-aligned in 20 columns. For example, "4096" lands in columns 27 to 30.
std::string Card(const std::string& key, const std::string& value) {
    std::string c = key;
    c.resize(8, ' ');
    c += "= ";
    std::string v = value;
    if (v.size() < 20) v.insert(0, 20 - v.size(), ' ');
    c += v;
    c.resize(80, ' ');
    return c;
}

// Keeps writing after short writes and retries when a call is interrupted by a signal.
bool WriteAll(int fd, const void* data, std::size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::write(fd, p, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

// Returns 0 for any other BITPIX; the caller refuses that as corrupted.
int CfitsioType(int bitpix) {
    switch (bitpix) {
        case 8: return TBYTE;
        case 16: return TSHORT;
        case 32: return TINT;
        case 64: return TLONGLONG;
        case -32: return TFLOAT;
        case -64: return TDOUBLE;
        default: return 0;
    }
}

/// Stores `count` samples of `bytes` each in big-endian order, in place.
void ToBigEndian(std::uint8_t* p, std::size_t count, int bytes) {
    // Big-endian hosts already hold the samples in file order; other hosts reverse each sample's
    // bytes.
    if constexpr (std::endian::native == std::endian::big) return;
    for (std::size_t i = 0; i < count; ++i, p += bytes) std::reverse(p, p + bytes);
}

}  // namespace

TLoadError UnpackFitsImage(const std::string& path, const ProgressCallback& progress, TUnpackedFits& out, int hdu) {
    struct stat st {};
    // Only regular files are read; anything shorter than one block cannot hold a header.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return leCannotRead;
    const std::int64_t fileSize = static_cast<std::int64_t>(st.st_size);
    if (fileSize < kBlock) return leCorrupted;

    const TCfitsioApi* api = Cfitsio();
    if (!api) return leCannotRead;  // the library that decodes such files is missing
    const TCfitsioApi& c = *api;
    try {
        std::vector<RiceHdu> riceHdus;
        {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0) return leCannotRead;
            // The Rice headers are read on a descriptor of their own before cfitsio opens the
            // file; TilesDecodeWithin later checks the tiles against them.
            const bool sound = ScanRiceHeaders(fd, fileSize, riceHdus);
            ::close(fd);
            if (!sound) return leCorrupted;
        }
        FitsHandle h{c};
        int status = 0;
        // The disk-file entry: the name is taken literally, never as cfitsio's
        // extended file-name syntax.
        if (c.OpenDiskFile(&h.f, path.c_str(), READONLY, &status) != 0) {
            // The handle is cleared so FitsHandle does not close what a failed open left behind.
            h.f = nullptr;
            return leCorrupted;
        }
        int hdus = 0;
        if (c.NumHdus(h.f, &hdus, &status) != 0) return leCorrupted;

        // The first image HDU that holds a two- or three-axis image, or the
        // one asked for (the library counts from 1).
        int found = -1, bitpix = 0, naxis = 0;
        LONGLONG naxes[3] = {0, 0, 0};
        // The library counts HDUs from 1. For a requested HDU only that one is tried; one past the
        // end (e.g. hdu 5 of 2 HDUs: 6 to 2) tries none and ends in leExtendedData.
        const int firstTried = hdu >= 0 ? hdu + 1 : 1;
        const int lastTried = hdu >= 0 ? std::min(hdus, hdu + 1) : hdus;
        for (int i = firstTried; i <= lastTried && found < 0; ++i) {
            int type = 0;
            // The status is cleared for each HDU because cfitsio calls fail whenever the status
            // they are given already reports an error.
            status = 0;
            if (c.MoveToHdu(h.f, i, &type, &status) != 0) return leCorrupted;
            if (type != IMAGE_HDU) continue;
            int n = 0;
            if (c.ImageDimensions(h.f, &n, &status) != 0) return leCorrupted;
            if (n != 2 && n != 3) continue;
            // The third size starts at 1, so two-axis images pass the positive-size test.
            LONGLONG dims[3] = {0, 0, 1};
            if (c.ImageSize(h.f, n, dims, &status) != 0) return leCorrupted;
            if (dims[0] <= 0 || dims[1] <= 0 || dims[2] <= 0) continue;
            if (c.ImageType(h.f, &bitpix, &status) != 0) return leCorrupted;
            found = i;
            naxis = n;
            std::copy(dims, dims + 3, naxes);
        }
        if (found < 0) return leExtendedData;
        const int sampleBytes = std::abs(bitpix) / 8;
        const int dataType = CfitsioType(bitpix);
        if (dataType == 0) return leCorrupted;
        // Widths or heights above 2^32 - 1 are refused.
        if (naxes[0] > 0xFFFFFFFFll || naxes[1] > 0xFFFFFFFFll) return leCorrupted;

        int compressed = c.IsCompressedImage(h.f, &status);
        if (status != 0) return leCorrupted;
        if (compressed && !TilesInsideTheHeap(c, h.f)) return leCorrupted;
        // The HDU's stored bytes lie inside the file.
        LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
        if (c.HduAddress(h.f, &headStart, &dataStart, &dataEnd, &status) != 0) return leCorrupted;
        if (dataEnd > fileSize || dataStart > dataEnd) return leCorrupted;

        // The planes the plain reader converts: three for a three-plane image,
        // the first plane otherwise.
        const std::int64_t planes = naxis == 3 && naxes[2] == 3 ? 3 : 1;
        const std::int64_t width = naxes[0], height = naxes[1];
        // The product is taken in 128 bits so it cannot overflow. A compressed image may expand to
        // at most kMaxCompressionRatio times the file; a plain one must fit its own stored bytes.
        // For example, 4096 x 4096 x 1 plane x 2 bytes is 33554432.
        const __int128 bytes128 = static_cast<__int128>(width) * height * planes * sampleBytes;
        const __int128 limit = compressed ? static_cast<__int128>(fileSize) * kMaxCompressionRatio
                                          : static_cast<__int128>(dataEnd - dataStart);
        if (bytes128 > limit || bytes128 > (INT64_MAX >> 4)) return leCorrupted;
        const std::int64_t dataBytes = static_cast<std::int64_t>(bytes128);
        if (compressed && !TilesDecodeWithin(c, h.f, naxis, naxes, planes, riceHdus)) return leCorrupted;

        // The header as the uncompressed image has it.
        char* text = nullptr;
        int keys = 0;
        if (c.HeaderToText(h.f, 0, nullptr, 0, &text, &keys, &status) != 0) {
            // Freed with a status of its own: the library frees nothing
            // while the status it is given reports an error.
            int freeStatus = 0;
            if (text) c.FreeMemory(text, &freeStatus);
            return leCorrupted;
        }
        std::vector<TFitHeaderLine> cards;
        const std::size_t textLength = std::strlen(text);
        // Splits the header text every 80 characters and stops at END; a trailing piece shorter
        // than a card is dropped.
        for (std::size_t p = 0; p + 80 <= textLength; p += 80) {
            TFitHeaderLine line = SplitCard(std::string_view(text + p, 80));
            if (line.Key == "END") break;
            cards.push_back(std::move(line));
        }
        int freeStatus = 0;
        c.FreeMemory(text, &freeStatus);

        std::string extName;
        {
            char value[FLEN_VALUE] = {0};
            // A separate status keeps a missing EXTNAME from failing later calls; the name then
            // stays empty.
            int s = 0;
            if (c.ReadKey(h.f, TSTRING, "EXTNAME", value, nullptr, &s) == 0) extName = TrimBlanks(value);
        }

        // The rebuilt file: a plain primary header, then the samples as stored.
        const int fd = static_cast<int>(::memfd_create("nebulka-fits", MFD_CLOEXEC));
        if (fd < 0) return leNoMemory;
        out.Fd = fd;
        std::string head;
        head += Card("SIMPLE", "T");
        head += Card("BITPIX", std::to_string(bitpix));
        head += Card("NAXIS", std::to_string(naxis));
        for (int a = 0; a < naxis; ++a) head += Card("NAXIS" + std::to_string(a + 1), std::to_string(naxes[a]));
        for (const TFitHeaderLine& c : cards)
            if (!IsStructuralKey(c.Key)) head += c.Card;
        // An END card, then the header is padded with blanks up to a whole block.
        head += std::string("END").append(77, ' ');
        head.resize(static_cast<std::size_t>((static_cast<std::int64_t>(head.size()) + kBlock - 1) / kBlock * kBlock),
                    ' ');
        if (!WriteAll(fd, head.data(), head.size())) return leNoMemory;

        // Raw stored values, without BZERO/BSCALE: the plain reader applies them.
        if (c.SetScaling(h.f, 1.0, 0.0, &status) != 0) return leCorrupted;
        // ZTILE2 gives the tile height, so chunks cover whole rows of tiles and no tile is decoded
        // twice.
        long tileRows = 1;
        {
            long v = 0;
            int s = 0;
            if (compressed && c.ReadKey(h.f, TLONG, "ZTILE2", &v, nullptr, &s) == 0 && v > 0) tileRows = v;
        }
        // Chunks of whole tile rows, about 4 M samples each.
        std::int64_t chunkRows = std::max<std::int64_t>(1, (std::int64_t(4) << 20) / width);
        chunkRows = (chunkRows + tileRows - 1) / tileRows * tileRows;
        const std::int64_t rowsTotal = height * planes;
        chunkRows = std::min(chunkRows, rowsTotal);
        std::vector<std::uint8_t> chunk(static_cast<std::size_t>(chunkRows * width * sampleBytes));
        int lastPercent = -1;
        for (std::int64_t row = 0; row < rowsTotal; row += chunkRows) {
            const std::int64_t rows = std::min(chunkRows, rowsTotal - row);
            // cfitsio numbers pixels from 1.
            const LONGLONG first = static_cast<LONGLONG>(row * width + 1);
            const LONGLONG n = static_cast<LONGLONG>(rows * width);
            int anyNull = 0;
            if (dataType == TFLOAT) {
                // Blank float samples are read as NaN.
                float nul = std::numeric_limits<float>::quiet_NaN();
                c.ReadImage(h.f, dataType, first, n, &nul, chunk.data(), &anyNull, &status);
            } else if (dataType == TDOUBLE) {
                double nul = std::numeric_limits<double>::quiet_NaN();
                c.ReadImage(h.f, dataType, first, n, &nul, chunk.data(), &anyNull, &status);
            } else {
                c.ReadImage(h.f, dataType, first, n, nullptr, chunk.data(), &anyNull, &status);
            }
            // A memory failure in the library is reported as leNoMemory; every other read error
            // counts as corruption.
            if (status != 0) return status == MEMORY_ALLOCATION ? leNoMemory : leCorrupted;
            ToBigEndian(chunk.data(), static_cast<std::size_t>(n), sampleBytes);
            if (!WriteAll(fd, chunk.data(), static_cast<std::size_t>(n) * static_cast<std::size_t>(sampleBytes)))
                return leNoMemory;
            const int percent = static_cast<int>((row + rows) * 100 / rowsTotal);
            // A report is given only on entering a new quarter. For example, a first chunk at 10%
            // stays in quarter 0 (as -1/25 truncates to 0), so nothing is reported until 25%.
            if (progress && percent / 25 != lastPercent / 25) progress(percent);
            lastPercent = percent;
        }
        // Grows the file to a whole number of blocks; the bytes added read as zeros.
        const std::int64_t padded = (static_cast<std::int64_t>(head.size()) + dataBytes + kBlock - 1) / kBlock * kBlock;
        if (::ftruncate(fd, padded) != 0) return leNoMemory;

        // The plain reader opens files by path, and this path reaches the memory file for as long
        // as this process keeps it open.
        out.Path = "/proc/self/fd/" + std::to_string(fd);
        out.Header = std::move(cards);
        // Turns the library's 1-based index into a 0-based one.
        out.Hdu = found - 1;
        out.ExtName = extName;
        out.Compressed = compressed != 0;
        return leNone;
    } catch (const std::bad_alloc&) {
        return leNoMemory;
    }
}

// The first row has key "HDU", value such as "1 SCI" (the index, then EXTNAME when there is one)
// and an empty card text.
std::vector<TFitHeaderLine> UnpackedHeaderRows(const TUnpackedFits& unpacked) {
    std::vector<TFitHeaderLine> rows;
    rows.reserve(unpacked.Header.size() + 1);
    std::string name = std::to_string(unpacked.Hdu);
    if (!unpacked.ExtName.empty()) name += " " + unpacked.ExtName;
    rows.push_back({"HDU", name, std::string()});
    rows.insert(rows.end(), unpacked.Header.begin(), unpacked.Header.end());
    return rows;
}

}  // namespace nebulka
