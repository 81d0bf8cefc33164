/*
 * Acts as a receiver on one DMX universe for the tests. It connects an OLA client over TCP to a
 * daemon on a loopback port, registers for the universe and runs the client's SelectServer loop on
 * its own thread. DMX callbacks from that loop append each frame, with its arrival time and size,
 * under a mutex and notify a condition variable. listen waits on that variable for the
 * registration answer, and waitFor waits on it for test conditions.
 */
#include "ola_receiver.h"

#include <ola/Callback.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/io/SelectServer.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>

#include <algorithm>

namespace {
// How long listen() waits for the daemon to answer the registration.
constexpr auto kRegistrationTimeout = std::chrono::seconds(2);
}

OlaReceiver::OlaReceiver() : server_(std::make_unique<ola::io::SelectServer>()) {}

OlaReceiver::~OlaReceiver() {
    // The loop thread exists only once listen() got that far; it is stopped and joined before the
    // client stops, so no callback runs while the client goes away.
    if (loop_.joinable()) {
        server_->Terminate();
        loop_.join();
    }
    if (client_) client_->Stop();
}

// OlaClientWrapper does the same, but only on the default port 9010; this private daemon runs
// on a free port so that it never meets another olad on the machine.
bool OlaReceiver::listen(std::uint16_t port, int universe) {
    socket_.reset(ola::network::TCPSocket::Connect(
        ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), port)));
    // Each failure returns before the loop thread starts.
    if (!socket_) return false;
    socket_->SetNoDelay();
    client_ = std::make_unique<ola::client::OlaClient>(socket_.get());
    if (!client_->Setup()) return false;
    // The server loop reads this socket and passes the daemon's messages on to the client's
    // callbacks.
    server_->AddReadDescriptor(socket_.get());
    client_->SetDMXCallback(ola::NewCallback(this, &OlaReceiver::received));
    client_->RegisterUniverse(static_cast<unsigned int>(universe), ola::client::REGISTER,
                              ola::NewSingleCallback(this, &OlaReceiver::registered));
    // The loop starts only after the callbacks and the registration request are in place; the
    // answer arrives on this thread through registered().
    loop_ = std::thread([this] { server_->Run(); });
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kRegistrationTimeout,
                      [this] { return registration_ != Registration::Pending; });
    // Still Pending at the timeout, or Refused, both give false.
    return registration_ == Registration::Done;
}

bool OlaReceiver::waitFor(const Condition& condition, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return condition(frames_); });
}

std::vector<OlaReceiver::Frame> OlaReceiver::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

void OlaReceiver::received(const ola::client::DMXMetadata&, const ola::DmxBuffer& data) {
    // The size is kept as the daemon sent it while at most kDmxSlots values are copied; slots past
    // a shorter frame stay zero.
    Frame frame{Clock::now(), data.Size(), {}};
    std::copy_n(data.GetRaw(), std::min<unsigned int>(data.Size(), kDmxSlots),
                frame.values.begin());
    {
        std::lock_guard lock(mutex_);
        frames_.push_back(frame);
    }
    // Notifies after releasing the lock, so waiters can take it at once.
    changed_.notify_all();
}

void OlaReceiver::registered(const ola::client::Result& result) {
    {
        std::lock_guard lock(mutex_);
        // Runs on the loop thread; the notify below wakes listen().
        registration_ = result.Success() ? Registration::Done : Registration::Refused;
    }
    changed_.notify_all();
}
