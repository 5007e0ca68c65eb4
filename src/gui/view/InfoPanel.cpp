/*
 * Builds and runs the information column: a navigator picture, a row for stepping through image
 * HDUs, a sky label, the table of header cards and a strip of buttons, stacked top to bottom. The
 * main view reports its layout through SetViewGeometry, which is stored in view_. PaintNavigator
 * and ScrollToNavigatorPoint then use view_ to draw the red frame and to turn a navigator point
 * into a scroll position, sent out as ScrollRequested. One eventFilter watches the navigator, the
 * table and the strip, routing paints, mouse input and resizes to the fitting methods. Header
 * cards go in through ShowHeader, which reorders them by the preferred keys and then fits the key
 * column.
 */
#include "gui/view/InfoPanel.h"
#include "gui/view/SkyText.h"
#include "core/text/TextIds.h"
#include "gui/common/NightView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <QVBoxLayout>

#include "core/browse/PreferredOrder.h"
#include "core/view/ImageDocument.h"
#include "core/view/Inspection.h"
#include "gui/common/CommandRegistry.h"
#include "gui/common/UiText.h"
#include "gui/view/PictureOf.h"

namespace nebulka {

// Widgets are added to the vertical layout in the order they are stacked. PlaceOnTop later inserts
// at index 0, above the navigator, and PlaceAtBottom appends after the button strip.
InfoPanel::InfoPanel(const ImageDocument& document, QWidget* parent) : QWidget(parent), doc_(document) {
    setObjectName("pnl_Informace");
    auto* iv = new QVBoxLayout(this);
    iv->setContentsMargins(4, 4, 4, 4);
    pbNavigace = new QWidget(this);
    pbNavigace->setObjectName("pbNavigace");
    pbNavigace->setFixedHeight(kNavigatorHeight);
    // PaintNavigator fills the whole box black before anything else, so Qt need not erase the
    // background first.
    pbNavigace->setAttribute(Qt::WA_OpaquePaintEvent);
    pbNavigace->installEventFilter(this);
    pbNavigace->hide();  // shown while the picture is larger than the view
    // Moves arrive even with no button held; the filter acts on them only while navigatorDragging_
    // is set.
    pbNavigace->setMouseTracking(true);
    vlParametry = new QTableWidget(0, 2, this);
    vlParametry->setObjectName("vlParametry");
    vlParametry->verticalHeader()->hide();
    vlParametry->horizontalHeader()->setStretchLastSection(true);
    // One line a card: long values end in "…" and show whole in their tooltip.
    vlParametry->setWordWrap(false);
    vlParametry->setTextElideMode(Qt::ElideRight);
    vlParametry->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vlParametry->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is fixed at the font height plus 6, so long values cannot make a row taller.
    vlParametry->verticalHeader()->setDefaultSectionSize(vlParametry->fontMetrics().height() + 6);
    vlParametry->installEventFilter(this);
    vlParametry->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vlParametry->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The cell's row and column carried by the signal are dropped; only the request is forwarded.
    connect(vlParametry, &QTableWidget::cellDoubleClicked, this, &InfoPanel::EditorRequested);
    // The image HDUs of a multi-extension file: "Image HDU 2 of 3" between
    // the previous and next buttons, above the cards of the HDU shown.
    pnl_Hdu = new QWidget(this);
    pnl_Hdu->setObjectName("pnl_Hdu");
    auto* hduRow = new QHBoxLayout(pnl_Hdu);
    hduRow->setContentsMargins(0, 0, 0, 0);
    tl_HduZpet = new QToolButton(pnl_Hdu);
    tl_HduZpet->setObjectName("tl_HduZpet");
    tl_HduZpet->setArrowType(Qt::LeftArrow);
    tl_HduVpred = new QToolButton(pnl_Hdu);
    tl_HduVpred->setObjectName("tl_HduVpred");
    tl_HduVpred->setArrowType(Qt::RightArrow);
    lbl_Hdu = new QLabel(pnl_Hdu);
    lbl_Hdu->setObjectName("lbl_Hdu");
    lbl_Hdu->setAlignment(Qt::AlignCenter);
    lbl_Hdu->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    hduRow->addWidget(tl_HduZpet);
    hduRow->addWidget(lbl_Hdu, 1);
    hduRow->addWidget(tl_HduVpred);
    pnl_Hdu->hide();
    connect(tl_HduZpet, &QToolButton::clicked, this, [this] { StepImageHdu(-1); });
    connect(tl_HduVpred, &QToolButton::clicked, this, [this] { StepImageHdu(1); });
    iv->addWidget(pbNavigace);
    iv->addWidget(pnl_Hdu);
    // The frame's place on the sky, when its header tells it.
    lbl_Obloha = new QLabel(this);
    lbl_Obloha->setObjectName("lbl_Obloha");
    lbl_Obloha->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lbl_Obloha->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbl_Obloha->setWordWrap(true);
    lbl_Obloha->setContentsMargins(4, 2, 4, 2);
    lbl_Obloha->hide();
    iv->addWidget(lbl_Obloha);
    iv->addWidget(vlParametry, 1);
    tl_VlastniRazeni = new QPushButton(this);
    tl_VlastniRazeni->setObjectName("tl_VlastniRazeni");
    // The column may be narrower than the caption; the caption then shows as
    // far as it fits, and the column keeps its room for the image.
    tl_VlastniRazeni->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    pnl_Sachovnice = new QWidget(this);
    pnl_Sachovnice->setObjectName("pnl_Sachovnice");
    // This is a plain QBoxLayout so that FitButtonStrip can switch its direction.
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight, pnl_Sachovnice);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(tl_VlastniRazeni, 1);
    iv->addWidget(pnl_Sachovnice);
    pnl_Sachovnice->installEventFilter(this);
    connect(tl_VlastniRazeni, &QPushButton::clicked, this, &InfoPanel::CustomOrderRequested);
}

