/*
 * Prints what the info command finds in one image file, as aligned text or as one JSON object, and
 * provides the string escapers JsonString and TerminalText, the second of which the other commands
 * also use. RunInfo first checks that the file can be opened, then loads it: FITS files through
 * LoadFits, for the scaling values, the chosen HDU and the unsigned 64-bit flag, other kinds
 * through LoadImageFile. On success ImageStats walks the sample buffer once per channel, and the
 * figures are printed beside the header cards. Header keys and values pass through JsonString in
 * JSON and TerminalText in text.
 */
#include <cmath>
#include <cstdio>
#include <limits>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/Commands.h"
#include "core/app/StatusTexts.h"
#include "core/image/DataKindDispatch.h"
#include "core/image/FitsHdus.h"
#include "core/image/FitsReader.h"
#include "core/image/Loader.h"
#include "core/platform/Utf8.h"
#include "core/text/jazyk.h"

namespace nebulka::cli {

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t n = Utf8SequenceLength(s, i);
        if (n > 1) {
            out.append(s, i, n);  // valid UTF-8 passes through
            i += n;
            continue;
        }
        ++i;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    // Control characters, and every byte that is not part of
                    // valid UTF-8 (taken as the code point of its value):
                    // JSON text must be UTF-8.
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
    }
    return out + "\"";
}

std::string TerminalText(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t n = Utf8SequenceLength(s, i);
        char buf[12];
        if (n == 0 || c < 0x20 || c == 0x7F) {
            // Escape sequences of a crafted card must not reach the terminal
            // (titles, cleared screens); bytes that are not UTF-8 neither.
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
            ++i;
        } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) {
            // U+0080..U+009F: the 8-bit control characters (CSI among them).
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(s[i + 1]));
            out += buf;
            i += 2;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

namespace {
const char* SourceName(int kind) {
    switch (kind) {
        case skFits: return "FITS";
        case skRaw: return "RAW";
        case skSer: return "SER";
        default: return "unsupported";
    }
}

/// Extremes and mean of one channel, in the units the samples are held in.
/// NaN samples are counted apart and take no part in the figures.
struct ChannelStats {
    bool Integer = true;
    long double Min = 0, Max = 0;  // exact for every 64-bit integer
    long double Sum = 0;
    std::uint64_t Count = 0;
    std::uint64_t Blank = 0;
};

// Samples are interleaved, channel c of pixel i at i*channels+c. lo starts at the largest value
// and hi at the lowest, so the first counted sample sets both; when no sample counts they stay so,
// and callers print no figures because Count is 0.
template <class T>
std::vector<ChannelStats> Stats(const void* data, std::size_t pixels, int channels) {
    std::vector<ChannelStats> out(static_cast<std::size_t>(channels));
    const T* p = static_cast<const T*>(data);
    for (int c = 0; c < channels; ++c) {
        ChannelStats& s = out[std::size_t(c)];
        s.Integer = std::numeric_limits<T>::is_integer;
        T lo = std::numeric_limits<T>::max(), hi = std::numeric_limits<T>::lowest();
        long double sum = 0;
        std::uint64_t count = 0, blank = 0;
        for (std::size_t i = 0; i < pixels; ++i) {
            const T v = p[i * std::size_t(channels) + std::size_t(c)];
            // For floating types any non-finite value, infinities as well as NaN, is counted as
            // blank.
            if constexpr (!std::numeric_limits<T>::is_integer) {
                if (!std::isfinite(v)) {
                    ++blank;
                    continue;
                }
            }
            if (v < lo) lo = v;
            if (v > hi) hi = v;
            sum += static_cast<long double>(v);
            ++count;
        }
        s.Min = lo;
        s.Max = hi;
        s.Sum = sum;
        s.Count = count;
        s.Blank = blank;
    }
    return out;
}

// Colour kinds hold three interleaved channels, others one. A buffer shorter than
// width*height*channels*bytes gives no figures rather than a read past its end: a 6000x4000 colour
// frame of 2-byte samples needs 144000000 bytes.
std::vector<ChannelStats> ImageStats(const LoadedImage& im, bool unsigned64) {
    const int channels = IsColourKind(im.DataKind) ? 3 : 1;
    const std::size_t pixels = std::size_t(im.ImageWidth) * im.ImageHeight;
    const int bytes = BytesPerSample(im.DataKind);
    if (bytes == 0 || im.Samples.Empty() || im.Samples.Size() < pixels * std::size_t(channels * bytes)) return {};
    const void* d = im.Samples.Data();
    return DispatchDataKind(im.DataKind, [&](auto kind) -> std::vector<ChannelStats> {
        using T = typename decltype(kind)::Sample;
        // 64-bit integer data that LoadFits flagged through unsigned64 is read as uint64_t, so
        // values above 2^63 are not shown as negative.
        if constexpr (decltype(kind)::Kind == dkI64) {
            if (unsigned64) return Stats<std::uint64_t>(d, pixels, channels);
        }
        return Stats<T>(d, pixels, channels);
    });
}

// Integers are printed by sign, through long long when negative and unsigned long long otherwise,
// so the full range of both 64-bit kinds prints exactly; other values get 17 significant digits,
// enough to give back any double.
std::string Number(long double v, bool integer) {
    char buf[64];
    if (integer) {
        if (v < 0) std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
        else std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v));
    } else {
        std::snprintf(buf, sizeof buf, "%.17Lg", v);
    }
    return buf;
}

