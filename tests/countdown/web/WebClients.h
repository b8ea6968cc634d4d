#pragma once

// Clients of the countdown page server for tests, over loopback: curl for whole requests, and
// a raw socket for clients that misbehave (send half a head, nothing, too much).

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace orvelo::test {

struct HttpAnswer {
    bool received = false;  // false when curl got no answer at all
    QByteArray statusLine;
    QList<std::pair<QByteArray, QByteArray>> headers;  // in the order sent
    QByteArray body;

    // The value of the one header of that name (case as sent), or empty.
    QByteArray header(const QByteArray& name) const;
    QList<QByteArray> headerNames() const;
};

// Splits an answer as it came over the wire.
HttpAnswer splitHttpAnswer(const QByteArray& bytes);

// curl against 127.0.0.1:port with the extra arguments (-X POST, -H "Host: …",
// --interface 127.0.0.2 to come from another loopback address).
HttpAnswer curlAnswer(quint16 port, const QString& target, const std::vector<std::string>& extraArguments = {});

class RawClient {
public:
    // Connects to 127.0.0.1:port from `from`, another loopback address when given (all of
    // 127.0.0.0/8 is this machine's).
    explicit RawClient(quint16 port, const char* from = "127.0.0.1");
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    // False when the server no longer takes bytes.
    bool send(const QByteArray& bytes);
    // Ends this side's stream (the server reads its end) and keeps reading.
    void endSending();

    struct Reading {
        QByteArray bytes;
        bool closed = false;  // the server closed or reset the connection
    };
    // Reads until the server closes the connection or `patience` passes.
    Reading readUntilClosed(std::chrono::milliseconds patience);

private:
    int fd_ = -1;
};

}  // namespace orvelo::test
