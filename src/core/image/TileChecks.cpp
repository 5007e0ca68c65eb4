#include "core/image/TileChecks.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <zlib.h>

namespace nebulka {

std::string TrimBlanks(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || static_cast<unsigned char>(s[b]) < 32)) ++b;
    while (e > b && (s[e - 1] == ' ' || static_cast<unsigned char>(s[e - 1]) < 32)) --e;
    return std::string(s.substr(b, e - b));
}

namespace {

constexpr std::int64_t kBlock = 2880;

/// Whether `bytes` hold one whole gzip stream that inflates to at most
/// `limit` bytes. `z` is an inflate state made for gzip streams, reused from
/// tile to tile.
bool GzipStreamEndsWithin(z_stream& z, std::vector<std::uint8_t>& bytes, std::int64_t limit) {
    if (inflateReset(&z) != Z_OK) return false;
    z.next_in = bytes.data();
    z.avail_in = static_cast<uInt>(bytes.size());
    std::uint8_t out[1 << 15];
    std::int64_t total = 0;
    for (;;) {
        z.next_out = out;
        z.avail_out = sizeof out;
        const int r = inflate(&z, Z_NO_FLUSH);
        total += static_cast<std::int64_t>(sizeof out - z.avail_out);
        if (total > limit) return false;
        if (r == Z_STREAM_END) return true;
        // Z_BUF_ERROR with room for output: the bytes ended before the
        // stream did. Anything else but progress is a damaged stream.
        if (r != Z_OK) return false;
    }
}

/// Reads a Rice tile's bits from its first byte on, never past its last.
class TileBits {
public:
    TileBits(const std::uint8_t* begin, const std::uint8_t* end) : p_(begin), end_(end) {}

    /// The next `n` bits (1..32) as a number, false when the tile ends first.
    bool Read(int n, std::uint32_t& value) {
        while (held_ < n) {
            if (p_ == end_) return false;
            bits_ = bits_ << 8 | *p_++;
            held_ += 8;
        }
        held_ -= n;
        value = static_cast<std::uint32_t>((bits_ >> held_) & ((std::uint64_t(1) << n) - 1));
        return true;
    }

    /// Passes the zero bits up to and including the next one bit.
    bool SkipUnary() {
        for (;;) {
            const std::uint64_t rest = held_ ? bits_ & ((std::uint64_t(1) << held_) - 1) : 0;
            if (rest != 0) {
                held_ = 63 - std::countl_zero(rest);  // the bits below the one bit
                return true;
            }
            if (p_ == end_) return false;
            bits_ = *p_++;
            held_ = 8;
        }
    }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    std::uint64_t bits_ = 0;
    int held_ = 0;
};

}  // namespace

bool RiceTileDecodesWithin(const std::uint8_t* bytes, std::size_t length, std::int64_t pixels, int bytePix,
                           int blockSize) {
    // Per sample size: the bits of a block's code, and the code that marks a
    // block of raw differences.
    int codeBits = 0, rawCode = 0;
    switch (bytePix) {
        case 1: codeBits = 3; rawCode = 7; break;
        case 2: codeBits = 4; rawCode = 15; break;
        case 4: codeBits = 5; rawCode = 26; break;
        default: return false;
    }
    if (pixels < 1 || blockSize < 1 || length < static_cast<std::size_t>(bytePix)) return false;
    // The first sample as it is, then the differences in blocks.
    TileBits in(bytes + bytePix, bytes + length);
    const int rawBits = bytePix * 8;
    for (std::int64_t done = 0; done < pixels;) {
        const std::int64_t n = std::min<std::int64_t>(blockSize, pixels - done);
        done += n;
        std::uint32_t code = 0;
        if (!in.Read(codeBits, code)) return false;
        if (code == 0) continue;  // every difference zero
        if (static_cast<int>(code) >= rawCode) {
            if (static_cast<int>(code) > rawCode) return false;
            for (std::int64_t i = 0; i < n; ++i)
                if (!in.Read(rawBits, code)) return false;
            continue;
        }
        // Each difference: its high part in unary, then code - 1 low bits.
        const int low = static_cast<int>(code) - 1;
        for (std::int64_t i = 0; i < n; ++i) {
            if (!in.SkipUnary()) return false;
            if (low > 0 && !in.Read(low, code)) return false;
        }
    }
    return true;
}

