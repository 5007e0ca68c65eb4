#include "core/processing/Debayer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/image/DataKind.h"
#include "core/processing/DebayerKernels.h"

namespace nebulka {

namespace {

constexpr int kR = 0, kG = 1, kB = 2;

// Colours of the top-left 2 x 2 cell, [pattern][row parity][column parity].
constexpr int kCells[5][2][2] = {
    {{kG, kG}, {kG, kG}},  // unused
    {{kR, kG}, {kG, kB}},  // RGGB
    {{kG, kR}, {kB, kG}},  // GRBG
    {{kG, kB}, {kR, kG}},  // GBRG
    {{kB, kG}, {kG, kR}},  // BGGR
};

// Every sample at its own precision: 16-bit samples are interpolated on all
// 16 bits (sums of four fit an int).
template <class T>
[[gnu::always_inline]] inline int V(const T* row, std::size_t x) {
    return row[x];
}

// Where the colours of a pixel go: R, G, B per pixel (shifted right by Shift
// for the 8-bit form of 16-bit samples) ...
template <class Out, int Shift>
struct RgbSink {
    Out* row;
    [[gnu::always_inline]] void operator()(std::size_t x, int r, int g, int b) const {
        Out* o = row + 3 * x;
        o[0] = static_cast<Out>(r >> Shift);
        o[1] = static_cast<Out>(g >> Shift);
        o[2] = static_cast<Out>(b >> Shift);
    }
};

// ... or (1-byte samples) straight into display words through the channels'
// tables, counting each channel's value in two sub-histograms by column
// parity so that neighbouring equal values do not wait on one counter; with
// Half, each channel value is also added to the sums of its 2 x 2 block (three
// per block of the row pair). 2-byte samples have loops of their own
// (ToDisplay16).
template <bool Half>
struct DisplaySink {
    std::uint8_t* row;  // B, G, R, X per pixel
    ChannelTables lut;
    std::uint64_t (*counts)[3][256];  // [column parity][channel][bin]
    std::uint32_t* sums;              // Half only
    [[gnu::always_inline]] void operator()(std::size_t x, int r, int g, int b) const {
        const std::uint32_t lr = lut.R[r], lg = lut.G[g], lb = lut.B[b];
        const std::uint32_t word = lb | (lg << 8) | (lr << 16);
        std::memcpy(row + 4 * x, &word, 4);
        std::uint64_t (*c)[256] = counts[x & 1];
        ++c[0][r];
        ++c[1][g];
        ++c[2][b];
        if constexpr (Half) {
            std::uint32_t* s = sums + 3 * (x >> 1);
            s[0] += std::uint32_t(r);
            s[1] += std::uint32_t(g);
            s[2] += std::uint32_t(b);
        }
    }
};

// `x` is the value of this row's non-green colour ("X": red when XisR, else
// blue), `other` the value of the colour of the rows above and below.
template <bool XisR, class Sink>
[[gnu::always_inline]] inline void Put(const Sink& sink, std::size_t col, int x, int g, int other) {
    if constexpr (XisR)
        sink(col, x, g, other);
    else
        sink(col, other, g, x);
}

// A pixel whose left and right neighbours exist; rows above and below exist
// when Up / Dn.
template <class T, bool IsX, bool XisR, bool Up, bool Dn, class Sink>
[[gnu::always_inline]] inline void Inner(const T* up, const T* c, const T* dn, std::size_t x, const Sink& sink) {
    const int l = V(c, x - 1), r = V(c, x + 1);
    const int u = Up ? V(up, x) : 0, d = Dn ? V(dn, x) : 0;
    if constexpr (IsX) {
        const int ul = Up ? V(up, x - 1) : 0, ur = Up ? V(up, x + 1) : 0;
        const int dl = Dn ? V(dn, x - 1) : 0, dr = Dn ? V(dn, x + 1) : 0;
        Put<XisR>(sink, x, V(c, x), (u + d + l + r) >> 2, (ul + ur + dl + dr) >> 2);
    } else {
        Put<XisR>(sink, x, (l + r) >> 1, V(c, x), (u + d) >> 1);
    }
}

// Any pixel, with every neighbour checked (the first and last column).
template <class T, bool XisR, class Sink>
void Border(const T* up, const T* c, const T* dn, std::size_t w, std::size_t x, bool isX, const Sink& sink) {
    auto at = [&](const T* row, std::ptrdiff_t dx) -> int {
        const std::ptrdiff_t xx = static_cast<std::ptrdiff_t>(x) + dx;
        if (!row || xx < 0 || xx >= static_cast<std::ptrdiff_t>(w)) return 0;
        return V(row, static_cast<std::size_t>(xx));
    };
    if (isX)
        Put<XisR>(sink, x, at(c, 0), (at(up, 0) + at(dn, 0) + at(c, -1) + at(c, 1)) >> 2,
                  (at(up, -1) + at(up, 1) + at(dn, -1) + at(dn, 1)) >> 2);
    else
        Put<XisR>(sink, x, (at(c, -1) + at(c, 1)) >> 1, at(c, 0), (at(up, 0) + at(dn, 0)) >> 1);
}

// One row. XEven: this row's non-green colour sits on even columns.
template <class T, bool XisR, bool XEven, bool Up, bool Dn, class Sink>
void Row(const T* up, const T* c, const T* dn, std::size_t w, const Sink& sink) {
    Border<T, XisR>(Up ? up : nullptr, c, Dn ? dn : nullptr, w, 0, XEven, sink);
    if (w >= 3) {
        // Columns 1 .. w - 2 in pairs (odd column, then even column).
        constexpr bool oddIsX = !XEven;
        std::size_t x = 1;
        for (; x + 2 < w; x += 2) {
            Inner<T, oddIsX, XisR, Up, Dn>(up, c, dn, x, sink);
            Inner<T, !oddIsX, XisR, Up, Dn>(up, c, dn, x + 1, sink);
        }
        if (x + 1 < w) Inner<T, oddIsX, XisR, Up, Dn>(up, c, dn, x, sink);
    }
    if (w >= 2) {
        const std::size_t last = w - 1;
        Border<T, XisR>(Up ? up : nullptr, c, Dn ? dn : nullptr, w, last, ((last & 1) == 0) == XEven, sink);
    }
}

template <class T, bool XisR, bool XEven, class Sink>
void RowByNeighbours(const T* up, const T* c, const T* dn, std::size_t w, const Sink& sink) {
    if (up && dn)
        Row<T, XisR, XEven, true, true>(up, c, dn, w, sink);
    else if (up)
        Row<T, XisR, XEven, true, false>(up, c, dn, w, sink);
    else if (dn)
        Row<T, XisR, XEven, false, true>(up, c, dn, w, sink);
    else
        Row<T, XisR, XEven, false, false>(up, c, dn, w, sink);
}

// Rows [first, first + count); sinkOfRow(i) gives the sink of the i-th row of the range.
template <class T, class SinkOfRow>
void DebayerRowsT(const T* samples, std::size_t w, std::size_t h, int pattern, std::size_t first,
                  std::size_t count, SinkOfRow&& sinkOfRow) {
    for (std::size_t y = first; y < first + count; ++y) {
        const T* c = samples + y * w;
        const T* up = y > 0 ? c - w : nullptr;
        const T* dn = y + 1 < h ? c + w : nullptr;
        const int* cell = kCells[pattern][y & 1];
        const bool xEven = cell[0] != kG;
        const bool xIsR = (xEven ? cell[0] : cell[1]) == kR;
        const auto sink = sinkOfRow(y - first);
        if (xIsR) {
            if (xEven)
                RowByNeighbours<T, true, true>(up, c, dn, w, sink);
            else
                RowByNeighbours<T, true, false>(up, c, dn, w, sink);
        } else {
            if (xEven)
                RowByNeighbours<T, false, true>(up, c, dn, w, sink);
            else
                RowByNeighbours<T, false, false>(up, c, dn, w, sink);
        }
    }
}

// Checks the source and clips the row range; false when there is nothing to do.
bool ValidRange(const TMosaicSource& src, std::uint32_t firstRow, std::uint32_t& rowCount) {
    if (!src.Samples || src.Width == 0 || src.Pattern < 1 || src.Pattern > 4) return false;
    if (src.BytesPerSample != 1 && src.BytesPerSample != 2) return false;
    if (firstRow >= src.Height || rowCount == 0) return false;
    if (rowCount > src.Height - firstRow) rowCount = src.Height - firstRow;
    return true;
}

template <class SinkOfRow>
void Dispatch(const TMosaicSource& src, std::uint32_t firstRow, std::uint32_t rowCount, SinkOfRow&& sinkOfRow) {
    if (src.BytesPerSample == 1)
        DebayerRowsT(static_cast<const std::uint8_t*>(src.Samples), src.Width, src.Height, src.Pattern, firstRow,
                     rowCount, sinkOfRow);
    else
        DebayerRowsT(static_cast<const std::uint16_t*>(src.Samples), src.Width, src.Height, src.Pattern, firstRow,
                     rowCount, sinkOfRow);
}

}  // namespace

int MosaicColourAt(std::int32_t pattern, std::int64_t x, std::int64_t y) {
    if (pattern < 1 || pattern > 4) return kG;
    return kCells[pattern][y & 1][x & 1];
}

std::int32_t CorrectMosaicPattern(std::int32_t selected, const TOrientation& o, std::uint32_t width,
                                  std::uint32_t height) {
    if (selected < 1 || selected > 4) return mpNone;
    const std::int64_t w = width, h = height;
    int angle = o.RotationAngle % 360;
    if (angle < 0) angle += 360;
    // Colour of the shown site (x, y): undo the flip, then the rotation (a
    // flip keeps the size, so the turned picture measures w x h as well), and
    // look the file's site up. Only parities matter, so out-of-range
    // coordinates of a 1-pixel side are harmless.
    auto colour = [&](std::int64_t x, std::int64_t y) {
        if (o.FlippedHorizontally)
            x = w - 1 - x;
        else if (o.FlippedVertically)
            y = h - 1 - y;
        std::int64_t fx = x, fy = y;
        if (angle >= 270) {
            fx = h - 1 - y;
            fy = x;
        } else if (angle >= 180) {
            fx = w - 1 - x;
            fy = h - 1 - y;
        } else if (angle >= 90) {
            fx = y;
            fy = w - 1 - x;
        }
        return MosaicColourAt(selected, fx, fy);
    };
    const int c00 = colour(0, 0), c10 = colour(1, 0), c01 = colour(0, 1), c11 = colour(1, 1);
    for (std::int32_t p = 1; p <= 4; ++p)
        if (kCells[p][0][0] == c00 && kCells[p][0][1] == c10 && kCells[p][1][0] == c01 && kCells[p][1][1] == c11)
            return p;
    return selected;  // not reached: every turn or mirror of a pattern is a pattern
}

bool IsMosaicKind(TDataKind kind) {
    return kind == dkU8FitsShifted || kind == dkU8 || kind == dkU16Shifted || kind == dkU16;
}

std::int32_t MosaicPatternOfRecompute(std::int32_t selected, std::int32_t sourceKind, TDataKind dataKind,
                                      const TOrientation& o, std::uint32_t width, std::uint32_t height) {
    if (sourceKind == skRaw || !IsMosaicKind(dataKind)) return mpNone;
    return CorrectMosaicPattern(selected, o, width, height);
}

void DebayerRows(const TMosaicSource& src, std::uint32_t firstRow, std::uint32_t rowCount, std::uint16_t* rgb) {
    if (!rgb || !ValidRange(src, firstRow, rowCount)) return;
    const std::size_t rowValues = std::size_t{src.Width} * 3;
    Dispatch(src, firstRow, rowCount,
             [&](std::size_t i) { return RgbSink<std::uint16_t, 0>{rgb + i * rowValues}; });
}

void DebayerRows(const TMosaicSource& src, std::uint32_t firstRow, std::uint32_t rowCount, std::uint8_t* rgb) {
    if (!rgb || !ValidRange(src, firstRow, rowCount)) return;
    const std::size_t rowBytes = std::size_t{src.Width} * 3;
    if (src.BytesPerSample == 1)
        Dispatch(src, firstRow, rowCount, [&](std::size_t i) { return RgbSink<std::uint8_t, 0>{rgb + i * rowBytes}; });
    else
        Dispatch(src, firstRow, rowCount, [&](std::size_t i) { return RgbSink<std::uint8_t, 8>{rgb + i * rowBytes}; });
}

namespace {
void ToDisplay8(const TMosaicSource& src, std::uint32_t firstRow, std::uint32_t rowCount, const ChannelTables& lut,
                std::uint8_t* bgrx, std::uint64_t (*counts)[256], const SuperpixelRows* half) {
    std::uint64_t sub[2][3][256] = {};
    const std::size_t rowBytes = std::size_t{src.Width} * 4;
    const std::size_t blocks = SuperpixelWidth(src.Width);
    if (!half || !half->Pixels || blocks == 0 || (firstRow & 1) != 0) {
        Dispatch(src, firstRow, rowCount, [&](std::size_t i) {
            return DisplaySink<false>{bgrx + i * rowBytes, lut, sub, nullptr};
        });
    } else {
        // Row pairs: the pair's channel values are summed per block, then each
        // block's averages go through the same table. A last single row has no
        // block row (it is mapped like the others).
        std::vector<std::uint32_t> sums(3 * blocks + 3, 0);  // + 3: the lone last column of an odd width
        std::uint8_t* out = half->Pixels;
        for (std::uint32_t done = 0; done < rowCount; done += 2) {
            const std::uint32_t rows = std::min<std::uint32_t>(2, rowCount - done);
            std::uint8_t* display = bgrx + std::size_t{done} * rowBytes;
            Dispatch(src, firstRow + done, rows, [&](std::size_t i) {
                return DisplaySink<true>{display + i * rowBytes, lut, sub, sums.data()};
            });
            if (rows < 2) break;
            for (std::size_t x = 0; x < blocks; ++x) {
                const std::uint32_t* s = &sums[3 * x];
                const std::uint32_t word = std::uint32_t(lut.B[s[2] >> 2]) | (std::uint32_t(lut.G[s[1] >> 2]) << 8) |
                                           (std::uint32_t(lut.R[s[0] >> 2]) << 16) | 0xFF000000u;
                std::memcpy(out + 4 * x, &word, 4);
            }
            std::fill(sums.begin(), sums.end(), 0u);
            out += half->Stride;
        }
    }
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t k = 0; k < 256; ++k) counts[c][k] += sub[0][c][k] + sub[1][c][k];
}

// ---- 2-byte samples to display words, a row at a time in two steps.
//
// First the row's three channels are interpolated into planes of 16-bit
// values (a loop without branches over the interior columns, the two border
// columns on their own); then each value goes through its channel's table,
// the words are written, and the display bytes are counted (DebayerCounts),
// folded into the histograms at the end. The loops of both steps are built
// per instruction set (DebayerKernels.h). The rows are done in pieces of
// kPiece columns, so that what a piece needs stays in the first-level cache.

// Adds the counts of a run to counts[0..2] and clears them.
void FoldCounts(DebayerCounts& d, std::uint64_t (*counts)[256]) {
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t k = 0; k < 256; ++k) counts[c][k] += std::uint64_t(d.Bins[0][c * 256 + k]) + d.Bins[1][c * 256 + k];
    d = {};
}

