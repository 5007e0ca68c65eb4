// nebulka-cli wcs FILE [X Y]...: the sky coordinates of a frame from its
// header's world coordinate cards, and of given pixels.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/image/Extensions.h"
#include "core/image/FitsHdus.h"
#include "core/sky/SkyWcs.h"

namespace nebulka::cli {

namespace {

void WcsUsage(std::FILE* out) {
    std::fputs(
        "usage: nebulka-cli wcs [--json] [--hdu N] FILE [X Y]...\n"
        "  the world coordinates of FILE's header: projection, axes, the frame's\n"
        "  centre on the sky, the pixel scale, the direction of north and the field,\n"
        "  and the sky position of every pixel X Y given (FITS pixels: the first\n"
        "  pixel's centre is 1 1)\n"
        "  --json          one JSON object: \"wcs\" and \"points\" [{\"x\", \"y\", \"lon\", \"lat\"}]\n"
        "  --hdu N         the image of HDU N, counted from 0 for the primary HDU\n"
        "exit codes: 0 done, 1 the file cannot be read or has no celestial world\n"
        "            coordinates, 2 wrong arguments\n",
        out);
}

// The whole string must parse, and the value must be finite, so "12abc", an empty string, "inf",
// "nan" and a leading '+' are refused, while "-12.5" gives -12.5.
bool ParseNumber(const std::string& t, double& v) {
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(v);
}

// No default format here: each field chooses its own precision, and a non-finite value becomes
// null.
std::string Num(double v, const char* fmt) {
    if (!std::isfinite(v)) return "null";
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

}  // namespace

int RunWcs(const Args& args) {
    bool json = false;
    // -1 means no --hdu was given, so the first image found is used.
    int hdu = -1;
    std::string path;
    std::vector<double> coords;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        double v = 0;
        if (IsHelpFlag(a)) {
            WcsUsage(stdout);
            return 0;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--hdu" && i + 1 < args.size() && ParseHdu(args[i + 1], hdu)) {
            ++i;
        } else if (a == "--hdu") {
            std::fputs("wcs: --hdu wants an HDU number (0 the primary HDU)\n", stderr);
            return 2;
        } else if (!path.empty() && ParseNumber(a, v)) {
            coords.push_back(v);  // before the option test: "-12.5" is a coordinate
        } else if (IsOptionLike(a)) {
            std::fprintf(stderr, "wcs: unknown option %s\n", TerminalText(a).c_str());
            WcsUsage(stderr);
            return 2;
        } else if (path.empty()) {
            path = a;
        } else {
            std::fprintf(stderr, "wcs: %s is not a pixel coordinate\n", TerminalText(a).c_str());
            return 2;
        }
    }
    // An odd count means the last X has no Y.
    if (path.empty() || coords.size() % 2) {
        if (coords.size() % 2) std::fputs("wcs: pixel coordinates come in pairs: X Y\n", stderr);
        WcsUsage(stderr);
        return 2;
    }
    const std::string shown = TerminalText(path);
    const auto slash = path.rfind('/');
    // The FITS test looks only at the name after the last '/'.
    if (!IsFitsFile(slash == std::string::npos ? path : path.substr(slash + 1))) {
        std::fprintf(stderr, "wcs: %s: world coordinates are read from FITS files only\n", shown.c_str());
        return 1;
    }
    // An explicit HDU is checked first; this function adds no message of its own when that check
    // fails.
    if (hdu >= 0 && CheckImageHdu("wcs", path, hdu) != 0) return 1;
    const THduScan scan = ScanImageHdus(path);
    // ImageHduPosition turns the HDU number into an index in scan.Images; a negative result, or an
    // empty list without --hdu, means no image.
    const int pos = hdu >= 0 ? ImageHduPosition(scan.Images, hdu) : (scan.Images.empty() ? -1 : 0);
    if (pos < 0) {
        std::fprintf(stderr, "wcs: %s: no image in the file\n", shown.c_str());
        return 1;
    }
    const TImageHdu& image = scan.Images[std::size_t(pos)];
    std::vector<std::string> cards;
    if (!ReadHduCards(path, image.Index, cards)) {
        std::fprintf(stderr, "wcs: %s: the header cannot be read\n", shown.c_str());
        return 1;
    }
    std::string error;
    // The image's width and height are passed with the cards; a null result comes back with its
    // reason in error.
    const auto wcs = sky::TSkyWcs::FromCards(cards, image.Width, image.Height, error);
    if (!wcs) {
        std::fprintf(stderr, "wcs: %s: %s\n", shown.c_str(), error.c_str());
        return 1;
    }
    const sky::TWcsSummary& s = wcs->Summary();
    // Lon and Lat stay NaN, and Ok stays false, unless PixelToWorld succeeds; such points print as
    // null in JSON or as "no sky position" in text.
    struct Point {
        double X, Y, Lon = NAN, Lat = NAN;
        bool Ok = false;
    };
    std::vector<Point> points;
    for (std::size_t i = 0; i < coords.size(); i += 2) {
        Point p{coords[i], coords[i + 1]};
        p.Ok = wcs->PixelToWorld(p.X, p.Y, p.Lon, p.Lat);
        points.push_back(p);
    }
    if (json) {
        // An empty frame name and a non-positive equinox become JSON null rather than empty or
        // zero values.
        std::printf("{\"file\": %s,\n \"wcs\": {\"projection\": %s, \"distorted\": %s, \"axes\": [%s, %s], "
                    "\"frame\": %s, \"equinox\": %s,\n  \"centre\": {\"x\": %s, \"y\": %s, \"lon\": %s, \"lat\": %s},\n"
                    "  \"scale_arcsec\": [%s, %s], \"rotation\": %s, \"flipped\": %s, \"field_deg\": [%s, %s]},\n"
                    " \"points\": [",
                    JsonString(path).c_str(), JsonString(s.Projection).c_str(), s.Distorted ? "true" : "false",
                    JsonString(s.LonAxis).c_str(), JsonString(s.LatAxis).c_str(),
                    s.Frame.empty() ? "null" : JsonString(s.Frame).c_str(),
                    s.Equinox > 0 ? Num(s.Equinox, "%.1f").c_str() : "null", Num(s.CentreX, "%.1f").c_str(),
                    Num(s.CentreY, "%.1f").c_str(), Num(s.CentreLon, "%.10f").c_str(),
                    Num(s.CentreLat, "%.10f").c_str(), Num(s.ScaleX, "%.6f").c_str(), Num(s.ScaleY, "%.6f").c_str(),
                    Num(s.Rotation, "%.4f").c_str(), s.Flipped ? "true" : "false",
                    Num(s.FieldWidth, "%.6f").c_str(), Num(s.FieldHeight, "%.6f").c_str());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point& p = points[i];
            // The pixel coordinates are echoed with %.17g so they read back as exactly the doubles
            // that were parsed.
            std::printf("%s\n  {\"x\": %s, \"y\": %s, \"lon\": %s, \"lat\": %s}", i ? "," : "",
                        Num(p.X, "%.17g").c_str(), Num(p.Y, "%.17g").c_str(),
                        p.Ok ? Num(p.Lon, "%.12f").c_str() : "null", p.Ok ? Num(p.Lat, "%.12f").c_str() : "null");
        }
        // The closing bracket drops onto its own indented line only when points were printed.
        std::printf("%s]}\n", points.empty() ? "" : "\n ");
        return 0;
    }
    std::printf("%s\n", shown.c_str());
    std::printf("  projection  %s%s, axes %s and %s", s.Projection.c_str(), s.Distorted ? " with distortion" : "",
                s.LonAxis.c_str(), s.LatAxis.c_str());
    if (!s.Frame.empty()) std::printf(", frame %s", s.Frame.c_str());
    if (s.Equinox > 0) std::printf(", equinox %.1f", s.Equinox);
    std::printf("\n  centre      %s (%.6f %+.6f) at pixel %.1f %.1f\n",
                sky::FormatPosition(s, s.CentreLon, s.CentreLat).c_str(), s.CentreLon, s.CentreLat, s.CentreX,
                s.CentreY);
    std::printf("  scale       %.4f x %.4f arcsec per pixel\n", s.ScaleX, s.ScaleY);
    std::printf("  north       %.2f degrees counter-clockwise from up%s\n", s.Rotation,
                s.Flipped ? ", the sky mirrored" : "");
    // The field is held in degrees, so multiplying by 60 gives arcminutes; for example 0.5 degrees
    // shows as 30.00.
    std::printf("  field       %.2f x %.2f arcmin\n", s.FieldWidth * 60, s.FieldHeight * 60);
    for (const Point& p : points) {
        if (p.Ok)
            std::printf("  %g %g  %s (%.8f %+.8f)\n", p.X, p.Y, sky::FormatPosition(s, p.Lon, p.Lat).c_str(), p.Lon,
                        p.Lat);
        else
            std::printf("  %g %g  no sky position\n", p.X, p.Y);
    }
    return 0;
}

}  // namespace nebulka::cli
