#pragma once
#include <string>

namespace nebulka {

/// Language indexes: 0 Czech, 1 English.
constexpr int kLanguageCount = 2;
constexpr int kTextCount = 235;
constexpr int kCzech = 0;
constexpr int kEnglish = 1;

/// Text number `index` (0..191) in `language`; "" when out of range.
const char* Text(int language, int index);

/// 0 when the code is exactly "CZE", otherwise 1.
int LanguageIndex(const std::string& code);
/// "CZE" for 0, "ENG" for anything else.
std::string LanguageCode(int index);
/// The language used when no setting is stored: "CZE" when the upper-cased
/// LANG value contains "CZ", otherwise "ENG".
std::string DefaultLanguageCode(const std::string& langEnvironment);

}  // namespace nebulka
