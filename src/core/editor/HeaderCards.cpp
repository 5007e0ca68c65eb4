/*
 * Reads a file's primary-header cards into editor records and edits that list. Each record keeps
 * the keyword, value and 80-byte image as read beside the current ones, so Changed and Structural
 * compare the two, and a record with no image is an added card.
 */
#include "core/editor/HeaderCards.h"

#include <algorithm>

#include "core/editor/CardFormat.h"
#include "core/image/FitsReader.h"
#include "core/image/FitsUnpack.h"

namespace nebulka {

// Added cards are never structural here; their keywords are checked later by FormatCard through
// CheckKey.
bool TZaznamHodnot::Structural() const { return !Added() && IsStructuralKey(PuvodniKlic); }

bool THlavickaSouboru::Changed() const {
    return std::any_of(Zaznamy.begin(), Zaznamy.end(), [](const TZaznamHodnot& z) { return z.Changed(); });
}

HeaderReadProblem NactiHlavicku(const std::string& path, THlavickaSouboru& out) {
    TFitsReader reader(path);
    if (!reader.IsOpen()) return HeaderReadProblem::CannotOpen;
    reader.ReadHeader();  // cards and the data offset, also of a header whose image is not shown
    // A DataOffset of 0 means the reader found no END card.
    if (reader.DataOffset == 0 || reader.Header.empty() || reader.Header.front().Key != "SIMPLE")
        return HeaderReadProblem::NotFits;
    if (IsCompressedFitsName(path) || (reader.HasExtend && reader.Naxis < 2)) return HeaderReadProblem::ImageInExtension;
    THlavickaSouboru cards;
    cards.Zaznamy.reserve(reader.Header.size());
    for (auto& line : reader.Header) {
        TZaznamHodnot z;
        z.PuvodniKlic = z.Klic = line.Key;
        z.PuvodniHodnota = z.Hodnota = line.Value;
        z.Obraz = std::move(line.Card);
        cards.Zaznamy.push_back(std::move(z));
    }
    // Records are built in a local list and moved into out only on success, so a failed read
    // leaves out untouched.
    out = std::move(cards);
    return HeaderReadProblem::None;
}

void PridejZaznam(THlavickaSouboru& file, const std::string& key, const std::string& value) {
    TZaznamHodnot z;
    z.Klic = key;
    z.Hodnota = value;
    file.Zaznamy.push_back(std::move(z));
}

}  // namespace nebulka

namespace nebulka {

void SetOrAddCard(THlavickaSouboru& file, const std::string& key, const std::string& value) {
    if (!IsCommentaryKey(key)) {
        for (auto& z : file.Zaznamy) {
            // Matching the keyword as read or as it is now finds a renamed card by either name.
            // The first live match wins.
            if (z.Smazat || (z.PuvodniKlic != key && z.Klic != key)) continue;
            z.Hodnota = value;
            return;
        }
    }
    PridejZaznam(file, key, value);
}

}  // namespace nebulka
