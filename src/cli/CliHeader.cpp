// nebulka-cli header: change primary-header cards of FITS files, in place or
// into copies, through the same writer as the program's header editor.
#include <csignal>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cli/Commands.h"
#include "core/editor/CardFormat.h"
#include "core/editor/HeaderCards.h"
#include "core/editor/HeaderMessages.h"
#include "core/editor/HeaderWriter.h"
#include "core/image/FitsHdus.h"
#include "core/text/jazyk.h"

namespace nebulka::cli {

namespace {

void HeaderUsage(std::FILE* out) {
    std::fputs(
        "usage: nebulka-cli header FILE... [--set KEY=VALUE]... [--delete KEY]...\n"
        "                          [--copy-to DIR [--prefix P] [--suffix S]]\n"
        "       nebulka-cli header FILE... --hdu N\n"
        "  Without --set or --delete: lists the primary-header cards of each FILE.\n"
        "  --hdu N           lists the cards of HDU N as stored, counted from 0 for the\n"
        "                    primary HDU (only the primary header can be changed)\n"
        "  --set KEY=VALUE   sets the value of the first card KEY (not deleted), or adds\n"
        "                    the card before END; VALUE may end in \" / comment\"; a value that is\n"
        "                    not a number, T, F or a quoted string is written as a string\n"
        "  --delete KEY      removes every card KEY\n"
        "  --copy-to DIR     writes copies into DIR (made when missing) instead of\n"
        "                    updating the files: DIR/P_NAME_S.EXT\n"
        "  The data after the header is copied byte for byte. Every file is written\n"
        "  to a temporary file and renamed, so a failure leaves it as it was.\n"
        "  SIMPLE, BITPIX, NAXIS, NAXISn, EXTEND, PCOUNT, GCOUNT and END cannot be changed.\n",
        out);
}

// The folder part of path for DestinationPath: "a.fits" gives ".", "/a.fits" gives "/" so the root
// is kept, and "d/x/a.fits" gives "d/x".
std::string Folder(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// The part after the last slash, or the whole path when it has none.
std::string Name(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Parses every argument first, checks every --set and --delete card, reads and edits all headers
// in memory, checks all destinations for clashes, and only then writes; the card checks and the
// clash check end the command before any file is written. Exit codes: 0 when all went well, 2 for
// usage and card errors, 1 when a file could not be read or written or a clash was found.
int RunHeader(const Args& args) {
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> sets;
    std::vector<std::string> deletes;
    SaveTarget target;
    bool prefixOrSuffix = false;
    int hdu = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Options that take a value match only when one follows; otherwise they fall through to
        // the unknown-option error below.
        const bool hasValue = i + 1 < args.size();
        if (IsHelpFlag(a)) {
            HeaderUsage(stdout);
            return 0;
        } else if (a == "--set" && hasValue) {
            // Split at the first '=', so the value may itself hold '=', e.g. KEY=a=b sets KEY to
            // a=b; an empty key is caught by the card check.
            const std::string& kv = args[++i];
            const auto eq = kv.find('=');
            if (eq == std::string::npos) {
                std::fprintf(stderr, "header: --set needs KEY=VALUE, not '%s'\n", TerminalText(kv).c_str());
                return 2;
            }
            sets.emplace_back(NormalisedKey(kv.substr(0, eq)), kv.substr(eq + 1));
        } else if (a == "--hdu" && hasValue && ParseHdu(args[i + 1], hdu)) {
            ++i;
        } else if (a == "--hdu") {
            std::fputs("header: --hdu wants an HDU number (0 the primary HDU)\n", stderr);
            return 2;
        } else if (a == "--delete" && hasValue) {
            deletes.push_back(NormalisedKey(args[++i]));
        } else if (a == "--copy-to" && hasValue) {
            target.Copies = true;
            target.Folder = args[++i];
        } else if (a == "--prefix" && hasValue) {
            target.Prefix = args[++i];
            prefixOrSuffix = true;
        } else if (a == "--suffix" && hasValue) {
            target.Suffix = args[++i];
            prefixOrSuffix = true;
        } else if (IsOptionLike(a)) {
            std::fprintf(stderr, "header: unknown option or missing value '%s'\n", TerminalText(a).c_str());
            HeaderUsage(stderr);
            return 2;
        } else {
            files.push_back(a);
        }
    }
    // --prefix and --suffix only name copies, so they are refused without --copy-to.
    if (files.empty() || (prefixOrSuffix && !target.Copies) || (target.Copies && target.Folder.empty())) {
        HeaderUsage(stderr);
        return 2;
    }
    // Listing an HDU by number is read-only and cannot be combined with edits or copies.
    if (hdu >= 0 && (!sets.empty() || !deletes.empty() || target.Copies)) {
        std::fputs("header: --hdu lists the cards of an HDU; only the primary header can be changed\n", stderr);
        return 2;
    }
    if (hdu >= 0) {
        int failures = 0;
        for (const auto& path : files) {
            std::vector<std::string> cards;
            // anyHdu is true: every HDU the scan reached can be listed, whether or not it holds an
            // image.
            if (CheckImageHdu("header", path, hdu, true) != 0 || !ReadHduCards(path, hdu, cards)) {
                ++failures;
                continue;
            }
            if (files.size() > 1) std::printf("%s:\n", TerminalText(path).c_str());
            for (const auto& card : cards) {
                // Trailing blanks of the 80-column card are trimmed; a card of blanks only prints
                // as an empty line.
                const auto end = card.find_last_not_of(' ');
                std::printf("%s\n", TerminalText(card.substr(0, end == std::string::npos ? 0 : end + 1)).c_str());
            }
        }
        return failures ? 1 : 0;
    }
    // Every card is checked before any file is touched.
    for (const auto& [key, value] : sets) {
        std::string card;
        // FormatCard is run only for its verdict; the card text it builds is discarded.
        const CardProblem p = key.empty() ? CardProblem::KeyCharacters : FormatCard(key, value, card);
        if (p != CardProblem::None) {
            std::fprintf(stderr, "header: %s\n", TerminalText(CardProblemText(p, key, kEnglish)).c_str());
            return 2;
        }
    }
    for (const auto& key : deletes) {
        const CardProblem p = CheckKey(key);
        if (p != CardProblem::None) {
            std::fprintf(stderr, "header: %s\n", TerminalText(CardProblemText(p, key, kEnglish)).c_str());
            return 2;
        }
    }

    // A file larger than the process may write fails as a write error
    // instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);

    // Edited headers wait here until every destination has passed the clash check, so no file is
    // written when any clash is found.
    struct Pending {
        std::string Path;
        std::string Destination;
        THlavickaSouboru Cards;
    };
    std::vector<Pending> pending;
    int failures = 0;
    for (const auto& path : files) {
        THlavickaSouboru h;
        // A file that cannot be read is counted as a failure and skipped; the other files go on.
        if (const HeaderReadProblem p = NactiHlavicku(path, h); p != HeaderReadProblem::None) {
            std::fprintf(stderr, "header: %s: %s\n", TerminalText(path).c_str(), ReadProblemText(p, kEnglish).c_str());
            ++failures;
            continue;
        }
        // With no edits the command only lists the primary header of each file and never writes.
        if (sets.empty() && deletes.empty()) {
            if (files.size() > 1) std::printf("%s:\n", TerminalText(path).c_str());
            for (const auto& z : h.Zaznamy) {
                const auto end = z.Obraz.find_last_not_of(' ');
                std::printf("%s\n", TerminalText(z.Obraz.substr(0, end == std::string::npos ? 0 : end + 1)).c_str());
            }
            continue;
        }
        // All deletions are marked before any --set is applied, whatever order the options came
        // in.
        for (const auto& key : deletes)
            for (auto& z : h.Zaznamy)
                if (z.Klic == key) z.Smazat = true;
        for (const auto& [key, value] : sets) SetOrAddCard(h, key, value);
        // A header that ends up as it was, e.g. after a --delete of a key it lacks, is reported
        // and not written.
        if (!h.Changed()) {
            std::printf("%s: nothing to change\n", TerminalText(path).c_str());
            continue;
        }
        pending.push_back({path, DestinationPath(Folder(path), Name(path), target), std::move(h)});
    }

    // Copies never replace a file: every clash is named before anything is written.
    std::vector<SaveItem> items;
    for (const auto& p : pending) items.push_back({p.Path, p.Destination});
    // Clashes are looked for over the whole batch at once, since two files of the batch can clash
    // with each other.
    const SaveClashes clashes = FindSaveClashes(items, target.Copies);
    if (clashes.Any()) {
        auto list = [](const char* what, const std::vector<std::string>& names) {
            if (names.empty()) return;
            std::fprintf(stderr, "header: %s\n", what);
            for (const auto& n : names) std::fprintf(stderr, "  %s\n", TerminalText(n).c_str());
        };
        list("copies would overwrite the original files (choose another folder, --prefix or --suffix):",
             clashes.Originals);
        list("several files would be written to one name:", clashes.SameTarget);
        list("copies would replace existing files:", clashes.Existing);
        std::fprintf(stderr, "header: nothing written\n");
        return 1;
    }

    // The folder is made only when there is something to write, and only after the clash check
    // passed.
    if (target.Copies && !pending.empty() && !EnsureFolder(target.Folder)) {
        std::fprintf(stderr, "header: cannot create destination folder '%s'\n", TerminalText(target.Folder).c_str());
        return 1;
    }
    int written = 0;
    for (const auto& p : pending) {
        // Each file is written on its own; a failure is reported and counted, and the next file is
        // still written.
        const HeaderWriteResult r = WriteHeaderFile(p.Path, p.Destination, p.Cards);
        if (!r.Ok()) {
            std::fprintf(stderr, "header: %s: %s\n", TerminalText(p.Path).c_str(),
                         TerminalText(WriteProblemText(r, kEnglish)).c_str());
            ++failures;
            continue;
        }
        ++written;
        if (r.InPlace)
            std::printf("%s: updated\n", TerminalText(p.Path).c_str());
        else
            std::printf("%s -> %s\n", TerminalText(p.Path).c_str(), TerminalText(p.Destination).c_str());
        std::fflush(stdout);  // told before a signal may end the process during the next file
    }
    // No summary when nothing was pending, e.g. when every header was unchanged or unreadable.
    if (!pending.empty()) {
        if (target.Copies)
            std::printf("%d %s written to %s\n", written, written == 1 ? "copy" : "copies",
                        TerminalText(target.Folder).c_str());
        else
            std::printf("%d %s updated\n", written, written == 1 ? "file" : "files");
    }
    // 1 when any file failed to be read or written, even if others succeeded.
    return failures ? 1 : 0;
}

}  // namespace nebulka::cli
