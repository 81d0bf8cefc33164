/*
 * Receives one universe's frames from olad over a loopback TCP socket, with a SelectServer made
 * anew on each connect. connect() registers for the universe, then fetches its present values.
 * Each step pumps the server in short slices until its callback answers, olad closes or a second
 * passes. The callbacks store a frame in received_, and receive() hands it out once, pumping only
 * when none is waiting. disconnect() tears everything down and resets the flags, so each connect
 * starts clean.
 */
#include "dmx/ola_frame_source.h"

#include <ola/Callback.h>
#include <ola/Clock.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/io/SelectServer.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

constexpr auto kRegistrationTimeout = 1000ms;
constexpr auto kRegistrationSlice = 20ms;

ola::TimeInterval interval(std::chrono::milliseconds span) {
    // Milliseconds to microseconds: 20 ms gives 20000.
    return ola::TimeInterval(static_cast<int64_t>(span.count()) * 1000);
}

}  // namespace

// Tells the source that olad closed the connection. A client that stops without having run it
// does not delete it, so the source deletes one that outlived its client.
class OlaFrameSource::CloseNotice final : public ola::SingleUseCallback0<void> {
public:
    explicit CloseNotice(OlaFrameSource& source) : source_(source) {}
    // Clearing the source's pointer when deleted, by the client after running or by disconnect(),
    // keeps disconnect() from deleting it twice.
    ~CloseNotice() override { source_.closeNotice_ = nullptr; }
    CloseNotice(const CloseNotice&) = delete;
    CloseNotice& operator=(const CloseNotice&) = delete;

private:
    void DoRun() override { source_.closed_ = true; }
    OlaFrameSource& source_;
};

OlaFrameSource::OlaFrameSource(std::uint16_t port) : port_(port) {}

OlaFrameSource::~OlaFrameSource() { disconnect(); }

bool OlaFrameSource::connect(int universe) {
    disconnect();
    // Refused before anything opens, since the universe is cast to unsigned.
    if (universe < 0) return false;
    server_ = std::make_unique<ola::io::SelectServer>();
    socket_.reset(ola::network::TCPSocket::Connect(
        ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), port_)));
    if (!socket_) {
        disconnect();
        return false;
    }
    socket_->SetNoDelay();
    client_ = std::make_unique<ola::client::OlaClient>(socket_.get());
    if (!client_->Setup()) {
        disconnect();
        return false;
    }
    closeNotice_ = new CloseNotice(*this);
    client_->SetCloseHandler(closeNotice_);
    server_->AddReadDescriptor(socket_.get());
    client_->SetDMXCallback(ola::NewCallback(this, &OlaFrameSource::dataArrived));
    // Set before registering so dataArrived() keeps only this universe's frames.
    universe_ = universe;
    registration_ = Answer::Pending;
    client_->RegisterUniverse(static_cast<unsigned int>(universe), ola::client::REGISTER,
                              ola::NewSingleCallback(this, &OlaFrameSource::registered));
    // The frames of the universe flow only once olad has taken the registration.
    if (!waitFor(registration_) || registration_ != Answer::Yes) {
        disconnect();
        return false;
    }
    // A desk that sent its look before we listened sends nothing more until it changes; the
    // universe's present values are the first frame.
    fetch_ = Answer::Pending;
    client_->FetchDMX(static_cast<unsigned int>(universe),
                      ola::NewSingleCallback(this, &OlaFrameSource::fetched));
    // A fetch answered No still connects; only a timeout or a close fails here.
    if (!waitFor(fetch_)) {
        disconnect();
        return false;
    }
    return true;
}

// Takes the answer by reference to see the callback's write. True only when answered and the
// connection is still open.
bool OlaFrameSource::waitFor(const Answer& answer) {
    const auto deadline = std::chrono::steady_clock::now() + kRegistrationTimeout;
    while (answer == Answer::Pending && !closed_ && std::chrono::steady_clock::now() < deadline) {
        server_->RunOnce(interval(kRegistrationSlice));
    }
    return answer != Answer::Pending && !closed_;
}

FrameSource::Wait OlaFrameSource::receive(std::chrono::milliseconds timeout, DmxFrame& frame) {
    if (!client_ || closed_) return Wait::Lost;
    // A held frame, such as the fetched one, is returned without pumping. keep() overwrites, so
    // several frames in one pump yield only the last.
    if (!received_) server_->RunOnce(interval(timeout));
    if (received_) {
        frame = *received_;
        received_.reset();
        return Wait::Frame;
    }
    // When a frame and the close arrive in one pump, the frame is returned first and Lost on the
    // next call.
    return closed_ ? Wait::Lost : Wait::Quiet;
}

void OlaFrameSource::disconnect() {
    if (client_) {
        // The socket leaves the server and the client stops before the client, socket and server
        // are destroyed.
        if (server_ && socket_) server_->RemoveReadDescriptor(socket_.get());
        client_->Stop();
    }
    client_.reset();
    delete closeNotice_;
    socket_.reset();
    server_.reset();
    closed_ = false;
    universe_ = -1;
    received_.reset();
}

void OlaFrameSource::dataArrived(const ola::client::DMXMetadata& metadata,
                                 const ola::DmxBuffer& data) {
    // Frames of other universes are ignored.
    if (static_cast<int>(metadata.universe) == universe_) keep(data);
}

void OlaFrameSource::keep(const ola::DmxBuffer& data) {
    DmxFrame frame{};
    // At most 512 bytes are copied; a 24-byte buffer fills slots 1 to 24 and leaves the rest 0.
    std::copy_n(data.GetRaw(), std::min<unsigned int>(data.Size(), kDmxSlots), frame.begin());
    received_ = frame;
}

void OlaFrameSource::registered(const ola::client::Result& result) {
    registration_ = result.Success() ? Answer::Yes : Answer::No;
}

// A universe nobody has sent to yet has no values, or does not exist yet: no frame.
void OlaFrameSource::fetched(const ola::client::Result& result, const ola::client::DMXMetadata&,
                             const ola::DmxBuffer& data) {
    // A successful fetch with no data answers Yes but keeps no frame.
    fetch_ = result.Success() ? Answer::Yes : Answer::No;
    if (result.Success() && data.Size() > 0) keep(data);
}
