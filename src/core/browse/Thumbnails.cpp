#include "browse/Thumbnails.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "image/DataKind.h"
#include "image/Extensions.h"
#include "image/FitsReader.h"
#include "image/ImageReader.h"
#include "processing/Midtones.h"
#include "processing/Stretch.h"

namespace nebulka {

ThumbnailGeometry ThumbnailGeometryFor(std::uint64_t W, std::uint64_t H) {
    ThumbnailGeometry g;
    if (W == 0 || H == 0) return g;
    // c = 400 / W and d = 400 / H; c <= d when W >= H. The products and
    // quotients are taken in whole numbers (Trunc(c x H) = 400 H div W), so
    // that an 801 x 801 image gives exactly 400 x 400.
    if (W >= H) {
        if (W > 800) {  // c < 0.5
            g.Step = static_cast<std::uint32_t>(W / 400);
            g.Width = 400;
            g.Height = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, 400 * H / W));
        } else {
            g.Step = 1;
            g.Width = static_cast<std::uint32_t>(W);
            g.Height = static_cast<std::uint32_t>(H);
        }
    } else {
        if (H > 800) {
            g.Step = static_cast<std::uint32_t>(H / 400);
            g.Width = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, 400 * W / H));
            g.Height = 400;
        } else {
            g.Step = 1;
            g.Width = static_cast<std::uint32_t>(W);
            g.Height = static_cast<std::uint32_t>(H);
        }
    }
    return g;
}

namespace {

/// Writes f(sample) of every Step-th pixel of every Step-th row into `out`
/// (C samples per pixel).
template <class T, int C, class F>
void Decimate(const T* src, std::uint64_t width, const ThumbnailGeometry& g, std::uint16_t* out, F f) {
    for (std::uint64_t r = 0; r < g.Height; ++r) {
        const T* row = src + r * g.Step * width * C;
        for (std::uint64_t k = 0; k < g.Width; ++k) {
            const T* p = row + k * g.Step * C;
            for (int c = 0; c < C; ++c) *out++ = f(p[c]);
        }
    }
}

/// Floating-point and 64-bit kinds: the chosen values are shifted so that the
/// smallest is 0 (when it is negative), spread to 0..2^32 by their largest
/// (when that enlarges them), and the sample is the upper 16 bits. Non-finite
/// values become 0. F is float for 32-bit data, double otherwise.
template <class F, class T, int C>
void DecimateFloat(const T* src, std::uint64_t width, const ThumbnailGeometry& g, std::uint16_t* out) {
    const std::size_t n = std::size_t(g.Width) * g.Height * C;
    std::vector<F> chosen(n);
    F* c = chosen.data();
    for (std::uint64_t r = 0; r < g.Height; ++r) {
        const T* row = src + r * g.Step * width * C;
        for (std::uint64_t k = 0; k < g.Width; ++k)
            for (int i = 0; i < C; ++i) *c++ = static_cast<F>(row[k * g.Step * C + i]);
    }
    F lo = std::numeric_limits<F>::infinity(), hi = -std::numeric_limits<F>::infinity();
    for (F v : chosen)
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    F shift = 0;
    if (lo < 0) {
        shift = -lo;
        hi += shift;
    }
    const F factor = hi > 0 ? F(4294967296.0) / hi : F(1);
    const bool enlarge = factor > 1;
    for (std::size_t i = 0; i < n; ++i) {
        F v = chosen[i] + shift;
        if (enlarge) v *= factor;
        if (!(v >= 0)) {  // NaN; never negative otherwise
            out[i] = 0;
            continue;
        }
        const double w = std::trunc(double(v)) / 65536.0;
        out[i] = w >= 65535.0 ? 65535 : static_cast<std::uint16_t>(w);
    }
}

}  // namespace

