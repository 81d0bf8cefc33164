/*
 * Puts the timeline's list interface into Qt's accessibility. A factory answers for TimelineView
 * objects, and the list hands out one StepAccessible per step, registered with Qt on first request
 * and deleted with the list. Child indices count from 0 and steps from 1, so index i is step i +
 * 1, both here and in the events the tell functions send.
 */
#include "app/timeline/timeline_accessible.h"

#include <QAccessible>
#include <algorithm>

#include "app/timeline/step_accessible.h"
#include "app/timeline/timeline_view.h"

namespace {

QAccessibleInterface* timelineFactory(const QString& key, QObject* object) {
    if (key == QLatin1String("TimelineView")) {
        if (auto* view = qobject_cast<TimelineView*>(object)) return new TimelineAccessible(view);
    }
    return nullptr;
}

}  // namespace

TimelineAccessible::TimelineAccessible(TimelineView* view)
    : QAccessibleWidget(view, QAccessible::List) {}

TimelineAccessible::~TimelineAccessible() {
    for (QAccessible::Id id : stepIds_) {
        if (id != 0) QAccessible::deleteAccessibleInterface(id);
    }
}

TimelineView* TimelineAccessible::view() const { return static_cast<TimelineView*>(widget()); }

int TimelineAccessible::childCount() const { return view()->scale().steps(); }

// Example: child(4) with two ids kept grows stepIds_ to five, zero meaning none yet, and registers
// an interface for step 5. Ids past a shrunken step count stay until the destructor and are not
// handed out while their index is out of range.
QAccessibleInterface* TimelineAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    if (std::size_t(index) >= stepIds_.size()) stepIds_.resize(std::size_t(index) + 1, 0);
    QAccessible::Id& id = stepIds_[std::size_t(index)];
    if (id == 0)
        id = QAccessible::registerAccessibleInterface(new StepAccessible(view(), index + 1));
    return QAccessible::accessibleInterface(id);
}

int TimelineAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* step = dynamic_cast<const StepAccessible*>(child);
    // Only a step interface whose step still exists, and whose view's interface is this one,
    // belongs to this list.
    if (!step || !step->isValid() || step->parent() != this) return -1;
    return step->step() - 1;
}

QAccessibleInterface* TimelineAccessible::childAt(int x, int y) const {
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    // Each block is tested in step order and the first that holds the point wins; only points in
    // the step strip can hit, as blockRect covers no more.
    for (int step = 1; step <= childCount(); ++step) {
        if (view()->blockRect(step).contains(local)) return child(step - 1);
    }
    return nullptr;
}

QAccessibleInterface* TimelineAccessible::focusChild() const {
    if (!view()->hasFocus()) return nullptr;
    return child(view()->currentStep() - 1);
}

void installTimelineAccessibility() {
    // A static local runs its initialiser once, so repeated calls install the factory a single
    // time.
    static const bool installed = [] {
        QAccessible::installFactory(&timelineFactory);
        return true;
    }();
    (void)installed;
}

void tellCurrentStep(TimelineView* view, int step) {
    if (!QAccessible::isActive() || step < 1 || step > view->scale().steps()) return;
    QAccessibleEvent selected(view, QAccessible::Selection);
    selected.setChild(step - 1);
    QAccessible::updateAccessibility(&selected);
    if (view->hasFocus()) {
        QAccessibleEvent focus(view, QAccessible::Focus);
        focus.setChild(step - 1);
        QAccessible::updateAccessibility(&focus);
    }
}

void tellStepsRetimed(TimelineView* view, int first, int last) {
    if (!QAccessible::isActive()) return;
    last = std::min(last, view->scale().steps());
    for (int step = std::max(first, 1); step <= last; ++step) {
        for (const QAccessible::Event type :
             {QAccessible::NameChanged, QAccessible::DescriptionChanged}) {
            QAccessibleEvent changed(view, type);
            changed.setChild(step - 1);
            QAccessible::updateAccessibility(&changed);
        }
    }
}
