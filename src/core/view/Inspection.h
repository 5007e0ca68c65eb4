#pragma once
// The geometry of the inspection aids around the main view: the navigator
// (thumbnail with a frame, press to scroll), the magnifier (a part of the
// display picture twice enlarged, with the value under the pointer) and the
// corner-and-centre mosaic. All sizes and positions are in pixels; a
// rectangle's right and bottom edges lie just outside it.
#include <array>
#include <cstdint>
#include <string>

#include "core/image/ImageModel.h"
#include "core/processing/DisplayBitmap.h"

namespace nebulka {

/// A rectangle (left, top, right, bottom); right and bottom are exclusive.
struct TRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    std::int32_t Width() const { return Right - Left; }
    std::int32_t Height() const { return Bottom - Top; }
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TRect&) const = default;
};

struct TPoint {
    std::int32_t X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};

// ---- navigator ----------------------------------------------------------------------

/// What the navigator's arithmetic depends on.
struct NavigatorGeometry {
    int CanvasWidth = 0, CanvasHeight = 0;      ///< the picture as laid out in the main view (pbVystup)
    int BoxWidth = 0, BoxHeight = 0;            ///< client area of the navigator (pbNavigace)
    int ViewportWidth = 0, ViewportHeight = 0;  ///< client area of the scroll box
};

/// ScrollToNavigatorPoint: the scroll position of the main view that puts
/// navigator point (x, y) in the middle of the visible part. A point beside
/// the thumbnail counts as on its nearest edge; a position that would start
/// left of or above the image is 0, as is any position of a degenerate
/// geometry (a size of 0). The scroll box limits the far end itself.
TPoint NavigatorScrollFor(const NavigatorGeometry& g, int x, int y);

/// The red frame of the navigator: the part of the canvas the scroll box
/// shows at scroll position (scrollX, scrollY), on the thumbnail of
/// thumbWidth x thumbHeight centred in the box. Empty for a degenerate geometry.
TRect NavigatorFrame(const NavigatorGeometry& g, int thumbWidth, int thumbHeight, int scrollX, int scrollY);

// ---- magnifier ------------------------------------------------------------------------

/// What the magnifier's rectangles depend on.
struct MagnifierGeometry {
    int BoxWidth = 0, BoxHeight = 0;  ///< the magnifier box (pbSachovnice)
    /// View pixels per pixel of the shown picture: ZoomPercent / 100, or the
    /// exact factor the view fitted the picture with when scaled to the window.
    double ViewScale = 1.0;
    /// The view shows the half-size superpixel picture.
    bool Superpixel = false;
    int ShownWidth = 0, ShownHeight = 0;  ///< the picture the view shows (superpixel or display)
};

/// MoveMagnifier's result: the frame drawn on the view and the part of the
/// display picture the box shows.
struct MagnifierRects {
    TRect Selection{0, 0, 100, 100};  ///< SelectionRect, in view (pbVystup) pixels
    TRect Magnifier{0, 0, 100, 100};  ///< MagnifierRect, in display-picture pixels (also in superpixel view)
};

/// MoveMagnifier for view point (x, y): a frame of the box's half size in
/// display pixels, at the view's scale, centred on the point and kept inside
/// the picture on the view, and the display pixels it covers. The box shows
/// BoxWidth / 2 - 1 by BoxHeight / 2 - 1 display pixels twice enlarged.
/// The rectangles of `previous` come back unchanged when the scale is 0.
MagnifierRects MoveMagnifier(const MagnifierGeometry& g, int x, int y, const MagnifierRects& previous = {});

/// The fractional display-picture position under point (x, y) of the
/// magnifier box: the picture is drawn into the box from (1, 1), two box
/// pixels per display pixel.
void MagnifierImagePoint(const TRect& magnifier, int x, int y, float& imageX, float& imageY);

/// The value read-out of pixel (column, row) of the loaded samples, by data
/// kind: integers in decimal, floating-point samples in fixed-point notation,
/// colour kinds as "R = r\n G = g\n B = b". Integer FITS samples read as the
/// value the file holds (16- and 32-bit samples with BZERO 0 signed, 8-bit
/// ones unsigned). "???" for kinds without samples. False (text empty) when
/// the pixel lies outside the image or the samples do not reach it.
/// With `fileUnits` every kind reads as the file's own value (PhysicalValue:
/// BZERO and BSCALE applied, float data before the normalisation), whole
/// numbers without decimals and others with seven significant digits.
bool SampleReadout(const LoadedImage& image, std::int64_t column, std::int64_t row, std::string& text,
                   bool fileUnits = false);

/// The part `rect` of `source` copied 1:1 into `output` (resized to the
/// rectangle's size); what lies outside the source is black. False when the
/// memory is not available or the rectangle is empty.
bool CopyPart(const DisplayBitmap& source, const TRect& rect, DisplayBitmap& output);

// ---- corner-and-centre mosaic ---------------------------------------------------------

/// One tile of the mosaic: where it goes in the box and which pixels of the
/// display picture it shows (the same size; both empty when the picture has
/// nothing there).
struct MosaicTile {
    TRect Destination;
    TRect Source;
};

/// The five tiles (top-left, top-right, centre, bottom-left, bottom-right) of
/// a box of boxWidth x boxHeight over a picture of pictureWidth x
/// pictureHeight: each tile a third of the box, cut 1:1 from the corners and
/// the centre of the picture. A picture smaller than a tile gives what it
/// holds; the rest of the tile stays black.
std::array<MosaicTile, 5> MosaicTiles(int boxWidth, int boxHeight, int pictureWidth, int pictureHeight);

/// The mosaic picture: boxWidth x boxHeight, black, with the five tiles of
/// `display` copied in. Used for the box and for saving the mosaic. False
/// when the memory is not available or a size is 0.
bool ComposeMosaic(const DisplayBitmap& display, int boxWidth, int boxHeight, DisplayBitmap& output);

}  // namespace nebulka