namespace {

/// Every byte of the card printable ASCII, as a FITS card must be.
bool Printable(std::string_view card) {
    for (const char ch : card)
        if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7e) return false;
    return true;
}

/// A header card's value without its comment, quotes and blanks.
std::string CardValue(std::string_view card) {
    if (card.size() < 10 || card.substr(8, 2) != "= ") return {};
    std::string_view v = card.substr(10);
    std::size_t b = v.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    v = v.substr(b);
    if (v.front() == '\'') {
        const std::size_t e = v.find('\'', 1);
        return TrimBlanks(v.substr(1, e == std::string_view::npos ? std::string_view::npos : e - 1));
    }
    return TrimBlanks(v.substr(0, v.find('/')));
}

/// A card value as the library reads it into an integer: a decimal number
/// truncated towards zero, T as 1 and F as 0. False for anything else and
/// for magnitudes above `limit`.
bool CardInteger(const std::string& value, std::int64_t& out, double limit = 2147483647.0) {
    if (value == "T" || value == "F") {
        out = value == "T";
        return true;
    }
    std::string number = value;
    for (char& ch : number) {
        if (ch == 'D' || ch == 'd') ch = 'E';
        if (!std::isdigit(static_cast<unsigned char>(ch)) && ch != '+' && ch != '-' && ch != '.' && ch != 'E' &&
            ch != 'e')
            return false;
    }
    if (number.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(number.c_str(), &end);
    if (errno != 0 || end != number.c_str() + number.size() || !std::isfinite(d) || std::fabs(d) > limit)
        return false;
    out = static_cast<std::int64_t>(d);
    return true;
}

/// A card's key field (its first 8 bytes): blank (commentary), or letters,
/// digits, '-' and '_' followed by blanks only.
bool KeyFieldSound(std::string_view field) {
    const std::size_t last = field.find_last_not_of(' ');
    if (last == std::string_view::npos) return true;
    for (std::size_t i = 0; i <= last; ++i) {
        const unsigned char ch = static_cast<unsigned char>(field[i]);
        const bool letterOrDigit = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
        if (!letterOrDigit && ch != '-' && ch != '_') return false;
    }
    return true;
}

/// The keys of a compressed image's header that the library reads as
/// integers while it opens the file.
bool IsCompressionInteger(const std::string& key) {
    auto numbered = [&](std::string_view stem) {
        return key.size() > stem.size() && key.rfind(stem, 0) == 0 &&
               key.find_first_not_of("0123456789", stem.size()) == std::string::npos;
    };
    return key == "ZBITPIX" || key == "ZNAXIS" || key == "ZBLANK" || key == "BLANK" || key == "ZDITHER0" ||
           numbered("ZNAXIS") || numbered("ZTILE");
}

}  // namespace

