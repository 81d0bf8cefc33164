#pragma once

#include <QWidget>
#include <memory>

#include "dmx/frame_provider.h"

class DmxOutput;
class FrameSink;
class QCheckBox;
class QLabel;
class QSpinBox;
class QTimer;

enum class OutputStatus;

// Sends what the host shows to a DMX universe: the check box switches the output, the field
// picks the universe and the line says whether frames go out. Frames are built here, on the
// window's thread, 40 times a second while the output is on; the sending happens elsewhere.
class DmxOutputPanel : public QWidget {
    Q_OBJECT
public:
    DmxOutputPanel(FrameProvider provider, std::unique_ptr<FrameSink> sink,
                   QWidget* parent = nullptr);
    ~DmxOutputPanel() override;

    QCheckBox* dmxOutputCheck;
    QLabel* universeLabel;
    QSpinBox* universeField;
    QLabel* dmxStatusLabel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FrameProvider provider_;
    QWidget* watchedWindow_ = nullptr;
    std::unique_ptr<DmxOutput> output_;
    QTimer* frameTimer_;

    void dmxOutputCheckToggled(bool checked);
    void universeFieldChanged(int universe);
    void frameTimerTimeout();
    void showStatus();
    [[nodiscard]] QString statusText(OutputStatus status) const;
};
