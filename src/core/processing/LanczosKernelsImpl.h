// The Lanczos passes, included once by each build (LanczosKernels*.cpp) into
// an unnamed namespace; the compiler vectorises the loops over the rows of a
// block and over a row's bytes for that build's instruction set.
// No include guard: it is meant to be included in several translation units.

// Rows of one block of the horizontal pass, so that a block holds kLanes
// bytes a source column: 16 grey rows, or 4 colour rows of four bytes.
constexpr std::size_t kLanes = 16;
static_assert(LanczosSideBytes(1) == kLanes);

typedef std::uint8_t Bytes __attribute__((vector_size(kLanes)));
typedef float Floats __attribute__((vector_size(4 * kLanes)));
typedef std::int32_t Ints __attribute__((vector_size(4 * kLanes)));

inline Bytes LoadLanes(const std::uint8_t* p) {
    Bytes v;
    std::memcpy(&v, p, kLanes);
    return v;
}

inline std::uint8_t RoundClamped(float v, float lo, float hi) {
    v = std::min(std::max(v, lo), hi);
    return std::uint8_t(v + 0.5f);
}

// One block of rows turned on its side: column j of the block is
// side[j * kLanes ...], row r's bytes at lane r (grey) or 4r .. 4r + 3.
// Lanes of rows past the end of the block are zero.
// A grey source has SourceBytes bytes a pixel (4: B, G, R, X; 1: the grey byte).
template <bool Grey, std::size_t SourceBytes = 4>
void TurnBlock(const std::uint8_t* source, std::size_t strideBytes, std::uint32_t width, std::size_t rows,
               std::uint8_t* __restrict side) {
    constexpr std::size_t kRows = Grey ? kLanes : kLanes / 4;
    for (std::size_t r = 0; r < kRows; ++r) {
        if (r >= rows) {
            for (std::uint32_t j = 0; j < width; ++j)
                for (std::size_t c = 0; c < (Grey ? 1 : 4); ++c) side[std::size_t(j) * kLanes + (Grey ? r : 4 * r + c)] = 0;
            continue;
        }
        const std::uint8_t* row = source + r * strideBytes;
        if constexpr (Grey) {
            for (std::uint32_t j = 0; j < width; ++j) side[std::size_t(j) * kLanes + r] = row[SourceBytes * std::size_t(j)];
        } else {
            for (std::uint32_t j = 0; j < width; ++j) {
                std::uint32_t word;
                std::memcpy(&word, row + 4 * std::size_t(j), 4);
                std::memcpy(side + std::size_t(j) * kLanes + 4 * r, &word, 4);
            }
        }
    }
}

template <bool Grey, std::size_t SourceBytes = 4>
void HorizontalPass(const LanczosTaps& ax, const std::uint8_t* source, std::size_t strideBytes, std::uint32_t width,
                    std::uint8_t* tmp, std::uint32_t outW, std::size_t y0, std::size_t y1, std::uint8_t* side) {
    constexpr std::size_t kRows = Grey ? kLanes : kLanes / 4;
    constexpr std::size_t kBytes = Grey ? 1 : 4;
    for (std::size_t y = y0; y < y1; y += kRows) {
        const std::size_t rows = std::min(kRows, y1 - y);
        TurnBlock<Grey, SourceBytes>(source + y * strideBytes, strideBytes, width, rows, side);
        std::uint8_t* out = tmp + y * std::size_t(outW) * kBytes;
        for (std::uint32_t x = 0; x < outW; ++x) {
            const float* w = ax.Weights + std::size_t(x) * std::size_t(ax.Stride);
            const std::uint8_t* p = side + std::size_t(ax.First[x]) * kLanes;
            // The lanes stay in registers across the taps (vector types of the
            // compiler, split into what the build's instruction set holds).
            Floats acc = {};
            const int n = ax.Count[x];
            for (int k = 0; k < n; ++k) acc += w[k] * __builtin_convertvector(LoadLanes(p + std::size_t(k) * kLanes), Floats);
            Bytes lo = LoadLanes(side + std::size_t(ax.LobeFirst[x]) * kLanes), hi = lo;
            for (int j = ax.LobeFirst[x] + 1; j < ax.LobeEnd[x]; ++j) {
                const Bytes c = LoadLanes(side + std::size_t(j) * kLanes);
                lo = c < lo ? c : lo;
                hi = hi < c ? c : hi;
            }
            // RoundClamped on every lane: max, then min, then + 0.5 truncated.
            const Floats lof = __builtin_convertvector(lo, Floats), hif = __builtin_convertvector(hi, Floats);
            acc = acc < lof ? lof : acc;
            acc = hif < acc ? hif : acc;
            const Bytes rounded = __builtin_convertvector(__builtin_convertvector(acc + 0.5f, Ints), Bytes);
            std::uint8_t result[kLanes];
            std::memcpy(result, &rounded, kLanes);
            for (std::size_t r = 0; r < rows; ++r) {
                std::uint8_t* o = out + r * std::size_t(outW) * kBytes + std::size_t(x) * kBytes;
                if constexpr (Grey) {
                    o[0] = result[r];
                } else {
                    o[0] = result[4 * r];
                    o[1] = result[4 * r + 1];
                    o[2] = result[4 * r + 2];
                    o[3] = 0;
                }
            }
        }
    }
}

