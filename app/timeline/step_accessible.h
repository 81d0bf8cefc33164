#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class TimelineView;

// One step of the timeline for accessibility tools: "Schritt 3, 1,5 s", its hold and dim as the
// description; selected while it is the current step.
class StepAccessible final : public QAccessibleInterface {
public:
    StepAccessible(TimelineView* view, int step);

    [[nodiscard]] int step() const noexcept { return step_; }

    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
    [[nodiscard]] QAccessibleInterface* parent() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    [[nodiscard]] QRect rect() const override;
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ListItem; }
    [[nodiscard]] QAccessible::State state() const override;

private:
    QPointer<TimelineView> view_;
    int step_;
};
