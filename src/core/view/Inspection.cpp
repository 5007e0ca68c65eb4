/*
 * Helpers for the window's inspection tools: mapping a click in the navigator box to a scroll
 * position and drawing the viewport frame there, placing the magnifier's selection, writing the
 * text read-out of one held sample, and copying parts of a display picture. They are free
 * functions over the geometry structs and bitmaps passed in, with no shared state. CopyClipped
 * does the pixel copying for both CopyPart and ComposeMosaic.
 */
#include "core/view/Inspection.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/image/DataKind.h"
#include "core/view/FileUnits.h"

namespace nebulka {

namespace {

// A canvas or box side of zero or less gives no scale, so the navigator functions return empty
// results for it.
bool Degenerate(const NavigatorGeometry& g) {
    return g.CanvasWidth <= 0 || g.CanvasHeight <= 0 || g.BoxWidth <= 0 || g.BoxHeight <= 0;
}

/// max(canvas / box) in single precision, as the navigator picture is built.
float NavigatorFactor(const NavigatorGeometry& g) {
    // For example, a canvas of 4000 x 3000 in a box of 200 x 200 gives max(20, 15) = 20 canvas
    // pixels per box pixel.
    return std::max(float(g.CanvasWidth) / float(g.BoxWidth), float(g.CanvasHeight) / float(g.BoxHeight));
}

/// A float truncated to int; 0 for what an int cannot hold (the arithmetic
/// error of the scroll computation).
int TruncOrZero(float v) {
    // 2147483520 is the largest float below 2^31, and converting a float at or beyond the int
    // range to int is undefined, so such values and NaN or infinity give 0.
    if (!std::isfinite(v) || v >= 2147483520.0f || v <= -2147483520.0f) return 0;
    return int(v);
}

/// Copies `src` of `source` (clipped to it) to (dx, dy) of `output` (clipped to it).
void CopyClipped(const DisplayBitmap& source, TRect src, DisplayBitmap& output, int dx, int dy) {
    const int sw = int(source.Width()), sh = int(source.Height());
    const int ow = int(output.Width()), oh = int(output.Height());
    // Clip to the source, moving the destination along.
    if (src.Left < 0) { dx -= src.Left; src.Left = 0; }
    if (src.Top < 0) { dy -= src.Top; src.Top = 0; }
    src.Right = std::min(src.Right, sw);
    src.Bottom = std::min(src.Bottom, sh);
    // Then to the output.
    if (dx < 0) { src.Left -= dx; dx = 0; }
    if (dy < 0) { src.Top -= dy; dy = 0; }
    // The copy width is cut to what remains of the output right of dx, and the height to what
    // remains below dy.
    src.Right = std::min(src.Right, src.Left + (ow - dx));
    src.Bottom = std::min(src.Bottom, src.Top + (oh - dy));
    // A rectangle wholly outside the source or the output copies nothing.
    if (src.Empty()) return;
    // Pixels are 4 bytes (B, G, R, X); rows are indexed by the pixel widths sw and ow.
    const std::size_t bytes = std::size_t(src.Width()) * 4;
    for (int y = src.Top; y < src.Bottom; ++y)
        std::memcpy(output.Pixels() + std::size_t(dy + y - src.Top) * std::size_t(ow) + std::size_t(dx),
                    source.Pixels() + std::size_t(y) * std::size_t(sw) + std::size_t(src.Left), bytes);
}

// ---- read-out texts

template <class T>
T Load(const std::uint8_t* p) {
    // memcpy reads samples from any byte offset, since the sample buffer gives no alignment for
    // the kind.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::string Integer(std::int64_t v) { return std::to_string(v); }
std::string Unsigned(std::uint64_t v) { return std::to_string(v); }

/// Fixed-point notation with `decimals` decimals and a point, whatever the locale.
std::string Fixed(double v, int decimals) {
    // A 400-byte buffer fits fixed notation of the largest doubles (about 309 integer digits) plus
    // the decimals; to_chars fails only if it does not.
    if (std::isnan(v)) return "NaN";
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return "???";
    return std::string(buffer, r.ptr);
}

std::string Colour(const std::string& r, const std::string& g, const std::string& b) {
    // Each channel gets its own line of the read-out, the lines after the first starting with a
    // space.
    return "R = " + r + "\n G = " + g + "\n B = " + b;
}

template <class T, class F>
std::string ColourOf(const std::uint8_t* p, F format) {
    return Colour(format(Load<T>(p)), format(Load<T>(p + sizeof(T))), format(Load<T>(p + 2 * sizeof(T))));
}

// One held sample as a number (the stored bits of every kind as held).
double HeldSample(TDataKind kind, const std::uint8_t* p) {
    // The stored bits are read as held, with no offset taken off the shifted kinds; kinds not
    // listed give NaN, which the read-out shows as "NaN".
    switch (kind) {
        case dkU8FitsShifted: case dkU8: case dkU8Rgb: case dkRawPreview8: return *p;
        case dkU16Shifted: case dkU16: case dkU16RgbShifted: case dkRawRgb16: case dkU16Rgb:
            return Load<std::uint16_t>(p);
        case dkU32Shifted: case dkU32: case dkU32RgbShifted: return Load<std::uint32_t>(p);
        case dkF32: case dkF32Rgb: return Load<float>(p);
        case dkI64: return double(Load<std::int64_t>(p));
        case dkF64: return Load<double>(p);
        default: return std::numeric_limits<double>::quiet_NaN();
    }
}

// The read-out in the file's own units (PhysicalValue of every channel).
std::string FileUnitsReadout(const LoadedImage& image, const std::uint8_t* p, int bytesPerPixel) {
    const TDataKind kind = image.DataKind;
    const auto value = [&](int channel, int sampleBytes) {
        const double held = HeldSample(kind, p + channel * sampleBytes);
        return std::isnan(held) ? std::string("NaN") : FileValueText(PhysicalValue(kind, held, image.Physical));
    };
    if (!IsColourKind(kind)) return value(0, bytesPerPixel);
    // The three channels of a colour pixel are the same size, so with 6 bytes a pixel each channel
    // starts 2 bytes after the one before.
    const int b = bytesPerPixel / 3;
    return Colour(value(0, b), value(1, b), value(2, b));
}

}  // namespace

// ---- navigator

TPoint NavigatorScrollFor(const NavigatorGeometry& g, int x, int y) {
    // Example: canvas 4000 x 3000, box 200 x 200, viewport 1000 x 800, click (100, 100): s = 20,
    // thumbnail 200 x 150 at (0, 25), viewport 50 x 40 in it, dx = 75 and dy = 55, so the scroll
    // is (1500, 1100).
    if (Degenerate(g)) return {};
    const float s = NavigatorFactor(g);
    if (!(s > 0.0f) || !std::isfinite(s)) return {};
    const int tw = TruncOrZero(float(g.CanvasWidth) / s), th = TruncOrZero(float(g.CanvasHeight) / s);
    const int left = g.BoxWidth / 2 - tw / 2, top = g.BoxHeight / 2 - th / 2;
    // A click beside the thumbnail counts as one on its nearest edge.
    x = std::clamp(x, left, left + tw);
    y = std::clamp(y, top, top + th);
    const int vw = std::min(TruncOrZero(float(g.ViewportWidth) / s), tw);
    const int vh = std::min(TruncOrZero(float(g.ViewportHeight) / s), th);
    const int dx = x - left - vw / 2, dy = y - top - vh / 2;
    // Centring the viewport near the top or left gives a negative offset, which becomes a scroll
    // of 0.
    return {dx > 0 ? TruncOrZero(float(dx) * s) : 0, dy > 0 ? TruncOrZero(float(dy) * s) : 0};
}

TRect NavigatorFrame(const NavigatorGeometry& g, int thumbWidth, int thumbHeight, int scrollX, int scrollY) {
    if (Degenerate(g) || thumbWidth <= 0 || thumbHeight <= 0) return {};
    const float w = NavigatorFactor(g);
    if (!(w > 0.0f) || !std::isfinite(w)) return {};
    const int cx = g.BoxWidth / 2, cy = g.BoxHeight / 2;
    // The frame is no larger than the thumbnail rounded down to even sides. With the example of
    // NavigatorScrollFor (thumbnail 200 x 150, scroll 1500, 1100) the frame is (75, 80, 125, 120).
    const int fw = std::min(TruncOrZero(float(g.ViewportWidth) / w), 2 * (thumbWidth / 2));
    const int fh = std::min(TruncOrZero(float(g.ViewportHeight) / w), 2 * (thumbHeight / 2));
    const int fl = TruncOrZero(float(cx - thumbWidth / 2) + float(scrollX) / w);
    const int ft = TruncOrZero(float(cy - thumbHeight / 2) + float(scrollY) / w);
    return {fl, ft, fl + fw, ft + fh};
}

// ---- magnifier

MagnifierRects MoveMagnifier(const MagnifierGeometry& g, int x, int y, const MagnifierRects& previous) {
    double z = g.ViewScale;
    // An unusable scale or box leaves the magnifier where it was.
    if (!(z > 0.0) || !std::isfinite(z) || g.BoxWidth <= 0 || g.BoxHeight <= 0) return previous;
    const int hw = g.BoxWidth / 2, hh = g.BoxHeight / 2;
    // The view shows the superpixel picture at half the size of the display picture.
    const double part = g.Superpixel ? 0.25 : 0.5;
    // nearbyint in the default rounding mode: halves go to the even neighbour.
    const int l = int(std::nearbyint(hw * part * z)), m = int(std::nearbyint(hh * part * z));
    MagnifierRects r;
    TRect& sel = r.Selection;
    sel = {x - l, y - m, x + l, y + m};
    // iw and ih come from the scale before it is halved, so the selection is clamped to the
    // picture as the view shows it.
    const int iw = int(g.ShownWidth * z), ih = int(g.ShownHeight * z);
    if (g.Superpixel) z *= 0.5;
    // At an edge the selection is moved inside and keeps its size; e.g. with l = 50 a click at x =
    // 30 gives the selection from 0 to 100.
    if (sel.Left < 0) {
        sel.Left = 0;
        sel.Right = 2 * l;
    }
    if (sel.Top < 0) {
        sel.Top = 0;
        sel.Bottom = 2 * m;
    }
    if (sel.Right > iw) {
        sel.Right = iw;
        sel.Left = std::max(0, iw - 2 * l);
    }
    if (sel.Bottom > ih) {
        sel.Bottom = ih;
        sel.Top = std::max(0, ih - 2 * m);
    }
    TRect& mag = r.Magnifier;
    // The magnifier rectangle is in picture pixels, offset by 1, and half the box on each side, as
    // the box shows it at twice the size. With the halved scale of the superpixel picture, the
    // selection's view coordinates become those of the full display picture.
    mag.Left = int(sel.Left / z) + 1;
    mag.Top = int(sel.Top / z) + 1;
    mag.Right = int(mag.Left + g.BoxWidth * 0.5) - 1;
    mag.Bottom = int(mag.Top + g.BoxHeight * 0.5) - 1;
    return r;
}

void MagnifierImagePoint(const TRect& magnifier, int x, int y, float& imageX, float& imageY) {
    // The inverse of the magnifier's placement: box pixel 11 with Left 40 is image x 45.
    imageX = float((x - 1) * 0.5 + magnifier.Left);
    imageY = float((y - 1) * 0.5 + magnifier.Top);
}

bool SampleReadout(const LoadedImage& image, std::int64_t column, std::int64_t row, std::string& text,
                   bool fileUnits) {
    text.clear();
    // No samples, or a point outside the image, gives false and an empty text.
    if (image.PixelCount == 0 || image.Samples.Empty()) return false;
    if (column < 0 || row < 0 || column >= std::int64_t(image.ImageWidth) || row >= std::int64_t(image.ImageHeight))
        return false;
    const int bpp = BytesPerPixel(image.DataKind);
    if (bpp == 0) {
        text = "???";
        return true;
    }
    const std::size_t i = std::size_t(row) * image.ImageWidth + std::size_t(column);
    // Returns false when the buffer is shorter than the pixel's end, rather than reading past it.
    if ((i + 1) * std::size_t(bpp) > image.Samples.Size()) return false;
    const std::uint8_t* p = image.Samples.Data() + i * std::size_t(bpp);
    if (fileUnits) {
        text = FileUnitsReadout(image, p, bpp);
        return true;
    }
    // 16-bit samples are kept with 32768 added; FITS data with BZERO 0 is signed.
    const auto signed16 = [](std::uint16_t v) { return Integer(std::int64_t(v) - 32768); };
    switch (image.DataKind) {
        case dkU8FitsShifted: case dkU8: text = Unsigned(*p); break;
        case dkU8Rgb: case dkRawPreview8: text = ColourOf<std::uint8_t>(p, Unsigned); break;
        case dkU16Shifted: text = Unsigned(Load<std::uint16_t>(p)); break;
        case dkU16: text = signed16(Load<std::uint16_t>(p)); break;
        case dkU16RgbShifted: case dkRawRgb16: text = ColourOf<std::uint16_t>(p, Unsigned); break;
        case dkU16Rgb: text = ColourOf<std::uint16_t>(p, signed16); break;
        case dkU32Shifted: text = Unsigned(Load<std::uint32_t>(p)); break;
        // The 32-bit kind is read as signed, the shifted one as unsigned.
        case dkU32: text = Integer(Load<std::int32_t>(p)); break;
        case dkU32RgbShifted: text = ColourOf<std::uint32_t>(p, Unsigned); break;
        // Ten decimals for a single float sample, six for each channel of a colour one.
        case dkF32: text = Fixed(Load<float>(p), 10); break;
        case dkF32Rgb: text = ColourOf<float>(p, [](float v) { return Fixed(v, 6); }); break;
        case dkI64: text = Integer(Load<std::int64_t>(p)); break;
        case dkF64: text = Fixed(Load<double>(p), 10); break;
        default: text = "???"; break;
    }
    return true;
}

bool CopyPart(const DisplayBitmap& source, const TRect& rect, DisplayBitmap& output) {
    // The output takes the rectangle's size; an empty rectangle or a failed resize gives false.
    if (rect.Empty() || !output.Resize(std::uint32_t(rect.Width()), std::uint32_t(rect.Height()))) return false;
    // Zeroed first, so a rectangle reaching past the source has black where there is no source.
    std::fill_n(output.Pixels(), std::size_t(output.Width()) * output.Height(), 0u);
    CopyClipped(source, rect, output, 0, 0);
    output.SetGrey(source.Grey());
    return true;
}

// ---- mosaic

std::array<MosaicTile, 5> MosaicTiles(int W, int H, int BW, int BH) {
    // Each tile is a third of the output's sides and is filled 1:1 from the same place (corner or
    // centre) of the source.
    const int tw = W / 3, th = H / 3;
    // The four corners and the centre of a w x h area, tiles of tw x th.
    const auto cornersAndCentre = [tw, th](int w, int h) -> std::array<TRect, 5> {
        return {{{0, 0, tw, th},
                 {w - tw, 0, w, th},
                 {w / 2 - tw / 2, h / 2 - th / 2, w / 2 + tw / 2, h / 2 + th / 2},
                 {0, h - th, tw, h},
                 {w - tw, h - th, w, h}}};
    };
    const std::array<TRect, 5> destinations = cornersAndCentre(W, H), sources = cornersAndCentre(BW, BH);
    std::array<MosaicTile, 5> tiles{};
    for (int k = 0; k < 5; ++k) {
        const TRect& s = sources[std::size_t(k)];
        const TRect clipped{std::max(s.Left, 0), std::max(s.Top, 0), std::min(s.Right, BW), std::min(s.Bottom, BH)};
        // A tile with nothing in the source stays all zero, and ComposeMosaic skips it.
        if (clipped.Empty()) continue;
        const TRect& d = destinations[std::size_t(k)];
        // A cut source moves the tile along. E.g. W = 300 and BW = 60: the top-right source is
        // (-40, 0, 60, 100), cut to (0, 0, 60, 100), and placed at 240 to 300.
        const int left = d.Left + (clipped.Left - s.Left), top = d.Top + (clipped.Top - s.Top);
        tiles[std::size_t(k)] = {{left, top, left + clipped.Width(), top + clipped.Height()}, clipped};
    }
    return tiles;
}

bool ComposeMosaic(const DisplayBitmap& display, int boxWidth, int boxHeight, DisplayBitmap& output) {
    if (boxWidth <= 0 || boxHeight <= 0 || !output.Resize(std::uint32_t(boxWidth), std::uint32_t(boxHeight)))
        return false;
    // The parts of the box that no tile covers stay black.
    std::fill_n(output.Pixels(), std::size_t(boxWidth) * std::size_t(boxHeight), 0u);
    for (const MosaicTile& t : MosaicTiles(boxWidth, boxHeight, int(display.Width()), int(display.Height())))
        if (!t.Source.Empty()) CopyClipped(display, t.Source, output, t.Destination.Left, t.Destination.Top);
    output.SetGrey(display.Grey());
    return true;
}

}  // namespace nebulka
