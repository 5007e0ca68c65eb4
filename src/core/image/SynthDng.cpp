/*
 * Assembles a small little-endian DNG in memory. It holds a raw IFD describing a 16-bit
 * colour-filter mosaic and, optionally, a second IFD for a JPEG preview that carries EXIF written
 * through Exiv2. The entry helpers encode tag values as little-endian bytes. WriteIfd appends an
 * IFD with its longer values after it and reports where each value field sits. SynthDngBytes
 * writes the IFDs first, then patches offsets into them as it appends the preview and pixel data.
 * When the caller supplies no mosaic or preview pixels of the exact size, built-in patterns are
 * generated instead.
 */
#include "core/image/SynthDng.h"

#include <algorithm>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <turbojpeg.h>

namespace nebulka {

namespace {

// TIFF field types.
enum : std::uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kSRational = 10 };

// Count is the number of values of the field's type, not the number of bytes.
struct Entry {
    std::uint16_t Tag, Type;
    std::uint32_t Count;
    std::string Bytes;  // the value, little-endian
};

void Put16(std::string& s, std::uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// Overwrites four bytes already in s, which lets an offset be patched after later data is
// appended. at + 4 must not pass the end of s.
void Set32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

Entry Shorts(std::uint16_t tag, std::initializer_list<std::uint32_t> v) {
    Entry e{tag, kShort, std::uint32_t(v.size()), {}};
    for (auto x : v) Put16(e.Bytes, x);
    return e;
}
Entry Longs(std::uint16_t tag, std::initializer_list<std::uint32_t> v) {
    Entry e{tag, kLong, std::uint32_t(v.size()), {}};
    for (auto x : v) Put32(e.Bytes, x);
    return e;
}
Entry Bytes(std::uint16_t tag, std::initializer_list<std::uint8_t> v) {
    Entry e{tag, kByte, std::uint32_t(v.size()), {}};
    for (auto x : v) e.Bytes += char(x);
    return e;
}
Entry Ascii(std::uint16_t tag, const std::string& text) {
    // The count includes the terminating zero byte that TIFF ASCII fields carry.
    return Entry{tag, kAscii, std::uint32_t(text.size() + 1), text + '\0'};
}
Entry Rationals(std::uint16_t tag, std::uint16_t type, std::initializer_list<std::int32_t> v) {
    // Values come in numerator/denominator pairs, so the count is half the list; 18 values make 9
    // rationals.
    Entry e{tag, type, std::uint32_t(v.size() / 2), {}};
    for (auto x : v) Put32(e.Bytes, static_cast<std::uint32_t>(x));
    return e;
}

/// Appends an IFD at the end of `out` (entries sorted by tag, no next IFD);
/// values longer than 4 bytes follow it. Returns the IFD's offset.
/// `patch` entries of type LONG whose value is to be set later are returned
/// as the offsets of their value fields.
std::uint32_t WriteIfd(std::string& out, std::vector<Entry> entries, std::vector<std::pair<std::uint16_t, std::size_t>>* fields) {
    // Entries are sorted because TIFF readers expect ascending tags. The sort works on the
    // by-value copy of entries.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.Tag < b.Tag; });
    const std::uint32_t at = static_cast<std::uint32_t>(out.size());
    // Out-of-line values begin right after the IFD: a 2-byte count, 12 bytes per entry and a
    // 4-byte next offset. With 23 entries at offset 8, that is 8 + 2 + 276 + 4 = 290.
    std::uint32_t extra = at + 2 + 12 * std::uint32_t(entries.size()) + 4;
    std::string tail;
    Put16(out, std::uint32_t(entries.size()));
    for (const Entry& e : entries) {
        Put16(out, e.Tag);
        Put16(out, e.Type);
        Put32(out, e.Count);
        // The recorded position is the entry's 4-byte value field. Patching it with Set32 is only
        // meaningful for an inline single LONG.
        if (fields) fields->push_back({e.Tag, out.size()});
        if (e.Bytes.size() <= 4) {
            std::string v = e.Bytes;
            // Values of up to four bytes sit inside the entry, zero-padded on the right.
            v.resize(4, '\0');
            out += v;
        } else {
            Put32(out, extra + std::uint32_t(tail.size()));
            tail += e.Bytes;
            // The padding keeps every out-of-line value at an even offset.
            if (tail.size() % 2) tail += '\0';
        }
    }
    // A zero next-IFD offset ends the chain.
    Put32(out, 0);
    out += tail;
    return at;
}

std::string CompressJpeg(const std::vector<std::uint8_t>& rgb, std::uint32_t w, std::uint32_t h, int quality) {
    tjhandle tj = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // The row pitch is w × 3 and chroma is not subsampled; any compression failure yields an empty
    // string.
    const int rc = tjCompress2(tj, rgb.data(), int(w), int(w * 3), int(h), TJPF_RGB, &buf, &size, TJSAMP_444, quality, 0);
    std::string out = rc == 0 ? std::string(reinterpret_cast<char*>(buf), size) : std::string();
    tjFree(buf);
    tjDestroy(tj);
    return out;
}

std::string WithExif(const std::string& jpeg, const SynthDng& f) {
    // When there is nothing to add, the JPEG is returned unchanged, and an empty one stays empty.
    if (jpeg.empty() || (f.ExposureTime.empty() && f.Model.empty() && f.Orientation == 0)) return jpeg;
    try {
        // The JPEG is opened from memory. writeMetadata rewrites Exiv2's io buffer, which is then
        // read back whole below.
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.data()), long(jpeg.size()));
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        if (!f.Model.empty()) exif["Exif.Image.Model"] = f.Model;
        if (f.Orientation) exif["Exif.Image.Orientation"] = std::uint16_t(f.Orientation);
        if (!f.ExposureTime.empty()) {
            const auto slash = f.ExposureTime.find('/');
            exif["Exif.Photo.ExposureTime"] = Exiv2::URational(std::stoi(f.ExposureTime.substr(0, slash)),
                                                               std::stoi(f.ExposureTime.substr(slash + 1)));
        }
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf buf = io.read(static_cast<long>(io.size()));
        std::string out(reinterpret_cast<const char*>(buf.pData_), std::size_t(buf.size_));
        // The EXIF segment first, right after the start marker, as cameras
        // write it: the JFIF segment goes.
        if (out.size() > 6 && static_cast<unsigned char>(out[2]) == 0xFF && static_cast<unsigned char>(out[3]) == 0xE0) {
            const std::size_t length =
                (std::size_t(static_cast<unsigned char>(out[4])) << 8) | static_cast<unsigned char>(out[5]);
            out.erase(2, 2 + length);
        }
        return out;
    } catch (const std::exception&) {
        return "";  // Exiv2's errors, and an ExposureTime that is not "n/d"
    }
}

}  // namespace

