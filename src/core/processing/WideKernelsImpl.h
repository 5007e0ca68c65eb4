// The loops behind WideKernels.h. Each WideKernels*.cpp includes this file
// once, inside an unnamed namespace, and is compiled for its instruction set:
// nothing here may call a function that could be emitted out of line and
// shared between the builds (no standard-library algorithms), so that a
// baseline build never ends up running an instruction of another build.
//
// The loops are written for the compiler's vectoriser: a block of samples is
// first turned into display bytes (or table codes) and source bins by
// branch-free code, then counted into separate sub-histograms (bytes and bins
// taken eight or four at a time from 64-bit words), so that runs of equal
// values do not wait on one counter.
//
// Compiled with -fno-trapping-math -ffinite-math-only -fno-signed-zeros
// -ffp-contract=off: NaN and infinite samples are recognised by their bits
// before any arithmetic and replaced by 0.

constexpr std::size_t kKernelBlock = 1024;

inline bool IsBlankBits(std::uint32_t bits) { return (bits & 0x7F800000u) == 0x7F800000u; }

template <bool Display, bool Source, bool Table>
std::uint64_t FloatMonoBlocks(const float* samples, std::size_t n, std::uint32_t* out, const FloatMonoMapping& m,
                              KernelCounts& counts) {
    alignas(64) std::uint8_t bytes[kKernelBlock];
    alignas(64) std::uint16_t bins[kKernelBlock];
    alignas(64) std::uint32_t codes[kKernelBlock];
    const float lower = m.Lower, upper = m.Upper, scale16 = m.Scale16;
    const std::uint32_t invert = m.InvertMask;
    const std::uint8_t* table = m.Table;
    std::uint32_t* __restrict display = counts.Display;
    std::uint32_t* __restrict source = counts.Source;
    std::uint64_t blanks = 0;
    for (std::size_t at = 0; at < n; at += kKernelBlock) {
        const std::size_t count = n - at < kKernelBlock ? n - at : kKernelBlock;
        const float* __restrict s = samples + at;
        std::uint32_t* __restrict o = Display ? out + at : nullptr;
        std::uint32_t blockBlanks = 0;
        for (std::size_t j = 0; j < count; ++j) {
            std::uint32_t bits;
            std::memcpy(&bits, s + j, 4);
            const bool blank = IsBlankBits(bits);
            blockBlanks += blank ? 1u : 0u;
            const float v = blank ? 0.0f : s[j];
            if constexpr (Display) {
                // Trunc(x) >> 16 equals Trunc(x / 65536) for x >= 0, and the
                // division is exact in single precision, also folded into the scale.
                float t = (v - lower) * scale16;
                t = t > 0.0f ? t : 0.0f;
                t = t < 65535.0f ? t : 65535.0f;
                const std::uint32_t word = std::uint32_t(std::int32_t(t));
                if constexpr (Table) {
                    std::uint32_t code = v <= lower ? kWideBlackCode : word;
                    code = v >= upper ? kWideWhiteCode : code;
                    codes[j] = blank ? kWideBlankCode : code;
                } else {
                    std::uint32_t b = word >> 8;
                    b = v <= lower ? 0u : b;
                    b = v >= upper ? 255u : b;
                    b ^= invert;
                    b = blank ? 0u : b;
                    bytes[j] = std::uint8_t(b);
                    o[j] = b | (b << 8) | (b << 16);
                }
            }
            if constexpr (Source) {
                // Below 0 -> bin 0; from 2^32 on -> 65535 (4294967040 is the
                // largest float below 2^32).
                float f = v > 0.0f ? v : 0.0f;
                f = f < 4294967040.0f ? f : 4294967040.0f;
                bins[j] = std::uint16_t(std::int32_t(f * (1.0f / 65536.0f)));
            }
        }
        if constexpr (Display && Table) {
            // Looked up, written and counted in one go (eight sub-histograms).
            std::size_t j = 0;
            for (; j + 8 <= count; j += 8) {
                for (std::size_t k = 0; k < 8; ++k) {
                    const std::uint32_t b = table[codes[j + k]];
                    o[j + k] = b | (b << 8) | (b << 16);
                    ++display[k * 256 + b];
                }
            }
            for (; j < count; ++j) {
                const std::uint32_t b = table[codes[j]];
                o[j] = b | (b << 8) | (b << 16);
                ++display[b];
            }
        } else if constexpr (Display) {
            std::size_t j = 0;
            for (; j + 8 <= count; j += 8) {
                std::uint64_t w;
                std::memcpy(&w, bytes + j, 8);
                ++display[0 * 256 + (w & 255)];
                ++display[1 * 256 + ((w >> 8) & 255)];
                ++display[2 * 256 + ((w >> 16) & 255)];
                ++display[3 * 256 + ((w >> 24) & 255)];
                ++display[4 * 256 + ((w >> 32) & 255)];
                ++display[5 * 256 + ((w >> 40) & 255)];
                ++display[6 * 256 + ((w >> 48) & 255)];
                ++display[7 * 256 + (w >> 56)];
            }
            for (; j < count; ++j) ++display[bytes[j]];
        }
        if constexpr (Source) {
            std::size_t j = 0;
            for (; j + 4 <= count; j += 4) {
                std::uint64_t w;
                std::memcpy(&w, bins + j, 8);
                ++source[w & 65535];
                ++source[65536 + ((w >> 16) & 65535)];
                ++source[(w >> 32) & 65535];
                ++source[65536 + (w >> 48)];
            }
            for (; j < count; ++j) ++source[bins[j]];
        }
        blanks += blockBlanks;
    }
    return blanks;
}

std::uint64_t FloatMonoDisplay(const float* s, std::size_t n, std::uint32_t* out, const FloatMonoMapping& m,
                               KernelCounts& counts) {
    return m.Table ? FloatMonoBlocks<true, false, true>(s, n, out, m, counts)
                   : FloatMonoBlocks<true, false, false>(s, n, out, m, counts);
}

std::uint64_t FloatMonoDisplayAndSource(const float* s, std::size_t n, std::uint32_t* out, const FloatMonoMapping& m,
                                        KernelCounts& counts) {
    return m.Table ? FloatMonoBlocks<true, true, true>(s, n, out, m, counts)
                   : FloatMonoBlocks<true, true, false>(s, n, out, m, counts);
}

std::uint64_t FloatMonoSource(const float* s, std::size_t n, std::uint32_t* out, const FloatMonoMapping& m,
                              KernelCounts& counts) {
    return FloatMonoBlocks<false, true, false>(s, n, out, m, counts);
}
