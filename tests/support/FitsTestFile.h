#pragma once
// Small writers for FITS test files: cards, headers and big-endian data,
// byte for byte as the test wants them (also broken on purpose).
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace nebulka::test {

/// An 80-column card "KEY     = value" with the value from column 11.
std::string FitsCard(const std::string& key, const std::string& value);
/// Any text as one card: cut or padded with blanks to 80 columns.
std::string FitsRawCard(const std::string& text);
/// The mandatory image cards: SIMPLE, BITPIX, NAXIS, NAXIS1, NAXIS2 and,
/// when planes is not 0, NAXIS3.
std::vector<std::string> FitsImageCards(int bitpix, long long width, long long height, long long planes = 0);
/// The cards followed by END, padded with blanks to whole 2880-byte blocks.
std::string FitsHeader(const std::vector<std::string>& cards, bool withEnd = true);
/// Pads data with zero bytes to whole 2880-byte blocks.
std::string FitsPadData(std::string data);

/// Samples as big-endian bytes.
template <class T> std::string BigEndianBytes(const std::vector<T>& values) {
    std::string out(values.size() * sizeof(T), '\0');
    for (std::size_t i = 0; i < values.size(); ++i) {
        unsigned char b[sizeof(T)];
        std::memcpy(b, &values[i], sizeof(T));
        for (std::size_t k = 0; k < sizeof(T); ++k) out[i * sizeof(T) + k] = static_cast<char>(b[sizeof(T) - 1 - k]);
    }
    return out;
}

}  // namespace nebulka::test
