/*
 * Finds a port by trying to bind each candidate from kLowestPort up to the start of the ephemeral
 * range, beginning at a random one and wrapping round. The probe socket is closed again, so the
 * port is not reserved for the caller.
 */
#include "FreeLoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <random>

namespace orvelo::test {
namespace {

constexpr int kLowestPort = 10000;
constexpr int kDefaultEphemeralStart = 32768;

int ephemeralRangeStart() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int first = 0;
    // An unreadable file or a start at or below kLowestPort gives the default, which keeps the
    // count of candidates above zero for the modulo.
    return range >> first && first > kLowestPort ? first : kDefaultEphemeralStart;
}

// Whether a listener can take the port now, as a test's server would (address reuse on).
bool bindable(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

}  // namespace

std::uint16_t freeLoopbackPort() {
    const int end = ephemeralRangeStart();
    const int count = end - kLowestPort;
    static std::minstd_rand pick(std::random_device{}());
    const int start = int(pick() % unsigned(count));
    for (int step = 0; step < count; ++step) {
        // With 22768 candidates and start 22767, step 0 tries 32767 and step 1 wraps to 10000.
        const int port = kLowestPort + (start + step) % count;
        if (bindable(port)) return std::uint16_t(port);
    }
    return 0;
}

}  // namespace orvelo::test
