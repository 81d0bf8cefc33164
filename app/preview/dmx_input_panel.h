#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "dmx/dmx_frame.h"

class DmxInput;
class FrameSource;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

enum class InputStatus;

// Where a taken frame goes: into the current step, or into a new step after it.
enum class FrameUse { IntoStep, AsNewStep };

// Takes a look from a lighting desk: the check box listens to a universe of olad, the field picks
// it, the line says what arrives, and the two buttons hand the last frame to the host. The
// listening happens elsewhere; this panel only copies the last frame when a button is clicked.
// A universe the output sends to is refused, since the editor would read back its own output.
class DmxInputPanel : public QWidget {
    Q_OBJECT
public:
    using Take = std::function<void(const DmxFrame& frame, FrameUse use)>;

    DmxInputPanel(Take take, std::unique_ptr<FrameSource> source, QWidget* parent = nullptr);
    ~DmxInputPanel() override;

    // The universe the output sends to; without an output nothing is refused.
    void setOutputUniverse(int universe);

    QCheckBox* dmxInputCheck;
    QLabel* inputUniverseLabel;
    QSpinBox* inputUniverseField;
    QLabel* dmxInputStatusLabel;
    QPushButton* takeIntoStepButton;
    QPushButton* insertAsStepButton;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Take take_;
    std::unique_ptr<DmxInput> input_;
    QTimer* statusTimer_;
    QWidget* watchedWindow_ = nullptr;
    std::optional<int> outputUniverse_;

    [[nodiscard]] bool refused() const;
    void follow();
    void takeClicked(FrameUse use);
    void showStatus();
    [[nodiscard]] QString statusText(InputStatus status) const;
};
