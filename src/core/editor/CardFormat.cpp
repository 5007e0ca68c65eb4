/*
 * Checks header keywords and builds 80-column card images from the editor's keyword and value
 * text. FormatCard normalises the keyword, checks it with CheckKey, refuses text outside printable
 * ASCII, then picks a layout: commentary text from column 9, HIERARCH text after a blank, or a
 * value card after "= ". For a value card, QuotedLength, IsNumber and IsComplex decide whether the
 * text is kept as a quoted string, right-justified as a plain value or quoted whole, with any
 * comment after " / ". The result is padded to 80 columns, or refused when longer.
 */
#include "core/editor/CardFormat.h"

#include <array>

namespace nebulka {

namespace {

constexpr std::size_t kCardWidth = 80;

// Every control character and the space (codes 0..32) count as blank; bytes above 127 do not,
// since the cast makes them large rather than negative.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// A FITS integer or real number: [+-] digits [. digits] [E|D [+-] digits].
bool IsNumber(std::string_view s) {
    // Example "-1.5E+3": the sign is skipped, "1" and "5" give two digits, then "E+" and one
    // exponent digit, and i ends at the size, so it is a number.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    // Digits before and after the point are counted together, so ".5" and "5." pass but "." and
    // "+" do not.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'D' || s[i] == 'e' || s[i] == 'd')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++exp;
        // An exponent letter needs at least one digit after it: "1E" and "1E+" are refused.
        if (exp == 0) return false;
    }
    return i == s.size();
}

/// "(re, im)" with two numbers.
bool IsComplex(std::string_view s) {
    // "(1,2)" is the shortest possible complex value, hence the minimum of 5.
    if (s.size() < 5 || s.front() != '(' || s.back() != ')') return false;
    const auto comma = s.find(',');
    if (comma == std::string_view::npos) return false;
    // Example "(1.5, -2)": the comma is at 4, so the real part is substr(1, 3) = "1.5" and the
    // imaginary part is substr(5, 3) = " -2", trimmed to "-2". A second comma leaves it in the
    // imaginary part, which then fails IsNumber.
    return IsNumber(Trimmed(s.substr(1, comma - 1))) && IsNumber(Trimmed(s.substr(comma + 1, s.size() - comma - 2)));
}

bool IsPlainValue(std::string_view s) { return s == "T" || s == "F" || IsNumber(s) || IsComplex(s); }

/// The length of a closed quoted string at the start of `s` (inner quotes
/// doubled), or 0 when it is not one.
std::size_t QuotedLength(std::string_view s) {
    if (s.empty() || s[0] != '\'') return 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] != '\'') continue;
        // A doubled quote is an escaped quote inside the string. Example "'ab''c'": the pair at 3
        // and 4 is skipped and the quote at 6 gives length 7. An unclosed "'abc" gives 0.
        if (i + 1 < s.size() && s[i + 1] == '\'') {
            ++i;
            continue;
        }
        return i + 1;
    }
    return 0;
}

std::string Quoted(std::string_view text) {
    std::string q = "'";
    for (char c : text) {
        q += c;
        if (c == '\'') q += '\'';
    }
    // The size includes the opening quote, so 9 means at least 8 characters inside: "M31" becomes
    // "'M31     '".
    if (q.size() < 9) q.resize(9, ' ');
    return q + "'";
}

bool PrintableAscii(std::string_view s) {
    for (char c : s)
        if (c < ' ' || c > '~') return false;
    return true;
}

}  // namespace

std::string NormalisedKey(std::string_view key) {
    std::string k(Trimmed(key));
    for (char& c : k)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return k;
}

