// Held samples back to the file's own values, for FITS files of every
// scaling the reader tells apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/image/FitsReader.h"
#include "core/image/PhysicalValue.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

struct Case {
    const char* what;
    int bitpix;
    std::vector<std::string> extraCards;
    std::string data;                 // big-endian samples, one row
    std::vector<double> physical;     // what the file means
    TDataKind kind;                // the kind the reader holds them as
};

double HeldAt(const TLoadResult& r, std::size_t i) {
    switch (r.Kind) {
        case dkU8FitsShifted:
        case dkU8: return r.Data.As<std::uint8_t>()[i];
        case dkU16Shifted:
        case dkU16: return r.Data.As<std::uint16_t>()[i];
        case dkU32Shifted:
        case dkU32: return r.Data.As<std::uint32_t>()[i];
        case dkF32: return r.Data.As<float>()[i];
        case dkF64: return r.Data.As<double>()[i];
        case dkI64: return double(r.Data.As<std::int64_t>()[i]);
        default: return NAN;
    }
}

}  // namespace

TEST(PhysicalValue, EveryScalingBackToTheFilesValues) {
    TempDir dir;
    const Case cases[] = {
        {"16 bit BZERO 32768", 16, {FitsCard("BZERO", "32768")},
         BigEndianBytes<std::int16_t>({-32768, -1, 0, 32767}), {0, 32767, 32768, 65535}, dkU16Shifted},
        {"16 bit BZERO 0", 16, {}, BigEndianBytes<std::int16_t>({-5, 0, 7, 32767}), {-5, 0, 7, 32767}, dkU16},
        {"16 bit BZERO 1000", 16, {FitsCard("BZERO", "1000")}, BigEndianBytes<std::int16_t>({-5, 0, 7, 100}),
         {995, 1000, 1007, 1100}, dkU16Shifted},
        {"16 bit BSCALE 0.5", 16, {FitsCard("BSCALE", "0.5")}, BigEndianBytes<std::int16_t>({-4, 0, 10, 3}),
         {-2, 0, 5, 1.5}, dkF32},
        {"8 bit BZERO -128", 8, {FitsCard("BZERO", "-128")}, std::string("\x00\x80\xff\x01", 4),
         {-128, 0, 127, -127}, dkU8FitsShifted},
        {"8 bit", 8, {}, std::string("\x00\x80\xff\x01", 4), {0, 128, 255, 1}, dkU8},
        {"32 bit BZERO 2^31", 32, {FitsCard("BZERO", "2147483648")},
         BigEndianBytes<std::int32_t>({-2147483647 - 1, 0, 5, 2147483647}), {0, 2147483648.0, 2147483653.0, 4294967295.0},
         dkU32Shifted},
        {"32 bit BZERO 0", 32, {}, BigEndianBytes<std::int32_t>({-7, 9, 0, -2147483647 - 1}), {-7, 9, 0, -2147483648.0},
         dkU32},
        {"float", -32, {}, BigEndianBytes<float>({-1.0f, 0.25f, 1.0f, 0.0f}), {-1.0, 0.25, 1.0, 0.0}, dkF32},
        {"float BZERO 10", -32, {FitsCard("BZERO", "10")}, BigEndianBytes<float>({-1.0f, 0.5f, 2.0f, 0.0f}),
         {9.0, 10.5, 12.0, 10.0}, dkF32},
        {"double", -64, {}, BigEndianBytes<double>({1e5, -3.5, 0.0, 7.25}), {1e5, -3.5, 0.0, 7.25}, dkF64},
    };
    for (const Case& c : cases) {
        std::vector<std::string> cards = FitsImageCards(c.bitpix, 4, 1);
        cards.insert(cards.end(), c.extraCards.begin(), c.extraCards.end());
        const std::string path = dir.WriteFile("p.fits", FitsHeader(cards) + FitsPadData(c.data));
        std::vector<TFitHeaderLine> header;
        const TLoadResult r = LoadFits(path, {}, header);
        ASSERT_EQ(r.ErrorCode, leNone) << c.what;
        ASSERT_EQ(r.Kind, c.kind) << c.what;
        PhysicalScaling s;
        s.Bzero = r.Bzero;
        s.Bscale = r.Bscale;
        s.FloatMin = *std::min_element(c.physical.begin(), c.physical.end());  // what the reader found
        s.FloatMax = *std::max_element(c.physical.begin(), c.physical.end());
        for (std::size_t i = 0; i < c.physical.size(); ++i)
            EXPECT_NEAR(PhysicalValue(r.Kind, HeldAt(r, i), s), c.physical[i], 1e-6 * (1 + std::fabs(c.physical[i])))
                << c.what << " sample " << i;
    }
    // SER and camera raw samples are their own values.
    PhysicalScaling ser;
    ser.SourceKind = skSer;
    EXPECT_EQ(PhysicalValue(dkU16Shifted, 1234, ser), 1234);
}
