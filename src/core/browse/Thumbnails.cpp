/*
 * Reduces image files to small 16-bit sample grids and renders them into 32-bit display pictures.
 * A build picks a path by the file's extension. FITS data is read a block row at a time and
 * averaged directly into the slot. SER and camera raw files, and FITS files the direct path cannot
 * read, are decoded by the image readers and then reduced by ReduceToThumbnail. Rendering turns
 * each slot's samples into a byte lookup table, using either the batch's common limits or limits
 * taken from the slot's own histogram, and then maps every pixel through that table.
 */
#include "core/browse/Thumbnails.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/browse/BlockAverage.h"
#include "core/image/DataKind.h"
#include "core/image/Extensions.h"
#include "core/image/FitsConvert.h"
#include "core/image/FitsReader.h"
#include "core/image/ImageReader.h"
#include "core/processing/Midtones.h"
#include "core/processing/Rotation.h"
#include "core/processing/RowOrder.h"
#include "core/processing/Stretch.h"

namespace nebulka {

// Worked example: 6000 x 4000 at edge 400 gives Step 15, Width 400 and Height trunc(400 x 4000 /
// 6000) = 266. A 2000 x 1 image gives Step 5 and 400 x 1, because the zero height is raised to 1.
ThumbnailGeometry ThumbnailGeometryFor(std::uint64_t W, std::uint64_t H, std::uint32_t edge) {
    ThumbnailGeometry g;
    // A zero dimension or a zero edge leaves Step 0. Every caller treats Step 0 as "no thumbnail".
    if (W == 0 || H == 0 || edge == 0) return g;
    // The longer side becomes `edge` when it is longer; the other keeps the
    // proportion (whole numbers: Trunc(edge x H / W)), at least 1 pixel.
    const std::uint64_t longer = std::max(W, H);
    // An image that already fits keeps its own size and is averaged over 1 x 1 blocks.
    if (longer <= edge) {
        g.Step = 1;
        g.Width = static_cast<std::uint32_t>(W);
        g.Height = static_cast<std::uint32_t>(H);
        return g;
    }
    // The quotient is truncated and capped so that it fits the 32-bit field.
    g.Step = static_cast<std::uint32_t>(std::min<std::uint64_t>(longer / edge, 0xFFFFFFFFu));
    if (W >= H) {
        g.Width = edge;
        // The product is computed in 64 bits because H is 64-bit, so edge x H does not wrap for
        // any 32-bit height.
        g.Height = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, edge * H / W));
    } else {
        g.Width = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, edge * W / H));
        g.Height = edge;
    }
    return g;
}

using namespace block_means;

namespace {

// Storing a positive ThumbSize is what makes Built() true, so this runs only after the samples are
// complete. For colour, ThumbSize counts bytes: 400 x 266 x 6 = 638400. For grey it counts
// samples.
void SetBuilt(TStrukturaSouboru& slot, const ThumbnailGeometry& g, bool colour, std::uint32_t edge) {
    slot.ThumbWidth = static_cast<std::uint16_t>(g.Width);
    slot.ThumbHeight = static_cast<std::uint16_t>(g.Height);
    slot.IsColour = colour ? 1 : 0;
    slot.ThumbSize = std::int64_t(g.Width) * g.Height * (colour ? 6 : 1);
    slot.Edge = static_cast<std::uint16_t>(std::min<std::uint32_t>(edge, 0xFFFF));
}

}  // namespace

