#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nebulka {

/// A header card to write: the key and its already formatted value text
/// (strings quoted by the caller), optionally with a comment.
struct FitsCard {
    std::string Key;
    std::string Value;
    std::string Comment;
};

/// Formats one 80-character card. Values are right-aligned in columns 11..30
/// unless they are longer (strings are left-aligned as FITS expects).
std::string FormatFitsCard(const FitsCard& card);

/// Writes a simple FITS file: the mandatory cards for `bitpix`, width, height
/// and planes (NAXIS3 only when planes > 1), the extra cards, END, and the
/// samples as given (native byte order, plane after plane; converted to big
/// endian here). The file is written to a temporary name in the same folder
/// and renamed over `path`. Returns false on any failure (nothing is left behind).
bool WriteFits(const std::string& path, int bitpix, std::uint32_t width, std::uint32_t height, int planes,
               const void* samples, const std::vector<FitsCard>& extraCards);

}  // namespace nebulka
