#pragma once
#include <QString>
#include <array>

class QAction;
class QMenu;
class QObject;

namespace nebulka {

/// Gives a new widget or action its object name (the name tests find it by) and returns it.
template <class T>
T* Named(T* object, const char* name) {
    object->setObjectName(QString::fromUtf8(name));
    return object;
}

/// Three checkable items of `menu`, named, of which exactly one is checked
/// at a time (an exclusive group owned by `owner`).
std::array<QAction*, 3> ExclusiveItems(QMenu* menu, QObject* owner, const std::array<const char*, 3>& names);

}  // namespace nebulka