// The slot is cleared first, so any failure below leaves ThumbSize 0 and no samples.
bool ReduceToThumbnail(TDataKind kind, const void* samples, std::uint32_t width, std::uint32_t height,
                       TStrukturaSouboru& slot, std::uint32_t edge) {
    slot.ThumbSize = 0;
    slot.ThumbSamples.clear();
    const ThumbnailGeometry g = ThumbnailGeometryFor(width, height, edge);
    if (g.Step == 0 || samples == nullptr) return false;
    const bool colour = IsColourKind(kind);
    const int planes = colour ? 3 : 1;
    // RangeClass is written before the kind check, so a kind rejected just below still records its
    // class.
    slot.RangeClass = std::int8_t(RangeClassOfKind(kind));
    switch (kind) {
        case dkI64Special: case dkF80: case dkUnknown: return false;
        default: break;
    }
    slot.ThumbSamples.resize(std::size_t(g.Width) * g.Height * planes);
    // WithKindType supplies the element type and the channel count (1 or 3) of the kind. Its
    // result becomes ok.
    const bool ok = WithKindType(kind, [&](auto type, auto channels) {
        using T = decltype(type);
        constexpr int C = decltype(channels)::value;
        const T* src = static_cast<const T*>(samples);
        return SamplesOfKind<T, C>(width, height, g, slot.ThumbSamples.data(),
                                   [&](std::uint64_t first, std::uint64_t) { return src + first * width * C; });
    });
    // ThumbSize is still 0 at this point, so a failed reduction leaves the slot unbuilt rather
    // than failed.
    if (!ok) {
        slot.ThumbSamples.clear();
        return false;
    }
    SetBuilt(slot, g, colour, edge);
    return true;
}

