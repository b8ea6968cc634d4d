/*
 * Reads several audio sources and lays their samples side by side in one interleaved buffer.
 * attach installs the slots, drainTo has fill read each source into its slot's pending samples and
 * then moves these into merged_, and the user takes frames from the front and calls consume.
 * restartAt keeps the slots and only drops what they hold, while release hands them back and keeps
 * their storage for the next attach.
 */
#include "engine/audio/MergedAudio.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace orvelo::engine {

namespace {

// Moves the last spare into `storage` when it has none of its own.
template <typename T>
void adoptSpare(std::vector<T>& storage, std::vector<std::vector<T>>& spares) {
    // Capacity is tested and not size, because a cleared vector still owns storage worth keeping.
    if (storage.capacity() > 0 || spares.empty()) return;
    storage = std::move(spares.back());
    spares.pop_back();
}

}  // namespace

void MergedAudio::attach(std::vector<AudioSlot> slots, std::shared_ptr<RestartableAudioReader> origin) {
    int32_t total = 0;
    for (const AudioSlot& slot : slots) total += slot.channels;
    std::lock_guard lock(mutex_);
    for (AudioSlot& slot : slots) {
        adoptSpare(slot.pending, sparePending_);
        adoptSpare(slot.buffer, spareBuffers_);
    }
    slots_ = std::move(slots);
    origin_ = std::move(origin);
    total_ = total;
    merged_.clear();
}

bool MergedAudio::restartAt(double seconds) {
    // The reader seeks outside the lock, as every read of it happens.
    if (!origin_ || !origin_->restartAt(seconds)) return false;
    std::lock_guard lock(mutex_);
    for (AudioSlot& slot : slots_) {
        slot.pending.clear();
        slot.exhausted = false;
    }
    merged_.clear();
    return true;
}

std::vector<AudioSlot> MergedAudio::release() {
    // Let go after the lock, with the slots the caller is handed.
    std::shared_ptr<RestartableAudioReader> origin;
    std::lock_guard lock(mutex_);
    origin = std::move(origin_);
    total_ = 0;
    merged_.clear();
    for (AudioSlot& slot : slots_) {
        slot.pending.clear();
        slot.buffer.clear();
        // Spares are handed out from the back, so a slot may get another slot's storage. That is
        // harmless, since the vectors were cleared and only their capacity passes on.
        sparePending_.push_back(std::move(slot.pending));
        spareBuffers_.push_back(std::move(slot.buffer));
    }
    return std::exchange(slots_, {});
}

// Returns only when the slot is exhausted or holds enough, which drainTo relies on. A read may
// bring more than asked; the surplus stays in pending for the next merge.
void MergedAudio::fill(AudioSlot& slot, size_t frames) {
    const size_t channels = size_t(slot.channels);
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (slot.exhausted || slot.pending.size() >= frames * channels) return;
        }
        // The source is read outside the lock: a slow read never holds up the setters.
        const bool read = slot.source && slot.source->readBuffer(slot.buffer);
        std::lock_guard lock(mutex_);
        if (!read) {
            slot.exhausted = true;
            return;
        }
        if (slot.passThrough) {
            convertPCMChunkToS32(slot.sourceFormat, slot.buffer.data(), slot.buffer.size(), slot.pending);
        } else {
            // These bytes are 32-bit samples already, so they are copied without conversion; a
            // trailing part of a sample is dropped.
            const size_t samples = slot.buffer.size() / sizeof(int32_t);
            const size_t start = slot.pending.size();
            slot.pending.resize(start + samples);
            std::memcpy(slot.pending.data() + start, slot.buffer.data(), samples * sizeof(int32_t));
        }
    }
}

void MergedAudio::drainTo(size_t wanted, const std::atomic<bool>* stop) {
    if (total_ < 1) return;
    const size_t total = size_t(total_);
    for (;;) {
        const size_t held = merged_.size() / total;
        if (held >= wanted || (stop != nullptr && *stop) || slots_.empty()) return;
        const size_t needed = wanted - held;
        for (AudioSlot& slot : slots_) fill(slot, needed);

        std::lock_guard lock(mutex_);
        size_t most = 0;
        bool anyLeft = false;
        for (const AudioSlot& slot : slots_) {
            most = std::max(most, slot.pending.size() / size_t(slot.channels));
            anyLeft = anyLeft || !slot.exhausted;
        }
        // While a source is still live it holds the full need after fill, so the full need is
        // taken. Once all have ended, the longest slot decides: with 300 and 500 frames left and
        // 1000 needed, 500 are taken and the shorter slot's columns are zero from frame 300 on.
        const size_t take = anyLeft ? needed : std::min(most, needed);
        if (take == 0) return;
        const size_t base = merged_.size();
        // The new frames start as zeros, so a slot that runs short needs no filling of its own.
        merged_.resize(base + take * total, 0);
        size_t column = 0;
        for (AudioSlot& slot : slots_) {
            const size_t channels = size_t(slot.channels);
            const size_t frames = std::min(slot.pending.size() / channels, take);
            // A slot that has all the channels is already laid out like the merged frames and is
            // copied in one run.
            if (channels == total) {
                std::copy_n(slot.pending.begin(), frames * channels, merged_.begin() + std::ptrdiff_t(base));
            } else {
                for (size_t frame = 0; frame < frames; ++frame)
                    std::copy_n(slot.pending.begin() + std::ptrdiff_t(frame * channels), channels,
                                merged_.begin() + std::ptrdiff_t(base + frame * total + column));
            }
            // Only the frames merged are removed; column then moves on even if the slot gave none,
            // so later slots keep their place.
            slot.pending.erase(slot.pending.begin(), slot.pending.begin() + std::ptrdiff_t(frames * channels));
            column += channels;
        }
        if (!anyLeft && take < needed) return;
    }
}

void MergedAudio::padTo(size_t frames) {
    if (total_ > 0 && merged_.size() < frames * size_t(total_)) merged_.resize(frames * size_t(total_), 0);
}

// Asking for more than is held empties the buffer, and with nothing attached this does nothing.
void MergedAudio::consume(size_t frames) {
    const size_t samples = std::min(merged_.size(), frames * size_t(std::max(total_, 0)));
    merged_.erase(merged_.begin(), merged_.begin() + std::ptrdiff_t(samples));
}

}  // namespace orvelo::engine
