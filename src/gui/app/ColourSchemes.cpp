/*
 * Paints a four-colour scheme (background, buttons, inputs, font) over widget trees. Before a
 * widget's first change, its palette, autofill and own-palette flag are saved in dynamic
 * properties, and `RestoreColours` puts those back. Each widget is coloured by its kind, areas
 * that draw themselves are skipped, and a night scheme also turns icons red. `ColourSchemes` owns
 * the scheme menu, the custom colours and which scheme is active. Applying a scheme first sets the
 * application palette and night pictures, then walks every window without a parent, and finally
 * emits the drawing colours.
 */
#include "gui/app/ColourSchemes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QVariant>

#include "core/app/Settings.h"
#include "core/text/TextIds.h"
#include "gui/app/okno_barevna_schemata.h"
#include "gui/common/Named.h"
#include "gui/common/CommandRegistry.h"
#include "gui/common/NightView.h"
#include "gui/common/Resources.h"
#include "gui/common/UiText.h"

namespace nebulka {

namespace {

// The property marking that the state before any scheme is already saved. `Note` saves only once,
// and `RestoreColours` restores only marked widgets.
constexpr const char* kNoted = "nebulkaColoursNoted";
constexpr const char* kOwnPalette = "nebulkaOwnPalette";
// Whether the widget had its own palette (`WA_SetPalette`) before any scheme. It decides whether
// restoring sets that palette back or an empty `QPalette`.
constexpr const char* kHadPalette = "nebulkaHadPalette";
// Saved because group boxes, the status bar and one label have autofill switched on.
constexpr const char* kAutoFill = "nebulkaAutoFill";

/// Text of disabled controls: halfway between the text and its background.
QColor Dimmed(const QColor& text, const QColor& back) {
    // Example: white (255, 255, 255) on black (0, 0, 0) gives (127, 127, 127).
    return QColor((text.red() + back.red()) / 2, (text.green() + back.green()) / 2, (text.blue() + back.blue()) / 2);
}

void SetText(QPalette& p, QPalette::ColorRole role, const QColor& text, const QColor& back) {
    p.setColor(QPalette::Active, role, text);
    p.setColor(QPalette::Inactive, role, text);
    // Only the Disabled group is dimmed; Active and Inactive show the plain text colour.
    p.setColor(QPalette::Disabled, role, Dimmed(text, back));
}

/// The background of selected rows and the sliders' knobs: a lighter shade
/// of the buttons colour, so that a selection stands out without glaring
/// (the font colour, as the selection's background, lit a whole row at night).
QColor SelectionColour(const SchemeColours& c) { return c.Buttons.lighter(150); }

/// The scheme as a whole palette: what windows opened later start from.
QPalette SchemePalette(const SchemeColours& c) {
    // Starts from a default `QPalette`. Shadow is always black; light and dark shades come from
    // the buttons colour.
    QPalette p;
    p.setColor(QPalette::Window, c.Background);
    p.setColor(QPalette::Base, c.Inputs);
    p.setColor(QPalette::AlternateBase, c.Inputs);
    p.setColor(QPalette::Button, c.Buttons);
    p.setColor(QPalette::ToolTipBase, c.Inputs);
    p.setColor(QPalette::Highlight, SelectionColour(c));
    p.setColor(QPalette::HighlightedText, c.Font);
    p.setColor(QPalette::Light, c.Buttons.lighter(150));
    p.setColor(QPalette::Midlight, c.Buttons.lighter(125));
    p.setColor(QPalette::Mid, c.Buttons.darker(150));
    p.setColor(QPalette::Dark, c.Buttons.darker(200));
    p.setColor(QPalette::Shadow, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
                            QPalette::PlaceholderText, QPalette::BrightText})
        SetText(p, role, c.Font, c.Background);
    return p;
}

void Note(QWidget* w) {
    // Returning early keeps the first saved state, so switching schemes never records scheme
    // colours as the widget's own.
    if (w->property(kNoted).toBool()) return;
    w->setProperty(kNoted, true);
    // `Walk` calls this before `ColourOne`, so the attribute and palette are read before
    // `setPalette` changes them.
    w->setProperty(kHadPalette, w->testAttribute(Qt::WA_SetPalette));
    w->setProperty(kOwnPalette, QVariant::fromValue(w->palette()));
    w->setProperty(kAutoFill, w->autoFillBackground());
}

/// A container that holds other widgets (a panel); widgets without any draw
/// themselves and keep their colours.
bool IsPanel(const QWidget* w) {
    // Dialogs and main windows count as panels even without child widgets; any other widget counts
    // only with at least one child widget.
    if (qobject_cast<const QDialog*>(w) || qobject_cast<const QMainWindow*>(w)) return true;
    for (const QObject* o : w->children())
        if (o->isWidgetType()) return true;
    return false;
}

/// One widget by its kind; false for a kind the scheme leaves alone.
bool ColourOne(QWidget* w, const SchemeColours& c) {
    // Starts from the widget's current palette, so roles not set below keep their present colours.
    QPalette p = w->palette();
    const QString name = w->objectName();
    const auto back = [&](const QColor& colour) { p.setColor(QPalette::Window, colour); };
    // Sets the three text roles to the font colour, with the disabled text dimmed against `under`,
    // the colour the text sits on.
    const auto text = [&](const QColor& under) {
        SetText(p, QPalette::WindowText, c.Font, under);
        SetText(p, QPalette::Text, c.Font, under);
        SetText(p, QPalette::ButtonText, c.Font, under);
    };
    // Order matters: radio buttons and check boxes are `QAbstractButton`s, so they must be tested
    // before the general button branch. `IsPanel` comes last, after every specific kind.
    if (qobject_cast<QScrollBar*>(w) || qobject_cast<QSplitter*>(w) || qobject_cast<QSplitterHandle*>(w)) {
        back(c.Buttons);
        p.setColor(QPalette::Button, c.Buttons);
        p.setColor(w->backgroundRole(), c.Buttons);  // the groove (Dark in some views)
        p.setColor(w->foregroundRole(), c.Font);
    } else if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
        back(c.Background);
        p.setColor(QPalette::Base, c.Inputs);
        p.setColor(QPalette::Button, c.Buttons);
        text(c.Background);
    } else if (qobject_cast<QAbstractButton*>(w)) {
        // Other buttons: only the button face and text change.
        p.setColor(QPalette::Button, c.Buttons);
        text(c.Buttons);
    } else if (qobject_cast<QHeaderView*>(w)) {
        // The title cells of a value list.
        back(c.Buttons);
        p.setColor(QPalette::Button, c.Buttons);
        p.setColor(QPalette::Base, c.Buttons);
        text(c.Buttons);
    } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QLineEdit*>(w)) {
        p.setColor(QPalette::Base, c.Inputs);
        p.setColor(QPalette::AlternateBase, c.Inputs);
        p.setColor(QPalette::Button, c.Inputs);
        p.setColor(QPalette::Highlight, SelectionColour(c));
        p.setColor(QPalette::HighlightedText, c.Font);
        text(c.Inputs);
    } else if (qobject_cast<QGroupBox*>(w)) {
        back(c.Inputs);
        w->setAutoFillBackground(true);
        text(c.Inputs);
    } else if (qobject_cast<QAbstractSpinBox*>(w)) {
        // The edit field takes the inputs colour, the arrows the background.
        p.setColor(QPalette::Base, c.Inputs);
        p.setColor(QPalette::Button, c.Background);
        text(c.Inputs);
    } else if (qobject_cast<QLabel*>(w)) {
        // The coordinates label keeps its palette except under a night scheme, where only its text
        // turns red.
        if (name == QLatin1String("lbl_Souradnice")) {
            // White on black over the image; red on black at night.
            if (!IsNightScheme(c)) return false;
            p.setColor(QPalette::WindowText, QColor(230, 0, 0));
            w->setPalette(p);
            return true;
        }
        // Only the frame-number label gets a filled inputs background; other labels just take the
        // text colours.
        if (name == QLatin1String("lbl_ser_cislo_snimku")) {
            back(c.Inputs);
            w->setAutoFillBackground(true);
        }
        text(c.Background);
    } else if (qobject_cast<QStatusBar*>(w)) {
        back(c.Buttons);
        w->setAutoFillBackground(true);
        text(c.Buttons);
    } else if (qobject_cast<QMenu*>(w)) {
        // Popup menus too: a bright menu at night would dazzle.
        p = SchemePalette(c);
    } else if (IsPanel(w)) {
        back(c.Background);
        text(c.Background);
    } else {
        // Leaf widgets of other kinds are left with their palette unchanged.
        return false;
    }
    w->setPalette(p);
    return true;
}

