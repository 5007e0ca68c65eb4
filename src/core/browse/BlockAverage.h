#pragma once
// Block means of an image for its thumbnail: the averaging templates shared
// by the builders of Thumbnails.cpp (a frame in memory, FITS rows read in
// pieces), and the normalisation of floating-point means to 16 bits.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "core/browse/Thumbnails.h"
#include "core/image/DataKind.h"
#include "core/image/FitsKernels.h"

namespace nebulka::block_means {

/// Averages the source over the blocks of a thumbnail: output pixel (r, k)
/// is the mean of source rows [r H / h, (r + 1) H / h) and columns
/// [k W / w, (k + 1) W / w), so the blocks tile the whole image. Rows are
/// fed in order, one block row at a time: each row is added to column sums
/// (a plain loop the compiler vectorises), and the sums of a finished block
/// row are added across the block's columns. Integer sources are summed
/// exactly; floating-point ones in double precision over their finite
/// values only (a block without one gives NaN).
struct AsIs {
    template <class T> T operator()(T v) const { return v; }
};

/// A big-endian 16-bit FITS sample as the signed value it stores.
struct SignedFromBigEndian16 {
    std::int32_t operator()(std::uint16_t v) const { return std::int16_t(std::uint16_t(v << 8 | v >> 8)); }
};

/// `Load` turns a source sample into the value summed; a signed sum gets
/// `bias` added to every value when the means are taken.
template <class T, int C, class Acc, class Load = AsIs>
class BlockAverager {
public:
    static constexpr bool kFloat = std::is_floating_point_v<Acc>;

    BlockAverager(std::uint64_t W, std::uint64_t H, std::uint32_t w, std::uint32_t h, std::int64_t bias = 0)
        : W_(W), H_(H), w_(w), h_(h), bias_(bias), sums_(std::size_t(W) * C), counts_(kFloat ? std::size_t(W) * C : 0),
          columnStart_(std::size_t(w) + 1) {
        for (std::uint32_t k = 0; k <= w; ++k) columnStart_[k] = std::uint64_t(k) * W / w;
    }
    /// First source row of output row r (r = h: the end of the image).
    std::uint64_t RowBegin(std::uint32_t r) const { return std::uint64_t(r) * H_ / h_; }

    void Add(const T* row) {
        const std::size_t n = std::size_t(W_) * C;
        Acc* s = sums_.data();
        if constexpr (kFloat) {
            std::uint32_t* c = counts_.data();
            for (std::size_t i = 0; i < n; ++i) {
                const Acc v = static_cast<Acc>(row[i]);
                const bool finite = std::isfinite(v);
                s[i] += finite ? v : Acc(0);
                c[i] += finite ? 1u : 0u;
            }
        } else if constexpr (std::is_same_v<Load, SignedFromBigEndian16>) {
            static const auto add = fits::SelectedFitsKernels().AddSigned16;
            add(row, n, s);
        } else {
            const Load load;
            for (std::size_t i = 0; i < n; ++i) s[i] += static_cast<Acc>(load(row[i]));
        }
        ++rows_;
    }

