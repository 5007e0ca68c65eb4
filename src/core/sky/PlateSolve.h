#pragma once
// Plate solving offline with astrometry.net's solve-field and the index
// files installed on the machine: the frame's stars are matched against
// the index's, and the solution comes back as world coordinate cards.
// Nothing is fetched from the network. The program runs from an argument
// vector (never a shell) in a temporary folder of its own, which is
// removed afterwards; it is stopped when cancelled or past its time.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/image/ImageModel.h"

namespace nebulka::sky {

/// What the solver is told about the frame beforehand, to search less.
struct TSolveHints {
    bool HasScale = false;
    double ScaleLow = 0, ScaleHigh = 0;  ///< arcseconds per pixel
    bool HasPosition = false;
    double Ra = 0, Dec = 0, Radius = 0;  ///< degrees
};

/// The hints a header gives: the scale and centre of world coordinates it
/// holds already, else the pointing (RA/DEC, OBJCTRA/OBJCTDEC) and the
/// scale from the focal length and pixel size (FOCALLEN in mm, XPIXSZ in
/// micrometres, binning included).
TSolveHints HintsFromHeader(const std::vector<TFitHeaderLine>& header, long long width, long long height);

struct TSolveRequest {
    std::string Path;        ///< the FITS file
    int Hdu = 0;             ///< its image's HDU (0 the primary HDU)
    long long Width = 0, Height = 0;
    TSolveHints Hints;
    int TimeoutSeconds = 300;
    /// The program, found on PATH unless it names a path.
    std::string Program = "solve-field";
    /// Folders searched for index files (index-*.fits).
    std::vector<std::string> IndexFolders = {"/usr/share/astrometry", "/usr/local/astrometry/data",
                                             "/usr/local/share/astrometry"};
};

enum class TSolveStatus {
    Solved,
    NotInstalled,  ///< solve-field is not on the machine
    NoIndex,       ///< no index files in the folders
    NoSolution,    ///< it ran and found none
    Cancelled,
    TimedOut,
    Failed,        ///< it could not run or failed otherwise (Detail says how)
};

struct TSolveResult {
    TSolveStatus Status = TSolveStatus::Failed;
    /// The solution's world coordinate cards (80 characters each): CTYPE,
    /// CRVAL, CRPIX, CD, SIP terms and the like, as solve-field wrote them.
    std::vector<std::string> Cards;
    std::string Detail;  ///< for Failed: what went wrong; the program's last lines
    std::string Log;     ///< everything the program printed
};

/// The full path of a program on PATH (or `name` itself when it holds a
/// slash and is executable); empty when there is none.
std::string FindProgram(const std::string& name);

/// The index files in the folders.
std::vector<std::string> FindIndexFiles(const std::vector<std::string>& folders);

/// The arguments solve-field runs with (without the program's name) for a
/// request, working in `folder`.
std::vector<std::string> SolveArguments(const TSolveRequest& request, const std::string& folder);

/// The world coordinate cards of a header block (the .wcs file solve-field writes).
std::vector<std::string> SolutionCards(const std::string& headerBytes);

/// Runs the solver. `cancel` (may be null) is watched while it runs; every
/// line it prints goes to `output` (may be empty), from this thread.
TSolveResult PlateSolve(const TSolveRequest& request, const std::atomic<bool>* cancel,
                        const std::function<void(const std::string& line)>& output = {});

}  // namespace nebulka::sky
