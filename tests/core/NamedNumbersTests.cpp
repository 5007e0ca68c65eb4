// The names of the numbers the core passes around: data kinds and their
// dispatch, source kinds, text identifiers.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "core/image/DataKindDispatch.h"
#include "core/image/ImageModel.h"
#include "core/image/Loader.h"
#include "core/text/TextIds.h"
#include "core/text/jazyk.h"

using namespace nebulka;

TEST(DataKindDispatch, EveryKindGetsItsSampleType) {
    // Runs from -1 to 19 so numbers on both sides of the valid kinds are covered too.
    for (std::int32_t k = -1; k <= 19; ++k) {
        const TDataKind kind = TDataKind(k);
        int calls = 0;
        // The generic lambda gets a tag type carrying Kind, Colour, Channels and Sample; the
        // dispatch returns the lambda's result.
        const int bytes = DispatchDataKind(kind, [&](auto tag) {
            using Tag = decltype(tag);
            ++calls;
            EXPECT_EQ(Tag::Kind, kind);
            EXPECT_EQ(Tag::Colour, IsColourKind(kind)) << kind;
            EXPECT_EQ(Tag::Channels, IsColourKind(kind) ? 3 : 1) << kind;
            const bool floating = std::is_floating_point_v<typename Tag::Sample>;
            // Only dkF32, dkF32Rgb and dkF64 may have a floating sample type.
            EXPECT_EQ(floating, kind == dkF32 || kind == dkF32Rgb || kind == dkF64) << kind;
            return int(sizeof(typename Tag::Sample));
        });
        // Kinds without samples are never passed on and give 0.
        EXPECT_EQ(bytes, BytesPerSample(kind)) << kind;
        // The lambda runs once for a kind with samples and never for one without.
        EXPECT_EQ(calls, BytesPerSample(kind) > 0 ? 1 : 0) << kind;
    }
    bool called = false;
    // A lambda returning nothing is accepted as well; dkI64 must reach int64_t samples.
    DispatchDataKind(dkI64, [&](auto tag) { called = std::is_same_v<typename decltype(tag)::Sample, std::int64_t>; });
    EXPECT_TRUE(called);
}

TEST(SourceKind, NumbersOfLoadedImage) {
    // static_assert pins the numbers at compile time, since code elsewhere compares SourceKind
    // with plain integers.
    static_assert(skNone == 0 && skFits == 1 && skRaw == 2 && skSer == 3);
    EXPECT_EQ(SourceKindOfName("a.fits"), skFits);
    EXPECT_EQ(SourceKindOfName("a.cr2"), skRaw);
    EXPECT_EQ(SourceKindOfName("a.ser"), skSer);
    // An extension that none of the loaders claims gives skNone.
    EXPECT_EQ(SourceKindOfName("a.png"), skNone);
    LoadedImage image;
    EXPECT_EQ(image.SourceKind, skNone);
    EXPECT_TRUE(image.SourceKind != 3 && image.SourceKind == 0);  // as the window compares it
}

TEST(TextIds, NamesMatchTheTexts) {
    // txSolveOnlyFits must stay the last text, one below kTextCount, so a new text moves both.
    static_assert(txProgramTitle == 0 && txCannotReadFile == 5 && txSortDirection == 161 && txSaveOptions == 180 &&
                  txNextImageHdu == 234 && txSolveOnlyFits == kTextCount - 1);
    EXPECT_STREQ(Text(kEnglish, txProgramTitle), "Nebulka");
    EXPECT_STREQ(Text(kEnglish, txFileCorruptedOrUnsupported), "File is corrupted or has an unsupported format!");
    EXPECT_STREQ(Text(kEnglish, txLibRawNotFound), "Library LibRAW not found");
    EXPECT_STREQ(Text(kEnglish, txCannotReadFile), "Cannot read file");
    EXPECT_STREQ(Text(kEnglish, txFileContainsExtendedData), "File contains extended data");
    EXPECT_STREQ(Text(kEnglish, txFloat), "float");
    EXPECT_STREQ(Text(kEnglish, txInteger), "integer");
    EXPECT_STREQ(Text(kEnglish, txNumberOfFiles), "Number of files");
    EXPECT_STREQ(Text(kEnglish, txRotate180), "Rotate 180°");
    EXPECT_STREQ(Text(kCzech, txReady), "Připraveno");
    // Text also takes a plain integer index; 46 is the same text as txFloat.
    EXPECT_STREQ(Text(kEnglish, 46), Text(kEnglish, txFloat));  // the plain number still works
}
