#include "processing/Resamplers.h"

namespace nebulka {

void TVlaknoPrepoctuPreskakovanim::Work() {
    const std::size_t n = Step ? Step : 1;
    for (std::int32_t r = 0; r < Rows; ++r) {
        const std::uint8_t* src = SourcePosition;
        std::uint8_t* out = OutputPosition;
        for (Column = 0; Column < OutputWidth; ++Column) {
            const std::uint8_t* s = src + 4 * n * std::size_t(Column);
            out[0] = s[0];
            out[1] = s[1];
            out[2] = s[2];
            out += 4;
        }
        OutputPosition = out;
        SourcePosition += 4 * n * std::size_t(SourceWidth);
    }
}

void TVlaknoPrepoctuPrumerovanim::Work() {
    const std::size_t n = Step ? Step : 1;
    const std::size_t stride = 4 * std::size_t(SourceWidth);
    const std::uint64_t area = n * n;
    for (std::int32_t r = 0; r < Rows; ++r) {
        std::uint8_t* out = OutputPosition;
        for (std::int32_t x = 0; x < OutputWidth; ++x) {
            std::uint64_t b = 0, g = 0, red = 0;
            const std::uint8_t* block = SourcePosition + 4 * n * std::size_t(x);
            for (std::size_t dy = 0; dy < n; ++dy) {
                const std::uint8_t* p = block + dy * stride;
                for (std::size_t dx = 0; dx < n; ++dx, p += 4) {
                    b += p[0];
                    g += p[1];
                    red += p[2];
                }
            }
            out[0] = std::uint8_t(b / area);
            out[1] = std::uint8_t(g / area);
            out[2] = std::uint8_t(red / area);
            out += 4;
        }
        OutputPosition = out;
        SourcePosition += n * stride;
    }
}

namespace {
template <class Pool>
void Dispatch(Pool& pool, std::uint8_t* output, const std::uint8_t* source, int outputRows, int outputWidth, int step,
              int sourceWidth) {
    const int count = pool.Count();
    const int part = outputRows / count;
    if (step < 1) step = 1;
    for (int i = 0; i < count; ++i) {
        auto& w = pool[i];
        w.OutputPosition = output + 4 * std::size_t(outputWidth) * std::size_t(part) * std::size_t(i);
        w.SourcePosition = source + 4 * std::size_t(part) * std::size_t(step) * std::size_t(sourceWidth) * std::size_t(i);
        w.Rows = (i == count - 1) ? outputRows - part * (count - 1) : part;
        w.OutputWidth = outputWidth;
        w.Step = static_cast<std::uint8_t>(step);
        w.SourceWidth = sourceWidth;
    }
    pool.Run();
}
}  // namespace

void ResampleSkipping(SkippingPool& pool, std::uint8_t* output, const std::uint8_t* source, int outputRows,
                      int outputWidth, int step, int sourceWidth) {
    Dispatch(pool, output, source, outputRows, outputWidth, step, sourceWidth);
}

void ResampleAveraging(AveragingPool& pool, std::uint8_t* output, const std::uint8_t* source, int outputRows,
                       int outputWidth, int step, int sourceWidth) {
    Dispatch(pool, output, source, outputRows, outputWidth, step, sourceWidth);
}

}  // namespace nebulka
