#include "gui/common/CommandRegistry.h"

#include <QAbstractButton>
#include <QAction>

namespace nebulka {

void CommandRegistry::Add(KeyCommand command, QAction* action) {
    const std::size_t i = std::size_t(command);
    if (i < actions_.size()) actions_[i] = action;
}

QAction* CommandRegistry::Action(KeyCommand command) const {
    const std::size_t i = std::size_t(command);
    return i < actions_.size() ? actions_[i].data() : nullptr;
}

bool CommandRegistry::Trigger(KeyCommand command) const {
    QAction* a = Action(command);
    if (!a || !a->isEnabled()) return false;
    a->trigger();
    return true;
}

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

QAction* CommandAction(QObject* owner, std::function<void()> act) {
    auto* action = new QAction(owner);
    QObject::connect(action, &QAction::triggered, owner, [act = std::move(act)] { act(); });
    return action;
}

}  // namespace nebulka
