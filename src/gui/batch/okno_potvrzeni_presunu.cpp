/*
 * Builds the confirmation dialog of a batch move: a two-column list of frames with tick boxes, a
 * Move button that accepts the dialog and a Cancel button that rejects it. Fill loads the frames
 * all ticked, and Ticked reads the tick states back in the same row order. Every tick change
 * recounts the ticked rows, so the Move button shows the count and is disabled at zero.
 * Retranslate sets the texts and recounts as well, so it may run before Fill, on an empty list.
 */
#include "gui/batch/okno_potvrzeni_presunu.h"
#include "core/text/TextIds.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/common/UiText.h"

namespace nebulka {

Tfrm_PotvrzeniPresunu::Tfrm_PotvrzeniPresunu(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_PotvrzeniPresunu");
    setModal(true);
    resize(560, 420);
    lbl_text = new QLabel(this);
    lbl_text->setObjectName("lbl_text");
    lbl_text->setWordWrap(true);
    lv_snimky = new QTreeWidget(this);
    lv_snimky->setObjectName("lv_snimky");
    lv_snimky->setColumnCount(2);
    lv_snimky->setRootIsDecorated(false);
    lv_snimky->setUniformRowHeights(true);
    lv_snimky->setSelectionMode(QAbstractItemView::SingleSelection);
    lv_snimky->header()->setStretchLastSection(true);
    tl_presunout = new QPushButton(this);
    tl_presunout->setObjectName("tl_presunout");
    tl_nepresouvat = new QPushButton(this);
    tl_nepresouvat->setObjectName("tl_nepresouvat");
    tl_presunout->setDefault(true);

    auto* v = new QVBoxLayout(this);
    v->addWidget(lbl_text);
    v->addWidget(lv_snimky, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(tl_presunout);
    buttons->addWidget(tl_nepresouvat);
    v->addLayout(buttons);

    connect(tl_presunout, &QPushButton::clicked, this, &QDialog::accept);
    connect(tl_nepresouvat, &QPushButton::clicked, this, &QDialog::reject);
    connect(lv_snimky, &QTreeWidget::itemChanged, this, [this] { UpdateMoveButton(); });
    // Runs before any Fill: the list is still empty, so the Move button starts with a count of 0
    // and disabled.
    Retranslate(language_);
}

void Tfrm_PotvrzeniPresunu::Fill(const std::vector<MoveCandidate>& frames) {
    {
        // itemChanged is blocked while rows are added and ticked, so UpdateMoveButton runs once
        // after the loop and not once per row.
        const QSignalBlocker block(lv_snimky);
        lv_snimky->clear();
        for (const MoveCandidate& f : frames) {
            auto* item = new QTreeWidgetItem(lv_snimky, {f.Name, f.Figures});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Checked);
        }
    }
    lv_snimky->resizeColumnToContents(0);
    // The name column fits its longest name plus 24 pixels for the tick box, but takes at most
    // three fifths of the dialog's width; at the initial width of 560 that cap is 336.
    lv_snimky->setColumnWidth(0, std::min(lv_snimky->columnWidth(0) + 24, width() * 3 / 5));
    UpdateMoveButton();
}

std::vector<bool> Tfrm_PotvrzeniPresunu::Ticked() const {
    std::vector<bool> out;
    for (int i = 0; i < lv_snimky->topLevelItemCount(); ++i)
        out.push_back(lv_snimky->topLevelItem(i)->checkState(0) == Qt::Checked);
    return out;
}

void Tfrm_PotvrzeniPresunu::UpdateMoveButton() {
    // Counts the rows whose tick state is exactly Checked; the count of an empty list is 0, which
    // disables the button.
    int ticked = 0;
    for (int i = 0; i < lv_snimky->topLevelItemCount(); ++i)
        ticked += lv_snimky->topLevelItem(i)->checkState(0) == Qt::Checked;
    tl_presunout->setText(UiText(language_, txMoveTicked).replace("%d", QString::number(ticked)));
    tl_presunout->setEnabled(ticked > 0);
}

void Tfrm_PotvrzeniPresunu::Retranslate(TLanguage language) {
    language_ = language;
    setWindowTitle(UiText(language, txConfirmMove));
    lbl_text->setText(UiText(language, txFramesToMove));
    lv_snimky->setHeaderLabels({UiText(language, txFile), UiText(language, txMedianOutOfRange)});
    tl_nepresouvat->setText(UiText(language, txCancel));
    UpdateMoveButton();
}

}  // namespace nebulka
