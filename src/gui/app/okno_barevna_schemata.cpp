/*
 * Edits the four colours of the custom scheme. Each row pairs a label with a button whose icon is
 * a swatch of that colour; clicking the button opens a colour chooser. Every change is stored in
 * colours_ and then passed through ZmenaBarvy and PreviewScheme to ApplyColours on the preview
 * panel, so the sample controls show the scheme before it is accepted. EditScheme runs the dialog
 * modally. Unless OK is pressed, it restores the colours saved on entry through SetColours, which
 * also redraws the swatches and the preview. Retranslate sets every caption and the key table's
 * minimum width.
 */
#include "gui/app/okno_barevna_schemata.h"

#include <QCheckBox>
#include <algorithm>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/text/TextIds.h"
#include "gui/app/ColourSchemes.h"
#include "gui/common/Named.h"
#include "gui/common/UiText.h"

namespace nebulka {

namespace {
// Text ids of the four row labels, in the same order as colours_ and the colour buttons.
constexpr std::array<int, 4> kLabelTexts = {txBackground, txButtons, txEditableObjects, txFont};
}

Tfrm_barevna_schemata::Tfrm_barevna_schemata(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_barevna_schemata");
    setModal(true);
    auto* grid = new QGridLayout;
    // Row i holds label Label(i+2) and button ColorButton(i+1). The lambda captures i by value, so
    // each button edits only its own entry of colours_.
    for (int i = 0; i < 4; ++i) {
        labels_[std::size_t(i)] = Named(new QLabel(this), QString("Label%1").arg(i + 2).toUtf8().constData());
        auto* b = Named(new QPushButton(this), QString("ColorButton%1").arg(i + 1).toUtf8().constData());
        // The icon size matches the 48 x 16 swatch that ShowSwatch draws, so the swatch is shown
        // unscaled.
        b->setIconSize(QSize(48, 16));
        b->setAutoDefault(false);
        colourButtons_[std::size_t(i)] = b;
        grid->addWidget(labels_[std::size_t(i)], i, 0);
        grid->addWidget(b, i, 1);
        connect(b, &QPushButton::clicked, this, [this, i] { ChooseColour(i); });
    }
    grid->setRowStretch(4, 1);

    // The preview: one control of each kind.
    previewBox_ = Named(new QGroupBox(this), "GroupBox1");
    previewPanel_ = Named(new QWidget(previewBox_), "Panel1");
    const QString sample = QStringLiteral("Abcdefg");
    auto* sampleButton = Named(new QPushButton(sample, previewPanel_), "Button1");
    sampleButton->setAutoDefault(false);
    auto* sampleLabel = Named(new QLabel(sample, previewPanel_), "Label1");
    auto* sampleEdit = Named(new QLineEdit(sample, previewPanel_), "Edit1");
    auto* sampleCheckBox = Named(new QCheckBox(sample, previewPanel_), "CheckBox1");
    sampleCheckBox->setChecked(true);
    auto* sampleRadioButton = Named(new QRadioButton(sample, previewPanel_), "RadioButton1");
    sampleRadioButton->setChecked(true);
    auto* sampleScrollBar = Named(new QScrollBar(Qt::Vertical, previewPanel_), "ScrollBar1");
    auto* sampleList = Named(new QListWidget(previewPanel_), "ListBox1");
    sampleList->addItems({"A", "b", "c", "d", "e", "f", "g"});
    // Seven rows with the sample keys A, b, c, d, e, f, g taken from the string below, and the
    // values 1 to 7 beside them.
    keyTable_ = Named(new QTableWidget(7, 2, previewPanel_), "ValueListEditor1");
    keyTable_->verticalHeader()->hide();
    keyTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    keyTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const char* keys = "Abcdefg";
    for (int r = 0; r < 7; ++r) {
        keyTable_->setItem(r, 0, new QTableWidgetItem(QString(QChar(keys[r]))));
        keyTable_->setItem(r, 1, new QTableWidgetItem(QString::number(r + 1)));
        // Each row is one line of the dialog's font plus 4 pixels.
        keyTable_->setRowHeight(r, fontMetrics().height() + 4);
    }
    auto* left = new QVBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{sampleButton, sampleLabel, sampleEdit, sampleCheckBox, sampleRadioButton})
        left->addWidget(w);
    left->addStretch(1);
    auto* pl = new QHBoxLayout(previewPanel_);
    pl->addLayout(left);
    pl->addWidget(sampleScrollBar);
    pl->addWidget(sampleList);
    pl->addWidget(keyTable_, 1);
    // The list is as wide as four letters M plus a 12 pixel margin, enough for its one-letter
    // items.
    sampleList->setFixedWidth(fontMetrics().horizontalAdvance("MMMM") + 12);
    auto* gl = new QVBoxLayout(previewBox_);
    gl->addWidget(previewPanel_);