constexpr const char* kDayIcon = "nebulkaDayIcon";

/// The icons of a button and of the actions of a widget (menus, tool
/// buttons) in red at night, and back to their own at day.
template <class T>
void TintIcon(T* owner, bool night) {
    // `kDayIcon` holds the icon before tinting. `nebulkaNightKey` holds the cache key of the
    // tinted icon that was set.
    const QVariant day = owner->property(kDayIcon);
    if (night) {
        if (owner->icon().isNull()) return;
        // An icon set since the last tint (a play button that became pause) is the day icon now.
        const bool tinted = day.isValid() && owner->property("nebulkaNightKey").toLongLong() == owner->icon().cacheKey();
        if (tinted) return;
        owner->setProperty(kDayIcon, QVariant::fromValue(owner->icon()));
        owner->setIcon(NightIcon(owner->icon()));
        owner->setProperty("nebulkaNightKey", owner->icon().cacheKey());
    } else if (day.isValid()) {
        // The day icon comes back only if the tinted one is still shown; an icon set meanwhile is
        // kept. The saved day icon is cleared either way.
        if (owner->property("nebulkaNightKey").toLongLong() == owner->icon().cacheKey())
            owner->setIcon(day.value<QIcon>());
        owner->setProperty(kDayIcon, QVariant());
    }
}

