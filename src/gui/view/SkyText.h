#pragma once
// The sky position texts of the read-outs and the information column, from
// the world coordinates of the shown image's header.
#include <QString>

#include "core/text/jazyk.h"

namespace nebulka {

class ImageDocument;

/// The sky position of the held samples' position (heldX, heldY) (pixel c, r
/// covers c .. c + 1), e.g. "RA 05:35:17.30  Dec -05:23:28.0  ICRS"; empty
/// when the image has no celestial world coordinates or the point no position.
QString SkyPositionText(const ImageDocument& doc, double heldX, double heldY);

/// The lines of the information column: scale, field of view, the
/// direction of north as shown, and the centre; empty without world coordinates.
QString SkySummaryText(const ImageDocument& doc, TLanguage language);

}  // namespace nebulka
