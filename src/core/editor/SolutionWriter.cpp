#include "core/editor/SolutionWriter.h"

#include <cctype>
#include <cstring>
#include <set>

namespace nebulka {

namespace {

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A card of the primary world coordinate description (no alternate letter).
bool IsPrimaryWcsKey(const std::string& key) {
    static const char* const kExact[] = {"WCSAXES", "LONPOLE", "LATPOLE", "RADESYS", "RADECSYS", "EQUINOX",
                                         "A_ORDER", "B_ORDER", "AP_ORDER", "BP_ORDER"};
    for (const char* k : kExact)
        if (key == k) return true;
    if (key.empty() || !std::isdigit(static_cast<unsigned char>(key.back()))) return false;
    static const char* const kPrefix[] = {"CTYPE", "CUNIT", "CRVAL", "CRPIX", "CDELT", "CROTA", "CD1_", "CD2_",
                                          "PC1_",  "PC2_",  "PV1_",  "PV2_",  "A_",    "B_",    "AP_",  "BP_"};
    for (const char* p : kPrefix)
        if (key.rfind(p, 0) == 0 && key.size() > std::strlen(p)) return true;
    return false;
}

}  // namespace

void ApplySkySolution(THlavickaSouboru& file, const std::vector<std::string>& cards) {
    std::set<std::string> keys;
    for (const std::string& card : cards) keys.insert(Trim(card.substr(0, 8)));
    for (TZaznamHodnot& z : file.Zaznamy)
        if (!z.Smazat && !z.Structural() && IsPrimaryWcsKey(z.Klic) && !keys.count(z.Klic)) z.Smazat = true;
    for (const std::string& card : cards) {
        const std::string key = Trim(card.substr(0, 8));
        const std::string value = card.size() > 10 ? Trim(card.substr(10)) : std::string();
        SetOrAddCard(file, key, value);
    }
}

HeaderWriteResult WriteSkySolution(const std::string& path, const std::vector<std::string>& cards,
                                HeaderReadProblem& readProblem) {
    THlavickaSouboru file;
    readProblem = NactiHlavicku(path, file);
    HeaderWriteResult r;
    if (readProblem != HeaderReadProblem::None) {
        r.Problem = readProblem == HeaderReadProblem::CannotOpen ? WriteProblem::SourceUnreadable : WriteProblem::NotFits;
        return r;
    }
    ApplySkySolution(file, cards);
    return WriteHeaderFile(path, path, file);
}

}  // namespace nebulka
