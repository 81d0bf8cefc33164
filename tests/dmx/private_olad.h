#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

// An olad of the test's own: a fresh config folder in which every plugin but the dummy one is
// disabled before the first start, a free RPC port on 127.0.0.1 (or the one given, in a network
// of the test's own), run as the olad user (it refuses to run as root). The daemon ends with this
// object, or with the test process.
class PrivateOlad {
public:
    // Port 0: a free one.
    explicit PrivateOlad(std::uint16_t port = 0);
    ~PrivateOlad();
    PrivateOlad(const PrivateOlad&) = delete;
    PrivateOlad& operator=(const PrivateOlad&) = delete;

    // Empty when a daemon can be run here, else why not (not installed, no olad user, ...).
    [[nodiscard]] static std::string unavailableReason();

    // Empty on success, else what went wrong. Returns once the port accepts connections.
    [[nodiscard]] std::string start();
    void kill();
    void stop();
    [[nodiscard]] std::uint16_t port() const { return port_; }

private:
    std::string folder_;
    std::string log_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;

    std::string prepareFolder();
    std::string checkOnlyDummyStarted() const;
    std::string logTail() const;
    void reap(int signal);
};
