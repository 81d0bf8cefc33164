/*
 * Moves the process into a new network namespace and brings its loopback interface up, keeping the
 * flags it already has. Each failing step returns its reason with the errno text, and an empty
 * string means both steps worked.
 */
#include "private_network.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string enterPrivateNetwork() {
    if (unshare(CLONE_NEWNET) != 0)
        return std::string("cannot make a network of its own: ") + std::strerror(errno);
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return std::string("no socket: ") + std::strerror(errno);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string failure;
    if (ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        failure = std::string("no loopback interface: ") + std::strerror(errno);
    } else {
        // Only IFF_UP is added to the flags just read, so no other flag of lo is cleared.
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (ioctl(fd, SIOCSIFFLAGS, &request) != 0)
            failure =
                std::string("cannot bring up the loopback interface: ") + std::strerror(errno);
    }
    close(fd);
    return failure;
}
