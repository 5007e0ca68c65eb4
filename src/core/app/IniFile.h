#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nebulka {

/// A text INI file held in memory: "[section]" lines followed by
/// "key=value" lines. Section and key names compare case-insensitively
/// (ASCII); values are kept as text and converted only when read.
///
/// Everything that was read is written back in its order: sections and keys
/// the program does not know, and comment lines (starting with ';' or '#')
/// inside sections. Lines that cannot be part of a clean file are dropped when
/// read: text that is not UTF-8 or holds control characters, lines without
/// '=', anything before the first section header or under a header with an
/// unusable name, lines longer than kMaxLineLength. Of a section or key that
/// appears twice, the first is read and written; the later keys of a repeated
/// section join the first one. The text written is
/// therefore always clean UTF-8, whatever was read.
///
/// Numbers are written locale-independently: integers in decimal, floating
/// point in the shortest form that reads back to the same double, booleans
/// as 1 and 0.
class IniFile {
public:
    /// Longer lines are dropped when read.
    static constexpr std::size_t kMaxLineLength = 64 * 1024;
    /// Only this much of a file is read; the rest is ignored.
    static constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;

    /// Replaces the contents with the file at `path`. A missing or unreadable
    /// file, or one that is not a regular file (a FIFO is not waited for),
    /// gives an empty object and false.
    bool Load(const std::string& path);
    /// True when the last Load read its file to the end (false after a
    /// failed Load, and when the file is larger than kMaxFileSize): only
    /// then can saving the object over the file lose nothing.
    bool ReadWhole() const { return readWhole_; }
    /// True when the last Load or Parse dropped a line that was not blank
    /// (text that is not a clean "[section]", "key=value" or comment line in
    /// a section): writing the object back would lose that text.
    bool DroppedLines() const { return droppedLines_; }
    /// Replaces the contents with the parsed text.
    void Parse(std::string_view text);
    /// The file's text ('\n' line ends, a blank line between sections).
    std::string ToText() const;
    /// Writes the text safely: a temporary file in the same folder is renamed
    /// over `path` only when it was written completely, so a failure leaves
    /// the old file as it was. The folder must exist. The file gets the
    /// permission bits `mode`.
    bool Save(const std::string& path, unsigned mode = 0600) const;

    bool HasSection(std::string_view section) const;
    bool HasKey(std::string_view section, std::string_view key) const;
    /// The section names in file order.
    std::vector<std::string> Sections() const;
    /// The key names of a section in file order.
    std::vector<std::string> Keys(std::string_view section) const;

    /// The stored text of a key (trimmed), or nothing when it is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    /// The stored text, or `fallback` when the key is missing.
    std::string ReadString(std::string_view section, std::string_view key, const std::string& fallback) const;
    /// A decimal integer of the type's range; `fallback` when missing, not a
    /// number or out of range.
    std::int32_t ReadInt(std::string_view section, std::string_view key, std::int32_t fallback) const;
    std::int64_t ReadInt64(std::string_view section, std::string_view key, std::int64_t fallback) const;
    /// A finite decimal number ('.' or a single ',' as the decimal mark);
    /// `fallback` when missing, not a number, infinite or NaN.
    double ReadFloat(std::string_view section, std::string_view key, double fallback) const;
    /// "1"/"0" (any integer: non-zero is true) or true/false, yes/no, on/off
    /// in any case; `fallback` otherwise.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    /// Sets a key, creating the section and key at the end when missing. An
    /// existing key keeps its place and the spelling of its name. Line breaks
    /// and other control characters in the value become spaces; invalid UTF-8
    /// becomes '?'. Names that cannot be stored ("", or holding '=', '[', ']',
    /// control characters) are refused with false.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInt(std::string_view section, std::string_view key, std::int64_t value);
    /// Shortest text that reads back as exactly `value`.
    bool WriteFloat(std::string_view section, std::string_view key, double value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);

    /// Removes a key or a whole section; false when it was not there.
    bool EraseKey(std::string_view section, std::string_view key);
    bool EraseSection(std::string_view section);

private:
    struct Line {
        std::string key;    // empty for a comment line
        std::string value;  // the comment's whole text for a comment line
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);
    const Line* FindLine(std::string_view section, std::string_view key) const;

    std::vector<Section> sections_;
    bool readWhole_ = false;
    bool droppedLines_ = false;
};

/// Shortest decimal text that reads back as exactly `value` ("2.2", "65535",
/// "1e-300"); locale-independent.
std::string FormatDouble(double value);

}  // namespace nebulka
