/*
 * Reads a FITS primary image through cfitsio into a CfitsioImage, checks a loaded image against
 * that reading sample by sample, and captures fitsverify's output. ReadWithCfitsio comes first,
 * asked for at least as many planes as the loaded image holds, and its result is passed to
 * CompareWithCfitsio together with the TLoadResult. The comparison walks the reference in
 * cfitsio's plane-after-plane order and the loaded buffer with planes interleaved per pixel,
 * applying one rule per kind. Float32 references are first put through the mapping into 0..2^32
 * that RescaleReference applies.
 */
#include "support/FitsCfitsio.h"

#include <cstdio>

#include <fitsio.h>

#include <cmath>
#include <limits>

namespace nebulka::test {

CfitsioImage ReadWithCfitsio(const std::string& path, long planes) {
    CfitsioImage img;
    fitsfile* f = nullptr;
    // st aliases img.Status, so each cfitsio call writes straight into the result; cfitsio
    // routines do nothing once the status is nonzero, so after a failure the later calls are
    // skipped and the first error code stays.
    int& st = img.Status;
    // On a failed open the image comes back with Status set and empty vectors, and there is no
    // file to close.
    if (fits_open_diskfile(&f, path.c_str(), READONLY, &st)) return img;
    int naxis = 0;
    // Entries start at 1 because fits_get_img_param fills only as many axes as the header
    // declares.
    long axes[3] = {1, 1, 1};
    fits_get_img_param(f, 3, &img.Bitpix, &naxis, axes, &st);
    img.Width = axes[0];
    img.Height = axes[1];
    img.Planes = naxis >= 3 ? axes[2] : 1;
    int ncards = 0;
    // Keyword records are numbered from 1, and the loop stops at the first read error.
    fits_get_hdrspace(f, &ncards, nullptr, &st);
    for (int i = 1; i <= ncards && !st; ++i) {
        char card[FLEN_CARD];
        fits_read_record(f, i, card, &st);
        img.Cards.emplace_back(card);
    }
    // A planes value of 0, a negative one or one above the file's count reads every plane; asking
    // for 3 planes of a 1-plane file reads 1.
    const long use = planes > 0 && planes < img.Planes ? planes : img.Planes;
    // Computed in long long; a 4 x 3 image with 3 planes gives 36 samples.
    const long long n = static_cast<long long>(img.Width) * img.Height * use;
    img.Physical.resize(static_cast<std::size_t>(n));
    int anynul = 0;
    // No null value: NaN samples come through as they are stored.
    fits_read_img(f, TDOUBLE, 1, n, nullptr, img.Physical.data(), &anynul, &st);
    // Only integer BITPIX has stored values; resetting BSCALE to 1 and BZERO to 0 after the
    // physical read makes the second read return the raw integers instead of scaled ones.
    if (img.Bitpix > 0 && !st) {
        img.Stored.resize(static_cast<std::size_t>(n));
        fits_set_bscale(f, 1.0, 0.0, &st);
        fits_read_img(f, TLONGLONG, 1, n, nullptr, img.Stored.data(), &anynul, &st);
    }
    int closeStatus = 0;
    // A separate status lets the file be closed even after an error without overwriting the first
    // code in img.Status.
    fits_close_file(f, &closeStatus);
    return img;
}

namespace {

/// The float mapping into 0..2^32 applied to reference values: offset = -min
/// when min < 0, factor = Trunc(2^32 / span) (unrounded when below 1), no
/// change when min >= 0 and factor <= 1.
void RescaleReference(std::vector<float>& v) {
    // Only finite values set the extremes; NaN and infinities are ignored here but still shifted
    // and scaled below.
    double mn = std::numeric_limits<double>::infinity(), mx = -mn;
    for (float x : v)
        if (std::isfinite(x)) mn = std::min<double>(mn, x), mx = std::max<double>(mx, x);
    // With no finite value mn stays above mx, so the data is left untouched.
    if (!(mn <= mx)) return;
    const double offset = mn < 0 ? -mn : 0.0;
    const float span = static_cast<float>(mx + offset);
    // A zero span means every finite value is equal; they are only shifted, so all -5 become 0.
    if (span == 0.0f) {
        for (float& x : v) x = x + static_cast<float>(offset);
        return;
    }
    const double quotient = 4294967296.0 / span;
    // For min -10 and max 90 the span is 100 and the quotient 42949672.96, so each value becomes
    // (x + 10) x 42949672; a span above 2^32 keeps a factor below 1 unrounded.
    const double factor = quotient >= 1 ? std::trunc(quotient) : quotient;
    if (mn >= 0 && factor <= 1) return;
    for (float& x : v) x = (x + static_cast<float>(offset)) * static_cast<float>(factor);
}

// NaN never compares equal, so two NaNs are counted as a match here.
bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

std::string CompareWithCfitsio(const TLoadResult& r, bool unsigned64, const CfitsioImage& ref) {
    // Colour kinds carry three planes per pixel, all others one.
    const int planes = IsColourKind(r.Kind) ? 3 : 1;
    const std::size_t pixels = static_cast<std::size_t>(r.PixelCount);
    if (ref.Status != 0) return "cfitsio could not read the file";
    if (ref.Physical.size() < pixels * planes) return "cfitsio read fewer samples";
    if (r.Data.Size() != pixels * planes * std::size_t(BytesPerSample(r.Kind))) return "wrong buffer size";
    // Value p of pixel i in the file's plane order.
    auto src = [&](std::size_t i, int p) { return std::size_t(p) * pixels + i; };

    // The reference is laid out in the loaded buffer's interleaved order and rescaled across all
    // planes together, so the extremes are shared by every plane.
    std::vector<float> floats;
    if (r.Kind == dkF32 || r.Kind == dkF32Rgb) {
        floats.resize(pixels * planes);
        for (std::size_t i = 0; i < pixels; ++i)
            for (int p = 0; p < planes; ++p) floats[i * planes + p] = static_cast<float>(ref.Physical[src(i, p)]);
        RescaleReference(floats);
    }
    std::string report;
    int bad = 0;
    // The pixel loop stops once five mismatches are recorded, so a colour pixel can raise the
    // count to seven.
    for (std::size_t i = 0; i < pixels && bad < 5; ++i) {
        for (int p = 0; p < planes; ++p) {
            const std::size_t k = i * planes + p, s = src(i, p);
            // Stored is empty for float BITPIX, where the 0 is not used by any rule.
            const long long st = ref.Stored.empty() ? 0 : ref.Stored[s];
            double want = 0, got = 0;
            bool same = false;
            switch (r.Kind) {
                case dkU8: case dkU8Rgb: case dkU8FitsShifted:
                    want = std::uint8_t(st), got = r.Data.As<std::uint8_t>()[k];
                    same = want == got;
                    break;
                case dkU16: case dkU16Rgb: case dkU16Shifted: case dkU16RgbShifted:
                    // The signed stored value plus 32768, cut to 16 bits: -32768 becomes 0 and
                    // 32767 becomes 65535.
                    want = std::uint16_t(st + 32768), got = r.Data.As<std::uint16_t>()[k];
                    same = want == got;
                    break;
                case dkU32Shifted: case dkU32RgbShifted:
                    // Stored -2147483648 becomes 0 and 2147483647 becomes 4294967295.
                    want = std::uint32_t(st + 2147483648ll), got = r.Data.As<std::uint32_t>()[k];
                    same = want == got;
                    break;
                case dkU32:
                    want = std::uint32_t(st), got = r.Data.As<std::uint32_t>()[k];
                    same = want == got;
                    break;
                case dkI64: {
                    // Formed in 128-bit arithmetic from the loaded result's own Bscale and Bzero,
                    // so the exact value is not limited to 64 bits.
                    const __int128 exact = static_cast<__int128>(st) * static_cast<__int128>(r.Bscale) +
                                           static_cast<__int128>(r.Bzero);
                    const std::uint64_t bits = r.Data.As<std::uint64_t>()[k];
                    // All-one bits read as 2^64 - 1 when unsigned64 is set and as -1 otherwise.
                    const __int128 held = unsigned64 ? static_cast<__int128>(bits)
                                                     : static_cast<__int128>(static_cast<std::int64_t>(bits));
                    want = ref.Physical[s], got = double(held);
                    // Exact, and in agreement with cfitsio's own double.
                    same = held == exact && std::fabs(got - want) <= std::fabs(want) * 1e-15;
                    break;
                }
                case dkF32: case dkF32Rgb:
                    want = floats[k], got = r.Data.As<float>()[k];
                    same = Same(want, got);
                    break;
                case dkF64:
                    want = ref.Physical[s], got = r.Data.As<double>()[k];
                    same = Same(want, got);
                    break;
                default:
                    // An unknown kind ends the check at once, dropping any mismatches listed so
                    // far.
                    return "kind " + std::to_string(r.Kind) + " has no rule";
            }
            if (!same) {
                char line[160];
                // %.17g prints enough digits to tell any two doubles apart.
                std::snprintf(line, sizeof line, "pixel %zu plane %d: want %.17g, got %.17g\n", i, p, want, got);
                report += line;
                ++bad;
            }
        }
    }
    // Empty when every checked sample matched.
    return report;
}

std::string FitsverifyReport(const std::string& fitsverify, const std::string& path) {
    // Both paths are wrapped in single quotes for the shell, and stderr is merged so the program's
    // messages are captured too.
    const std::string cmd = "'" + fitsverify + "' '" + path + "' 2>&1";
    std::string out;
    // When popen fails the result stays empty; the program's exit status is not examined.
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

}  // namespace nebulka::test
