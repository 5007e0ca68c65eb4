#include "core/processing/Recompute.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/processing/Debayer.h"
#include "core/processing/DebayerWorker.h"
#include "core/processing/ParallelJob.h"
#include "core/processing/Resamplers.h"

namespace nebulka {

std::uint64_t DisplayPixelTotal(const LoadedImage& image) {
    if (image.PixelCount <= 0) return 0;
    const std::uint64_t n = std::uint64_t(image.PixelCount);
    return (image.DataKind == dkRawRgb16 || image.DataKind == dkRawPreview8) ? n / 3 : n;
}

namespace {

bool HasSamples(const LoadedImage& image) {
    return image.PixelCount > 0 && image.ImageWidth > 0 && image.ImageHeight > 0 && !image.Samples.Empty() &&
           BytesPerSample(image.DataKind) > 0;
}

bool NeedsLevels(TDataKind kind) {
    return kind == dkI64 || kind == dkF64 || kind == dkU32Shifted || kind == dkU32 || kind == dkU32RgbShifted;
}

// 32-bit integers: their own minimum .. maximum spread over the source bins.
bool BinsOnlyLevels(TDataKind kind) { return kind == dkU32Shifted || kind == dkU32 || kind == dkU32RgbShifted; }

// A fresh job for every worker of a run: the image, no mapping, no target
// (but the planes a split set).
void FillCommon(TVlaknoPrepoctu& w, const LoadedImage& image, const SampleLevels& levels, RecomputeMode mode) {
    RecomputeJob job;
    job.Mode = mode;
    job.Image.Width = image.ImageWidth;
    job.Image.Height = image.ImageHeight;
    job.Image.Samples = image.Samples.Data();
    job.Image.Kind = image.DataKind;
    job.Image.LevelsOffset = levels.Valid ? levels.Offset : 0.0;
    job.Image.LevelsFactor = levels.Valid ? levels.Factor : 1.0;
    job.Target.Planes = w.Params.Target.Planes;
    w.Params = job;
    w.DebayerTables = {w.Lut.data(), w.Lut.data(), w.Lut.data()};
}

// One run of a mode that is not the display mapping (histogram pass, levels,
// planes): equal pixel parts, the last worker to the end; the workers are
// left in the display mode.
void RunPixelMode(RecomputePool& pool, const LoadedImage& image, const SampleLevels& levels, RecomputeMode mode) {
    const std::uint64_t total = DisplayPixelTotal(image);
    const int n = pool.Count();
    for (int i = 0; i < n; ++i) {
        TVlaknoPrepoctu& w = pool[i];
        FillCommon(w, image, levels, mode);
        const PartRange r = SplitRange(total, i, n);
        w.Params.FirstPixel = r.Begin;
        w.Params.EndPixel = r.End;
    }
    pool.Run();
    for (int i = 0; i < n; ++i) pool[i].Params.Mode = RecomputeMode::Display;
}

void MergeSource(RecomputePool& pool, SourceHistogramArray& source) {
    for (auto& c : source) c.fill(0);
    for (int i = 0; i < pool.Count(); ++i)
        for (std::size_t c = 0; c < 3; ++c) {
            const auto& from = pool[i].SourceCounts[c];
            auto& to = source[c];
            for (std::size_t k = 0; k < 65536; ++k) to[k] += from[k];
        }
}

// The display histogram of a run: derived from the source counts through the
// table of worker `tableWorker` (every sample of value v became the byte
// Lut[v], the same table in every worker), or the sum of the workers' counts.
void MergeDisplay(RecomputePool& pool, const LoadedImage& image, HistogramState& hist, bool fromSource,
                  int tableWorker) {
    for (auto& c : hist.Display) c.fill(0);
    if (fromSource) {
        const std::size_t values = BytesPerSample(image.DataKind) == 1 ? 256 : 65536;
        const unsigned binShift = values == 256 ? 8 : 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const std::uint8_t* lut = pool[tableWorker].TableOf(int(c));
            for (std::size_t v = 0; v < values; ++v) hist.Display[c][lut[v]] += (*hist.Source)[c][v << binShift];
        }
    } else {
        for (int i = 0; i < pool.Count(); ++i)
            for (std::size_t c = 0; c < 3; ++c)
                for (std::size_t k = 0; k < 256; ++k) hist.Display[c][k] += pool[i].DisplayCounts[c][k];
    }
    hist.DisplayMax = LargestCount(hist.Display);
}

// Fills the mapping fields of every worker for a display run; `colour`: the
// picture is in colour (a colour kind, or a mosaic being debayered), whose
// channels may be stretched separately.
void FillMapping(RecomputePool& pool, const LoadedImage& image, const StretchState& stretch,
                 const SampleLevels& levels, bool colour) {
    const MappingParams p = MakeMappingParams(stretch, image.RangeClass);
    const std::array<MappingParams, 3> channel = MakeChannelMappingParams(stretch, image.RangeClass);
    bool separate = false;
    for (const MappingParams& c : channel)
        separate = separate || c.Lower != p.Lower || c.Upper != p.Upper || c.Scale != p.Scale || c.Gamma != p.Gamma;
    separate = separate && colour;
    DisplayMapping m;
    m.Scale = p.Scale;
    m.LowerLimit = std::uint64_t(std::max<std::int64_t>(0, p.Lower));
    m.UpperLimit = std::uint64_t(std::max<std::int64_t>(0, p.Upper));
    m.Inverted = p.Inverted;
    m.GammaTable = p.Gamma;
    m.ChannelsSeparate = separate;
    for (std::size_t c = 0; c < 3; ++c) {
        m.ChannelLower[c] = std::uint64_t(std::max<std::int64_t>(0, channel[c].Lower));
        m.ChannelUpper[c] = std::uint64_t(std::max<std::int64_t>(0, channel[c].Upper));
        m.ChannelScale[c] = channel[c].Scale;
        m.ChannelGamma[c] = channel[c].Gamma;
    }
    for (int i = 0; i < pool.Count(); ++i) {
        FillCommon(pool[i], image, levels, RecomputeMode::Display);
        pool[i].Params.Mapping = m;
    }
}

// A debayered mosaic whose channels are stretched separately: the table of
// each channel (by the rule of the mosaic's kind, as the debayering maps a
// channel value), built once in the first worker and read by every worker.
void PointDebayerTables(RecomputePool& pool, bool twoBytes) {
    TVlaknoPrepoctu& first = pool[0];
    const DisplayMapping& m = first.Params.Mapping;
    for (std::size_t c = 0; c < 3; ++c) {
        MappingParams p;
        p.Lower = std::int64_t(m.ChannelLower[c]);
        p.Upper = std::int64_t(m.ChannelUpper[c]);
        p.Scale = m.ChannelScale[c];
        p.Gamma = m.ChannelGamma[c];
        p.Inverted = m.Inverted;
        BuildMosaicTable(first.ChannelLut[c].data(), p, twoBytes);
    }
    const ChannelTables tables{first.ChannelLut[0].data(), first.ChannelLut[1].data(), first.ChannelLut[2].data()};
    for (int i = 0; i < pool.Count(); ++i) pool[i].DebayerTables = tables;
}

}  // namespace

