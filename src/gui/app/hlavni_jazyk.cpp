// Applying a language to every window.
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include "app/StatusTexts.h"
#include "app/hlavni.h"
#include "app/okno_dialog.h"
#include "app/okna.h"
#include "view/HistogramPanel.h"
#include "view/pbVystup.h"

namespace nebulka {

// Any index other than kCzech falls back to kEnglish, so the stored language is always one of the
// two. Windows attached later may still be null here and are each checked before their captions
// are set.
void Tfrm_hlavni::ApplyLanguage(int index) {
    Language = index == kCzech ? kCzech : kEnglish;
    QApplication::setApplicationName(T(0));
    setWindowTitle(T(0) + " - " + QString::fromStdString(CurrentFolder));
    tl_Otevri->setText(T(9));
    rbNepamatovat->setText(T(10));
    rbPamatovat->setText(T(11));
    rbAutomaticky->setText(T(12));
    tl_AutoHist->setText(T(13));
    cbSkalovani->setText(T(14));
    cbInverze->setText(T(15));
    tl_Informace->setText(T(17));
    rbNazev->setText(T(18));
    rbCas->setText(T(19));
    vlParametry->setHorizontalHeaderLabels({T(20), T(21)});
    tl_znovu_nacti->setToolTip(T(139));
    mi_Skalovani->setText(T(14));
    MenuItem3->setTitle(T(29));
    mi_IntVyp->setText(T(30));
    mi_IntKlik->setText(T(31));
    mi_IntAuto->setText(T(32));
    mi_SouradniceVeSnimku->setText(T(41));
    MenuItem11->setTitle(T(138));
    mi_ZadejLimit->setText(T(26));
    mi_doleva->setText(T(119));
    mi_doprava->setText(T(118));
    mi_otoc_180->setText(T(122));
    mi_horizontalne->setText(T(120));
    mi_vertikalne->setText(T(121));
    mi_aplikuj_na_vsechny->setText(T(123));
    mi_ignoruj_otaceni_z_exifu->setText(T(124));
    mi_Kroky->setTitle(T(27));
    // The histogram panel draws these two labels itself from its fields, so it must repaint to
    // show the new texts.
    pnl_histogram->OriginalLabel = T(137);
    pnl_histogram->StretchedLabel = T(136);
    pnl_histogram->update();
    if (frm_limit) frm_limit->SetCaptions(T(43));
    MenuItem13->setText(T(55));
    MenuItem14->setText(T(56));
    MenuItem15->setText(T(57));
    if (frm_dialog) {
        frm_dialog->tl_ANO->setText(T(90));
        frm_dialog->tl_NE->setText(T(91));
        frm_dialog->tl_ZRUSIT->setText(T(92));
    }
    // Captions of the other windows; the save-options window keeps its Czech
    // caption in both languages.
    if (frm_razeni) frm_razeni->setWindowTitle(T(60));
    if (frm_editor) frm_editor->setWindowTitle(T(109));
    if (frm_editace) frm_editace->setWindowTitle(T(108));
    if (frm_barevna_schemata) frm_barevna_schemata->setWindowTitle(T(143));
    if (frm_HromadneMazani) frm_HromadneMazani->setWindowTitle(T(149));
    if (frm_nastaveni_ukladani) frm_nastaveni_ukladani->setWindowTitle(QString::fromUtf8("Nastavení pro ukládání"));
    // Panels 4 and 1 are built only from the language and the window's state, so they are rebuilt
    // here; panels 2 and 3 depend on the last load and are redone by mi_ZmenajazykaClick.
    SetStatusText(4, InterpolationText());
    SetStatusText(1, FileCountText());
}

// Tag 1 selects English and any other tag Czech.
void Tfrm_hlavni::mi_ZmenajazykaClick(int tag) {
    ApplyLanguage(tag == 1 ? kEnglish : kCzech);
    // With no image source and no load error, panels 2 and 3 hold nothing to retranslate.
    if (Image.SourceKind == 0 && LastLoadError == 0) return;
    // Codes 1 to 4 have a message text: it goes into panel 2 and is drawn over the output area
    // again. Any other state redraws the data kind, the resolution and the timing line.
    if (LastLoadError >= 1 && LastLoadError <= 4) {
        SetStatusText(2, T(LoadErrorTextIndex(LastLoadError)));
        pbVystup->SetErrorText(StatusText(2));
    } else {
        SetStatusText(3, DataKindText());
        SetStatusText(2, ResolutionText());
        ShowTimingLine();
    }
}

}  // namespace nebulka
