/*
 * Builds one count's caption, line edit and spin control on the parent and turns every text change
 * of the edit into countEdited() with the count the spin control then reads. show() blocks the
 * edit's signals while the spin control writes, so the document's own counts never come back as
 * edits; enter() and comeUp() write unblocked, so countEdited() follows.
 */
#include "app/panels/count_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "app/panels/placed_label.h"
#include "app/panels/spin_control.h"

namespace {

constexpr int kCaptionAbove = 16;
constexpr int kCaptionHeight = 13;
constexpr int kSpinWidth = 15;

}  // namespace

CountField::CountField(QWidget* parent, const char* caption, QRect fieldGeometry, Range range)
    : QObject(parent), edit_(new QLineEdit(parent)) {
    edit_->setGeometry(fieldGeometry);
    // The caption stands kCaptionAbove pixels over the field and is as wide as it: a field at top
    // 40 gets its caption at top 24.
    caption_ = placedLabel(parent, caption,
                           {fieldGeometry.left(), fieldGeometry.top() - kCaptionAbove,
                            fieldGeometry.width(), kCaptionHeight});
    caption_->setBuddy(edit_);
    spin_ = new SpinControl(edit_, range.minimum, range.maximum, range.initial, parent);
    // right() is left + width - 1, so the + 1 puts the spin control flush against the field's
    // right edge.
    spin_->setGeometry(fieldGeometry.right() + 1, fieldGeometry.top(), kSpinWidth,
                       fieldGeometry.height());
    // count() goes through the spin control, so text that is no whole number in range emits the
    // last valid count instead.
    connect(edit_, &QLineEdit::textChanged, this, [this] { emit countEdited(count()); });
}

int CountField::count() const { return spin_->position(); }

void CountField::show(int count) {
    // The blocker stops textChanged, so no countEdited() reaches listeners.
    const QSignalBlocker blocker(edit_);
    spin_->setPosition(count);
}

void CountField::enter(int count) { spin_->setPosition(count); }

void CountField::comeUp() { spin_->writePosition(); }
