/*
 * Edits the header cards of several files in one modal dialog: a file list, the shown file's cards
 * in a grid, and buttons to save, reload, add cards and batch-edit one card across files.
 * hlavicky_ holds one card set per list row, in list order, and every edit changes those sets in
 * memory only. ZobrazHlavicku rebuilds the grid from the shown set, and PaintRow colours each row
 * as changed, deleted or structural. AttachDialogs must come first, since editing, messages and
 * saving go through the attached dialogs. OtevriEditor fills, runs and then drops the sets,
 * returning whether anything was written.
 */
#include "gui/editor/okno_editor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "core/editor/CardFormat.h"
#include "core/editor/HeaderMessages.h"
#include "core/editor/HeaderWriter.h"
#include "core/image/Extensions.h"
#include "core/text/TextIds.h"
#include "gui/common/Named.h"
#include "gui/common/UiText.h"
#include "gui/common/UkazatelPrubehu.h"
#include "gui/common/okno_dialog.h"
#include "gui/editor/okno_editace.h"
#include "gui/editor/okno_nastaveni_ukladani.h"

namespace nebulka {

namespace {
// These tags are passed by the menu items and buttons to ProvedEditaci and mi_obnov_Click; only
// their equality matters.
enum EditMode { kAddCurrent = 0, kAddSelected = 1, kBatchEdit = 2 };
enum ReloadMode { kReloadCurrent = 0, kReloadSelected = 1, kReloadAll = 2 };

QString Q(const std::string& s) { return QString::fromStdString(s); }

/// The grid of cards. Typing into a card that cannot be edited does
/// nothing: the view's search by typed letters would move to another card,
/// and the next key would then edit that one.
class CardGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    void keyboardSearch(const QString&) override {}
};

}  // namespace

