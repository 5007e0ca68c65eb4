#include "processing/DebayerWorker.h"

#include <cstdint>

#include "image/DataKind.h"
#include "processing/Debayer.h"
#include "processing/SampleMapping.h"

namespace nebulka {

void DebayerWorkerSlice(TVlaknoPrepoctu& w) {
    if (!IsMosaicKind(w.Kind) || w.Width == 0 || w.EndPixel <= w.FirstPixel) return;
    const bool wide = w.Kind == dkU16Shifted || w.Kind == dkU16;
    const unsigned shift = wide ? 8 : 0;

    MappingParams p;
    p.Lower = std::int64_t(w.LowerLimit >> shift);
    p.Upper = std::int64_t(w.UpperLimit >> shift);
    p.Scale = w.Scale;
    p.Inverted = w.Inverted != 0;
    p.Gamma = w.GammaTable;
    std::uint8_t lut[256];
    for (int v = 0; v < 256; ++v) lut[v] = std::uint8_t(MapIntegerSample<ByteRule::Byte8>(v, p));

    const TMosaicSource src{w.Samples, w.Width, w.Height, wide ? 2 : 1, w.MosaicPattern};
    const std::uint64_t firstRow = w.FirstPixel / w.Width;
    const std::uint64_t rows = (w.EndPixel - w.FirstPixel) / w.Width;
    std::uint64_t counts[3][256] = {};
    DebayerRowsToDisplay(src, std::uint32_t(firstRow), std::uint32_t(rows), lut, w.OutputPosition, counts);

    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t v = 0; v < 256; ++v) {
            w.DisplayCounts[c][lut[v]] += counts[c][v];
            w.SourceCounts[0][v << 8] += counts[c][v];
        }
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
