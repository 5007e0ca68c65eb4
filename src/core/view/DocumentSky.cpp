// The shown image's world coordinates: read from its header once, or taken
// from a plate solution, and where the shown picture lies in the stored one.
#include <string>
#include <utility>
#include <vector>

#include "core/processing/RowOrder.h"
#include "core/view/ImageDocument.h"

namespace nebulka {

void ImageDocument::ForgetSkyWcs() {
    skyWcs_.reset();
    skyWcsRead_ = false;
}

const sky::TSkyWcs* ImageDocument::SkyWcs() const {
    if (skyWcsRead_) return skyWcs_.get();
    if (!HasImage() || image_.SourceKind != skFits || header_.empty()) return nullptr;  // asked again after a load
    skyWcsRead_ = true;
    // The cards as the header writer puts them; the parser takes the value
    // after "= " wherever it starts.
    std::vector<std::string> cards;
    cards.reserve(header_.size());
    for (const TFitHeaderLine& line : header_) {
        std::string key = line.Key;
        if (key.size() > 8 || key.empty()) continue;  // no world coordinate card has a longer name
        key.resize(8, ' ');
        cards.push_back(key + "= " + line.Value);
    }
    const sky::TSkyPlacement p = SkyPlacement();
    std::string error;
    skyWcs_ = sky::TSkyWcs::FromCards(cards, p.StoredWidth(), p.StoredHeight(), error);
    return skyWcs_.get();
}

bool ImageDocument::AdoptSkySolution(const std::vector<std::string>& cards) {
    if (!HasImage()) return false;
    const sky::TSkyPlacement p = SkyPlacement();
    std::string error;
    auto wcs = sky::TSkyWcs::FromCards(cards, p.StoredWidth(), p.StoredHeight(), error);
    if (!wcs) return false;
    skyWcs_ = std::move(wcs);
    skyWcsRead_ = true;
    return true;
}

sky::TSkyPlacement ImageDocument::SkyPlacement() const {
    const TOrientation o = StoredToShown(orientation_, rowsFlipped_);
    const bool across = o.RotationAngle == 90 || o.RotationAngle == 270;
    return sky::TSkyPlacement(o, across ? image_.ImageHeight : image_.ImageWidth,
                              across ? image_.ImageWidth : image_.ImageHeight);
}

}  // namespace nebulka