void EnsureSampleLevels(RecomputePool& pool, const LoadedImage& image, HistogramState& hist) {
    if (!NeedsLevels(image.DataKind) || hist.Levels.Valid || !HasSamples(image)) return;
    RunPixelMode(pool, image, hist.Levels, RecomputeMode::LevelsOnly);
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (int i = 0; i < pool.Count(); ++i) {
        if (pool[i].LevelCount == 0) continue;
        lo = std::min(lo, pool[i].LevelMin);
        hi = std::max(hi, pool[i].LevelMax);
    }
    SampleLevels levels;
    levels.Valid = true;
    if (BinsOnlyLevels(image.DataKind)) {
        levels.BinsOnly = true;
        if (hi >= lo) {
            levels.Offset = -lo;
            levels.Factor = hi > lo ? 4294967296.0 / (hi - lo) : 1.0;
        }
    } else if (std::isfinite(lo) && std::isfinite(hi)) {
        levels.Offset = lo < 0.0 ? -lo : 0.0;
        const double span = hi + levels.Offset;
        levels.Factor = span > 0.0 && std::isfinite(span) ? 4294967296.0 / span : 1.0;
    }
    hist.Levels = levels;
}

bool ComputeSourceHistogram(RecomputePool& pool, const LoadedImage& image, HistogramState& hist,
                            HistogramBitmap* original) {
    if (!HasSamples(image)) return false;
    EnsureSampleLevels(pool, image, hist);
    RunPixelMode(pool, image, hist.Levels, RecomputeMode::HistogramOnly);
    MergeSource(pool, *hist.Source);
    hist.SourceMax = ReduceSourceHistogram(*hist.Source, hist.SourceReduced);
    hist.HistogramDone = true;
    if (original) DrawHistogramBitmap(*original, hist.SourceReduced, hist.SourceMax, IsColourKind(image.DataKind));
    return true;
}

