#include "view/InfoPanel.h"
#include "app/TextIds.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/UiText.h"
#include "browse/PreferredOrder.h"
#include "view/ImageDocument.h"
#include "view/PictureOf.h"

namespace nebulka {

InfoPanel::InfoPanel(const ImageDocument& document, QWidget* parent) : QWidget(parent), doc_(document) {
    setObjectName("pnl_Informace");
    auto* iv = new QVBoxLayout(this);
    iv->setContentsMargins(4, 4, 4, 4);
    pbNavigace = new QWidget(this);
    pbNavigace->setObjectName("pbNavigace");
    pbNavigace->setFixedHeight(200);
    pbNavigace->setAttribute(Qt::WA_OpaquePaintEvent);
    pbNavigace->installEventFilter(this);
    vlParametry = new QTableWidget(0, 2, this);
    vlParametry->setObjectName("vlParametry");
    vlParametry->verticalHeader()->hide();
    vlParametry->horizontalHeader()->setStretchLastSection(true);
    vlParametry->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vlParametry->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(vlParametry, &QTableWidget::cellDoubleClicked, this, &InfoPanel::EditorRequested);
    iv->addWidget(pbNavigace);
    iv->addWidget(vlParametry, 1);
    tl_VlastniRazeni = new QPushButton(this);
    tl_VlastniRazeni->setObjectName("tl_VlastniRazeni");
    // The column may be narrower than the caption; the caption then shows as
    // far as it fits, and the column keeps its room for the image.
    tl_VlastniRazeni->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    iv->addWidget(tl_VlastniRazeni);
    connect(tl_VlastniRazeni, &QPushButton::clicked, this, &InfoPanel::CustomOrderRequested);
}

void InfoPanel::ShowHeader(const std::vector<TFitHeaderLine>& header) {
    vlParametry->setRowCount(static_cast<int>(header.size()));
    for (std::size_t i = 0; i < header.size(); ++i) {
        vlParametry->setItem(int(i), 0, new QTableWidgetItem(QString::fromStdString(header[i].Key)));
        vlParametry->setItem(int(i), 1, new QTableWidgetItem(QString::fromStdString(header[i].Value)));
    }
    ApplyPreferredOrder();
}

void InfoPanel::SetPreferredKeys(const std::vector<std::string>& keys) {
    preferredKeys_ = keys;
    ApplyPreferredOrder();
}

std::vector<std::string> InfoPanel::Keys() const {
    std::vector<std::string> keys;
    for (int r = 0; r < vlParametry->rowCount(); ++r)
        keys.push_back(vlParametry->item(r, 0) ? vlParametry->item(r, 0)->text().toStdString() : std::string());
    return keys;
}

void InfoPanel::ApplyPreferredOrder() {
    if (vlParametry->rowCount() == 0 || preferredKeys_.empty()) return;
    std::vector<TFitHeaderLine> rows;
    for (int r = 0; r < vlParametry->rowCount(); ++r) {
        auto text = [&](int c) { return vlParametry->item(r, c) ? vlParametry->item(r, c)->text().toStdString() : std::string(); };
        rows.push_back({text(0), text(1), std::string()});
    }
    rows = nebulka::ApplyPreferredOrder(rows, preferredKeys_);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        vlParametry->setItem(int(i), 0, new QTableWidgetItem(QString::fromStdString(rows[i].Key)));
        vlParametry->setItem(int(i), 1, new QTableWidgetItem(QString::fromStdString(rows[i].Value)));
    }
}

void InfoPanel::ClearHeader() { vlParametry->setRowCount(0); }

void InfoPanel::PlaceOnTop(QWidget* strip) { static_cast<QVBoxLayout*>(layout())->insertWidget(0, strip); }

void InfoPanel::RebuildNavigator() {
    if (isHidden()) {
        navigator_.Clear();
    } else {
        doc_.BuildNavigator(pbNavigace->width(), pbNavigace->height(), navigator_);
    }
    pbNavigace->update();
}

void InfoPanel::Retranslate(int language) {
    vlParametry->setHorizontalHeaderLabels({UiText(language, txProperty), UiText(language, txValue)});
    tl_VlastniRazeni->setText(UiText(language, txCustomSortOrder));
}

bool InfoPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pbNavigace && event->type() == QEvent::Paint) {
        QPainter p(pbNavigace);
        p.fillRect(pbNavigace->rect(), Qt::black);
        if (!navigator_.Empty() && doc_.HasPicture()) {
            const QImage n = PictureOf(navigator_);
            p.drawImage(QPoint((pbNavigace->width() - n.width()) / 2, (pbNavigace->height() - n.height()) / 2), n);
        }
        return true;
    }
    if (watched == pbNavigace && event->type() == QEvent::Resize) RebuildNavigator();
    return QWidget::eventFilter(watched, event);
}

}  // namespace nebulka
