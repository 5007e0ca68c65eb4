#pragma once
// Writing edited primary headers: into the file itself or into a copy. The
// data unit and everything after the header are carried over byte for byte.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/editor/CardFormat.h"
#include "core/editor/HeaderCards.h"
#include "core/image/ImageModel.h"

namespace nebulka {

/// Why a header could not be written.
enum class WriteProblem : std::uint8_t {
    None = 0,
    BadCard,         ///< a changed or added card cannot be written (Card, Key say which and why)
    SourceUnreadable,///< the source cannot be opened or read (Errno)
    NotFits,         ///< the source has no FITS header (any more), or is no regular file
    SourceChanged,   ///< the source is no longer the file the cards were read from, or changed while written
    ReadOnlyFile,    ///< the file to update may not be written
    CannotCreate,    ///< the new file cannot be created in the destination folder (Errno)
    WriteFailed,     ///< writing or saving the new file failed (Errno)
    StillBeingWritten,  ///< the source is shorter than its header announces (a copy still running)
    Busy,               ///< another process holds the source's lock (another update of it)
    DestinationExists,  ///< a copy would replace a file of that name
    Interrupted,        ///< a termination signal or the caller stopped the write; nothing was written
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

/// What a header write may do besides the plain case.
struct HeaderWriteOptions {
    /// A copy may take the place of an existing file of its name (the user
    /// said so); without it a copy never replaces a file.
    bool ReplaceExisting = false;
    /// Called after each piece of the data carried over, with the bytes done
    /// and all of them; returning false stops the write (nothing is written).
    std::function<bool(std::int64_t done, std::int64_t total)> Progress;
};

/// Writes `source` with its primary header replaced by the block of `cards`
/// to `destination`; the bytes after the source's header follow unchanged,
/// streamed.
///
/// The new file is written into a file without a name in the destination's
/// folder and takes its name only when it is whole, so any failure, and a
/// process killed meanwhile, leaves the destination and the source as they
/// were and no file behind. SIGTERM, SIGHUP and SIGINT during the write stop
/// it (nothing written) and then end the process as they ask.
///
/// When the destination is the source itself (the same file, also through a
/// symbolic link), the source is updated: the real file is replaced and keeps
/// its permission bits, and its owner and group where the process may give
/// them. A hard link to it keeps the former file (links are split). A source
/// that may not be written is refused. Otherwise the destination is a copy,
/// which never replaces a file unless `options` allow it.
///
/// The source is refused when its header no longer holds the cards `cards`
/// were read from, when it is shorter than its header announces (still being
/// written), and when another process holds its lock (flock; taken here for
/// the whole write). Just before the new file takes its name the source must
/// be as it was read: the same file under its name, the same size, time of
/// change and header bytes; else nothing is written.
HeaderWriteResult WriteHeaderFile(const std::string& source, const std::string& destination,
                                  const THlavickaSouboru& cards, const HeaderWriteOptions& options = {});

/// Bytes of the primary data unit `header` announces (BITPIX, NAXISn, PCOUNT,
/// GCOUNT), without the padding to a whole block; -1 when it cannot be told.
std::int64_t AnnouncedDataBytes(const std::vector<TFitHeaderLine>& header);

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

/// One file of a save: read from Source, written to Destination.
struct SaveItem {
    std::string Source;
    std::string Destination;
};

/// Destinations of a save that must not be written without a word.
struct SaveClashes {
    std::vector<std::string> Existing;    ///< copies whose name another file holds already
    std::vector<std::string> SameTarget;  ///< names that two or more sources would be written to
    std::vector<std::string> Originals;   ///< copies that would be one of the save's sources
    bool Any() const { return !Existing.empty() || !SameTarget.empty() || !Originals.empty(); }
};

/// Looks at the destinations of a save before anything is written. For
/// copies (`copies` true): a destination that is one of the sources (an empty
/// prefix and suffix into the source's own folder, also through links), a
/// destination held by another file, and one destination for several
/// sources. Updates of the files themselves have no clashes.
SaveClashes FindSaveClashes(const std::vector<SaveItem>& items, bool copies);

/// Creates `folder` with any missing parents; true when it exists as a folder.
bool EnsureFolder(const std::string& folder);

}  // namespace nebulka
