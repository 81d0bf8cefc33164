/*
 * Fills the colour sweep panel: the step count starts at 12, the hue offset per lamp is given in
 * degrees and starts at 0, and brightness starts at its maximum; finish closes it on row 3.
 */
#include "app/panels/colour_sweep_panel.h"

#include "table/step_limits.h"

namespace {

constexpr int kInitialSweepSteps = 12;

}  // namespace

ColourSweepPanel::ColourSweepPanel(QWidget* parent) : PatternPanel(parent, "Sweep", "Farbverlauf") {
    steps = addCountRow(0, "Anzahl der Schritte", "SweepSteps", kMinSweepSteps, kMaxSteps,
                        kInitialSweepSteps);
    offset = addCountRow(1, "Versatz je Lampe", "HueOffset", 0, kMaxSweepOffset, 0);
    offsetUnit = addUnit(1, "°", "HueOffsetUnitLabel");
    brightness = addCountRow(2, "Helligkeit", "SweepBrightness", 1, kMaxBrightness, kMaxBrightness);
    finish(3, "Sweep");
}