namespace {

void MarkFailed(TStrukturaSouboru& slot) {
    slot.ThumbSamples.clear();
    // shrink_to_fit releases the sample memory as well as emptying the vector. The value -1 makes
    // Failed() true.
    slot.ThumbSamples.shrink_to_fit();
    slot.ThumbSize = -1;
}

/// The slot's FitsRowOrder of a FITS frame with these header cards.
std::uint8_t FitsRowOrderOf(const std::vector<TFitHeaderLine>& header) {
    // Maps the ROWORDER card onto the slot's codes: TOP-DOWN gives 2, BOTTOM-UP gives 3, and no
    // card gives 1.
    switch (RowOrderCard(header)) {
        case TRowOrderCard::TopDown: return 2;
        case TRowOrderCard::BottomUp: return 3;
        case TRowOrderCard::Absent: break;
    }
    return 1;
}

/// FITS: the rows of each block row are read and converted in one piece and
/// averaged at once, so the whole image passes through a buffer of a few
/// rows. Float images are rescaled as the loader does, from the extremes of
/// all their values, found in the same pass.
bool BuildFitsThumbnail(const std::string& path, TStrukturaSouboru& slot, ThumbnailBuildStats* stats,
                        std::uint32_t edge) {
    TFitsReader reader(path);
    // Any false return here sends BuildThumbnail on to the image-reader path.
    if (!reader.IsOpen() || !reader.ReadHeader() || !reader.DataInFile()) return false;
    TDataKind kind = reader.HeldKind();
    if (kind == dkI64Special || kind == dkF80 || kind == dkUnknown) return false;
    const std::uint64_t W = std::uint64_t(reader.Naxis1), H = std::uint64_t(reader.Naxis2);
    const ThumbnailGeometry g = ThumbnailGeometryFor(W, H, edge);
    if (g.Step == 0) return false;
    // For example, a 16-bit grey frame has 2 bytes per pixel, so a 6000-pixel row is 12000 bytes.
    const std::size_t pixelBytes = std::size_t(reader.OutputPlanes()) * std::size_t(BytesPerSample(reader.HeldKind()));
    const std::size_t rowBytes = std::size_t(W) * pixelBytes;
    const bool unsigned64 = kind == dkI64 && reader.Unsigned64;
    std::vector<std::uint8_t> rows;
    std::vector<double> widened;  // unsigned 64-bit rows as doubles
    fits::MinMax extremes;
    std::uint64_t bytesRead = 0;
    // The buffer only ever grows. Passing `extremes` makes every read fold its rows into one
    // running minimum and maximum over the whole image.
    auto readRows = [&](std::uint64_t first, std::uint64_t count) -> const std::uint8_t* {
        if (rows.size() < count * rowBytes) rows.resize(count * rowBytes);
        if (!reader.ReadRows(std::int64_t(first), std::int64_t(count), rows.data(), rows.size(), &extremes))
            return nullptr;
        bytesRead += count * rowBytes;
        return rows.data();
    };
    const bool colour = IsColourKind(kind);
    const int planes = colour ? 3 : 1;
    slot.ThumbSize = 0;
    // The samples are zero-filled and sized before averaging, because the averaging routines write
    // straight into them.
    slot.ThumbSamples.assign(std::size_t(g.Width) * g.Height * planes, 0);
    slot.RangeClass = std::int8_t(RangeClassOfKind(kind));
    bool ok;
    // This path is taken only when H / Height + 1 is at most 65535. For example, H 4000 and Height
    // 266 give 16.
    if ((kind == dkU16 || kind == dkU16Shifted) && !colour && reader.Bitpix == 16 && H / g.Height + 1 <= 65535) {
        // The common camera frame: read as stored and summed at once.
        ok = AverageBigEndian16(W, H, g, slot.ThumbSamples.data(), [&](std::uint64_t first, std::uint64_t count) {
            // Raw 16-bit rows are read without the extremes argument, since this path needs no
            // float rescaling.
            if (rows.size() < count * rowBytes) rows.resize(count * rowBytes);
            if (!reader.ReadRawRows16(std::int64_t(first), std::int64_t(count), rows.data(), rows.size()))
                return static_cast<const std::uint16_t*>(nullptr);
            bytesRead += count * rowBytes;
            return reinterpret_cast<const std::uint16_t*>(rows.data());
        });
    } else if (unsigned64) {
        // Unsigned 64-bit values: averaged and normalised from their unsigned meaning.
        ok = SamplesOfKind<double, 1>(W, H, g, slot.ThumbSamples.data(),
                                      [&](std::uint64_t first, std::uint64_t count) -> const double* {
                                          const std::uint8_t* p = readRows(first, count);
                                          if (!p) return nullptr;
                                          // There is one plane only, so each row contributes W
                                          // doubles.
                                          widened.resize(count * W);
                                          for (std::size_t i = 0; i < widened.size(); ++i) {
                                              std::uint64_t u;
                                              // memcpy reads each 8-byte value without relying on
                                              // the alignment of the byte buffer.
                                              std::memcpy(&u, p + i * 8, 8);
                                              widened[i] = double(u);
                                          }
                                          return widened.data();
                                      });
    } else if (kind == dkF32 || kind == dkF32Rgb) {
        // The block means first, then the loader's rescaling (a linear map,
        // so it may follow the averaging), then the thumbnail's normalisation.
        std::vector<float> means(slot.ThumbSamples.size());
        // The extremes are complete only once every row has been read. That is why rescaling waits
        // until after all the block means exist.
        auto rowsOf = [&](std::uint64_t first, std::uint64_t count) {
            return reinterpret_cast<const float*>(readRows(first, count));
        };
        ok = colour ? AverageBlocks<float, 3>(W, H, g, means.data(), rowsOf)
                    : AverageBlocks<float, 1>(W, H, g, means.data(), rowsOf);
        if (ok) {
            // Because the rescale is linear, applying it to the means gives the same result as
            // rescaling each sample before averaging.
            RescaleFloatSamples(means.data(), std::int64_t(means.size()), extremes.Min, extremes.Max);
            NormaliseFloats(means, slot.ThumbSamples.data());
        }
    } else {
        ok = WithKindType(kind, [&](auto type, auto channels) {
            using T = decltype(type);
            constexpr int C = decltype(channels)::value;
            return SamplesOfKind<T, C>(W, H, g, slot.ThumbSamples.data(),
                                       [&](std::uint64_t first, std::uint64_t count) {
                                           return reinterpret_cast<const T*>(readRows(first, count));
                                       });
        });
    }
    // Bytes are counted even when the build fails part-way through.
    if (stats) stats->BytesRead += bytesRead;
    if (!ok) {
        slot.ThumbSamples.clear();
        return false;
    }
    SetBuilt(slot, g, colour, edge);
    // The row order is set only on success, from the cards read by this FITS reader.
    slot.FitsRowOrder = FitsRowOrderOf(reader.Header);
    return true;
}

/// SER (frame 1) and camera raw (the embedded preview) through the image
/// readers.
bool BuildReaderThumbnail(const std::string& path, TStrukturaSouboru& slot, ThumbnailBuildStats* stats,
                          std::uint32_t edge, bool fits) {
    TImageReaderOptions options;
    // Asks for the embedded preview of a camera raw file rather than a full decode.
    options.RawPreview = true;
    auto reader = MakeImageReader(path, options);
    if (!reader || reader->Open(path, {}) != leNone || reader->FrameCount() < 1) return false;
    TLoadResult frame;
    // Index 0 is the first frame, which is frame 1 of a SER file.
    if (reader->ReadFrame(0, frame) != leNone || frame.Data.Empty()) return false;
    if (stats) stats->BytesRead += frame.Data.Size();
    if (!ReduceToThumbnail(frame.Kind, frame.Data.Data(), frame.Width, frame.Height, slot, edge)) return false;
    // For the FITS fallback the row order comes from the reader's header. Every other kind is
    // marked 0 and keeps its stored order.
    slot.FitsRowOrder = fits ? FitsRowOrderOf(reader->Header()) : 0;
    return true;
}

}  // namespace

