#pragma once

#include <QDockWidget>
#include <QRect>

class PreviewWindow;
class QAction;
class QMainWindow;

// The preview as a dock of the main window, so that it never lies over the grid: docked at the
// right, or at the bottom where the screen has no room beside the window, floating where the
// user drags it out. Its place is kept in the program settings for the next opening, also after
// a new start; closing it where it opened on its own keeps nothing.
class PreviewDock : public QDockWidget {
    Q_OBJECT
public:
    // Docks itself into `window`, closed; `entry` is the check entry that shows and hides it and
    // stays ticked while it is open.
    PreviewDock(PreviewWindow& preview, QMainWindow& window, QAction& entry);
    ~PreviewDock() override;

    // Shows the preview where it was left, else at the side the screen has room for. A docked
    // preview widens or heightens the window by its own size where the screen allows, which
    // closing it gives back. The keyboard goes to the preview.
    void open();

signals:
    // Closed while the keyboard was in the preview, which gives it back to whoever wants it.
    void closedWithKeyboard();

protected:
    // Closing stops the playback; hiding with the minimised window does not.
    void closeEvent(QCloseEvent* event) override;

private:
    void placeFirst();
    [[nodiscard]] bool across() const;
    [[nodiscard]] int extent() const;
    void growWindow(QSize before);
    void shrinkWindow();
    void keepPlace();

    PreviewWindow& preview_;
    QMainWindow& window_;
    QAction& entry_;
    bool placed_ = false;
    bool placedByUser_ = false;
    Qt::DockWidgetArea placedArea_ = Qt::NoDockWidgetArea;
    int placedExtent_ = 0;
    // The window's frame before it grew for the preview, and as it grew; null when it did not.
    QRect beforeGrowing_;
    QRect grown_;
};