// The three channel planes of one row of 16-bit samples.
struct RowPlanes {
    std::uint16_t* R;
    std::uint16_t* G;
    std::uint16_t* B;
};

// Writes the colours of column x to the planes of the columns from `first` on.
struct PlaneSink {
    RowPlanes p;
    std::size_t first;
    [[gnu::always_inline]] void operator()(std::size_t x, int r, int g, int b) const {
        p.R[x - first] = std::uint16_t(r);
        p.G[x - first] = std::uint16_t(g);
        p.B[x - first] = std::uint16_t(b);
    }
};

// Columns processed at a time: the planes of a row pair and the words of a
// row stay in the first-level cache. Even, so that a piece holds whole blocks.
constexpr std::size_t kPiece = 1024;

// Interpolates columns [first, first + n) of row y (of width w, height h)
// into `planes` (index 0 = column first; each plane has one spare value in
// front). `zeros` holds kPiece + 2 zeros.
void InterpolatePiece16(const DebayerKernelSet& k, const std::uint16_t* samples, std::size_t w, std::size_t h,
                        int pattern, std::size_t y, std::size_t first, std::size_t n, const std::uint16_t* zeros,
                        const RowPlanes& planes) {
    const std::uint16_t* c = samples + y * w;
    const std::uint16_t* up = y > 0 ? c - w : nullptr;
    const std::uint16_t* dn = y + 1 < h ? c + w : nullptr;
    const int* cell = kCells[pattern][y & 1];
    const bool xEven = cell[0] != kG;
    const bool xIsR = (xEven ? cell[0] : cell[1]) == kR;
    // Interior columns [lo, hi): the loop sees columns lo - 1 .. hi as its 0 .. m - 1.
    const std::size_t lo = std::max<std::size_t>(first, 1), hi = std::min(first + n, w - 1);
    if (hi > lo) {
        const std::size_t at = lo - 1, off = at - first + 1;  // off: plane index of column lo - 1, +1 for the spare
        const std::size_t parity = ((xEven ? 0 : 1) + at) & 1;
        std::uint16_t* xo = (xIsR ? planes.R : planes.B) - 1 + off;
        std::uint16_t* oo = (xIsR ? planes.B : planes.R) - 1 + off;
        k.Interior(up ? up + at : zeros, c + at, dn ? dn + at : zeros, hi - lo + 2, parity, xo, planes.G - 1 + off,
                   oo);
    }
    const PlaneSink sink{planes, first};
    for (std::size_t x : {std::size_t{0}, w - 1}) {
        if (x < first || x >= first + n) continue;
        const bool isX = ((x & 1) == 0) == xEven;
        if (xIsR) Border<std::uint16_t, true>(up, c, dn, w, x, isX, sink);
        else Border<std::uint16_t, false>(up, c, dn, w, x, isX, sink);
        if (w == 1) break;
    }
}

