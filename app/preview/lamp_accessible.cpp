/*
 * Answers accessibility queries for one lamp by asking its LampField each time, so name,
 * description and rectangle always follow the field's current lamps. The parent and window come
 * from the field's own interface. The field is held through a QPointer, so once the widget is gone
 * every query sees an invalid lamp and returns empty values.
 */
#include "app/preview/lamp_accessible.h"

#include "app/preview/lamp_field.h"

LampAccessible::LampAccessible(LampField* field, int lamp) : field_(field), lamp_(lamp) {}

// A lamp is valid only while its index is below the field's lamp count, so after a rearrangement
// into fewer lamps the higher indices answer with empty text and rectangles.
bool LampAccessible::isValid() const { return field_ && lamp_ < field_->lampCount(); }

QWindow* LampAccessible::window() const {
    QAccessibleInterface* group = parent();
    return group ? group->window() : nullptr;
}

QAccessibleInterface* LampAccessible::childAt(int, int) const { return nullptr; }

QAccessibleInterface* LampAccessible::parent() const {
    return field_ ? QAccessible::queryAccessibleInterface(field_.data()) : nullptr;
}

QAccessibleInterface* LampAccessible::child(int) const { return nullptr; }

int LampAccessible::indexOfChild(const QAccessibleInterface*) const { return -1; }

QString LampAccessible::text(QAccessible::Text t) const {
    if (!isValid()) return {};
    switch (t) {
        case QAccessible::Name:
            return field_->lampName(lamp_);
        case QAccessible::Description:
        case QAccessible::Value:
            return field_->lampDescription(lamp_);
        default:
            return {};
    }
}

void LampAccessible::setText(QAccessible::Text, const QString&) {}

QRect LampAccessible::rect() const {
    if (!isValid()) return {};
    const QRect local = field_->lampRect(lamp_);
    // lampRect is in field coordinates, so only the top-left corner is mapped to the screen and
    // the size is kept.
    return QRect(field_->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State LampAccessible::state() const {
    QAccessible::State state;
    if (!isValid() || !field_->isVisible()) state.invisible = true;
    state.readOnly = true;
    return state;
}