// Called only when Count is above 0, which both outputs check first.
std::string Mean(const ChannelStats& s) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Lg", s.Sum / static_cast<long double>(s.Count));
    return buf;
}

/// Why `path` cannot be read ("" when it can), with its status in `st`:
/// missing, not permitted, or a folder.
std::string WhyUnreadable(const std::string& path, struct stat& st) {
    // stat fills st for the caller, which takes the file size from it.
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    // A folder is refused before open, since opening a folder read-only succeeds.
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    // Opening and closing the file tells whether read permission is given, without reading
    // anything.
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    return "";
}

// Three channels are named R, G and B; a single one is Y.
const char* ChannelName(std::size_t c, std::size_t n) {
    static const char* rgb[] = {"R", "G", "B"};
    return n == 3 ? rgb[c] : "Y";
}
}  // namespace

namespace {
void InfoUsage(std::FILE* out) {
    std::fputs(
        "usage: nebulka-cli info FILE [--json] [--raw] [--hdu N]\n"
        "  the kind, size, data kind, channel figures, header cards (EXIF rows of camera raw\n"
        "  files) and load result of FILE (of a SER video: the usable frame count and the\n"
        "  figures of frame 1)\n"
        "  --json   the same as one JSON object\n"
        "  --raw    camera raw files: the developed sensor data instead of the embedded preview\n"
        "  --hdu N  FITS files: the image of HDU N, counted from 0 for the primary HDU (1 is the\n"
        "           first extension); without it the primary image, or the first extension that\n"
        "           holds one. \"image HDUs\" lists the HDUs that hold an image\n",
        out);
}
}  // namespace

