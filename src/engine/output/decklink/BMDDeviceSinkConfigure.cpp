// The DeckLink sink's configuration: the display mode for a raster and rate, the SDI link
// and connector, the keyer, the audio output, the pool of six device frames; and stopping
// the device before it is configured again or given back.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/output/decklink/BMDDeviceSink.h"
#include "engine/output/decklink/BMDDeviceSinkImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

using devices::decklink::queryDeckLinkInterface;

namespace {

// The longest stopPlayback() waits for frames to come back, so a device that returns none can't
// hold up a reconfigure or shutdown for good.
constexpr auto kStopWait = std::chrono::milliseconds(500);

}  // namespace

bool BMDDeviceSink::supportsOutputFormat(const VideoFormatSpec& spec) const {
    const BMDDeviceSinkImpl& s = *impl_;
    if (!s.initialized || !s.output) return false;
    const uint32_t mode = modeFromSpec(spec.width, spec.height, spec.fps);
    if (mode == kModeUnknown) return false;
    // Only v210 is asked, also when keying: a device that plays the mode plays it in BGRA too.
    BMDDisplayModeSupport support = bmdDisplayModeNotSupported;
    // Both the call and its answer must be positive; a mode the device would only play with
    // conversion counts as unsupported.
    return s.output->DoesSupportVideoMode(mode, bmdFormat10BitYUV, bmdVideoOutputFlagDefault, &support, nullptr) ==
               S_OK &&
           support == bmdDisplayModeSupported;
}

// Brings the device from any state to the given format: stop, timing, link, video output, keyer,
// audio, frame pool, then counters, with `configured` set last so that other threads don't write
// to a half-built sink. A failure after the stop leaves the sink unconfigured with its outputs
// off, and the caller may try another format.
bool BMDDeviceSink::configure(const VideoFormatSpec& spec) {
    BMDDeviceSinkImpl& s = *impl_;
    if (!s.initialized || !s.output) return false;
    // Taken before anything can fail, so the fallback pacing follows the requested rate even when
    // the device refuses the format.
    if (spec.fps > 0) fallbackFps_ = spec.fps;
    // Keying needs the spec, the setting and the device to agree. With external keying chosen on a
    // device that only keys internally this is false, and the output carries plain v210.
    const bool keying =
        spec.keyFill && s.keyingEnabled && (s.keyingExternal ? s.supportsExternalKeying : s.supportsInternalKeying);
    // An unchanged format returns without touching the running output. The tolerance still tells
    // neighbouring rates apart: 29.97 and 30 differ by 0.03, 23.976 and 24 by 0.024.
    if (s.configured && s.width == spec.width && s.height == spec.height && std::fabs(s.fps - spec.fps) < 0.01 &&
        s.keyingActive == keying)
        return true;
    // Must come before the new time base is stored, because stopPlayback() passes the old
    // timeScale to the device.
    if (s.playbackRunning || s.outputsEnabled) s.stopPlayback();

    const uint32_t mode = modeFromSpec(spec.width, spec.height, spec.fps);
    if (mode == kModeUnknown) {
        s.lastError = log::format("Unsupported display mode %dx%d@%.3f", spec.width, spec.height, spec.fps);
        log::error("BMD-SINK", s.lastError);
        return false;
    }
    const BMDTimeBase timeBase = makeTimeBase(spec.fps);
    s.timeScale = timeBase.timeScale;
    s.frameDuration = timeBase.frameDuration;
    s.audioCadence = computeCadence(timeBase.timeScale, timeBase.frameDuration);

    // Done before the video output is enabled, so that it starts on the chosen link and connector.
    // Only 7680x4320 asks for quad link.
    s.applyLinkAndConnector(spec.width == 7680 && spec.height == 4320);

    // The RP188 flag lets the output carry the timecode attached to its frames.
    const HRESULT enabled = s.output->EnableVideoOutput(mode, bmdVideoOutputRP188);
    if (enabled != S_OK) {
        s.lastError = log::format(
            "This device can't output %dx%d @ %.2f fps \u2014 choose a different Format in "
            "Settings \u2192 Output (or the output is in use by another app)",
            spec.width, spec.height, spec.fps);
        log::error("BMD-SINK", log::format("EnableVideoOutput failed hr=0x%x mode=0x%x", unsigned(enabled), mode));
        return false;
    }
    s.applyKeyer(keying);

    const HRESULT audio = s.output->EnableAudioOutput(bmdAudioSampleRate48kHz, bmdAudioSampleType32bitInteger,
                                                      s.audioChannels, bmdAudioOutputStreamContinuous);
    // Not fatal: the pictures go out without sound.
    if (audio != S_OK)
        log::warning("BMD-SINK",
                     log::format("EnableAudioOutput failed hr=0x%x (continuing without audio)", unsigned(audio)));
    // Set even when audio failed, since video is on and stopPlayback() must turn it off. It also
    // has to precede createPool(), which clears it again on failure.
    s.outputsEnabled = true;

    if (!s.createPool(spec.width, spec.height, keying)) return false;

    const int32_t largestCadence = *std::max_element(s.audioCadence.begin(), s.audioCadence.end());
    // Sized for the longest frame of the cycle, so the idle writer can use a prefix for any entry.
    // A peak of 1602 sample frames at 4 bytes takes 6408 bytes per channel.
    s.silence.assign(size_t(largestCadence) * s.audioChannels * sizeof(int32_t), 0);
    s.output->SetScheduledFrameCompletionCallback(&s);
    // Picture and sound positions return to zero together, so both start the new timeline at the
    // same point.
    s.nextScheduleTime = 0;
    s.audioStreamTime = 0;
    s.width = spec.width;
    s.height = spec.height;
    s.fps = spec.fps;
    s.keyFill = spec.keyFill;
    s.dropBaseline = 0;
    s.lateOrDropped = 0;
    s.slotsSkipped = 0;
    s.framesWritten = 0;
    s.observedFPS = 0;
    s.measurementResetPending = true;
    {
        std::lock_guard lock(s.idleMutex);
        // The old idle bytes have the size of the previous raster.
        s.idleBufferDirty = true;
    }
    {
        // One step under the lock: a thread looking for a frame finds either an unconfigured sink
        // or the full set of free ones. The queue is cleared first because it holds exactly six
        // and the pool refills it completely.
        std::lock_guard lock(s.poolMutex);
        s.freeFrames.clear();
        for (auto& frame : s.framePool) s.freeFrames.pushBack(frame.get());
        s.playbackRunning = false;
        s.framesInFlight = 0;
        s.configured = true;
    }
    s.lastError.clear();
    const auto& c = s.audioCadence;
    log::line("BMD-SINK",
              log::format("Configured: %dx%d @ %.3f fps, timeBase=%lld/%lld, mode=0x%x, cadence=[%d,%d,%d,%d,%d]",
                          spec.width, spec.height, spec.fps, static_cast<long long>(s.frameDuration),
                          static_cast<long long>(s.timeScale), mode, c[0], c[1], c[2], c[3], c[4]));
    return true;
}

