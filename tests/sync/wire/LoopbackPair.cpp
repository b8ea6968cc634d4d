/*
 * Builds a connected TCP pair inside one process: a temporary listener on the loopback address
 * takes one connection and is then closed, while both ends stay open for the caller. A system call
 * that fails ends in an exception carrying its errno text.
 */
#include "LoopbackPair.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace orvelo::test {

namespace {

int checked(int result, const char* what) {
    if (result < 0) {
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
    }
    return result;
}

}  // namespace

std::pair<qintptr, qintptr> loopbackTcpPair() {
    const int listener = checked(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then writes it into address, which
    // connect needs.
    address.sin_port = 0;
    socklen_t addressLength = sizeof address;
    checked(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), "bind");
    checked(::listen(listener, 1), "listen");
    checked(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &addressLength), "getsockname");
    const int dialer = checked(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket");
    // Returns before accept4 runs, because the kernel completes the handshake through the listen
    // queue; one thread is enough.
    checked(::connect(dialer, reinterpret_cast<sockaddr*>(&address), sizeof address), "connect");
    const int accepted = checked(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC), "accept");
    ::close(listener);
    return {dialer, accepted};
}

}  // namespace orvelo::test
