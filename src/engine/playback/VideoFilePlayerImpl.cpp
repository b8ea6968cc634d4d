/*
 * Carries out work that spans several of the player's parts: building and tearing them down,
 * configuring the sink for the loaded clip, showing a parked first frame and writing pictures out.
 * A parked frame takes a landing ticket and runs on the first-frame worker, where it may wait for
 * its agreed slot; joining that work cuts the wait short, which teardown relies on. Pictures leave
 * through the sink slot by two ways, one with sound and one for single pictures, which are faded
 * here first.
 */
#include "engine/playback/VideoFilePlayerImpl.h"

#include <algorithm>

#include "engine/media/MediaProbe.h"
#include "engine/output/DeviceSinkFactory.h"
#include "log/Log.h"

namespace orvelo::engine {

VideoFilePlayer::Impl::Impl() : media_(clipInfo_), sink_(nullptr, v210Converter_), deviceSinkMaker_(createDeviceSink) {
    // Last, once every default is in place.
    sink_.installPreview();
}

VideoFilePlayer::Impl::~Impl() { cleanup(); }

void VideoFilePlayer::Impl::cleanup() {
    lifetime_.beginCleanup();
    // A parked-frame show still running would write into the sink released below.
    joinFirstFrameWork();
    // Playback and idle threads stop before the media and the sink they use are released.
    stopPlaybackThread();
    idle_.stop();
    transport_.halt();
    displayLag_.clear();
    preview_.clear();
    cleanupNextVideo();
    media_.release();
    synth_.release();
    liveCache_.clear();
    sink_.release();
    v210Converter_.release();
    liveV210Converter_.release();
    fades_.release();
    transitions_.publishFadeLevel(1.0F);
    lifetime_.endCleanup();
}

bool VideoFilePlayer::Impl::configureSinkForCurrentClip() {
    // The idle thread must not feed the sink while its format changes; it stays stopped even if
    // the sink then refuses the clip.
    idle_.stop();
    const bool synthetic = synth_.isCurrent();
    if (sink_.configureForClip(clipInfo_.snapshot(), synthetic, media_.decodeFormat() == kPixelFormatBGRA)) return true;
    if (synthetic) {
        const VideoFormatSpec format = sink_.outputFormat();
        log::error("LOAD", log::format("synth: sink configure(%dx%d@%.3f) failed: %s", format.width, format.height,
                                       format.fps, sink_.lastError().c_str()));
    }
    return false;
}

void VideoFilePlayer::Impl::startFirstFrameWork(int64_t startFrame) {
    // Taken on the caller's thread and copied into the work, so the ticket belongs to this request
    // however late the worker starts.
    const ParkedLanding::Ticket landing = parkedLanding_.take();
    if (synth_.isCurrent())
        firstFrameWorker_.start([this, startFrame, landing] {
            cueSynthFirstFrame(startFrame, landing);
            return true;
        });
    else
        firstFrameWorker_.start([this, startFrame, landing] { return extractAndShowFirstFrame(startFrame, landing); });
}

bool VideoFilePlayer::Impl::joinFirstFrameWork() {
    // Must precede the join, which would otherwise sit out the picture's whole wait for its
    // landing.
    parkedLanding_.landNow();
    return firstFrameWorker_.join();
}

void VideoFilePlayer::Impl::awaitLanding(const ParkedLanding::Ticket& landing) {
    const double rate = sink_.configuredRate();
    if (rate <= 0) return;
    // The second argument is one frame slot in nanoseconds: at 25 fps, 40,000,000. Without a
    // configured rate there is no slot to count in, so the picture does not wait.
    const int64_t lateNs = parkedLanding_.wait(landing, std::llround(double(kNsPerSecond) / rate));
    if (lateNs > 0)
        log::line("FIRST-FRAME", log::format("picture read %.0f ms after its agreed landing: shown at once, later "
                                             "than the paired output's",
                                             double(lateNs) / 1e6));
}

int VideoFilePlayer::Impl::queueCapacityFor(int depth) const {
    const int capacity = std::max(depth, DecodedFrameQueue::kMinimumCapacity);
    // The live cap is applied last and wins over the minimum: a depth of 30 gives 3 for a live
    // page.
    return currentClipIsLiveSource() ? std::min(capacity, kLiveSynthQueueCapacity) : capacity;
}

bool VideoFilePlayer::Impl::currentClipIsLiveSource() const {
    return synth_.isCurrent() && isLiveSynthKey(clipInfo_.path());
}

void VideoFilePlayer::Impl::emitFrameWithAudio(const RetainedPixelBuffer& picture, const uint8_t* audio,
                                               size_t audioBytes, bool afterSeek, const uint8_t* monitorAudio,
                                               size_t monitorBytes, int monitorLanes) {
    // Device audio switched off silences the output's sound alone, not the monitor.
    const bool silent = transport_.silencesAudio(afterSeek);
    sink_.writePlayedFrame(picture, audio, audioBytes, silent || !programmeAudio_.deviceAudioEnabled(),
                           media_.keyFillActive());
    if (!silent) monitorAudio_.push(reinterpret_cast<const int32_t*>(monitorAudio), monitorBytes, monitorLanes);
}

bool VideoFilePlayer::Impl::emitFrame(const RetainedPixelBuffer& picture, bool flushFirst, int64_t forSynthGeneration) {
    // No picture counts as success, while a synthetic picture whose generation is no longer wanted
    // answers false before anything is faded or shown.
    if (!picture) return true;
    if (!synth_.stillWanted(forSynthGeneration)) return false;
    const RetainedPixelBuffer faded = fadeSinglePicture(*picture);
    if (faded) preview_.show(faded);
    const SinkSlot::SingleWrite write{.flushFirst = flushFirst,
                                      .keyFillActive = media_.keyFillActive(),
                                      .clipAudioAttached = media_.audioAttached(),
                                      .frame = transport_.frame(),
                                      .held = !run_.emitActive() && !reverse_.running()};
    // An empty fade result means that no fade is due, so the untouched picture is written.
    return sink_.writeSingle(faded ? faded : picture, write, synth_, forSynthGeneration);
}

}  // namespace orvelo::engine
