#pragma once
#include <QDialog>
#include <cstdint>

#include "core/text/jazyk.h"
#include "core/view/FileUnits.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QValidator;

namespace nebulka {

/// The limit dialog: asks for the maximum of the limit sliders' scale.
class Tfrm_limit : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_limit(QWidget* parent = nullptr);

    /// Shows the dialog for range class c at `where` (screen position) and
    /// returns the entered limit, or 0 when none was accepted.
    std::uint64_t ShowLimitDialog(int rangeClass, const QPoint& where);
    /// The same with the value entered in the file's own units when `units`
    /// is on (a decimal number; the limit returned is the position it stands for).
    std::uint64_t ShowLimitDialog(const FileUnits& units, const QPoint& where);
    /// The OK button: empty text cancels, a valid limit accepts, anything else keeps the dialog open.
    void tl_OKClick();
    /// The captions in `language` (text "Limit").
    void Retranslate(TLanguage language);

protected:
    void changeEvent(QEvent* e) override;

private:
    int LimitRangeClass = 1;
    FileUnits Units;
    std::uint64_t EnteredLimit = 0;
    QLabel* captionLabel_;  ///< Label1
    QLabel* rangeLabel_;  ///< Label2: the allowed range
    QLineEdit* ZadanyLimit;
    QPushButton* tl_OK;
    QValidator* digitsValidator_ = nullptr;
    QValidator* decimalValidator_ = nullptr;
};

}  // namespace nebulka
