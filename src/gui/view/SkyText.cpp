/*
 * Turns the document's world coordinates into text, and both functions return an empty string when
 * there are none. SkyPositionText maps a held-sample position to file pixels through the
 * document's placement, then to sky coordinates, and formats a read-out. SkySummaryText joins
 * newline-separated lines of scale, field size, north direction and centre.
 */
#include "gui/view/SkyText.h"
#include <algorithm>
#include <cmath>

#include "core/sky/SkyPlacement.h"
#include "core/sky/SkyWcs.h"
#include "core/text/TextIds.h"
#include "core/view/ImageDocument.h"
#include "gui/common/UiText.h"

namespace nebulka {

QString SkyPositionText(const ImageDocument& doc, double heldX, double heldY) {
    const sky::TSkyWcs* wcs = doc.SkyWcs();
    if (!wcs) return {};
    double x, y, lon, lat;
    doc.SkyPlacement().HeldToFits(heldX, heldY, x, y);
    // A point with no sky position also gives an empty string.
    if (!wcs->PixelToWorld(x, y, lon, lat)) return {};
    return QString::fromStdString(sky::FormatReadout(wcs->Summary(), lon, lat));
}

QString SkySummaryText(const ImageDocument& doc, TLanguage language) {
    const sky::TSkyWcs* wcs = doc.SkyWcs();
    if (!wcs) return {};
    const sky::TWcsSummary& s = wcs->Summary();
    const auto number = [](double v, int decimals) { return QString::number(v, 'f', decimals); };
    // Picks the largest unit that is at least 1: 0.5° gives 30.0′, and 0.01° (0.6′) gives 36.0″.
    const auto angle = [&](double degrees) {
        // Degrees, arcminutes or arcseconds, whichever reads best.
        if (degrees >= 1) return number(degrees, 2) + QStringLiteral("°");
        if (degrees * 60 >= 1) return number(degrees * 60, 1) + QStringLiteral("′");
        return number(degrees * 3600, 1) + QStringLiteral("″");
    };
    QString text;
    // One figure when the axes differ by less than 0.05 % of the larger: 1.000 and 1.0004 give
    // "1.000"; 1.0 and 1.2 give "1.000 × 1.200".
    const QString scale = std::abs(s.ScaleX - s.ScaleY) < 0.0005 * std::max(s.ScaleX, s.ScaleY)
                              ? number(s.ScaleX, 3)
                              : number(s.ScaleX, 3) + QStringLiteral(" × ") + number(s.ScaleY, 3);
    text += UiText(language, txSkyScale) + ": " + scale + QStringLiteral("″/px\n");
    text += UiText(language, txSkyField) + ": " + angle(s.FieldWidth) + QStringLiteral(" × ") + angle(s.FieldHeight) +
            "\n";
    double north = 0;
    bool mirrored = false;
    // The north line appears only when ShownNorth succeeds; "mirrored" is added when the shown
    // picture is reflected.
    if (sky::ShownNorth(*wcs, doc.SkyPlacement(), north, mirrored)) {
        text += UiText(language, txSkyNorth) + ": " + number(north, 1) + QStringLiteral("°");
        if (mirrored) text += ", " + UiText(language, txSkyMirrored);
        text += "\n";
    }
    text += UiText(language, txSkyCentre) + ": " + QString::fromStdString(sky::FormatPosition(s, s.CentreLon, s.CentreLat));
    // The frame name follows the centre after two spaces, and only when it is known.
    if (!s.Frame.empty()) text += "  " + QString::fromStdString(s.Frame);
    return text;
}

}  // namespace nebulka
