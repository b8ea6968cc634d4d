/*
 * Runs the clock channel on a thread of its own and bridges it to the main thread. Calls go to the
 * channel through one hand-off, and its readings come back through another to be published with a
 * signal. The offset, the bound port and the secret bypass both queues: two atomics and a
 * mutex-guarded array shared by the threads. Calls queue only while the parts exist; after
 * shutDown they are dropped silently.
 */
#include "sync/SyncClock.h"

#include "core/OwnThread.h"
#include "core/SaturatingMath.h"
#include "core/ThreadHandOff.h"
#include "engine/player_api.h"
#include "sync/clock/SyncClockChannel.h"

#include <QCoreApplication>

namespace orvelo {
namespace {
// Linux names a thread with at most 15 characters.
constexpr auto kClockThreadName = "orvelo.sync.clk";
}  // namespace

// Made and destroyed on the clock's thread: the hand-off first, then the channel.
struct SyncClock::Parts {
    std::unique_ptr<SyncClockChannel> channel;
    std::unique_ptr<ThreadHandOff> toClock;

    // Queued calls hold the channel's bare pointer, so the hand-off that would run them goes
    // first.
    ~Parts() {
        toClock.reset();
        channel.reset();
    }
};

SyncClock& SyncClock::shared() {
    static SyncClock clock;
    return clock;
}

std::int64_t SyncClock::nowNs() { return player_clock_now_ns(); }

SyncClock::SyncClock(Services services) {
    toMain_ = std::make_unique<ThreadHandOff>(this);
    SyncClockChannel::Outlets outlets{
        wholeOffset_,
        boundPort_,
        [this] {
            std::lock_guard lock(secretMutex_);
            return secret_;
        },
        [this](const ClockReadings& readings) { toMain_->post([this, readings] { publish(readings); }); },
        [this] {
            // The copy is taken on the main thread, so it starts from the readings last published
            // and only the health changes.
            toMain_->post([this] {
                ClockReadings readings = readings_;
                readings.healthy = false;
                publish(readings);
            });
        },
    };
    // The closure borrows this constructor's locals, so it must have run before the constructor
    // returns.
    startOwnThread(thread_, threadAnchor_, kClockThreadName, [this, &outlets, &services] {
        auto parts = std::make_unique<Parts>();
        parts->channel = std::make_unique<SyncClockChannel>(std::move(outlets));
        parts->channel->setServices(std::move(services));
        parts->toClock = std::make_unique<ThreadHandOff>();
        parts_ = std::move(parts);
    });
    // The thread must end while the application's event machinery still runs.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SyncClock::shutDown);
}

SyncClock::~SyncClock() { shutDown(); }

void SyncClock::shutDown() {
    // Runs at aboutToQuit and again from the destructor; the second time the parts are gone and
    // nothing happens.
    if (!parts_) return;
    endOwnThread(thread_, threadAnchor_, *parts_->toClock, [this] { parts_.reset(); });
    // Zeroed only after the thread has been ended, so the channel cannot write them again; the
    // conversions then return their input.
    boundPort_.store(0);
    wholeOffset_.store(0);
}

void SyncClock::onClockThread(std::function<void(SyncClockChannel&)> call) {
    if (!parts_) return;
    parts_->toClock->post([channel = parts_->channel.get(), call = std::move(call)] { call(*channel); });
}

void SyncClock::setServices(Services services) {
    onClockThread([services = std::move(services)](SyncClockChannel& channel) { channel.setServices(services); });
}

void SyncClock::setLinkSecret(QByteArray secret) {
    // Not queued like the other setters: the channel gets its own copy under the same lock
    // whenever it asks.
    std::lock_guard lock(secretMutex_);
    secret_ = std::move(secret);
}

void SyncClock::start(SyncRole role, const QString& peerHost, quint16 peerPort, const QString& interfaceName) {
    onClockThread([=](SyncClockChannel& channel) { channel.start(role, peerHost, peerPort, interfaceName); });
}

void SyncClock::stop() {
    onClockThread([](SyncClockChannel& channel) { channel.stop(); });
}

void SyncClock::sendBeacon(const QString& clipUUID, std::int64_t frame, bool playing) {
    // The frame is the caller's reading of now; the hop to the clock thread may take long on
    // a busy machine, and a later stamp would make the Backup reckon the frame that much later.
    const std::int64_t readAtNs = nowNs();
    onClockThread([=](SyncClockChannel& channel) { channel.sendBeacon(clipUUID, frame, playing, readAtNs); });
}

void SyncClock::noteWake() {
    onClockThread([](SyncClockChannel& channel) { channel.wake(); });
}

void SyncClock::setOnBeacon(BeaconHandler handler) {
    onClockThread([handler = std::move(handler)](SyncClockChannel& channel) { channel.setOnBeacon(handler); });
}

// The offset is the Primary's clock minus this one: with 500, local 1000 becomes 1500, and localNs
// turns 1500 back into 1000.
std::int64_t SyncClock::primaryNs(std::int64_t localNs) const { return saturating::add(localNs, wholeOffset_.load()); }

std::int64_t SyncClock::localNs(std::int64_t primaryNs) const {
    return saturating::sub(primaryNs, wholeOffset_.load());
}

void SyncClock::publish(const ClockReadings& readings) {
    if (readings == readings_) return;
    readings_ = readings;
    emit changed();
}

}  // namespace orvelo
