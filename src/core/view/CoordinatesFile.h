#pragma once
// The coordinates file: one line per click in the magnifier, appended to a
// text file in the browsed folder.
#include <string>

namespace nebulka {

enum class CoordinatesResult {
    Saved,
    CannotCreate,  ///< the file did not exist and could not be created
    CannotOpen,    ///< the file exists but cannot be opened for appending
    CannotWrite,   ///< the line could not be written (nothing of it stays in the file)
};

/// The path of the coordinates file: `folder` (with its trailing slash) +
/// `baseName` (the language's word) + ".txt".
std::string CoordinatesFilePath(const std::string& folder, const std::string& baseName);

/// One line: the file name, a tab, x, a tab, y, a line feed; the numbers in
/// fixed-point notation with one decimal and a point, whatever the locale.
std::string CoordinatesLine(const std::string& fileName, float x, float y);

/// Appends `line` to the file at `path`, creating the file when it does not
/// exist. The lines already in the file are never touched: the file is only
/// ever appended to, and a line that cannot be written whole is taken back.
CoordinatesResult AppendCoordinatesLine(const std::string& path, const std::string& line);

/// The text number of a failure's message (0 for Saved).
int CoordinatesErrorText(CoordinatesResult result);

}  // namespace nebulka
