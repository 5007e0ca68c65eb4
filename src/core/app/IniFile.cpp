/*
 * Keeps an INI document in memory as an ordered list of sections, each an ordered list of key
 * lines and comment lines. Load reads a regular file, up to kMaxFileSize, and hands the text to
 * Parse. Parse keeps only clean lines and records in droppedLines_ whether anything else was
 * skipped, so ToText and Save write back what was kept in its order. Every lookup goes through
 * FindSection and FindKeyLine, which compare names ASCII case-insensitively. The typed Read and
 * Write methods convert text through ParseNumber, ParseDouble and FormatDouble, and WriteString
 * checks names and cleans values so the stored text stays clean.
 */
#include "core/app/IniFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <type_traits>
#include <unistd.h>

#include "core/platform/SafeFile.h"
#include "core/platform/Utf8.h"

namespace nebulka {
namespace {

// Only A..Z are folded; bytes of multi-byte UTF-8 are compared unchanged, so "Ä" and "ä" are
// different names.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names of different byte length never match, even when they differ only by case.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Only spaces and tabs are trimmed; Parse removes a trailing '\r' itself before trimming.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// C0 controls except the tab, and DEL; code points above 0x7F are never counted as controls here.
bool IsControl(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

/// Valid UTF-8 without control characters (a tab is allowed).
bool IsCleanText(std::string_view s) {
    // Utf8SequenceLength gives the byte length of the character at i; 0 is treated as an invalid
    // sequence, and a one-byte control rejects the whole text.
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8SequenceLength(s, i);
        if (n == 0 || (n == 1 && IsControl(static_cast<unsigned char>(s[i])))) return false;
        i += n;
    }
    return true;
}

/// Control characters become spaces, bytes of invalid UTF-8 become '?'.
std::string CleanText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8SequenceLength(s, i);
        // Each byte that does not start a valid sequence becomes one '?', and the scan moves on by
        // one byte.
        if (n == 0) {
            out += '?';
            ++i;
        } else if (n == 1 && IsControl(static_cast<unsigned char>(s[i]))) {
            out += ' ';
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

// A name without surrounding blanks or brackets, made of clean text: one that ToText can write as
// a "[name]" line that Parse reads back the same.
bool IsValidSectionName(std::string_view name) {
    return !name.empty() && name == Trim(name) && name.find_first_of("[]") == std::string_view::npos &&
           IsCleanText(name);
}

bool IsValidKey(std::string_view key) {
    // A key starting with '[', ';' or '#' would be read back as a header or a comment line, and an
    // '=' would split it, so such keys are refused.
    return !key.empty() && key == Trim(key) && key.find('=') == std::string_view::npos && key.front() != '[' &&
           key.front() != ';' && key.front() != '#' && IsCleanText(key);
}

bool IsComment(std::string_view line) { return !line.empty() && (line.front() == ';' || line.front() == '#'); }

/// The first line of a section's lines that holds `key` (comment lines hold no key).
template <typename Lines>
auto FindKeyLine(Lines& lines, std::string_view key) {
    // Comment lines have an empty key, so they never match; the first matching line wins when a
    // key appears twice.
    return std::find_if(lines.begin(), lines.end(),
                        [&](const auto& line) { return !line.key.empty() && SameName(line.key, key); });
}

/// The whole text as a decimal number of type T, with an optional single '+';
/// floating point must be finite.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
    // One leading '+' is dropped because from_chars does not accept it. A second one is refused,
    // so "++5" fails, and a lone "+" becomes empty and fails too.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    T value{};
    const char* last = text.data() + text.size();
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<T>)
        result = std::from_chars(text.data(), last, value, std::chars_format::general);
    else
        result = std::from_chars(text.data(), last, value, 10);
    // The whole text must be used: "12abc" fails. An out-of-range value also fails, so ReadInt
    // gives its fallback for "3000000000".
    if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> ParseDouble(std::string_view text) {
    std::string copy(text);
    // A decimal comma is read as well as a decimal point.
    if (copy.find('.') == std::string::npos) {
        const auto comma = copy.find(',');
        if (comma != std::string::npos && copy.find(',', comma + 1) == std::string::npos) copy[comma] = '.';
    }
    return ParseNumber<double>(copy);
}

}  // namespace

std::string FormatDouble(double value) {
    char buffer[64];
    // to_chars without a precision writes the shortest text that reads back as the same double.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

bool IniFile::Load(const std::string& path) {
    // Reset first, so every early return leaves an empty object with ReadWhole false.
    sections_.clear();
    readWhole_ = false;
    droppedLines_ = false;
    // Opened without waiting: a FIFO (or a link to one) in the file's place
    // would otherwise block here until some other program writes to it.
    // Only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    // fstat checks the descriptor that was opened, so the test applies to the very file that is
    // then read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string text;
    // The buffer is sized from st_size, capped at kMaxFileSize. A file that shrank in the meantime
    // ends the loop at n == 0, and the text is then cut to what was read.
    text.resize(static_cast<std::size_t>(std::min<off_t>(st.st_size, kMaxFileSize)));
    std::size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        // Any read error discards the text: Load returns false with no sections.
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Whole when nothing follows what was read (the file may also have
    // grown since fstat).
    char more = 0;
    // A one-byte probe past the buffer: with a 5 MB file the buffer holds 4 MB, the probe gets a
    // byte, and whole is false.
    const bool whole = ok && done == text.size() && ::read(fd, &more, 1) == 0;
    ::close(fd);
    if (!ok) return false;
    text.resize(done);
    Parse(text);
    // Set after Parse, which resets only droppedLines_.
    readWhole_ = whole;
    return true;
}

void IniFile::Parse(std::string_view text) {
    sections_.clear();
    droppedLines_ = false;
    // Parse may also be given text directly, so the same size cap applies here.
    if (text.size() > kMaxFileSize) text = text.substr(0, kMaxFileSize);
    // A UTF-8 byte order mark is skipped, but only at the very start of the text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Section* current = nullptr;
    while (!text.empty()) {
        const auto eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // A last line without '\n' takes the rest of the text.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Checked before trimming, so an overlong line or one with a control character is dropped
        // whole.
        if (line.size() > kMaxLineLength || !IsCleanText(line)) {
            // A header that cannot be read still ends the section above it:
            // the keys under it belong to a section without a usable name
            // and are dropped with it.
            if (Trim(line).substr(0, 1) == "[") current = nullptr;
            droppedLines_ = true;
            continue;
        }
        line = Trim(line);
        if (line.empty()) continue;
        if (line.front() == '[') {
            // A header, perhaps followed by a comment. The keys under a broken
            // header are dropped with it: their section is unknown.
            current = nullptr;
            const auto close = line.find(']');
            // For "[View] ; note" the name is "View" and the rest is a comment, which is accepted.
            // For "[View] x", or a line with no ']', the header is refused.
            const std::string_view rest = close == std::string_view::npos ? line : Trim(line.substr(close + 1));
            const std::string_view name = close == std::string_view::npos ? line : Trim(line.substr(1, close - 1));
            if (close == std::string_view::npos || (!rest.empty() && !IsComment(rest)) || !IsValidSectionName(name)) {
                droppedLines_ = true;
                continue;
            }
            // A repeated header reuses the first section of that name, so its later keys are added
            // to the end of that section.
            current = FindSection(name);
            if (!current) current = &sections_.emplace_back(Section{std::string(name), {}});
            continue;
        }
        // Key lines before any valid header have no section and are dropped.
        if (!current) {
            droppedLines_ = true;
            continue;
        }
        if (IsComment(line)) {
            // The whole trimmed line, with its ';' or '#', is kept as the value, so ToText writes
            // it back unchanged.
            current->lines.push_back(Line{std::string(), std::string(line)});
            continue;
        }
        const auto equals = line.find('=');
        const std::string_view key = equals == std::string_view::npos ? line : Trim(line.substr(0, equals));
        if (equals == std::string_view::npos || !IsValidKey(key)) {
            droppedLines_ = true;
            continue;
        }
        // Only the first '=' splits the line: "a = b=c" gives key "a" and value "b=c".
        current->lines.push_back(Line{std::string(key), std::string(Trim(line.substr(equals + 1)))});
    }
}

std::string IniFile::ToText() const {
    std::string out;
    for (const Section& section : sections_) {
        // A blank line goes between sections, and none goes before the first.
        if (!out.empty()) out += '\n';
        out += '[';
        out += section.name;
        out += "]\n";
        for (const Line& line : section.lines) {
            // A comment line has no key, so only its text is written.
            if (!line.key.empty()) {
                out += line.key;
                out += '=';
            }
            out += line.value;
            out += '\n';
        }
    }
    return out;
}

bool IniFile::Save(const std::string& path, unsigned mode) const {
    const std::string text = ToText();
    SafeFileWriter writer(path);
    writer.SetPermissions(mode);
    // Open, Write and Commit run in that order; && stops at the first one that fails, and Save
    // returns false.
    return writer.Open() && writer.Write(text.data(), text.size()) && writer.Commit();
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    for (const Section& section : sections_)
        if (SameName(section.name, name)) return &section;
    return nullptr;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
    // The non-const overload reuses the const search. The const_cast is sound because this object
    // itself is not const.
    return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(name));
}

const IniFile::Line* IniFile::FindLine(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    // An empty key never matches, not even a comment line.
    if (!s || key.empty()) return nullptr;
    const auto it = FindKeyLine(s->lines, key);
    return it == s->lines.end() ? nullptr : &*it;
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
    return FindLine(section, key) != nullptr;
}

std::vector<std::string> IniFile::Sections() const {
    std::vector<std::string> names;
    for (const Section& section : sections_) names.push_back(section.name);
    return names;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
    std::vector<std::string> names;
    if (const Section* s = FindSection(section))
        for (const Line& line : s->lines)
            if (!line.key.empty()) names.push_back(line.key);
    return names;
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
    if (const Line* line = FindLine(section, key)) return line->value;
    return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, const std::string& fallback) const {
    const Line* line = FindLine(section, key);
    return line ? line->value : fallback;
}

std::int32_t IniFile::ReadInt(std::string_view section, std::string_view key, std::int32_t fallback) const {
    const Line* line = FindLine(section, key);
    if (!line) return fallback;
    return ParseNumber<std::int32_t>(line->value).value_or(fallback);
}

std::int64_t IniFile::ReadInt64(std::string_view section, std::string_view key, std::int64_t fallback) const {
    const Line* line = FindLine(section, key);
    if (!line) return fallback;
    return ParseNumber<std::int64_t>(line->value).value_or(fallback);
}

double IniFile::ReadFloat(std::string_view section, std::string_view key, double fallback) const {
    const Line* line = FindLine(section, key);
    if (!line) return fallback;
    return ParseDouble(line->value).value_or(fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    const Line* line = FindLine(section, key);
    if (!line) return fallback;
    // Integers are tried first, so "2" and "-1" are true and "0" is false. "1.0" is neither an
    // integer nor one of the words, so it gives the fallback.
    if (const auto number = ParseNumber<std::int64_t>(line->value)) return *number != 0;
    for (const char* word : {"true", "yes", "on"})
        if (SameName(line->value, word)) return true;
    for (const char* word : {"false", "no", "off"})
        if (SameName(line->value, word)) return false;
    return fallback;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (!IsValidSectionName(section) || !IsValidKey(key)) return false;
    // The value is cleaned, then trimmed: "\tred\n" becomes "\tred " and then "red".
    const std::string text(Trim(CleanText(value)));
    Section* s = FindSection(section);
    // A new section goes to the end, with the spelling given by the caller.
    if (!s) s = &sections_.emplace_back(Section{std::string(section), {}});
    const auto it = FindKeyLine(s->lines, key);
    if (it != s->lines.end())
        it->value = text;
    else
        s->lines.push_back(Line{std::string(key), text});
    return true;
}

bool IniFile::WriteInt(std::string_view section, std::string_view key, std::int64_t value) {
    // std::to_string of an integer gives plain decimal digits, as ReadInt64 reads them.
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    return WriteString(section, key, FormatDouble(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::EraseKey(std::string_view section, std::string_view key) {
    Section* s = FindSection(section);
    if (!s) return false;
    const auto it = FindKeyLine(s->lines, key);
    if (it == s->lines.end()) return false;
    // Only the first line with the key is removed; a later duplicate of the key becomes the one
    // that is read.
    s->lines.erase(it);
    return true;
}

bool IniFile::EraseSection(std::string_view section) {
    // Only the first section with a matching name is removed.
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (SameName(it->name, section)) {
            sections_.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace nebulka
