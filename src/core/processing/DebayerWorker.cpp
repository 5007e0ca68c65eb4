/*
 * Runs one recompute worker's share of debayering. From the worker's job it derives the row range
 * and a mosaic source, fills the worker's table when a channel reads it, calls
 * DebayerRowsToDisplay, and folds the slice's counts into the worker's display and source counts.
 * 16-bit kinds also write their superpixel rows in that pass. UpdateSuperpixelBitmap instead
 * rebuilds the half-size picture from a finished display bitmap.
 */
#include "core/processing/DebayerWorker.h"

#include <cstdint>

#include "core/image/DataKind.h"
#include "core/processing/Debayer.h"
#include "core/processing/SampleMapping.h"

namespace nebulka {

void DebayerWorkerSlice(TVlaknoPrepoctu& w) {
    const RecomputeJob& job = w.Params;
    const RecomputeImage& im = job.Image;
    if (!IsMosaicKind(im.Kind) || im.Width == 0 || job.EndPixel <= job.FirstPixel) return;
    const bool wide = im.Kind == dkU16Shifted || im.Kind == dkU16;
    const std::uint64_t firstRow = job.FirstPixel / im.Width;
    // Rows come by truncation: a slice of 250 pixels on width 100 debayers 2 rows, so the split
    // must give whole rows.
    const std::uint64_t rows = (job.EndPixel - job.FirstPixel) / im.Width;
    const TMosaicSource src{im.Samples, im.Width, im.Height, wide ? 2 : 1, job.Target.MosaicPattern};

    MappingParams p;
    p.Scale = job.Mapping.Scale;
    p.Inverted = job.Mapping.Inverted;
    p.Gamma = job.Mapping.GammaTable;
    p.Lower = std::int64_t(job.Mapping.LowerLimit);
    p.Upper = std::int64_t(job.Mapping.UpperLimit);
    // Channels stretched separately read the tables the recompute built once.
    const ChannelTables& t = w.DebayerTables;
    // The worker's own Lut is filled only when some channel reads it; tables the recompute built
    // once for separately stretched channels are left alone.
    if (t.R == w.Lut.data() || t.G == w.Lut.data() || t.B == w.Lut.data()) BuildMosaicTable(w.Lut.data(), p, wide);
    if (wide) {
        // Full precision: each interpolated channel value goes through the
        // table of a monochrome 16-bit frame; the display bytes are counted,
        // and the source histogram stays that of the samples (histogram pass).
        std::uint64_t shown[3][256] = {};
        const SuperpixelRows half{job.Target.SuperpixelOutput, job.Target.SuperpixelStride};
        DebayerRowsToDisplay(src, std::uint32_t(firstRow), std::uint32_t(rows), t, job.Target.Output, shown,
                             job.Target.SuperpixelOutput ? &half : nullptr);
        for (std::size_t c = 0; c < 3; ++c)
            for (std::size_t k = 0; k < 256; ++k) w.DisplayCounts[c][k] += shown[c][k];
        return;
    }

    std::uint64_t counts[3][256] = {};
    DebayerRowsToDisplay(src, std::uint32_t(firstRow), std::uint32_t(rows), t, job.Target.Output, counts);

    const std::uint8_t* const tables[3] = {t.R, t.G, t.B};
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t v = 0; v < 256; ++v) {
            // For 1-byte samples the counts hold channel values, so the display bin goes through
            // the channel's table, and each value v lands in red source bin v * 256 (v = 3 goes to
            // 768).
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
    // A display under 2 pixels wide or high gives width or height 0 and empties the bitmap, which
    // still counts as success.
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
