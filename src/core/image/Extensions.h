#pragma once
#include <array>
#include <string>
#include <string_view>

namespace nebulka {

/// The 44 supported extensions, upper case, without the dot:
/// 0..2 FITS, 3..41 camera raw, 42 SER, 43 tile-compressed FITS ("FZ", also
/// the last part of ".fits.fz", ".fit.fz" and ".fts.fz").
extern const std::array<const char*, 44> SupportedExtensions;
constexpr int kFirstFitsExtension = 0, kLastFitsExtension = 2;
constexpr int kFirstRawExtension = 3, kLastRawExtension = 41;
constexpr int kSerExtension = 42;
constexpr int kCompressedFitsExtension = 43;

/// The extension of a file name from its last "." (without the dot), upper-cased (ASCII).
/// "" when the name has no dot.
std::string UpperExtension(std::string_view fileName);

/// Position of the name's extension in SupportedExtensions, or -1.
int SupportedExtensionIndex(std::string_view fileName);

/// FITS: the extensions 0..2 and the compressed "FZ".
bool IsFitsFile(std::string_view fileName);
bool IsSerFile(std::string_view fileName);
bool IsRawFile(std::string_view fileName);

/// The open dialog's filter: "FITS|*.FIT;*.FITS;*.FTS;*.FZ|RAW|*.3FR;...|SER|*.SER|" + the name of
/// the entry of every supported file (in the shown language) + "|*.FIT;...;*.SER;*.FZ".
std::string OpenDialogFilter(const std::string& supportedName = "Podporované");

}  // namespace nebulka
