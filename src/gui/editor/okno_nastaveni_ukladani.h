#pragma once
// Where the header editor saves: into the files, or into copies.
#include <QDialog>

#include "core/editor/HeaderWriter.h"
#include "core/text/jazyk.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace nebulka {

class Tfrm_dialog;

class Tfrm_nastaveni_ukladani : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_nastaveni_ukladani(QWidget* parent = nullptr);
    void SetMessageDialog(Tfrm_dialog* dialog) { dialog_ = dialog; }

    /// Puts `folder` into the folder field and shows the dialog modally;
    /// returns its result (QDialog::Accepted for save).
    int OtevriNastaveni(const QString& folder);
    /// The choice: update the files, or copies with prefix, suffix, folder.
    SaveTarget Target() const;
    /// The destination check: for copies the folder exists or is created
    /// (with its parents); otherwise message 116. True when saving may go on.
    bool KontrolaAdresare();

public slots:
    void Retranslate(TLanguage language);

private:
    void tl_vybratClick();
    void tl_ulozitClick();
    void rb_VytvorKopieChange();

    Tfrm_dialog* dialog_ = nullptr;
    TLanguage language_ = kEnglish;
    QRadioButton* rb_UlozDoStavajicich;
    QRadioButton* rb_VytvorKopie;
    QGroupBox* copySettingsBox_;  ///< GroupBox1: where copies go
    QLabel* lbl_predpona;
    QLabel* lbl_pripona;
    QLabel* lbl_adresar;
    QLineEdit* le_predpona;
    QLineEdit* le_pripona;
    QLineEdit* le_adresar;
    QPushButton* tl_vybrat;
    QPushButton* tl_ulozit;
    QPushButton* tl_zrusit;
};

}  // namespace nebulka