// Writes the link setting only for quad link or to undo it. After an 8K format, the next smaller
// one writes single-link once; later ones leave the setting alone. None of the failures here stop
// configure().
void BMDDeviceSinkImpl::applyLinkAndConnector(bool quadLink) {
    const bool writeLink = quadLink || quadLinkApplied;
    if (!writeLink && outputConnector == 0) return;
    const auto configuration =
        queryDeckLinkInterface<IDeckLinkConfiguration>(deckLink.get(), IID_IDeckLinkConfiguration);
    if (!configuration) return;
    if (writeLink) {
        const HRESULT result =
            configuration->SetInt(bmdDeckLinkConfigSDIOutputLinkConfiguration,
                                  quadLink ? bmdLinkConfigurationQuadLink : bmdLinkConfigurationSingleLink);
        log::line("BMD-SINK", log::format("SDI link config -> %s (hr=0x%x)",
                                          quadLink ? "quad-link (8K)" : "single-link", unsigned(result)));
        // Changed only on success, so a refused return to single-link is tried again at the next
        // full configure.
        if (result == S_OK) quadLinkApplied = quadLink;
    }
    if (outputConnector != 0) {
        const HRESULT result = configuration->SetInt(bmdDeckLinkConfigVideoOutputConnection, outputConnector);
        if (result == S_OK)
            log::line("BMD-SINK",
                      log::format("output connector -> 0x%llx", static_cast<unsigned long long>(outputConnector)));
        else
            log::line("BMD-SINK", log::format("output connector 0x%llx not applied (hr=0x%x)",
                                              static_cast<unsigned long long>(outputConnector), unsigned(result)));
    }
}

