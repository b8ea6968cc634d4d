#pragma once

// The countdown page server's live connections, by the address they come from, in the order
// they arrived; and which of them gives way when a newcomer finds the server full, so that
// clients that trickle their heads, from one address or from many, cannot keep others out:
// a poll's head arrives whole at once, so it is the slow ones that give way.

#include <QHash>
#include <QHostAddress>

#include <vector>

namespace orvelo {

class CountdownWebConnection;

class CountdownWebClients {
public:
    CountdownWebClients(int atOnce, int perAddress);

    struct Admission {
        bool admitted = false;
        // Ends before the newcomer is taken; none when there was room.
        CountdownWebConnection* givesWay = nullptr;
    };
    Admission admit(const QHostAddress& peer) const;

    void add(CountdownWebConnection* connection, const QHostAddress& peer);
    // Once the connection has ended; nothing when it is not held.
    void remove(const CountdownWebConnection* connection);

private:
    struct Client {
        CountdownWebConnection* connection;
        QHostAddress source;
    };

    const int atOnce_;
    const int perAddress_;
    std::vector<Client> clients_;  // oldest first
    QHash<QHostAddress, int> perSource_;
};

}  // namespace orvelo
