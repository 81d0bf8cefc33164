#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT (a logout, kill, Ctrl+C in a terminal) as a signal of the event
// loop: the handler only writes the signal's number into a pipe, and the loop reads it and
// emits `arrived`. A second signal of the same kind, while the first is being answered, ends the
// program as it would without this object; one ignored when the program started stays ignored.
// One object at a time.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

signals:
    void arrived(int signal);

private:
    void readArrived();

    int readEnd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