Tfrm_editor::Tfrm_editor(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_editor");
    setModal(true);
    resize(899, 577);
    setMinimumSize(705, 300);

    buttonPanel_ = Named(new QWidget(this), "Panel1");
    tl_uloz = Named(new QPushButton(buttonPanel_), "tl_uloz");
    tl_obnovit_puvodni = Named(new QPushButton(buttonPanel_), "tl_obnovit_puvodni");
    tl_pridat = Named(new QPushButton(buttonPanel_), "tl_pridat");
    tl_uprava = Named(new QPushButton(buttonPanel_), "tl_uprava");
    tl_zavrit = Named(new QPushButton(buttonPanel_), "tl_zavrit");
    for (QPushButton* b : {tl_uloz, tl_obnovit_puvodni, tl_pridat}) b->setMinimumWidth(130);
    tl_uprava->setMinimumWidth(176);
    tl_zavrit->setMinimumWidth(75);
    // No button is an auto-default, so Enter in a cell editor does not press a button of the
    // dialog.
    for (QPushButton* b : {tl_uloz, tl_obnovit_puvodni, tl_pridat, tl_uprava, tl_zavrit}) b->setAutoDefault(false);
    auto* top = new QHBoxLayout(buttonPanel_);
    top->setContentsMargins(8, 6, 8, 6);
    for (QPushButton* b : {tl_uloz, tl_obnovit_puvodni, tl_pridat, tl_uprava}) top->addWidget(b);
    top->addStretch(1);
    top->addWidget(tl_zavrit);

    pnl_ukazatel = Named(new QWidget(this), "pnl_ukazatel");
    pnl_ukazatel->setFixedHeight(8);
    pnl_ukazatel->setAutoFillBackground(true);
    QPalette black = pnl_ukazatel->palette();
    black.setColor(QPalette::Window, Qt::black);
    pnl_ukazatel->setPalette(black);
    // The bar lives in a strip that stays hidden until SetBusy shows it during a save.
    Prubeh = Named(new TUkazatelPrubehu(pnl_ukazatel), "PrubehEditoru");
    auto* pl = new QVBoxLayout(pnl_ukazatel);
    pl->setContentsMargins(1, 1, 1, 1);
    pl->addWidget(Prubeh);
    pnl_ukazatel->hide();

    auto* splitter = Named(new QSplitter(Qt::Horizontal, this), "Splitter1");
    splitter->setHandleWidth(5);
    fileList_ = Named(new QListWidget(splitter), "ListBox1");
    fileList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fileList_->setMinimumWidth(200);
    vlParametryEditor = Named(new CardGrid(0, 2, splitter), "vlParametryEditor");
    vlParametryEditor->setMinimumWidth(300);
    vlParametryEditor->verticalHeader()->hide();
    // Rows are the font's height plus 8 pixels, whatever the style's default.
    vlParametryEditor->verticalHeader()->setDefaultSectionSize(vlParametryEditor->fontMetrics().height() + 8);
    vlParametryEditor->horizontalHeader()->setStretchLastSection(true);
    vlParametryEditor->setColumnWidth(0, 150);
    // Any key starts editing an editable cell; this is why CardGrid turns off the search by typed
    // letters.
    vlParametryEditor->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::AnyKeyPressed);
    vlParametryEditor->setWordWrap(false);
    // The filter catches Delete on the grid to mark cards for deletion.
    vlParametryEditor->installEventFilter(this);
    splitter->addWidget(fileList_);
    splitter->addWidget(vlParametryEditor);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 694});

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(buttonPanel_);
    v->addWidget(pnl_ukazatel);
    v->addWidget(splitter, 1);
    lbl_ulozeno = Named(new QLabel(this), "lbl_ulozeno");
    lbl_ulozeno->setContentsMargins(8, 3, 8, 3);
    lbl_ulozeno->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbl_ulozeno->hide();
    v->addWidget(lbl_ulozeno);

    menu_obnovit = Named(new QMenu(this), "menu_obnovit");
    mi_obnov_aktualni = Named(menu_obnovit->addAction(QString()), "mi_obnov_aktualni");
    mi_obnov_vybrane = Named(menu_obnovit->addAction(QString()), "mi_obnov_vybrane");
    mi_obnov_vse = Named(menu_obnovit->addAction(QString()), "mi_obnov_vse");
    menu_pridat = Named(new QMenu(this), "menu_pridat");
    mi_pridat_aktualni = Named(menu_pridat->addAction(QString()), "mi_pridat_aktualni");
    mi_pridat_vybrane = Named(menu_pridat->addAction(QString()), "mi_pridat_vybrane");

    connect(tl_uloz, &QPushButton::clicked, this, &Tfrm_editor::tl_ulozClick);
    connect(tl_obnovit_puvodni, &QPushButton::clicked, this, &Tfrm_editor::tl_obnovit_puvodniClick);
    connect(tl_pridat, &QPushButton::clicked, this, &Tfrm_editor::tl_pridatClick);
    connect(tl_uprava, &QPushButton::clicked, this, &Tfrm_editor::tl_upravaClick);
    connect(tl_zavrit, &QPushButton::clicked, this, &Tfrm_editor::reject);
    connect(mi_obnov_aktualni, &QAction::triggered, this, [this] { mi_obnov_Click(kReloadCurrent); });
    connect(mi_obnov_vybrane, &QAction::triggered, this, [this] { mi_obnov_Click(kReloadSelected); });
    connect(mi_obnov_vse, &QAction::triggered, this, [this] { mi_obnov_Click(kReloadAll); });
    connect(mi_pridat_aktualni, &QAction::triggered, this, [this] { mi_pridat_Click(kAddCurrent); });
    connect(mi_pridat_vybrane, &QAction::triggered, this, [this] { mi_pridat_Click(kAddSelected); });
    // A change of the current row shows that file's cards; the bulk fills block the list's
    // signals, so this does not fire while rows are added or read.
    connect(fileList_, &QListWidget::currentRowChanged, this, &Tfrm_editor::ListBox1Click);
    // cellChanged also fires for text and colours set by code, so CellChanged ignores it while
    // filling_ is set.
    connect(vlParametryEditor, &QTableWidget::cellChanged, this, &Tfrm_editor::CellChanged);
}

void Tfrm_editor::AttachDialogs(Tfrm_editace* editace, Tfrm_nastaveni_ukladani* options, Tfrm_dialog* dialog) {
    editace_ = editace;
    options_ = options;
    dialog_ = dialog;
}