/// Walks the headers of every HDU of the file `fd` (`size` bytes) and
/// collects the Rice-compressed ones with the parameters the library decodes
/// their tiles with: the block size from ZVAL1 (32 without it) and the bytes
/// per sample from ZVAL2 (4 without it), unless ZNAME1 names BYTEPIX or ZNAME2
/// names BLOCKSIZE, when the two trade places; it ignores any further ZNAMEi.
/// The library reads these as soon as it opens a file, for every HDU, and a
/// block size of 0 ends the process there (a division by zero), as does a
/// compressed image's tile size (ZTILEn) of 0, so this runs before it opens
/// the file. False, the file refused, for values a writer never gives: in a
/// compressed image's header, an integer parameter (IsCompressionInteger)
/// that is not printable or not an integer, a tile size below 1 or given
/// twice, a key field that is not a key; a name card of another name, or
/// the same name twice, a value that is not a positive integer, bytes per
/// sample other than 1, 2, 4 and 8 (the library reads 8 as 4).
bool ScanRiceHeaders(int fd, std::int64_t size, std::vector<RiceHdu>& out) {
    std::string block(static_cast<std::size_t>(kBlock), ' ');
    for (std::int64_t at = 0; at + kBlock <= size;) {
        const std::int64_t start = at;
        // The cards the scan needs; the library reads the first of repeated keys.
        std::string bitpix, naxis, pcount, gcount, image, type, names[2], values[2];
        bool compressionBad = false;
        std::vector<std::string> tileKeys;  // ZTILEn seen: a writer gives each once
        bool seen[2] = {false, false};
        std::vector<std::string> axes;
        bool ended = false;
        while (!ended && at + kBlock <= size) {
            if (::pread(fd, block.data(), block.size(), at) != static_cast<ssize_t>(block.size())) return true;
            if (start == at && block.compare(0, 8, start == 0 ? "SIMPLE  " : "XTENSION") != 0) return true;
            at += kBlock;
            for (std::size_t c = 0; c < block.size(); c += 80) {
                const std::string_view card(block.data() + c, 80);
                // Keys are matched whatever their case, as the library does.
                std::string key = TrimBlanks(card.substr(0, 8));
                for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                // The library ends a header at a card that starts "END ",
                // whatever follows on the card.
                if (card.substr(0, 3) == "END" && (key == "END" || card[3] == ' ')) {
                    ended = true;
                    break;
                }
                // A key with blanks before or inside it, or a byte no key
                // holds: the library's copy of such a compressed header into
                // the image's ran for seconds in some builds.
                if (!KeyFieldSound(card.substr(0, 8))) compressionBad = true;
                auto first = [&](std::string& slot) {
                    if (slot.empty()) slot = CardValue(card) + " ";  // the blank marks "seen"
                };
                if (key == "BITPIX") first(bitpix);
                else if (key == "NAXIS") first(naxis);
                else if (key == "PCOUNT") first(pcount);
                else if (key == "GCOUNT") first(gcount);
                else if (key == "ZCMPTYPE") first(type);
                else if (key == "ZIMAGE") first(image);
                if (IsCompressionInteger(key)) {
                    // A byte outside printable ASCII makes the library read
                    // no number at all (and divide by the 0 it is left with
                    // for a tile size); a value it cannot read as a number
                    // overruns the buffer of its error message.
                    std::int64_t v = 0;
                    if (!Printable(card) || !CardInteger(CardValue(card), v, 9.2e18)) compressionBad = true;
                    if (key.rfind("ZTILE", 0) == 0 && v < 1) compressionBad = true;
                }
                if (key.rfind("ZTILE", 0) == 0) {
                    // Twice: the library may read either, as its key search
                    // starts where the last one ended, and the tiles it
                    // decodes are then not those checked here.
                    if (std::find(tileKeys.begin(), tileKeys.end(), key) != tileKeys.end()) compressionBad = true;
                    tileKeys.push_back(key);
                }
                if ((key == "ZNAME1" || key == "ZNAME2" || key == "ZVAL1" || key == "ZVAL2") && !Printable(card))
                    return false;
                if (key == "ZNAME1") first(names[0]);
                else if (key == "ZNAME2") first(names[1]);
                else if (key == "ZVAL1" || key == "ZVAL2") {
                    const int i = key[4] - '1';
                    if (!seen[i]) values[i] = CardValue(card);
                    seen[i] = true;
                } else if (key.size() > 5 && key.rfind("NAXIS", 0) == 0 && key.size() < 9) {
                    const std::size_t n = static_cast<std::size_t>(std::atoi(key.c_str() + 5));
                    if (n >= 1 && n <= 999) {
                        if (axes.size() < n) axes.resize(n);
                        if (axes[n - 1].empty()) axes[n - 1] = CardValue(card) + " ";
                    }
                }
            }
        }
        if (!ended) return true;  // the library finds no further HDU
        // The library reads a compressed image's parameters as it opens it.
        if (TrimBlanks(image) == "T" && compressionBad) return false;

        std::string kind = TrimBlanks(type);
        for (char& ch : kind) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (kind.rfind("RICE", 0) == 0) {
            RiceHdu hdu;
            hdu.headerStart = start;
            bool named[2] = {false, false};  // BLOCKSIZE, BYTEPIX
            for (int i = 0; i < 2; ++i) {
                bool blocks = i == 0;
                if (!names[i].empty()) {
                    const std::string n = TrimBlanks(names[i]);
                    if (n != "BLOCKSIZE" && n != "BYTEPIX") return false;
                    blocks = n == "BLOCKSIZE";
                    if (named[blocks ? 0 : 1]) return false;
                    named[blocks ? 0 : 1] = true;
                }
                if (!seen[i]) continue;
                std::int64_t v = 0;
                if (!CardInteger(values[i], v)) return false;
                if (blocks) {
                    if (v < 1) return false;
                    hdu.blockSize = static_cast<int>(v);
                } else {
                    if (v != 1 && v != 2 && v != 4 && v != 8) return false;
                    hdu.bytePix = v == 8 ? 4 : static_cast<int>(v);
                }
            }
            out.push_back(hdu);
        }

        // The data unit: |BITPIX| / 8 * GCOUNT * (PCOUNT + NAXIS1 * ... * NAXISn).
        // Sizes the file cannot hold end the walk (the library finds no HDU
        // beyond them either).
        const double most = static_cast<double>(size);
        std::int64_t bits = 0, n = 0, p = 0, g = 1;
        if (!CardInteger(TrimBlanks(bitpix), bits) || !CardInteger(TrimBlanks(naxis), n) || n < 0 ||
            n > static_cast<std::int64_t>(axes.size()))
            return true;
        if (!pcount.empty() && (!CardInteger(TrimBlanks(pcount), p, most) || p < 0)) return true;
        if (!gcount.empty() && (!CardInteger(TrimBlanks(gcount), g, most) || g < 0)) return true;
        __int128 elements = n > 0 ? 1 : 0;
        for (std::int64_t i = 0; i < n; ++i) {
            std::int64_t v = 0;
            if (!CardInteger(TrimBlanks(axes[static_cast<std::size_t>(i)]), v, most) || v < 0) return true;
            elements *= v;
            if (elements > size) elements = size + 1;
        }
        const __int128 bytes = static_cast<__int128>(bits < 0 ? -bits : bits) / 8 * g * (p + elements);
        if (bytes < 0 || bytes > size - at) return true;  // ends outside the file: the library stops there
        at += static_cast<std::int64_t>((bytes + kBlock - 1) / kBlock * kBlock);
    }
    return true;
}

