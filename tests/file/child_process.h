#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <functional>
#include <thread>

// The user the unprivileged cases run as when the tests run as root: root may write anything.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;

enum class RunAs { Self, Unprivileged };

struct ChildResult {
    bool finished = false;  // false: killed when the time limit ran out
    int exitCode = -1;
};

[[nodiscard]] inline bool runningAsRoot() { return ::geteuid() == 0; }

// Runs `body` in a child process and returns its exit code, or finished == false when it did not
// end within `limit`: a call that blocks or never ends cannot take the test run with it. With
// RunAs::Unprivileged a root test process runs the child as nobody.
inline ChildResult runInChild(const std::function<int()>& body, RunAs user,
                              std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 255;
        if (user == RunAs::Unprivileged && runningAsRoot() &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0))
            ::_exit(254);
        try {
            code = body();
        } catch (...) {
            code = 253;
        }
        ::_exit(code);
    }
    ChildResult result;
    if (pid < 0) return result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.finished = WIFEXITED(status);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