bool ReadAndCountSource(RecomputePool& pool, LoadedImage& image, HistogramState& hist, HistogramBitmap* original,
                        const SamplePartReader& read) {
    if (!HasSamples(image) || BytesPerSample(image.DataKind) > 2 || !read) return false;
    const bool colour = IsColourKind(image.DataKind);
    const std::uint64_t pixelBytes = std::uint64_t(BytesPerSample(image.DataKind)) * (colour ? 3 : 1);
    const std::uint64_t total = DisplayPixelTotal(image);
    if (total * pixelBytes > image.Samples.Size()) return false;
    // Parts of about 128 KB: read, then counted while they are in the cache.
    const std::uint64_t block = std::max<std::uint64_t>(1, (std::uint64_t(1) << 17) / pixelBytes);
    const int n = pool.Count();
    std::vector<std::uint8_t> failed(std::size_t(n), 0);
    RunOnPool(pool, [&](int part, int parts) {
        TVlaknoPrepoctu& w = pool[part];
        w.Params.Image = {image.ImageWidth, image.ImageHeight, image.Samples.Data(), image.DataKind, 0.0, 1.0};
        if (!w.BeginSourceCount()) {
            failed[std::size_t(part)] = 1;
            return;
        }
        const PartRange r = SplitRange(total, part, parts);
        for (std::uint64_t at = r.Begin; at < r.End; at += block) {
            const std::uint64_t count = std::min<std::uint64_t>(block, r.End - at);
            if (!read(at * pixelBytes, count * pixelBytes, image.Samples.Data())) {
                failed[std::size_t(part)] = 1;
                return;
            }
            w.CountSourcePixels(at, count);
        }
        w.EndSourceCount();
    });
    for (std::uint8_t f : failed)
        if (f) return false;
    // Only the bins a kind can use, and a monochrome image's R array, hold counts.
    hist.NewImage();
    const std::size_t stride = BytesPerSample(image.DataKind) == 1 ? 256 : 1;
    const std::size_t channels = colour ? 3 : 1;
    SourceHistogramArray& source = *hist.Source;
    for (auto& c : source) c.fill(0);
    for (int i = 0; i < n; ++i)
        for (std::size_t c = 0; c < channels; ++c) {
            const auto& from = pool[i].SourceCounts[c];
            auto& to = source[c];
            for (std::size_t k = 0; k < 65536; k += stride) to[k] += from[k];
        }
    hist.SourceMax = ReduceSourceHistogram(source, hist.SourceReduced);
    hist.HistogramDone = true;
    if (original) DrawHistogramBitmap(*original, hist.SourceReduced, hist.SourceMax, colour);
    return true;
}

