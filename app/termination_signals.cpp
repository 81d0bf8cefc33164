#include "app/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>

namespace {

constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};

// Written by the handler, which may run on any thread at any moment: a plain int set before the
// handlers are installed and cleared after they are gone.
volatile sig_atomic_t writeEnd = -1;

extern "C" void signalArrived(int signal) {
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal the loop has yet to read.
    if (writeEnd >= 0) (void)!::write(writeEnd, &number, 1);
    errno = savedErrno;
}

// A signal the program was started with ignored (nohup, a background job of a script) stays
// ignored.
void install(void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) {
        struct sigaction present {};
        if (::sigaction(signal, nullptr, &present) == 0 && present.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    int ends[2];
    // Without a pipe the signals keep their usual effect.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readEnd_ = ends[0];
    writeEnd = ends[1];
    notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readArrived(); });
    // SA_RESETHAND: the next signal of a kind is the system's again, should the answer hang.
    install(&signalArrived, SA_RESTART | SA_RESETHAND);
}

TerminationSignals::~TerminationSignals() {
    if (readEnd_ < 0) return;
    install(SIG_DFL, 0);
    const int write = writeEnd;
    writeEnd = -1;
    ::close(write);
    ::close(readEnd_);
}

void TerminationSignals::readArrived() {
    unsigned char numbers[16];
    const ssize_t count = ::read(readEnd_, numbers, sizeof numbers);
    for (ssize_t i = 0; i < count; ++i) emit arrived(numbers[i]);
}
