/*
 * Puts a plate solution's cards into a file's primary header and writes the file back in place.
 * The header is read with NactiHlavicku. World coordinate cards the solution lacks are marked for
 * deletion. Each solution card is then set or added, and WriteHeaderFile writes the result.
 */
#include "core/editor/SolutionWriter.h"
#include "core/sky/SkyWcs.h"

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

}  // namespace

void ApplySkySolution(THlavickaSouboru& file, const std::vector<std::string>& cards) {
    std::set<std::string> keys;
    // A card's keyword is its first eight columns with blanks trimmed.
    for (const std::string& card : cards) keys.insert(Trim(card.substr(0, 8)));
    for (TZaznamHodnot& z : file.Zaznamy)
        if (!z.Smazat && !z.Structural() && sky::IsWcsKey(z.Klic, false) && !keys.count(z.Klic)) z.Smazat = true;
    for (const std::string& card : cards) {
        const std::string key = Trim(card.substr(0, 8));
        // The value is column 11 on, past the "= " of columns 9 and 10. A card of ten characters
        // or fewer sets an empty value.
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
        // CannotOpen maps to SourceUnreadable; any other read problem maps to NotFits.
        r.Problem = readProblem == HeaderReadProblem::CannotOpen ? WriteProblem::SourceUnreadable : WriteProblem::NotFits;
        return r;
    }
    ApplySkySolution(file, cards);
    // Source and destination are the same path, so WriteHeaderFile updates the file itself.
    return WriteHeaderFile(path, path, file);
}

}  // namespace nebulka
