#pragma once

#include <functional>

class Dialogs;
class QWidget;

// The one way from the window into the core. Whatever an entry throws ends in the error box
// (errorMessage() says what it shows), never in Qt's event loop, and the window goes on. A file
// error comes from a load or a save, which change nothing when they fail; any other fault may
// have cut a change short, so the window is told to show the whole table again first.
class ErrorGuard {
public:
    enum class Fault { File, Other };
    // Brings the window up to the document after a fault, before the error box.
    using Recover = std::function<void(Fault)>;

    ErrorGuard(QWidget* parent, Dialogs& dialogs, Recover recover);

    // Runs the entry; false when it ended in the error box.
    bool run(const std::function<void()>& entry) noexcept;

private:
    void report() noexcept;

    QWidget* parent_;
    Dialogs& dialogs_;
    Recover recover_;
};
