/*
 * Builds the About window text from the build date, the environment lines and whether LibRaw was
 * loaded, and turns the compiler's date text into day, month and year numbers.
 */
#include "core/app/AboutText.h"

#include <cstdio>
#include <cstring>

#include "core/image/LibRawBinding.h"
#include "core/text/TextIds.h"

namespace nebulka {

TBuildDate BuildDateOf(const char* compilerDate) {
    static constexpr const char* kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    TBuildDate d;
    char month[4] = {};
    // A null pointer, or a text that does not yield a month word, a day and a year, gives the
    // all-zero date.
    if (!compilerDate || std::sscanf(compilerDate, "%3s %d %d", month, &d.Day, &d.Year) != 3) return TBuildDate{};
    const char* at = std::strstr(kMonths, month);
    // The month's offset in kMonths divided by three, plus one: "Mar" is found at offset 6, giving
    // 6 / 3 + 1 = 3. A name that is not found, or is shorter than three letters, gives month 0.
    d.Month = at && std::strlen(month) == 3 ? static_cast<int>(at - kMonths) / 3 + 1 : 0;
    return d;
}

std::string AboutText(TLanguage language, const TBuildDate& date, const std::vector<std::string>& environment,
                      const TLibRawBinding& libraw) {
    char dateText[48];
    std::snprintf(dateText, sizeof dateText, "%d. %d. %d", date.Day, date.Month, date.Year);
    std::string s = std::string(Text(language, txBuildDate)) + ": " + dateText + "\n\n";
    for (const std::string& line : environment) s += line + "\n";
    if (!environment.empty()) s += "\n";
    s += "LibRAW: ";
    // With the library loaded, both its version text and its version number are shown; otherwise a
    // translated "not found" text is shown.
    if (libraw.Loaded())
        s += libraw.VersionText() + " (ver. " + std::to_string(libraw.VersionNumber()) + ")";
    else
        s += Text(language, txLibRawNotFound);
    return s + "\n";
}

}  // namespace nebulka
