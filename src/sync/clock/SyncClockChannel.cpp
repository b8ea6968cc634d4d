/*
 * Runs one UDP socket in either of two roles. The Backup sends a burst of probes every few
 * seconds, hands the echoes to its receiver and folds the burst's best sample into the estimate,
 * which goes out through the outlets. The Primary answers probes and sends beacons to whoever it
 * last answered. Both roles share start, stop and the read loop, and start must come before
 * anything is sent. A suspend noticed along the way drops the samples gathered so far.
 */
#include "sync/clock/SyncClockChannel.h"

#include "log/Log.h"
#include "sync/SyncClock.h"
#include "sync/clock/ClockPackets.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QUdpSocket>

#include <time.h>

namespace orvelo {
namespace {

constexpr auto kClockLogTag = "SYNC-CLOCK";
constexpr int kProbesPerBurst = 12;
constexpr int kFirstBurstMs = 300;
constexpr int kBurstIntervalMs = 4000;
// Twelve probes take 11 × 60 = 660 ms and the fold follows 250 ms later, so a burst is done after
// about 910 ms, well before the next one at 4000 ms.
constexpr int kProbeSpacingMs = 60;
constexpr int kFoldDelayMs = 250;

std::int64_t monotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The host's addresses: the text itself when it is one, else what the resolver gives (this may
// wait on the resolver, on the clock's own thread).
QList<QHostAddress> addressesOf(const QString& host) {
    if (host.isEmpty()) return {};
    if (const QHostAddress address(host); !address.isNull()) return {address};
    return QHostInfo::fromName(host).addresses();
}

}  // namespace

SyncClockChannel::SyncClockChannel(Outlets outlets) : outlets_(std::move(outlets)) {
    burstTimer_.setTimerType(Qt::PreciseTimer);
    stepTimer_.setTimerType(Qt::PreciseTimer);
    stepTimer_.setSingleShot(true);
    connect(&burstTimer_, &QTimer::timeout, this, [this] {
        // The timer starts with the short first delay; changing the interval on the running timer
        // spaces every later burst at the full one.
        burstTimer_.setInterval(kBurstIntervalMs);
        beginBurst();
    });
    connect(&stepTimer_, &QTimer::timeout, this, &SyncClockChannel::burstStep);
}

SyncClockChannel::~SyncClockChannel() = default;

void SyncClockChannel::start(SyncRole role, const QString& peerHost, quint16 peerPort, const QString& interfaceName) {
    const QString key = rawValue(role) + u'|' + peerHost + u'|' + QString::number(peerPort) + u'|' + interfaceName;
    // Starting again with the same values keeps the running socket and its estimate. After a
    // failed bind there is no socket, so the same call tries again.
    if (key == runningKey_ && socket_) return;
    stop();
    runningKey_ = key;
    role_ = role;
    interfaceName_ = interfaceName;
    // Taken from the text, not from the addresses found: a host that does not resolve leaves the
    // filter on with an empty list, so the Primary then hears nobody instead of everybody.
    peerFilter_ = !peerHost.isEmpty();
    peerAddresses_ = addressesOf(peerHost);
    if (role == SyncRole::primary) {
        listen();
    } else {
        startProbing(peerHost, peerPort);
    }
}

// Returns everything to the state before a start, except seq_ and beaconSeq_: these count on, so
// that a peer which kept running does not take new packets for replayed ones.
void SyncClockChannel::stop() {
    runningKey_.clear();
    outlets_.boundPort.store(0);
    burstTimer_.stop();
    stepTimer_.stop();
    burstCountdown_ = 0;
    socket_.reset();
    answerer_.reset();
    receiver_.reset();
    estimate_.reset();
    wakeDetector_.reset();
    outlets_.wholeOffset.store(0);
    outlets_.publish(ClockReadings{});
}

// Gives null when the bind fails. A named interface without an address falls back to all
// interfaces.
std::unique_ptr<QUdpSocket> SyncClockChannel::boundSocket(quint16 port) const {
    QHostAddress address = QHostAddress::Any;
    if (!interfaceName_.isEmpty() && services_.interfaceAddress) {
        if (const auto found = services_.interfaceAddress(interfaceName_)) address = *found;
    }
    auto socket = std::make_unique<QUdpSocket>();
    // Straight to the peer: no system proxy lookup (libproxy, on a thread of its own) for a
    // channel that times its packets.
    socket->setProxy(QNetworkProxy::NoProxy);
    // Never shared: a second copy of the program on this machine must not hear our probes.
    if (!socket->bind(address, port, QAbstractSocket::DontShareAddress)) {
        if (port != 0 && socket->error() == QAbstractSocket::AddressInUseError)
            log::warning(kClockLogTag, "UDP port taken — retrying ephemeral");
        return nullptr;
    }
    return socket;
}

void SyncClockChannel::listen() {
    socket_ = boundSocket(services_.listenPort);
    // Any free port will do as a second choice, because the port really bound is published below
    // and announced to the Backup.
    if (!socket_ && services_.listenPort != 0) socket_ = boundSocket(0);
    if (!socket_) {
        log::error(kClockLogTag, "UDP listener failed to bind");
        return;
    }
    connect(socket_.get(), &QUdpSocket::readyRead, this, &SyncClockChannel::readDatagrams);
    // Stored before the announcement, so that a hello built from boundPort carries the new port.
    outlets_.boundPort.store(socket_->localPort());
    if (services_.reannounceHello) services_.reannounceHello();
}

void SyncClockChannel::startProbing(const QString& peerHost, quint16 peerPort) {
    probePort_ = peerPort != 0 ? peerPort : kDefaultPort;
    log::line(kClockLogTag, log::format("probing %s:%d%s", log::outsideText(peerHost.toStdString()).c_str(),
                                        int(probePort_), peerPort == 0 ? " (default — no advertised port yet)" : ""));
    socket_ = boundSocket(0);
    if (!socket_) {
        log::error(kClockLogTag,
                   "UDP socket for probing failed to bind; the clock stays unhealthy until the link restarts");
        return;
    }
    connect(socket_.get(), &QUdpSocket::readyRead, this, &SyncClockChannel::readDatagrams);
    burstTimer_.start(kFirstBurstMs);
}

void SyncClockChannel::beginBurst() {
    checkForWake();
    // A step or fold still pending from the previous burst must not run into this one.
    stepTimer_.stop();
    receiver_.beginBurst();
    burstCountdown_ = kProbesPerBurst;
    fireProbe();
}

// Sends one probe and arms the step timer for what follows: the next probe, or the fold once the
// countdown has reached zero. The paths that return early leave the timer unarmed, so such a burst
// ends without a fold.
void SyncClockChannel::fireProbe() {
    if (burstCountdown_ < 1 || !socket_) return;
    const QByteArray secret = outlets_.linkSecret();
    if (secret.isEmpty() || peerAddresses_.isEmpty()) {
        burstCountdown_ = 0;  // no fold: the next tick starts afresh
        return;
    }
    --burstCountdown_;
    ++seq_;
    // Read before the probe's tag is made, as the Primary reads t3 before making the echo's tag,
    // so both directions carry the same work.
    const std::int64_t t1 = SyncClock::nowNs();
    receiver_.probeSent(seq_, t1);
    const QByteArray probe = clockpacket::probeBytes(secret, {seq_, t1});
    // A send the kernel refuses (its buffer full) ends the burst as a backlog would.
    if (socket_->writeDatagram(probe, peerAddresses_.front(), probePort_) != probe.size()) {
        burstCountdown_ = 0;
        return;
    }
    stepTimer_.start(burstCountdown_ < 1 ? kFoldDelayMs : kProbeSpacingMs);
}

void SyncClockChannel::burstStep() {
    if (burstCountdown_ > 0) {
        fireProbe();
    } else {
        fold();
    }
}

void SyncClockChannel::fold() {
    // Checked before the new sample goes in, so that samples from before a suspend are forgotten
    // without taking this one along.
    checkForWake();
    const std::optional<ClockSample> best = receiver_.burstBest();
    // No usable echo in this burst: the readings published earlier stand.
    if (!best) return;
    const ClockReadings readings = estimate_.fold(SyncClock::nowNs(), *best);
    // Stored before the readings are published, so whoever receives them finds an offset at least
    // as new.
    outlets_.wholeOffset.store(estimate_.wholeOffset());
    log::line(kClockLogTag,
              log::format("burst: offset=%.3fms rtt=%.3fms samples=%d", double(best->offsetNs) / 1'000'000.0,
                          double(best->rttNs) / 1'000'000.0, readings.sampleCount));
    outlets_.publish(readings);
}

void SyncClockChannel::readDatagrams() {
    while (socket_ && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        checkForWake();
        if (role_ == SyncRole::primary) {
            answerProbe(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()));
        } else {
            takeFromPrimary(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()));
        }
    }
}