/// The tiles of a compressed image (the current HDU, a binary table) lie
/// inside the table's heap: every row's descriptors of the columns that hold
/// tiles name at most as many elements as the heap has bytes, within it. The
/// library sizes its buffer for a tile from that count before reading it, so
/// a count the file cannot hold would otherwise be allocated.
bool TilesInsideTheHeap(const TCfitsioApi& c, fitsfile* f) {
    int status = 0;
    LONGLONG heap = 0, rows = 0;
    if (c.ReadKey(f, TLONGLONG, "PCOUNT", &heap, nullptr, &status) != 0 || heap < 0) return false;
    if (c.RowCount(f, &rows, &status) != 0 || rows < 0) return false;
    for (const char* name : {"COMPRESSED_DATA", "GZIP_COMPRESSED_DATA", "UNCOMPRESSED_DATA"}) {
        int column = 0;
        char templ[32];
        std::snprintf(templ, sizeof templ, "%s", name);
        if (c.ColumnNumber(f, CASEINSEN, templ, &column, &status) != 0) {
            status = 0;  // a table without that column
            continue;
        }
        for (LONGLONG row = 1; row <= rows; ++row) {
            LONGLONG length = 0, offset = 0;
            if (c.ReadDescriptor(f, column, row, &length, &offset, &status) != 0) return false;
            if (length < 0 || offset < 0 || length > heap || offset > heap - length) return false;
        }
    }
    return true;
}