bool ReduceToThumbnail(std::int32_t kind, const void* samples, std::uint32_t width, std::uint32_t height,
                       TStrukturaSouboru& slot) {
    slot.ThumbSize = 0;
    slot.ThumbSamples.clear();
    const ThumbnailGeometry g = ThumbnailGeometryFor(width, height);
    if (g.Step == 0 || samples == nullptr) return false;
    const bool colour = IsColourKind(kind);
    const int planes = colour ? 3 : 1;
    slot.RangeClass = std::int8_t(RangeClassOfKind(kind));
    switch (kind) {
        case dkI64Special: case dkF80: case dkUnknown: return false;
        default: break;
    }
    slot.ThumbSamples.resize(std::size_t(g.Width) * g.Height * planes);
    std::uint16_t* out = slot.ThumbSamples.data();
    const std::uint64_t W = width;
    auto byte = [](std::uint8_t v) { return std::uint16_t(v << 8); };
    auto word = [](std::uint16_t v) { return v; };
    auto upper = [](std::uint32_t v) { return std::uint16_t(v >> 16); };
    switch (kind) {
        case dkU8FitsShifted: case dkU8: Decimate<std::uint8_t, 1>(static_cast<const std::uint8_t*>(samples), W, g, out, byte); break;
        case dkU8Rgb: case dkRawPreview8: Decimate<std::uint8_t, 3>(static_cast<const std::uint8_t*>(samples), W, g, out, byte); break;
        case dkU16Shifted: case dkU16: Decimate<std::uint16_t, 1>(static_cast<const std::uint16_t*>(samples), W, g, out, word); break;
        case dkU16RgbShifted: case dkU16Rgb: case dkRawRgb16:
            Decimate<std::uint16_t, 3>(static_cast<const std::uint16_t*>(samples), W, g, out, word);
            break;
        case dkU32Shifted: case dkU32: Decimate<std::uint32_t, 1>(static_cast<const std::uint32_t*>(samples), W, g, out, upper); break;
        case dkU32RgbShifted: Decimate<std::uint32_t, 3>(static_cast<const std::uint32_t*>(samples), W, g, out, upper); break;
        case dkF32: DecimateFloat<float, float, 1>(static_cast<const float*>(samples), W, g, out); break;
        case dkF32Rgb: DecimateFloat<float, float, 3>(static_cast<const float*>(samples), W, g, out); break;
        case dkI64: DecimateFloat<double, std::int64_t, 1>(static_cast<const std::int64_t*>(samples), W, g, out); break;
        case dkF64: DecimateFloat<double, double, 1>(static_cast<const double*>(samples), W, g, out); break;
        default: slot.ThumbSamples.clear(); return false;
    }
    slot.ThumbWidth = static_cast<std::uint16_t>(g.Width);
    slot.ThumbHeight = static_cast<std::uint16_t>(g.Height);
    slot.IsColour = colour ? 1 : 0;
    slot.ThumbSize = std::int64_t(g.Width) * g.Height * (colour ? 6 : 1);
    return true;
}

namespace {

void MarkFailed(TStrukturaSouboru& slot) {
    slot.ThumbSamples.clear();
    slot.ThumbSamples.shrink_to_fit();
    slot.ThumbSize = -1;
}

/// FITS: only the rows the thumbnail takes are read and converted; the
/// chosen pixels of each row are gathered into a small image of the held
/// kind, which is then reduced with step 1.
bool BuildFitsThumbnail(const std::string& path, TStrukturaSouboru& slot, ThumbnailBuildStats* stats) {
    TFitsReader reader(path);
    if (!reader.IsOpen() || !reader.ReadHeader() || !reader.DataInFile()) return false;
    std::int32_t kind = reader.HeldKind();
    if (kind == dkI64Special || kind == dkF80 || kind == dkUnknown) return false;
    const ThumbnailGeometry g = ThumbnailGeometryFor(std::uint64_t(reader.Naxis1), std::uint64_t(reader.Naxis2));
    if (g.Step == 0) return false;
    const std::size_t pixelBytes = std::size_t(reader.OutputPlanes()) * std::size_t(BytesPerSample(reader.TypeCode));
    const std::size_t rowBytes = std::size_t(reader.Naxis1) * pixelBytes;
    std::vector<std::uint8_t> row(rowBytes);
    std::vector<std::uint8_t> chosen(std::size_t(g.Width) * g.Height * pixelBytes);
    for (std::uint64_t r = 0; r < g.Height; ++r) {
        if (!reader.ReadRow(std::int64_t(r * g.Step), row.data(), row.size())) return false;
        std::uint8_t* dst = chosen.data() + r * g.Width * pixelBytes;
        for (std::uint64_t k = 0; k < g.Width; ++k)
            std::memcpy(dst + k * pixelBytes, row.data() + k * g.Step * pixelBytes, pixelBytes);
    }
    if (stats) stats->BytesRead += g.Height * rowBytes;
    if (kind == dkF32 || kind == dkF32Rgb) {
        // The loader's rescaling depends on the extremes of the whole image.
        if (!reader.ScanMinMax()) return false;
        if (stats) stats->BytesRead += std::uint64_t(reader.InputBytes());
        RescaleFloatSamples(reinterpret_cast<float*>(chosen.data()),
                            std::int64_t(g.Width) * g.Height * reader.OutputPlanes(), reader.MinValue,
                            reader.MaxValue);
    }
    if (kind == dkI64 && reader.Unsigned64) {
        // Unsigned 64-bit values: normalised from their unsigned meaning.
        std::vector<double> values(std::size_t(g.Width) * g.Height);
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::uint64_t u;
            std::memcpy(&u, chosen.data() + i * 8, 8);
            values[i] = double(u);
        }
        return ReduceToThumbnail(dkF64, values.data(), g.Width, g.Height, slot);
    }
    return ReduceToThumbnail(kind, chosen.data(), g.Width, g.Height, slot);
}

