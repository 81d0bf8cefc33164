#pragma once

#include <QObject>

#include "app/window_parts.h"

class QAction;
class QDockWidget;
class QPushButton;
class TimelineView;
struct StepTime;

// "Ansicht → Zeitleiste": the timeline in a dock under the grid. A step picked in the timeline is
// selected in the grid as a click on its label selects it, the grid's selection is marked in the
// timeline, and times set there are one step of the document each ("Zeit ändern").
class TimelineFeature : public QObject {
    Q_OBJECT
public:
    explicit TimelineFeature(const WindowParts& parts);

    QDockWidget* dock = nullptr;
    TimelineView* view = nullptr;
    QAction* showAction = nullptr;
    QPushButton* showAllButton = nullptr;

protected:
    // The place is kept when the window closes, while the window is still whole.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectSteps(int first, int last, int step);
    void setTimes(int step, StepTime time);
    void markGridSelection();
    // The dock's place (its side of the window and its size there, or floating where it
    // floats) is kept with the program's settings; whether it is shown is not.
    void placeFirst();
    void keepPlace();
    void takeKeptSize();

    WindowParts parts_;
    bool sized_ = false;
    Qt::DockWidgetArea area_ = Qt::NoDockWidgetArea;
};
