#include "processing/Lanczos.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "processing/ParallelJob.h"
#include "processing/DisplayBitmap.h"

namespace nebulka {

namespace {

constexpr double kLobes = 3.0;

double LanczosKernel(double x) {
    x = std::fabs(x);
    if (x < 1e-9) return 1.0;
    if (x >= kLobes) return 0.0;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// Taps of one axis: for output index i, Count[i] weights starting at source
// index First[i] (Weights[i * Stride ...]), and the central-lobe taps
// [LobeFirst[i], LobeEnd[i]) whose range bounds the result.
struct Axis {
    std::vector<int> First, Count, LobeFirst, LobeEnd;
    std::vector<float> Weights;
    int Stride = 0;

    Axis(std::uint32_t sourceSize, std::uint32_t outputSize) {
        const double scale = double(sourceSize) / double(outputSize);
        const double filterScale = std::max(scale, 1.0);
        const double support = kLobes * filterScale;
        Stride = int(std::ceil(2.0 * support)) + 2;
        First.resize(outputSize);
        Count.resize(outputSize);
        LobeFirst.resize(outputSize);
        LobeEnd.resize(outputSize);
        Weights.assign(std::size_t(outputSize) * std::size_t(Stride), 0.0f);
        const int last = int(sourceSize) - 1;
        std::vector<double> w(static_cast<std::size_t>(Stride));
        for (std::uint32_t i = 0; i < outputSize; ++i) {
            const double centre = (double(i) + 0.5) * scale - 0.5;
            const int lo = std::max(0, int(std::ceil(centre - support)));
            const int hi = std::min(last, int(std::floor(centre + support)));
            double sum = 0.0;
            int n = 0;
            for (int j = lo; j <= hi && n < Stride; ++j, ++n) {
                w[std::size_t(n)] = LanczosKernel((double(j) - centre) / filterScale);
                sum += w[std::size_t(n)];
            }
            First[i] = lo;
            Count[i] = n;
            for (int k = 0; k < n; ++k)
                Weights[std::size_t(i) * std::size_t(Stride) + std::size_t(k)] = float(sum != 0.0 ? w[std::size_t(k)] / sum : 0.0);
            // Central lobe: |j - centre| < filterScale; at least the nearest pixel.
            int lf = std::max(lo, int(std::floor(centre - filterScale)) + 1);
            int le = std::min(hi, int(std::ceil(centre + filterScale)) - 1) + 1;
            if (lf >= le) {
                lf = std::clamp(int(std::lround(centre)), 0, last);
                le = lf + 1;
            }
            LobeFirst[i] = lf;
            LobeEnd[i] = le;
        }
    }
};

inline std::uint8_t RoundClamped(float v, float lo, float hi) {
    v = std::min(std::max(v, lo), hi);
    return std::uint8_t(v + 0.5f);
}

// Horizontal pass of rows [y0, y1): source rows -> intermediate rows of outW pixels.
void Horizontal(const Axis& ax, const std::uint8_t* src, std::size_t srcStrideBytes, std::uint8_t* tmp,
                std::uint32_t outW, std::size_t y0, std::size_t y1) {
    for (std::size_t y = y0; y < y1; ++y) {
        const std::uint8_t* row = src + y * srcStrideBytes;
        std::uint8_t* out = tmp + y * std::size_t(outW) * 4;
        for (std::uint32_t x = 0; x < outW; ++x) {
            const float* w = ax.Weights.data() + std::size_t(x) * std::size_t(ax.Stride);
            const std::uint8_t* p = row + 4 * std::size_t(ax.First[x]);
            // The four bytes of a pixel side by side: the compiler keeps them in one vector.
            float acc[4] = {0, 0, 0, 0};
            const int n = ax.Count[x];
            for (int k = 0; k < n; ++k)
                for (int c = 0; c < 4; ++c) acc[c] += w[k] * float(p[4 * k + c]);
            std::uint8_t lo[4] = {255, 255, 255, 255}, hi[4] = {0, 0, 0, 0};
            for (int j = ax.LobeFirst[x]; j < ax.LobeEnd[x]; ++j) {
                const std::uint8_t* q = row + 4 * std::size_t(j);
                for (int c = 0; c < 4; ++c) {
                    lo[c] = std::min(lo[c], q[c]);
                    hi[c] = std::max(hi[c], q[c]);
                }
            }
            for (int c = 0; c < 3; ++c) out[4 * x + c] = RoundClamped(acc[c], lo[c], hi[c]);
            out[4 * x + 3] = 0;
        }
    }
}

// Vertical pass of output rows [y0, y1): whole rows are accumulated at once so
// the inner loops run over contiguous bytes. The intermediate rows hold four
// bytes a pixel, or one of a grey picture (written to B, G and R).
template <bool Grey>
void Vertical(const Axis& ax, const std::uint8_t* tmp, std::uint32_t width, std::uint8_t* dst,
              std::size_t dstStrideBytes, std::size_t y0, std::size_t y1, float* acc, std::uint8_t* lo,
              std::uint8_t* hi) {
    const std::size_t rowBytes = std::size_t(width) * (Grey ? 1 : 4);
    for (std::size_t y = y0; y < y1; ++y) {
        std::fill(acc, acc + rowBytes, 0.0f);
        const float* w = ax.Weights.data() + y * std::size_t(ax.Stride);
        for (int k = 0; k < ax.Count[y]; ++k) {
            const std::uint8_t* src = tmp + std::size_t(ax.First[y] + k) * rowBytes;
            const float wk = w[k];
            for (std::size_t j = 0; j < rowBytes; ++j) acc[j] += wk * float(src[j]);
        }
        std::fill(lo, lo + rowBytes, std::uint8_t(255));
        std::fill(hi, hi + rowBytes, std::uint8_t(0));
        for (int r = ax.LobeFirst[y]; r < ax.LobeEnd[y]; ++r) {
            const std::uint8_t* src = tmp + std::size_t(r) * rowBytes;
            for (std::size_t j = 0; j < rowBytes; ++j) {
                lo[j] = std::min(lo[j], src[j]);
                hi[j] = std::max(hi[j], src[j]);
            }
        }
        if constexpr (Grey) {
            std::uint32_t* out = reinterpret_cast<std::uint32_t*>(dst + y * dstStrideBytes);
            for (std::size_t j = 0; j < rowBytes; ++j)
                out[j] = std::uint32_t(RoundClamped(acc[j], float(lo[j]), float(hi[j]))) * 0x010101u;
        } else {
            std::uint8_t* out = dst + y * dstStrideBytes;
            for (std::size_t j = 0; j < rowBytes; ++j) out[j] = RoundClamped(acc[j], float(lo[j]), float(hi[j]));
        }
    }
}

// The horizontal pass of a grey picture (B = G = R): the B byte alone goes
// through the same arithmetic as Horizontal, into an intermediate picture of
// one byte per pixel (Vertical<true> writes the result to B, G and R). Each
// channel is computed on its own in the same order, so the bytes are the same.
void HorizontalGrey(const Axis& ax, const std::uint8_t* src, std::size_t srcStrideBytes, std::uint8_t* tmp,
                    std::uint32_t outW, std::size_t y0, std::size_t y1) {
    for (std::size_t y = y0; y < y1; ++y) {
        const std::uint8_t* row = src + y * srcStrideBytes;
        std::uint8_t* out = tmp + y * std::size_t(outW);
        for (std::uint32_t x = 0; x < outW; ++x) {
            const float* w = ax.Weights.data() + std::size_t(x) * std::size_t(ax.Stride);
            const std::uint8_t* p = row + 4 * std::size_t(ax.First[x]);
            float acc = 0;
            const int n = ax.Count[x];
            for (int k = 0; k < n; ++k) acc += w[k] * float(p[4 * k]);
            std::uint8_t lo = 255, hi = 0;
            for (int j = ax.LobeFirst[x]; j < ax.LobeEnd[x]; ++j) {
                lo = std::min(lo, row[4 * std::size_t(j)]);
                hi = std::max(hi, row[4 * std::size_t(j)]);
            }
            out[x] = RoundClamped(acc, lo, hi);
        }
    }
}

void LanczosGrey(RecomputePool& pool, const Axis& horizontal, const Axis& vertical, const std::uint8_t* src,
                 std::size_t srcStrideBytes, std::uint32_t sourceHeight, std::uint8_t* dst, std::size_t dstStrideBytes,
                 std::uint32_t outputWidth, std::uint32_t outputHeight) {
    const std::size_t rowBytes = outputWidth;
    std::unique_ptr<std::uint8_t[]> tmp(new (std::nothrow) std::uint8_t[rowBytes * sourceHeight]);
    if (!tmp) return;
    RunOnPool(pool, [&](int part, int parts) {
        const PartRange r = SplitRange(sourceHeight, part, parts);
        HorizontalGrey(horizontal, src, srcStrideBytes, tmp.get(), outputWidth, r.Begin, r.End);
    });
    const int parts = pool.Count();
    std::unique_ptr<float[]> acc(new float[rowBytes * std::size_t(parts)]);
    std::unique_ptr<std::uint8_t[]> bounds(new std::uint8_t[2 * rowBytes * std::size_t(parts)]);
    RunOnPool(pool, [&](int part, int count) {
        const PartRange r = SplitRange(outputHeight, part, count);
        std::uint8_t* lo = bounds.get() + 2 * rowBytes * std::size_t(part);
        Vertical<true>(vertical, tmp.get(), outputWidth, dst, dstStrideBytes, r.Begin, r.End,
                     acc.get() + rowBytes * std::size_t(part), lo, lo + rowBytes);
    });
}

}  // namespace

void LanczosResize(RecomputePool& pool, const std::uint32_t* source, std::uint32_t sourceWidth,
                   std::uint32_t sourceHeight, std::size_t sourceStride, std::uint32_t* output,
                   std::uint32_t outputWidth, std::uint32_t outputHeight, std::size_t outputStride, bool grey) {
    if (!source || !output || sourceWidth == 0 || sourceHeight == 0 || outputWidth == 0 || outputHeight == 0) return;
    const Axis horizontal(sourceWidth, outputWidth);
    const Axis vertical(sourceHeight, outputHeight);
    if (grey) {
        LanczosGrey(pool, horizontal, vertical, reinterpret_cast<const std::uint8_t*>(source), sourceStride * 4,
                    sourceHeight, reinterpret_cast<std::uint8_t*>(output), outputStride * 4, outputWidth,
                    outputHeight);
        return;
    }
    DisplayBitmap tmp;  // the horizontal pass: outputWidth x sourceHeight
    if (!tmp.Resize(outputWidth, sourceHeight)) return;
    const auto* src = reinterpret_cast<const std::uint8_t*>(source);
    auto* dst = reinterpret_cast<std::uint8_t*>(output);

    RunOnPool(pool, [&](int part, int parts) {
        const PartRange r = SplitRange(sourceHeight, part, parts);
        Horizontal(horizontal, src, sourceStride * 4, tmp.Bytes(), outputWidth, r.Begin, r.End);
    });
    const std::size_t rowBytes = std::size_t(outputWidth) * 4;
    const int parts = pool.Count();
    std::unique_ptr<float[]> acc(new float[rowBytes * std::size_t(parts)]);
    std::unique_ptr<std::uint8_t[]> bounds(new std::uint8_t[2 * rowBytes * std::size_t(parts)]);
    RunOnPool(pool, [&](int part, int count) {
        const PartRange r = SplitRange(outputHeight, part, count);
        std::uint8_t* lo = bounds.get() + 2 * rowBytes * std::size_t(part);
        Vertical<false>(vertical, tmp.Bytes(), outputWidth, dst, outputStride * 4, r.Begin, r.End,
                 acc.get() + rowBytes * std::size_t(part), lo, lo + rowBytes);
    });
}

bool LanczosResize(RecomputePool& pool, const DisplayBitmap& source, DisplayBitmap& output, std::uint32_t outputWidth,
                   std::uint32_t outputHeight) {
    if (!output.Resize(outputWidth, outputHeight)) return false;
    LanczosResize(pool, source.Pixels(), source.Width(), source.Height(), source.Width(), output.Pixels(),
                  outputWidth, outputHeight, outputWidth, source.Grey());
    // The same weights for every channel keep a grey picture grey.
    output.SetGrey(source.Grey());
    return true;
}

}  // namespace nebulka
