#include "core/image/Exif.h"

#include <charconv>
#include <exiv2/exiv2.hpp>
#include <mutex>

namespace nebulka {

namespace {

constexpr std::uint16_t kOrientationTag = 274;
constexpr std::uint16_t kExposureTimeTag = 33434;

/// Tags of the block's structure rather than of the picture: the pointers
/// to the Exif, GPS and interoperability directories.
bool IsStructureTag(const Exiv2::Exifdatum& d) {
    const std::uint16_t t = d.tag();
    return t == 34665 || t == 34853 || t == 40965;
}
/// Longest value text the information list shows (a maker's binary blob
/// would otherwise fill a row with thousands of numbers).
constexpr std::size_t kShownTextMax = 200;

bool LeadingDigits(const std::string& s, std::size_t& i, std::int64_t& out) {
    const std::size_t start = i;
    out = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (out > (INT64_MAX - 9) / 10) return false;
        out = out * 10 + (s[i] - '0');
        ++i;
    }
    return i > start;
}

std::string Fixed(double x, int digits) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, digits);
    return std::string(buf, r.ptr);
}

std::string ShownText(const Exiv2::Exifdatum& d, const Exiv2::ExifData& all) {
    std::string text = d.tag() == kExposureTimeTag ? ExposureTimeText(d.toString()) : d.print(&all);
    if (text.size() > kShownTextMax) {
        // Cut at a character boundary.
        std::size_t cut = kShownTextMax;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
        text += "\xE2\x80\xA6";  // …
    }
    return text;
}

}  // namespace

void PrepareExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

std::string ExposureTimeText(const std::string& value) {
    std::size_t i = 0;
    std::int64_t num = 0, den = 0;
    if (!LeadingDigits(value, i, num) || i + 1 >= value.size()) return value;
    ++i;  // the separator
    if (!LeadingDigits(value, i, den) || den == 0) return value;
    if (den == 1) return std::to_string(num) + " s";
    if (num == 0) return "0 s";
    if (num >= den) {
        std::string t = Fixed(static_cast<double>(num) / static_cast<double>(den), 6);
        while (!t.empty() && t.back() == '0') t.pop_back();
        if (!t.empty() && t.back() == '.') t.pop_back();
        return t + " s";
    }
    return "1/" + Fixed(static_cast<double>(den) / static_cast<double>(num), 0) + " s";
}

bool ReadJpegExif(const std::uint8_t* data, std::size_t size, TExifInfo& out) {
    if (!data || size < 4) return false;
    PrepareExiv2();
    TExifInfo info;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(data, static_cast<long>(size));
        if (!image.get()) return false;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        for (const Exiv2::Exifdatum& d : exif) {
            // Maker notes, the EXIF thumbnail's own directory and the
            // directory pointers say nothing about the picture shown.
            if (Exiv2::ExifTags::isMakerGroup(d.groupName()) || d.groupName() == "Thumbnail" || IsStructureTag(d))
                continue;
            TExifTag t;
            t.Tag = d.tag();
            t.Key = d.key();
            t.Name = d.tagName();
            t.Value = d.toString();
            if (t.Value.empty()) continue;
            t.Text = ShownText(d, exif);
            if (t.Tag == kOrientationTag && d.groupName() == "Image" && d.count() > 0) {
                const long v = d.toLong(0);
                info.Orientation = v >= 0 && v <= 255 ? static_cast<std::uint8_t>(v) : 0;
            }
            info.Tags.push_back(std::move(t));
        }
    } catch (const std::exception&) {
        // Exiv2::AnyError and allocation failures: a block that cannot be
        // read is no block; the picture itself is unaffected.
        return false;
    }
    if (info.Tags.empty()) return false;
    out = std::move(info);
    return true;
}

std::vector<TFitHeaderLine> ExifRows(const TExifInfo& exif) {
    std::vector<TFitHeaderLine> rows;
    rows.reserve(exif.Tags.size());
    for (const TExifTag& t : exif.Tags) rows.push_back({t.Name, t.Text});
    return rows;
}

}  // namespace nebulka
