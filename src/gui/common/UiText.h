#pragma once
#include <QString>

#include "core/text/jazyk.h"

namespace nebulka {

/// Text number `index` of the language tables in `language`, for a widget.
inline QString UiText(TLanguage language, int index) { return QString::fromUtf8(Text(language, index)); }

}  // namespace nebulka
