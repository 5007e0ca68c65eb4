/*
 * Writes EXIF fields into an exported JPEG held in memory. FITS header values are stripped of
 * quotes and comments, then parsed as numbers, dates or text, and numbers become unsigned
 * rationals. A picture from a camera raw gets back the preview tags kept at load, minus those
 * about the preview; any other picture gets exposure, date, focal length, f-number and instrument
 * from its header. Exiv2 rewrites the metadata and the JPEG bytes are replaced only when the
 * rewritten file reads back whole.
 */
#include "core/image/ExifWrite.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <exiv2/exiv2.hpp>

#include "core/image/Exif.h"

namespace nebulka {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& s, std::size_t from, std::size_t to) {
    while (from < to && IsBlank(s[from])) ++from;
    while (to > from && IsBlank(s[to - 1])) --to;
    return s.substr(from, to - from);
}

/// The value without its comment: the text inside the quotes of a quoted
/// value (two apostrophes standing for one), or the text before "/".
std::string BareValue(const std::string& value) {
    std::size_t i = 0;
    while (i < value.size() && IsBlank(value[i])) ++i;
    // For a quoted value, a missing closing quote makes the text run to the end; "'O''Neil  ' /
    // who" gives "O'Neil".
    if (i < value.size() && value[i] == '\'') {
        std::string out;
        for (++i; i < value.size(); ++i) {
            if (value[i] == '\'') {
                if (i + 1 < value.size() && value[i + 1] == '\'') {
                    out += '\'';
                    ++i;
                    continue;
                }
                break;
            }
            out += value[i];
        }
        return Trimmed(out, 0, out.size());
    }
    // For an unquoted value, the text before the first "/" is taken; "  30.5 / [s]" gives "30.5".
    const std::size_t slash = value.find('/', i);
    return Trimmed(value, i, slash == std::string::npos ? value.size() : slash);
}

