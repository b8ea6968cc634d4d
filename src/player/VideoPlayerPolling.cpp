// VideoPlayer: the four polls (transport state, audio levels, device metrics, genlock).

#include <cmath>

#include "core/AppTime.h"
#include "log/Log.h"
#include "player/AudioMeterState.h"
#include "player/PlayerLogText.h"
#include "player/PollTimer.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"

namespace orvelo {
namespace {

using std::chrono::nanoseconds;
// Whole nanoseconds, rounded down: 1,000,000,000 / 60 gives 16,666,666, a hair faster than 60
// polls a second.
constexpr nanoseconds kStatePollPeriod{1'000'000'000 / 60};
constexpr nanoseconds kAudioLevelsPeriod{1'000'000'000 / 30};
constexpr nanoseconds kDeviceMetricsPeriod{200'000'000};
constexpr nanoseconds kGenlockPeriod{1'000'000'000};

// Jumps in the published position worth a trace.
constexpr double kTimeJumpTraceSeconds = 0.5;
constexpr std::int64_t kFrameJumpTrace = 15;
constexpr double kMajorTimeJumpSeconds = 2.0;
// Genlock rates closer than this are the same rate.
constexpr double kGenlockRateTolerance = 0.001;

// Copies the engine's text, so the result does not depend on the engine's buffer afterwards; a
// null pointer becomes an empty string.
QString engineText(const char* text) { return text != nullptr ? QString::fromUtf8(text) : QString(); }

void tracePositionJump(const PlaybackState& from, const PlaybackState& to) {
    const double timeDiff = to.currentTime - from.currentTime;
    const std::int64_t frameDiff = to.currentFrame - from.currentFrame;
    if (std::abs(timeDiff) <= kTimeJumpTraceSeconds && std::abs(frameDiff) <= kFrameJumpTrace) return;
    log::line("PLAYBACK-UPDATE", "Position jump:");
    log::line("PLAYBACK-UPDATE",
              log::format("Time: %.6fs -> %.6fs (diff: %.6fs)", from.currentTime, to.currentTime, timeDiff));
    log::line("PLAYBACK-UPDATE", log::format("Frame: %lld -> %lld (diff: %lld)", (long long)from.currentFrame,
                                             (long long)to.currentFrame, (long long)frameDiff));
    log::line("PLAYBACK-UPDATE",
              "Timecode: " + from.currentTimecode.toStdString() + " -> " + to.currentTimecode.toStdString());
    if (std::abs(timeDiff) > kMajorTimeJumpSeconds)
        log::line("PLAYBACK-UPDATE", log::format("WARNING: major time jump of %.3fs", timeDiff));
}

}  // namespace

// Takes the timer member by reference, so one routine serves all four polls. Any running timer is
// stopped first, so a restart never leaves two timers driving the same poll.
void VideoPlayer::startPoll(PollTimer*& timer, const char* name, nanoseconds period, void (VideoPlayer::*poll)()) {
    stopTimer(timer);
    timer = new PollTimer(
        period, [this, poll] { (this->*poll)(); }, this);
    timer->setObjectName(QString::fromLatin1(name));
    timer->start();
}

// The stopped timer lingers until the event loop deletes it. Its name is cleared because a
// restarted poll gives the same name to its successor, and a lookup by name must not find the old
// one.
void VideoPlayer::stopTimer(PollTimer*& timer) {
    if (timer == nullptr) return;
    timer->stop();
    // A tick may be what stopped it: the timer goes once that tick has returned.
    timer->setObjectName(QString());
    timer->deleteLater();
    // Nulled at once, although the object may still exist: a second stop then does nothing, and
    // startPoll can fill the slot again.
    timer = nullptr;
}

// A successful load starts this poll and unloadFile stops it; loading another clip simply replaces
// the timer.
void VideoPlayer::startUpdates() {
    startPoll(updateTimer_, "updateTimer", kStatePollPeriod, &VideoPlayer::updatePlaybackState);
}

void VideoPlayer::startAudioLevelsPolling() {
    startPoll(audioLevelsTimer_, "audioLevelsTimer", kAudioLevelsPeriod, &VideoPlayer::pollAudioLevels);
}

void VideoPlayer::startDeviceMetricsPolling() {
    startPoll(deviceMetricsTimer_, "deviceMetricsTimer", kDeviceMetricsPeriod, &VideoPlayer::pollDeviceMetrics);
}

void VideoPlayer::startGenlockPolling() {
    startPoll(genlockTimer_, "genlockTimer", kGenlockPeriod, &VideoPlayer::pollGenlock);
}

// Runs on the timer, and is also called directly when a seek lands or settles. Those callers clear
// isInternalSeeking_ first, as otherwise the check below would return before the new position is
// read.
void VideoPlayer::updatePlaybackState() {
    if (playerRef_ == nullptr) return;
    // Noted ahead of the seeking check, so that polls skipped during a seek are counted as well.
    if (pollDiag_) {
        const auto uptime = std::uint64_t(appClock().now().count());
        if (const auto line = pollDiag_->notePoll(uptime)) log::diagnostic(log::switchedOn, "POLLDIAG", *line);
    }
    if (isInternalSeeking_) {
        log::line("PLAYBACK-UPDATE", "Skipping update while seeking");
        return;
    }
    const PlaybackState state = playbackStateFrom(player_get_playback_state(playerRef_));
    // Must come before publish, which replaces the old state that the jump is measured from.
    tracePositionJump(playbackState_, state);
    publish(playbackState_, state, &VideoPlayer::playbackStateChanged);
}

void VideoPlayer::pollAudioLevels() {
    if (playerRef_ == nullptr) return;
    // Starts at zero, so a channel the engine does not fill in reads as silent.
    AudioMeterState::Levels levels{};
    player_get_audio_levels(playerRef_, levels.data());
    services_.audioMeters.setLevels(levels);
}

void VideoPlayer::pollDeviceMetrics() {
    if (playerRef_ == nullptr) return;
    double fps = 0;
    // Unlike the counters, this starts at 1.0, so without a ready device the published smoothness
    // is 1.0 and not 0.
    double smoothness = 1.0;
    std::uint64_t framesWritten = 0;
    std::uint32_t frameIndex = 0;
    std::int32_t bufferLevel = 0;
    std::int32_t bufferCapacity = 0;
    std::uint64_t dropped = 0;
    // When no device sink is ready nothing is written and the starting values stand.
    player_get_device_metrics(playerRef_, &fps, &smoothness, &framesWritten, &frameIndex, &bufferLevel, &bufferCapacity,
                              &dropped);
    std::int32_t ramLevel = 0;
    std::int32_t ramCapacity = 0;
    player_get_ram_buffer_status(playerRef_, &ramLevel, &ramCapacity);

    const bool ltcBNC = player_device_supports_analog_ltc_bnc(playerRef_);
    const bool xlrLTC = player_device_supports_xlr_ltc(playerRef_);
    const bool sdiAudio = player_device_supports_sdi_embedded_audio(playerRef_);
    // The answer depends on the key and fill setting as well as on the device. Asking at each poll
    // lets a changed setting show within about 200 ms.
    const bool keying = player_device_supports_keying(playerRef_, services_.settings.keyFillExternal.value());
    const QString deviceName = engineText(player_get_attached_device_name(playerRef_));

    // Gathered into one record and published together, so a listener gets a single signal and
    // never a mix of values from two polls.
    DeviceMetrics metrics;
    metrics.deviceFPS = fps;
    metrics.deviceSmoothness = smoothness;
    metrics.deviceFramesWritten = std::int64_t(framesWritten);
    metrics.deviceFrameIndex = int(frameIndex);
    metrics.deviceBufferLevel = bufferLevel;
    metrics.deviceBufferCapacity = bufferCapacity;
    metrics.framesDropped = std::int64_t(dropped);
    metrics.ramBufferLevel = ramLevel;
    metrics.ramBufferCapacity = ramCapacity;
    // On change only: the views that show these values redraw from the current ones, and
    // none counts the polls, so an unchanged value needs no signal.
    publish(deviceMetrics_, metrics, &VideoPlayer::deviceMetricsChanged);

    SettingsNavigation& navigation = services_.settingsNavigation;
    navigation.setDeviceSupportsLTCBNC(ltcBNC);
    navigation.setDeviceSupportsXLRLTC(xlrLTC);
    navigation.setDeviceSupportsSDIAudio(sdiAudio);
    navigation.setDeviceSupportsKeying(keying);
    navigation.setAttachedDeviceName(deviceName);
}

void VideoPlayer::pollGenlock() {
    // Presumed present unless a device that was ready says otherwise; without this start value,
    // having no device at all would be taken for losing one.
    bool present = true;
    if (isAJADeviceReady_ && playerRef_ != nullptr) present = player_is_aja_device_present_live(playerRef_);
    // Status and rate are read before a possible shutdown, so on the tick that finds the device
    // gone the values published below are still those from before it.
    const QString status = playerRef_ != nullptr ? engineText(player_get_genlock_status(playerRef_)) : QString();
    const double rate = playerRef_ != nullptr ? player_get_genlock_framerate(playerRef_) : 0.0;

    if (isAJADeviceReady_ && !present) {
        log::line("GENLOCK", "Device no longer present — disengaging to preview");
        shutdownAJADevice();
    }
    publish(genlockStatusText_, status, &VideoPlayer::genlockStatusTextChanged);
    // Compared with the last published rate, not the last one read, so slow drift still gets
    // through: from 25.0, a reading of 25.0006 is ignored, but 25.0012 is published.
    if (std::abs(rate - genlockFramerate_) > kGenlockRateTolerance) {
        genlockFramerate_ = rate;
        emit genlockFramerateChanged();
    }
}

}  // namespace orvelo
