#pragma once
// The rules a header card written by the program follows: keywords, values
// and the 80-column card image.
#include <cstdint>
#include <string>
#include <string_view>

namespace nebulka {

/// Why a card cannot be written.
enum class CardProblem : std::uint8_t {
    None = 0,
    KeyTooLong,      ///< the keyword has more than 8 characters
    KeyCharacters,   ///< the keyword has characters other than A-Z, 0-9, '-' and '_'
    KeyStructural,   ///< the keyword describes how the data are stored (IsStructuralKey)
    TextCharacters,  ///< the card would hold characters outside printable ASCII (32..126)
    TooLong,         ///< the card does not fit into 80 columns
};

/// The keyword with the characters of code 0..32 around it removed and
/// upper-cased (ASCII letters only).
std::string NormalisedKey(std::string_view key);

/// Keywords that fix the layout of the data: SIMPLE, BITPIX, NAXIS, NAXISn,
/// EXTEND, PCOUNT, GCOUNT, END (and XTENSION). They are never added, changed
/// or deleted by hand, since the data would no longer be readable.
bool IsStructuralKey(std::string_view key);

/// Keywords whose cards carry free text instead of a value: COMMENT,
/// HISTORY and the blank keyword.
bool IsCommentaryKey(std::string_view key);

/// Checks a normalised keyword (the blank keyword passes: a commentary card).
CardProblem CheckKey(std::string_view key);

/// Formats the card of `key` (normalised here) with the value text as the
/// editor holds it: the value, optionally followed by "/ comment" (a slash
/// at the start or after a blank; "2024/01/02" is one value).
///
///  - COMMENT, HISTORY and blank keywords: the keyword, then the text from
///    column 9, without a value indicator; HIERARCH: the keyword, a blank and
///    the text as it stands.
///  - A numeric, logical (T or F) or complex value ("(re, im)") is written
///    right-justified to column 30 (from column 11 when longer), any comment
///    after " / ".
///  - A value in quotes is kept as typed, with the comment after it, when its
///    inner quotes are doubled and it is closed; any other text is written as
///    one quoted string (from column 11, padded to 8 characters inside the
///    quotes, its quotes doubled).
///  - An empty value gives an undefined value ("KEY     =").
///
/// A card that does not fit into 80 columns is refused (never cut).
CardProblem FormatCard(std::string_view key, std::string_view value, std::string& card);

}  // namespace nebulka
