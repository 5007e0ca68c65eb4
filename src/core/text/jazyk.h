#pragma once
#include <string>

namespace nebulka {

/// The program's languages, numbered as the text tables are (the settings
/// store them as "CZE" and "ENG").
enum TLanguage : int {
    kCzech = 0,
    kEnglish = 1,
};
constexpr int kLanguageCount = 2;
constexpr int kTextCount = 263;

/// Text number `index` (0..191) in `language`; "" when out of range.
const char* Text(TLanguage language, int index);

/// kCzech when the code is exactly "CZE", otherwise kEnglish.
TLanguage LanguageIndex(const std::string& code);
/// "CZE" for kCzech, "ENG" for anything else.
std::string LanguageCode(TLanguage language);
/// The language used when no setting is stored: "CZE" when the upper-cased
/// LANG value contains "CZ", otherwise "ENG".
std::string DefaultLanguageCode(const std::string& langEnvironment);

}  // namespace nebulka
