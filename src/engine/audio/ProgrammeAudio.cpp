/*
 * Builds one block per call for a video frame: merged source samples are drained, blended with the
 * incoming clip while a transition window runs, routed into 16 output channels, tapped for the
 * monitor, then scaled, muted and metered. fillFrameAudio drives the private steps in a fixed
 * order, because the window blend rewrites the source samples in place and both the routing and
 * the monitor tap read them before they are consumed. The gain reached by one block is kept as the
 * start of the next block's ramp. Setters touch atomics that the next block picks up.
 */
#include "engine/audio/ProgrammeAudio.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "log/Log.h"

namespace orvelo::engine {

namespace {

// Below this difference the gain holds still across a block instead of ramping.
constexpr float kRampThreshold = 0.00001F;
// A steady gain this close to 1 leaves the samples untouched.
constexpr float kUnityTolerance = 0.0005F;
// Applied once per block, not per unit of time: a full-scale peak followed by silence reads 0.85,
// then 0.7225, and so on.
constexpr float kMeterDecay = 0.85F;
// 2^31, so that the most negative sample, -2147483648, meters as exactly 1.0.
constexpr double kPeakFullScale = 2147483648.0;

// Process-wide, so that players switching their device audio together say it once.
std::atomic<int32_t> gLoggedDeviceAudio{-1};

// Rounded to nearest (halves to even) for a value well inside the int64 range: adding
// 2^52 + 2^51 leaves the rounded integer in the low bits of the sum.
inline int32_t roundToInt32(double value) {
    constexpr double kRoundingShift = 6755399441055744.0;
    // The sum lies between 2^52 and 2^53, where doubles are whole numbers, so its low 32 bits are
    // the result in two's complement: -3.0 leaves 0xFFFFFFFD, which converts back to -3. This
    // relies on the default rounding mode; 2.5 gives 2.
    return int32_t(uint32_t(std::bit_cast<uint64_t>(value + kRoundingShift)));
}

// Rounded to nearest (halves away from zero) and clamped to the int32 range; written
// without branches so that the per-sample loops vectorise.
inline int32_t saturate(double value) {
    constexpr double kLowest = std::numeric_limits<int32_t>::min();
    constexpr double kHighest = std::numeric_limits<int32_t>::max();
    // Clamping comes before the cast, since converting a double outside the int32 range is
    // undefined. At the top, 2147483647 + 0.5 still truncates to 2147483647.
    const double low = value < kLowest ? kLowest : value;
    const double clamped = low > kHighest ? kHighest : low;
    return int32_t(clamped + (clamped >= 0 ? 0.5 : -0.5));
}

}  // namespace

ProgrammeAudio::ProgrammeAudio() {
    // Until setRouting is given a map, output channel o plays source channel o.
    for (int32_t channel = 0; channel < kProgrammeChannels; ++channel) routing_[size_t(channel)] = channel;
}

// A null map keeps the present routes and changes only the device flag. Entries are stored one by
// one, so a block built meanwhile can see some new routes beside old ones.
void ProgrammeAudio::setRouting(const int32_t* map, bool deviceEnabled) {
    if (map != nullptr) {
        for (int32_t channel = 0; channel < kProgrammeChannels; ++channel) {
            const int32_t source = map[channel];
            routing_[size_t(channel)] = source >= -1 && source < kProgrammeChannels ? source : -1;
        }
    }
    // The exchange returns the previous state, so of several players setting the same value only
    // the first logs. The initial -1 matches neither state, which makes the first call log in
    // either case.
    if (gLoggedDeviceAudio.exchange(deviceEnabled ? 1 : 0) != (deviceEnabled ? 1 : 0)) {
        log::line("AUDIO", std::string("SDI device audio: ") +
                               (deviceEnabled ? "ON"
                                              : "OFF \u2014 the device gets SILENCE (Settings > Audio > Output audio "
                                                "on the SDI device)"));
    }
    deviceEnabled_ = deviceEnabled;
}

void ProgrammeAudio::setChannelMuted(int32_t channel, bool muted) {
    if (channel < 0 || channel >= kProgrammeChannels) return;
    // The flag is stored before the meter is zeroed, so a reader that sees a late level from the
    // audio thread also sees the mute.
    muted_[size_t(channel)] = muted;
    if (muted) levels_[size_t(channel)] = 0.0F;
}

bool ProgrammeAudio::channelMuted(int32_t channel) const {
    return channel >= 0 && channel < kProgrammeChannels && muted_[size_t(channel)];
}

void ProgrammeAudio::levels(float* out) const {
    if (out == nullptr) return;
    // The audio thread may store a level for a channel just muted, after the mute zeroed
    // it: a muted channel reads 0 whatever is stored.
    for (size_t channel = 0; channel < levels_.size(); ++channel)
        out[channel] = muted_[channel] ? 0.0F : levels_[channel].load();
}

void ProgrammeAudio::zeroMeters() {
    for (std::atomic<float>& level : levels_) level = 0.0F;
}

void ProgrammeAudio::restartSound() {
    zeroMeters();
    // Consumed by the next fillFrameAudio that has audio attached, so the request survives frames
    // without sound.
    gainStartsAfresh_ = true;
}

void ProgrammeAudio::releaseAudioOutput() {
    sources_.release();
    restartSound();
}

size_t ProgrammeAudio::fillFrameAudio(int64_t n, float clipGain, float fadeLevel, const MonitorTap& monitor,
                                      WindowAudioStep* window, const std::atomic<bool>* stop) {
    if (n < 1) return 0;
    const size_t frames = size_t(n);
    if (!sources_.attached()) {
        // The incoming clip's sound still keeps in step with its pictures.
        if (window != nullptr) stepWindow(*window, frames, stop);
        return 0;
    }
    const int32_t total = sources_.totalChannels();
    sources_.drainTo(frames, stop);
    const bool incomingHasAudio = window != nullptr && window->incoming != nullptr && window->incoming->attached();
    // The window's blend runs over the whole frame even when the clip's sound ran out.
    if (incomingHasAudio && !window->intoBlack) sources_.padTo(frames);

    // Starts as silence: frames past the held samples, and channels that no source feeds, stay 0.
    programme_.assign(frames * kProgrammeChannels, 0);
    const size_t used = std::min(sources_.heldFrames(), frames);
    // Comes before route and fillMonitor, so that both outputs carry the blended sound.
    if (window != nullptr) stepWindow(*window, used, stop);

    targetGain_ = clipGain * fadeLevel;
    // Making both ends of the ramp equal gives the whole first block its own gain.
    if (gainStartsAfresh_.exchange(false)) appliedGain_ = targetGain_;
    // Both conditions are needed: a ramp that ends at 1 must still be applied to the samples on
    // the way there.
    gainIsUnity_ =
        std::abs(targetGain_ - appliedGain_) <= kRampThreshold && std::abs(targetGain_ - 1.0F) <= kUnityTolerance;
    const bool identity = identityRouting();
    route(used, total, identity);
    // Reads the unrouted source samples and the gains set above, so it must run before consume and
    // before appliedGain_ moves on.
    fillMonitor(monitor, frames, used, total);
    sources_.consume(used);
    gainMuteAndMeter(frames, identity ? total : kProgrammeChannels);
    // Last, because gainAt ramps from the old value for the monitor and the programme alike.
    appliedGain_ = targetGain_;
    // For example, 1920 sample frames give 1920 * 16 * 4 = 122880 bytes.
    return frames * kProgrammeChannels * sizeof(int32_t);
}

bool ProgrammeAudio::identityRouting() const {
    for (int32_t channel = 0; channel < kProgrammeChannels; ++channel)
        if (routing_[size_t(channel)] != channel) return false;
    return true;
}

// Fades along a quarter turn: the current sound follows the cosine and the incoming one the sine,
// so their squares sum to 1 at the block's ends. The curve is evaluated only there and
// interpolated linearly between. With a window of 4800 and nothing done, a block of 1920 runs from
// 0 to 0.4 of the turn: the current sound goes from 1 to about 0.81, the incoming one from 0 to
// about 0.59.
void ProgrammeAudio::stepWindow(WindowAudioStep& window, size_t used, const std::atomic<bool>* stop) {
    // At least 1, so that an empty window does not divide by zero.
    const double length = double(std::max<int64_t>(window.windowSamples, 1));
    const int64_t done = window.samplesDone != nullptr ? *window.samplesDone : 0;
    const double t0 = std::min(double(done) / length, 1.0) * std::numbers::pi / 2;
    const double t1 = std::min(double(done + int64_t(used)) / length, 1.0) * std::numbers::pi / 2;
    // 0 at the first sample frame and 1 at the last; a block of one frame has no span to divide by
    // and stays at the start.
    const auto along = [used](size_t j) { return used < 2 ? 0.0 : double(j) / double(used - 1); };
    const size_t total = size_t(sources_.totalChannels());
    int32_t* current = sources_.frames();
    MergedAudio* incoming = window.incoming;
    if (incoming != nullptr) incoming->drainTo(used, stop);

    if (window.intoBlack) {
        for (size_t j = 0; j < used; ++j) {
            const double factor = std::cos(t0) + (std::cos(t1) - std::cos(t0)) * along(j);
            for (size_t k = 0; k < total; ++k) current[j * total + k] = saturate(current[j * total + k] * factor);
        }
    } else if (window.mix && incoming != nullptr && size_t(incoming->totalChannels()) == total) {
        const size_t mixed = std::min(incoming->heldFrames(), used);
        const int32_t* next = incoming->frames();
        for (size_t j = 0; j < mixed; ++j) {
            const double out = std::cos(t0) + (std::cos(t1) - std::cos(t0)) * along(j);
            const double in = std::sin(t0) + (std::sin(t1) - std::sin(t0)) * along(j);
            for (size_t k = 0; k < total; ++k) {
                const size_t at = j * total + k;
                // Halfway through, both factors are about 0.71, so two loud samples can add up
                // beyond the int32 range.
                current[at] = saturate(double(current[at]) * out + double(next[at]) * in);
            }
        }
    }
    if (incoming != nullptr) incoming->consume(used);
    if (window.samplesDone != nullptr) *window.samplesDone += int64_t(used);
}

float ProgrammeAudio::gainAt(size_t i, size_t n) const {
    if (std::abs(targetGain_ - appliedGain_) <= kRampThreshold) return targetGain_;
    // Counting from i + 1 makes the last frame land on the target: from 0 to 1 over four frames
    // the gains are 0.25, 0.5, 0.75 and 1.
    return appliedGain_ + (targetGain_ - appliedGain_) * float(i + 1) / float(n);
}

void ProgrammeAudio::route(size_t used, int32_t total, bool identity) {
    const int32_t* merged = sources_.frames();
    if (identity) {
        for (size_t i = 0; i < used; ++i)
            std::copy_n(merged + i * size_t(total), total, programme_.data() + i * kProgrammeChannels);
        return;
    }
    // Read once: a change while the block is built applies from the next block.
    std::array<int32_t, kProgrammeChannels> map{};
    for (size_t channel = 0; channel < map.size(); ++channel) {
        const int32_t source = routing_[channel];
        // A route to a channel the sources do not have becomes silence instead of reading into the
        // next frame's samples.
        map[channel] = source < total ? source : -1;
    }
    for (size_t i = 0; i < used; ++i) {
        int32_t* out = programme_.data() + i * kProgrammeChannels;
        const int32_t* in = merged + i * size_t(total);
        for (size_t channel = 0; channel < map.size(); ++channel)
            out[channel] = map[channel] >= 0 ? in[map[channel]] : 0;
    }
}

// Taps source channels directly, past the routing map, and looks mutes up by source channel
// number.
void ProgrammeAudio::fillMonitor(const MonitorTap& monitor, size_t n, size_t used, int32_t total) {
    const size_t lanes = size_t(std::clamp(monitor.lanes, 1, kProgrammeChannels));
    // Sized and silent even when the monitor is off.
    monitorBlock_.assign(lanes * n, 0);
    if (!monitor.enabled) return;
    const int32_t* merged = sources_.frames();
    for (size_t i = 0; i < used; ++i) {
        // Ramped over n, not used, so that the monitor follows the same gain as the programme.
        const float gain = gainAt(i, n);
        for (size_t lane = 0; lane < lanes; ++lane) {
            const int32_t source = monitor.map[lane];
            if (source < 0 || source >= total || channelMuted(source)) continue;
            const int32_t sample = merged[i * size_t(total) + size_t(source)];
            monitorBlock_[i * lanes + lane] = gainIsUnity_ ? sample : saturate(double(sample) * gain);
        }
    }
}

void ProgrammeAudio::gainMuteAndMeter(size_t n, int32_t channels) {
    // Whole frames of 16 at a time, so that the loops vectorise; channels past `channels`
    // hold zeros and stay so.
    if (!gainIsUnity_) {
        // At a gain of 1 or less no product leaves the int32 range: only rounding is needed.
        const bool mayOverflow = std::max(appliedGain_, targetGain_) > 1.0F;
        for (size_t i = 0; i < n; ++i) {
            const double gain = gainAt(i, n);
            int32_t* frame = programme_.data() + i * kProgrammeChannels;
            if (mayOverflow) {
                for (int32_t channel = 0; channel < kProgrammeChannels; ++channel)
                    frame[channel] = saturate(frame[channel] * gain);
            } else {
                for (int32_t channel = 0; channel < kProgrammeChannels; ++channel)
                    frame[channel] = roundToInt32(frame[channel] * gain);
            }
        }
    }
    // Muting follows the gain and precedes the peaks, so the meters show what the block really
    // carries.
    for (int32_t channel = 0; channel < channels; ++channel) {
        if (!muted_[size_t(channel)]) continue;
        for (size_t i = 0; i < n; ++i) programme_[i * kProgrammeChannels + size_t(channel)] = 0;
    }
    std::array<int64_t, kProgrammeChannels> peaks{};
    for (size_t i = 0; i < n; ++i) {
        const int32_t* frame = programme_.data() + i * kProgrammeChannels;
        for (int32_t channel = 0; channel < kProgrammeChannels; ++channel) {
            // Widened first, because the magnitude of -2147483648 does not fit in an int32.
            const int64_t magnitude = std::abs(int64_t(frame[channel]));
            peaks[size_t(channel)] = magnitude > peaks[size_t(channel)] ? magnitude : peaks[size_t(channel)];
        }
    }
    for (size_t channel = 0; channel < levels_.size(); ++channel) {
        const float peak = int32_t(channel) < channels ? float(double(peaks[channel]) / kPeakFullScale) : 0.0F;
        const float previous = muted_[channel] ? 0.0F : levels_[channel].load();
        // Rises at once and falls gradually: silence after 0.8 reads 0.68. A muted channel has
        // peak 0 and previous 0, so it stays at 0.
        levels_[channel] = peak > previous ? peak : previous * kMeterDecay;
    }
}

}  // namespace orvelo::engine
