#pragma once
// The preferred order of the header rows: keys named in a user-kept list come
// first, in that list's order; all other rows follow in their previous order.
#include <string>
#include <vector>

#include "core/image/ImageModel.h"

namespace nebulka {

/// The stored form (keys joined with ";") split into keys: every ";" ends an
/// entry, also an empty one; the text after the last ";" is an entry when it
/// is not empty. "EXPTIME;;FILTER" gives three entries, the middle one empty.
std::vector<std::string> SplitPreferredKeys(const std::string& stored);

/// The keys joined with ";" (no leading or trailing separator).
std::string JoinPreferredKeys(const std::vector<std::string>& keys);

/// ApplyPreferredOrder: for each preferred key in order, the first row not
/// yet placed whose key equals it exactly is placed next; a key no row
/// carries is skipped; the remaining rows follow in their order. Keys and
/// values are cut to 255 characters. Repeated keys are matched one row per
/// entry. No preferred keys: the rows stay as they are.
std::vector<TFitHeaderLine> ApplyPreferredOrder(const std::vector<TFitHeaderLine>& rows,
                                                const std::vector<std::string>& preferredKeys);

}  // namespace nebulka
