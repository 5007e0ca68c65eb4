#pragma once
// The user's words for what went wrong while reading or writing a header.
#include <string>

#include "core/editor/HeaderWriter.h"
#include "core/text/jazyk.h"

namespace nebulka {

/// "Card KEY does not fit into 80 characters." and the like, in `language`.
std::string CardProblemText(CardProblem problem, const std::string& key, TLanguage language);

/// Why a header could not be written: the card's problem, or the step that
/// failed followed by the system's reason (no space left, permission denied...).
std::string WriteProblemText(const HeaderWriteResult& result, TLanguage language);

/// The text `id` followed by the system's reason for `error` in
/// parentheses ("Writing failed (No space left on the disk)").
std::string TextWithSystemReason(TLanguage language, int id, int error);

/// Why the cards of a file could not be read.
std::string ReadProblemText(HeaderReadProblem problem, TLanguage language);

}  // namespace nebulka
