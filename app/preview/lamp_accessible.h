#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class LampField;

// One lamp of a lamp field for accessibility tools: named after its channels ("Kanal 4", or
// "Kanal 4–6" for a coloured lamp), its current value or values as the description.
class LampAccessible final : public QAccessibleInterface {
public:
    LampAccessible(LampField* field, int lamp);

    [[nodiscard]] int lamp() const noexcept { return lamp_; }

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
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Graphic; }
    [[nodiscard]] QAccessible::State state() const override;

private:
    QPointer<LampField> field_;
    int lamp_;
};
