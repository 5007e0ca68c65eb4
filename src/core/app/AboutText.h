#pragma once
// The text of the About window.
#include <string>
#include <vector>

#include "core/text/jazyk.h"

namespace nebulka {

class TLibRawBinding;

/// The build date of the program as day, month and year (from the compiler).
struct TBuildDate {
    int Day = 0, Month = 0, Year = 0;
};
/// Day, month and year of a compiler date text "Mmm dd yyyy" (__DATE__).
TBuildDate BuildDateOf(const char* compilerDate);

/// The lines of the About window in `language`, each ended by a line feed,
/// an empty line between the groups: "Date of build: 4. 4. 2024", then the
/// `environment` lines (may be empty), then "LibRAW: " with the library's
/// version text and " (ver. N)", or with "Library LibRAW not found".
std::string AboutText(TLanguage language, const TBuildDate& date, const std::vector<std::string>& environment,
                      const TLibRawBinding& libraw);

}  // namespace nebulka
