/*
 * Maps languages to and from their settings codes, and picks the default code from a LANG-style
 * string.
 */
#include "core/text/jazyk.h"

#include <cctype>

namespace nebulka {

TLanguage LanguageIndex(const std::string& code) { return code == "CZE" ? kCzech : kEnglish; }

std::string LanguageCode(TLanguage language) { return language == kCzech ? "CZE" : "ENG"; }

std::string DefaultLanguageCode(const std::string& langEnvironment) {
    std::string upper = langEnvironment;
    // Upper-casing first means a lower-case value such as "cs_cz" also matches "CZ".
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find("CZ") != std::string::npos ? "CZE" : "ENG";
}

}  // namespace nebulka
