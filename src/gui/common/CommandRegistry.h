#pragma once
// The window's commands as actions, named by the keyboard table's commands.
// Each piece makes the actions of its own controls and adds them here; a key,
// the control and a menu item then act through the same action, and a
// control renamed or moved keeps its key.
#include <QPointer>
#include <array>
#include <cstddef>
#include <functional>

#include "core/app/KeyboardTable.h"

class QAbstractButton;
class QAction;

namespace nebulka {

class CommandRegistry {
public:
    /// `action` performs `command` from now on (the piece keeps owning it).
    void Add(KeyCommand command, QAction* action);
    /// The action of `command`; null when no piece has added one.
    QAction* Action(KeyCommand command) const;
    /// Triggers the action of `command` when there is one and it is enabled.
    bool Trigger(KeyCommand command) const;

private:
    static constexpr std::size_t kSlots = std::size_t(KeyCommand::NextImageHdu) + 1;
    std::array<QPointer<QAction>, kSlots> actions_{};
};

/// What triggering a button's action does to the button.
enum class ButtonAct {
    Click,   ///< clicks it, as the mouse does
    Toggle,  ///< turns a check box or toggle button over
    Check,   ///< checks it (a radio button of a group)
};

/// An action owned by `button` that clicks, toggles or checks it when
/// triggered (a click does nothing while the button is disabled).
QAction* ButtonAction(QAbstractButton* button, ButtonAct act);

/// An action owned by `owner` that runs `act` when triggered.
QAction* CommandAction(QObject* owner, std::function<void()> act);

}  // namespace nebulka
