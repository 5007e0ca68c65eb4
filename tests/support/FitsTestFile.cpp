/*
 * Builds FITS test data as plain strings: every card is exactly 80 characters, and headers and
 * data are padded to whole 2880-byte blocks of 36 cards. FitsImageCards yields the mandatory
 * cards, and FitsHeader joins cards in the order given, so the caller decides their order.
 */
#include "support/FitsTestFile.h"

namespace nebulka::test {

std::string FitsRawCard(const std::string& text) {
    std::string s = text.substr(0, 80);
    s.resize(80, ' ');
    return s;
}

std::string FitsCard(const std::string& key, const std::string& value) {
    std::string s = key.substr(0, 8);
    s.resize(8, ' ');
    s += "= ";
    std::string v = value;
    // Values not starting with a quote and shorter than 20 characters are right-aligned to end in
    // column 30; "T" gets 19 leading blanks.
    if (!v.empty() && v[0] != '\'' && v.size() < 20) v = std::string(20 - v.size(), ' ') + v;
    return FitsRawCard(s + v);
}

std::vector<std::string> FitsImageCards(int bitpix, long long width, long long height, long long planes) {
    std::vector<std::string> cards = {
        FitsCard("SIMPLE", "T"),
        FitsCard("BITPIX", std::to_string(bitpix)),
        FitsCard("NAXIS", planes ? "3" : "2"),
        FitsCard("NAXIS1", std::to_string(width)),
        FitsCard("NAXIS2", std::to_string(height)),
    };
    if (planes) cards.push_back(FitsCard("NAXIS3", std::to_string(planes)));
    return cards;
}

std::string FitsHeader(const std::vector<std::string>& cards, bool withEnd) {
    std::string h;
    for (const auto& c : cards) h += c;
    if (withEnd) h += FitsRawCard("END");
    // Rounds up to the next block: 81 bytes become 2880, and an empty string stays empty.
    h.resize((h.size() + 2879) / 2880 * 2880, ' ');
    return h;
}

std::string FitsPadData(std::string data) {
    data.resize((data.size() + 2879) / 2880 * 2880, '\0');
    return data;
}

}  // namespace nebulka::test