void SyncClockChannel::answerProbe(const QByteArray& datagram, const QHostAddress& sender, quint16 senderPort) {
    // Without a given host, a probe from any address goes on to the tag check.
    if (peerFilter_ && !isPeer(sender)) return;
    const std::optional<QByteArray> echo =
        answerer_.answer(outlets_.linkSecret(), datagram, {sender.toString(), senderPort}, &SyncClock::nowNs);
    if (echo) socket_->writeDatagram(*echo, sender, senderPort);
}

// Stricter than the Primary's check: the port must be the one probed too, and an empty address
// list matches no sender.
void SyncClockChannel::takeFromPrimary(const QByteArray& datagram, const QHostAddress& sender, quint16 senderPort) {
    if (senderPort != probePort_ || !isPeer(sender)) return;
    const std::optional<std::int64_t> offset =
        estimate_.healthy() ? std::optional(estimate_.wholeOffset()) : std::nullopt;
    // The time passed here is an echo's t4, read before the tag is checked, just as the Primary
    // reads t2.
    const auto beacon = receiver_.receive(outlets_.linkSecret(), datagram, SyncClock::nowNs(), offset);
    if (beacon && onBeacon_)
        onBeacon_(clockpacket::clipText(beacon->clip), beacon->frame, beacon->playing, beacon->sentNs);
}