/// SER (frame 1) and camera raw (the embedded preview) through the image
/// readers.
bool BuildReaderThumbnail(const std::string& path, TStrukturaSouboru& slot, ThumbnailBuildStats* stats) {
    TImageReaderOptions options;
    options.RawPreview = true;
    auto reader = MakeImageReader(path, options);
    if (!reader || reader->Open(path, {}) != leNone || reader->FrameCount() < 1) return false;
    TLoadResult frame;
    if (reader->ReadFrame(0, frame) != leNone || frame.Data.Empty()) return false;
    if (stats) stats->BytesRead += frame.Data.Size();
    return ReduceToThumbnail(frame.Kind, frame.Data.Data(), frame.Width, frame.Height, slot);
}

}  // namespace

void BuildThumbnail(const std::string& path, TStrukturaSouboru& slot, ThumbnailBuildStats* stats) {
    const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    try {
        bool ok = false;
        slot.Builds.fetch_add(1, std::memory_order_relaxed);
        // Tile-compressed files and images in an extension go through the
        // FITS image reader, which rebuilds them.
        if (IsFitsFile(name)) ok = BuildFitsThumbnail(path, slot, stats) || BuildReaderThumbnail(path, slot, stats);
        else if (IsRawFile(name) || IsSerFile(name)) ok = BuildReaderThumbnail(path, slot, stats);
        else return;  // no kind of ours: stays unbuilt
        if (!ok) MarkFailed(slot);
    } catch (...) {
        MarkFailed(slot);
    }
}

void CountThumbnailHistogram(const TStrukturaSouboru& slot, std::vector<std::uint64_t>& histogram) {
    histogram.assign(65536, 0);
    for (std::uint16_t v : slot.ThumbSamples) ++histogram[v];
}

void IndividualLimits(const std::uint64_t* histogram, double percentMin, double percentMax, std::uint16_t& lower,
                      std::uint16_t& upper, bool fromLowest) {
    constexpr std::size_t N = 65536;
    std::vector<std::int64_t> C(N);
    std::uint64_t sum = 0;
    std::size_t lowest = N;
    for (std::size_t v = 0; v < N; ++v) {
        C[v] = std::int64_t(sum += histogram[v]);
        if (sum && lowest == N) lowest = v;
    }
    if (!fromLowest) lowest = 0;
    if (lowest < N) RampFillCumulative(C.data() + lowest, N - lowest);
    const double q = double(sum) * 0.00001;
    const std::int64_t high = std::int64_t(std::trunc(q * percentMax * 1000.0));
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
    if (lower >= upper) lower = std::uint16_t(upper - 1);
}

void CommonThumbnailLimits(double lowerPosition, double upperPosition, double lowerMaximum, ThumbnailStretch& s) {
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
        s.CommonLower = std::int64_t(lower) * 255;
        span = upperPosition * 255.0 - double(s.CommonLower);
    }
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
            for (std::size_t i = c; i < slot.ThumbSamples.size(); i += 3) ++histogramScratch[slot.ThumbSamples[i]];
            std::uint16_t lower = slot.LowerLimit, upper = slot.UpperLimit;
            double midtones = 0.5;
            findLimits(histogramScratch.data(), true, lower, upper, midtones);
            buildTable(lower, 65535.0f / float(int(upper) - int(lower)), midtones, channelLuts[c]);
            tables[c] = channelLuts[c].data();
            if (c == 1) slot.LowerLimit = lower, slot.UpperLimit = upper;
        }
    } else {
        std::int64_t lower = stretch.CommonLower;
        float scale = stretch.CommonScale;
        double midtones = 0.5;
        if (ownLimits) {
            CountThumbnailHistogram(slot, histogramScratch);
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
        for (std::size_t i = 0; i < pixels; ++i) out[i] = 0xFF000000u | 0x010101u * lut[in[i]];
    }
    slot.Renderings.fetch_add(1, std::memory_order_relaxed);
}

std::vector<std::uint32_t> AverageThumbnailPicture(const std::uint32_t* pixels, std::uint32_t width,
                                                   std::uint32_t height, std::uint32_t n, std::uint32_t& outWidth,
                                                   std::uint32_t& outHeight) {
    n = std::max<std::uint32_t>(1, n);
    outWidth = std::max<std::uint32_t>(1, width / n);
    outHeight = std::max<std::uint32_t>(1, height / n);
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
                const std::uint32_t* p = pixels + std::size_t(y * n + j) * width + std::size_t(x) * n;
                for (std::uint32_t i = 0; i < n; ++i) {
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
