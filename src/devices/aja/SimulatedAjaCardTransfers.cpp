/*
 * Runs the simulated card's output rings, transfers and interrupt waits against the card clock.
 * Interrupt counts are computed from the clock when a call needs them, and the calls here hand
 * them to a channel's ring so that it catches up. A channel needs a format before its ring can be
 * initialised; transfers then queue frames and append to records_, which a flush later marks.
 * mutex_ guards this shared state, but is released for the slow work of reading a picture and
 * sleeping.
 */
#include "devices/aja/CardClock.h"
#include "devices/aja/Crc32.h"
#include "devices/aja/SimulatedAjaCard.h"

#include <algorithm>
#include <cstring>

namespace orvelo::devices::aja {
namespace {

// Interleaved 32-bit samples, `channels` to a sample frame; a part frame at the end is left out.
void notePeaks(const uint8_t* audio, uint32_t bytes, uint32_t channels, TransferRecord& record) {
    // Channels beyond the record's peak slots are skipped, while frameBytes still spans all of
    // them so the samples stay in step. With 2 channels a frame is 8 bytes, so 20 bytes give
    // frames at offsets 0 and 8.
    const uint32_t counted = std::min<uint32_t>(channels, uint32_t(record.audioPeaks.size()));
    const uint32_t frameBytes = channels * uint32_t(sizeof(int32_t));
    for (uint32_t frame = 0; frame + frameBytes <= bytes; frame += frameBytes) {
        for (uint32_t channel = 0; channel < counted; ++channel) {
            int32_t sample;
            // Copied rather than cast, because the byte buffer need not be aligned for int32_t.
            std::memcpy(&sample, audio + frame + channel * sizeof(int32_t), sizeof(sample));
            // Negated in 64 bits because the lowest sample, -2147483648, has no positive int32_t;
            // its magnitude 2147483648 still fits uint32_t.
            const uint32_t magnitude = sample < 0 ? uint32_t(-int64_t(sample)) : uint32_t(sample);
            record.audioPeaks[channel] = std::max(record.audioPeaks[channel], magnitude);
        }
    }
}

}  // namespace

// Takes no lock itself: the callers here already hold mutex_ and have checked the channel, which
// is used as an index.
uint64_t SimulatedAjaCard::interruptNow(AjaChannel channel) const {
    return timings_[size_t(channel)].countAt(cardClockNowNs());
}

bool SimulatedAjaCard::autoCirculateInitForOutput(AjaChannel channel, uint32_t frameCount, AjaAudioSystem audioSystem,
                                                  uint32_t options, uint32_t channelCount, int32_t startFrame,
                                                  int32_t endFrame) {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(channel) || channelCount < 1) return false;
    // Invalid passes as a ring without an audio system; a real one must lie below the card's
    // count.
    if (audioSystem != AjaAudioSystem::Invalid && uint32_t(audioSystem) >= config_.features.audioSystems) return false;
    if (!timings_[size_t(channel)].hasFormat()) return false;
    SimulatedRing& ring = rings_[size_t(channel)];
    // A running ring has to be stopped before it can be set up again.
    if (ring.status().state == AjaAutoCirculateState::Running) return false;
    // A frame count, when given, sizes the ring from its start frame.
    if (frameCount > uint32_t(SimulatedRing::kCardFrames) || startFrame < 0 || startFrame >= SimulatedRing::kCardFrames)
        return false;
    // The count wins over the endFrame passed in: start 8 with 7 frames ends at 14. A count of 0
    // keeps endFrame as given.
    if (frameCount > 0) endFrame = startFrame + int32_t(frameCount) - 1;
    return ring.initForOutput(startFrame, endFrame, (options & kAutoCirculateWithRp188) != 0, interruptNow(channel));
}

bool SimulatedAjaCard::autoCirculateStart(AjaChannel channel) {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(channel)) return false;
    return rings_[size_t(channel)].start(interruptNow(channel));
}

// Reports success whatever state the ring was in, and the unnamed flag has no effect.
bool SimulatedAjaCard::autoCirculateStop(AjaChannel channel, bool) {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(channel)) return false;
    rings_[size_t(channel)].stop();
    return true;
}

bool SimulatedAjaCard::autoCirculateFlush(AjaChannel channel, bool clearDropCount) {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(channel) || !rings_[size_t(channel)].isSetUp()) return false;
    SimulatedRing& ring = rings_[size_t(channel)];
    // Catch up first, so that frames already played by now are not counted as still queued.
    ring.advanceTo(interruptNow(channel));
    // The newest transfers of the channel are the frames still queued.
    uint32_t withdrawn = ring.status().bufferLevel;
    // Walks back from the newest record and passes over other channels without counting them. With
    // 3 frames queued and ten records of this channel, the last three are marked as flushed.
    for (auto record = records_.rbegin(); withdrawn > 0 && record != records_.rend(); ++record) {
        if (record->channel != channel) continue;
        record->flushed = true;
        --withdrawn;
    }
    ring.flush(clearDropCount);
    return true;
}

std::optional<AjaAutoCirculateStatus> SimulatedAjaCard::autoCirculateStatus(AjaChannel channel) const {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(channel)) return std::nullopt;
    SimulatedRing& ring = rings_[size_t(channel)];
    // Even this const query moves the ring forward, since its status is otherwise as old as the
    // last call that advanced it.
    ring.advanceTo(interruptNow(channel));
    return ring.status();
}

