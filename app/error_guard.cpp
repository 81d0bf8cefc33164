#include "app/error_guard.h"

#include <exception>
#include <iostream>
#include <utility>

#include "app/dialogs.h"
#include "app/error_message.h"
#include "file/file_error.h"

ErrorGuard::ErrorGuard(QWidget* parent, Dialogs& dialogs, Recover recover)
    : parent_(parent), dialogs_(dialogs), recover_(std::move(recover)) {}

bool ErrorGuard::run(const std::function<void()>& entry) noexcept {
    try {
        entry();
        return true;
    } catch (...) {
        report();
        return false;
    }
}

// Called inside the handler of the fault. Showing it may fail as well (no memory left for the
// box); then the line on the error output is all that is left of it.
void ErrorGuard::report() noexcept {
    const std::exception_ptr error = std::current_exception();
    Fault fault = Fault::Other;
    try {
        std::rethrow_exception(error);
    } catch (const FileError&) {
        fault = Fault::File;
    } catch (...) {
    }
    try {
        recover_(fault);
    } catch (...) {
        std::cerr << "Varolux: Fenster nach einem Fehler nicht wiederhergestellt\n";
    }
    try {
        dialogs_.error(parent_, errorMessage(error, std::cerr));
    } catch (...) {
        std::cerr << "Varolux: Fehlermeldung nicht angezeigt\n";
    }
}
