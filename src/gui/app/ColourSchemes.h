#pragma once
// Colour schemes: the desktop's own colours, or a custom scheme of four
// colours (background, buttons, editable objects, font) over every window,
// and the colours other pieces draw with.
#include <QColor>
#include <QObject>
#include <array>
#include <cstdint>

#include "core/text/jazyk.h"

class QAction;
class QMenu;
class QWidget;

namespace nebulka {

struct Settings;
class CommandRegistry;
class Tfrm_barevna_schemata;

/// The four colours of a scheme.
struct SchemeColours {
    QColor Background, Buttons, Inputs, Font;
};

/// The program-wide drawing colours a scheme sets.
struct DrawingColours {
    QColor Normalni;      ///< header editor: an unchanged card
    QColor Zmeny;         ///< header editor: a changed card
    QColor Smazani;       ///< header editor: a card marked for deletion
    QColor Sipky;         ///< arrow buttons
    QColor SipkyAktivni;  ///< arrow buttons under the mouse
};

/// A stored colour value (red in the low byte, then green, then blue).
QColor ColourOfValue(std::int32_t value);
std::int32_t ValueOfColour(const QColor& colour);

DrawingColours DefaultDrawingColours();
DrawingColours CustomDrawingColours(const SchemeColours& scheme);

/// A scheme whose four colours all have no more green or blue than red (the
/// factory's red on black): the night scheme, in which the pictures too are
/// shown through the red channel and the icons are red.
bool IsNightScheme(const SchemeColours& scheme);

/// The widgets that draw themselves and keep their own colours: the image
/// area, the thumbnail area, the progress strip and the histogram.
bool KeepsOwnColours(const QWidget* widget);

/// ApplyColours: colours `widget` by its kind, then every widget inside it;
/// in the night scheme a window is marked as such (gui/common/NightView.h) and
/// its icons turn red.
/// Inside the widgets that keep their own colours only scroll bars are
/// coloured. The first time a widget is coloured its own colours are noted,
/// for RestoreColours.
void ApplyColours(QWidget* widget, const SchemeColours& scheme);
/// Gives `widget` and every widget inside it back the colours noted before
/// they were first coloured (the desktop's colours, or their own).
void RestoreColours(QWidget* widget);

/// The schemes of the main window: the menu items, the active scheme
/// (AktivniSchema) and the editor of the custom colours.
class ColourSchemes : public QObject {
    Q_OBJECT
public:
    explicit ColourSchemes(QWidget* parent);

    /// mi_BarevnaSchemata, for the settings menu.
    void AddCommands(CommandRegistry& registry);
    /// The editor window; it takes the custom colours known so far.
    void SetEditor(Tfrm_barevna_schemata* editor);

    int AktivniSchema() const { return active_; }
    SchemeColours CustomColours() const;
    const DrawingColours& Drawing() const { return drawing_; }

    /// The custom scheme when it is active, else the default one (at start).
    void ApplyStoredScheme();
    void ApplyDefaultScheme();
    void ApplyCustomScheme();
    /// mi_Upravit_vlastniClick.
    void EditCustomScheme();

    void ApplySettings(const Settings& s);
    void StoreSettings(Settings& s) const;
    void Retranslate(TLanguage language);

signals:
    void DrawingColoursChanged(const DrawingColours& colours);

private:
    void ApplyToAllWindows(const SchemeColours* scheme);

    QMenu* mi_BarevnaSchemata;
    QAction* mi_VychoziBarevneSchema;
    QAction* mi_VlastniBarevneSchema;
    QAction* mi_Upravit_vlastni;
    Tfrm_barevna_schemata* editor_ = nullptr;
    std::array<QColor, 4> custom_;  ///< without an editor: b1 ... b4
    int active_ = 0;
    DrawingColours drawing_;
};

}  // namespace nebulka