void TintIcons(QWidget* w, bool night) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) TintIcon(b, night);
    // An action can be reached both through `actions()` and as a child object. The second call
    // returns early: at night the key check stops it, and by day the cleared property does.
    for (QAction* a : w->actions()) TintIcon(a, night);
    for (QObject* o : w->children()) {
        if (o->isWidgetType()) TintIcons(static_cast<QWidget*>(o), night);
        else if (auto* a = qobject_cast<QAction*>(o)) TintIcon(a, night);
    }
}

void Walk(QWidget* w, const SchemeColours& c, bool insideOwn) {
    // Once inside an area that keeps its own colours, all of its descendants count as inside too.
    const bool own = insideOwn || KeepsOwnColours(w);
    // Inside the areas that draw themselves only the scroll bars and the
    // coordinate label over the image (red at night) take the scheme.
    if (!own || qobject_cast<QScrollBar*>(w) || w->objectName() == QLatin1String("lbl_Souradnice")) {
        Note(w);
        ColourOne(w, c);
    }
    for (QObject* o : w->children())
        if (o->isWidgetType()) Walk(static_cast<QWidget*>(o), c, own);
}

// Windows with a parent widget are left out because the walk from their owner reaches them as
// children.
QList<QWidget*> OwnerlessWindows() {
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parentWidget()) windows << w;
    return windows;
}

/// The application's palette before any scheme, for the default scheme.
const QPalette& DesktopPalette() {
    // Captured on the first call. The constructor makes that call before any scheme replaces the
    // application palette.
    static const QPalette palette = QApplication::palette();
    return palette;
}

}  // namespace