namespace {
// The tooltip carries the whole text, because the table cuts long values off at the right edge.
QTableWidgetItem* CellOf(const std::string& text) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setToolTip(item->text());
    return item;
}
}  // namespace

// setRowCount trims or extends the table, and then every cell is replaced. The preferred order and
// the key column width are applied after that, so they see the new cards.
void InfoPanel::ShowHeader(const std::vector<TFitHeaderLine>& header) {
    vlParametry->setRowCount(static_cast<int>(header.size()));
    for (std::size_t i = 0; i < header.size(); ++i) {
        vlParametry->setItem(int(i), 0, CellOf(header[i].Key));
        vlParametry->setItem(int(i), 1, CellOf(header[i].Value));
    }
    ApplyPreferredOrder();
    FitKeyColumn();
}

// For example, with room 300, keys 250 and values 200, the sum 450 is over 300. The width is then
// min(250, max(150, 100), 200) = 150. With keys 120 and values 250, the result stays 120.
void InfoPanel::FitKeyColumn() {
    // The keys whole (EXIF tag names and SER labels are long) where the
    // values leave room; else keys and values share the list, the keys
    // taking at least half of it and at most two thirds.
    const QFontMetrics fm = vlParametry->fontMetrics();
    // The column caption's width plus 16 is the starting minimum, so the header label is never
    // cut.
    int keys = vlParametry->horizontalHeader()->fontMetrics().horizontalAdvance(
                   vlParametry->horizontalHeaderItem(0) ? vlParametry->horizontalHeaderItem(0)->text() : QString()) + 16;
    int values = 0;
    for (int r = 0; r < vlParametry->rowCount(); ++r) {
        if (const QTableWidgetItem* item = vlParametry->item(r, 0)) keys = std::max(keys, fm.horizontalAdvance(item->text()) + 12);
        if (const QTableWidgetItem* item = vlParametry->item(r, 1)) values = std::max(values, fm.horizontalAdvance(item->text()) + 12);
    }
    const int room = vlParametry->viewport()->width();
    int width = keys;
    if (keys + values > room) width = std::min({keys, std::max(room / 2, room - values), room * 2 / 3});
    // Whatever the sums give, the key column is never narrower than 40 pixels.
    width = std::max(40, width);
    if (vlParametry->columnWidth(0) != width) vlParametry->setColumnWidth(0, width);
}

// kNavigatorHeight is 200. For example, a column 600 high gives 120, while one 300 high gives 60,
// which the clamp raises to 90.
void InfoPanel::FitHeights() {
    // The navigator a fifth of the column, between 90 and 200 pixels, so
    // that the cards keep their room in a low window.
    const int navigator = std::clamp(height() / 5, 90, kNavigatorHeight);
    if (pbNavigace->height() != navigator) pbNavigace->setFixedHeight(navigator);
}

void InfoPanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FitHeights();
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
    // With no rows or no preferred keys there is nothing to reorder, and the table stays in file
    // order.
    if (vlParametry->rowCount() == 0 || preferredKeys_.empty()) return;
    std::vector<TFitHeaderLine> rows;
    for (int r = 0; r < vlParametry->rowCount(); ++r) {
        auto text = [&](int c) { return vlParametry->item(r, c) ? vlParametry->item(r, c)->text().toStdString() : std::string(); };
        // The rows are rebuilt from the table's own text, with an empty third field, because the
        // original header lines are not kept.
        rows.push_back({text(0), text(1), std::string()});
    }
    // The qualified name calls the namespace-level function, not this member.
    rows = nebulka::ApplyPreferredOrder(rows, preferredKeys_);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        vlParametry->setItem(int(i), 0, CellOf(rows[i].Key));
        vlParametry->setItem(int(i), 1, CellOf(rows[i].Value));
    }
}