// The new colours apply to every row at once. An invalid normal colour falls back to the palette's
// Base colour in PaintRow.
void Tfrm_editor::SetColours(const QColor& normal, const QColor& changed, const QColor& deleted) {
    barvaNormalni_ = normal;
    barvaZmeny_ = changed;
    barvaSmazani_ = deleted;
    for (int r = 0; r < vlParametryEditor->rowCount(); ++r) PaintRow(r);
}

// Returns false when no name passes IsFitsFile, leaving an empty grid. The plain name is kept in
// UserRole, because the shown text may gain a "not editable" note.
bool Tfrm_editor::Fill(const std::string& folder, const std::vector<std::string>& names, const std::string& selected) {
    folder_ = folder;
    // Signals are blocked while the list is cleared and refilled, so currentRowChanged cannot show
    // cards from an unfilled set.
    fileList_->blockSignals(true);
    fileList_->clear();
    for (const auto& name : names) {
        if (!IsFitsFile(name)) continue;
        auto* item = new QListWidgetItem(Q(name), fileList_);
        item->setData(Qt::UserRole, Q(name));
    }
    fileList_->blockSignals(false);
    lbl_ulozeno->hide();
    // One empty card set per list row, in the same order, so a row index is also an index into
    // hlavicky_.
    hlavicky_.assign(std::size_t(fileList_->count()), {});
    shown_ = -1;
    zmeneno_ = false;
    saved_ = false;
    if (fileList_->count() == 0) {
        vlParametryEditor->setRowCount(0);
        return false;
    }
    fileList_->blockSignals(true);
    // Reading changes the items' text, flags and selection; blocking keeps that from showing cards
    // halfway through.
    for (int i = 0; i < fileList_->count(); ++i) NactiHlavicku(i);
    fileList_->blockSignals(false);
    // The shown file, or else the first that can be edited.
    int current = -1;
    // The file given as selected is chosen only if it could be read; otherwise the first editable
    // row is used, and -1 when none is editable.
    for (int i = 0; i < fileList_->count() && current < 0; ++i)
        if (NameOf(i) == selected && Editable(i)) current = i;
    for (int i = 0; i < fileList_->count() && current < 0; ++i)
        if (Editable(i)) current = i;
    if (current >= 0) {
        fileList_->setCurrentRow(current);  // shows its cards
        // setCurrentRow emits no signal when the row was already current, so the cards are shown
        // directly then.
        if (shown_ != current) ZobrazHlavicku(current);
    } else {
        ZobrazHlavicku(-1);
    }
    return true;
}

bool Tfrm_editor::OtevriEditor(const std::string& folder, const std::vector<std::string>& names,
                               const std::string& selected) {
    if (!Fill(folder, names, selected)) return false;
    // Centred on the main window, and never larger than the screen (small
    // boards drive 800 x 600 displays).
    if (parentWidget()) {
        const QRect avail = parentWidget()->window()->screen()->availableGeometry();
        resize(std::min(899, avail.width()), std::min(577, avail.height()));
        QRect r(QPoint(), size());
        r.moveCenter(parentWidget()->window()->geometry().center());
        // The dialog is kept inside the available area, and std::max keeps clamp's upper bound
        // from falling below its lower one. For example, on an 800-pixel-wide area starting at 0,
        // the width 800 gives bounds 0 and 0, so the left edge is 0.
        r.moveLeft(std::clamp(r.left(), avail.left(), std::max(avail.left(), avail.right() - r.width() + 1)));
        r.moveTop(std::clamp(r.top(), avail.top(), std::max(avail.top(), avail.bottom() - r.height() + 1)));
        move(r.topLeft());
    }
    // exec() blocks until the dialog closes; then the card sets are freed and the grid emptied, so
    // the next call starts clean.
    exec();
    hlavicky_.clear();
    hlavicky_.shrink_to_fit();
    shown_ = -1;
    vlParametryEditor->setRowCount(0);
    return saved_;
}

std::string Tfrm_editor::NameOf(int index) const {
    // The name comes from UserRole and not from the item text, which may carry the "not editable"
    // note.
    return fileList_->item(index)->data(Qt::UserRole).toString().toStdString();
}

bool Tfrm_editor::Editable(int index) const {
    // Out-of-range rows, -1 included, are never editable; otherwise the enabled flag set by
    // NactiHlavicku decides.
    const QListWidgetItem* item = index >= 0 && index < fileList_->count() ? fileList_->item(index) : nullptr;
    return item && (item->flags() & Qt::ItemIsEnabled);
}

