#pragma once
// Texts of the status bar that describe the loaded image or a failed load.
#include <cstdint>
#include <string>

#include "core/image/DataKind.h"
#include "core/image/LoadError.h"
#include "core/text/jazyk.h"

namespace nebulka {

/// The data-kind words of the status bar: "16 bit " + the language's word for
/// integer or float samples ("celočíselný"/"integer", "desetinný"/"float");
/// "???" for dkUnknown and anything unknown.
std::string DataKindText(TDataKind kind, TLanguage language);

/// Index of the language text (a TextId) that describes a load error
/// (TLoadError); 0 for none.
int LoadErrorTextIndex(TLoadError code);

}  // namespace nebulka
