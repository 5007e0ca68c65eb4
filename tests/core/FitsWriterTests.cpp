// Files our writer produces are valid FITS (checked by fitsverify) and read
// back by our reader and by cfitsio as the same samples.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/image/FitsReader.h"
#include "core/image/FitsWriter.h"
#include "core/image/Synth.h"
#include "support/FitsCfitsio.h"
#include "support/TempDir.h"

#ifndef NEBULKA_FITSVERIFY
// An empty path means fitsverify is unavailable; FilesPassFitsverify skips on it rather than
// running Verify with no program.
#define NEBULKA_FITSVERIFY ""
#endif

using namespace nebulka;
using namespace nebulka::test;

namespace {

/// fitsverify's full report of a file.
std::string Verify(const std::string& path) { return FitsverifyReport(NEBULKA_FITSVERIFY, path); }

/// Files written by our writer; an empty list when any write failed.
std::vector<std::string> WriterFiles(const TempDir& dir) {
    // Five BITPIX star fields plus the colour file make six paths, so the callers' check of more
    // than six needs at least one FITS file from the sample folder as well.
    std::vector<std::string> files;
    StarFieldOptions o;
    o.Width = 64;
    o.Height = 48;
    o.Stars = 5;
    const auto field = GenerateStarField(o);
    for (int bitpix : {8, 16, 32, -32, -64}) {
        std::string name = "star";
        name += std::to_string(bitpix);
        name += ".fits";
        const std::string path = dir.Path() + name;
        // Any failed write returns an empty list at once, so the callers' size assertion fails
        // instead of testing a partial set.
        if (!WriteStarFieldFits(path, field, o.Width, o.Height, bitpix)) return {};
        files.push_back(path);
    }
    // Three planes, a string card, a long comment.
    std::vector<std::uint16_t> rgb(std::size_t(5 * 4 * 3));
    // With 60 samples the values run 0, 1000, … 59000, staying within uint16 and spanning both
    // sides of the BZERO 32768 midpoint.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = std::uint16_t(i * 1000);
    const std::string colour = dir.Path() + "rgb.fits";
    // BZERO 32768 with BSCALE 1 on three 16-bit planes is the case the reader tests classify as
    // dkU16RgbShifted, so this file reaches the sample-by-sample check below.
    if (!WriteFits(colour, 16, 5, 4, 3, rgb.data(),
                   {{"BZERO", "32768", "unsigned 16-bit samples"},
                    {"BSCALE", "1", ""},
                    {"OBJECT", "'M 42'", "a comment long enough to need most of the rest of the card"},
                    {"EXPTIME", "30.5", "seconds"}}))
        return {};
    files.push_back(colour);
    const auto samples = WriteSampleFolder(dir.Path() + "samples");
    if (samples.empty()) return {};
    for (const auto& name : samples) {
        // The sample folder holds other formats too.
        if (name.size() > 4 && (name.ends_with(".fits") || name.ends_with(".fit") || name.ends_with(".fts")))
            files.push_back(dir.Path() + "samples/" + name);
    }
    return files;
}

}  // namespace

TEST(FitsWriter, FilesPassFitsverify) {
    if (std::string(NEBULKA_FITSVERIFY).empty())
        GTEST_SKIP() << "fitsverify is not installed (Debian package fitsverify); FITS validity not checked";
    TempDir dir;
    const auto files = WriterFiles(dir);
    ASSERT_GT(files.size(), 6u);
    for (const auto& path : files) {
        // The summary line with zero warnings and zero errors is the pass condition; the full
        // report is printed on failure.
        const std::string report = Verify(path);
        EXPECT_NE(report.find("Verification found 0 warning(s) and 0 error(s)"), std::string::npos)
            << path << "\n" << report;
    }
}

TEST(FitsWriter, ReadBackByOursAndCfitsio) {
    TempDir dir;
    const auto files = WriterFiles(dir);
    ASSERT_GT(files.size(), 6u);
    for (const auto& path : files) {
        SCOPED_TRACE(path);
        std::vector<TFitHeaderLine> header;
        const TLoadResult r = LoadFits(path, {}, header);
        ASSERT_EQ(r.ErrorCode, leNone);
        const CfitsioImage ref = ReadWithCfitsio(path);
        ASSERT_EQ(ref.Status, 0);
        EXPECT_EQ(long(r.Width), ref.Width);
        EXPECT_EQ(long(r.Height), ref.Height);
        EXPECT_EQ(r.IsColour != 0, ref.Planes == 3);
        ASSERT_EQ(header.size(), ref.Cards.size());
        // Only the shifted 16-bit kinds hold the physical value directly, so only they are
        // compared per sample. Our data is interleaved per pixel (i * planes + p), while cfitsio's
        // Physical is plane after plane (p * pixels + i); for pixel 2 of plane 1 in a 5×4 image,
        // that is index 7 against 22.
        if (r.Kind == dkU16Shifted || r.Kind == dkU16RgbShifted) {
            // BZERO 32768: the held value is the physical value.
            const int planes = r.IsColour ? 3 : 1;
            const std::size_t pixels = std::size_t(r.PixelCount);
            for (std::size_t i = 0; i < pixels; ++i)
                for (int p = 0; p < planes; ++p)
                    ASSERT_EQ(r.Data.As<std::uint16_t>()[i * planes + p], ref.Physical[p * pixels + i]) << i;
        }
    }
}