void BuildThumbnail(const std::string& path, TStrukturaSouboru& slot, ThumbnailBuildStats* stats,
                    std::uint32_t edge) {
    // Only the text after the last '/' is used for the extension tests.
    const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    try {
        bool ok = false;
        // The counter is incremented before the kind is known, so attempts that fail count too.
        slot.Builds.fetch_add(1, std::memory_order_relaxed);
        // Tile-compressed files and images in an extension go through the
        // FITS image reader, which rebuilds them.
        if (IsFitsFile(name)) ok = BuildFitsThumbnail(path, slot, stats, edge) || BuildReaderThumbnail(path, slot, stats, edge, true);
        else if (IsRawFile(name) || IsSerFile(name)) ok = BuildReaderThumbnail(path, slot, stats, edge, false);
        else return;  // no kind of ours: stays unbuilt
        if (!ok) MarkFailed(slot);
    } catch (...) {
        MarkFailed(slot);
    }
}

void CountThumbnailHistogram(const TStrukturaSouboru& slot, std::vector<std::uint64_t>& histogram) {
    histogram.assign(65536, 0);
    // A uint16_t sample can never index past bin 65535.
    for (std::uint16_t v : slot.ThumbSamples) ++histogram[v];
}

void IndividualLimits(const std::uint64_t* histogram, double percentMin, double percentMax, std::uint16_t& lower,
                      std::uint16_t& upper, bool fromLowest) {
    constexpr std::size_t N = 65536;
    std::vector<std::int64_t> C(N);
    std::uint64_t sum = 0;
    std::size_t lowest = N;
    for (std::size_t v = 0; v < N; ++v) {
        // C[v] holds the number of samples at or below v, and after the loop sum holds the total.
        C[v] = std::int64_t(sum += histogram[v]);
        if (sum && lowest == N) lowest = v;
    }
    if (!fromLowest) lowest = 0;
    // Flat runs of the cumulative counts are turned into ramps, starting either at bin 0 or at the
    // first bin that holds any samples.
    if (lowest < N) RampFillCumulative(C.data() + lowest, N - lowest);
    const double q = double(sum) * 0.00001;
    // high is sum x percentMax / 100 and low is sum x percentMin / 1000. For 106400 samples,
    // percentMax 99.9 gives high 106293, and percentMin 1 gives low 106.
    const std::int64_t high = std::int64_t(std::trunc(q * percentMax * 1000.0));
    // Scans downward for the highest bin whose cumulative count is still within high.
    for (std::size_t v = N; v-- > 0;)
        if (C[v] <= high) {
            upper = std::uint16_t(v);
            break;
        }
    if (upper == 0) upper = 1;
    const std::int64_t low = std::int64_t(std::nearbyint(q * percentMin * 100.0));
    for (std::size_t v = 0; v < N; ++v)
        if (C[v] >= low) {
            lower = std::uint16_t(v);
            break;
        }
    // Keeps lower strictly below upper, so the scale derived from them is finite and positive.
    if (lower >= upper) lower = std::uint16_t(upper - 1);
}

