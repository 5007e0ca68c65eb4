#pragma once
#include <QPixmap>
#include <QString>

namespace nebulka {

/// The program's pictures by resource name ("ZNOVUNACIST", "SIPKA_DOLU",
/// "NASTAVENI", "HODINY", ...). Pictures are drawn by the program itself,
/// so nothing has to be shipped; an unknown name gives an empty pixmap.
QPixmap ResourcePicture(const QString& name, int size = 24);

}  // namespace nebulka
