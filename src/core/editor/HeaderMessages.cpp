/*
 * Turns the editor's problem codes and errno values into text in the user's language. Text
 * supplies the sentence for an id, Formatted puts the keyword into it, and Reason appends the
 * system's cause in parentheses for the write steps that carry an errno.
 */
#include "core/editor/HeaderMessages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/text/TextIds.h"

namespace nebulka {

namespace {

std::string Formatted(TLanguage language, int id, const std::string& arg) {
    const char* pattern = Text(language, id);
    // A null buffer of size 0 makes snprintf return only the needed length. A negative result
    // means formatting failed, and the bare pattern is returned instead.
    const int n = std::snprintf(nullptr, 0, pattern, arg.c_str());
    if (n < 0) return pattern;
    // One extra byte holds the terminator snprintf writes; the resize then drops it from the
    // string.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), pattern, arg.c_str());
    out.resize(static_cast<std::size_t>(n));
    return out;
}

/// The system's reason, in the program's words where it has them.
std::string Reason(int error, TLanguage language) {
    switch (error) {
        // No error gives an empty reason, so TextWithSystemReason adds no parentheses.
        case 0: return {};
        case ENOSPC: case EDQUOT: return Text(language, txNoSpaceLeft);
        case EACCES: case EPERM: return Text(language, txPermissionDenied);
        case EROFS: return Text(language, txFileIsReadOnly);
        case ENOENT: return Text(language, txFileDoesNotExist);
        case EFBIG: return Text(language, txFileTooLarge);
        // Codes without the program's own words fall back to the C library's message, which does
        // not follow `language`.
        default: return std::strerror(error);
    }
}

}  // namespace

std::string TextWithSystemReason(TLanguage language, int id, int error) {
    std::string s = Text(language, id);
    const std::string why = Reason(error, language);
    if (!why.empty()) s += " (" + why + ")";
    return s;
}

std::string CardProblemText(CardProblem problem, const std::string& key, TLanguage language) {
    // The blank keyword is shown as "" so that the message still names a keyword.
    const std::string shown = key.empty() ? std::string("\"\"") : key;
    switch (problem) {
        case CardProblem::None: return {};
        case CardProblem::KeyTooLong:
        // A keyword that is too long and one with bad characters share a message.
        case CardProblem::KeyCharacters: return Formatted(language, txKeywordInvalid, shown);
        case CardProblem::KeyStructural: return Formatted(language, txKeywordStructural, shown);
        case CardProblem::TextCharacters: return Formatted(language, txCardAsciiOnly, shown);
        case CardProblem::TooLong: return Formatted(language, txCardTooLong, shown);
    }
    // Reached only by a value outside the listed enumerators.
    return {};
}

std::string WriteProblemText(const HeaderWriteResult& r, TLanguage language) {
    switch (r.Problem) {
        case WriteProblem::None: return {};
        case WriteProblem::BadCard: return CardProblemText(r.Card, r.Key, language);
        case WriteProblem::SourceUnreadable: return TextWithSystemReason(language, txCannotReadHeader, r.Errno);
        case WriteProblem::NotFits: return Text(language, txNotFitsFile);
        case WriteProblem::SourceChanged: return Text(language, txFileChangedSinceRead);
        // ReadOnlyFile gets no reason appended, even though the writer stores an errno with it.
        case WriteProblem::ReadOnlyFile: return Text(language, txFileIsReadOnly);
        case WriteProblem::CannotCreate: return TextWithSystemReason(language, txCannotCreateFileIn, r.Errno);
        case WriteProblem::WriteFailed: return TextWithSystemReason(language, txWriteFailed, r.Errno);
        case WriteProblem::StillBeingWritten: return Text(language, txFileStillBeingWritten);
        case WriteProblem::Busy: return Text(language, txFileBusy);
        case WriteProblem::DestinationExists: return Text(language, txDestinationExists);
        case WriteProblem::Interrupted: return Text(language, txWriteInterrupted);
    }
    return {};
}

std::string ReadProblemText(HeaderReadProblem problem, TLanguage language) {
    switch (problem) {
        case HeaderReadProblem::None: return {};
        // The read result carries no errno, so no system reason can be added here.
        case HeaderReadProblem::CannotOpen: return Text(language, txCannotReadHeader);
        case HeaderReadProblem::NotFits: return Text(language, txNotFitsFile);
        case HeaderReadProblem::ImageInExtension: return Text(language, txImageInExtension);
    }
    return {};
}

}  // namespace nebulka