std::uint16_t SynthDngSample(const SynthDng& f, std::uint32_t x, std::uint32_t y) {
    // Each colour a ramp of its own, well inside the range.
    const int colour = (y % 2) * 2 + (x % 2);  // 0 R, 1 G, 2 G, 3 B
    static constexpr std::uint32_t base[4] = {4000, 12000, 12000, 20000};
    // Worked value: x = 3, y = 2 gives 12000 + (21 + 10) % 1000 = 12031; every sample stays within
    // 4000..20999.
    return static_cast<std::uint16_t>(base[colour] + (x * 7 + y * 5) % 1000 + 0 * f.Width);
}

std::vector<std::uint8_t> SynthDngPreviewRgb(const SynthDng& f) {
    std::vector<std::uint8_t> rgb(std::size_t(f.PreviewWidth) * f.PreviewHeight * 3);
    for (std::uint32_t y = 0; y < f.PreviewHeight; ++y)
        for (std::uint32_t x = 0; x < f.PreviewWidth; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * f.PreviewWidth + x) * 3];
            // Left half red, right half blue, brighter downwards: any turn shows.
            const auto level = static_cast<std::uint8_t>(60 + 150 * y / (f.PreviewHeight > 1 ? f.PreviewHeight - 1 : 1));
            p[0] = x < f.PreviewWidth / 2 ? level : 20;
            p[1] = 40;
            p[2] = x < f.PreviewWidth / 2 ? 20 : level;
        }
    return rgb;
}

std::string SynthDngPreviewJpeg(const SynthDng& f) {
    // The caller's pixels are used only when they hold exactly width × height × 3 bytes; otherwise
    // the test pattern is generated.
    const bool own = f.PreviewRgb && f.PreviewRgb->size() == std::size_t(f.PreviewWidth) * f.PreviewHeight * 3;
    return WithExif(CompressJpeg(own ? *f.PreviewRgb : SynthDngPreviewRgb(f), f.PreviewWidth, f.PreviewHeight,
                                 f.JpegQuality),
                    f);
}

