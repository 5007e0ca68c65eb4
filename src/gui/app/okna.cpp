/*
 * Keeps the program's windows in global pointers, creates them with the main window as parent,
 * connects the dialogs that show messages to each other and hands the whole set to the main
 * window. CreateWindows needs the worker pools first, because the main window is built on them,
 * and DestroyWindows is its counterpart. Deleting only the main window takes the other windows
 * with it, and every pointer is then reset to null so that none is left dangling.
 */
#include "gui/app/okna.h"

#include "gui/app/hlavni.h"
#include "gui/common/UiText.h"
#include "gui/common/okno_dialog.h"

namespace nebulka {

Tfrm_hlavni* frm_hlavni = nullptr;
Tfrm_limit* frm_limit = nullptr;
Tfrm_razeni* frm_razeni = nullptr;
Tfrm_editor* frm_editor = nullptr;
Tfrm_editace* frm_editace = nullptr;
Tfrm_dialog* frm_dialog = nullptr;
Tfrm_nastaveni_ukladani* frm_nastaveni_ukladani = nullptr;
Tfrm_barevna_schemata* frm_barevna_schemata = nullptr;
Tfrm_oprogramu* frm_oprogramu = nullptr;
Tfrm_HromadneMazani* frm_HromadneMazani = nullptr;

// Every shell window is modal, and its caption index is fixed at construction.
TShellWindow::TShellWindow(const char* objectName, int captionIndex, QWidget* parent)
    : QDialog(parent), captionIndex_(captionIndex) {
    setObjectName(objectName);
    setModal(true);
}

void TShellWindow::Retranslate(TLanguage language) {
    // A non-negative index is looked up in UiText for the language; -1 uses a fixed title, and any
    // other negative value leaves the title unchanged.
    if (captionIndex_ >= 0) setWindowTitle(UiText(language, captionIndex_));
    else if (captionIndex_ == -1) setWindowTitle(QString::fromUtf8("Nastavení pro ukládání"));
}

void CreateWindows(AppWorkers& workers, std::atomic<bool>& closing) {
    frm_hlavni = new Tfrm_hlavni(workers, closing);
    frm_limit = new Tfrm_limit(frm_hlavni);
    frm_razeni = new Tfrm_razeni(frm_hlavni);
    frm_editor = new Tfrm_editor(frm_hlavni);
    frm_editace = new Tfrm_editace(frm_hlavni);
    frm_dialog = new Tfrm_dialog(frm_hlavni);
    frm_nastaveni_ukladani = new Tfrm_nastaveni_ukladani(frm_hlavni);
    frm_barevna_schemata = new Tfrm_barevna_schemata(frm_hlavni);
    frm_oprogramu = new Tfrm_oprogramu(frm_hlavni);
    frm_HromadneMazani = new Tfrm_HromadneMazani(frm_hlavni);
    // This wiring must follow the creation of frm_dialog, which each of these windows receives by
    // pointer.
    frm_HromadneMazani->SetMessageDialog(frm_dialog);
    frm_editor->AttachDialogs(frm_editace, frm_nastaveni_ukladani, frm_dialog);
    frm_nastaveni_ukladani->SetMessageDialog(frm_dialog);
    // The braced list fills AttachWindows' single parameter; its inner list groups seven of the
    // windows.
    frm_hlavni->AttachWindows({frm_limit, frm_dialog, frm_HromadneMazani, frm_razeni, frm_editor,
                               {frm_razeni, frm_editor, frm_editace, frm_nastaveni_ukladani, frm_barevna_schemata,
                                frm_oprogramu, frm_HromadneMazani},
                               frm_oprogramu, frm_barevna_schemata});
}

void DestroyWindows() {
    delete frm_hlavni;  // owns the other windows
    frm_hlavni = nullptr;
    frm_limit = nullptr;
    frm_razeni = nullptr;
    frm_editor = nullptr;
    frm_editace = nullptr;
    frm_dialog = nullptr;
    frm_nastaveni_ukladani = nullptr;
    frm_barevna_schemata = nullptr;
    frm_oprogramu = nullptr;
    frm_HromadneMazani = nullptr;
}

}  // namespace nebulka
