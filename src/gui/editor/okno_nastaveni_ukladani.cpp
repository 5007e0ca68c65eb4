/*
 * The save-options dialog of the header editor offers two choices: update the files in place, or
 * write copies with a prefix, suffix and destination folder. The copies group is enabled only
 * while copies are chosen. OtevriNastaveni fills the folder field and runs the dialog modally, and
 * Save accepts unless the field names an existing folder that cannot be written. Target and
 * KontrolaAdresare then give the caller the choice and the destination check. Retranslate sets
 * every caption and the language that later messages use.
 */
#include "gui/editor/okno_nastaveni_ukladani.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/text/TextIds.h"
#include "gui/common/Named.h"
#include "gui/common/UiText.h"
#include "gui/common/okno_dialog.h"

namespace nebulka {

Tfrm_nastaveni_ukladani::Tfrm_nastaveni_ukladani(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_nastaveni_ukladani");
    setModal(true);
    setMinimumSize(537, 231);
    rb_UlozDoStavajicich = Named(new QRadioButton(this), "rb_UlozDoStavajicich");
    rb_VytvorKopie = Named(new QRadioButton(this), "rb_VytvorKopie");
    // Updating the files in place is the initial choice; the rb_VytvorKopieChange call at the end
    // of the constructor disables the copy settings to match it.
    rb_UlozDoStavajicich->setChecked(true);
    copySettingsBox_ = Named(new QGroupBox(this), "GroupBox1");
    lbl_predpona = new QLabel(copySettingsBox_);
    lbl_pripona = new QLabel(copySettingsBox_);
    lbl_adresar = new QLabel(copySettingsBox_);
    le_predpona = Named(new QLineEdit(copySettingsBox_), "le_predpona");
    le_pripona = Named(new QLineEdit(copySettingsBox_), "le_pripona");
    le_adresar = Named(new QLineEdit(copySettingsBox_), "le_adresar");
    tl_vybrat = Named(new QPushButton(copySettingsBox_), "tl_vybrat");
    tl_ulozit = Named(new QPushButton(this), "tl_ulozit");
    tl_ulozit->setDefault(true);
    tl_zrusit = Named(new QPushButton(this), "tl_zrusit");

    // Prefix and suffix share row 0, and the folder label spans row 1. The folder field takes
    // three columns of row 2 beside the browse button, and only the two text-field columns
    // stretch.
    auto* g = new QGridLayout(copySettingsBox_);
    g->addWidget(lbl_predpona, 0, 0);
    g->addWidget(le_predpona, 0, 1);
    g->addWidget(lbl_pripona, 0, 2);
    g->addWidget(le_pripona, 0, 3);
    g->addWidget(lbl_adresar, 1, 0, 1, 4);
    g->addWidget(le_adresar, 2, 0, 1, 3);
    g->addWidget(tl_vybrat, 2, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(tl_ulozit);
    buttons->addWidget(tl_zrusit);
    auto* v = new QVBoxLayout(this);
    v->addWidget(rb_UlozDoStavajicich);
    v->addWidget(rb_VytvorKopie);
    v->addWidget(copySettingsBox_, 1);
    v->addLayout(buttons);

    // Only the copies button is connected. Both radio buttons share this dialog as parent, so they
    // are auto-exclusive, and choosing either one toggles this one too.
    connect(rb_VytvorKopie, &QRadioButton::toggled, this, &Tfrm_nastaveni_ukladani::rb_VytvorKopieChange);
    connect(tl_vybrat, &QPushButton::clicked, this, &Tfrm_nastaveni_ukladani::tl_vybratClick);
    connect(tl_ulozit, &QPushButton::clicked, this, &Tfrm_nastaveni_ukladani::tl_ulozitClick);
    // Cancel rejects directly; only Save goes through the read-only check.
    connect(tl_zrusit, &QPushButton::clicked, this, &QDialog::reject);
    // This call runs once so that the group's enabled state matches the initial in-place choice.
    rb_VytvorKopieChange();
    resize(560, 240);
}

int Tfrm_nastaveni_ukladani::OtevriNastaveni(const QString& folder) {
    le_adresar->setText(folder);
    // The dialog is centred over the parent's top-level window before it is shown; without a
    // parent, Qt places it.
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    return exec();
}

SaveTarget Tfrm_nastaveni_ukladani::Target() const {
    SaveTarget t;
    t.Copies = rb_VytvorKopie->isChecked();
    t.Folder = le_adresar->text().toStdString();
    t.Prefix = le_predpona->text().toStdString();
    t.Suffix = le_pripona->text().toStdString();
    return t;
}

bool Tfrm_nastaveni_ukladani::KontrolaAdresare() {
    // Updating in place needs no destination folder, so there is nothing to check.
    if (rb_UlozDoStavajicich->isChecked()) return true;
    const QString dir = le_adresar->text();
    if (EnsureFolder(dir.toStdString())) return true;
    // The text holds the two characters \n for its line break.
    const QString text = UiText(language_, txCannotCreateDestinationFolder).replace("\\n", "\n").replace("%s", dir);
    // The message puts the folder text in place of %s. With no message dialog attached, nothing is
    // shown, but false is still returned and saving stops.
    if (dialog_) dialog_->Ask(text, UiText(language_, txError), 0);
    return false;
}

void Tfrm_nastaveni_ukladani::tl_vybratClick() {
    // The non-native directory dialog starts at the current field text. Cancelling returns an
    // empty string, and the field is then left as it was.
    const QString dir = QFileDialog::getExistingDirectory(this, UiText(language_, txSelectDirectory), le_adresar->text(),
                                                          QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (!dir.isEmpty()) le_adresar->setText(dir);
}

void Tfrm_nastaveni_ukladani::tl_ulozitClick() {
    const QFileInfo dir(le_adresar->text());
    // The field is checked whichever radio button is chosen, and only an existing, unwritable
    // folder blocks Save. A path that does not exist yet passes here and is handled by
    // KontrolaAdresare.
    if (dir.isDir() && !dir.isWritable()) {
        if (dialog_) dialog_->Ask(UiText(language_, txFolderIsReadOnly), UiText(language_, txError), 0);
        return;
    }
    accept();
}

void Tfrm_nastaveni_ukladani::rb_VytvorKopieChange() { copySettingsBox_->setEnabled(rb_VytvorKopie->isChecked()); }

// The language is kept so that the messages of KontrolaAdresare, the browse dialog and the
// read-only check use it.
void Tfrm_nastaveni_ukladani::Retranslate(TLanguage language) {
    language_ = language;
    setWindowTitle(UiText(language, txSaveOptions));
    rb_UlozDoStavajicich->setText(UiText(language, txUpdateCurrentFiles));
    rb_VytvorKopie->setText(UiText(language, txCreateCopies));
    copySettingsBox_->setTitle(UiText(language, txSettings));
    lbl_predpona->setText(UiText(language, txPrefix));
    lbl_pripona->setText(UiText(language, txSuffix));
    lbl_adresar->setText(UiText(language, txDirectoryForSavedFiles));
    tl_vybrat->setText(UiText(language, txSelectDirectory));
    tl_ulozit->setText(UiText(language, txSaveChanges));
    tl_zrusit->setText(UiText(language, txCancel));
}

}  // namespace nebulka
