#pragma once
// The histogram panel's plot: the source histogram over a range of limit
// positions (the whole scale, or zoomed to the limits) or the display
// histogram, drawn into a picture of any size with linear or logarithmic
// counts, and the values of its axis. The window draws the picture and
// writes the axis texts and the markers; the counting is done here.
#include <cstdint>
#include <string>
#include <vector>

#include "core/processing/Histograms.h"

namespace nebulka {

/// Source bin (0..65535, fractional) of a limit position of the range class:
/// class 0: position x 256, class 1: the position, class 2: position / 65536,
/// or (position + Offset) x Factor / 65536 with levels of kinds 7, 8, 9
/// (BinsOnly), as the workers count the samples. Clamped to 0..65536.
double SourceBinOfPosition(double position, int rangeClass, const SampleLevels& levels);

struct HistogramPlotOptions {
    int Width = 255;
    int Height = 100;
    bool Logarithmic = false;  ///< heights by log(1 + count), else by count
    bool Colour = false;       ///< R, G, B OR-ed in red, lime and blue; else the R counts in white
};

/// A plot picture: Width x Height pixels of 32 bits, bytes B, G, R, A with
/// A = 255 (opaque, as a 32-bit RGB picture must be for the window to draw
/// it over other things), row 0 at the top, black where there is no bar.
struct HistogramPlot {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const { return Pixels[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }
};

/// The source histogram between the limit positions `from` and `to`
/// (to > from): column x covers the positions from + x (to - from) / Width
/// up to the next column's, rounded out to whole sample values (the bins of
/// one value: 256 for 8-bit data, else one); its bar is the mean count of
/// those values times the number of values a column spans on average (at
/// least 1), so zoomed out a bar is the column's sum and zoomed in a value's
/// count. The highest bar of the range fills the height.
void DrawSourcePlot(HistogramPlot& plot, const SourceHistogramArray& source, double from, double to, int rangeClass,
                    const SampleLevels& levels, const HistogramPlotOptions& options);

/// The display histogram (display bytes 0..255) over the whole width.
void DrawDisplayPlot(HistogramPlot& plot, const DisplayHistogramArray& display, const HistogramPlotOptions& options);

/// Round numbers for an axis from `from` to `to` (either order of the
/// values; from != to): multiples of the smallest step of 1, 2 or 5 times a
/// power of ten that gives at most `most` of them, ascending, all within the
/// range. Empty for an empty or non-finite range.
std::vector<double> AxisTicks(double from, double to, int most);

/// The text of an axis value, short enough for a narrow panel: whole
/// numbers below a million as they are ("-20000"), larger ones as a
/// mantissa of at most three digits and a power of ten ("4e9", "1.25e6"),
/// others with at most four significant digits ("0.002", "1.5").
std::string AxisLabel(double value);

/// The display histogram counts in green or blue: the picture is in colour
/// (a colour kind, or a mosaic shown debayered); a grey picture counts in R only.
bool CountsInColour(const DisplayHistogramArray& display);

/// The range of positions the plot zoomed to the limits shows: the limits
/// with a tenth of their span added at each side, held within 0..full.
struct PlotRange {
    double From = 0.0;
    double To = 65535.0;
};
PlotRange ZoomedPlotRange(double lower, double upper, double full);

}  // namespace nebulka
