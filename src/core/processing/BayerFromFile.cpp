#include "core/processing/BayerFromFile.h"

#include <charconv>
#include <string>
#include <string_view>

#include "core/image/DataKind.h"

namespace nebulka {

namespace {

/// The text between the quotes of a card value, or the value up to a '/'
/// comment; blanks around it dropped, upper case.
std::string CardText(std::string_view v) {
    std::string_view t = v;
    if (!t.empty() && t.front() == '\'') {
        t.remove_prefix(1);
        const auto q = t.find('\'');
        if (q != std::string_view::npos) t = t.substr(0, q);
    } else {
        const auto slash = t.find('/');
        if (slash != std::string_view::npos) t = t.substr(0, slash);
    }
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    std::string s(t);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

/// An integer at the start of a value (after blanks); 0 when there is none.
long long LeadingInteger(std::string_view v) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    long long n = 0;
    std::from_chars(v.data(), v.data() + v.size(), n);
    return n;
}

constexpr const char* kNames[5] = {"", "RGGB", "GRBG", "GBRG", "BGGR"};

/// The pattern whose cell is `p`'s shifted by one column (dx) and / or one row (dy).
std::int32_t Shifted(std::int32_t p, bool dx, bool dy) {
    // Column shift swaps the letters within each row: RGGB <-> GRBG, GBRG <-> BGGR.
    static constexpr std::int32_t kColumn[5] = {0, 2, 1, 4, 3};
    // Row shift swaps the two rows: RGGB <-> GBRG, GRBG <-> BGGR.
    static constexpr std::int32_t kRow[5] = {0, 3, 4, 1, 2};
    if (dx) p = kColumn[p];
    if (dy) p = kRow[p];
    return p;
}

}  // namespace

std::int32_t BayerPatternFromFits(const std::vector<TFitHeaderLine>& header, std::uint32_t height) {
    std::string bayerpat, colortyp, roworder;
    long long xoff = 0, yoff = 0;
    for (const TFitHeaderLine& h : header) {
        if (h.Key == "BAYERPAT" && bayerpat.empty()) bayerpat = CardText(h.Value);
        else if (h.Key == "COLORTYP" && colortyp.empty()) colortyp = CardText(h.Value);
        else if (h.Key == "ROWORDER") roworder = CardText(h.Value);
        else if (h.Key == "XBAYROFF") xoff = LeadingInteger(h.Value);
        else if (h.Key == "YBAYROFF") yoff = LeadingInteger(h.Value);
    }
    const std::string& name = bayerpat.empty() ? colortyp : bayerpat;
    std::int32_t p = 0;
    for (std::int32_t i = 1; i <= 4; ++i)
        if (name == kNames[i]) p = i;
    if (p == 0) return 0;
    p = Shifted(p, (xoff & 1) != 0, (yoff & 1) != 0);
    if (roworder == "BOTTOM-UP" && height % 2 == 0) p = Shifted(p, false, true);
    return p;
}

std::int32_t BayerPatternFromSerColorId(std::int32_t colorId) {
    return colorId >= 8 && colorId <= 11 ? colorId - 7 : 0;
}

std::int32_t BayerPatternOfFile(std::int32_t sourceKind, const std::vector<TFitHeaderLine>& header,
                                std::uint32_t height) {
    if (sourceKind == skFits) return BayerPatternFromFits(header, height);
    if (sourceKind == skSer && header.size() > 2) return BayerPatternFromSerColorId(std::int32_t(LeadingInteger(header[2].Value)));
    return 0;
}

}  // namespace nebulka