    /// The means of the finished block row into out[k * C + c] (integers:
    /// truncated), then the sums start again.
    template <class Out> void Finish(Out* out) {
        for (std::uint32_t k = 0; k < w_; ++k) {
            const std::uint64_t x0 = columnStart_[k], x1 = columnStart_[k + 1];
            for (int c = 0; c < C; ++c) {
                if constexpr (kFloat) {
                    double total = 0.0;
                    std::uint64_t count = 0;
                    for (std::uint64_t x = x0; x < x1; ++x) {
                        total += double(sums_[x * C + c]);
                        count += counts_[x * C + c];
                    }
                    out[std::size_t(k) * C + c] =
                        count ? Out(total / double(count)) : std::numeric_limits<Out>::quiet_NaN();
                } else if constexpr (std::is_signed_v<Acc>) {
                    std::int64_t total = 0;
                    for (std::uint64_t x = x0; x < x1; ++x) total += std::int64_t(sums_[x * C + c]);
                    const std::uint64_t area = (x1 - x0) * std::max<std::uint64_t>(1, rows_);
                    out[std::size_t(k) * C + c] = Out(std::uint64_t(total + bias_ * std::int64_t(area)) / area);
                } else {
                    std::uint64_t total = 0;
                    for (std::uint64_t x = x0; x < x1; ++x) total += std::uint64_t(sums_[x * C + c]);
                    const std::uint64_t area = (x1 - x0) * std::max<std::uint64_t>(1, rows_);
                    out[std::size_t(k) * C + c] = Out(total / area);
                }
            }
        }
        std::fill(sums_.begin(), sums_.end(), Acc(0));
        if constexpr (kFloat) std::fill(counts_.begin(), counts_.end(), 0u);
        rows_ = 0;
    }

private:
    std::uint64_t W_, H_;
    std::uint32_t w_, h_;
    std::int64_t bias_;
    std::vector<Acc> sums_;
    std::vector<std::uint32_t> counts_;
    std::vector<std::uint64_t> columnStart_;
    std::uint64_t rows_ = 0;
};

/// The accumulator of the column sums: 32 bits while a block's rows cannot
/// overflow it (8- and 16-bit sources), else 64 bits; doubles for the rest.
template <class T> struct NarrowSum { using type = std::uint32_t; };
template <> struct NarrowSum<std::uint32_t> { using type = std::uint64_t; };
template <> struct NarrowSum<float> { using type = double; };
template <> struct NarrowSum<double> { using type = double; };
template <> struct NarrowSum<std::int64_t> { using type = double; };

/// Block means of an image into `out` (w x h x C values of type Out), rows
/// taken from `rowOf(first, count)`, which returns a pointer to `count`
/// consecutive source rows (null on failure).
template <class T, int C, class Out, class RowsOf>
bool AverageBlocks(std::uint64_t W, std::uint64_t H, const ThumbnailGeometry& g, Out* out, RowsOf rowsOf) {
    using Narrow = typename NarrowSum<T>::type;
    auto run = [&](auto acc) {
        using Acc = decltype(acc);
        BlockAverager<T, C, Acc> avg(W, H, g.Width, g.Height);
        for (std::uint32_t r = 0; r < g.Height; ++r) {
            const std::uint64_t y0 = avg.RowBegin(r), y1 = avg.RowBegin(r + 1);
            const T* rows = rowsOf(y0, y1 - y0);
            if (!rows) return false;
            for (std::uint64_t y = y0; y < y1; ++y) avg.Add(rows + (y - y0) * W * C);
            avg.Finish(out + std::size_t(r) * g.Width * C);
        }
        return true;
    };
    // A block row of 8- or 16-bit samples fits 32-bit sums while it has at
    // most 65537 rows.
    const std::uint64_t blockRows = H / g.Height + 1;
    if constexpr (std::is_same_v<Narrow, std::uint32_t>) {
        if (blockRows <= 65537) return run(std::uint32_t(0));
        return run(std::uint64_t(0));
    } else {
        return run(Narrow(0));
    }
}

/// 16-bit FITS rows as the file holds them (big-endian signed values): the
/// byte swap, the shift to unsigned and the sums in one pass. False when a
/// block row is too tall for 32-bit sums.
template <class RowsOf>
bool AverageBigEndian16(std::uint64_t W, std::uint64_t H, const ThumbnailGeometry& g, std::uint16_t* out,
                        RowsOf rowsOf) {
    if (H / g.Height + 1 > 65535) return false;
    BlockAverager<std::uint16_t, 1, std::int32_t, SignedFromBigEndian16> avg(W, H, g.Width, g.Height, 32768);
    // Read in pieces of about 128 KiB, so that the rows are summed while
    // they are still in the processor's cache.
    const std::uint64_t piece = std::max<std::uint64_t>(1, (std::uint64_t(128) << 10) / std::max<std::uint64_t>(1, W * 2));
    for (std::uint32_t r = 0; r < g.Height; ++r) {
        const std::uint64_t y0 = avg.RowBegin(r), y1 = avg.RowBegin(r + 1);
        for (std::uint64_t y = y0; y < y1;) {
            const std::uint64_t n = std::min(piece, y1 - y);
            const std::uint16_t* rows = rowsOf(y, n);
            if (!rows) return false;
            for (std::uint64_t k = 0; k < n; ++k) avg.Add(rows + k * W);
            y += n;
        }
        avg.Finish(out + std::size_t(r) * g.Width);
    }
    return true;
}

/// Floating-point and 64-bit kinds: the values are shifted so that the
/// smallest is 0 (when it is negative), spread to 0..2^32 by their largest
/// (when that enlarges them), and the sample is the upper 16 bits. Non-finite
/// values become 0. F is float for 32-bit data, double otherwise.
template <class F>
void NormaliseFloats(const std::vector<F>& values, std::uint16_t* out) {
    F lo = std::numeric_limits<F>::infinity(), hi = -std::numeric_limits<F>::infinity();
    for (F v : values)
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
    for (std::size_t i = 0; i < values.size(); ++i) {
        F v = values[i] + shift;
        if (enlarge) v *= factor;
        if (!(v >= 0) || !std::isfinite(v)) {  // NaN; never negative otherwise
            out[i] = 0;
            continue;
        }
        const double w = std::trunc(double(v)) / 65536.0;
        out[i] = w >= 65535.0 ? 65535 : static_cast<std::uint16_t>(w);
    }
}

/// The thumbnail samples of one kind from block means: the integer kinds
/// through `f`, the floating-point ones normalised.
template <class T, int C, class RowsOf>
bool SamplesOfKind(std::uint64_t W, std::uint64_t H, const ThumbnailGeometry& g,
                   std::uint16_t* out, RowsOf rowsOf) {
    const std::size_t n = std::size_t(g.Width) * g.Height * C;
    if constexpr (std::is_floating_point_v<T> || std::is_same_v<T, std::int64_t>) {
        using F = std::conditional_t<std::is_same_v<T, float>, float, double>;
        std::vector<F> means(n);
        if (!AverageBlocks<T, C>(W, H, g, means.data(), rowsOf)) return false;
        NormaliseFloats(means, out);
        return true;
    } else {
        std::vector<T> means(n);
        if (!AverageBlocks<T, C>(W, H, g, means.data(), rowsOf)) return false;
        for (std::size_t i = 0; i < n; ++i) {
            if constexpr (sizeof(T) == 1) out[i] = std::uint16_t(means[i] << 8);
            else if constexpr (sizeof(T) == 2) out[i] = means[i];
            else out[i] = std::uint16_t(means[i] >> 16);
        }
        return true;
    }
}

/// Calls f with a value of the held sample type of `kind` and its number of
/// samples per pixel; false for kinds without samples.
template <class F> bool WithKindType(TDataKind kind, F f) {
    switch (kind) {
        case dkU8FitsShifted: case dkU8: return f(std::uint8_t(0), std::integral_constant<int, 1>());
        case dkU8Rgb: case dkRawPreview8: return f(std::uint8_t(0), std::integral_constant<int, 3>());
        case dkU16Shifted: case dkU16: return f(std::uint16_t(0), std::integral_constant<int, 1>());
        case dkU16RgbShifted: case dkU16Rgb: case dkRawRgb16: return f(std::uint16_t(0), std::integral_constant<int, 3>());
        case dkU32Shifted: case dkU32: return f(std::uint32_t(0), std::integral_constant<int, 1>());
        case dkU32RgbShifted: return f(std::uint32_t(0), std::integral_constant<int, 3>());
        case dkF32: return f(float(0), std::integral_constant<int, 1>());
        case dkF32Rgb: return f(float(0), std::integral_constant<int, 3>());
        case dkI64: return f(std::int64_t(0), std::integral_constant<int, 1>());
        case dkF64: return f(double(0), std::integral_constant<int, 1>());
        default: return false;
    }
}

}  // namespace nebulka::block_means
