#pragma once

// The Primary/Backup mirror as the player and the transport see it: the common start
// instants that a relayed play or seek hands to the next local transport command, the relay
// of transport commands to a mirroring Backup, and the Backup's follow state. Main thread only.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

// The remote-control command (remote/osc/OSCCommand.h); the mirror only passes it on.
class OSCCommand;

namespace orvelo {

class SyncMirror : public QObject {
    Q_OBJECT
public:
    // A pending play instant of this value means: prime and hold until the instant arrives.
    static constexpr std::int64_t kHoldGate = std::numeric_limits<std::int64_t>::max();

    using TransportInterceptor = std::function<bool(const OSCCommand&)>;
    using CommandHandler = std::function<void(const OSCCommand&)>;

    static SyncMirror& shared();

    // Instants in nanoseconds of the engine's start-gate clock; 0 means none.
    std::int64_t pendingPlayGateNs() const { return pendingPlayGateNs_; }
    void setPendingPlayGateNs(std::int64_t instant) { pendingPlayGateNs_ = instant; }
    std::int64_t pendingSeekGateNs() const { return pendingSeekGateNs_; }
    void setPendingSeekGateNs(std::int64_t instant) { pendingSeekGateNs_ = instant; }

    // Each instant is used once: these return it and leave 0 behind.
    std::int64_t takePendingPlayGateNs();
    std::int64_t takePendingSeekGateNs();

    // True when the command was taken to be relayed to the Backup and delivered locally at
    // the common deadline through relayDelivery(); the caller then does nothing itself.
    // Not built yet: answers through the installed interceptor, false without one.
    bool interceptTransport(const OSCCommand& command);
    void setTransportInterceptor(TransportInterceptor interceptor) { interceptor_ = std::move(interceptor); }

    // Sends the command to a mirroring Backup at once, without a deadline.
    // Not built yet: hands the command to the installed observer; nothing without one.
    void relayDirect(const OSCCommand& command);
    // The Backup's play after a local resume on the Primary, gated to a common deadline.
    // Not built yet: tells the installed observer; nothing without one.
    void relayGatedPlayForLocalResume();
    void setGatedPlayRelayObserver(std::function<void()> observer) { gatedPlayRelayObserver_ = std::move(observer); }
    void setDirectRelayObserver(CommandHandler observer) { directRelayObserver_ = std::move(observer); }

    // Where a relayed command is carried out locally at its deadline (the window's command
    // dispatcher); empty until the window installs it.
    const CommandHandler& relayDelivery() const { return relayDelivery_; }
    void setRelayDelivery(CommandHandler delivery) { relayDelivery_ = std::move(delivery); }

    // Why this Backup cannot follow its Primary; none when it can.
    const std::optional<QString>& followBlocked() const { return followBlocked_; }
    void setFollowBlocked(std::optional<QString> reason);

    // This Mac is a Backup that follows its Primary's transport.
    // Not built yet: false unless set.
    bool isFollowingPrimary() const { return isFollowingPrimary_; }
    void setIsFollowingPrimary(bool following) { isFollowingPrimary_ = following; }

    // The Backup has taken local control and does not follow its Primary.
    bool localControl() const { return localControl_; }
    void setLocalControl(bool local);

    // A new pair starts unmirrored: in local control, with nothing keeping it from following.
    // Not built yet: resets only the state this stand-in holds.
    void pairingEstablished();
    // Aims the clock channel at the peer again.
    // Not built yet: does nothing (there is no clock channel yet).
    void refreshClockTarget() {}

signals:
    void followBlockedChanged();
    void localControlChanged();

private:
    std::int64_t pendingPlayGateNs_ = 0;
    std::int64_t pendingSeekGateNs_ = 0;
    TransportInterceptor interceptor_;
    CommandHandler directRelayObserver_;
    std::function<void()> gatedPlayRelayObserver_;
    CommandHandler relayDelivery_;
    std::optional<QString> followBlocked_;
    bool isFollowingPrimary_ = false;
    bool localControl_ = false;
};

}  // namespace orvelo