bool Recompute(RecomputePool& pool, const LoadedImage& image, const StretchState& stretch, HistogramState& hist,
               DisplayBitmap& display, HistogramBitmap* stretched, const RecomputeOptions& options) {
    if (!HasSamples(image)) return false;
    if (!display.Resize(image.ImageWidth, image.ImageHeight)) return false;
    EnsureSampleLevels(pool, image, hist);

    // Slices of whole rows, an even number per worker, so every slice starts
    // with the same phase of a mosaic pattern; the last worker takes the rest.
    const std::int64_t n = pool.Count();
    std::int64_t rows = std::int64_t(display.Height()) / n;
    if (rows % 2 != 0) rows -= 1;
    const std::uint64_t slice = std::uint64_t(rows) * display.Width();
    const std::uint64_t total = std::min<std::uint64_t>(DisplayPixelTotal(image),
                                                        std::uint64_t(display.Width()) * display.Height());
    // The source bins of a plain (not debayered) mapping are those the histogram
    // pass counted: the workers skip them when the pass has been done for this
    // image. For the kinds of at most 16 bits the display counts then follow
    // from the source counts as well (below), so those workers only map.
    const bool table = BytesPerSample(image.DataKind) <= 2;
    // A 16-bit mosaic is debayered at full precision; its source histogram is
    // that of its samples, so the histogram pass stands for it too.
    const bool debayer16 = options.MosaicPattern != 0 && options.Debayer &&
                           (image.DataKind == dkU16 || image.DataKind == dkU16Shifted);
    if (debayer16 && !hist.HistogramDone) ComputeSourceHistogram(pool, image, hist);
    const bool reuseSource = hist.HistogramDone && (options.MosaicPattern == 0 || debayer16);
    // A debayered 16-bit mosaic makes its superpixel rows in the same pass,
    // from the full-precision channels (each slice starts on an even row).
    DisplayBitmap* const half = options.Superpixel;
    const bool halfFromChannels = half && debayer16;
    bool halfInPass = halfFromChannels;
    if (halfInPass) {
        const std::uint32_t hw = SuperpixelWidth(display.Width()), hh = SuperpixelHeight(display.Height());
        halfInPass = hw > 0 && hh > 0 && half->Resize(hw, hh);
        if (!halfInPass) half->Clear();
    }
    const bool debayered = options.MosaicPattern != 0 && options.Debayer && IsMosaicKind(image.DataKind);
    FillMapping(pool, image, stretch, hist.Levels, IsColourKind(image.DataKind) || debayered);
    if (debayered && pool[0].Params.Mapping.ChannelsSeparate) PointDebayerTables(pool, BytesPerSample(image.DataKind) == 2);
    for (std::int64_t i = 0; i < n; ++i) {
        RecomputeJob& job = pool[int(i)].Params;
        job.FirstPixel = std::min(total, std::uint64_t(i) * slice);
        job.EndPixel = i + 1 == n ? total : std::min(total, std::uint64_t(i + 1) * slice);
        job.Target.Output = display.Bytes() + 4 * job.FirstPixel;
        job.Target.MosaicPattern = options.MosaicPattern;
        job.Target.DebayerSlice = options.Debayer;
        job.Target.CountSource = !reuseSource;
        if (halfInPass) {
            job.Target.SuperpixelOutput = half->Bytes() + (job.FirstPixel / display.Width() / 2) * half->BytesPerLine();
            job.Target.SuperpixelStride = half->BytesPerLine();
        }
    }
    pool.Run();
    for (std::int64_t i = 0; i < n; ++i) pool[int(i)].Params.Target.SuperpixelOutput = nullptr;
    if (half && !halfFromChannels) UpdateSuperpixelBitmap(display, true, *half);
    for (std::int64_t i = 0; i < n; ++i) pool[int(i)].Params.Target.CountSource = true;

    int mapped = 0;  // a worker that had pixels, hence built the table
    while (mapped + 1 < pool.Count() && pool[mapped].Params.EndPixel <= pool[mapped].Params.FirstPixel) ++mapped;
    MergeDisplay(pool, image, hist, table && reuseSource && options.MosaicPattern == 0, mapped);
    if (!reuseSource) {
        MergeSource(pool, *hist.Source);
        hist.SourceMax = ReduceSourceHistogram(*hist.Source, hist.SourceReduced);
    }
    if (stretched) DrawHistogramBitmap(*stretched, hist.Display, hist.DisplayMax, IsColourKind(image.DataKind));
    // A one-plane image not debayered maps each sample to one byte in B, G and R.
    display.SetGrey(!IsColourKind(image.DataKind) && options.MosaicPattern == 0);
    return true;
}

