#pragma once
// Sky coordinates of the pixels of a frame, from the world coordinate cards
// of its FITS header (CTYPE, CRVAL, CRPIX, CD or PC with CDELT, CROTA2, the
// projection parameters and SIP distortion), as the FITS WCS papers define
// them. Pixels are counted the FITS way: the first pixel's centre is 1, 1.
#include <memory>
#include <string>
#include <vector>

namespace nebulka::sky {

/// What the header's celestial WCS says about the whole frame.
struct TWcsSummary {
    std::string Projection;        ///< "TAN", "SIN", "ZEA", ...
    bool Distorted = false;        ///< SIP or another distortion applies
    std::string LonAxis, LatAxis;  ///< "RA"/"DEC", "GLON"/"GLAT", "ELON"/"ELAT", "HPLN"/"HPLT", ...
    std::string Frame;             ///< RADESYS of equatorial axes ("ICRS", "FK5", ...); "" otherwise
    double Equinox = 0;            ///< of FK4/FK5 equatorial axes; 0 when none applies
    double CentreX = 0, CentreY = 0;      ///< the frame's centre in pixels
    double CentreLon = 0, CentreLat = 0;  ///< and on the sky, degrees
    double ScaleX = 0, ScaleY = 0;  ///< arcseconds per pixel along the pixel axes (at the reference pixel)
    /// Direction of north at the centre: degrees counter-clockwise from the
    /// image's +y axis (up, with the first row at the bottom), -180 .. 180.
    double Rotation = 0;
    bool Flipped = false;           ///< east is clockwise from north (a mirror image of the sky)
    double FieldWidth = 0, FieldHeight = 0;  ///< degrees: scale times the pixels
};

class TSkyWcs {
public:
    ~TSkyWcs();
    TSkyWcs(const TSkyWcs&) = delete;
    TSkyWcs& operator=(const TSkyWcs&) = delete;

    /// The celestial WCS of a header (80-character cards, END not needed)
    /// of an image of `width` x `height` pixels. Null, with the reason in
    /// `error`, when the header has no usable celestial WCS.
    static std::unique_ptr<TSkyWcs> FromCards(const std::vector<std::string>& cards, long long width,
                                              long long height, std::string& error);

    /// Sky position (degrees) of pixel x, y; false outside the projection
    /// or when the numbers are not finite.
    bool PixelToWorld(double x, double y, double& lon, double& lat) const;
    /// Pixel of a sky position; false when it has none (e.g. behind the projection).
    bool WorldToPixel(double lon, double lat, double& x, double& y) const;

    const TWcsSummary& Summary() const { return summary_; }

private:
    TSkyWcs();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    TWcsSummary summary_;
};

/// Right ascension in degrees as "hh:mm:ss.ss" (0 <= h < 24).
std::string FormatHours(double degrees, int decimals = 2);
/// Declination or latitude in degrees as "+dd:mm:ss.s".
std::string FormatDegrees(double degrees, int decimals = 1);
/// The position as the axes call for: sexagesimal for RA/Dec, decimal
/// degrees otherwise ("123.45678 -12.34567").
std::string FormatPosition(const TWcsSummary& s, double lon, double lat);

/// The read-out of a sky position: "RA 05:35:17.30  Dec -05:23:28.0  FK5 J2000"
/// for equatorial axes (with the frame and its equinox), else the header's
/// axis names with decimal degrees ("GLON 123.45678  GLAT -12.34567").
std::string FormatReadout(const TWcsSummary& s, double lon, double lat);

/// A card of a world coordinate description (CTYPEn, CRVALn, CDi_j, PCi_j,
/// PVi_m, SIP coefficients, RADESYS, ...): of the primary description only,
/// whose keys end in a digit, or with `alternates` also of those lettered A..Z.
bool IsWcsKey(const std::string& key, bool alternates);

}  // namespace nebulka::sky
