/*
 * Holds one action per KeyCommand and one per MenuEntry, in tables indexed by the enum value.
 * Helpers make actions that press or check a button or run a callback. Other helpers keep a
 * checkbox or a menu button in step with an action's text, enabled state and check state.
 */
#include "gui/common/CommandRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QMenu>

namespace nebulka {

// An index past the table's size is dropped without notice; adding the same command again replaces
// the earlier action.
void CommandRegistry::Add(KeyCommand command, QAction* action) {
    const std::size_t i = std::size_t(command);
    if (i < actions_.size()) actions_[i] = action;
}

QAction* CommandRegistry::Action(KeyCommand command) const {
    const std::size_t i = std::size_t(command);
    return i < actions_.size() ? actions_[i].data() : nullptr;
}

// Returns false, doing nothing, when no action is registered or it is disabled.
bool CommandRegistry::Trigger(KeyCommand command) const {
    QAction* a = Action(command);
    if (!a || !a->isEnabled()) return false;
    a->trigger();
    return true;
}

void CommandRegistry::Add(MenuEntry entry, QAction* action) {
    const std::size_t i = std::size_t(entry);
    if (i < entries_.size()) entries_[i] = action;
}

QAction* CommandRegistry::Action(MenuEntry entry) const {
    const std::size_t i = std::size_t(entry);
    return i < entries_.size() ? entries_[i].data() : nullptr;
}

// The action is parented to the button. Toggle flips the check state, while Check only sets it, so
// Check on a checked button changes nothing.
QAction* ButtonAction(QAbstractButton* button, ButtonAct act) {
    auto* action = new QAction(button);
    QObject::connect(action, &QAction::triggered, button, [button, act] {
        switch (act) {
            case ButtonAct::Click: button->click(); break;
            case ButtonAct::Toggle: button->setChecked(!button->isChecked()); break;
            case ButtonAct::Check: button->setChecked(true); break;
        }
    });
    return action;
}

// The owner parents the action and is the connection's context, so the callback stops running once
// the owner is gone.
QAction* CommandAction(QObject* owner, std::function<void()> act) {
    auto* action = new QAction(owner);
    QObject::connect(action, &QAction::triggered, owner, [act = std::move(act)] { act(); });
    return action;
}

void BindCheckBox(QCheckBox* box, QAction* action) {
    const auto show = [box, action] {
        box->setText(action->text());
        box->setEnabled(action->isEnabled());
        // Each side compares before setting, so the two toggled connections below don't echo
        // changes back and forth.
        if (box->isChecked() != action->isChecked()) box->setChecked(action->isChecked());
    };
    show();
    QObject::connect(action, &QAction::changed, box, show);
    QObject::connect(action, &QAction::toggled, box, [box](bool on) {
        if (box->isChecked() != on) box->setChecked(on);
    });
    QObject::connect(box, &QCheckBox::toggled, action, [action](bool on) {
        if (action->isChecked() != on) action->setChecked(on);
    });
}

// When the action carries a menu, a click pops it up under the button's bottom-left corner instead
// of triggering the action.
void BindMenuButton(QAbstractButton* button, QAction* action) {
    const auto show = [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    };
    show();
    QObject::connect(action, &QAction::changed, button, show);
    QObject::connect(button, &QAbstractButton::clicked, action, [button, action] {
        if (QMenu* menu = action->menu()) menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        else action->trigger();
    });
}

}  // namespace nebulka