void InfoPanel::ClearHeader() {
    vlParametry->setRowCount(0);
    // The sky label is recomputed from the document, so it empties when the document has no world
    // coordinates.
    ShowSky();
}

void InfoPanel::ShowImageHdus() {
    const std::vector<TImageHdu>& hdus = doc_.ImageHdus();
    const int position = doc_.ShownHduPosition();
    // The row appears only for more than one HDU and when a shown position exists; a negative
    // position hides it.
    const bool shown = hdus.size() > 1 && position >= 0;
    pnl_Hdu->setVisible(shown);
    tl_HduZpet->setEnabled(shown && position > 0);
    tl_HduVpred->setEnabled(shown && position + 1 < int(hdus.size()));
    if (!shown) return;
    // The position is 0-based, so it is shown as position + 1.
    lbl_Hdu->setText(UiText(language_, txImageHduOf).arg(position + 1).arg(hdus.size()));
    // The HDU's own number, as FITS tools count them, and its name.
    const TImageHdu& h = hdus[std::size_t(position)];
    // h.Index is the HDU's own number in the file, not its place in the list of image HDUs.
    QString tip = QStringLiteral("HDU %1").arg(h.Index);
    if (!h.ExtName.empty()) tip += " " + QString::fromStdString(h.ExtName);
    tip += QStringLiteral(": %1 x %2").arg(h.Width).arg(h.Height);
    if (h.Planes > 1) tip += QStringLiteral(" x %1").arg(h.Planes);
    lbl_Hdu->setToolTip(tip);
}

void InfoPanel::ShowSky() {
    const QString text = SkySummaryText(doc_, language_);
    lbl_Obloha->setText(text);
    lbl_Obloha->setToolTip(text);
    lbl_Obloha->setVisible(!text.isEmpty());
}

void InfoPanel::StepImageHdu(int step) {
    const std::vector<TImageHdu>& hdus = doc_.ImageHdus();
    const int next = doc_.ShownHduPosition() + step;
    // If nothing is shown or the step leaves the list, nothing happens. Otherwise the neighbour's
    // HDU number is sent, not its list position.
    if (doc_.ShownHduPosition() < 0 || next < 0 || next >= int(hdus.size())) return;
    emit ImageHduChosen(hdus[std::size_t(next)].Index);
}

// The cast relies on the constructor having set a QVBoxLayout as this widget's layout.
void InfoPanel::PlaceOnTop(QWidget* strip) { static_cast<QVBoxLayout*>(layout())->insertWidget(0, strip); }

void InfoPanel::PlaceAtBottom(QAction* modes, QWidget* box) {
    auto* button = new QPushButton(pnl_Sachovnice);
    button->setObjectName("tl_Sachovnice");
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A null `modes` leaves the button without a menu.
    if (modes) BindMenuButton(button, modes);
    pnl_Sachovnice->layout()->addWidget(button);
    layout()->addWidget(box);
    // The strip now holds a second button, so its minimum width and direction are recomputed.
    FitButtonStrip();
}

void InfoPanel::FitButtonStrip() {
    // Side by side while both captions fit whole, else one above the other.
    // The column is never narrower than the longer caption.
    auto* row = static_cast<QBoxLayout*>(pnl_Sachovnice->layout());
    // For example, buttons hinting 100 and 80 with spacing 6 need 186 pixels, and the widest is
    // 100. A strip 150 wide therefore stacks them top to bottom.
    int needed = row->spacing() * (row->count() - 1), widest = 0;
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* w = row->itemAt(i)->widget()) {
            needed += w->sizeHint().width();
            widest = std::max(widest, w->sizeHint().width());
        }
    if (pnl_Sachovnice->minimumWidth() != widest) pnl_Sachovnice->setMinimumWidth(widest);
    const auto direction = pnl_Sachovnice->width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (row->direction() != direction) row->setDirection(direction);
}

void InfoPanel::SetViewGeometry(const ViewGeometry& g) {
    view_ = g;
    // isHidden() equal to Navigable means the shown state is wrong, so visibility is changed only
    // then.
    if (pbNavigace->isHidden() == g.Navigable) pbNavigace->setVisible(g.Navigable);
    pbNavigace->update();
}

