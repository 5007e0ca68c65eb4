/*
 * Builds the keyword-and-value dialog and runs it modally. Run fills the fields, chooses which one
 * gets the focus, centres the dialog on its parent and returns whether the confirm button closed
 * it; Key and Value then read the fields. Retranslate sets the title, the labels and the Cancel
 * caption. The confirm button's caption comes from each Run call instead.
 */
#include "gui/editor/okno_editace.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/text/TextIds.h"
#include "gui/common/Named.h"
#include "gui/common/UiText.h"

namespace nebulka {

Tfrm_editace::Tfrm_editace(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_editace");
    setModal(true);
    propertyLabel_ = Named(new QLabel(this), "Label1");
    valueLabel_ = Named(new QLabel(this), "Label2");
    e_vlastnost = Named(new QLineEdit(this), "e_vlastnost");
    // The fields refuse text beyond 8 characters for the keyword and 70 for the value, so nothing
    // longer reaches the caller.
    e_vlastnost->setMaxLength(8);
    e_hodnota = Named(new QLineEdit(this), "e_hodnota");
    e_hodnota->setMaxLength(70);
    tl_potvrzeni = Named(new QPushButton(this), "tl_potvrzeni");
    // As the default button, confirm takes Enter from either field.
    tl_potvrzeni->setDefault(true);
    tl_zrusit = Named(new QPushButton(this), "tl_zrusit");
    auto* grid = new QGridLayout(this);
    grid->addWidget(propertyLabel_, 0, 0);
    grid->addWidget(e_vlastnost, 0, 1);
    grid->addWidget(valueLabel_, 1, 0);
    grid->addWidget(e_hodnota, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(tl_potvrzeni);
    buttons->addWidget(tl_zrusit);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    connect(tl_potvrzeni, &QPushButton::clicked, this, &QDialog::accept);
    connect(tl_zrusit, &QPushButton::clicked, this, &QDialog::reject);
    // 420 by 166 is only the size the dialog opens at.
    resize(420, 166);
}

bool Tfrm_editace::Run(const QString& confirmText, const QString& key, bool keyEditable, const QString& value) {
    tl_potvrzeni->setText(confirmText);
    e_vlastnost->setText(key);
    // A disabled keyword field keeps a batch edit on the one keyword it was started for.
    e_vlastnost->setEnabled(keyEditable);
    e_hodnota->setText(value);
    // A new card starts at its keyword; a keyword already given (a batch edit,
    // or a card shown again to be mended) at its value.
    (keyEditable && key.isEmpty() ? e_vlastnost : e_hodnota)->setFocus();
    // The dialog is centred on the parent's geometry before exec() shows it, so it opens in place.
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    // Escape and the close box reject the dialog, which returns false like Cancel.
    return exec() == QDialog::Accepted;
}

QString Tfrm_editace::Key() const { return e_vlastnost->text(); }
QString Tfrm_editace::Value() const { return e_hodnota->text(); }

void Tfrm_editace::Retranslate(TLanguage language) {
    setWindowTitle(UiText(language, txEditing));
    propertyLabel_->setText(UiText(language, txProperty));
    valueLabel_->setText(UiText(language, txValue));
    tl_zrusit->setText(UiText(language, txCancel));
}

}  // namespace nebulka