std::string SynthDngBytes(const SynthDng& f) {
    const std::size_t pixels = std::size_t(f.Width) * f.Height;
    // Zero sides are refused, and so are mosaics over 0xF0000000 bytes, so the mosaic length fits
    // the 32-bit offset and size fields.
    if (f.Width == 0 || f.Height == 0 || pixels * 2 > 0xF0000000u) return "";
    // The caller's mosaic is used only when its size matches exactly.
    const bool own = f.Cfa && f.Cfa->size() == pixels;
    std::string cfa(pixels * 2, '\0');
    for (std::uint32_t y = 0; y < f.Height; ++y)
        for (std::uint32_t x = 0; x < f.Width; ++x) {
            const std::size_t i = std::size_t(y) * f.Width + x;
            const std::uint16_t v = own ? (*f.Cfa)[i] : SynthDngSample(f, x, y);
            // Each sample is stored low byte first, matching the "II" byte order.
            cfa[2 * i] = char(v & 0xFF);
            cfa[2 * i + 1] = char(v >> 8);
        }
    const std::string jpeg = f.Preview ? SynthDngPreviewJpeg(f) : std::string();
    // If a preview is requested but its JPEG or EXIF step fails, the whole file fails.
    if (f.Preview && jpeg.empty()) return "";

    // The header is the "II" byte-order mark, the value 42, and offset 8 for the first IFD, which
    // starts right after these eight bytes.
    std::string out = "II";
    Put16(out, 42);
    Put32(out, 8);
    std::vector<Entry> raw = {
        Longs(254, {0}), Longs(256, {f.Width}), Longs(257, {f.Height}), Shorts(258, {16}), Shorts(259, {1}),
        Shorts(262, {32803}), Ascii(271, "Nebulka"), Ascii(272, "Test DNG"), Longs(273, {0}), Shorts(277, {1}),
        Longs(278, {f.Height}), Longs(279, {std::uint32_t(cfa.size())}), Shorts(284, {1}),
        Shorts(33421, {2, 2}), Bytes(33422, {0, 1, 1, 2}), Bytes(50706, {1, 4, 0, 0}), Bytes(50707, {1, 1, 0, 0}),
        Ascii(50708, "Nebulka Test DNG"), Longs(50714, {0}), Longs(50717, {65535}),
        Rationals(50721, kSRational, {10000, 10000, 0, 10000, 0, 10000, 0, 10000, 10000, 10000, 0, 10000, 0, 10000, 0,
                                      10000, 10000, 10000}),
        Rationals(50728, kRational, {1, 1, 1, 1, 1, 1}), Shorts(50778, {21})};
    // Optional tags are appended after the list; WriteIfd's sort still puts them in order.
    if (f.RawOrientation) raw.push_back(Shorts(274, {f.RawOrientation}));
    // A placeholder whose value field is later set to the preview IFD's offset.
    if (f.Preview) raw.push_back(Longs(330, {0}));
    std::vector<std::pair<std::uint16_t, std::size_t>> rawFields;
    WriteIfd(out, raw, &rawFields);
    auto field = [&](const std::vector<std::pair<std::uint16_t, std::size_t>>& fs, std::uint16_t tag) {
        for (const auto& [t, at] : fs)
            if (t == tag) return at;
        return std::size_t(0);  // not reached: every field asked for is written
    };

    if (f.Preview) {
        std::vector<std::pair<std::uint16_t, std::size_t>> previewFields;
        const std::uint32_t ifd = WriteIfd(
            out,
            {Longs(254, {1}), Longs(256, {f.PreviewWidth}), Longs(257, {f.PreviewHeight}), Shorts(258, {8, 8, 8}),
             Shorts(259, {7}), Shorts(262, {6}), Longs(273, {0}), Shorts(277, {3}), Longs(278, {f.PreviewHeight}),
             Longs(279, {std::uint32_t(jpeg.size())}), Shorts(284, {1})},
            &previewFields);
        // This can be patched only now, once the preview IFD has been written and its offset is
        // known.
        Set32(out, field(rawFields, 330), ifd);
        if (out.size() % 2) out += '\0';
        // The preview's tag 273 field points at the end of the buffer, where the JPEG is appended
        // next, at an even offset.
        Set32(out, field(previewFields, 273), std::uint32_t(out.size()));
        out += jpeg;
    }
    if (out.size() % 2) out += '\0';
    // The pixel data goes last. The raw IFD's tag 273 field points to the current end of the
    // buffer; its byte count was already set to cfa.size().
    Set32(out, field(rawFields, 273), std::uint32_t(out.size()));
    out += cfa;
    return out;
}

}  // namespace nebulka
