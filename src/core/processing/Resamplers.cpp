/*
 * Shrinks a picture of 4-byte pixels by an integer step n, either by keeping one pixel of each n x
 * n block or by averaging the block, and splits the output rows among a worker pool.
 * ResampleSkipping and ResampleAveraging fill each worker's fields through Dispatch and then run
 * the pool. Each worker's Work walks its own band of rows, moving SourcePosition and
 * OutputPosition forward as it goes. The averaging worker and the two public row functions share
 * AverageRow, which first sums columns, then sums blocks, then divides through BlockDivisor. No
 * path writes the fourth byte of an output pixel.
 */
#include "core/processing/Resamplers.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace nebulka {

void TVlaknoPrepoctuPreskakovanim::Work() {
    // A step of 0 is treated as 1, so the advance per column and per row is never zero.
    const std::size_t n = Step ? Step : 1;
    for (std::int32_t r = 0; r < Rows; ++r) {
        const std::uint8_t* src = SourcePosition;
        std::uint8_t* out = OutputPosition;
        for (Column = 0; Column < OutputWidth; ++Column) {
            // Output pixel Column is source pixel n * Column of the row: with n = 3, output pixels
            // 0, 1 and 2 read source pixels 0, 3 and 6. Only B, G and R are copied.
            const std::uint8_t* s = src + 4 * n * std::size_t(Column);
            out[0] = s[0];
            out[1] = s[1];
            out[2] = s[2];
            out += 4;
        }
        OutputPosition = out;
        // The next output row comes from n source rows further down, so the rows in between are
        // skipped.
        SourcePosition += 4 * n * std::size_t(SourceWidth);
    }
}

namespace {

// One output row in two sweeps: first the n source rows are added up per byte
// column into `columns` (contiguous loops the compiler vectorises; 16 bits
// hold n * 255 <= 65025), then n neighbouring column sums make a block sum,
// which goes through the block divisor. A grey row is written with OutBytes
// bytes a pixel: 4 (B, G, R, the fourth left alone) or 1 (the grey byte).
template <bool GreyOnly, std::size_t OutBytes = 4>
void AverageRow(const std::uint8_t* source, std::size_t stride, std::size_t n, std::int32_t outputWidth,
                const BlockDivisor& divide, std::uint16_t* __restrict columns, std::uint8_t* out) {
    const std::size_t pixels = n * std::size_t(outputWidth);
    if constexpr (GreyOnly) {
        // The B byte of each pixel, read as the low byte of its 32-bit word.
        auto blue = [](const std::uint8_t* p) {
            std::uint32_t word;
            std::memcpy(&word, p, 4);
            return std::uint16_t(word & 0xFFu);
        };
        // The first source row starts one column sum per source pixel: with n = 2 and outputWidth
        // 3, that is six sums, which the later rows add to.
        for (std::size_t i = 0; i < pixels; ++i) columns[i] = blue(source + 4 * i);
        for (std::size_t dy = 1; dy < n; ++dy) {
            const std::uint8_t* row = source + dy * stride;
            for (std::size_t i = 0; i < pixels; ++i) columns[i] = std::uint16_t(columns[i] + blue(row + 4 * i));
        }
        // Each output pixel adds its n neighbouring column sums. For n = 2, a block of four 200s
        // sums to 800 and divides by 4 to 200. The value goes to B, G and R, or to the single
        // output byte when OutBytes is 1.
        for (std::int32_t x = 0; x < outputWidth; ++x) {
            const std::uint16_t* c = columns + n * std::size_t(x);
            std::uint32_t sum = 0;
            for (std::size_t dx = 0; dx < n; ++dx) sum += c[dx];
            const std::uint8_t v = std::uint8_t(divide(sum));
            out[0] = v;
            if constexpr (OutBytes == 4) {
                out[1] = v;
                out[2] = v;
            }
            out += OutBytes;
        }
    } else {
        const std::size_t bytes = 4 * pixels;
        // Colour rows sum every byte, the fourth included, so columns needs 4 * n * outputWidth
        // values; the sums of the fourth bytes are never read.
        for (std::size_t j = 0; j < bytes; ++j) columns[j] = source[j];
        for (std::size_t dy = 1; dy < n; ++dy) {
            const std::uint8_t* row = source + dy * stride;
            for (std::size_t j = 0; j < bytes; ++j) columns[j] = std::uint16_t(columns[j] + row[j]);
        }
        for (std::int32_t x = 0; x < outputWidth; ++x) {
            // The column sums of block pixel dx sit at 4 * dx plus the channel index.
            const std::uint16_t* c = columns + 4 * n * std::size_t(x);
            std::uint32_t b = 0, g = 0, red = 0;
            for (std::size_t dx = 0; dx < n; ++dx) {
                b += c[4 * dx];
                g += c[4 * dx + 1];
                red += c[4 * dx + 2];
            }
            out[0] = std::uint8_t(divide(b));
            out[1] = std::uint8_t(divide(g));
            out[2] = std::uint8_t(divide(red));
            out += 4;
        }
    }
}

}  // namespace

