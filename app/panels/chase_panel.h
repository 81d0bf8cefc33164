#pragma once

#include "table/chase_pattern.h"
#include "app/panels/pattern_panel.h"

class QComboBox;

// The panel of the chase: the run of channels, the width and brightness of the light and the
// direction it runs in.
class ChasePanel : public PatternPanel {
    Q_OBJECT
public:
    explicit ChasePanel(QWidget* parent);

    [[nodiscard]] ChaseDirection direction() const;

    CountRow firstChannel;
    CountRow lastChannel;
    CountRow width;
    CountRow brightness;
    QLabel* directionCaption;
    QComboBox* directionChoice;
};
