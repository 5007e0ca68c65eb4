#include "gui/app/KeyboardCommands.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "gui/common/CommandRegistry.h"

namespace nebulka {

namespace {
/// The controls that use arrows or paging keys themselves: while one of them
/// has the focus the list navigation keys are theirs.
constexpr const char* kInputControls[] = {"HorniHranice", "SpodniHranice", "SeznamSouboru", "vlParametry",
                                          "proMinimum",   "proMaximum",    "fseGamma",      "tb_ser_fps",
                                          "tb_ser_ukazatel", "seProdlevaPrehravani"};
/// The number fields that keep Delete for themselves (editing the playback
/// delay never moves a file away either).
constexpr const char* kNumberFields[] = {"proMinimum", "proMaximum", "fseGamma", "seProdlevaPrehravani"};

/// True when the focus widget is one of `names` or inside one (the edit
/// field of a spin box has the focus, not the spin box).
template <std::size_t N>
bool FocusIn(const QWidget* focus, const char* const (&names)[N]) {
    for (const QWidget* w = focus; w; w = w->parentWidget()) {
        const QString name = w->objectName();
        for (const char* n : names)
            if (name == QLatin1String(n)) return true;
        if (w->isWindow()) break;
    }
    return false;
}
/// A field the user types text into (not the edit field of a number box).
bool IsTextField(const QWidget* w) {
    if (qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)) return true;
    const auto* edit = qobject_cast<const QLineEdit*>(w);
    return edit && !edit->isReadOnly() && !qobject_cast<const QAbstractSpinBox*>(edit->parentWidget());
}
}  // namespace

KeyboardCommands::KeyboardCommands(QWidget& window, const CommandRegistry& commands)
    : QObject(&window), window_(window), commands_(commands) {
    setObjectName("KeyboardCommands");
    qApp->installEventFilter(this);
}

KeyboardCommands::~KeyboardCommands() { qApp->removeEventFilter(this); }

std::uint16_t KeyboardCommands::VirtualKeyOf(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Backspace: return vkBackspace;
        case Qt::Key_Space: return vkSpace;
        case Qt::Key_PageUp: return vkPageUp;
        case Qt::Key_PageDown: return vkPageDown;
        case Qt::Key_End: return vkEnd;
        case Qt::Key_Home: return vkHome;
        case Qt::Key_Left: return vkLeft;
        case Qt::Key_Up: return vkUp;
        case Qt::Key_Right: return vkRight;
        case Qt::Key_Down: return vkDown;
        case Qt::Key_Delete: return vkDelete;
        case Qt::Key_A: return vkA;
        case Qt::Key_F: return vkF;
        case Qt::Key_I: return vkI;
        case Qt::Key_N: return vkN;
        case Qt::Key_P: return vkP;
        case Qt::Key_Q: return vkQ;
        case Qt::Key_S: return vkS;
        case Qt::Key_Z: return vkZ;
        case Qt::Key_F1: return vkF1;
        case Qt::Key_F5: return vkF5;
        default: return vkNone;
    }
}

KeyboardState KeyboardCommands::State() const {
    KeyboardState s;
    const auto ask = [](const auto& source, auto fallback) { return source ? source() : fallback; };
    s.Count = ask(sources_.RowCount, 0);
    s.ItemIndex = ask(sources_.CurrentRow, -1);
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() != &window_) focus = nullptr;
    s.NoInputFocused = !FocusIn(focus, kInputControls);
    s.NumberFieldFocused = FocusIn(focus, kNumberFields);
    s.SerPlaying = ask(sources_.SerPlaying, false);
    s.ThumbnailsShown = ask(sources_.ThumbnailsShown, false);
    s.ThumbnailsPerRow = ask(sources_.ThumbnailsPerRow, 0);
    s.FolderBarVisible = ask(sources_.FolderBarShown, false);
    s.SerBarVisible = ask(sources_.SerBarShown, false);
    return s;
}

KeyDecision KeyboardCommands::FormKeyDown(std::uint16_t key, bool ctrl, bool alt) {
    const KeyDecision d = DecideKey(key, ctrl, State(), alt);
    Perform(d);
    return d;
}

void KeyboardCommands::Perform(const KeyDecision& d) {
    switch (d.Command) {
        case KeyCommand::None: break;
        case KeyCommand::SelectRow: emit RowChosen(d.Row); break;
        case KeyCommand::FolderPlayback: emit PlaybackKey(true); break;
        case KeyCommand::SerPlayback: emit PlaybackKey(false); break;
        case KeyCommand::CloseWindow: window_.close(); break;
        default: commands_.Trigger(d.Command); break;
    }
}

bool KeyboardCommands::eventFilter(QObject* watched, QEvent* event) {
    if (forwarding_ || event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    QPointer<QWidget> receiver = static_cast<QWidget*>(watched);
    if (receiver->window() != &window_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const std::uint16_t code = VirtualKeyOf(key->key());
    if (code == vkNone) return false;
    // Letters typed into a text field are text.
    if (code >= vkA && code <= vkS && !key->modifiers().testFlag(Qt::ControlModifier) &&
        IsTextField(QApplication::focusWidget()))
        return false;
    const KeyDecision d = FormKeyDown(code, key->modifiers().testFlag(Qt::ControlModifier),
                                      key->modifiers().testFlag(Qt::AltModifier));
    if (d.Consumed) return true;
    if (d.Command == KeyCommand::None) return false;  // untouched: delivered (and seen again) as usual
    // Performed and not consumed: the control gets the key now, once, past
    // this filter, and with it every parent the control passes it on to.
    // The key itself goes no further: a control that ignores it (a button
    // ignores letters) would otherwise pass it to its parent, which this
    // filter sees as a new key and performs again, so that a toggle
    // cancelled itself.
    if (receiver) {
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                       key->nativeModifiers(), key->text(), key->isAutoRepeat(), ushort(key->count()));
        forwarding_ = true;
        QApplication::sendEvent(receiver, &copy);
        forwarding_ = false;
    }
    key->accept();
    return true;
}

}  // namespace nebulka
