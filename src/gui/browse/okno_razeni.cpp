/*
 * Runs a modal dialog for editing the preferred key order. Edit reloads the stored order from the
 * settings file, fills the left list with it and the right list with the keys on offer, then
 * blocks in exec. Adding an offered key, adding a typed name, removing, moving and drag swaps all
 * set orderChanged_. Every way out (Save, Close, the close box, Escape) passes through
 * FormCloseQuery, which saves, asks the question dialog, or keeps the dialog open. Save writes the
 * list to the settings file and into the caller's vector.
 */
#include "gui/browse/okno_razeni.h"
#include "core/text/TextIds.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app/SettingsFile.h"
#include "core/browse/PreferredOrder.h"
#include "gui/common/Resources.h"
#include "gui/common/UiText.h"
#include "gui/common/okno_dialog.h"

namespace nebulka {

namespace {
/// The preferred list: an item dropped on another trades places with it; the
/// items between them stay where they are.
class SwapList : public QListWidget {
public:
    // InternalMove lets Qt start drags inside the list; what a drop does is decided by dropEvent
    // below.
    SwapList(QWidget* parent, bool& changed) : QListWidget(parent), changed_(changed) {
        setDragDropMode(QAbstractItemView::InternalMove);
        setDefaultDropAction(Qt::MoveAction);
    }

protected:
    void dropEvent(QDropEvent* e) override {
        // The drop is accepted with no action, so Qt makes no move of its own and the swap below
        // is the only change.
        e->setDropAction(Qt::IgnoreAction);
        e->accept();
        QListWidgetItem* target = itemAt(e->position().toPoint());
        // The dragged item is taken to be the current row.
        const int from = currentRow();
        if (!target || from < 0) return;
        const int to = row(target);
        if (to == from) return;
        // The higher row is taken first so the lower index stays valid. Example with six rows,
        // from 1 to 4: take row 4, then row 1, leaving [0,2,3,5]; insert the old row 4 at 1 and
        // the old row 1 at 4, giving [0,4,2,3,1,5], so rows 2 and 3 stay.
        QListWidgetItem* a = takeItem(std::max(from, to));
        QListWidgetItem* b = takeItem(std::min(from, to));
        insertItem(std::min(from, to), a);
        insertItem(std::max(from, to), b);
        // The dragged item now sits at `to`, so it stays current.
        setCurrentRow(to);
        changed_ = true;
    }

private:
    bool& changed_;
};

// A null glyph leaves the button without an icon.
QPushButton* GlyphButton(const char* name, const char* glyph, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    if (glyph) b->setIcon(ResourcePicture(glyph));
    return b;
}
}  // namespace

Tfrm_razeni::Tfrm_razeni(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_razeni");
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    orderLabel_ = new QLabel(this);
    orderLabel_->setObjectName("Label1");
    availableLabel_ = new QLabel(this);
    availableLabel_->setObjectName("Label2");
    lbSeznamRazeni = new SwapList(this, orderChanged_);
    lbSeznamRazeni->setObjectName("lbSeznamRazeni");
    lbDostupne = new QListWidget(this);
    lbDostupne->setObjectName("lbDostupne");
    tl_pridat = GlyphButton("tl_pridat", "PRIDAT", this);
    tl_vlastni = GlyphButton("tl_vlastni", "VLASTNI", this);
    tl_odebrat = GlyphButton("tl_odebrat", "ODEBRAT", this);
    tl_nahoru = GlyphButton("tl_nahoru", "SIPKA_NAHORU", this);
    tl_dolu = GlyphButton("tl_dolu", "SIPKA_DOLU", this);
    tl_ulozit = GlyphButton("tl_ulozit", "ULOZIT", this);
    tl_zavrit = GlyphButton("tl_zavrit", nullptr, this);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {tl_pridat, tl_vlastni, tl_odebrat, tl_nahoru, tl_dolu}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(tl_ulozit);
    buttons->addWidget(tl_zavrit);
    auto* grid = new QGridLayout(this);
    grid->addWidget(orderLabel_, 0, 0);
    grid->addWidget(availableLabel_, 0, 2);
    grid->addWidget(lbSeznamRazeni, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(lbDostupne, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    resize(459, 345);

    connect(tl_pridat, &QPushButton::clicked, this, &Tfrm_razeni::tl_pridatClick);
    connect(tl_vlastni, &QPushButton::clicked, this, &Tfrm_razeni::tl_vlastniClick);
    connect(tl_odebrat, &QPushButton::clicked, this, &Tfrm_razeni::tl_odebratClick);
    connect(tl_nahoru, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(tl_dolu, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    // Save only raises the flag and closes; the saving is done in FormCloseQuery from closeEvent,
    // so all ways out share one path.
    connect(tl_ulozit, &QPushButton::clicked, this, [this] {
        saveRequested_ = true;
        close();
    });
    connect(tl_zavrit, &QPushButton::clicked, this, &QDialog::close);
    // language_ still holds its default here, so the texts are English until Retranslate is called
    // again.
    Retranslate(language_);
}

void Tfrm_razeni::Retranslate(TLanguage language) {
    language_ = language;
    setWindowTitle(UiText(language, txCustomizeOrder));
    orderLabel_->setText(UiText(language, txPreferredOrder));
    availableLabel_->setText(UiText(language, txAvailableItems));
    tl_pridat->setText(UiText(language, txAdd));
    tl_vlastni->setText(UiText(language, txCustom));
    tl_odebrat->setText(UiText(language, txRemove));
    tl_nahoru->setText(UiText(language, txUp));
    tl_dolu->setText(UiText(language, txDown));
    tl_ulozit->setText(UiText(language, txSave));
    tl_zavrit->setText(UiText(language, txClose));
}

void Tfrm_razeni::Edit(const std::string& settingsPath, const std::vector<std::string>& availableKeys,
                       std::vector<std::string>& preferredKeys) {
    // Both flags are reset because the same dialog object can be opened by Edit again.
    orderChanged_ = false;
    saveRequested_ = false;
    settingsPath_ = settingsPath;
    keys_ = &preferredKeys;
    // The caller's vector is overwritten with the stored order before the dialog opens, so it
    // holds that order even when nothing is saved.
    preferredKeys = SplitPreferredKeys(LoadSortList(settingsPath));  // LoadPreferredKeys
    lbSeznamRazeni->clear();
    for (const auto& k : preferredKeys) lbSeznamRazeni->addItem(QString::fromStdString(k));
    if (lbSeznamRazeni->count() > 0) lbSeznamRazeni->setCurrentRow(0);
    lbDostupne->clear();
    for (const auto& k : availableKeys) lbDostupne->addItem(QString::fromStdString(k));
    if (lbDostupne->count() > 0) lbDostupne->setCurrentRow(0);
    // The dialog is centred over the parent's top-level window at its current size.
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    exec();
    // After Edit returns, Save no longer writes into the caller's vector.
    keys_ = nullptr;
}

void Tfrm_razeni::tl_pridatClick() {
    QListWidgetItem* item = lbDostupne->currentItem();
    // The current item must also be selected. A key already in the preferred list, by exact
    // case-sensitive match, is not added twice.
    if (!item || !item->isSelected()) return;
    if (!lbSeznamRazeni->findItems(item->text(), Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) return;
    lbSeznamRazeni->addItem(item->text());
    orderChanged_ = true;
}

void Tfrm_razeni::tl_vlastniClick() {
    bool ok = false;
    QString text = QInputDialog::getText(this, UiText(language_, txCustomItem), UiText(language_, txNameLabel),
                                         QLineEdit::Normal, QString(), &ok);
    if (!ok) return;
    // Characters of code 32 or less are cut from both ends.
    int a = 0, b = int(text.size());
    while (a < b && text[a].unicode() <= 32) ++a;
    while (b > a && text[b - 1].unicode() <= 32) --b;
    text = text.mid(a, b - a);
    // A name that is all blanks adds no item.
    if (!text.isEmpty()) lbSeznamRazeni->addItem(text);
    orderChanged_ = true;
}

void Tfrm_razeni::tl_odebratClick() {
    const int row = lbSeznamRazeni->currentRow();
    if (row < 0) return;
    delete lbSeznamRazeni->takeItem(row);
    // The row above the removed one becomes current, or row 0 when the first row was removed.
    if (lbSeznamRazeni->count() > 0) lbSeznamRazeni->setCurrentRow(row > 0 ? row - 1 : 0);
    orderChanged_ = true;
}

void Tfrm_razeni::MoveSelected(int by) {
    const int row = lbSeznamRazeni->currentRow();
    const int to = row + by;
    // Moving up from row 0 or down from the last row does nothing.
    if (row < 0 || to < 0 || to >= lbSeznamRazeni->count()) return;
    QListWidgetItem* item = lbSeznamRazeni->takeItem(row);
    lbSeznamRazeni->insertItem(to, item);
    lbSeznamRazeni->setCurrentRow(to);
    orderChanged_ = true;
}

void Tfrm_razeni::Save() {
    std::vector<std::string> keys;
    // The order is saved as the list shows it, typed names included.
    for (int i = 0; i < lbSeznamRazeni->count(); ++i) keys.push_back(lbSeznamRazeni->item(i)->text().toStdString());
    SaveSortList(settingsPath_, JoinPreferredKeys(keys));
    if (keys_) *keys_ = keys;
}

bool Tfrm_razeni::FormCloseQuery() {
    // The Save button's flag saves without asking.
    if (saveRequested_) {
        Save();
        return true;
    }
    if (!orderChanged_) return true;
    // Without a question dialog the answer is taken as 7, which closes without saving; 6 saves
    // first.
    const int answer = dialog_ ? dialog_->Ask(UiText(language_, txChangesMadeSaveThem), UiText(language_, txSaveAnswer), 1)
                               : 7;
    if (answer == 6) {
        Save();
        return true;
    }
    return answer == 7;  // No closes without saving; Cancel keeps the dialog open
}

void Tfrm_razeni::closeEvent(QCloseEvent* e) {
    if (FormCloseQuery()) {
        // Closed as answered: not through reject(), which would ask again.
        e->accept();
        QDialog::reject();
    } else {
        // The flag is cleared so the next close is judged afresh.
        saveRequested_ = false;
        e->ignore();
    }
}

// When the question is cancelled, the dialog stays open and exec keeps running.
void Tfrm_razeni::reject() {
    // Escape goes through the same question as the close box.
    if (FormCloseQuery()) QDialog::reject();
}

}  // namespace nebulka
