#pragma once
// The small dialog that asks for a keyword and a value.
#include <QDialog>

#include "core/text/jazyk.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace nebulka {

class Tfrm_editace : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_editace(QWidget* parent = nullptr);

    /// Shows the dialog with the given texts; `keyEditable` false for a batch
    /// edit of one keyword. `confirmText`: the caption of the confirm button.
    /// True when the user confirmed; then Key() and Value() hold the texts.
    bool Run(const QString& confirmText, const QString& key, bool keyEditable, const QString& value);
    QString Key() const;
    QString Value() const;

public slots:
    void Retranslate(TLanguage language);

private:
    QLabel* propertyLabel_;  ///< Label1
    QLabel* valueLabel_;  ///< Label2
    QLineEdit* e_vlastnost;
    QLineEdit* e_hodnota;
    QPushButton* tl_potvrzeni;
    QPushButton* tl_zrusit;
};

}  // namespace nebulka
