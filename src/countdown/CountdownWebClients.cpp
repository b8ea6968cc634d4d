#include "countdown/CountdownWebClients.h"

#include "countdown/CountdownWebConnection.h"

#include <algorithm>

namespace orvelo {

namespace {

// What one client is counted by: its IPv4 address (also when mapped into IPv6), or its IPv6
// /64 network, since one IPv6 host picks freely among the addresses of its network.
QHostAddress sourceOf(const QHostAddress& peer) {
    bool isIPv4 = false;
    const quint32 ipv4 = peer.toIPv4Address(&isIPv4);
    if (isIPv4) return QHostAddress(ipv4);
    Q_IPV6ADDR network = peer.toIPv6Address();
    std::fill(std::begin(network.c) + 8, std::end(network.c), quint8(0));
    return QHostAddress(network);
}

}  // namespace

CountdownWebClients::CountdownWebClients(int atOnce, int perAddress) : atOnce_(atOnce), perAddress_(perAddress) {}

CountdownWebClients::Admission CountdownWebClients::admit(const QHostAddress& peer) const {
    const QHostAddress source = sourceOf(peer);
    const bool sourceFull = perSource_.value(source) >= perAddress_;
    if (!sourceFull && int(clients_.size()) < atOnce_) return {true, nullptr};

    // The oldest waiting head of the newcomer's own address, or, when all are full, of the
    // address holding the most connections (the oldest such on a tie).
    CountdownWebConnection* givesWay = nullptr;
    int mostHeld = 0;
    for (const Client& client : clients_) {
        if (client.connection->headComplete()) continue;
        if (sourceFull) {
            if (client.source != source) continue;
            givesWay = client.connection;
            break;
        }
        if (const int held = perSource_.value(client.source); held > mostHeld) {
            mostHeld = held;
            givesWay = client.connection;
        }
    }
    return {givesWay != nullptr, givesWay};
}

void CountdownWebClients::add(CountdownWebConnection* connection, const QHostAddress& peer) {
    const QHostAddress source = sourceOf(peer);
    clients_.push_back({connection, source});
    ++perSource_[source];
}

void CountdownWebClients::remove(const CountdownWebConnection* connection) {
    const auto found = std::find_if(clients_.begin(), clients_.end(),
                                    [&](const Client& client) { return client.connection == connection; });
    if (found == clients_.end()) return;
    if (--perSource_[found->source] == 0) perSource_.remove(found->source);
    clients_.erase(found);
}

}  // namespace orvelo
