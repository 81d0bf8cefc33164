#pragma once

#include <string>

// Moves this process into a network of its own that holds only a loopback interface, so that
// OLA's tools, which reach olad on 127.0.0.1:9010 only, meet the test's daemon and no other, and
// nothing the daemon does leaves the machine. Call it before any thread starts: threads made
// earlier stay in the old network. Empty on success, else why not (needs root).
[[nodiscard]] std::string enterPrivateNetwork();
