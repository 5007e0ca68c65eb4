#pragma once
// The coordinate grid over a frame: lines of constant longitude (meridians)
// and latitude (parallels) at a round spacing chosen for the frame's field,
// traced in FITS pixels so that a view can draw them in any orientation.
#include <string>
#include <vector>

#include "core/sky/SkyWcs.h"

namespace nebulka::sky {

struct TGridPoint {
    double X = 0, Y = 0;  ///< FITS pixel
};

struct TGridLine {
    bool Meridian = false;  ///< constant longitude (else constant latitude)
    double Value = 0;       ///< the constant coordinate, degrees
    std::string Label;      ///< "5h30m", "+12°30'", "123.5°", ...
    /// Pieces of the line (a line is cut where the projection has no pixel
    /// for it); each piece at least two points.
    std::vector<std::vector<TGridPoint>> Pieces;
};

struct TSkyGrid {
    double LonStep = 0, LatStep = 0;  ///< degrees between lines
    std::vector<TGridLine> Lines;
};

/// The grid over a frame of `width` x `height` pixels: about `lines` lines
/// of each kind across it, at round steps (hours, minutes and seconds of
/// right ascension; degrees, minutes and seconds otherwise). The lines reach
/// a little past the frame's edges. Empty when the frame has no sky positions.
TSkyGrid MakeSkyGrid(const TSkyWcs& wcs, long long width, long long height, int lines = 5);

/// A round step for a span of `span` degrees cut into about `lines` parts;
/// `hours`: a step of right ascension (multiples of seconds, minutes, hours of time).
double RoundGridStep(double span, int lines, bool hours);

/// The label of a grid line at `value` degrees with lines every `step` degrees.
std::string GridLabel(double value, double step, bool hours, bool signedValue);

}  // namespace nebulka::sky