// Red sits in the low byte, green in the next and blue in the third. Example: 0x0000FF gives red
// 255, green 0, blue 0.
QColor ColourOfValue(std::int32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

std::int32_t ValueOfColour(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

DrawingColours DefaultDrawingColours() {
    const QPalette& p = DesktopPalette();
    return {p.color(QPalette::Base), QColor(255, 255, 200), QColor(255, 200, 200), QColor(Qt::black),
            p.color(QPalette::Highlight)};
}

DrawingColours CustomDrawingColours(const SchemeColours& s) {
    return {s.Inputs, QColor(90, 90, 0), QColor(200, 0, 0), s.Font, s.Inputs};
}

bool IsNightScheme(const SchemeColours& s) {
    // A scheme counts as night when no colour has more green or blue than red. Ties pass, so a
    // black or pure grey scheme is night too.
    for (const QColor& c : {s.Background, s.Buttons, s.Inputs, s.Font})
        if (c.green() > c.red() || c.blue() > c.red()) return false;
    return true;
}

bool KeepsOwnColours(const QWidget* w) {
    const QString n = w->objectName();
    return n == QLatin1String("HlavniScrollBox") || n == QLatin1String("PanelNahledu") ||
           n == QLatin1String("pnl_ukazatel") || n == QLatin1String("pnl_histogram");
}

void ApplyColours(QWidget* widget, const SchemeColours& scheme) {
    if (!widget) return;
    // Walks and colours first; only a window without a parent gets the night window frame, and
    // icons are tinted last.
    Walk(widget, scheme, false);
    const bool night = IsNightScheme(scheme);
    if (!widget->parentWidget()) SetNightWindow(widget, night);
    TintIcons(widget, night);
    widget->update();
}

void RestoreColours(QWidget* widget) {
    if (!widget) return;
    // The night window state is undone only for a window without a parent. That call's recursive
    // icon pass covers all descendants.
    if (!widget->parentWidget()) {
        SetNightWindow(widget, false);
        TintIcons(widget, false);
        widget->update();
    }
    // Widgets never coloured by a scheme are not touched.
    if (widget->property(kNoted).toBool()) {
        // Without an own palette before the scheme, the widget gets an empty `QPalette`, dropping
        // the scheme colours.
        widget->setPalette(widget->property(kHadPalette).toBool() ? widget->property(kOwnPalette).value<QPalette>()
                                                                  : QPalette());
        widget->setAutoFillBackground(widget->property(kAutoFill).toBool());
    }
    for (QObject* o : widget->children())
        if (o->isWidgetType()) RestoreColours(static_cast<QWidget*>(o));
}

// ---- the schemes of the main window --------------------------------------------------------------

ColourSchemes::ColourSchemes(QWidget* parent) : QObject(parent) {
    DesktopPalette();  // noted before any scheme changes it
    drawing_ = DefaultDrawingColours();
    // The custom colours start from the defaults of a fresh `Settings` until `ApplySettings`
    // supplies the stored ones.
    for (int i = 0; i < 4; ++i) custom_[std::size_t(i)] = ColourOfValue(Settings{}.schemeColours[std::size_t(i)]);
    // The menu and its actions start without text; `Retranslate` fills it in.
    mi_BarevnaSchemata = Named(new QMenu(parent), "mi_BarevnaSchemata");
    mi_VychoziBarevneSchema = Named(mi_BarevnaSchemata->addAction(QString()), "mi_VychoziBarevneSchema");
    mi_VlastniBarevneSchema = Named(mi_BarevnaSchemata->addAction(QString()), "mi_VlastniBarevneSchema");
    mi_BarevnaSchemata->addSeparator();
    mi_Upravit_vlastni = Named(mi_BarevnaSchemata->addAction(QString()), "mi_Upravit_vlastni");
    connect(mi_VychoziBarevneSchema, &QAction::triggered, this, &ColourSchemes::ApplyDefaultScheme);
    connect(mi_VlastniBarevneSchema, &QAction::triggered, this, &ColourSchemes::ApplyCustomScheme);
    connect(mi_Upravit_vlastni, &QAction::triggered, this, &ColourSchemes::EditCustomScheme);
}

void ColourSchemes::AddCommands(CommandRegistry& registry) {
    registry.Add(MenuEntry::ColourSchemesMenu, mi_BarevnaSchemata->menuAction());
}

void ColourSchemes::SetEditor(Tfrm_barevna_schemata* editor) {
    editor_ = editor;
    // The editor starts from the remembered custom colours.
    if (editor_) editor_->SetColours(custom_);
}

SchemeColours ColourSchemes::CustomColours() const {
    // With an editor set, its current colours are applied and stored instead of `custom_`.
    const std::array<QColor, 4> c = editor_ ? editor_->Colours() : custom_;
    return {c[0], c[1], c[2], c[3]};
}

void ColourSchemes::ApplyToAllWindows(const SchemeColours* scheme) {
    // Night pictures are switched on only for a given scheme that is night.
    SetNightPictures(scheme && IsNightScheme(*scheme));
    // The application palette is set before walking the windows, so windows opened later start
    // from the scheme.
    QApplication::setPalette(scheme ? SchemePalette(*scheme) : DesktopPalette());
    for (QWidget* w : OwnerlessWindows()) {
        if (scheme) ApplyColours(w, *scheme);
        else RestoreColours(w);
    }
    // Emitted for the default scheme as well, with the default drawing colours.
    emit DrawingColoursChanged(drawing_);
}

void ColourSchemes::ApplyStoredScheme() {
    if (active_ == 1) ApplyCustomScheme();
    else ApplyDefaultScheme();
}

void ColourSchemes::ApplyDefaultScheme() {
    active_ = 0;
    drawing_ = DefaultDrawingColours();
    ApplyToAllWindows(nullptr);
}

void ColourSchemes::ApplyCustomScheme() {
    active_ = 1;
    const SchemeColours scheme = CustomColours();
    drawing_ = CustomDrawingColours(scheme);
    ApplyToAllWindows(&scheme);
}

void ColourSchemes::EditCustomScheme() {
    if (!editor_) return;
    // When the edit is accepted, the custom scheme is applied with the editor's colours.
    if (editor_->EditScheme()) {
        ApplyCustomScheme();
    } else {
        // Whatever was tried in the editor's preview is gone: the scheme
        // that was active is applied again with the remembered colours.
        ApplyStoredScheme();
    }
}

void ColourSchemes::ApplySettings(const Settings& s) {
    // Any stored value other than 1 selects the default scheme.
    active_ = s.colourScheme == 1 ? 1 : 0;
    for (int i = 0; i < 4; ++i) custom_[std::size_t(i)] = ColourOfValue(s.schemeColours[std::size_t(i)]);
    // The editor is synchronised with the loaded colours so that `CustomColours` returns them.
    if (editor_) editor_->SetColours(custom_);
}

void ColourSchemes::StoreSettings(Settings& s) const {
    s.colourScheme = active_;
    // The colours come from the editor when there is one, so edited colours are what get saved.
    const SchemeColours c = CustomColours();
    s.schemeColours = {ValueOfColour(c.Background), ValueOfColour(c.Buttons), ValueOfColour(c.Inputs),
                       ValueOfColour(c.Font)};
}

void ColourSchemes::Retranslate(TLanguage language) {
    mi_BarevnaSchemata->setTitle(UiText(language, txColourSchemes));
    mi_VychoziBarevneSchema->setText(UiText(language, txDefault));
    mi_VlastniBarevneSchema->setText(UiText(language, txCustomScheme));
    mi_Upravit_vlastni->setText(UiText(language, txEditCustomScheme));
}

}  // namespace nebulka
