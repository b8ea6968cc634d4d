#pragma once

// The clock channel's working part, living on the clock's own thread: the UDP socket (the
// Primary's listener or the Backup's prober), the burst timers, and the estimate. Every
// member function runs on that thread; SyncClock queues the calls.

#include "sync/clock/ClockBackupReceiver.h"
#include "sync/clock/ClockEstimate.h"
#include "sync/clock/ClockProbeAnswerer.h"
#include "sync/clock/ClockReadings.h"
#include "sync/clock/SyncClockServices.h"
#include "sync/clock/WakeDetector.h"
#include "sync/model/SyncRole.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QUdpSocket;

namespace orvelo {

class SyncClockChannel : public QObject {
    Q_OBJECT
public:
    // The Backup probes it while the Primary has not advertised its port yet.
    static constexpr quint16 kDefaultPort = 42127;

    using Services = SyncClockServices;
    using BeaconHandler = SyncClockBeaconHandler;

    // What the channel shares with SyncClock: values read on any thread, and the hand-over
    // of published values to the main thread.
    struct Outlets {
        std::atomic<std::int64_t>& wholeOffset;
        std::atomic<quint16>& boundPort;
        std::function<QByteArray()> linkSecret;
        std::function<void(const ClockReadings&)> publish;
        std::function<void()> publishUnhealthy;
    };

    explicit SyncClockChannel(Outlets outlets);
    ~SyncClockChannel() override;

    void setServices(Services services) { services_ = std::move(services); }
    void setOnBeacon(BeaconHandler handler) { onBeacon_ = std::move(handler); }

    void start(SyncRole role, const QString& peerHost, quint16 peerPort, const QString& interfaceName);
    void stop();
    // The frame as read at `readAtNs` (local sync time).
    void sendBeacon(const QString& clipUUID, std::int64_t frame, bool playing, std::int64_t readAtNs);
    void wake();

private:
    void listen();
    void startProbing(const QString& peerHost, quint16 peerPort);
    std::unique_ptr<QUdpSocket> boundSocket(quint16 port) const;
    void beginBurst();
    void fireProbe();
    void burstStep();
    void fold();
    void readDatagrams();
    void answerProbe(const QByteArray& datagram, const QHostAddress& sender, quint16 senderPort);
    void takeFromPrimary(const QByteArray& datagram, const QHostAddress& sender, quint16 senderPort);
    bool isPeer(const QHostAddress& sender) const;
    void checkForWake();

    Outlets outlets_;
    Services services_;
    BeaconHandler onBeacon_;

    QString runningKey_;
    SyncRole role_ = SyncRole::primary;
    QString interfaceName_;
    bool peerFilter_ = false;  // a peer host was given: only its addresses are heard
    QList<QHostAddress> peerAddresses_;
    quint16 probePort_ = 0;
    std::unique_ptr<QUdpSocket> socket_;
    QTimer burstTimer_;
    QTimer stepTimer_;

    quint32 seq_ = 0;        // the last probe's; survives stops
    quint32 beaconSeq_ = 0;  // the last beacon's; survives stops
    int burstCountdown_ = 0;

    ClockProbeAnswerer answerer_;
    ClockBackupReceiver receiver_;
    ClockEstimate estimate_;
    WakeDetector wakeDetector_;
};

}  // namespace orvelo