void HorizontalColour(const LanczosTaps& ax, const std::uint8_t* source, std::size_t strideBytes, std::uint32_t width,
                      std::uint8_t* tmp, std::uint32_t outW, std::size_t y0, std::size_t y1, std::uint8_t* side) {
    HorizontalPass<false>(ax, source, strideBytes, width, tmp, outW, y0, y1, side);
}

void HorizontalGrey(const LanczosTaps& ax, const std::uint8_t* source, std::size_t strideBytes, std::uint32_t width,
                    std::uint8_t* tmp, std::uint32_t outW, std::size_t y0, std::size_t y1, std::uint8_t* side) {
    HorizontalPass<true>(ax, source, strideBytes, width, tmp, outW, y0, y1, side);
}

void HorizontalGreyPlane(const LanczosTaps& ax, const std::uint8_t* source, std::size_t strideBytes,
                         std::uint32_t width, std::uint8_t* tmp, std::uint32_t outW, std::size_t y0, std::size_t y1,
                         std::uint8_t* side) {
    HorizontalPass<true, 1>(ax, source, strideBytes, width, tmp, outW, y0, y1, side);
}

// Whole rows are accumulated at once so the inner loops run over contiguous bytes.
// A grey result goes out with OutBytes bytes a pixel (4: B = G = R, X 0; 1: the grey byte).
template <bool Grey, std::size_t OutBytes = 4>
void VerticalPass(const LanczosTaps& ax, const std::uint8_t* tmp, std::uint32_t width, std::uint8_t* dst,
                  std::size_t dstStrideBytes, std::size_t y0, std::size_t y1, float* __restrict acc,
                  std::uint8_t* __restrict lo, std::uint8_t* __restrict hi) {
    const std::size_t rowBytes = std::size_t(width) * (Grey ? 1 : 4);
    for (std::size_t y = y0; y < y1; ++y) {
        std::fill(acc, acc + rowBytes, 0.0f);
        const float* w = ax.Weights + y * std::size_t(ax.Stride);
        for (int k = 0; k < ax.Count[y]; ++k) {
            const std::uint8_t* __restrict src = tmp + std::size_t(ax.First[y] + k) * rowBytes;
            const float wk = w[k];
            for (std::size_t j = 0; j < rowBytes; ++j) acc[j] += wk * float(src[j]);
        }
        std::fill(lo, lo + rowBytes, std::uint8_t(255));
        std::fill(hi, hi + rowBytes, std::uint8_t(0));
        for (int r = ax.LobeFirst[y]; r < ax.LobeEnd[y]; ++r) {
            const std::uint8_t* __restrict src = tmp + std::size_t(r) * rowBytes;
            for (std::size_t j = 0; j < rowBytes; ++j) {
                lo[j] = std::min(lo[j], src[j]);
                hi[j] = std::max(hi[j], src[j]);
            }
        }
        if constexpr (Grey && OutBytes == 1) {
            std::uint8_t* out = dst + y * dstStrideBytes;
            for (std::size_t j = 0; j < rowBytes; ++j) out[j] = RoundClamped(acc[j], float(lo[j]), float(hi[j]));
        } else if constexpr (Grey) {
            std::uint32_t* out = reinterpret_cast<std::uint32_t*>(dst + y * dstStrideBytes);
            for (std::size_t j = 0; j < rowBytes; ++j)
                out[j] = std::uint32_t(RoundClamped(acc[j], float(lo[j]), float(hi[j]))) * 0x010101u;
        } else {
            std::uint8_t* out = dst + y * dstStrideBytes;
            for (std::size_t j = 0; j < rowBytes; ++j) out[j] = RoundClamped(acc[j], float(lo[j]), float(hi[j]));
        }
    }
}

void VerticalColour(const LanczosTaps& ax, const std::uint8_t* tmp, std::uint32_t width, std::uint8_t* dst,
                    std::size_t dstStrideBytes, std::size_t y0, std::size_t y1, float* acc, std::uint8_t* lo,
                    std::uint8_t* hi) {
    VerticalPass<false>(ax, tmp, width, dst, dstStrideBytes, y0, y1, acc, lo, hi);
}

void VerticalGrey(const LanczosTaps& ax, const std::uint8_t* tmp, std::uint32_t width, std::uint8_t* dst,
                  std::size_t dstStrideBytes, std::size_t y0, std::size_t y1, float* acc, std::uint8_t* lo,
                  std::uint8_t* hi) {
    VerticalPass<true>(ax, tmp, width, dst, dstStrideBytes, y0, y1, acc, lo, hi);
}

void VerticalGreyPlane(const LanczosTaps& ax, const std::uint8_t* tmp, std::uint32_t width, std::uint8_t* dst,
                       std::size_t dstStrideBytes, std::size_t y0, std::size_t y1, float* acc, std::uint8_t* lo,
                       std::uint8_t* hi) {
    VerticalPass<true, 1>(ax, tmp, width, dst, dstStrideBytes, y0, y1, acc, lo, hi);
}
