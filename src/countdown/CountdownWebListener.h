#pragma once

// The countdown page server's listening side, on the server's thread: starts, restarts and
// stops the listening socket as the settings ask, tries again while another program holds the
// port, and takes each client as it arrives (when full, making a slow client give way or
// closing the newcomer). When accepting fails (out of descriptors) it pauses and tries again
// later, saying so in one log line. What it reports as running and failing goes to `report`,
// which hands it to the main thread.

#include "countdown/CountdownHostNames.h"
#include "countdown/CountdownWebClients.h"
#include "countdown/CountdownWebLimits.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

namespace orvelo {

class CountdownStateSnapshot;

class CountdownWebListener final : public QObject {
    Q_OBJECT
public:
    using Report = std::function<void(bool running, const QString& error)>;

    CountdownWebListener(const CountdownWebLimits& limits, const CountdownStateSnapshot& state, Report report);
    ~CountdownWebListener() override;

    void setEnabled(bool enabled, quint16 port, const QString& interfaceIP);

private:
    void stopListener();
    void dropListener();
    void startListener(quint16 port, const QString& interfaceIP);
    // Binds the current listener; keeps it and tries again later while the port is taken or
    // the interface is missing, drops it on any other failure.
    void listenNow(int generation);
    void accept(int generation);
    void take(QTcpSocket* socket);
    void pauseAccepting(int generation, int error);

    const CountdownWebLimits limits_;
    const CountdownStateSnapshot& state_;
    const Report report_;
    std::unique_ptr<QTcpServer> listener_;
    // Wakes the thread when clients arrive at the listening socket.
    std::unique_ptr<QSocketNotifier> arrivals_;
    quint16 activePort_ = 0;
    QString activeInterfaceIP_;
    // Moves on whenever a listener is stopped, started or dropped; a retry of an older
    // listener sees it and does nothing.
    int generation_ = 0;
    CountdownWebClients clients_;
    CountdownHostNames hostNames_;
    // Until a client is taken again, a failing accept is not logged again.
    bool acceptFailureLogged_ = false;
};

}  // namespace orvelo
