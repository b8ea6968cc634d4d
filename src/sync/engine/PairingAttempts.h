#pragma once

// How often one address may ask this machine to pair. Every attempt that ends without a
// pairing (a wrong code, a decline, no answer, the asker gone) makes that address wait before
// its next one, twice as long each time; a pairing made forgets its failures. The table stays
// small whatever a network sends: the address whose wait ended longest ago goes first.

#include <QHash>
#include <QHostAddress>
#include <QString>

#include <chrono>

namespace orvelo {

class PairingAttempts {
public:
    static constexpr auto kFirstWait = std::chrono::seconds(5);
    static constexpr auto kLongestWait = std::chrono::minutes(5);
    static constexpr int kTrackedAddresses = 256;

    // One text per machine: an IPv4 address in IPv6 form reads as the IPv4 one.
    static QString keyOf(const QHostAddress& address);

    // How long the address must still wait at `now` (engine time); zero when it may ask.
    std::chrono::nanoseconds waitFor(const QString& address, std::chrono::nanoseconds now) const;
    void failed(const QString& address, std::chrono::nanoseconds now);
    void succeeded(const QString& address);

private:
    struct Record {
        int failures = 0;
        std::chrono::nanoseconds waitEnds{0};
    };
    QHash<QString, Record> records_;
};

}  // namespace orvelo