    okButton_ = Named(new QPushButton("OK", this), "Button2");
    cancelButton_ = Named(new QPushButton(this), "Button3");
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects as well
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);

    auto* top = new QHBoxLayout;
    top->addLayout(grid);
    top->addWidget(previewBox_, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(buttons);

    // Starting colours for the swatches and the preview. Retranslate then sets every caption in
    // the language held in language_.
    SetColours({ColourOfValue(30), ColourOfValue(90), ColourOfValue(90), ColourOfValue(41160)});
    Retranslate(language_);
}

void Tfrm_barevna_schemata::SetColours(const std::array<QColor, 4>& colours) {
    colours_ = colours;
    // All four swatches are redrawn first, then the preview is redrawn once for the whole set.
    for (int i = 0; i < 4; ++i) ShowSwatch(i);
    ZmenaBarvy();
}

void Tfrm_barevna_schemata::ShowSwatch(int index) {
    QPixmap swatch(48, 16);
    swatch.fill(colours_[std::size_t(index)]);
    // The temporary painter ends with this statement, before the pixmap goes into the icon. Its
    // default one-pixel pen outlines the swatch, with 47 and 15 as its last column and row.
    QPainter(&swatch).drawRect(0, 0, 47, 15);
    colourButtons_[std::size_t(index)]->setIcon(QIcon(swatch));
}

void Tfrm_barevna_schemata::ChooseColour(int index) {
    // The chooser's title is the text of the row's label, so it follows the current language.
    const QColor chosen = QColorDialog::getColor(colours_[std::size_t(index)], this,
                                                 labels_[std::size_t(index)]->text(), QColorDialog::DontUseNativeDialog);
    // Cancelling yields an invalid colour. Neither a cancel nor the same colour touches the swatch
    // or the preview.
    if (!chosen.isValid() || chosen == colours_[std::size_t(index)]) return;
    colours_[std::size_t(index)] = chosen;
    ShowSwatch(index);
    ZmenaBarvy();
}

void Tfrm_barevna_schemata::ZmenaBarvy() { PreviewScheme(colours_); }

void Tfrm_barevna_schemata::PreviewScheme(const std::array<QColor, 4>& c) {
    // The array order (background, buttons, editable objects, font) maps straight onto the four
    // members of SchemeColours.
    ApplyColours(previewPanel_, SchemeColours{c[0], c[1], c[2], c[3]});
}

bool Tfrm_barevna_schemata::EditScheme() {
    // Saved before exec, so that a rejected edit can put back every colour changed in the
    // meantime.
    const std::array<QColor, 4> remembered = colours_;
    PreviewScheme(colours_);
    if (parentWidget()) {
        adjustSize();
        // Centred on the parent's top-level window, after adjustSize has settled the dialog's own
        // size.
        move(parentWidget()->window()->geometry().center() - rect().center());
    }
    if (exec() == QDialog::Accepted) return true;
    // SetColours also redraws the swatches and the preview in the restored colours.
    SetColours(remembered);
    return false;
}

void Tfrm_barevna_schemata::Retranslate(TLanguage language) {
    language_ = language;
    setWindowTitle(UiText(language, txEditCustomScheme));
    for (int i = 0; i < 4; ++i) labels_[std::size_t(i)]->setText(UiText(language, kLabelTexts[std::size_t(i)]));
    previewBox_->setTitle(UiText(language, txSchemePreview));
    cancelButton_->setText(UiText(language, txCancel));
    QTableWidget* table = keyTable_;
    const QString key = UiText(language, txProperty), value = UiText(language, txValue);
    table->setHorizontalHeaderLabels({key, value});
    // Both titles whole, each column as wide as the wider one needs.
    const int column = std::max(fontMetrics().horizontalAdvance(key), fontMetrics().horizontalAdvance(value)) + 24;
    table->setMinimumWidth(2 * column + 2 * table->frameWidth());
}

}  // namespace nebulka
