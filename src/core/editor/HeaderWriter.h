#pragma once
// Writing edited primary headers: into the file itself or into a copy. The
// data unit and everything after the header are carried over byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/CardFormat.h"
#include "editor/HeaderCards.h"

namespace nebulka {

/// Why a header could not be written.
enum class WriteProblem : std::uint8_t {
    None = 0,
    BadCard,         ///< a changed or added card cannot be written (Card, Key say which and why)
    SourceUnreadable,///< the source cannot be opened or read (Errno)
    NotFits,         ///< the source has no FITS header (any more)
    SourceChanged,   ///< the source's header is no longer the one the cards were read from
    ReadOnlyFile,    ///< the file to update may not be written
    CannotCreate,    ///< the new file cannot be created in the destination folder (Errno)
    WriteFailed,     ///< writing or saving the new file failed (Errno)
};

struct HeaderWriteResult {
    WriteProblem Problem = WriteProblem::None;
    CardProblem Card = CardProblem::None;  ///< for BadCard
    std::string Key;                        ///< for BadCard: the card's keyword
    int Errno = 0;                          ///< the system's error number, when one applies
    bool InPlace = false;                   ///< the destination was the source itself
    bool Ok() const { return Problem == WriteProblem::None; }
};

/// The header block of the cards: every card not marked for deletion in
/// order, unchanged ones as the 80 bytes read, changed and added ones
/// formatted by FormatCard; then END and blank cards to a whole number of
/// 2880-byte blocks. Structural cards cannot be changed, deleted or added.
HeaderWriteResult BuildHeaderBlock(const THlavickaSouboru& cards, std::string& block);

/// Writes `source` with its primary header replaced by the block of `cards`
/// to `destination`; the bytes after the source's header follow unchanged,
/// streamed. The new file is written to a temporary file in the destination's
/// folder, flushed and renamed over the destination, so any failure leaves
/// the destination (and the source) as they were and removes the temporary
/// file. When the destination is the source itself (the same file, also
/// through a link), the source is updated in place and keeps its permission
/// bits; a source that may not be written is refused. Before writing, the
/// source's header must still hold the cards `cards` were read from.
HeaderWriteResult WriteHeaderFile(const std::string& source, const std::string& destination,
                                  const THlavickaSouboru& cards);

/// Where a save puts a file.
struct SaveTarget {
    bool Copies = false;   ///< false: update the files themselves
    std::string Folder;    ///< destination folder of copies
    std::string Prefix;    ///< copies: "<prefix>_" before the name when not blank
    std::string Suffix;    ///< copies: "_<suffix>" before the extension when not blank
};

/// The destination of the file `name` of `sourceFolder`: the file itself, or
/// Folder/prefix_name_suffix.ext for copies (prefix and suffix trimmed, no
/// underscore for a blank one).
std::string DestinationPath(const std::string& sourceFolder, const std::string& name, const SaveTarget& target);

/// Creates `folder` with any missing parents; true when it exists as a folder.
bool EnsureFolder(const std::string& folder);

}  // namespace nebulka