// The superpixel row of two rows of planes.
void SuperpixelRow16(const RowPlanes& a, const RowPlanes& b, std::size_t blocks, const ChannelTables& t,
                     std::uint8_t* out) {
    for (std::size_t x = 0; x < blocks; ++x) {
        const std::size_t i = 2 * x;
        const std::uint32_t r = (std::uint32_t(a.R[i]) + a.R[i + 1] + b.R[i] + b.R[i + 1]) >> 2;
        const std::uint32_t g = (std::uint32_t(a.G[i]) + a.G[i + 1] + b.G[i] + b.G[i + 1]) >> 2;
        const std::uint32_t bl = (std::uint32_t(a.B[i]) + a.B[i + 1] + b.B[i] + b.B[i + 1]) >> 2;
        const std::uint32_t word =
            std::uint32_t(t.B[bl]) | (std::uint32_t(t.G[g]) << 8) | (std::uint32_t(t.R[r]) << 16) | 0xFF000000u;
        std::memcpy(out + 4 * x, &word, 4);
    }
}

void ToDisplay16(const TMosaicSource& src, std::uint32_t firstRow, std::uint32_t rowCount, const ChannelTables& t,
                 std::uint8_t* bgrx, std::uint64_t (*counts)[256], const SuperpixelRows* half,
                 const DebayerKernelSet& k) {
    const std::size_t w = src.Width, h = src.Height;
    const auto* samples = static_cast<const std::uint16_t*>(src.Samples);
    const std::size_t blocks = SuperpixelWidth(src.Width);
    const bool withHalf = half && half->Pixels && blocks != 0 && (firstRow & 1) == 0;
    // The planes of two rows (a row pair for the superpixel), each with a
    // spare value in front; a row of zeros.
    constexpr std::size_t kPlane = kPiece + 1;
    std::vector<std::uint16_t> buffer(6 * kPlane + kPiece + 2, 0);
    RowPlanes rows[2];
    for (std::size_t r = 0; r < 2; ++r)
        rows[r] = {&buffer[(3 * r) * kPlane + 1], &buffer[(3 * r + 1) * kPlane + 1], &buffer[(3 * r + 2) * kPlane + 1]};
    const std::uint16_t* zeros = &buffer[6 * kPlane];
    DebayerCounts pc{};
    // A counter takes at most one count per pixel: fold before 2^32.
    constexpr std::uint64_t kFoldEvery = std::uint64_t(1) << 31;
    std::uint64_t sinceFold = 0;
    for (std::uint32_t i = 0; i < rowCount;) {
        // A row pair when the superpixel rows are made with it, else one row.
        const std::uint32_t group = withHalf && rowCount - i >= 2 ? 2 : 1;
        for (std::size_t first = 0; first < w; first += kPiece) {
            const std::size_t n = std::min(kPiece, w - first);
            for (std::uint32_t j = 0; j < group; ++j) {
                const RowPlanes& p = rows[j];
                InterpolatePiece16(k, samples, w, h, src.Pattern, std::size_t{firstRow} + i + j, first, n, zeros, p);
                auto* out = reinterpret_cast<std::uint32_t*>(bgrx + ((std::size_t{i} + j) * w + first) * 4);
                k.Map(p.R, p.G, p.B, n / 2, t, out, pc);
                if (n & 1) {  // the last column of an odd width (Map takes column pairs)
                    const std::size_t x = n - 1;
                    const std::uint32_t r = t.R[p.R[x]], g = t.G[p.G[x]], b = t.B[p.B[x]];
                    out[x] = b | (g << 8) | (r << 16);
                    ++counts[0][r];
                    ++counts[1][g];
                    ++counts[2][b];
                }
            }
            if (group == 2)
                SuperpixelRow16(rows[0], rows[1], n / 2, t, half->Pixels + (i / 2) * half->Stride + first / 2 * 4);
        }
        i += group;
        sinceFold += group * w;
        if (sinceFold >= kFoldEvery) {
            FoldCounts(pc, counts);
            sinceFold = 0;
        }
    }
    FoldCounts(pc, counts);
}
}  // namespace

