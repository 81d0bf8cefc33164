/*
 * Runs olad as a child process under the olad user, with a temporary config folder in which only
 * the dummy plugin is enabled. start() prepares the folder and picks a port on first use, then
 * forks into setpriv, which execs olad with its output sent to a log file. It then polls the RPC
 * port until a connection succeeds and reads the log to confirm that the dummy plugin was the only
 * one started. stop() and kill() both go through reap(), which signals the child and waits for it
 * within a deadline. The destructor stops the daemon and then removes the folder.
 */
#include "private_olad.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr char kOladUser[] = "olad";
constexpr char kOladGroup[] = "nogroup";
constexpr char kEnabledPlugin[] = "dummy";
// Every plugin of Debian's olad 0.10.9. The network ones send to broadcast and multicast
// addresses; none of them may ever run on a test machine.
constexpr std::array<std::string_view, 21> kDisabledPlugins = {
    "artnet",  "dmx4linux", "e131",    "espnet",           "ftdidmx", "gpio",     "karate",
    "kinet",   "milinst",   "opendmx", "openpixelcontrol", "osc",     "pathport", "renard",
    "sandnet", "shownet",   "spi",     "stageprofi",       "uartdmx", "usbdmx",   "usbserial"};
constexpr auto kStartTimeout = 5s;
constexpr auto kStopTimeout = 2s;
constexpr auto kPollInterval = 10ms;

// Splits PATH at each ':' and asks whether that folder holds an executable file of this name. An
// unset PATH gives no folders, so the answer is false.
bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binding to port 0 lets the kernel choose a free port, and getsockname reads back which one. If
// bind or getsockname fails the result is 0, which start() reports as "no free port".
std::uint16_t freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// A successful connect means something listens on the port. The connection is closed at once,
// because only its success matters.
bool accepts(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

}  // namespace

PrivateOlad::PrivateOlad(std::uint16_t port) : port_(port) {}

// The daemon is stopped before its folder is removed.
PrivateOlad::~PrivateOlad() {
    stop();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

// The checks run in order and only the first failing one is reported, so a missing olad is named
// before a missing root.
std::string PrivateOlad::unavailableReason() {
    if (!onPath("olad")) return "olad is not installed (Debian package ola)";
    if (!onPath("setpriv")) return "setpriv is not installed";
    if (getpwnam(kOladUser) == nullptr) return "there is no olad user (Debian package ola)";
    if (geteuid() != 0) return "starting olad as the olad user needs root";
    return {};
}

std::string PrivateOlad::prepareFolder() {
    // mkdtemp overwrites the XXXXXX in place, so the template has to be a writable array and not a
    // string literal.
    char folder[] = "/tmp/varolux-olad-XXXXXX";
    if (mkdtemp(folder) == nullptr) return "cannot make a config folder";
    folder_ = folder;
    log_ = folder_ + "/olad.log";
    std::vector<std::string> files;
    // Each plugin in the list gets its own file saying "enabled = false". The dummy plugin gets
    // "enabled = true" just after.
    for (const std::string_view plugin : kDisabledPlugins) {
        files.push_back(folder_ + "/ola-" + std::string(plugin) + ".conf");
        std::ofstream(files.back()) << "enabled = false\n";
    }
    files.push_back(folder_ + "/ola-" + kEnabledPlugin + ".conf");
    std::ofstream(files.back()) << "enabled = true\n";
    const passwd* user = getpwnam(kOladUser);
    if (user == nullptr) return "there is no olad user";
    // The folder itself is handed over together with every config file, so that the olad user owns
    // all of them.
    files.push_back(folder_);
    for (const std::string& file : files) {
        if (chown(file.c_str(), user->pw_uid, user->pw_gid) != 0) {
            return "cannot give " + file + " to the olad user";
        }
    }
    return {};
}

std::string PrivateOlad::start() {
    if (pid_ > 0) return "already running";
    // The folder and the port are chosen only on the first start, so a later start() reuses both.
    if (folder_.empty()) {
        if (std::string failure = prepareFolder(); !failure.empty()) return failure;
        if (port_ == 0) port_ = freePort();
        if (port_ == 0) return "no free port";
    }
    const std::string port = std::to_string(port_);
    std::vector<std::string> words = {
        "setpriv", std::string("--reuid=") + kOladUser, std::string("--regid=") + kOladGroup,
        "--clear-groups",
        // setpriv sets this after changing the user, so the daemon dies with the test.
        "--pdeathsig", "KILL", "olad", "--config-dir", folder_, "--no-http",
        "--no-register-with-dns-sd", "--rpc-port", port, "--log-level", "3"};
    // argv points into the buffers of words, so words must outlive execvp. The list ends with
    // nullptr, as execvp requires.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // O_TRUNC gives each start an empty log, so the plugin check reads only this run's lines.
    // O_CLOEXEC closes this descriptor at exec, while the stdout and stderr copies made with dup2
    // stay open.
    const int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) return "cannot write " + log_;

    pid_ = fork();
    // In the child, output goes to the log before exec. Status 127 reports that setpriv could not
    // be executed.
    if (pid_ == 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its copy of the log descriptor whether or not fork succeeded.
    close(log);
    if (pid_ < 0) return "cannot fork";

    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (!accepts(port_)) {
        int status = 0;
        // A child that has already exited was reaped by this waitpid, so pid_ is cleared here and
        // not signalled again.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return "olad ended at its start:\n" + logTail();
        }
        if (std::chrono::steady_clock::now() > deadline) {
            stop();
            return "olad did not accept connections on port " + port + ":\n" + logTail();
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    // If the log shows a wrong plugin, the daemon is ended with SIGKILL.
    if (std::string failure = checkOnlyDummyStarted(); !failure.empty()) {
        kill();
        return failure;
    }
    return {};
}

// The config files are the safety; the log shows that olad obeyed them.
std::string PrivateOlad::checkOnlyDummyStarted() const {
    // Rereads the whole log on each poll. Any line with "Trying to start " followed by anything
    // other than exactly "Dummy" fails at once, for example "Trying to start ArtNet". Success
    // needs a line containing "Started Dummy".
    constexpr std::string_view kTrying = "Trying to start ";
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (true) {
        std::ifstream in(log_);
        std::string line;
        bool dummyStarted = false;
        while (std::getline(in, line)) {
            const auto at = line.find(kTrying);
            if (at != std::string::npos && line.substr(at + kTrying.size()) != "Dummy") {
                return "olad started a plugin other than the dummy one: " + line;
            }
            if (line.find("Started Dummy") != std::string::npos) dummyStarted = true;
        }
        if (dummyStarted) return {};
        if (std::chrono::steady_clock::now() > deadline) {
            return "olad did not start its dummy plugin:\n" + logTail();
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

// Returns at most the last 2000 characters. For example, a 5000-byte log gives characters 3000 to
// 4999.
std::string PrivateOlad::logTail() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    constexpr std::size_t kTailSize = 2000;
    return all.size() > kTailSize ? all.substr(all.size() - kTailSize) : all;
}

void PrivateOlad::kill() { reap(SIGKILL); }

void PrivateOlad::stop() { reap(SIGTERM); }

// Does nothing without a child. Otherwise it sends the signal and polls every 10 ms for up to 2 s,
// then falls back to SIGKILL and a blocking wait. Setting pid_ to -1 makes a second call, such as
// the destructor's after kill(), a no-op.
void PrivateOlad::reap(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    pid_ = -1;
}
