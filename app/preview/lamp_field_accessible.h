#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <vector>

class LampField;

// The lamp field as accessibility tools see it: a group whose children are the lamps. A lamp has
// no widget of its own, so its interface is made when first asked for and kept until the field
// goes. installAccessibleFactory() makes it for every LampField.
class LampFieldAccessible final : public QAccessibleWidget {
public:
    explicit LampFieldAccessible(LampField* field);
    ~LampFieldAccessible() override;

    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;

private:
    [[nodiscard]] LampField* field() const;

    mutable std::vector<QAccessible::Id> lampIds_;
};