std::string Tfrm_editor::PathOf(int index) const {
    const std::string name = NameOf(index);
    if (folder_.empty()) return name;
    // Exactly one slash joins folder and name; an empty folder gives the bare name.
    return folder_.back() == '/' ? folder_ + name : folder_ + "/" + name;
}

// Reads the file into its existing card set and updates its list row; returns true when the file
// can be edited.
bool Tfrm_editor::NactiHlavicku(int index) {
    THlavickaSouboru& cards = hlavicky_[std::size_t(index)];
    const HeaderReadProblem p = nebulka::NactiHlavicku(PathOf(index), cards);
    // A file that cannot be edited says so once, in its row of the list,
    // greyed out; the other files are edited and saved as usual.
    QListWidgetItem* item = fileList_->item(index);
    const QString name = Q(NameOf(index));
    if (p == HeaderReadProblem::None) {
        item->setText(name);
        item->setToolTip(QString());
        item->setFlags(item->flags() | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return true;
    }
    // An unreadable file is left with no cards, so there is nothing of it to show, change or save.
    cards.Zaznamy.clear();
    item->setText(name + " (" + UiText(language_, txNotEditable) + ")");
    item->setToolTip(Q(ReadProblemText(p, language_)));
    // It is deselected and made unselectable, so it drops out of every multi-file action.
    item->setSelected(false);
    item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    return false;
}

int Tfrm_editor::CurrentIndex() const { return fileList_->currentRow(); }

// Returns the selected editable rows in list order, or the current row alone when none is
// selected; it is empty when the current row is not editable either.
std::vector<int> Tfrm_editor::SelectedIndexes() const {
    std::vector<int> rows;
    for (int i = 0; i < fileList_->count(); ++i)
        if (fileList_->item(i)->isSelected() && Editable(i)) rows.push_back(i);
    if (rows.empty() && Editable(CurrentIndex())) rows.push_back(CurrentIndex());
    return rows;
}

void Tfrm_editor::ZobrazHlavicku(int index) {
    // A row that cannot be edited shows an empty grid.
    if (!Editable(index)) index = -1;
    // filling_ stays set while cells are created, so their cellChanged signals are not taken as
    // edits.
    filling_ = true;
    shown_ = index;
    const auto* cards = index >= 0 && std::size_t(index) < hlavicky_.size() ? &hlavicky_[std::size_t(index)] : nullptr;
    vlParametryEditor->setRowCount(cards ? int(cards->Pocet()) : 0);
    for (int r = 0; cards && r < int(cards->Pocet()); ++r) {
        const TZaznamHodnot& z = cards->Zaznamy[std::size_t(r)];
        vlParametryEditor->setItem(r, 0, new QTableWidgetItem(Q(z.Klic)));
        vlParametryEditor->setItem(r, 1, new QTableWidgetItem(Q(z.Hodnota)));
        PaintRow(r);
    }
    // No cell starts current, so Delete and batch edit act only on a card the user picked.
    vlParametryEditor->setCurrentItem(nullptr);
    filling_ = false;
}

void Tfrm_editor::PaintRow(int row) {
    if (shown_ < 0 || std::size_t(shown_) >= hlavicky_.size()) return;
    const auto& cards = hlavicky_[std::size_t(shown_)].Zaznamy;
    if (row < 0 || std::size_t(row) >= cards.size()) return;
    const TZaznamHodnot& z = cards[std::size_t(row)];
    // The old filling_ value is restored rather than cleared, because ZobrazHlavicku calls this
    // while it is filling and must stay guarded.
    const bool wasFilling = filling_;
    filling_ = true;
    const QColor normal = barvaNormalni_.isValid() ? barvaNormalni_ : palette().color(QPalette::Base);
    // Deletion takes precedence over change, so a changed card marked for deletion shows the
    // deletion colour.
    const QColor back = z.Smazat ? barvaSmazani_ : z.Changed() ? barvaZmeny_ : normal;
    for (int c = 0; c < 2; ++c) {
        QTableWidgetItem* item = vlParametryEditor->item(row, c);
        if (!item) continue;
        item->setBackground(back);
        // Cards that fix the data layout are shown greyed and cannot be edited.
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (!z.Structural()) flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        if (z.Structural())
            item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
        else if (back != normal)
            item->setForeground(back.lightness() > 128 ? QColor(Qt::black) : QColor(Qt::white));
        else
            item->setForeground(palette().color(QPalette::Text));
        QFont f = vlParametryEditor->font();
        f.setStrikeOut(z.Smazat);
        item->setFont(f);
    }
    filling_ = wasFilling;
}

// Checks the edited cell with FormatCard and stores it only when the card is valid. A refused edit
// leaves the card as it was, the cell shows the kept text again, and an error message follows.
void Tfrm_editor::CellChanged(int row, int column) {
    if (filling_ || shown_ < 0 || std::size_t(shown_) >= hlavicky_.size()) return;
    auto& cards = hlavicky_[std::size_t(shown_)].Zaznamy;
    if (row < 0 || std::size_t(row) >= cards.size()) return;
    TZaznamHodnot& z = cards[std::size_t(row)];
    QTableWidgetItem* item = vlParametryEditor->item(row, column);
    const std::string text = item ? item->text().toStdString() : std::string();
    std::string card;
    CardProblem problem = CardProblem::None;
    std::string key = z.Klic;
    if (column == 0) {
        // The keyword is normalised before it is checked or stored, and the cell shows the
        // normalised form.
        key = NormalisedKey(text);
        // Returning a keyword to its original with an unchanged value skips the check, so a card
        // read from the file is always accepted back.
        if (key != z.PuvodniKlic || z.Hodnota != z.PuvodniHodnota) problem = FormatCard(key, z.Hodnota, card);
        if (problem == CardProblem::None) z.Klic = key;
    } else {
        // What was read can always be put back, even a card the rules would refuse now.
        if (!(z.Klic == z.PuvodniKlic && text == z.PuvodniHodnota)) problem = FormatCard(z.Klic, text, card);
        if (problem == CardProblem::None) z.Hodnota = text;
    }
    filling_ = true;
    // The cell is rewritten with what was stored, normalised or kept, under filling_, so the
    // rewrite does not come back here.
    if (item) item->setText(Q(column == 0 ? z.Klic : z.Hodnota));
    filling_ = false;
    PaintRow(row);
    if (problem != CardProblem::None) {
        // After the cell editor has closed.
        const QString message = Q(CardProblemText(problem, key, language_));
        // A zero-delay timer shows the message once control is back in the event loop, after the
        // cell editor has closed.
        QTimer::singleShot(0, this, [this, message] { Message(message, txError); });
        return;
    }
    // Only accepted edits set the changed flag.
    zmeneno_ = true;
}

// Toggles deletion of the selected cards, or of the current card when nothing is selected.
// Structural cards are left as they are, and one message names the last one refused.
void Tfrm_editor::ToggleDeletion() {
    if (shown_ < 0 || std::size_t(shown_) >= hlavicky_.size()) return;
    auto& cards = hlavicky_[std::size_t(shown_)].Zaznamy;
    std::set<int> rows;
    // The set merges the two cells of one row into a single entry.
    for (const QTableWidgetItem* item : vlParametryEditor->selectedItems()) rows.insert(item->row());
    if (rows.empty() && vlParametryEditor->currentRow() >= 0) rows.insert(vlParametryEditor->currentRow());
    bool refused = false;
    std::string refusedKey;
    for (int r : rows) {
        if (r < 0 || std::size_t(r) >= cards.size()) continue;
        TZaznamHodnot& z = cards[std::size_t(r)];
        if (z.Structural()) {
            refused = true;
            refusedKey = z.PuvodniKlic;
            continue;
        }
        // A second Delete on the same card takes the mark off again.
        z.Smazat = !z.Smazat;
        zmeneno_ = true;
        PaintRow(r);
    }
    if (refused) Message(Q(CardProblemText(CardProblem::KeyStructural, refusedKey, language_)), txError);
}

bool Tfrm_editor::eventFilter(QObject* watched, QEvent* event) {
    // An open cell editor has the focus and takes its own Delete key; the
    // grid sees the key only when no cell is being edited.
    if (watched == vlParametryEditor && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        ToggleDeletion();
        // The Delete key is consumed here, so the grid does no handling of its own.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrm_editor::ListBox1Click() {
    // Another file's cards; the changes of the others stay (and stay counted).
    ZobrazHlavicku(CurrentIndex());
}

void Tfrm_editor::tl_pridatClick() {
    // With at most one editable file selected, the card goes straight to the current file;
    // otherwise a menu asks for the current file or all selected.
    if (SelectedIndexes().size() <= 1) {
        mi_pridat_Click(kAddCurrent);
        return;
    }
    menu_pridat->popup(tl_pridat->mapToGlobal(QPoint(0, tl_pridat->height())));
}

void Tfrm_editor::mi_pridat_Click(int tag) { ProvedEditaci(tag, QString(), true, QString()); }

// A batch edit needs more than one selected file and changes the grid's current card in each of
// them.
void Tfrm_editor::tl_upravaClick() {
    if (SelectedIndexes().size() <= 1) {
        Message(UiText(language_, txOnlyOneFileSelected), txCaution);
        return;
    }
    const int row = vlParametryEditor->currentRow();
    // Without a current card nothing happens.
    if (shown_ < 0 || row < 0 || std::size_t(row) >= hlavicky_[std::size_t(shown_)].Zaznamy.size()) return;
    const TZaznamHodnot& z = hlavicky_[std::size_t(shown_)].Zaznamy[std::size_t(row)];
    if (z.Structural()) {
        Message(Q(CardProblemText(CardProblem::KeyStructural, z.PuvodniKlic, language_)), txError);
        return;
    }
    ProvedEditaci(kBatchEdit, Q(z.Klic), false, Q(z.Hodnota));
}

// Shows the edit dialog until the card is valid or the user gives up. A refused card brings the
// dialog back with the typed texts, so they can be mended. Cancel, or an empty keyword or value,
// ends without a change.
void Tfrm_editor::ProvedEditaci(int mode, const QString& keyText, bool keyEditable, const QString& valueText) {
    if (!editace_) return;
    QString keyShown = keyText, valueShown = valueText;
    std::string key, value;
    for (;;) {
        if (!editace_->Run(UiText(language_, mode == kBatchEdit ? txEdit : txAdd), keyShown, keyEditable, valueShown))
            return;
        keyShown = editace_->Key();
        valueShown = editace_->Value();
        if (keyShown.trimmed().isEmpty() || valueShown.trimmed().isEmpty()) return;
        key = NormalisedKey(keyShown.toStdString());
        value = valueShown.toStdString();
        std::string card;
        const CardProblem p = FormatCard(key, value, card);
        if (p == CardProblem::None) break;
        Message(Q(CardProblemText(p, key, language_)), txError);  // and the dialog again, to mend it
    }
    const int current = CurrentIndex();
    // A current row that cannot be edited ends it here, after the dialog, with nothing changed.
    if (!Editable(current)) return;
    // Adding a keyword the file already has sets that card: readers take the
    // first card of a keyword, so a second one would be lost.
    if (mode == kAddCurrent) {
        if (current >= 0) SetOrAddCard(hlavicky_[std::size_t(current)], key, value);
    } else {
        // SelectedIndexes falls back to the current row, so the selected-file and batch modes
        // always reach at least that file.
        for (int i : SelectedIndexes()) {
            THlavickaSouboru& h = hlavicky_[std::size_t(i)];
            if (mode == kAddSelected) {
                SetOrAddCard(h, key, value);
                continue;
            }
            // Batch edit: the first card of the keyword, also one marked for deletion.
            auto it = std::find_if(h.Zaznamy.begin(), h.Zaznamy.end(),
                                   [&](const TZaznamHodnot& z) { return z.PuvodniKlic == key || z.Klic == key; });
            if (it != h.Zaznamy.end())
                it->Hodnota = value;
            else
                PridejZaznam(h, key, value);
        }
    }
    // The grid is rebuilt so the current file's new or changed cards show with their colours.
    ZobrazHlavicku(current);
    if (mode != kBatchEdit) vlParametryEditor->scrollToBottom();
    zmeneno_ = true;
}

void Tfrm_editor::tl_obnovit_puvodniClick() {
    // "Reload selected" is offered only when more than one editable file is selected.
    mi_obnov_vybrane->setEnabled(SelectedIndexes().size() > 1);
    menu_obnovit->popup(tl_obnovit_puvodni->mapToGlobal(QPoint(0, tl_obnovit_puvodni->height())));
}

// Reads files back from disk, dropping their unsaved changes: the current file, the selected
// files, or all files.
void Tfrm_editor::mi_obnov_Click(int tag) {
    std::vector<int> which;
    if (tag == kReloadCurrent) {
        if (CurrentIndex() >= 0) which.push_back(CurrentIndex());
    } else if (tag == kReloadSelected) {
        which = SelectedIndexes();
    } else {
        for (int i = 0; i < fileList_->count(); ++i) which.push_back(i);
    }
    fileList_->blockSignals(true);
    for (int i : which) {
        // Left out of the last save: their changes stay until they are saved.
        if (tag == kReloadAll && std::find(skipped_.begin(), skipped_.end(), i) != skipped_.end()) continue;
        hlavicky_[std::size_t(i)].Zaznamy.clear();
        NactiHlavicku(i);
    }
    fileList_->blockSignals(false);
    // The skipped list serves one reload only.
    skipped_.clear();
    ZobrazHlavicku(CurrentIndex());
    // Files that were not reloaded keep their changes, and the flag with them.
    zmeneno_ = std::any_of(hlavicky_.begin(), hlavicky_.end(), [](const THlavickaSouboru& h) { return h.Changed(); });
}

void Tfrm_editor::tl_ulozClick() {
    // After a successful save every file but the skipped ones is read again, so the cards match
    // the disk; skipped_ is cleared either way.
    if (UlozZmeny()) mi_obnov_Click(kReloadAll);
    skipped_.clear();
}

// Returns true when the dialog may close. It never closes during a save. It closes at once when
// nothing is changed or there is no dialog to ask.
bool Tfrm_editor::FormCloseQuery() {
    if (saving_) return false;
    const bool anyChange =
        zmeneno_ && std::any_of(hlavicky_.begin(), hlavicky_.end(), [](const THlavickaSouboru& h) { return h.Changed(); });
    if (!anyChange || !dialog_) return true;
    const int answer =
        dialog_->Ask(UiText(language_, txSaveChangesQuestion), UiText(language_, txSaveHeader), 1);
    if (answer == kAnswerYes) {
        UlozZmeny();
        // After Yes it closes only when the save cleared the flag, that is, every changed file was
        // written and none skipped.
        return !zmeneno_;
    }
    // No closes without saving; Cancel, Escape and the close box keep the dialog open.
    return answer == kAnswerNo;
}

void Tfrm_editor::reject() {
    // The Close button, Escape and the close box all pass through this check.
    if (FormCloseQuery()) QDialog::reject();
}

void Tfrm_editor::Message(const QString& text, int captionId) {
    // Mode 0 shows an OK-only message; without an attached dialog nothing is shown.
    if (dialog_) dialog_->Ask(text, UiText(language_, captionId), 0);
}

void Tfrm_editor::Retranslate(TLanguage language) {
    // The language is also kept for later messages and for the "not editable" note in the list.
    language_ = language;
    setWindowTitle(UiText(language, txEditor));
    tl_uloz->setText(UiText(language, txSaveChanges));
    tl_obnovit_puvodni->setText(UiText(language, txReload));
    tl_pridat->setText(UiText(language, txAddItem));
    tl_uprava->setText(UiText(language, txBatchEdit));
    tl_zavrit->setText(UiText(language, txClose));
    vlParametryEditor->setHorizontalHeaderLabels({UiText(language, txProperty), UiText(language, txValue)});
    mi_obnov_aktualni->setText(UiText(language, txReloadCurrentFile));
    mi_obnov_vybrane->setText(UiText(language, txReloadAllSelectedFiles));
    mi_obnov_vse->setText(UiText(language, txReloadAllFiles));
    mi_pridat_aktualni->setText(UiText(language, txAddToCurrentFile));
    mi_pridat_vybrane->setText(UiText(language, txAddToAllSelectedFiles));
}

}  // namespace nebulka
