/*
 * Talks to a server on loopback in two ways and hands back what came over the wire. curlAnswer()
 * runs curl to its end and passes the output to splitHttpAnswer(), which cuts it into status line,
 * headers and body. RawClient holds one blocking socket for its lifetime: the constructor either
 * connects it or leaves fd_ at -1, so connected() is to be checked before anything is sent or
 * read.
 */
#include "WebClients.h"

#include "SpawnedProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace orvelo::test {

QByteArray HttpAnswer::header(const QByteArray& name) const {
    // With a repeated header the first one sent wins.
    for (const auto& [key, value] : headers)
        if (key == name) return value;
    return {};
}

QList<QByteArray> HttpAnswer::headerNames() const {
    QList<QByteArray> names;
    for (const auto& header : headers) names.append(header.first);
    return names;
}

HttpAnswer splitHttpAnswer(const QByteArray& bytes) {
    HttpAnswer answer;
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    // A head cut off before its blank line counts as no answer: received stays false and the rest
    // empty.
    if (!bytes.startsWith("HTTP/") || headEnd < 0) return answer;
    answer.received = true;
    // Splitting at the line feed leaves a carriage return on the lines, which trimmed() takes off:
    // "Age: 5\r" becomes the name "Age" and the value "5".
    const QList<QByteArray> lines = bytes.first(headEnd).split('\n');
    answer.statusLine = lines.first().trimmed();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0) continue;
        answer.headers.append({lines[i].first(colon), lines[i].sliced(colon + 1).trimmed()});
    }
    answer.body = bytes.sliced(headEnd + 4);
    return answer;
}

HttpAnswer curlAnswer(quint16 port, const QString& target, const std::vector<std::string>& extraArguments) {
    // --include puts the head before the body in the output, which splitHttpAnswer() needs;
    // --max-time ends a request the server never answers after 20 seconds.
    std::vector<std::string> command{"curl", "--silent", "--include", "--max-time", "20"};
    command.insert(command.end(), extraArguments.begin(), extraArguments.end());
    command.push_back("http://127.0.0.1:" + std::to_string(port) + target.toStdString());
    const CommandResult result = runCommand(command);
    return splitHttpAnswer(QByteArray::fromStdString(result.output));
}

RawClient::RawClient(quint16 port, const char* from) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    // The port is chosen at connect, as without a bind, so that floods of clients do not run
    // out of ports.
    const int noPort = 1;
    ::setsockopt(fd_, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &noPort, sizeof noPort);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0 ||
        ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // Small pieces go out at once instead of waiting to be joined, so the server can see a request
    // arrive in parts.
    const int noDelay = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
}

RawClient::~RawClient() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawClient::send(const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; the SIGPIPE raised
        // otherwise would end the whole test process. A call may take only part of the bytes,
        // hence the loop.
        const ssize_t n = ::send(fd_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

void RawClient::endSending() { ::shutdown(fd_, SHUT_WR); }

RawClient::Reading RawClient::readUntilClosed(std::chrono::milliseconds patience) {
    Reading reading;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // Looks at least once, however short the patience.
    for (;;) {
        // Rounded up, so that 0.4 ms left waits 1 ms; rounded down it would be 0 and the loop
        // would spin until the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry{fd_, POLLIN, 0};
        // A negative timeout would make poll wait without end, so a passed deadline becomes 0.
        if (::poll(&entry, 1, int(std::max<std::int64_t>(left.count(), 0))) > 0) {
            char chunk[8192];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n > 0) {
                reading.bytes.append(chunk, n);
            } else if (n == 0 || errno != EINTR) {
                // An orderly end (0) and an error such as a reset both count as closed; an
                // interrupted call goes round again.
                reading.closed = true;
                return reading;
            }
        } else if (std::chrono::steady_clock::now() >= deadline) {
            // Out of time: what was read so far is returned with closed still false.
            return reading;
        }
    }
}

}  // namespace orvelo::test
