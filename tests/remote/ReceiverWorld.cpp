/*
 * Drives the receiver as an application would: settings first, then start, then blocks from the
 * device, with the main loop run by hand after each so that results can be checked at once.
 */
#include "ReceiverWorld.h"

#include <QCoreApplication>

namespace orvelo::test {

void ReceiverWorld::settle() {
    // Queued calls first, then the input's wake-up, then what that queued.
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
}

void ReceiverWorld::listenTo(const QString& uid, qint64 channel) {
    settings.ltcInputChannel.set(channel);
    settings.ltcInputDeviceUID.set(uid);
    settings.tcControlEnabled.set(true);
    receiver.start();
    settle();
}

void ReceiverWorld::play(const std::vector<float>& interleaved, int channels, int blockFrames) {
    const int total = int(interleaved.size()) / channels;
    for (int first = 0; first < total; first += blockFrames) {
        const int frames = std::min(blockFrames, total - first);
        inputs.deliver(interleaved.data() + std::size_t(first) * std::size_t(channels), frames);
        // Counted at 48000 Hz whatever the device's rate: 1024 frames move time on by 21.3 ms. It
        // moves before settle(), so the receiver publishes at the block's end.
        time.advance(std::chrono::nanoseconds(std::int64_t(frames) * 1'000'000'000 / 48000));
        settle();
    }
}

void ReceiverWorld::playLtc(const LtcSignal& signal, int channel, int blockFrames) {
    play(interleave(signal.samples, 0, int(signal.samples.size()), 2, channel), 2, blockFrames);
}

}  // namespace orvelo::test