namespace {

// The size of the picture a recompute into a reduced picture makes; false when
// it cannot be made (see RecomputeReduced).
bool ReducedSize(const LoadedImage& image, const HistogramState& hist, int step, int& outW, int& outH) {
    if (!HasSamples(image) || !hist.HistogramDone || step < 1 || step > 255) return false;
    const std::size_t width = image.ImageWidth, height = image.ImageHeight;
    if (DisplayPixelTotal(image) < std::uint64_t(width) * height) return false;
    outW = int(width / std::size_t(step));
    outH = int(height / std::size_t(step));
    return outW > 0 && outH > 0;
}

// Maps and averages into `out` (outW x outH pixels of 4 bytes, or of one byte
// with `oneByte`, for a one-plane image only).
bool MapAndAverage(RecomputePool& pool, const LoadedImage& image, const StretchState& stretch, HistogramState& hist,
                   int step, int outW, int outH, std::uint8_t* out, bool oneByte, HistogramBitmap* stretched) {
    const std::size_t width = image.ImageWidth, height = image.ImageHeight;
    EnsureSampleLevels(pool, image, hist);
    FillMapping(pool, image, stretch, hist.Levels, IsColourKind(image.DataKind));
    const bool grey = !IsColourKind(image.DataKind);
    const std::size_t outBytes = oneByte ? 1 : 4;
    const int parts = pool.Count();
    // Each worker maps `step` whole rows at a time into its own strip, small
    // enough to stay in the cache, and averages the strip into its band of
    // output rows: the full-size picture is never written.
    const std::size_t stripPixels = std::size_t(step) * width;
    const std::size_t columnCount = AveragingColumns(step, outW);
    std::unique_ptr<std::uint32_t[]> strips(new (std::nothrow) std::uint32_t[stripPixels * std::size_t(parts)]);
    std::unique_ptr<std::uint16_t[]> columns(new (std::nothrow) std::uint16_t[columnCount * std::size_t(parts)]);
    if (!strips || !columns) return false;
    const std::size_t mappedRows = std::size_t(outH) * std::size_t(step);
    RunOnPool(pool, [&](int part, int count) {
        TVlaknoPrepoctu& w = pool[part];
        w.PrepareDisplay();
        std::uint32_t* strip = strips.get() + stripPixels * std::size_t(part);
        std::uint16_t* sums = columns.get() + columnCount * std::size_t(part);
        const auto* stripBytes = reinterpret_cast<const std::uint8_t*>(strip);
        const PartRange rows = SplitRange(std::size_t(outH), part, count);
        for (std::size_t y = rows.Begin; y < rows.End; ++y) {
            w.MapDisplayPixels(y * stripPixels, stripPixels, strip);
            std::uint8_t* row = out + outBytes * std::size_t(outW) * y;
            if (oneByte) AverageGreyBlockRow(stripBytes, 4 * width, step, outW, sums, row);
            else AverageBlockRow(stripBytes, 4 * width, step, outW, grey, sums, row);
        }
        // The rows below the last whole block are in no output pixel; the
        // wide kinds still map them for their display counts.
        if (part == count - 1 && BytesPerSample(image.DataKind) > 2)
            for (std::size_t y = mappedRows; y < height; y += std::size_t(step)) {
                const std::size_t n = std::min<std::size_t>(std::size_t(step), height - y);
                w.MapDisplayPixels(y * width, n * width, strip);
            }
    });
    MergeDisplay(pool, image, hist, BytesPerSample(image.DataKind) <= 2, 0);
    if (stretched) DrawHistogramBitmap(*stretched, hist.Display, hist.DisplayMax, IsColourKind(image.DataKind));
    return true;
}

}  // namespace

bool RecomputeReduced(RecomputePool& pool, const LoadedImage& image, const StretchState& stretch,
                      HistogramState& hist, int step, DisplayBitmap& reduced, HistogramBitmap* stretched) {
    int outW = 0, outH = 0;
    if (!ReducedSize(image, hist, step, outW, outH) || !reduced.Resize(std::uint32_t(outW), std::uint32_t(outH)) ||
        !MapAndAverage(pool, image, stretch, hist, step, outW, outH, reduced.Bytes(), false, stretched))
        return false;
    reduced.SetGrey(!IsColourKind(image.DataKind));
    return true;
}

bool RecomputeReducedGrey(RecomputePool& pool, const LoadedImage& image, const StretchState& stretch,
                          HistogramState& hist, int step, GreyBitmap& reduced, HistogramBitmap* stretched) {
    int outW = 0, outH = 0;
    return !IsColourKind(image.DataKind) && ReducedSize(image, hist, step, outW, outH) &&
           reduced.Resize(std::uint32_t(outW), std::uint32_t(outH)) &&
           MapAndAverage(pool, image, stretch, hist, step, outW, outH, reduced.Bytes(), true, stretched);
}

std::unique_ptr<SourceHistogramArray> CountMosaicChannels(RecomputePool& pool, const LoadedImage& image,
                                                           std::int32_t pattern) {
    if (!HasSamples(image) || !IsMosaicKind(image.DataKind) || pattern < mpRGGB || pattern > mpBGGR) return nullptr;
    auto counts = std::make_unique<SourceHistogramArray>();
    const std::size_t width = image.ImageWidth, height = image.ImageHeight;
    const bool wide = BytesPerSample(image.DataKind) == 2;
    RunOnPool(pool, [&](int part, int parts) {
        auto& own = pool[part].SourceCounts;
        for (auto& c : own) c.fill(0);
        const PartRange rows = SplitRange(height, part, parts);
        for (std::size_t y = rows.Begin; y < rows.End; ++y) {
            // The colours of the even and the odd columns of this row.
            auto& even = own[std::size_t(MosaicColourAt(pattern, 0, std::int64_t(y)))];
            auto& odd = own[std::size_t(MosaicColourAt(pattern, 1, std::int64_t(y)))];
            if (wide) {
                const auto* s = reinterpret_cast<const std::uint16_t*>(image.Samples.Data()) + y * width;
                for (std::size_t x = 0; x < width; ++x) ++(x % 2 ? odd : even)[s[x]];
            } else {
                const std::uint8_t* s = image.Samples.Data() + y * width;
                for (std::size_t x = 0; x < width; ++x) ++(x % 2 ? odd : even)[std::size_t(s[x]) << 8];
            }
        }
    });
    MergeSource(pool, *counts);
    return counts;
}