void AverageBlockRow(const std::uint8_t* source, std::size_t strideBytes, int n, int outputWidth, bool grey,
                     std::uint16_t* columns, std::uint8_t* out) {
    // A non-positive n is treated as 1; the divisor then has area 1 and returns each sum
    // unchanged.
    const std::size_t step = n > 0 ? std::size_t(n) : 1;
    const BlockDivisor divide(std::uint32_t(step * step));
    if (grey) AverageRow<true>(source, strideBytes, step, outputWidth, divide, columns, out);
    else AverageRow<false>(source, strideBytes, step, outputWidth, divide, columns, out);
}

void AverageGreyBlockRow(const std::uint8_t* source, std::size_t strideBytes, int n, int outputWidth,
                         std::uint16_t* columns, std::uint8_t* out) {
    const std::size_t step = n > 0 ? std::size_t(n) : 1;
    if (step == 1) {  // blocks of one pixel: its grey byte as it is
        // Only the B byte of each 4-byte source pixel is read. A negative outputWidth writes
        // nothing.
        for (std::size_t x = 0; x < std::size_t(outputWidth > 0 ? outputWidth : 0); ++x) out[x] = source[4 * x];
        return;
    }
    const BlockDivisor divide(std::uint32_t(step * step));
    AverageRow<true, 1>(source, strideBytes, step, outputWidth, divide, columns, out);
}

void TVlaknoPrepoctuPrumerovanim::Work() {
    const int n = Step ? Step : 1;
    const std::size_t stride = 4 * std::size_t(SourceWidth);
    // Checked before the scratch vector is sized, so an empty band allocates nothing.
    if (Rows <= 0 || OutputWidth <= 0) return;
    // One scratch buffer serves every row of the band.
    std::vector<std::uint16_t> columns(AveragingColumns(n, OutputWidth));
    for (std::int32_t r = 0; r < Rows; ++r) {
        AverageBlockRow(SourcePosition, stride, n, OutputWidth, Grey != 0, columns.data(), OutputPosition);
        // Output rows are 4 * OutputWidth bytes with no padding, while the source moves n full
        // rows of SourceWidth pixels.
        OutputPosition += 4 * std::size_t(OutputWidth);
        SourcePosition += std::size_t(n) * stride;
    }
}

namespace {
template <class Pool>
void Dispatch(Pool& pool, std::uint8_t* output, const std::uint8_t* source, int outputRows, int outputWidth, int step,
              int sourceWidth, bool grey) {
    const int count = pool.Count();
    // Rows are split evenly, and the remainder goes to the last worker: 10 rows over 4 workers
    // give 2, 2, 2 and 4.
    const int part = outputRows / count;
    if (step < 1) step = 1;
    for (int i = 0; i < count; ++i) {
        auto& w = pool[i];
        w.OutputPosition = output + 4 * std::size_t(outputWidth) * std::size_t(part) * std::size_t(i);
        // Each band starts part output rows down, which is part * step source rows down.
        w.SourcePosition = source + 4 * std::size_t(part) * std::size_t(step) * std::size_t(sourceWidth) * std::size_t(i);
        w.Rows = (i == count - 1) ? outputRows - part * (count - 1) : part;
        w.OutputWidth = outputWidth;
        w.Step = static_cast<std::uint8_t>(step);
        w.SourceWidth = sourceWidth;
        w.Grey = grey ? 1 : 0;
    }
    // Run is called only after the fields of every worker have been set.
    pool.Run();
}
}  // namespace

void ResampleSkipping(SkippingPool& pool, std::uint8_t* output, const std::uint8_t* source, int outputRows,
                      int outputWidth, int step, int sourceWidth) {
    Dispatch(pool, output, source, outputRows, outputWidth, step, sourceWidth, false);
}

void ResampleAveraging(AveragingPool& pool, std::uint8_t* output, const std::uint8_t* source, int outputRows,
                       int outputWidth, int step, int sourceWidth, bool grey) {
    Dispatch(pool, output, source, outputRows, outputWidth, step, sourceWidth, grey);
}

}  // namespace nebulka
