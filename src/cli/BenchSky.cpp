// nebulka-cli bench --only sky: what the sky coordinates cost the window on a
// 24 MP frame with a distorted (TAN-SIP) solution: reading the header's
// world coordinates (once per image), the read-out of one pointer move
// (the shown pixel to the file's pixel, to RA/Dec, to text), and the grid.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/processing/Orientation.h"
#include "core/sky/SkyGrid.h"
#include "core/sky/SkyPlacement.h"
#include "core/sky/SkyWcs.h"

namespace nebulka::cli {

namespace {

std::string Card(const char* key, const std::string& value) {
    std::string c = key;
    c.resize(8, ' ');
    c += "= " + value;
    c.resize(80, ' ');
    return c;
}

// Milliseconds of steady-clock time passed since t0, as a fraction; the parse, read-out, grid and
// placement timings all use it.
double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

// Takes no options: the frame size, the solution and the counts of parses and moves are fixed.
int BenchSky(const Args&) {
    constexpr long long W = 6000, H = 4000;
    // A second-order TAN-SIP solution whose reference pixel (3000.5, 2000.5) is the centre of the
    // 6000 x 4000 frame. A and B hold the distortion terms of x and y; each card is built by Card
    // to the 80-column form the parser reads.
    const std::vector<std::string> cards = {
        Card("CTYPE1", "'RA---TAN-SIP'"), Card("CTYPE2", "'DEC--TAN-SIP'"), Card("CRVAL1", "83.82"),
        Card("CRVAL2", "-5.39"),          Card("CRPIX1", "3000.5"),          Card("CRPIX2", "2000.5"),
        Card("CD1_1", "-2.6E-4"),         Card("CD1_2", "-1.5E-4"),          Card("CD2_1", "-1.5E-4"),
        Card("CD2_2", "2.6E-4"),          Card("A_ORDER", "2"),              Card("A_2_0", "3.1E-7"),
        Card("A_1_1", "-1.2E-7"),         Card("A_0_2", "2.2E-7"),           Card("B_ORDER", "2"),
        Card("B_2_0", "-1.1E-7"),         Card("B_1_1", "2.5E-7"),           Card("B_0_2", "-0.9E-7"),
        Card("RADESYS", "'ICRS'")};
    std::string error;
    auto t0 = std::chrono::steady_clock::now();
    // The header is parsed 200 times and the mean is reported, since one parse is too short to
    // time alone.
    constexpr int kParses = 200;
    for (int i = 0; i < kParses; ++i) {
        if (!sky::TSkyWcs::FromCards(cards, W, H, error)) {
            std::fprintf(stderr, "bench: sky: %s\n", error.c_str());
            return 1;
        }
    }
    const double parseMs = MsSince(t0) / kParses;
    // Parsed once more to keep a solution for the read-out and the grid. The loop above has
    // already returned on any failure with these same cards.
    const auto wcs = sky::TSkyWcs::FromCards(cards, W, H, error);
    // A turn of 90 degrees swaps the sides, so the held frame is H wide and W tall; that is why
    // the x draws at 214 range over H and the y draws over W.
    TOrientation o;
    o.RotationAngle = 90;
    o.FlippedHorizontally = 1;
    const sky::TSkyPlacement placement(o, W, H);
    // A fixed seed, so every run times the same 200000 pointer positions.
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> ux(0, double(H)), uy(0, double(W));  // the turned frame
    constexpr int kMoves = 200000;
    std::size_t chars = 0;
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kMoves; ++i) {
        double x, y, lon, lat;
        // floor plus 0.5 gives the centre of a whole shown pixel, the point a pointer over that
        // pixel stands for.
        placement.HeldToFits(std::floor(ux(rng)) + 0.5, std::floor(uy(rng)) + 0.5, x, y);
        // Moves whose pixel has no sky position add no characters but still count in kMoves, so
        // the printed characters are a mean over all moves.
        if (wcs->PixelToWorld(x, y, lon, lat)) chars += sky::FormatReadout(wcs->Summary(), lon, lat).size();
    }
    // Total ms times 1000, divided by the moves, gives microseconds per move.
    const double moveUs = MsSince(t0) * 1000 / kMoves;
    t0 = std::chrono::steady_clock::now();
    const sky::TSkyGrid grid = sky::MakeSkyGrid(*wcs, W, H);
    const double gridMs = MsSince(t0);
    std::size_t points = 0;
    t0 = std::chrono::steady_clock::now();
    double sink = 0;
    // Every point of every piece of every grid line is mapped from file pixels to the held frame,
    // as a paint of the grid does.
    for (const auto& line : grid.Lines)
        for (const auto& piece : line.Pieces)
            for (const auto& p : piece) {
                double hx, hy;
                placement.FitsToHeld(p.X, p.Y, hx, hy);
                sink += hx + hy;
                ++points;
            }
    const double placeMs = MsSince(t0);
    std::printf("sky (6000 x 4000, TAN-SIP):\n");
    std::printf("  world coordinates read     %8.3f ms once per image\n", parseMs);
    std::printf("  pointer read-out           %8.3f us a move (pixel -> RA/Dec -> text, %zu characters)\n", moveUs,
                chars / kMoves);
    std::printf("  grid traced                %8.3f ms once per image (%zu lines, %zu points)\n", gridMs,
                grid.Lines.size(), points);
    // Comparing sink makes the printed text depend on every mapped point, so the placement loop's
    // results are used. The appended text is a space only if the sum happens to equal 0.5.
    std::printf("  grid placed for a paint    %8.3f ms%s\n", placeMs, sink == 0.5 ? " " : "");
    return 0;
}

}  // namespace nebulka::cli
