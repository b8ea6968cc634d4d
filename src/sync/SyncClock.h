#pragma once

// The clock channel between the paired machines, and the local sync time every deadline of
// the link is counted in.
//
// Over UDP the Backup measures how far its clock is from the Primary's (bursts of probes the
// Primary echoes, the best echo of each burst one sample), smooths the samples into an
// applied offset and decides whether the offset may be used; the Primary sends its playhead
// back as beacons. Every datagram carries a tag keyed with the link secret, a sequence
// number that must move forward, and comes only from the linked peer's address.
//
// The channel runs on a thread of its own, "orvelo.sync.clk"; the entry points only queue
// their work there. Published values change on the thread that made the clock (the main
// thread), with changed(). The conversions and boundPort() may be read from any thread.

#include "sync/clock/ClockReadings.h"
#include "sync/clock/SyncClockServices.h"
#include "sync/model/SyncRole.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace orvelo {

class SyncClockChannel;
class ThreadHandOff;

class SyncClock : public QObject {
    Q_OBJECT
public:
    using Services = SyncClockServices;
    using BeaconHandler = SyncClockBeaconHandler;

    static SyncClock& shared();
    // Local sync time: nanoseconds of CLOCK_BOOTTIME, which keeps counting across a suspend.
    static std::int64_t nowNs();

    explicit SyncClock(Services services = {});
    // Ends the clock's thread.
    ~SyncClock() override;

    // Before start; start-up installs them.
    void setServices(Services services);
    // Any thread. Empty: no pairing, so nothing is sent and everything received is dropped.
    void setLinkSecret(QByteArray secret);

    // Entry points: each only queues its work on the clock's thread.
    // (Re)starts the channel for this machine's role, unless the same configuration runs.
    // peerPort 0: the Primary has not advertised one yet; interfaceName empty: any.
    void start(SyncRole role, const QString& peerHost, quint16 peerPort, const QString& interfaceName);
    // Tears the channel down and resets the published values.
    void stop();
    // The Primary's playhead, as read now, to the Backup whose probe arrived last.
    void sendBeacon(const QString& clipUUID, std::int64_t frame, bool playing);
    // The machine woke from sleep: the samples are dropped and the clock is unhealthy at once.
    void noteWake();
    // Called on the clock's thread with each accepted beacon.
    void setOnBeacon(BeaconHandler handler);

    // Any thread, with one whole offset; pinned at the limits instead of overflowing.
    std::int64_t primaryNs(std::int64_t localNs) const;
    std::int64_t localNs(std::int64_t primaryNs) const;
    // The Primary's bound UDP port, 0 while it has none. Any thread.
    quint16 boundPort() const { return boundPort_.load(); }

    // Published, main thread.
    std::int64_t offsetNs() const { return readings_.offsetNs; }
    std::int64_t rttNs() const { return readings_.rttNs; }
    double skewPPM() const { return readings_.skewPPM; }
    bool healthy() const { return readings_.healthy; }
    int sampleCount() const { return readings_.sampleCount; }

signals:
    void changed();

private:
    struct Parts;

    void onClockThread(std::function<void(SyncClockChannel&)> call);
    void publish(const ClockReadings& readings);
    void shutDown();

    ClockReadings readings_;
    std::atomic<std::int64_t> wholeOffset_{0};
    std::atomic<quint16> boundPort_{0};
    mutable std::mutex secretMutex_;
    QByteArray secret_;

    std::unique_ptr<ThreadHandOff> toMain_;
    QThread* thread_ = nullptr;
    // An object of the clock's thread, to make and end the parts there.
    std::unique_ptr<QObject> threadAnchor_;
    std::unique_ptr<Parts> parts_;
};

}  // namespace orvelo