// Works in two locked steps with the reading of the buffers between them. The record is built in
// full first and is kept only if the card then accepts the frame.
bool SimulatedAjaCard::autoCirculateTransfer(AjaChannel channel, const AjaTransfer& transfer) {
    if (!isValid(channel) || !transfer.video || transfer.videoBytes == 0) return false;
    if (transfer.audioBytes > 0 && !transfer.audio) return false;
    AjaVideoFormat format;
    uint32_t audioChannels = 0;
    {
        // Copies what the unlocked part needs, so a format change during the read cannot mix two
        // formats in one record.
        std::lock_guard lock(mutex_);
        format = channels_[size_t(channel)].format;
        audioChannels = audioSystems_[size_t(connectors_[size_t(channel)].audioSystem)].channels;
    }
    // The picture is read outside the lock so status reads never wait on it.
    TransferRecord record;
    record.videoCrc = crc32Of(transfer.video, transfer.videoBytes);
    record.videoBytes = transfer.videoBytes;
    record.audioBytes = transfer.audioBytes;
    // A transfer without audio is not marked silent, which keeps it apart from one that carries
    // all-zero samples.
    record.audioSilent = transfer.audioBytes > 0 && std::all_of(transfer.audio, transfer.audio + transfer.audioBytes,
                                                                [](uint8_t byte) { return byte == 0; });
    // The channel count must not be 0 here: notePeaks would step by 0 bytes and never end.
    if (transfer.audioBytes > 0 && audioChannels > 0)
        notePeaks(transfer.audio, transfer.audioBytes, audioChannels, record);
    const AjaRp188 rp188 = transfer.timecode(timecodeIndexOf(channel, false));
    const AjaRp188 ltc1 = transfer.timecode(AjaTimecodeIndex::Ltc1);
    const FrameNumberReader reader = frameNumberReader_.load();
    const int height = displayHeight(format);
    const uint32_t activeSize = videoActiveSize(format, AjaPixelFormat::YCbCr10);
    // The reader needs a whole picture, and the height test also guards the division. An active
    // size of 5529600 bytes over 1080 lines gives 5120 bytes a line.
    if (reader && height > 0 && transfer.videoBytes >= activeSize)
        record.frameNumber = reader(transfer.video, displayWidth(format), height, activeSize / uint32_t(height));

    std::lock_guard lock(mutex_);
    if (!present()) return false;
    // Tested before the ring is touched, so a forced failure uses up no card frame. A count of 3
    // fails the next three transfers; kEveryTransfer is not counted down and so keeps failing.
    if (failingTransfers_ > 0) {
        if (failingTransfers_ != kEveryTransfer) --failingTransfers_;
        ++failedTransfers_;
        return false;
    }
    SimulatedRing& ring = rings_[size_t(channel)];
    record.verticalInterrupt = interruptNow(channel);
    record.channel = channel;
    record.cardFrame = ring.queueFrame(record.verticalInterrupt);
    // A negative card frame means the ring took nothing: the transfer counts as failed and leaves
    // no record.
    if (record.cardFrame < 0) {
        ++failedTransfers_;
        return false;
    }
    // Counted after queueing, so the first transfer since init has sequence 0.
    record.sequence = ring.transfersSinceInit() - 1;
    if (ring.carriesTimecode()) {
        record.rp188 = rp188;
        record.ltc1 = ltc1;
    }
    // autoCirculateFlush relies on records being appended in the order the frames were queued.
    records_.push_back(record);
    ++dmaInterrupts_;
    return true;
}

bool SimulatedAjaCard::subscribeOutputVerticalEvent(AjaChannel channel) {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(channel)) return false;
    channels_[size_t(channel)].subscribed = true;
    return true;
}

bool SimulatedAjaCard::unsubscribeOutputVerticalEvent(AjaChannel channel) {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(channel)) return false;
    channels_[size_t(channel)].subscribed = false;
    return true;
}

// Needs an earlier subscription and a format. The wake-up time is computed under the lock but
// slept on without it, so other calls can go on meanwhile.
bool SimulatedAjaCard::waitForInterrupt(AjaChannel channel) {
    int64_t next = 0;
    {
        std::lock_guard lock(mutex_);
        if (!present() || !isValid(channel) || !channels_[size_t(channel)].subscribed) return false;
        const VerticalTiming& timing = timings_[size_t(channel)];
        if (!timing.hasFormat()) return false;
        next = timing.nextInterruptNs(cardClockNowNs());
    }
    sleepUntilCardClockNs(next);
    // Asked again because the card may have gone away during the sleep.
    return present();
}

// Every output format here is progressive: each interrupt begins field 0.
bool SimulatedAjaCard::waitForOutputFieldId(int field, AjaChannel channel) {
    return field == 0 && waitForInterrupt(channel);
}

bool SimulatedAjaCard::waitForOutputVerticalInterrupt(AjaChannel channel) { return waitForInterrupt(channel); }

std::optional<uint64_t> SimulatedAjaCard::outputVerticalInterruptCount(AjaChannel channel) const {
    std::lock_guard lock(mutex_);
    if (!present() || !isValid(channel)) return std::nullopt;
    return interruptNow(channel);
}

// Counts accepted transfers of all channels together; failed ones do not raise it.
std::optional<uint64_t> SimulatedAjaCard::dmaInterruptCount() const {
    std::lock_guard lock(mutex_);
    if (!present()) return std::nullopt;
    return dmaInterrupts_;
}

}  // namespace orvelo::devices::aja
