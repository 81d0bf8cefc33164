#pragma once

#include <QHeaderView>

// A header whose thickness the grid fixes. Its size hint is that thickness: the plain header
// would lay out the text of every label to find its widest, and the grid asks for the hint on
// every change of its model.
class FixedSizeHeader : public QHeaderView {
    Q_OBJECT
public:
    FixedSizeHeader(Qt::Orientation orientation, QWidget* parent);

    [[nodiscard]] QSize sizeHint() const override;
};
