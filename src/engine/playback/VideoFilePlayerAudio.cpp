// The programme audio: its settings as the application sets them, its meters, and the
// readers of the clip's sound, attached wherever the decoder (re)starts reading pictures.

#include <algorithm>

#include "engine/media/ClipAudioReader.h"
#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

void VideoFilePlayer::setAudioRouting(const int32_t* map, bool deviceEnabled) {
    impl_->programmeAudio().setRouting(map, deviceEnabled);
}

void VideoFilePlayer::setAudioChannelMuted(int32_t channel, bool muted) {
    impl_->programmeAudio().setChannelMuted(channel, muted);
}

bool VideoFilePlayer::isAudioChannelMuted(int32_t channel) const {
    return impl_->programmeAudio().channelMuted(channel);
}

// The gain is kept by the transport, not by the programme audio; buildSlot reads it from there for
// each slot, so a change reaches slots built after it.
void VideoFilePlayer::setClipGainDB(double db) { impl_->transport().setClipGainDb(db); }

void VideoFilePlayer::getAudioLevels(float* levels) const { impl_->programmeAudio().levels(levels); }

// Picks the sound source for a start at `seconds`: a linked audio file takes the place of the
// clip's own tracks, even when it can't be opened. Every early return leaves the clip to play
// without a newly attached reader, and nothing is reported to the caller.
void VideoFilePlayer::Impl::attachAudioAt(double seconds) {
    // Comes before any of the returns below, so the former output is released even when no new
    // sound follows.
    programmeAudio_.releaseAudioOutput();
    const std::string& linked = media_.linkedAudioPath();
    if (!linked.empty()) {
        // A stop gives up the sound's open and reads as it does the pictures'.
        const PreRolledAudio audio = openLinkedAudio(linked, seconds, media_.readsGiveUpFlag());
        const std::shared_ptr<ClipAudioReader>& reader = audio.reader;
        if (!reader) {
            log::warning("EXT-AUDIO", log::format("attach failed for '%s' \u2014 silent playback", linked.c_str()));
            return;
        }
        programmeAudio_.sources().attach(reader->makeSlots(reader), reader);
        log::line("EXT-AUDIO",
                  log::format("attached '%s' at %.3fs (%d ch @ 48kHz s32)", linked.c_str(), seconds, audio.channels));
        return;
    }
    if (!media_.hasAsset()) return;
    const std::vector<const AVStream*>& tracks = media_.audioTracks();
    const int32_t config = media_.audioReaderConfig();
    if (tracks.empty()) {
        log::line("AUDIO", "attachAudioOutput: clip has no audio track \u2014 silent playback");
        return;
    }
    if (config < 0) {
        log::line("AUDIO", "attachAudioOutput: no working audio config for this clip \u2014 silent playback");
        return;
    }
    // Filled in by planAudioTracks; a plan without channels ends here without a log line.
    int32_t total = 0;
    const std::vector<AudioTrackPlan> plans = planAudioTracks(tracks, config, total);
    if (plans.empty() || total < 1) return;
    std::string error;
    // Stays 0 unless the open sets it, which is still a valid index because an empty plan list has
    // already returned.
    size_t failed = 0;
    const std::shared_ptr<ClipAudioReader> reader =
        ClipAudioReader::open(media_.videoPath(), plans, seconds, error, &failed, media_.readsGiveUpFlag());
    if (!reader) {
        // The index counts from 0 and the message from 1: with three plans, a `failed` of 1 is
        // logged as "track 2 of 3".
        const AudioTrackPlan& refused = plans[failed];
        log::warning("AUDIO", log::format("buildAudioSlots: reader rejected %d-ch %s output (cfg=%d, track %d of %d) "
                                          "\u2014 silent playback",
                                          refused.channels, refused.passThrough ? "pass-through" : "decoded", config,
                                          int(failed) + 1, int(plans.size())));
        log::warning("AUDIO", "buildAudioSlots: " + error);
        return;
    }
    // Three plans with one passed through are logged as "3 slot(s), 1 pass-through / 2 decoded".
    if (tracks.size() > 1) {
        const auto passThrough = std::count_if(plans.begin(), plans.end(), [](const auto& p) { return p.passThrough; });
        log::line("AUDIO", log::format("buildAudioSlots: %d slot(s), %d pass-through / %d decoded", int(plans.size()),
                                       int(passThrough), int(plans.size() - size_t(passThrough))));
    }
    programmeAudio_.sources().attach(reader->makeSlots(reader), reader);
    log::line("AUDIO", log::format("attachAudioOutput: SUCCESS \u2014 cfg=%d %d slot(s), %d ch @ 48kHz s32", config,
                                   int(plans.size()), total));
}

// Moves the attached sound to `seconds` without opening it again where that works; otherwise it
// falls back to a full attachAudioAt.
void VideoFilePlayer::Impl::rewindAudioTo(double seconds) {
    MergedAudio& sound = programmeAudio_.sources();
    if (sound.restartAt(seconds)) {
        // As with a new reader: the meters and the gain start again from here.
        programmeAudio_.restartSound();
        return;
    }
    // Warns only when the sound counts as restartable and the seek still failed; for any other
    // sound, opening it again is the ordinary way.
    if (sound.restartable())
        log::warning("AUDIO", log::format("the clip's sound could not seek back to %.3fs; opening it again", seconds));
    attachAudioAt(seconds);
}

// Makes one decoded frame ready for the output: collects the audio settings in force now, fits the
// picture if the device needs it, and hands both to the slot builder.
void VideoFilePlayer::Impl::buildSlot(DecodedFrame& slot, const RetainedPixelBuffer& picture, int64_t frame,
                                      const VideoFileInfo& clip) {
    // The stop flag goes in by address, so a stop requested while the slot is being built can
    // still be seen.
    const SlotAudio audio{.programme = &programmeAudio_,
                          .clipGain = transport_.clipGain(),
                          .fadeLevel = transitions_.fadeLevel(),
                          .window = window_.takeAudioStep(),
                          .stop = &run_.decoderStopFlag()};
    const SinkSlot::RunPacing& pacing = sink_.pacing();
    // A device kept at the output format gets its pictures fitted here, off the emit thread.
    const RetainedPixelBuffer fitted =
        pacing.fixedOutput && pacing.device != nullptr ? convertForOutputProducer(picture) : RetainedPixelBuffer();
    // An empty `fitted` means no fitting was wanted or it gave no picture; the decoded picture is
    // used as it is. The slot also gets the run generation current at this moment.
    slotBuilder_.build(slot, fitted ? fitted : picture, frame, seeks_.runGeneration(), clip, pacing.device, audio);
}

}  // namespace orvelo::engine
