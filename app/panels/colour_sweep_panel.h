#pragma once

#include "app/panels/pattern_panel.h"
#include "table/colour_sweep.h"

// The panel of the colour sweep: the number of steps, the hue offset from lamp to lamp and the
// brightness.
class ColourSweepPanel : public PatternPanel {
    Q_OBJECT
public:
    explicit ColourSweepPanel(QWidget* parent);

    CountRow steps;
    CountRow offset;
    QLabel* offsetUnit;
    CountRow brightness;
};
