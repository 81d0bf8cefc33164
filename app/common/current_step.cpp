/*
 * Holds the current step and signals only when it really changes.
 */
#include "app/common/current_step.h"

CurrentStep::CurrentStep(QObject* parent) : QObject(parent) {}

void CurrentStep::setStep(int step) {
    if (step == step_) return;
    step_ = step;
    emit changed(step);
}
