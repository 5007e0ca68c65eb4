// --hdu N of the commands that read an image: which HDU of a FITS file.
#include <charconv>
#include <cstdio>
#include <string>

#include "cli/Commands.h"
#include "core/image/Extensions.h"
#include "core/image/FitsHdus.h"

namespace nebulka::cli {

// Accepts only a whole decimal number with nothing after it: "3" gives 3, while "3x", "-1" and ""
// fail. On failure hdu keeps its previous value, so callers can start it at -1 for not given.
bool ParseHdu(const std::string& text, int& hdu) {
    int v = -1;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < 0) return false;
    hdu = v;
    return true;
}

// Returns 0 when HDU hdu holds an image, or, with anyHdu, when the scan reached it at all;
// otherwise prints why and returns 1. FITS is recognised by the name after the last slash.
int CheckImageHdu(const char* command, const std::string& path, int hdu, bool anyHdu) {
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!IsFitsFile(name)) {
        std::fprintf(stderr, "%s: %s: --hdu applies to FITS files only\n", command, TerminalText(path).c_str());
        return 1;
    }
    const THduScan scan = ScanImageHdus(path);
    if (ImageHduPosition(scan.Images, hdu) >= 0) return 0;
    if (anyHdu && hdu < scan.HdusSeen) return 0;
    std::string images;
    for (const TImageHdu& h : scan.Images) images += (images.empty() ? "" : ", ") + std::to_string(h.Index);
    // Past the last HDU seen: a complete scan gives the real count, while a stopped scan cannot
    // tell whether the HDU exists.
    if (hdu >= scan.HdusSeen && !scan.Stopped) {
        std::fprintf(stderr, "%s: %s has %d HDU%s (0 to %d), no HDU %d\n", command, TerminalText(path).c_str(),
                     scan.HdusSeen, scan.HdusSeen == 1 ? "" : "s", scan.HdusSeen - 1, hdu);
    } else if (hdu >= scan.HdusSeen) {
        std::fprintf(stderr, "%s: %s: HDU %d cannot be reached (the file is damaged or holds too many HDUs)\n", command,
                     TerminalText(path).c_str(), hdu);
    } else {
        std::fprintf(stderr, "%s: %s: HDU %d holds no image\n", command, TerminalText(path).c_str(), hdu);
    }
    // The list of image HDUs is printed only for callers that need an image.
    if (!anyHdu) {
        if (images.empty()) std::fprintf(stderr, "%s: %s has no image HDU\n", command, TerminalText(path).c_str());
        else std::fprintf(stderr, "%s: image HDUs of %s: %s\n", command, TerminalText(path).c_str(), images.c_str());
    }
    return 1;
}

}  // namespace nebulka::cli