void BMDDeviceSinkImpl::applyKeyer(bool keying) {
    const auto keyer = queryDeckLinkInterface<IDeckLinkKeyer>(deckLink.get(), IID_IDeckLinkKeyer);
    if (keyer && !keying) {
        // Runs on non-keying configures too, so a keyer left on by an earlier format doesn't stay
        // active.
        keyer->Disable();
    } else if (keyer) {
        const HRESULT result = keyer->Enable(keyingExternal);
        // 255 is full strength: the key's own alpha alone decides how opaque the fill is.
        keyer->SetLevel(255);
        log::line("BMD-SINK", log::format("Keyer %s enable hr=0x%x (fill=first SDI out, key=paired SDI out)",
                                          keyingExternal ? "EXTERNAL" : "INTERNAL", unsigned(result)));
    } else if (keying) {
        log::warning("BMD-SINK", "Keying requested but IDeckLinkKeyer unavailable \u2014 continuing without");
    }
    // BGRA frames go out while keying, with or without a keyer.
    keyingActive = keying;
    // Keying changes the idle bytes from v210 to BGRA, so they have to be built again.
    std::lock_guard lock(idleMutex);
    idleBufferDirty = true;
}

// Builds the frames in a local array and moves them into the pool only when all six exist, so the
// pool never holds a partial set. Row size and pixel format both follow `keying` and must agree.
bool BMDDeviceSinkImpl::createPool(int32_t frameWidth, int32_t frameHeight, bool keying) {
    const int32_t rowBytes = BMDDeviceSink::rowBytesFor(frameWidth, keying);
    const BMDPixelFormat format = keying ? bmdFormat8BitBGRA : bmdFormat10BitYUV;
    std::array<devices::decklink::DeckLinkRef<IDeckLinkMutableVideoFrame>, kPoolFrames> made;
    for (int i = 0; i < kPoolFrames; ++i) {
        auto& frame = made[size_t(i)];
        const HRESULT result =
            output->CreateVideoFrame(frameWidth, frameHeight, rowBytes, format, bmdFrameFlagDefault, frame.put());
        if (result == S_OK && frame) continue;
        frame.reset();
        lastError = "CreateVideoFrame failed";
        log::error("BMD-SINK", log::format("%s (i=%d hr=0x%x)", lastError.c_str(), i, unsigned(result)));
        for (auto& madeFrame : made) madeFrame.reset();
        output->DisableVideoOutput();
        // Audio went on with video and goes off with it, so that the next configure
        // enables it afresh.
        output->DisableAudioOutput();
        outputsEnabled = false;
        return false;
    }
    // Under poolMutex: the completion callback looks its frames up in the pool.
    std::lock_guard lock(poolMutex);
    framePool = std::move(made);
    return true;
}

// The free queue holds bare pointers into the pool, so both are emptied under one lock. The
// references themselves are dropped when `released` goes out of scope, after the lock is gone, so
// no release runs under poolMutex.
void BMDDeviceSinkImpl::releasePool() {
    std::array<devices::decklink::DeckLinkRef<IDeckLinkMutableVideoFrame>, kPoolFrames> released;
    {
        std::lock_guard lock(poolMutex);
        freeFrames.clear();
        released = std::move(framePool);
    }
}

// Stops in dependency order: writers are turned away first, then the timeline ends and its frames
// come back, then the outputs go off, and the pool is released last. It also works when nothing
// was played or enabled.
void BMDDeviceSinkImpl::stopPlayback() {
    {
        // Cleared under the mutex so that a thread about to wait for a frame can't miss both the
        // change and the notification after it.
        std::lock_guard lock(poolMutex);
        configured = false;
    }
    poolCondition.notify_all();
    if (playbackRunning) {
        BMDTimeValue actualStop = 0;
        // A stop time of 0 ends playback at once instead of at a scheduled time.
        output->StopScheduledPlayback(0, &actualStop, timeScale);
        std::unique_lock lock(poolMutex);
        // All six free means the device owes none. On a timeout the stop goes on regardless.
        poolCondition.wait_for(lock, kStopWait, [&] { return freeFrames.size() >= kPoolFrames; });
        playbackRunning = false;
    }
    // Separate from playbackRunning, since a configured sink that never got a frame has its
    // outputs on but no timeline.
    if (outputsEnabled) {
        output->DisableVideoOutput();
        output->DisableAudioOutput();
        outputsEnabled = false;
    }
    releasePool();
}

}  // namespace orvelo::engine
