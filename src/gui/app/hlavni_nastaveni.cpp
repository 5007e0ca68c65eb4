// Reading the settings at start and writing them at shutdown.
#include "app/hlavni.h"
#include "platform/System.h"

namespace nebulka {

void Tfrm_hlavni::ReadSettings() {
    ApplyLanguage(LanguageIndex(DefaultLanguageCode(EnvironmentValue("LANG"))));
    resize(1000, 650);
}

void Tfrm_hlavni::WriteSettings() {}

}  // namespace nebulka