void InfoPanel::ScrollToNavigatorPoint(const QPoint& p) {
    const NavigatorGeometry g{view_.Canvas.width(),   view_.Canvas.height(),   pbNavigace->width(),
                              pbNavigace->height(),   view_.Viewport.width(), view_.Viewport.height()};
    // The panel does not scroll anything itself. The view scrolls on ScrollRequested and reports
    // back through SetViewGeometry, which moves the frame.
    const TPoint scroll = NavigatorScrollFor(g, p.x(), p.y());
    emit ScrollRequested(QPoint(scroll.X, scroll.Y));
}

void InfoPanel::PaintNavigator() {
    QPainter p(pbNavigace);
    p.fillRect(pbNavigace->rect(), Qt::black);
    // Without a navigator picture or a document picture, the box stays plain black.
    if (navigator_.Empty() || !doc_.HasPicture()) return;
    const QImage n = PictureOf(navigator_);
    // The reduced picture is centred in the box; NavigatorFrame receives its size to place the
    // frame over it.
    p.drawImage(QPoint(pbNavigace->width() / 2 - n.width() / 2, pbNavigace->height() / 2 - n.height() / 2), n);
    // In night mode only the red part of what is painted so far is kept; the frame drawn after is
    // already red.
    if (IsNight(pbNavigace)) KeepRedOnly(p, pbNavigace->rect());
    const NavigatorGeometry g{view_.Canvas.width(),   view_.Canvas.height(),   pbNavigace->width(),
                              pbNavigace->height(),   view_.Viewport.width(), view_.Viewport.height()};
    const TRect f = NavigatorFrame(g, n.width(), n.height(), view_.Scroll.x(), view_.Scroll.y());
    if (f.Empty()) return;
    p.setPen(QPen(Qt::red, 2));
    p.setBrush(Qt::NoBrush);
    // QRect built from two corner points includes both, so Right - 1 and Bottom - 1 treat f's
    // right and bottom edges as exclusive.
    p.drawRect(QRect(QPoint(f.Left, f.Top), QPoint(f.Right - 1, f.Bottom - 1)));
}

void InfoPanel::RebuildNavigator() {
    if (isHidden()) {
        // A hidden column keeps no bitmap; the next RebuildNavigator while shown builds it again.
        navigator_.Clear();
    } else {
        doc_.BuildNavigator(pbNavigace->width(), pbNavigace->height(), navigator_);
    }
    pbNavigace->update();
    ShowSky();
}

void InfoPanel::Retranslate(TLanguage language) {
    vlParametry->setHorizontalHeaderLabels({UiText(language, txProperty), UiText(language, txValue)});
    tl_VlastniRazeni->setText(UiText(language, txCustomSortOrder));
    language_ = language;
    tl_HduZpet->setToolTip(UiText(language, txPreviousImageHdu));
    tl_HduVpred->setToolTip(UiText(language, txNextImageHdu));
    // These are re-run because their text and widths depend on the language.
    ShowImageHdus();
    ShowSky();
    FitButtonStrip();
    FitKeyColumn();
}

bool InfoPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pbNavigace) {
        switch (event->type()) {
            case QEvent::Paint:
                PaintNavigator();
                return true;
            case QEvent::MouseButtonPress: {
                auto* e = static_cast<QMouseEvent*>(event);
                // A press with any other button falls through to the base filter.
                if (e->button() != Qt::LeftButton) break;
                ScrollToNavigatorPoint(e->position().toPoint());
                navigatorDragging_ = true;
                // Returning true consumes the press, so it goes no further than the navigator.
                return true;
            }
            case QEvent::MouseMove:
                if (navigatorDragging_) ScrollToNavigatorPoint(static_cast<QMouseEvent*>(event)->position().toPoint());
                break;
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) navigatorDragging_ = false;
                break;
            default:
                break;
        }
    }
    // The switch above leaves Resize to its default case. Here the bitmap is rebuilt at the
    // navigator's new size.
    if (watched == pbNavigace && event->type() == QEvent::Resize) RebuildNavigator();
    // LayoutRequest covers a button's size hint changing, for instance after its caption is
    // retranslated.
    if (watched == pnl_Sachovnice && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        FitButtonStrip();
    if (watched == vlParametry && event->type() == QEvent::Resize) FitKeyColumn();
    return QWidget::eventFilter(watched, event);
}

void InfoPanel::SetOrderButtonEnabled(bool on) { tl_VlastniRazeni->setEnabled(on); }

void InfoPanel::AddCommands(CommandRegistry& registry) {
    // The keys act by clicking the arrow buttons, so they go through StepImageHdu just as a mouse
    // click would.
    registry.Add(KeyCommand::PreviousImageHdu, ButtonAction(tl_HduZpet, ButtonAct::Click));
    registry.Add(KeyCommand::NextImageHdu, ButtonAction(tl_HduVpred, ButtonAct::Click));
}

}  // namespace nebulka