bool SyncClockChannel::isPeer(const QHostAddress& sender) const {
    for (const QHostAddress& address : peerAddresses_) {
        // The tolerant comparison matches an IPv4 address with its IPv6-mapped form, in which a
        // dual-stack socket may report the sender.
        if (address.isEqual(sender, QHostAddress::TolerantConversion)) return true;
    }
    return false;
}

// Does nothing until a probe has been answered. Only the Primary's read path answers probes, so on
// the Backup no beacon goes out.
void SyncClockChannel::sendBeacon(const QString& clipUUID, std::int64_t frame, bool playing, std::int64_t readAtNs) {
    const std::optional<ClockSender>& prober = answerer_.prober();
    if (!socket_ || !prober) return;
    const QByteArray secret = outlets_.linkSecret();
    if (secret.isEmpty()) return;
    QUuid clip = QUuid::fromString(clipUUID);
    // A text that names no clip goes out as one the Backup cannot match.
    if (clip.isNull()) clip = QUuid::createUuid();
    const QByteArray beacon = clockpacket::beaconBytes(secret, {++beaconSeq_, clip, frame, playing, readAtNs});
    socket_->writeDatagram(beacon, QHostAddress(prober->host), prober->port);
}

// Leaves the shared wholeOffset as it is; the next fold or a stop rewrites it.
void SyncClockChannel::wake() {
    estimate_.forgetSamples();
    outlets_.publishUnhealthy();
}

void SyncClockChannel::checkForWake() {
    if (wakeDetector_.woke(SyncClock::nowNs(), monotonicNs())) wake();
}

}  // namespace orvelo
