#pragma once
#include <QDialog>

#include "core/text/jazyk.h"

class QLabel;
class QPushButton;

namespace nebulka {

/// The About window: the program's title and logo, the build date and the
/// camera raw library with its version. Opened with F1; Enter, Escape,
/// Space, F1 and its button close it.
class Tfrm_oprogramu : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_oprogramu(QWidget* parent = nullptr);

    /// The text of infoLabel_ in `language` (rebuilt every time the window opens).
    QString InfoText(TLanguage language) const;

public slots:
    void Retranslate(TLanguage language);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FormShow();

    TLanguage language_ = kEnglish;
    QLabel* titleLabel_;  ///< Label1: the program name
    QLabel* logoLabel_;  ///< Image1: the logo
    QLabel* infoLabel_;  ///< Label5: version, libraries, licence
    QPushButton* okButton_;  ///< Button1
};

/// The program's logo, drawn by the program: a glowing nebula with stars.
QPixmap LogoPicture(int size);

}  // namespace nebulka
