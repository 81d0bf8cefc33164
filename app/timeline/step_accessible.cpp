/*
 * Accessibility for one timeline step, which has no object of its own. Every answer is asked of
 * the TimelineView, held through a QPointer. Once the view is gone, or the step number lies past
 * its step count, the interface reports itself invalid, with no text, no rectangle and an
 * invisible state.
 */
#include "app/timeline/step_accessible.h"

#include "app/timeline/timeline_view.h"

StepAccessible::StepAccessible(TimelineView* view, int step) : view_(view), step_(step) {}

bool StepAccessible::isValid() const { return view_ && step_ <= view_->scale().steps(); }

QWindow* StepAccessible::window() const {
    QAccessibleInterface* list = parent();
    return list ? list->window() : nullptr;
}

QAccessibleInterface* StepAccessible::childAt(int, int) const { return nullptr; }

QAccessibleInterface* StepAccessible::parent() const {
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
}

QAccessibleInterface* StepAccessible::child(int) const { return nullptr; }

int StepAccessible::indexOfChild(const QAccessibleInterface*) const { return -1; }

QString StepAccessible::text(QAccessible::Text t) const {
    if (!isValid()) return {};
    switch (t) {
        case QAccessible::Name:
            return view_->stepName(step_);
        case QAccessible::Description:
            return view_->stepDescription(step_);
        default:
            return {};
    }
}

void StepAccessible::setText(QAccessible::Text, const QString&) {}

QRect StepAccessible::rect() const {
    if (!isValid()) return {};
    QWidget* area = view_->viewport();
    // Accessibility tools take screen coordinates, so the block is cut to the viewport and then
    // mapped; a block scrolled out of sight gets an empty rectangle.
    const QRect local = view_->blockRect(step_).intersected(area->rect());
    if (local.isEmpty()) return {};
    return QRect(area->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State StepAccessible::state() const {
    QAccessible::State state;
    if (!isValid() || !view_->isVisible()) {
        state.invisible = true;
        return state;
    }
    if (view_->blockRect(step_).intersected(view_->viewport()->rect()).isEmpty())
        state.offscreen = true;
    state.selectable = true;
    state.focusable = true;
    state.readOnly = true;
    // Only the current step counts as selected, not the whole marked range.
    const bool current = view_->currentStep() == step_;
    state.selected = current;
    state.focused = current && view_->hasFocus();
    return state;
}