bool IsStructuralKey(std::string_view key) {
    static constexpr std::array<std::string_view, 7> kFixed = {"SIMPLE", "BITPIX", "EXTEND", "PCOUNT",
                                                                "GCOUNT", "END",    "XTENSION"};
    for (auto k : kFixed)
        if (key == k) return true;
    // "NAXIS" itself passes, because the digit loop over the empty rest finds nothing. "NAXIS12"
    // passes too, while "NAXISA" does not.
    if (key.substr(0, 5) != "NAXIS") return false;
    for (char c : key.substr(5))
        if (!IsDigit(c)) return false;
    return true;  // NAXIS and NAXISn
}

bool IsCommentaryKey(std::string_view key) { return key.empty() || key == "COMMENT" || key == "HISTORY"; }

CardProblem CheckKey(std::string_view key) {
    // The length is checked first, so a long keyword reports KeyTooLong even if it also has bad
    // characters.
    if (key.size() > 8) return CardProblem::KeyTooLong;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || IsDigit(c) || c == '-' || c == '_')) return CardProblem::KeyCharacters;
    if (IsStructuralKey(key)) return CardProblem::KeyStructural;
    return CardProblem::None;
}

CardProblem FormatCard(std::string_view keyText, std::string_view value, std::string& card) {
    const std::string key = NormalisedKey(keyText);
    if (const CardProblem p = CheckKey(key); p != CardProblem::None) return p;
    if (!PrintableAscii(value)) return CardProblem::TextCharacters;

    std::string c = key;
    // The keyword is padded to 8 columns, so anything after it starts in column 9.
    c.resize(8, ' ');
    if (IsCommentaryKey(key)) {
        while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
        c += value;
    } else if (key == "HIERARCH") {
        c += ' ';
        c += Trimmed(value);
    } else {
        c += "= ";
        const std::string_view text = Trimmed(value);
        std::string field;
        std::string_view comment;
        bool hasComment = false;
        // A quoted value is kept as typed only when nothing, or a slash, follows its closing
        // quote. With "'a' b" the else branch quotes the whole text.
        if (const std::size_t q = QuotedLength(text);
            q > 0 && (Trimmed(text.substr(q)).empty() || Trimmed(text.substr(q))[0] == '/')) {
            field = std::string(text.substr(0, q));
            const std::string_view rest = Trimmed(text.substr(q));
            if (!rest.empty()) {
                hasComment = true;
                comment = Trimmed(rest.substr(1));
            }
        } else {
            // A comment starts at a slash after a blank: "30.5 / seconds", while
            // "2024/01/02" is one text.
            std::size_t slash = text.find('/');
            // The search stops at a slash in column 0 or one after a blank. Example "2024/01/02 /
            // day": the slashes at 4 and 7 follow digits, so the one at 11 is taken.
            while (slash != std::string_view::npos && slash > 0 && !IsBlank(text[slash - 1]))
                slash = text.find('/', slash + 1);
            const std::string_view v = Trimmed(text.substr(0, slash));
            if (IsPlainValue(v) || v.empty()) {
                field = std::string(v);
                // "= " fills columns 9 and 10, so a 20-character field ends in column 30. For
                // example, "42" gets 18 leading blanks.
                if (field.size() < 20) field.insert(0, 20 - field.size(), ' ');
                // An empty value leaves no field at all, so the card holds only "KEY     = "
                // before any comment.
                if (v.empty()) field.clear();
                if (slash != std::string_view::npos) {
                    hasComment = true;
                    comment = Trimmed(text.substr(slash + 1));
                }
            } else {
                // A text that is not a plain value is quoted whole, including any " / ..." part,
                // and no comment is split off.
                field = Quoted(text);  // a date, a name: the whole text is the string
            }
        }
        c += field;
        if (hasComment) {
            // With no field, padding to 30 columns makes the " / " start in column 31, where a
            // justified value's comment starts.
            if (field.empty()) c.resize(30, ' ');
            c += " / ";
            c += comment;
        }
    }
    if (c.size() > kCardWidth) return CardProblem::TooLong;
    c.resize(kCardWidth, ' ');
    card = std::move(c);
    return CardProblem::None;
}

}  // namespace nebulka
