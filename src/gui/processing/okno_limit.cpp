/*
 * A modal dialog asks for a limit. ShowLimitDialog stores the units, picks the validator and the
 * range text, clears the entry and runs the dialog. OK or Return go to tl_OKClick, which parses
 * the text with ParseLimitInUnits against the stored Units. A good value is accepted with
 * EnteredLimit. Any other text turns the range red and keeps the dialog open. An empty entry
 * rejects, so the caller gets 0.
 */
#include "gui/processing/okno_limit.h"
#include "core/text/TextIds.h"

#include "gui/common/UiText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/processing/Stretch.h"

namespace nebulka {

Tfrm_limit::Tfrm_limit(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_limit");
    setModal(true);
    captionLabel_ = new QLabel(this);
    captionLabel_->setObjectName("Label1");
    ZadanyLimit = new QLineEdit(this);
    ZadanyLimit->setObjectName("ZadanyLimit");
    // Both validators are children of the entry, so Qt deletes them with it, though only one is
    // set at a time. The decimal one lets signs, a point or comma and an exponent through, for
    // values in the file's units.
    digitsValidator_ = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), ZadanyLimit);
    decimalValidator_ = new QRegularExpressionValidator(QRegularExpression("[-+0-9.,eE]*"), ZadanyLimit);
    ZadanyLimit->setValidator(digitsValidator_);
    rangeLabel_ = new QLabel(this);
    rangeLabel_->setObjectName("Label2");
    tl_OK = new QPushButton("OK", this);
    tl_OK->setObjectName("tl_OK");
    tl_OK->setAutoDefault(true);
    tl_OK->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(ZadanyLimit, 1);
    row->addWidget(rangeLabel_);
    auto* v = new QVBoxLayout(this);
    v->addWidget(captionLabel_);
    v->addLayout(row);
    v->addWidget(tl_OK, 0, Qt::AlignRight);
    connect(tl_OK, &QPushButton::clicked, this, &Tfrm_limit::tl_OKClick);
    connect(ZadanyLimit, &QLineEdit::returnPressed, this, &Tfrm_limit::tl_OKClick);
}

void Tfrm_limit::Retranslate(TLanguage language) {
    const QString caption = UiText(language, txHistogramLimit);
    setWindowTitle(caption);
    captionLabel_->setText(caption + ":");
}

void Tfrm_limit::changeEvent(QEvent* e) {
    // A maximise or minimise request is undone at once, so the dialog keeps its normal size.
    if (e->type() == QEvent::WindowStateChange && windowState() != Qt::WindowNoState) setWindowState(Qt::WindowNoState);
    QDialog::changeEvent(e);
}

void Tfrm_limit::tl_OKClick() {
    const QString text = ZadanyLimit->text().trimmed();
    if (text.isEmpty()) {
        reject();
        return;
    }
    std::uint64_t limit = 0;
    // Text the validator let through can still be refused here, for example a number outside the
    // range shown beside the entry. Units comes from the last ShowLimitDialog call.
    if (ParseLimitInUnits(text.toStdString(), Units, limit)) {
        EnteredLimit = limit;
        accept();
        return;
    }
    // Refused: the allowed range beside the entry turns red and the entry is
    // selected for typing anew.
    rangeLabel_->setStyleSheet("color: #d00000; font-weight: bold;");
    ZadanyLimit->selectAll();
    ZadanyLimit->setFocus();
}

std::uint64_t Tfrm_limit::ShowLimitDialog(int rangeClass, const QPoint& where) {
    // The FileUnits is built from the range class alone, then takes the same path as the
    // unit-aware overload.
    FileUnits units;
    units.RangeClass = rangeClass;
    return ShowLimitDialog(units, where);
}

std::uint64_t Tfrm_limit::ShowLimitDialog(const FileUnits& units, const QPoint& where) {
    LimitRangeClass = units.RangeClass;
    Units = units;
    EnteredLimit = 0;
    // Digits only for positions; a signed decimal number in the file's units.
    ZadanyLimit->setValidator(units.On ? decimalValidator_ : digitsValidator_);
    // The range the entry is checked against.
    rangeLabel_->setText(QString::fromStdString(LimitRangeText(units)));
    // Clears the red mark left by a refusal in an earlier run.
    rangeLabel_->setStyleSheet(QString());
    ZadanyLimit->clear();
    ZadanyLimit->setFocus();
    move(where);
    // exec blocks in a local event loop until tl_OKClick accepts, or until the dialog is rejected
    // by an empty entry, Escape or closing the window.
    return exec() == QDialog::Accepted ? EnteredLimit : 0;
}

}  // namespace nebulka
