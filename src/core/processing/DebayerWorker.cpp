#include "core/processing/DebayerWorker.h"

#include <cstdint>

#include "core/image/DataKind.h"
#include "core/processing/Debayer.h"
#include "core/processing/SampleMapping.h"

namespace nebulka {

void DebayerWorkerSlice(TVlaknoPrepoctu& w) {
    if (!IsMosaicKind(w.Kind) || w.Width == 0 || w.EndPixel <= w.FirstPixel) return;
    const bool wide = w.Kind == dkU16Shifted || w.Kind == dkU16;
    const std::uint64_t firstRow = w.FirstPixel / w.Width;
    const std::uint64_t rows = (w.EndPixel - w.FirstPixel) / w.Width;
    const TMosaicSource src{w.Samples, w.Width, w.Height, wide ? 2 : 1, w.MosaicPattern};

    MappingParams p;
    p.Scale = w.Scale;
    p.Inverted = w.Inverted != 0;
    p.Gamma = w.GammaTable;
    p.Lower = std::int64_t(w.LowerLimit);
    p.Upper = std::int64_t(w.UpperLimit);
    // Channels stretched separately read the tables the recompute built once.
    const ChannelTables& t = w.DebayerTables;
    if (t.R == w.Lut.data() || t.G == w.Lut.data() || t.B == w.Lut.data()) BuildMosaicTable(w.Lut.data(), p, wide);
    if (wide) {
        // Full precision: each interpolated channel value goes through the
        // table of a monochrome 16-bit frame; the display bytes are counted,
        // and the source histogram stays that of the samples (histogram pass).
        std::uint64_t shown[3][256] = {};
        const SuperpixelRows half{w.SuperpixelOutput, w.SuperpixelStride};
        DebayerRowsToDisplay(src, std::uint32_t(firstRow), std::uint32_t(rows), t, w.OutputPosition, shown,
                             w.SuperpixelOutput ? &half : nullptr);
        for (std::size_t c = 0; c < 3; ++c)
            for (std::size_t k = 0; k < 256; ++k) w.DisplayCounts[c][k] += shown[c][k];
        return;
    }

    std::uint64_t counts[3][256] = {};
    DebayerRowsToDisplay(src, std::uint32_t(firstRow), std::uint32_t(rows), t, w.OutputPosition, counts);

    const std::uint8_t* const tables[3] = {t.R, t.G, t.B};
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t v = 0; v < 256; ++v) {
            w.DisplayCounts[c][tables[c][v]] += counts[c][v];
            w.SourceCounts[0][v << 8] += counts[c][v];
        }
}

void BuildMosaicTable(std::uint8_t* table, const MappingParams& p, bool twoBytes) {
    if (twoBytes)
        for (std::int64_t v = 0; v < 65536; ++v) table[v] = std::uint8_t(MapIntegerSample<ByteRule::Word16>(v, p));
    else
        for (std::int64_t v = 0; v < 256; ++v) table[v] = std::uint8_t(MapIntegerSample<ByteRule::Byte8>(v, p));
}

bool UpdateSuperpixelBitmap(const DisplayBitmap& display, bool switchOn, DisplayBitmap& superpixel) {
    const std::uint32_t w = SuperpixelWidth(display.Width()), h = SuperpixelHeight(display.Height());
    if (!switchOn || w == 0 || h == 0) {
        superpixel.Clear();
        return true;
    }
    if (!superpixel.Resize(w, h)) return false;
    BuildSuperpixel(display.Bytes(), display.Width(), display.Height(), display.BytesPerLine(), superpixel.Bytes(),
                    superpixel.BytesPerLine());
    return true;
}

}  // namespace nebulka
