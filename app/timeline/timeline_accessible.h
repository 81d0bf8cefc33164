#pragma once

#include <QAccessibleWidget>
#include <vector>

class TimelineView;

// The timeline as accessibility tools see it: a list of the steps, each an item named after its
// number and length with its hold and dim as its description; the current step is the selected
// item. A step has no widget of its own, so its interface is made when first asked for and kept
// until the list goes.
class TimelineAccessible final : public QAccessibleWidget {
public:
    explicit TimelineAccessible(TimelineView* view);
    ~TimelineAccessible() override;

    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
    [[nodiscard]] QAccessibleInterface* focusChild() const override;

private:
    [[nodiscard]] TimelineView* view() const;

    mutable std::vector<QAccessible::Id> stepIds_;
};

// Lets Qt's accessibility find the timeline's interfaces; once, before the first view is made.
void installTimelineAccessibility();
// Tells accessibility tools that the current step, the selected item, is another one.
void tellCurrentStep(TimelineView* view, int step);
// Tells them that these steps' names and descriptions (their times) are others.
void tellStepsRetimed(TimelineView* view, int first, int last);
