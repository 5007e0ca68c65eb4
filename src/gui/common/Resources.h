#pragma once
#include <QPixmap>
#include <QString>

namespace nebulka {

/// The program's pictures by resource name ("ZNOVUNACIST", "SIPKA_DOLU",
/// "NASTAVENI", "HODINY", ...). Pictures are drawn by the program itself,
/// so nothing has to be shipped; an unknown name gives an empty pixmap.
/// In the night scheme the pictures come in red (gui/common/NightView.h).
QPixmap ResourcePicture(const QString& name, int size = 24);
/// The night scheme was put on or off: the pictures asked for from now on follow.
void SetNightPictures(bool night);

}  // namespace nebulka
