// Real FITS files that other projects ship as test data in Debian packages
// (python3-astropy, python3-ccdproc), loaded by us and compared with cfitsio.
// Files of a package that is not installed are skipped with a message.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

#include "core/image/FitsReader.h"
#include "support/FitsCfitsio.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

const char* const kAstropy = "/usr/lib/python3/dist-packages/astropy/";
const char* const kCcdproc = "/usr/lib/python3/dist-packages/ccdproc/";

struct RealFile {
    const char* package;  // Debian package that ships it
    const char* root;
    const char* path;     // below root
    std::uint8_t code;    // load result
    int kind;             // on success
    bool blanks;          // has NaN samples
    const char* what;
};

const RealFile kFiles[] = {
    {"python3-ccdproc", kCcdproc, "tests/data/a8280271.fits", leNone, dkU16Shifted, false,
     "a real CCD frame, 16-bit with BZERO 32768"},
    {"python3-astropy", kAstropy, "modeling/tests/data/1904-66_AZP.fits", leNone, dkF32, true,
     "float image with blank (NaN) pixels outside the projection"},
    {"python3-astropy", kAstropy, "io/fits/tests/data/scale.fits", leNone, dkF32, false,
     "16-bit data with non-integral BSCALE and BZERO"},
    {"python3-astropy", kAstropy, "io/fits/tests/data/arange.fits", leNone, dkU32, false,
     "32-bit cube of 7 planes: the first plane"},
    {"python3-astropy", kAstropy, "io/fits/tests/data/checksum.fits", leNone, dkU16, false, "16-bit, BZERO 0"},
    {"python3-astropy", kAstropy, "io/fits/tests/data/fixed-1890.fits", leNone, dkU16Shifted, false,
     "16-bit with BZERO 32768"},
    {"python3-astropy", kAstropy, "nddata/tests/data/sip-wcs.fits", leNone, dkU16Shifted, false,
     "16-bit with a WCS header"},
    {"python3-astropy", kAstropy, "io/fits/tests/data/blank.fits", leNone, dkI64, false, "BITPIX 64"},
    {"python3-astropy", kAstropy, "wcs/tests/data/header_newlines.fits", leNone, dkF64, false, "BITPIX -64"},
    {"python3-astropy", kAstropy, "io/fits/tests/data/verify.fits", leCorrupted, 0, false, "NAXIS 0, no image"},
    {"python3-astropy", kAstropy, "io/fits/tests/data/random_groups.fits", leCorrupted, 0, false,
     "random groups (NAXIS 6)"},
    {"python3-astropy", kAstropy, "io/fits/tests/data/tb.fits", leExtendedData, 0, false,
     "only a table extension"},
};

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

/// Checks the files of one package; skips (visibly) when it is not installed.
void CheckPackage(const std::string& package) {
    int checked = 0;
    std::string missing;
    for (const RealFile& f : kFiles) {
        if (package != f.package) continue;
        const std::string path = std::string(f.root) + f.path;
        if (!Exists(path)) {
            missing += std::string("\n  ") + path;
            continue;
        }
        SCOPED_TRACE(path + ": " + f.what);
        std::vector<TFitHeaderLine> header;
        bool u64 = false;
        const TLoadResult r = LoadFits(path, {}, header, &u64);
        ASSERT_EQ(int(r.ErrorCode), int(f.code));
        ++checked;
        if (f.code != leNone) continue;
        ASSERT_EQ(r.Kind, f.kind);
        const CfitsioImage ref = ReadWithCfitsio(path, IsColourKind(r.Kind) ? 3 : 1);
        ASSERT_EQ(ref.Status, 0);
        EXPECT_EQ(long(r.Width), ref.Width);
        EXPECT_EQ(long(r.Height), ref.Height);
        EXPECT_EQ(CompareWithCfitsio(r, u64, ref), "");
        // Every card before END is kept; cfitsio does not count the blank
        // cards that some writers leave before END.
        std::size_t cards = header.size();
        while (cards > 0 && header[cards - 1].Key.empty() && header[cards - 1].Value.empty()) --cards;
        EXPECT_EQ(cards, ref.Cards.size());
        if (f.blanks) {
            // Blank pixels stay NaN, and the real ones still span the range.
            std::size_t nan = 0;
            float lo = INFINITY, hi = -INFINITY;
            for (std::int64_t i = 0; i < r.PixelCount; ++i) {
                const float v = r.Data.As<float>()[i];
                if (std::isnan(v)) ++nan;
                else lo = std::min(lo, v), hi = std::max(hi, v);
            }
            EXPECT_GT(nan, 0u);
            EXPECT_LT(nan, std::size_t(r.PixelCount));
            EXPECT_EQ(lo, 0.0f);
            EXPECT_EQ(hi, 4294967296.0f);
        }
    }
    if (checked == 0) GTEST_SKIP() << "Debian package " << package << " is not installed; not checked:" << missing;
    EXPECT_EQ(missing, "") << "files no longer shipped by " << package;
}

}  // namespace

TEST(FitsRealFiles, CcdprocCcdFrame) { CheckPackage("python3-ccdproc"); }
TEST(FitsRealFiles, AstropyTestData) { CheckPackage("python3-astropy"); }
