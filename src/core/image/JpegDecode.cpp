/*
 * Decodes an in-memory JPEG to packed 8-bit RGB with TurboJPEG. The header is read first so that
 * the size can be checked before any pixel memory is taken. Then the buffer is allocated and
 * filled; on any failure it is freed.
 */
#include "core/image/JpegDecode.h"

#include <turbojpeg.h>

#include "core/image/ImageModel.h"

namespace nebulka {

TDecodedJpeg DecodeJpeg(const std::uint8_t* data, std::size_t size) {
    TDecodedJpeg out;
    // Null, very short or oversized input returns at once with the default leCorrupted.
    if (!data || size < 4 || size > 0xFFFFFFFFu) return out;
    tjhandle tj = tjInitDecompress();
    if (!tj) {
        out.ErrorCode = leNoMemory;
        return out;
    }
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    // For example, a 10000-byte file may claim at most 10000 × 1024 + 65536 = 10,305,536 pixels. A
    // larger claim stays leCorrupted with nothing allocated.
    if (tjDecompressHeader3(tj, data, static_cast<unsigned long>(size), &width, &height, &subsampling, &colourspace) == 0 &&
        width > 0 && height > 0 && std::uint64_t(width) * std::uint64_t(height) <= MaxJpegPixels(size)) {
        // Three bytes per pixel with a row pitch of width × 3, so rows are packed with no gap.
        const std::size_t bytes = std::size_t(width) * std::size_t(height) * 3;
        if (!out.Rgb.Allocate(bytes)) {
            out.ErrorCode = leNoMemory;
        } else if (tjDecompress2(tj, data, static_cast<unsigned long>(size), out.Rgb.Data(), width, width * 3, height,
                                 TJPF_RGB, TJFLAG_LIMITSCANS | TJFLAG_STOPONWARNING) == 0) {
            // A warning (data cut short or damaged) counts as an error: the
            // caller has better than a picture partly made up.
            out.ErrorCode = leNone;
            out.Width = static_cast<std::uint32_t>(width);
            out.Height = static_cast<std::uint32_t>(height);
        }
    }
    // This covers a failed header, a failed allocation and a failed decode, so the buffer is kept
    // only on leNone.
    if (out.ErrorCode != leNone) out.Rgb.Free();
    tjDestroy(tj);
    return out;
}

}  // namespace nebulka