void CommonThumbnailLimits(double lowerPosition, double upperPosition, double lowerMaximum, ThumbnailStretch& s) {
    // Example for a wide range: positions 131072.7 and 655360 give CommonLower 2 (131072 >> 16)
    // and span 524288. The scale is then 4294967295 / 524288 ≈ 8192, which equals 65535 / 8 in
    // thumbnail units.
    const double lower = std::trunc(lowerPosition);
    double span;
    double full = 65535.0;
    if (lowerMaximum > 65535.0) {  // wide range
        s.CommonRangeClass = 2;
        s.CommonLower = std::int64_t(lower) >> 16;
        span = upperPosition - lower;
        full = 4294967295.0;
    } else if (lowerMaximum > 255.0) {  // 16-bit range
        s.CommonRangeClass = 1;
        s.CommonLower = std::int64_t(lower);
        span = upperPosition - double(s.CommonLower);
    } else {  // 8-bit range
        s.CommonRangeClass = 0;
        // 8-bit positions are multiplied by 255. For example, 10 and 200 give a lower of 2550 and
        // a span of 48450, so the scale is about 1.353.
        s.CommonLower = std::int64_t(lower) * 255;
        span = upperPosition * 255.0 - double(s.CommonLower);
    }
    // A span of zero or less is replaced by 1, so the scale stays finite.
    s.CommonScale = static_cast<float>(full / (span > 0.0 ? span : 1.0));
}

void RenderThumbnail(TStrukturaSouboru& slot, const ThumbnailStretch& stretch,
                     std::vector<std::uint64_t>& histogramScratch) {
    if (!slot.Built() || slot.ThumbSamples.empty()) {
        slot.Picture.clear();
        return;
    }
    const std::size_t pixels = std::size_t(slot.ThumbWidth) * slot.ThumbHeight;
    // Its own limits: in individual mode, and for a slot the common limits do not fit.
    const bool ownLimits = stretch.Individual || slot.RangeClass != stretch.CommonRangeClass;
    const std::uint16_t* curve = !ownLimits && stretch.CommonCurve ? stretch.CommonCurve : stretch.Gamma;
    // The display byte of every possible sample, once per rendering (per
    // channel when the channels are stretched separately).
    auto buildTable = [&](std::int64_t lower, float scale, double midtones, std::vector<std::uint8_t>& lut) {
        lut.resize(65536);
        for (std::int64_t s = 0; s < 65536; ++s) {
            const float product = scale * float(s - lower);
            std::int64_t t = product > 65535.0f ? 65535 : product < 0.0f ? 0 : std::int64_t(product);
            // A midtones value of 0.5 is the identity, so the transfer is skipped for it.
            if (midtones != 0.5) t = std::int64_t(std::trunc(65535.0 * MidtonesTransfer(midtones, double(t) / 65535.0)));
            lut[std::size_t(s)] = std::uint8_t(curve ? curve[t] >> 8 : t >> 8);
        }
    };
    // Individual limits from counts: the slot's limits, scale and midtones.
    auto findLimits = [&](const std::uint64_t* counts, bool fromLowest, std::uint16_t& lower, std::uint16_t& upper,
                          double& midtones) {
        if (stretch.Midtones) {
            const MidtonesStretch m = ComputeMidtonesStretch(counts);
            lower = std::uint16_t(m.ShadowsBin);
            // In midtones mode only the shadows clip. The top of the range stays at 65535.
            upper = 65535;
            midtones = m.Midtones;
        } else {
            IndividualLimits(counts, stretch.PercentMin, stretch.PercentMax, lower, upper, fromLowest);
        }
    };
    std::vector<std::uint8_t> lut, channelLuts[3];
    const std::uint8_t* tables[3] = {nullptr, nullptr, nullptr};
    if (ownLimits && stretch.ChannelsSeparately && slot.IsColour) {
        for (std::size_t c = 0; c < 3; ++c) {
            histogramScratch.assign(65536, 0);
            // A stride of 3 starting at c visits only channel c of each RGB triple.
            for (std::size_t i = c; i < slot.ThumbSamples.size(); i += 3) ++histogramScratch[slot.ThumbSamples[i]];
            // The slot's stored limits serve as defaults when IndividualLimits finds no qualifying
            // bin.
            std::uint16_t lower = slot.LowerLimit, upper = slot.UpperLimit;
            double midtones = 0.5;
            findLimits(histogramScratch.data(), true, lower, upper, midtones);
            buildTable(lower, 65535.0f / float(int(upper) - int(lower)), midtones, channelLuts[c]);
            tables[c] = channelLuts[c].data();
            // The slot keeps green's limits, since c 1 is the green channel.
            if (c == 1) slot.LowerLimit = lower, slot.UpperLimit = upper;
        }
    } else {
        std::int64_t lower = stretch.CommonLower;
        float scale = stretch.CommonScale;
        double midtones = 0.5;
        if (ownLimits) {
            CountThumbnailHistogram(slot, histogramScratch);
            // Here the limits are written straight into the slot, where later renderings and the
            // grid can read them.
            findLimits(histogramScratch.data(), false, slot.LowerLimit, slot.UpperLimit, midtones);
            lower = slot.LowerLimit;
            scale = 65535.0f / float(int(slot.UpperLimit) - int(slot.LowerLimit));
        }
        buildTable(lower, scale, midtones, lut);
        tables[0] = tables[1] = tables[2] = lut.data();
    }
    slot.Picture.resize(pixels);
    std::uint32_t* out = slot.Picture.data();
    const std::uint16_t* in = slot.ThumbSamples.data();
    if (slot.IsColour) {
        const std::uint8_t *lr = tables[0], *lg = tables[1], *lb = tables[2];
        for (std::size_t i = 0; i < pixels; ++i, in += 3)
            out[i] = 0xFF000000u | std::uint32_t(lr[in[0]]) << 16 | std::uint32_t(lg[in[1]]) << 8 | lb[in[2]];
    } else {
        // Multiplying by 0x010101 copies the grey byte into all three colour channels. For
        // example, 0x80 becomes 0x808080.
        for (std::size_t i = 0; i < pixels; ++i) out[i] = 0xFF000000u | 0x010101u * lut[in[i]];
    }
    // The rows are flipped as 4-byte pixels after the whole picture has been written.
    if (ThumbnailRowsFlipped(slot, stretch.FirstRowAtBottom))
        FlipVerticalInPlace(reinterpret_cast<std::uint8_t*>(out), slot.ThumbWidth, slot.ThumbHeight, 4);
    slot.Renderings.fetch_add(1, std::memory_order_relaxed);
}