void DebayerRowsToDisplay(const TMosaicSource& src, std::uint32_t firstRow, std::uint32_t rowCount,
                          const ChannelTables& lut, std::uint8_t* bgrx, std::uint64_t (*counts)[256],
                          const SuperpixelRows* half, const DebayerKernelSet* kernels) {
    if (!lut.R || !lut.G || !lut.B || !bgrx || !counts || !ValidRange(src, firstRow, rowCount)) return;
    if (src.BytesPerSample == 1)
        ToDisplay8(src, firstRow, rowCount, lut, bgrx, counts, half);
    else
        ToDisplay16(src, firstRow, rowCount, lut, bgrx, counts, half, kernels ? *kernels : SelectedDebayerKernels());
}

void DebayerSlice(const TMosaicSource& src, std::uint64_t firstPixel, std::uint64_t endPixel, std::uint8_t* rgb) {
    if (src.Width == 0 || endPixel <= firstPixel) return;
    const std::uint64_t firstRow = firstPixel / src.Width;
    const std::uint64_t rows = (endPixel - firstPixel) / src.Width;
    if (firstRow >= src.Height) return;
    DebayerRows(src, static_cast<std::uint32_t>(firstRow), static_cast<std::uint32_t>(rows), rgb);
}

void BuildSuperpixel(const std::uint8_t* display, std::uint32_t width, std::uint32_t height,
                     std::size_t displayStride, std::uint8_t* out, std::size_t outStride) {
    const std::size_t ow = SuperpixelWidth(width), oh = SuperpixelHeight(height);
    if (!display || !out || ow == 0 || oh == 0) return;
    // Two bytes of each pixel word at a time: lanes B and R (mask 00FF00FF),
    // then G and X; four 8-bit values sum to at most 1020, which fits a lane.
    static_assert(std::endian::native == std::endian::little, "pixel words are read as B, G, R, X from the low byte");
    constexpr std::uint32_t kLanes = 0x00FF00FFu;
    auto load = [](const std::uint8_t* p) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    };
    for (std::size_t y = 0; y < oh; ++y) {
        const std::uint8_t* a = display + 2 * y * displayStride;
        const std::uint8_t* b = a + displayStride;
        std::uint8_t* o = out + y * outStride;
        for (std::size_t x = 0; x < ow; ++x, a += 8, b += 8, o += 4) {
            const std::uint32_t p0 = load(a), p1 = load(a + 4), p2 = load(b), p3 = load(b + 4);
            const std::uint32_t br = (p0 & kLanes) + (p1 & kLanes) + (p2 & kLanes) + (p3 & kLanes);
            const std::uint32_t gx =
                ((p0 >> 8) & kLanes) + ((p1 >> 8) & kLanes) + ((p2 >> 8) & kLanes) + ((p3 >> 8) & kLanes);
            const std::uint32_t v = ((br >> 2) & kLanes) | (((gx >> 2) & 0xFFu) << 8) | 0xFF000000u;
            std::memcpy(o, &v, 4);
        }
    }
}

}  // namespace nebulka
