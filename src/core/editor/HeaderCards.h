#pragma once
// The header editor's cards of one file: what was read, what it is now.
#include <cstdint>
#include <string>
#include <vector>

namespace nebulka {

/// One header card in the editor.
struct TZaznamHodnot {
    std::string PuvodniKlic;     ///< keyword as read (empty for an added card)
    std::string PuvodniHodnota;  ///< value text as read (empty for an added card)
    std::string Klic;            ///< current keyword
    std::string Hodnota;         ///< current value text
    bool Smazat = false;         ///< marked for deletion
    std::string Obraz;           ///< the 80 bytes read from the file; empty for an added card

    bool Added() const { return Obraz.empty(); }
    /// Marked for deletion, added, or keyword or value differ from what was read.
    bool Changed() const { return Smazat || Added() || Klic != PuvodniKlic || Hodnota != PuvodniHodnota; }
    /// A card read from the file that fixes the layout of the data (SIMPLE,
    /// BITPIX, NAXIS...): shown, never edited.
    bool Structural() const;
};

/// The cards of one file, in file order, added cards at the end.
struct THlavickaSouboru {
    std::vector<TZaznamHodnot> Zaznamy;

    std::uint32_t Pocet() const { return static_cast<std::uint32_t>(Zaznamy.size()); }
    bool Changed() const;
};

/// Why the cards of a file could not be read.
enum class HeaderReadProblem : std::uint8_t {
    None = 0,
    CannotOpen,  ///< the file cannot be opened or read
    NotFits,     ///< no SIMPLE card first or no END card in the first 255 blocks
    /// The image and its cards are in an extension (a tile-compressed file,
    /// or a primary HDU without an image before extensions): editing the
    /// primary header would not change the header that is shown.
    ImageInExtension,
};

/// Reads the primary-header cards of `path` into `out` (replacing what it
/// held). On failure `out` is left as it was.
HeaderReadProblem NactiHlavicku(const std::string& path, THlavickaSouboru& out);

/// Appends an added card.
void PridejZaznam(THlavickaSouboru& file, const std::string& key, const std::string& value);

/// Sets the value of the file's first card `key` (its keyword as read or as
/// it is now), or appends the card when there is none. A keyword holds one
/// value: a second card of it would be ignored by readers. COMMENT, HISTORY
/// and blank cards are always appended; cards marked for deletion are not
/// looked at.
void SetOrAddCard(THlavickaSouboru& file, const std::string& key, const std::string& value);

}  // namespace nebulka