std::vector<std::uint32_t> AverageThumbnailPicture(const std::uint32_t* pixels, std::uint32_t width,
                                                   std::uint32_t height, std::uint32_t n, std::uint32_t& outWidth,
                                                   std::uint32_t& outHeight) {
    n = std::max<std::uint32_t>(1, n);
    outWidth = std::max<std::uint32_t>(1, width / n);
    outHeight = std::max<std::uint32_t>(1, height / n);
    // A block size of 1, or a picture smaller than one block, returns an unchanged copy.
    if (n == 1 || width < n || height < n) {
        outWidth = width;
        outHeight = height;
        return std::vector<std::uint32_t>(pixels, pixels + std::size_t(width) * height);
    }
    std::vector<std::uint32_t> out(std::size_t(outWidth) * outHeight);
    const std::uint32_t area = n * n;
    for (std::uint32_t y = 0; y < outHeight; ++y)
        for (std::uint32_t x = 0; x < outWidth; ++x) {
            std::uint32_t r = 0, g = 0, b = 0;
            for (std::uint32_t j = 0; j < n; ++j) {
                // Only whole blocks are read. For example, a width of 401 with n 2 gives 200
                // columns, and the last source column is dropped.
                const std::uint32_t* p = pixels + std::size_t(y * n + j) * width + std::size_t(x) * n;
                for (std::uint32_t i = 0; i < n; ++i) {
                    // Alpha is dropped from the sums and set back to 255 in the result. Each
                    // channel's mean is truncated.
                    r += (p[i] >> 16) & 0xFF;
                    g += (p[i] >> 8) & 0xFF;
                    b += p[i] & 0xFF;
                }
            }
            out[std::size_t(y) * outWidth + x] = 0xFF000000u | (r / area) << 16 | (g / area) << 8 | (b / area);
        }
    return out;
}

void ThumbnailDrawnSize(std::uint32_t P, std::uint32_t Q, int size, int& a, int& b) {
    // Example with size 208 (s8 = 200): 400 x 266 draws at 200 x 133 and 266 x 400 draws at 133 x
    // 200. A picture shorter than s8 on its longer side keeps its own size.
    const int s8 = size - 8;
    if (P < Q) {
        if (int(Q) < s8) a = int(P), b = int(Q);
        else a = int(float(P) / float(Q) * float(s8)), b = s8;
    } else {
        if (int(P) < s8) a = int(P), b = int(Q);
        else a = s8, b = Q == 0 ? 0 : int(float(Q) / float(P) * float(s8));
    }
}

}  // namespace nebulka
