// From the loaded samples to the display picture.
#include "app/hlavni.h"

namespace nebulka {

void Tfrm_hlavni::ShowPicture() { PictureChanged(); }

}  // namespace nebulka
