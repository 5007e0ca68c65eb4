/*
 * Adds three checkable items to the menu, named in the order given, and puts them in one action
 * group owned by owner, which makes them mutually exclusive.
 */
#include "gui/common/Named.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace nebulka {

std::array<QAction*, 3> ExclusiveItems(QMenu* menu, QObject* owner, const std::array<const char*, 3>& names) {
    auto* group = new QActionGroup(owner);
    std::array<QAction*, 3> items{};
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i] = Named(menu->addAction(QString()), names[i]);
        items[i]->setCheckable(true);
        group->addAction(items[i]);
    }
    return items;
}

}  // namespace nebulka