int RunInfo(const Args& args) {
    std::string path;
    bool json = false;
    bool rawData = false;
    int hdu = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A --hdu whose value ParseHdu rejects falls to the next branch and is a usage error with
        // code 2.
        if (a == "--hdu" && i + 1 < args.size() && ParseHdu(args[i + 1], hdu)) {
            ++i;
        } else if (a == "--hdu") {
            std::fputs("info: --hdu wants an HDU number (0 the primary HDU)\n", stderr);
            return 2;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--raw") {
            rawData = true;
        } else if (IsHelpFlag(a)) {
            InfoUsage(stdout);
            return 0;
        } else if (IsOptionLike(a)) {
            std::fprintf(stderr, "info: unknown option '%s'\n", a.c_str());
            InfoUsage(stderr);
            return 2;
        } else if (path.empty()) {
            path = a;
        }
    }
    if (path.empty()) {
        InfoUsage(stderr);
        return 2;
    }
    const auto slash = path.rfind('/');
    // The kind is judged from the name after the last slash.
    const int source = SourceKindOfName(slash == std::string::npos ? path : path.substr(slash + 1));
    struct stat st {};
    // Checked first so a missing file or a folder gets the system's reason instead of a load
    // error.
    const std::string unreadable = WhyUnreadable(path, st);
    if (!unreadable.empty()) {
        // Nothing to look at: say so plainly, in JSON too.
        std::fprintf(stderr, "info: cannot read %s: %s\n", path.c_str(), unreadable.c_str());
        // The JSON holds only fields that need no load, with file_bytes null and the same error
        // number a load gives for an unreadable file.
        if (json)
            std::printf("{\n  \"file\": %s,\n  \"kind\": \"%s\",\n  \"file_bytes\": null,\n  \"error_code\": %u,\n"
                        "  \"error\": %s,\n  \"header\": []\n}\n",
                        JsonString(path).c_str(), SourceName(source), unsigned(leCannotRead),
                        JsonString(std::string(Text(kEnglish, LoadErrorTextIndex(leCannotRead))) + ": " + unreadable).c_str());
        return 1;
    }
    const long long fileBytes = static_cast<long long>(st.st_size);
    // An --hdu that names no image stops here, before any load, with CheckImageHdu's message.
    if (hdu >= 0 && CheckImageHdu("info", path, hdu) != 0) return 1;
    std::vector<TImageHdu> imageHdus;
    // Only regular FITS files are scanned for image HDUs; other kinds leave the list empty, so no
    // HDU list is printed for them.
    if (source == skFits && S_ISREG(st.st_mode)) imageHdus = ScanImageHdus(path).Images;
    int shownHdu = -1;

    LoadedImage image;
    std::vector<TFitHeaderLine> header;
    bool unsigned64 = false;
    double bzero = 0.0, bscale = 1.0;
    TLoadError code;
    // A FITS name that is not a regular file goes through LoadImageFile like any other kind.
    if (source == skFits && S_ISREG(st.st_mode)) {
        // FITS directly, for its scaling values.
        TLoadResult r = LoadFits(path, {}, header, &unsigned64, hdu, &shownHdu);
        code = AcceptLoadResult(r, skFits, image);
        if (code == 0) {
            bzero = r.Bzero;
            bscale = r.Bscale;
        }
    } else {
        LoadOptions options;
        // Camera raw files give their embedded preview unless --raw asks for the developed sensor
        // data.
        options.RawPreview = !rawData;
        code = LoadImageFile(path, options, image, header);
    }
    const std::string errorText = code ? Text(kEnglish, LoadErrorTextIndex(code)) : "";
    // Figures only after a successful load; a failed load prints the error code and whatever
    // header was read.
    const auto stats = code == 0 ? ImageStats(image, unsigned64) : std::vector<ChannelStats>{};

    // Each field after the first is printed with its leading comma, so the object never ends in a
    // trailing comma whatever fields are present.
    if (json) {
        std::printf("{\n  \"file\": %s,\n  \"kind\": \"%s\",\n  \"file_bytes\": %lld,\n", JsonString(path).c_str(),
                    SourceName(source), fileBytes);
        std::printf("  \"error_code\": %u,\n  \"error\": %s", unsigned(code), JsonString(errorText).c_str());
        if (code == 0) {
            std::printf(",\n  \"width\": %u,\n  \"height\": %u,\n  \"data_kind\": %d,\n  \"range_class\": %d",
                        image.ImageWidth, image.ImageHeight, image.DataKind, image.RangeClass);
            if (source == skSer) std::printf(",\n  \"frame_count\": %lld", static_cast<long long>(image.SerFrameCount));
            if (source == skRaw) std::printf(",\n  \"exif_orientation\": %u", unsigned(image.Exif.Orientation));
            if (source == skFits) {
                std::printf(",\n  \"hdu\": %d", shownHdu);
                std::printf(",\n  \"bzero\": %.17g,\n  \"bscale\": %.17g", bzero, bscale);
                if (image.DataKind == dkI64) std::printf(",\n  \"unsigned64\": %s", unsigned64 ? "true" : "false");
            }
            std::printf(",\n  \"channels\": [");
            for (std::size_t c = 0; c < stats.size(); ++c) {
                const ChannelStats& s = stats[c];
                // The separator is empty before the first entry, giving a comma-separated list.
                std::printf("%s\n    {\"channel\": \"%s\", ", c ? "," : "", ChannelName(c, stats.size()));
                if (s.Count > 0)
                    std::printf("\"min\": %s, \"max\": %s, \"mean\": %s, ", Number(s.Min, s.Integer).c_str(),
                                Number(s.Max, s.Integer).c_str(), Mean(s).c_str());
                else
                    std::printf("\"min\": null, \"max\": null, \"mean\": null, ");
                std::printf("\"count\": %llu, \"blank\": %llu}", static_cast<unsigned long long>(s.Count),
                            static_cast<unsigned long long>(s.Blank));
            }
            // An empty array closes as [] on the same line; a filled one closes on its own
            // indented line.
            std::printf("%s]", stats.empty() ? "" : "\n  ");
        }
        if (source == skFits) {
            std::printf(",\n  \"image_hdus\": [");
            for (std::size_t i = 0; i < imageHdus.size(); ++i) std::printf("%s%d", i ? ", " : "", imageHdus[i].Index);
            std::printf("]");
        }
        std::printf(",\n  \"header\": [");
        for (std::size_t i = 0; i < header.size(); ++i)
            std::printf("%s\n    {\"key\": %s, \"value\": %s}", i ? "," : "", JsonString(header[i].Key).c_str(),
                        JsonString(header[i].Value).c_str());
        std::printf("%s]\n}\n", header.empty() ? "" : "\n  ");
    } else {
        std::printf("file:       %s\nkind:       %s\nfile bytes: %lld\n", TerminalText(path).c_str(), SourceName(source),
                    fileBytes);
        if (code == 0) {
            std::printf("size:       %u x %u\ndata kind:  %d\nrange:      %d\n", image.ImageWidth, image.ImageHeight,
                        image.DataKind, image.RangeClass);
            if (source == skSer)
                std::printf("frames:     %lld (figures of frame 1)\n", static_cast<long long>(image.SerFrameCount));
            // The HDU line appears only when the file has more than one image HDU to choose from.
            if (source == skFits && imageHdus.size() > 1) std::printf("hdu:        %d\n", shownHdu);
            if (source == skRaw && image.Exif.Orientation)
                std::printf("orient:     %u (EXIF)\n", unsigned(image.Exif.Orientation));
            for (std::size_t c = 0; c < stats.size(); ++c) {
                const ChannelStats& s = stats[c];
                std::printf("channel %s:  ", ChannelName(c, stats.size()));
                if (s.Count > 0)
                    std::printf("min %s  max %s  mean %s", Number(s.Min, s.Integer).c_str(),
                                Number(s.Max, s.Integer).c_str(), Mean(s).c_str());
                else
                    std::printf("no finite samples");
                if (s.Blank) std::printf("  blank %llu", static_cast<unsigned long long>(s.Blank));
                std::printf("\n");
            }
        }
        if (imageHdus.size() > 1) {
            std::printf("image HDUs:");
            for (const TImageHdu& h : imageHdus) std::printf(" %d", h.Index);
            std::printf("\n");
        }
        std::printf("load:       %u %s\n", unsigned(code), code ? errorText.c_str() : "OK");
        for (const auto& h : header)
            std::printf("  %-8s %s\n", TerminalText(h.Key).c_str(), TerminalText(h.Value).c_str());
    }
    // Out of memory has its own exit code; every other load failure gives 1.
    return code == 0 ? 0 : code == leNoMemory ? kExitNoMemory : 1;
}

}  // namespace nebulka::cli