bool AutoStretch(RecomputePool& pool, const LoadedImage& image, StretchState& stretch, HistogramState& hist,
                 HistogramBitmap* original, std::int32_t mosaicPattern) {
    if (!HasSamples(image)) return false;
    if (!hist.HistogramDone && !ComputeSourceHistogram(pool, image, hist, original)) return false;
    const int rangeClass = image.RangeClass;
    SetLimitToFullScale(stretch.Limits, rangeClass);
    stretch.Channels = ChannelStretch{};  // linked unless found again below
    if (stretch.Unlinked && (IsColourKind(image.DataKind) || mosaicPattern != 0)) {
        std::unique_ptr<SourceHistogramArray> sites;
        if (!IsColourKind(image.DataKind)) sites = CountMosaicChannels(pool, image, mosaicPattern);
        if (IsColourKind(image.DataKind) || sites) {
            StretchChannels(stretch, sites ? *sites : *hist.Source, rangeClass, hist.Levels);
            return true;
        }
    }
    if (stretch.AutoMethod == AutoStretchMethod::Midtones) {
        const MidtonesLimits limits = ComputeMidtonesLimits(*hist.Source, rangeClass, hist.Levels);
        SetUpperPosition(stretch.Limits, limits.Upper);
        SetLowerPosition(stretch.Limits, limits.Lower);
        KeepLowerBelowUpper(stretch.Limits);
        SetMidtones(stretch, limits.Midtones);
        return true;
    }
    const AutoLimits limits = ComputeAutoLimits(*hist.Source, rangeClass, stretch.PercentMin, stretch.PercentMax,
                                                {stretch.Limits.Lower, stretch.Limits.Upper}, hist.Levels);
    SetUpperPosition(stretch.Limits, limits.Upper);
    SetLowerPosition(stretch.Limits, limits.Lower);
    SetMidtones(stretch, 0.5);
    return true;
}

void StretchChannels(StretchState& stretch, const SourceHistogramArray& channels, int rangeClass,
                     const SampleLevels& levels) {
    const ChannelAutoLimits a =
        ComputeChannelAutoLimits(channels, rangeClass, stretch.AutoMethod, stretch.PercentMin, stretch.PercentMax,
                                 {stretch.Limits.Lower, stretch.Limits.Upper}, levels);
    // The sliders take green's limits; red and blue keep their distances from them.
    SetUpperPosition(stretch.Limits, a.Upper[1]);
    SetLowerPosition(stretch.Limits, a.Lower[1]);
    KeepLowerBelowUpper(stretch.Limits);
    ChannelStretch& ch = stretch.Channels;
    ch = ChannelStretch{};
    ch.Valid = true;
    ch.RangeClass = rangeClass;
    for (std::size_t c = 0; c < 3; ++c) {
        ch.LowerOffset[c] = c == 1 ? 0.0 : std::trunc(a.Lower[c]) - stretch.Limits.Lower;
        ch.UpperOffset[c] = c == 1 ? 0.0 : std::trunc(a.Upper[c]) - stretch.Limits.Upper;
    }
    if (stretch.AutoMethod == AutoStretchMethod::Midtones) {
        SetMidtones(stretch, a.Midtones[1]);
        SetChannelMidtones(stretch, a.Midtones);
    } else {
        SetMidtones(stretch, 0.5);
    }
}

void SplitPlanes(RecomputePool& pool, const LoadedImage& image, void* r, void* g, void* b) {
    if (!HasSamples(image)) return;
    for (int i = 0; i < pool.Count(); ++i) pool[i].Params.Target.Planes = {r, g, b};
    RunPixelMode(pool, image, SampleLevels{}, RecomputeMode::SplitPlanes);
}

}  // namespace nebulka
