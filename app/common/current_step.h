#pragma once

#include <QObject>

// The step the operations act on and the paused preview shows, counted from 1. The main window
// owns it; the grid sets it from its current cell and selection and moves its current cell to a
// step set elsewhere (the preview's pause and "Zum Anfang"), which is no cell selection of the
// user's.
class CurrentStep : public QObject {
    Q_OBJECT
public:
    explicit CurrentStep(QObject* parent = nullptr);

    [[nodiscard]] int step() const noexcept { return step_; }
    // Emits changed() when the step is another one.
    void setStep(int step);

signals:
    void changed(int step);

private:
    int step_ = 1;
};
