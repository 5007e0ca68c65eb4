// nebulka-cli stars FILE...: the star figures of every frame, and its stars.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/app/StatusTexts.h"
#include "core/image/Loader.h"
#include "core/platform/System.h"
#include "core/processing/BayerFromFile.h"
#include "core/stars/StarField.h"
#include "core/text/jazyk.h"

namespace nebulka::cli {

namespace {
// Goes to stdout when help is asked for (exit 0) and to stderr when the arguments are wrong (exit
// 2), so scripts can tell a requested help text from a usage error.
void StarsUsage(std::FILE* out) {
    std::fputs(
        "usage: nebulka-cli stars [--json|--csv] [--list] [--threshold K] [--raw-preview] FILE...\n"
        "  star figures of each FILE: stars measured (flagged ones left out), median HFR,\n"
        "  FWHM (pixels, and arcseconds when the header gives the scale) and\n"
        "  eccentricity, the background and its noise, and the quality score\n"
        "  (stars x (1 - eccentricity) / FWHM^2). Colour frames are measured on their\n"
        "  luminance, mosaics (BAYERPAT, SER colour IDs) on their superpixels, a SER\n"
        "  video on its first frame.\n"
        "  --json          one JSON object per frame, in an array\n"
        "  --csv           comma-separated values with a header row\n"
        "  --list          every star too: x, y (0-based pixel centres), flux, HFR, FWHM,\n"
        "                  eccentricity, flags (blend, sharp: hot pixel or cosmic ray,\n"
        "                  saturated, edge, noflux: no flux above the sky; moments: sizes\n"
        "                  from moments, not a fit)\n"
        "  --threshold K   detection at K sigma of the filtered noise (default 5)\n"
        "  --raw-preview   camera raw files: the embedded preview, not the raw data\n"
        "exit codes: 0 done, 1 a file could not be loaded (the others are still given),\n"
        "            2 wrong arguments, 3 not enough memory\n",
        out);
}

// Text is the default; RunStars lets --json and --csv each be repeated, but not mixed.
enum class Format { Text, Json, Csv };

// Any non-finite figure prints as the bare word null, which keeps each JSON object parseable when
// a measurement is missing; for example Num(2.5) gives "2.500" and Num(NAN) gives "null".
std::string Num(double v, const char* fmt = "%.3f") {
    if (!std::isfinite(v)) return "null";
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Joins the names of the set bits with sep, in the order of the table below, not the order of the
// bits' values; for example sfEdge|sfBlend with "," unquoted gives "blend,edge".
std::string FlagsText(std::uint32_t f, const char* sep, bool quoted) {
    static const struct {
        std::uint32_t Bit;
        const char* Name;
    } names[] = {{sfBlend, "blend"}, {sfSharp, "sharp"}, {sfSaturated, "saturated"}, {sfEdge, "edge"},
                 {sfNoFit, "moments"}, {sfNoFlux, "noflux"}};
    std::string s;
    for (const auto& n : names)
        if (f & n.Bit) {
            if (!s.empty()) s += sep;
            s += quoted ? std::string("\"") + n.Name + "\"" : n.Name;
        }
    // An unquoted empty result becomes "-" so the text and CSV flags column is never blank, while
    // the quoted JSON form stays empty and yields "[]".
    if (s.empty() && !quoted) s = "-";
    return s;
}

// The terminal-safe name is used only by the text format; CSV and JSON pass the raw path through
// JsonString. `first` decides whether a JSON object needs a leading ",\n", and the object is left
// without a trailing newline so RunStars can place the separator or the closing bracket.
void PrintFrame(Format format, bool list, bool first, const std::string& path, const TFrameStars& f) {
    const std::string name = TerminalText(path);
    // Arcsecond figures need a positive pixel scale: text and JSON then leave their keys out,
    // while CSV writes empty cells so every row keeps the header's column count.
    const bool scale = f.PixelScale > 0;
    switch (format) {
        case Format::Text: {
            std::printf("%s  stars %lld  hfr %s  fwhm %s  eccentricity %s  background %s  noise %s", name.c_str(),
                        static_cast<long long>(f.Count), Num(f.Hfr).c_str(), Num(f.Fwhm).c_str(),
                        Num(f.Eccentricity).c_str(), Num(f.Background, "%.6g").c_str(), Num(f.Noise, "%.6g").c_str());
            if (scale)
                std::printf("  fwhm_arcsec %s  hfr_arcsec %s", Num(f.FwhmArcsec).c_str(), Num(f.HfrArcsec).c_str());
            std::printf("  score %s%s\n", Num(f.Score, "%.4g").c_str(), f.Crowded ? "  crowded" : "");
            if (list)
                for (const TStar& s : f.Stars)
                    std::printf("  x %s  y %s  flux %s  hfr %s  fwhm %s  eccentricity %s  flags %s\n",
                                Num(s.X).c_str(), Num(s.Y).c_str(), Num(s.Flux, "%.6g").c_str(), Num(s.Hfr).c_str(),
                                Num(s.Fwhm).c_str(), Num(s.Eccentricity).c_str(), FlagsText(s.Flags, ",", false).c_str());
            break;
        }
        case Format::Csv: {
            // With --list each star is one 11-column row and no per-frame row is written, matching
            // the list header chosen in RunStars; peak, angle and SNR appear here and in JSON, but
            // not in the text format.
            if (list) {
                for (const TStar& s : f.Stars)
                    std::printf("%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n", JsonString(path).c_str(), Num(s.X).c_str(),
                                Num(s.Y).c_str(), Num(s.Flux, "%.6g").c_str(), Num(s.Peak, "%.6g").c_str(),
                                Num(s.Hfr).c_str(), Num(s.Fwhm).c_str(), Num(s.Eccentricity).c_str(),
                                Num(s.Angle, "%.1f").c_str(), Num(s.Snr, "%.1f").c_str(),
                                FlagsText(s.Flags, "|", false).c_str());
            } else {
                // Ten columns, in the order of the frame header row; the two arcsecond cells are
                // empty strings when there is no scale.
                std::printf("%s,%lld,%s,%s,%s,%s,%s,%s,%s,%s\n", JsonString(path).c_str(),
                            static_cast<long long>(f.Count), Num(f.Hfr).c_str(), Num(f.Fwhm).c_str(),
                            Num(f.Eccentricity).c_str(), Num(f.Background, "%.6g").c_str(),
                            Num(f.Noise, "%.6g").c_str(), scale ? Num(f.FwhmArcsec).c_str() : "",
                            scale ? Num(f.HfrArcsec).c_str() : "", Num(f.Score, "%.4g").c_str());
            }
            break;
        }
        case Format::Json: {
            std::printf("%s{\"file\": %s, \"stars\": %lld, \"hfr\": %s, \"fwhm\": %s, \"eccentricity\": %s, "
                        "\"background\": %s, \"noise\": %s",
                        first ? "" : ",\n", JsonString(path).c_str(), static_cast<long long>(f.Count),
                        Num(f.Hfr).c_str(), Num(f.Fwhm).c_str(), Num(f.Eccentricity).c_str(),
                        Num(f.Background, "%.6g").c_str(), Num(f.Noise, "%.6g").c_str());
            if (scale)
                std::printf(", \"fwhm_arcsec\": %s, \"hfr_arcsec\": %s, \"pixel_scale\": %s", Num(f.FwhmArcsec).c_str(),
                            Num(f.HfrArcsec).c_str(), Num(f.PixelScale, "%.5g").c_str());
            // Only JSON carries the Detected count beside Count, and it prints the score with more
            // digits than text and CSV do.
            std::printf(", \"detected\": %lld, \"score\": %s, \"crowded\": %s", static_cast<long long>(f.Detected),
                        Num(f.Score, "%.6g").c_str(), f.Crowded ? "true" : "false");
            if (list) {
                std::printf(", \"list\": [");
                for (std::size_t i = 0; i < f.Stars.size(); ++i) {
                    const TStar& s = f.Stars[i];
                    // A comma goes before every entry but the first, so the list stays valid JSON,
                    // and the flags become a quoted JSON array.
                    std::printf("%s\n  {\"x\": %s, \"y\": %s, \"flux\": %s, \"peak\": %s, \"hfr\": %s, \"fwhm\": %s, "
                                "\"eccentricity\": %s, \"angle\": %s, \"snr\": %s, \"flags\": [%s]}",
                                i ? "," : "", Num(s.X).c_str(), Num(s.Y).c_str(), Num(s.Flux, "%.6g").c_str(),
                                Num(s.Peak, "%.6g").c_str(), Num(s.Hfr).c_str(), Num(s.Fwhm).c_str(),
                                Num(s.Eccentricity).c_str(), Num(s.Angle, "%.1f").c_str(), Num(s.Snr, "%.1f").c_str(),
                                FlagsText(s.Flags, ", ", true).c_str());
                }
                std::printf("]");
            }
            std::printf("}");
            break;
        }
    }
}
}  // namespace

// Parses every argument before loading anything, so a bad option fails with exit 2 before any
// output. Then it measures and prints the files in order, going on after a failed file.
int RunStars(const Args& args) {
    std::vector<std::string> files;
    bool rawPreview = false, list = false;
    Format format = Format::Text;
    TStarOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help wins wherever it appears, even after files or other options.
        if (IsHelpFlag(a)) {
            StarsUsage(stdout);
            return 0;
        }
        if (a == "--raw-preview") {
            rawPreview = true;
        } else if (a == "--json" || a == "--csv") {
            const Format f = a == "--json" ? Format::Json : Format::Csv;
            if (format != Format::Text && format != f) {
                std::fputs("stars: --json and --csv exclude each other\n", stderr);
                return 2;
            }
            format = f;
        } else if (a == "--list") {
            list = true;
        } else if (a == "--threshold") {
            char* end = nullptr;
            // strtod runs only when a value exists. The test rejects a value with no digits (end
            // at the start), trailing text (*end set), or a number outside 1..1000, and the
            // negated comparison also rejects NaN. Examples: "3.5" gives 3.5, while "5x" and "0.5"
            // are refused.
            const double k = i + 1 < args.size() ? std::strtod(args[i + 1].c_str(), &end) : 0;
            if (i + 1 >= args.size() || end == args[i + 1].c_str() || *end || !(k >= 1 && k <= 1000)) {
                std::fputs("stars: --threshold wants a number from 1 to 1000\n", stderr);
                return 2;
            }
            options.Threshold = k;
            // Skips the value just consumed.
            ++i;
        } else if (IsOptionLike(a)) {
            std::fprintf(stderr, "stars: unknown option '%s'\n", a.c_str());
            StarsUsage(stderr);
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        StarsUsage(stderr);
        return 2;
    }
    // One pool serves every file in turn.
    RecomputePool pool("spust", "PrepocetDokoncen", ConfiguredProcessorCount());
    // Each star is kept only when --list will print it.
    options.KeepStars = list;
    int rc = 0;
    bool first = true;
    // The array is opened before any frame, so the output stays a valid JSON array even when every
    // file fails.
    if (format == Format::Json) std::printf("[\n");
    if (format == Format::Csv)
        std::printf(list ? "file,x,y,flux,peak,hfr,fwhm,eccentricity,angle,snr,flags\n"
                         : "file,stars,hfr,fwhm,eccentricity,background,noise,fwhm_arcsec,hfr_arcsec,score\n");
    for (const std::string& path : files) {
        LoadedImage image;
        std::vector<TFitHeaderLine> header;
        LoadOptions load;
        load.RawPreview = rawPreview;
        const TLoadError code = LoadImageFile(path, load, image, header);
        const std::string name = TerminalText(path);
        // Reports to stderr. Exit code 3 for no memory overrides everything; otherwise the first
        // non-zero code is kept. For example, a load failure (1) then a memory failure gives 3,
        // and a later load failure leaves it at 3. In JSON mode an error object joins the array;
        // text and CSV print nothing on stdout for the file.
        const auto fail = [&](const std::string& why, int exitCode) {
            std::fprintf(stderr, "stars: %s: %s\n", name.c_str(), why.c_str());
            if (exitCode == kExitNoMemory) rc = kExitNoMemory;
            else if (rc == 0) rc = exitCode;
            if (format == Format::Json) {
                std::printf("%s{\"file\": %s, \"error\": %s}", first ? "" : ",\n", JsonString(path).c_str(),
                            JsonString(why).c_str());
                first = false;
            }
        };
        if (code != 0) {
            // The load error text is always in English, whatever the user interface language.
            fail(Text(kEnglish, LoadErrorTextIndex(code)), code == leNoMemory ? kExitNoMemory : 1);
            continue;
        }
        // options is reused across files, so the mosaic pattern is set again for every file. A
        // colour image clears it, because colour data is measured on its luminance, not as a
        // mosaic.
        options.MosaicPattern = BayerPatternOfFile(image.SourceKind, header, image.ImageHeight);
        if (IsColourKind(image.DataKind)) options.MosaicPattern = 0;
        TFrameStars f = MeasureStars(image, options, &pool);
        // The samples are released before the next file is loaded; from here on only f is read.
        image.FreeSamples();
        if (f.NoMemory) {
            fail("not enough memory to measure the stars", kExitNoMemory);
            continue;
        }
        // Applied before printing, so the arcsecond figures exist only when the header gives a
        // scale.
        ApplyPixelScale(f, PixelScaleFromHeader(header));
        PrintFrame(format, list, first, path, f);
        first = false;
    }
    // A newline goes before "]" only when at least one object was printed; with no object the
    // array is printed as "[" and "]" on separate lines.
    if (format == Format::Json) std::printf("%s]\n", first ? "" : "\n");
    return rc;
}

}  // namespace nebulka::cli