namespace {

/// The compression named by the current HDU's ZCMPTYPE, in capitals; ""
/// when the card cannot be read (the library refuses such a file itself).
std::string CompressionKind(const TCfitsioApi& c, fitsfile* f) {
    int status = 0;
    char type[FLEN_VALUE] = {0};
    if (c.ReadKey(f, TSTRING, "ZCMPTYPE", type, nullptr, &status) != 0) return {};
    std::string kind = TrimBlanks(type);
    for (char& ch : kind) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return kind;
}

/// Hands `check` the stored bytes of every tile the image's first `planes`
/// planes are decoded from, with the tile's sample count (smaller in the
/// last tile of an axis) and a whole tile's, in table order (first axis
/// fastest), read as the library reads them. False when a tile cannot be
/// read or `check` refuses one.
template <class Check>
bool EachTile(const TCfitsioApi& c, fitsfile* f, int naxis, const LONGLONG naxes[3], std::int64_t planes,
              Check check) {
    int status = 0;
    int column = 0;
    char name[] = "COMPRESSED_DATA";
    if (c.ColumnNumber(f, CASEINSEN, name, &column, &status) != 0) return true;  // no such tiles
    LONGLONG rows = 0;
    if (c.RowCount(f, &rows, &status) != 0 || rows < 0) return false;

    std::int64_t tile[3] = {naxes[0], 1, 1}, across[3] = {1, 1, 1}, extent[3] = {1, 1, 1};
    for (int a = 0; a < naxis; ++a) {
        const std::string key = "ZTILE" + std::to_string(a + 1);
        LONGLONG v = 0;
        int s = 0;
        if (c.ReadKey(f, TLONGLONG, key.c_str(), &v, nullptr, &s) == 0) {
            if (v < 1) return false;
            tile[a] = std::min<std::int64_t>(v, naxes[a]);
        } else if (s != KEY_NO_EXIST) {
            return false;
        }
        extent[a] = naxes[a];
        across[a] = (naxes[a] + tile[a] - 1) / tile[a];
    }
    const std::int64_t planeTiles = (planes + tile[2] - 1) / tile[2];
    const LONGLONG last = static_cast<LONGLONG>(
        std::min<__int128>(rows, static_cast<__int128>(across[0]) * across[1] * planeTiles));
    const std::int64_t wholeTile = static_cast<std::int64_t>(
        std::min<__int128>(static_cast<__int128>(tile[0]) * tile[1] * tile[2], INT64_MAX / 8));

    std::vector<std::uint8_t> bytes;
    for (LONGLONG row = 1; row <= last; ++row) {
        LONGLONG length = 0, offset = 0;
        if (c.ReadDescriptor(f, column, row, &length, &offset, &status) != 0) return false;
        if (length == 0) continue;  // a tile kept in another column
        bytes.resize(static_cast<std::size_t>(length));
        int anyNull = 0;
        if (c.ReadBytes(f, column, row, 1, length, 0, bytes.data(), &anyNull, &status) != 0) return false;
        std::int64_t index = row - 1, pixels = 1;
        for (int a = 0; a < 3; ++a) {
            const std::int64_t at = index % across[a];
            index /= across[a];
            pixels *= std::min(tile[a], extent[a] - at * tile[a]);
        }
        if (!check(bytes, pixels, wholeTile)) return false;
    }
    return true;
}

}  // namespace

bool TilesDecodeWithin(const TCfitsioApi& c, fitsfile* f, int naxis, const LONGLONG naxes[3], std::int64_t planes,
                       const std::vector<RiceHdu>& riceHdus) {
    const std::string kind = CompressionKind(c, f);
    if (kind.rfind("GZIP", 0) == 0) {
        // The library grows its output buffer for a gzip tile for as long as
        // the inflater asks for room, and a stream cut short (a tile's length
        // in its descriptor smaller than its stream) asks for ever: a file of
        // a few kilobytes kept it reallocating for minutes.
        z_stream z{};
        if (inflateInit2(&z, 15 + 16) != Z_OK) return false;
        struct End {
            z_stream& z;
            ~End() { inflateEnd(&z); }
        } end{z};
        return EachTile(c, f, naxis, naxes, planes,
                        [&](std::vector<std::uint8_t>& bytes, std::int64_t, std::int64_t wholeTile) {
                            return GzipStreamEndsWithin(z, bytes, wholeTile * 8);
                        });
    }
    if (kind.rfind("RICE", 0) == 0) {
        // The library's Rice decoders look for the end of a tile only after
        // each block: a tile that ends early (cut short, or read with other
        // parameters than it was written with) makes them read on past its
        // buffer, far enough to end the process. The parameters are those
        // found for this HDU by its place in the file.
        int status = 0;
        LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
        if (c.HduAddress(f, &headStart, &dataStart, &dataEnd, &status) != 0) return false;
        const auto hdu = std::find_if(riceHdus.begin(), riceHdus.end(),
                                      [&](const RiceHdu& r) { return r.headerStart == headStart; });
        if (hdu == riceHdus.end()) return false;
        return EachTile(c, f, naxis, naxes, planes,
                        [&](std::vector<std::uint8_t>& bytes, std::int64_t pixels, std::int64_t) {
                            return RiceTileDecodesWithin(bytes.data(), bytes.size(), pixels, hdu->bytePix,
                                                         hdu->blockSize);
                        });
    }
    return true;
}

}  // namespace nebulka
