/*
 * Passes frames and the level from the audio thread to the main thread. post fills the ring,
 * stores the level and writes to the eventfd; the notifier then runs onWake on the main thread,
 * whose signal tells the listener to call take. Only post moves `head_` and only take moves
 * `tail_`, which is what lets the ring work without a lock.
 */
#include "remote/LTCFrameHandoff.h"

#include "log/Log.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace orvelo {

LTCFrameHandoff::LTCFrameHandoff(QObject* parent) : QObject(parent) {
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        log::error("LTC-RX", log::format("cannot make the input wake-up: %s; incoming timecode will not be shown",
                                         std::strerror(errno)));
        return;
    }
    notifier_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &LTCFrameHandoff::onWake);
}

LTCFrameHandoff::~LTCFrameHandoff() {
    // Deleted by hand before the descriptor is closed; left to QObject's child clean-up, it would
    // still be watching a closed one.
    delete notifier_;
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void LTCFrameHandoff::post(const LTCFrameList& frames, std::optional<double> levelDB) {
    if (frames.empty() && !levelDB) return;
    if (frames.dropped() > 0) dropped_.fetch_add(frames.dropped(), std::memory_order_relaxed);
    std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t tail = tail_.load(std::memory_order_acquire);
    for (const LTCFrame& frame : frames) {
        // Both indices only count up, so their difference is the fill level. With head 300 and
        // tail 44 the ring is full: slot 300 % 256 = 44 is still unread, so the new frame is
        // dropped.
        if (head - tail == kCapacity) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        ring_[head % kCapacity] = frame;
        ++head;
    }
    // The release makes the slots written above visible to take's acquiring load.
    head_.store(head, std::memory_order_release);
    if (levelDB) {
        levelDB_.store(*levelDB, std::memory_order_relaxed);
        levelPending_.store(true, std::memory_order_release);
    }
    wake();
}

void LTCFrameHandoff::wake() {
    if (wakeFd_ < 0) return;
    const std::uint64_t one = 1;
    // Fails only when the counter is full, and then the main loop is woken anyway.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

void LTCFrameHandoff::onWake() {
    std::uint64_t count = 0;
    // One read resets the counter, so several posts may share a single signal.
    [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &count, sizeof count);
    emit posted();
}

LTCFrameHandoff::Taken LTCFrameHandoff::take() {
    Taken taken;
    const std::size_t head = head_.load(std::memory_order_acquire);
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    taken.frames.reserve(head - tail);
    for (; tail != head; ++tail) taken.frames.push_back(ring_[tail % kCapacity]);
    tail_.store(tail, std::memory_order_release);
    // Only the newest level is kept, and it is handed out once.
    if (levelPending_.exchange(false, std::memory_order_acquire))
        taken.levelDB = levelDB_.load(std::memory_order_relaxed);
    taken.dropped = dropped_.exchange(0, std::memory_order_relaxed);
    return taken;
}

void LTCFrameHandoff::clear() { take(); }

}  // namespace orvelo
