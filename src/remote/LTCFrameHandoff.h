#pragma once

// Carries decoded frames and the input level from the audio input thread to the main
// thread without a lock or an allocation on the audio side: a single-producer ring and a
// level slot, and an eventfd that wakes the main loop. The main thread drains it when
// woken, and clears it once capture has stopped so that nothing of an old capture is
// published.

#include "remote/ltc/LTCFrameList.h"

#include <QObject>

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace orvelo {

class LTCFrameHandoff final : public QObject {
    Q_OBJECT
public:
    // About eight seconds of 30 fps timecode: far more than a busy main loop falls behind.
    static constexpr std::size_t kCapacity = 256;

    explicit LTCFrameHandoff(QObject* parent = nullptr);
    ~LTCFrameHandoff() override;

    // Audio thread. Frames that do not fit, here or in the list, are counted as dropped.
    void post(const LTCFrameList& frames, std::optional<double> levelDB);

    struct Taken {
        std::vector<LTCFrame> frames;
        std::optional<double> levelDB;
        std::size_t dropped = 0;
    };
    // Main thread: everything posted so far, in order.
    Taken take();
    // Main thread, while no capture runs.
    void clear();

signals:
    // Something was posted; on the main thread.
    void posted();

private:
    void wake();
    void onWake();

    std::array<LTCFrame, kCapacity> ring_{};
    std::atomic<std::size_t> head_{0};  // next slot the audio thread writes
    std::atomic<std::size_t> tail_{0};  // next slot the main thread reads
    std::atomic<std::size_t> dropped_{0};
    std::atomic<double> levelDB_{0};
    std::atomic<bool> levelPending_{false};
    int wakeFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace orvelo
