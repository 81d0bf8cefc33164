/*
 * Shows the field's lamps as child interfaces made on demand. child() registers a LampAccessible
 * the first time an index is asked for and remembers its id, so later calls return the same
 * interface; each lamp interface asks the field by index, so it follows whatever lamp stands at
 * that index. The destructor deletes every registered interface.
 */
#include "app/preview/lamp_field_accessible.h"

#include "app/preview/lamp_accessible.h"
#include "app/preview/lamp_field.h"

LampFieldAccessible::LampFieldAccessible(LampField* field)
    : QAccessibleWidget(field, QAccessible::Grouping) {}

LampFieldAccessible::~LampFieldAccessible() {
    for (QAccessible::Id id : lampIds_) {
        if (id != 0) QAccessible::deleteAccessibleInterface(id);
    }
}

LampField* LampFieldAccessible::field() const { return static_cast<LampField*>(widget()); }

int LampFieldAccessible::childCount() const { return field()->lampCount(); }

QAccessibleInterface* LampFieldAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    // Ids are kept by index, with 0 marking an index that has no interface yet.
    if (std::size_t(index) >= lampIds_.size()) lampIds_.resize(std::size_t(index) + 1, 0);
    QAccessible::Id& id = lampIds_[std::size_t(index)];
    if (id == 0) id = QAccessible::registerAccessibleInterface(new LampAccessible(field(), index));
    return QAccessible::accessibleInterface(id);
}

int LampFieldAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* lamp = dynamic_cast<const LampAccessible*>(child);
    // Interfaces of other fields, and of lamps beyond the field's current count, are not its
    // children.
    if (!lamp || !lamp->isValid() || lamp->parent() != this) return -1;
    return lamp->lamp();
}

QAccessibleInterface* LampFieldAccessible::childAt(int x, int y) const {
    // Accessibility tools give screen coordinates, while lampRect is in field coordinates.
    const QPoint local = field()->mapFromGlobal(QPoint(x, y));
    for (int lamp = 0; lamp < childCount(); ++lamp) {
        if (field()->lampRect(lamp).contains(local)) return child(lamp);
    }
    return nullptr;
}
