// nebulka-cli render: the program's display chain into a JPEG or PNG file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/app/Settings.h"
#include "core/platform/System.h"
#include "core/processing/BayerFromFile.h"
#include "core/processing/Debayer.h"
#include "core/view/ImageDocument.h"
#include "core/view/PictureWriter.h"

namespace nebulka::cli {

namespace {

// Every out-of-memory path ends with "return NoMemory(input)", so each one prints the same message
// and returns kExitNoMemory.
int NoMemory(const std::string& input) {
    std::fprintf(stderr, "render: not enough memory to show %s\n", input.c_str());
    return kExitNoMemory;
}

void RenderUsage(std::FILE* out) {
    // A default-constructed Settings supplies the percentile defaults printed here, so the help
    // text shows the same values RunRender starts from.
    const Settings defaults;
    std::fprintf(out,
        "usage: nebulka-cli render FILE -o OUT.png|OUT.jpg [--width W] [--auto | --auto-mtf | --limits LOW HIGH]\n"
        "                          [--unlinked] [--percentiles MIN MAX] [--gamma G] [--invert] [--pattern P]\n"
        "                          [--bayer P] [--superpixel] [--rotate 90|180|270] [--flip h|v]\n"
        "                          [--first-row top|bottom] [--quality Q] [--raw] [--timings] [--frame N] [--hdu N]\n"
        "  --width W          output width in pixels (height keeps the aspect ratio); default: the image's\n"
        "  --auto             automatic percentile stretch (the default)\n"
        "  --auto-mtf         automatic midtones stretch: shadows at median - 2.8 x 1.4826 x MAD, the\n"
        "                     midtones curve puts the background at 0.25 of white\n"
        "  --unlinked         the automatic stretch finds the limits of each colour channel on its own,\n"
        "                     which takes out the colour cast of a bright sky (colour images and\n"
        "                     mosaics shown with --bayer; grey images are stretched as without it)\n"
        "  --percentiles MIN MAX  of the automatic stretch (implies --auto): MIN per mille of the samples\n"
        "                     below the lower limit (0..99.9), MAX percent at most below the upper limit\n"
        "                     (0.1..100); default %.1f %.1f, the program's own defaults\n"
        "  --limits LOW HIGH  stretch limits in the units of the image's range (0..255, 0..65535 or\n"
        "                     0..4294967295 for 32-bit, 64-bit and float data)\n"
        "  --gamma G          gamma curve 0.1..9.9 (off by default)\n"
        "  --invert           inverted view\n"
        "  --bayer P          debayer a one-plane 8- or 16-bit mosaic image: RGGB, GRBG, GBRG or BGGR\n"
        "                     or \"file\": the pattern the file declares (BAYERPAT, SER ColorID)\n"
        "                     (--pattern P is the same)\n"
        "  --superpixel       the half-size superpixel picture (2 x 2 pixels averaged per channel)\n"
        "  --rotate A         turn the image right by 90, 180 or 270 degrees (before --flip)\n"
        "  --flip h|v         mirror the image horizontally or vertically\n"
        "  --first-row top|bottom  where the first stored row of a FITS frame goes when its header has\n"
        "                     no ROWORDER card: top (the default) or bottom (the FITS convention);\n"
        "                     ROWORDER = 'TOP-DOWN' or 'BOTTOM-UP' decides for its file\n"
        "  --quality Q        JPEG quality 1..100 (default 92)\n"
        "  --raw              camera raw files: the developed sensor data instead of the embedded preview\n"
        "  --timings          print the stage times to stderr\n"
        "  --frame N          frame N (1-based) of a SER video (default 1)\n"
        "  --hdu N            the image of HDU N of a FITS file, counted from 0 for the primary HDU\n"
        "                     (default: the primary image, or the first extension that holds one)\n",
        defaults.percentileMin, defaults.percentileMax);
}

// The value is accepted only when the whole text is a number: "12" passes, while "12px" and ""
// fail. strtod skips leading blanks, so " 12" also passes. "nan" parses too, but every range check
// that follows rejects it, since comparisons with NaN are false.
bool ParseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

}  // namespace

int RunRender(const Args& args) {
    std::string input, output;
    DisplaySettings settings;
    // Automatic stretch is on unless --limits turns it off. A later --auto, --auto-mtf or
    // --percentiles turns it back on, so the last of these options wins.
    bool autoStretch = true;
    bool midtones = false;
    bool unlinked = false;
    bool rawData = false;
    // The percentiles of the automatic stretch default to the program's own.
    const Settings defaults;
    // lower and upper matter only after --limits. The percentile pair starts at the program's
    // defaults and is always copied into the stretch state.
    double lower = 0, upper = 0, percentMin = defaults.percentileMin, percentMax = defaults.percentileMax;
    // A width of 0 keeps the image's own width when rendering.
    std::uint32_t width = 0;
    int quality = 92;
    bool timings = false;
    std::int64_t frame = 1;
    int hdu = -1;
    // Rotations and flips are gathered separately so that they can later be joined with rotations
    // first, whatever their order on the command line.
    std::vector<TOrientationStep> steps, flips;
    bool firstRowAtBottom = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        double v = 0;
        // -o will not take an option-like word as its value, so "-o --width" is not read as an
        // output file named "--width".
        if (a == "-o" && hasValue && !IsOptionLike(args[i + 1])) {
            output = args[++i];
        } else if (a == "--width" && hasValue && ParseNumber(args[i + 1], v) && v >= 1 && v <= 1e6) {
            // The cast truncates, so 640.7 gives 640.
            width = std::uint32_t(v);
            ++i;
        } else if (a == "--auto") {
            autoStretch = true;
        } else if (a == "--auto-mtf") {
            autoStretch = true;
            midtones = true;
        } else if (a == "--unlinked") {
            unlinked = true;
        } else if (a == "--limits" && i + 2 < args.size()) {
            double lo = 0, hi = 0;
            // For example, "--limits 100 5000" is accepted, while "--limits 500 500" is refused
            // because HIGH must exceed LOW. The upper limit is checked against the image's range
            // only after loading, once that range is known.
            if (!ParseNumber(args[i + 1], lo) || !ParseNumber(args[i + 2], hi) || lo < 0 || hi <= lo) {
                std::fputs("render: --limits wants LOW HIGH with 0 <= LOW < HIGH\n", stderr);
                return 2;
            }
            autoStretch = false;
            lower = lo;
            upper = hi;
            i += 2;
        } else if (a == "--percentiles" && i + 2 < args.size()) {
            double mn = 0, mx = 0;
            // MIN is per mille and MAX is percent, so "--percentiles 0.5 99.5" keeps 0.05 % of the
            // samples below the lower limit.
            if (!ParseNumber(args[i + 1], mn) || !ParseNumber(args[i + 2], mx) || mn < 0 || mn > 99.9 || mx < 0.1 ||
                mx > 100) {
                std::fputs("render: --percentiles wants MIN (0..99.9) and MAX (0.1..100)\n", stderr);
                return 2;
            }
            CheckPercentMaximum(mn, mx);
            autoStretch = true;
            percentMin = mn;
            percentMax = mx;
            i += 2;
        } else if (a == "--gamma" && hasValue && ParseNumber(args[i + 1], v) && v >= 0.1 && v <= 9.9) {
            settings.GammaEnabled = true;
            settings.Gamma = v;
            ++i;
        } else if (a == "--quality" && hasValue && ParseNumber(args[i + 1], v) && v >= 1 && v <= 100) {
            // The cast truncates, so 85.9 gives quality 85.
            quality = int(v);
            ++i;
        } else if (a == "--superpixel") {
            settings.Superpixel = true;
        } else if (a == "--rotate" && hasValue) {
            const std::string& r = args[++i];
            // Each --rotate adds one step, and steps are applied in order, so "--rotate 90
            // --rotate 90" turns the image by 180 degrees.
            if (r == "90") steps.push_back(TOrientationStep::RotateRight);
            else if (r == "180") steps.push_back(TOrientationStep::Rotate180);
            else if (r == "270") steps.push_back(TOrientationStep::RotateLeft);
            else {
                std::fputs("render: --rotate wants 90, 180 or 270\n", stderr);
                return 2;
            }
        } else if (a == "--flip" && hasValue) {
            const std::string& f = args[++i];
            if (f == "h") flips.push_back(TOrientationStep::FlipHorizontal);
            else if (f == "v") flips.push_back(TOrientationStep::FlipVertical);
            else {
                std::fputs("render: --flip wants h or v\n", stderr);
                return 2;
            }
        } else if (a == "--first-row" && hasValue) {
            const std::string& f = args[++i];
            if (f == "top" || f == "bottom") {
                firstRowAtBottom = f == "bottom";
            } else {
                std::fputs("render: --first-row wants top or bottom\n", stderr);
                return 2;
            }
        } else if ((a == "--pattern" || a == "--bayer") && hasValue) {
            const std::string& p = args[++i];
            // An unknown name maps to -1, which is caught below. "file" selects kBayerFromFile, so
            // the pattern the file declares is used.
            settings.BayerPattern = p == "RGGB"   ? mpRGGB
                                    : p == "GRBG" ? mpGRBG
                                    : p == "GBRG" ? mpGBRG
                                    : p == "BGGR" ? mpBGGR
                                    : p == "file" ? kBayerFromFile
                                                  : -1;
            if (settings.BayerPattern < 0) {
                std::fputs("render: --bayer wants RGGB, GRBG, GBRG, BGGR or file\n", stderr);
                return 2;
            }
        } else if (a == "--frame" && hasValue && ParseNumber(args[i + 1], v) && v >= 1 && v == std::floor(v) &&
                   v <= 9e15) {
            // The value must be whole and at least 1. The 9e15 bound keeps it below 2^53, where a
            // double still holds every integer exactly, before the cast to int64.
            frame = static_cast<std::int64_t>(v);
            ++i;
        } else if (a == "--hdu" && hasValue && ParseHdu(args[i + 1], hdu)) {
            ++i;
        } else if (a == "--hdu") {
            std::fputs("render: --hdu wants an HDU number (0 the primary HDU)\n", stderr);
            return 2;
        } else if (a == "--invert") {
            settings.Inverted = true;
        } else if (a == "--timings") {
            timings = true;
        } else if (a == "--raw") {
            rawData = true;
        } else if (IsHelpFlag(a)) {
            RenderUsage(stdout);
            return 0;
        } else if (input.empty() && !a.empty() && !IsOptionLike(a)) {
            input = a;
        } else {
            std::fprintf(stderr, "render: unexpected or invalid argument '%s'\n", a.c_str());
            RenderUsage(stderr);
            return 2;
        }
    }
    if (input.empty() || output.empty()) {
        RenderUsage(stderr);
        return 2;
    }
    // A chosen HDU is checked before anything is loaded, and a failure ends with 1.
    if (hdu >= 0 && CheckImageHdu("render", input, hdu) != 0) return 1;
    const int n = ConfiguredProcessorCount();
    RecomputePool recompute("spust", "PrepocetDokoncen", n);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", n);
    ImageDocument doc(recompute, averaging);
    // This is set before Load, so the row order is already chosen when the file is read.
    doc.SetFirstRowAtBottom(firstRowAtBottom);
    LoadOptions loadOptions;
    // The meaning is reversed here: the embedded preview is the default, and --raw asks for the
    // developed sensor data.
    loadOptions.RawPreview = !rawData;
    loadOptions.FitsHdu = hdu;
    const TLoadError err = doc.Load(input, loadOptions);
    if (err == leNoMemory) return NoMemory(input);
    if (err != leNone) {
        std::fprintf(stderr, "render: cannot load %s (load error %d)\n", input.c_str(), int(err));
        return 1;
    }
    // SetFrame is called only for frames after the first. It takes a 0-based index, so --frame 3
    // reads index 2.
    if (frame > 1) {
        // Asking for a frame past the last one is an argument error (2), not a load failure.
        if (frame > doc.FrameCount()) {
            std::fprintf(stderr, "render: %s has %lld frame%s, no frame %lld\n", input.c_str(),
                         static_cast<long long>(doc.FrameCount()), doc.FrameCount() == 1 ? "" : "s",
                         static_cast<long long>(frame));
            return 2;
        }
        const std::uint8_t read = doc.SetFrame(frame - 1);
        if (read == leNoMemory) return NoMemory(input);
        if (read != leNone) {
            std::fprintf(stderr, "render: cannot read frame %lld of %s\n", static_cast<long long>(frame), input.c_str());
            return 1;
        }
    }
    const int rangeClass = doc.Image().RangeClass;
    // With manual limits, an upper limit above the image's full scale is refused. For example,
    // --limits 0 70000 on an image with range 0..65535 returns 2.
    if (!autoStretch && upper > FullScale(rangeClass)) {
        std::fprintf(stderr, "render: the upper limit exceeds the image's range 0..%.0f\n", FullScale(rangeClass));
        return 2;
    }
    // Rotations first, then flips, as the program's menu would do them; the
    // document turns the mosaic pattern with the samples.
    steps.insert(steps.end(), flips.begin(), flips.end());
    for (TOrientationStep step : steps)
        if (!doc.Orient(step) && doc.OutOfMemory()) return NoMemory(input);
    // The stretch fields are filled even with --limits. AutoMethod and Unlinked take effect
    // through the AutoStretch call.
    StretchState& stretch = doc.Stretch();
    stretch.PercentMin = percentMin;
    stretch.PercentMax = percentMax;
    stretch.AutoMethod = midtones ? AutoStretchMethod::Midtones : AutoStretchMethod::Percentiles;
    stretch.Unlinked = unlinked;
    bool ok;
    if (autoStretch) {
        // The Bayer pattern is passed along, so an unlinked stretch can work per channel on a
        // mosaic shown with --bayer.
        ok = doc.AutoStretch(StretchMode::Automatic, settings.BayerPattern);
    } else {
        // For manual limits, the stretch is first set up without being remembered. The three calls
        // after it then replace its limits: first with the full scale, then with the given upper
        // and lower values.
        ok = doc.StretchAfterLoad(StretchMode::DontRemember);
        if (!ok && doc.OutOfMemory()) return NoMemory(input);
        doc.SetLimitToFullScale();
        doc.SetUpperLimit(upper);
        doc.SetLowerLimit(lower);
    }
    // This catches an out-of-memory failure of the automatic branch. Any other failure leaves ok
    // false, skips rendering and ends in the "no picture" error below.
    if (!ok && doc.OutOfMemory()) return NoMemory(input);
    // Made in the least memory: no full-size picture where it is not needed,
    // one byte a pixel for a grey picture, the samples freed once used.
    RenderedPicture picture;
    ReduceTimings reduction;
    // Rendering runs only after a successful stretch. reduction receives the averaging and Lanczos
    // times reported by --timings.
    if (ok) ok = doc.RenderAndRelease(settings, width, picture, &reduction);
    if (!ok && doc.OutOfMemory()) return NoMemory(input);
    if (!ok) {
        std::fprintf(stderr, "render: %s holds no picture to show\n", input.c_str());
        return 1;
    }
    // t2 is taken after rendering, so t3 - t2 measures only the file write.
    const std::int64_t t2 = MonotonicUs();
    // The output format comes from the name's ending, as the error text states. quality applies
    // only to JPEG.
    if (!WritePictureFile(output, picture.View(), quality)) {
        std::fprintf(stderr, "render: cannot write %s (the name must end in .jpg, .jpeg or .png)\n", output.c_str());
        return 1;
    }
    const std::int64_t t3 = MonotonicUs();
    if (timings) {
        const DocumentTimings& t = doc.Timings();
        // MonotonicUs gives microseconds, so the write time is divided by 1000 to print
        // milliseconds.
        std::fprintf(stderr,
                     "load %.1f ms, histogram+stretch %.1f ms, recompute %.1f ms, average %.1f ms, lanczos %.1f ms, "
                     "write %.1f ms; limits %.0f..%.0f; midtones %.6f; %ux%u\n",
                     t.LoadMs, t.HistogramMs, t.RecomputeMs, reduction.AverageMs, reduction.LanczosMs,
                     double(t3 - t2) / 1000, stretch.Limits.Lower, stretch.Limits.Upper, stretch.Midtones, picture.Width(),
                     picture.Height());
    }
    // The pools stop their threads on destruction; nothing else to release.
    return 0;
}

}  // namespace nebulka::cli