// Reads exactly `count` digits from `i` on, moving `i` past them; it fails on fewer digits or a
// non-digit.
bool Digits(const std::string& s, std::size_t& i, std::size_t count, int& out) {
    out = 0;
    for (std::size_t k = 0; k < count; ++k, ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

/// Tags of a raw file's preview that describe the preview, not the shot:
/// the exported picture has its own size and is already turned as shown.
bool DescribesPreview(const TExifTag& t) {
    return t.Tag == 274 || t.Tag == 40962 || t.Tag == 40963 || t.Tag == 256 || t.Tag == 257;
}

void PutRational(Exiv2::ExifData& exif, const char* key, double value) {
    TExifRational r;
    // A value without a rational form writes nothing, so the tag keeps whatever the JPEG already
    // had.
    if (ToExifRational(value, r)) exif[key] = Exiv2::URational(r.Numerator, r.Denominator);
}

void PutHeaderTags(Exiv2::ExifData& exif, const std::vector<TFitHeaderLine>& header) {
    double focal = 0, aperture = 0;
    bool haveFocal = false, haveAperture = false;
    for (const TFitHeaderLine& line : header) {
        double v = 0;
        std::string text;
        if (line.Key == "EXPTIME") {
            if (HeaderNumber(line.Value, v)) PutRational(exif, "Exif.Photo.ExposureTime", v);
        } else if (line.Key == "DATE-OBS") {
            if (ExifDateTime(line.Value, text)) exif["Exif.Image.DateTime"] = text;
        } else if (line.Key == "FOCALLEN") {
            // Focal length and aperture are only noted here: FNumber needs both, and they may come
            // in any order. A later invalid card of the same key clears its flag again.
            haveFocal = HeaderNumber(line.Value, focal) && focal > 0;
        } else if (line.Key == "APTDIA") {
            haveAperture = HeaderNumber(line.Value, aperture) && aperture > 0;
        } else if (line.Key == "INSTRUME") {
            text = HeaderQuotedText(line.Value);
            if (!text.empty()) exif["Exif.Image.Model"] = text;
        }
    }
    if (haveFocal) {
        PutRational(exif, "Exif.Photo.FocalLength", focal);
        // For example, FOCALLEN 1000 and APTDIA 200 give an f-number of 5, written as 5/1.
        if (haveAperture) PutRational(exif, "Exif.Photo.FNumber", focal / aperture);
    }
}

void PutKeptTags(Exiv2::ExifData& exif, const TExifInfo& kept) {
    for (const TExifTag& t : kept.Tags) {
        if (t.Key.empty() || DescribesPreview(t)) continue;
        try {
            // ExifData's operator[] adds the key when it is missing. If Exiv2 rejects the text,
            // the entry is erased rather than left with no or an old value.
            Exiv2::Exifdatum& d = exif[t.Key];
            if (d.setValue(t.Value) != 0) exif.erase(exif.findKey(Exiv2::ExifKey(t.Key)));
        } catch (const std::exception&) {
            // A tag Exiv2 cannot take back is left out; the others are written.
        }
    }
}

}  // namespace

bool HeaderNumber(const std::string& value, double& out) {
    std::string t = BareValue(value);
    // std::from_chars does not accept a leading '+'.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    for (char& c : t)
        if (c == 'D' || c == 'd') c = 'E';  // FITS writes double-precision exponents with D
    if (t.empty()) return false;
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be the number, so "12abc" fails; NaN and infinity are refused too.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ToExifRational(double value, TExifRational& out) {
    // Both parts must fit an unsigned 32-bit rational, and the value must be positive.
    if (!std::isfinite(value) || value <= 0 || value >= 4294967295.0) return false;
    if (value < 1) {
        // Values below 1 are first tried as 1/n. For example, 0.004 gives n = 250, and 1/250
        // matches within a relative 1e-9, so the result is 1/250.
        const double inverse = std::round(1 / value);
        if (inverse <= 4294967295.0 && std::fabs(1 / inverse - value) <= value * 1e-9) {
            out = {1, std::uint32_t(inverse)};
            return true;
        }
    }
    std::uint64_t den = 1;
    // The denominator grows by tens, up to a million, until value × den is an integer within a
    // relative 1e-6. For example, 2.5 gives 3 at den 1, which is off by 0.5; at den 10 it gives
    // exactly 25.
    while (den < 1000000 && std::fabs(std::round(value * double(den)) - value * double(den)) > 1e-6 * double(den) * value)
        den *= 10;
    const double num = std::round(value * double(den));
    // Values too fine for a millionth, or whose numerator would pass 32 bits, are refused.
    if (num < 1 || num > 4294967295.0) return false;
    std::uint64_t n = std::uint64_t(num), d = den;
    // Common tens are taken out first and the rest by Euclid's algorithm, so 25/10 has gcd 5 and
    // becomes 5/2. Since n and d are at least 1, the gcd a is never 0.
    while (d > 1 && n % 10 == 0 && d % 10 == 0) {
        n /= 10;
        d /= 10;
    }
    std::uint64_t a = n, b = d;
    while (b) {
        const std::uint64_t r = a % b;
        a = b;
        b = r;
    }
    out = {std::uint32_t(n / a), std::uint32_t(d / a)};
    return true;
}

bool ExifDateTime(const std::string& value, std::string& out) {
    const std::string t = BareValue(value);
    std::size_t i = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(t, i, 4, year) || i >= t.size() || t[i++] != '-' || !Digits(t, i, 2, month) || i >= t.size() ||
        t[i++] != '-' || !Digits(t, i, 2, day))
        return false;
    // Each field is checked only against its own range.
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    char buf[32];
    if (i == t.size()) {
        // With a date and no time, the time fields are written as blanks.
        std::snprintf(buf, sizeof buf, "%04d:%02d:%02d   :  :  ", year, month, day);
        out = buf;
        return true;
    }
    if (t[i++] != 'T' || !Digits(t, i, 2, hour) || i >= t.size() || t[i++] != ':' || !Digits(t, i, 2, minute) ||
        i >= t.size() || t[i++] != ':' || !Digits(t, i, 2, second))
        return false;
    // A second of 60 is allowed.
    if (hour > 23 || minute > 59 || second > 60) return false;
    // Fractions of a second have no place in the tag and are dropped.
    if (i < t.size() && t[i] != '.') return false;
    std::snprintf(buf, sizeof buf, "%04d:%02d:%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    out = buf;
    return true;
}

std::string HeaderQuotedText(const std::string& value) {
    std::size_t i = 0;
    while (i < value.size() && IsBlank(value[i])) ++i;
    if (i < value.size() && value[i] == '\'') {
        // A quoted text needs at least two characters after its opening quote, so "''" gives empty
        // while "'A'" gives "A".
        if (value.size() - i - 1 < 2) return {};
        return BareValue(value);
    }
    // An unquoted text (not standard, but written by some programs).
    const std::string t = BareValue(value);
    // An unquoted text of fewer than two characters gives empty.
    return t.size() < 2 ? std::string() : t;
}

bool WriteExifForExport(std::vector<std::uint8_t>& jpeg, const std::vector<TFitHeaderLine>& header,
                        const TExifInfo& kept, std::uint8_t sourceKind) {
    if (jpeg.empty()) return false;
    PrepareExiv2();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(jpeg.data(), static_cast<long>(jpeg.size()));
        if (!image.get()) return false;
        image->readMetadata();
        // The JPEG's existing EXIF is copied and edited, so tags not touched here are kept.
        Exiv2::ExifData exif = image->exifData();
        if (sourceKind == skRaw) {
            PutKeptTags(exif, kept);
        } else {
            PutHeaderTags(exif, header);
        }
        image->setExifData(exif);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        // writeMetadata left the rewritten JPEG in the image's memory io; opening it again reads
        // it from the start.
        if (io.open() != 0) return false;
        const long size = static_cast<long>(io.size());
        Exiv2::DataBuf buffer = io.read(size);
        io.close();
        // On a short or empty read-back, `jpeg` keeps its original bytes and the call fails.
        if (buffer.size_ != size || size <= 0) return false;
        jpeg.assign(buffer.pData_, buffer.pData_ + buffer.size_);
    } catch (const std::exception&) {
        // Exiv2::AnyError and allocation failures.
        return false;
    }
    return true;
}

}  // namespace nebulka
