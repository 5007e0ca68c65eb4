/*
 * Two radio buttons in one exclusive group pick the camera raw mode, the preview button checked at
 * the start. Only the preview button's toggled signal is forwarded: with two buttons it fires once
 * per switch, and its value says whether the preview is now chosen. The whole panel is disabled
 * while the source kind is skSer.
 */
#include "gui/image/RawModePanel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

#include "core/image/DataKind.h"
#include "core/text/TextIds.h"
#include "gui/common/Named.h"
#include "gui/common/UiText.h"

namespace nebulka {

RawModePanel::RawModePanel(QWidget* parent) : QWidget(parent) {
    setObjectName("pnl_ovl_raw");
    rbSurove = Named(new QRadioButton(this), "rbSurove");
    rbNahled = Named(new QRadioButton(this), "rbNahled");
    rbNahled->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(rbSurove);
    group->addButton(rbNahled);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(rbSurove);
    h->addWidget(rbNahled);
    // One signal per switch, from the button that became checked.
    connect(rbNahled, &QRadioButton::toggled, this, [this](bool on) { emit ModeChanged(on); });
}

bool RawModePanel::PreviewChosen() const { return rbNahled->isChecked(); }

// Any source kind other than skSer enables the panel again.
void RawModePanel::ShowSourceKind(int sourceKind) { setEnabled(sourceKind != skSer); }

void RawModePanel::Retranslate(TLanguage language) {
    rbSurove->setText(UiText(language, txRawData));
    rbNahled->setText(UiText(language, txThumbnail));
}

}  // namespace nebulka
