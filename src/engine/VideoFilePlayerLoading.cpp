// Clip loading: opening a movie as the current clip, choosing the pixel format the
// reader delivers, parking a chosen frame on the output, and the reader rebuilds that
// seeking and loops need.

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include "engine/MediaProbe.h"
#include "engine/PictureConverter.h"
#include "engine/VideoFilePlayer.h"
#include "engine/StartNudge.h"
#include "engine/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// The formats a reader may deliver, in the order they are tried; BGRA only for a clip
// that is keyed.
constexpr uint32_t kDecodeFormatsInOrder[] = {kPixelFormatBGRA, kPixelFormatV210, kPixelFormatL10r,
                                              kPixelFormatL64r, kPixelFormat2vuy};
constexpr int32_t kAudioReaderConfigs = 3;
constexpr int32_t kSilentAudioConfig = -1;
// Re-open offsets, in seconds, for a position the reader refuses to open at exactly.
constexpr double kSeekRecoveryOffsets[] = {0, -0.5, 0.5, -1, 1, -2, 2, 4, 8, 16, -4, -8};
constexpr int kDropReportingGraceFrames = 30;

std::string describeTrack(const AVStream* track) {
    return log::format("#%d %s %dx%d", track->index, avcodec_get_name(track->codecpar->codec_id), track->codecpar->width,
                      track->codecpar->height);
}

std::string lastComponent(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Whether a track decodes to 32-bit integer samples at 48 kHz with `channels` channels,
// the form the programme audio takes.
bool audioDecodesTo(const AVStream* track, int channels) {
    const AVCodec* codec = avcodec_find_decoder(track->codecpar->codec_id);
    if (!codec) return false;
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    bool works = decoder && avcodec_parameters_to_context(decoder, track->codecpar) >= 0 &&
                 avcodec_open2(decoder, codec, nullptr) >= 0;
    if (works) {
        AVChannelLayout output;
        av_channel_layout_default(&output, channels);
        SwrContext* resampler = nullptr;
        works = swr_alloc_set_opts2(&resampler, &output, AV_SAMPLE_FMT_S32, 48000, &decoder->ch_layout,
                                    decoder->sample_fmt, decoder->sample_rate, 0, nullptr) >= 0 &&
                swr_init(resampler) >= 0;
        swr_free(&resampler);
        av_channel_layout_uninit(&output);
    }
    avcodec_free_context(&decoder);
    return works;
}

}  // namespace

// --- The public operations -------------------------------------------------------

bool VideoFilePlayer::loadVideoFile(const std::string& path) {
    impl_->playbackRate = 1;
    std::string linkedAudio;
    double stillDuration = 0;
    impl_->takePendingLoadMedia(linkedAudio, stillDuration);
    return impl_->loadFile(path, linkedAudio, stillDuration);
}

bool VideoFilePlayer::loadMediaFile(const std::string& path, const std::string& linkedAudio, double stillDuration) {
    impl_->setPendingLoadMedia(linkedAudio, stillDuration);
    return loadVideoFile(path);
}

bool VideoFilePlayer::preloadAndShowFirstFrame(const std::string& path, int64_t startFrame) {
    log::line("FIRST-FRAME", log::format("Attempting to preload and show first frame (startFrame=%lld)",
                                        static_cast<long long>(startFrame)));
    if (!loadVideoFile(path)) {
        log::line("FIRST-FRAME", "ERROR: Failed to load video file");
        return false;
    }
    impl_->startFirstFrameWork(startFrame);
    return true;
}

bool VideoFilePlayer::preloadAndShowMedia(const std::string& path, const std::string& linkedAudio, double stillDuration,
                                          int64_t startFrame) {
    impl_->setPendingLoadMedia(linkedAudio, stillDuration);
    return preloadAndShowFirstFrame(path, startFrame);
}

bool VideoFilePlayer::unloadFile() { return impl_->unloadFileToIdle(); }

std::string VideoFilePlayer::getLastLoadError() const {
    std::lock_guard lock(impl_->loadErrorMutex);
    return impl_->loadError;
}

// --- Pending load ---------------------------------------------------------------

void VideoFilePlayer::Impl::setPendingLoadMedia(const std::string& linkedAudio, double stillDuration) {
    std::lock_guard lock(pendingLoadMutex);
    pendingLinkedAudioPath = linkedAudio;
    pendingStillDuration = stillDuration;
}

void VideoFilePlayer::Impl::takePendingLoadMedia(std::string& linkedAudio, double& stillDuration) {
    std::lock_guard lock(pendingLoadMutex);
    linkedAudio = std::move(pendingLinkedAudioPath);
    stillDuration = pendingStillDuration;
    pendingLinkedAudioPath.clear();
    pendingStillDuration = 0;
}

void VideoFilePlayer::Impl::setLoadError(const std::string& text) {
    std::lock_guard lock(loadErrorMutex);
    loadError = text;
}

std::string VideoFilePlayer::Impl::fourCCText(uint32_t code) {
    if (code == 0) return "0";
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) text.push_back(char(uint8_t(code >> shift)));
    return text;
}

// --- Loading --------------------------------------------------------------------

bool VideoFilePlayer::Impl::loadFile(const std::string& path, const std::string& linkedAudio, double /*stillDuration*/) {
    log::line("LOAD", log::format("VideoFilePlayer loadFile: %s (audio: %s)", path.c_str(),
                                 linkedAudio.empty() ? "-" : linkedAudio.c_str()));
    playing = false;
    paused = false;
    stopPlaybackThread();
    // A parked frame of the previous clip still being shown finishes first, so that it
    // can never show up over the clip loaded now.
    joinFirstFrameWork();
    {
        std::lock_guard lock(sinkMutex);
        if (IDeviceSink* device = deviceSinkLocked()) device->flushPendingFrames();
    }
    cleanupAVFoundation();

    if (isLiveSynthKey(path) || isAudioFilePath(path) || isStillImagePath(path)) {
        // Synthetic clips (and their still duration) are not playable yet.
        const std::string refusal = "\u201c" + lastComponent(path) +
                                    "\u201d is a still image, audio file or web page; this build plays movie files only.";
        log::line("LOAD", "ERROR: " + refusal);
        setLoadError(refusal);
        return false;
    }

    clearSinkHoldImage();
    linkedAudioPath = linkedAudio;
    readerStartSeconds = 0;
    currentFrame = 0;
    {
        std::lock_guard lock(previewMutex);
        currentFramePicture.reset();
        clearPreviewFifoLocked();
    }

    if (path.empty()) {
        log::line("LOAD", "ERROR: Failed to create AVAsset");
        setLoadError("No file was given to load.");
        return false;
    }
    log::line("LOAD", "Loading asset from URL: file://" + path);
    std::string error;
    // Bounded: dead media fails after 10 s instead of freezing the operator's window.
    auto opened = MediaSource::open(path, error);
    if (!opened) {
        log::line("LOAD", "Asset loading error: " + error);
        log::line("LOAD", "ERROR: Failed to load asset properties");
        setLoadError(error);
        return false;
    }
    log::line("LOAD", "AVAsset created successfully");
    log::line("LOAD", "Asset properties loaded successfully");

    const auto videoTracks = opened->videoTracks();
    if (videoTracks.empty()) {
        log::line("LOAD", "ERROR: No video tracks found");
        setLoadError("\u201c" + lastComponent(path) + "\u201d has no video track to play.");
        return false;
    }
    const auto allAudio = opened->audioTracks();
    {
        std::lock_guard lock(mediaMutex);
        asset = std::move(opened);
        videoTrack = videoTracks.front();
        audioTracks.assign(allAudio.begin(), allAudio.end());
        audioTrack = audioTracks.empty() ? nullptr : audioTracks.front();
    }
    log::line("LOAD", "Video track found: " + describeTrack(videoTrack));
    if (audioTrack)
        log::line("LOAD", log::format("Audio: %d track(s), first: %s", int(audioTracks.size()), describeTrack(audioTrack).c_str()));
    else
        log::line("LOAD", "No audio track found");

    extractFileInfo(path);
    detectDecodeFormats();
    configureSinkForCurrentClip();
    fileLoaded = true;
    setLoadError({});
    log::line("LOAD", "File loaded successfully");
    return true;
}

void VideoFilePlayer::Impl::extractFileInfo(const std::string& path) {
    VideoFileInfo info;
    std::vector<AVStream*> tracks;
    for (const AVStream* track : audioTracks) tracks.push_back(const_cast<AVStream*>(track));
    extractLoadedFileInfo(info, path, asset.get(), videoTrack, tracks);
    storeFileInfo(info, path);
}

void VideoFilePlayer::Impl::detectDecodeFormats() {
    decodeFormat = kPixelFormatV210;
    audioReaderConfig = 0;
    keyFillActive = false;
    if (!asset || !videoTrack) return;

    const bool hasAlpha = fileInfoSnapshot().hasAlpha;
    bool canKey = false;
    if (hasAlpha && keyEnabled) {
        std::lock_guard lock(sinkMutex);
        if (sink && sink->kind() == kSinkKindDeckLink) canKey = deviceSinkLocked()->supportsKeying(keyExternal);
    }
    if (hasAlpha && keyEnabled && !canKey)
        log::line("KEYFILL", "clip has alpha and keying is enabled, but the attached output can't key \u2014 playing opaque");

    int64_t result = -1;
    uint32_t working = 0;
    for (const uint32_t format : kDecodeFormatsInOrder) {
        if (format == kPixelFormatBGRA && !canKey) continue;
        result = tryReader(format, kSilentAudioConfig);
        log::line("PLAYBACK", log::format("detect video %s -> %ld", fourCCText(format).c_str(), long(result)));
        if (result == 0) {
            working = format;
            break;
        }
    }
    if (working == 0) {
        log::line("PLAYBACK", log::format("detect: NO working video format (lastErr=%ld)", long(result)));
        return;
    }
    decodeFormat = working;
    keyFillActive = working == kPixelFormatBGRA;
    if (keyFillActive)
        log::line("KEYFILL", log::format("keying ACTIVE for this clip \u2014 BGRA decode, DeckLink keyer %s",
                                        keyExternal ? "external" : "internal"));

    const std::string video = fourCCText(working);
    if (!audioTrack) {
        audioReaderConfig = kSilentAudioConfig;
        log::line("PLAYBACK", log::format("detect RESULT: video=%s (no audio track)", video.c_str()));
        return;
    }
    int32_t config = kSilentAudioConfig;
    for (int32_t candidate = 0; candidate < kAudioReaderConfigs; ++candidate) {
        const int64_t code = tryReader(working, candidate);
        log::line("PLAYBACK", log::format("detect audio cfg%d -> %ld", candidate, long(code)));
        if (code == 0) {
            config = candidate;
            break;
        }
    }
    audioReaderConfig = config;
    log::line("PLAYBACK", log::format("detect RESULT: video=%s audioCfg=%d%s", video.c_str(), config,
                                     config == kSilentAudioConfig ? "  (SILENT \u2014 no 32-bit-int audio config worked)" : ""));
}

int64_t VideoFilePlayer::Impl::tryReader(uint32_t pixelFormat, int32_t audioConfig) {
    if (!asset || !videoTrack) return -1;
    const AVCodecParameters& video = *videoTrack->codecpar;
    if (!openVideoDecoder(video)) return -2;
    // A layout not yet known is settled at the first decoded picture.
    if (video.format != AV_PIX_FMT_NONE && !PictureConverter::create(video.format, video.width, video.height, pixelFormat))
        return -3;
    if (audioConfig >= 0 && !audioTracks.empty()) {
        const bool single = audioTracks.size() == 1;
        int decodable = 0;
        for (const AVStream* track : audioTracks) {
            const int channels = single && audioConfig == 2 ? 2 : std::max(1, detectSourceChannelCount(track));
            if (audioDecodesTo(track, channels)) ++decodable;
        }
        if (decodable == 0) return -5;
    }
    return 0;
}

// --- The parked first frame -------------------------------------------------------

void VideoFilePlayer::Impl::startFirstFrameWork(int64_t startFrame) {
    joinFirstFrameWork();
    firstFrameWorker = std::thread([this, startFrame] { extractAndShowFirstFrame(startFrame); });
}

void VideoFilePlayer::Impl::joinFirstFrameWork() {
    if (firstFrameWorker.joinable()) firstFrameWorker.join();
}

bool VideoFilePlayer::Impl::extractAndShowFirstFrame(int64_t startFrame) {
    log::line("FIRST-FRAME", log::format("Preparing video for instant playback and showing frame %lld",
                                        static_cast<long long>(startFrame)));
    if (!fileLoaded || !asset || !videoTrack) {
        log::line("FIRST-FRAME", "ERROR: Video not loaded properly");
        return false;
    }
    log::line("FIRST-FRAME", "Setting up playback pipeline for instant play");
    if (playing) {
        // Both threads stop before the reader is replaced: the decoder may be reading it.
        log::line("FIRST-FRAME", "Stopping active playback to prevent reader conflicts");
        stopPlaybackThread();
    }
    std::lock_guard mediaLock(mediaMutex);
    if (!asset || !videoTrack) {
        log::line("FIRST-FRAME", "ERROR: Asset or video track became invalid during cleanup");
        return false;
    }
    if (reader) {
        log::line("FIRST-FRAME", log::format("Cleaning up existing asset reader (status: %ld)", long(reader->status())));
        reader->cancel();
        reader.reset();
    }
    carriedSample.reset();

    log::line("FIRST-FRAME", "Creating new asset reader for asset: " + asset->path());
    std::string error;
    reader = ClipReader::create(asset->path(), videoTrack->index, decodeFormat, error);
    if (!reader) {
        log::line("FIRST-FRAME", "ERROR: Failed to create main asset reader: " + error);
        setLoadError(error);
        return false;
    }
    log::line("FIRST-FRAME", "Asset reader created successfully: " + asset->path());

    const double fps = fileInfoSnapshot().frameRate;
    double startSeconds = 0;
    if (startFrame > 0 && fps > 0) {
        const double start = double(startFrame) / fps + startNudge(fps);
        // A start at or past the end opens without a range: the first frame shows.
        if (start < asset->durationSeconds()) {
            startSeconds = start;
            currentFrame = startFrame;
        }
    }
    log::line("FIRST-FRAME", log::format("Starting asset reader (status: %ld)", long(reader->status())));
    if (!reader->start(startSeconds)) {
        log::line("FIRST-FRAME", "ERROR: Failed to start main asset reader: " + describeAvError(reader->lastErrorCode()));
        reader.reset();
        return false;
    }
    log::line("FIRST-FRAME", "Main playback pipeline ready - extracting first frame");
    readerStartSeconds = startSeconds;

    auto sample = reader->readNext();
    if (!sample) {
        log::line("FIRST-FRAME", "ERROR: Failed to read first frame from pipeline");
        setLoadError("The first picture of \u201c" + lastComponent(asset->path()) + "\u201d could not be decoded; the file may be damaged.");
        return false;
    }
    log::line("FIRST-FRAME", "Successfully extracted first frame from ready pipeline");
    {
        std::lock_guard previewLock(previewMutex);
        currentFramePicture = sample->picture;
    }
    emitFrame(sample->picture, false, 0);
    log::line("FIRST-FRAME", "First frame emitted to sink (blackout=no)");
    resetSinkDropBaseline();
    suppressSinkDropReporting(kDropReportingGraceFrames);
    return true;
}

bool VideoFilePlayer::Impl::unloadFileToIdle() {
    playing = false;
    paused = false;
    stopPlaybackThread();
    joinFirstFrameWork();
    {
        std::lock_guard lock(previewMutex);
        currentFramePicture.reset();
        clearPreviewFifoLocked();
    }
    cleanupAVFoundation();
    // Back to the idle picture; the preview has none, so it reports false.
    std::lock_guard lock(sinkMutex);
    IDeviceSink* device = deviceSinkLocked();
    return device != nullptr && device->writeIdleFrame();
}

// --- Reader rebuilds ----------------------------------------------------------------

bool VideoFilePlayer::Impl::buildReaderAtTime(double seconds) {
    std::lock_guard lock(mediaMutex);
    if (reader) reader->cancel();
    reader.reset();
    if (!asset || !videoTrack) return false;
    std::string error;
    auto rebuilt = ClipReader::create(asset->path(), videoTrack->index, decodeFormat, error);
    if (!rebuilt) return false;
    readerStartSeconds = seconds;
    double startSeconds = 0;
    if (seconds > 0) {
        const double start = seconds + startNudge(fileInfoSnapshot().frameRate);
        if (start < asset->durationSeconds()) startSeconds = start;
    }
    if (!rebuilt->start(startSeconds)) return false;
    reader = std::move(rebuilt);
    return true;
}

bool VideoFilePlayer::Impl::recreateReaderAtFrame(int64_t frame, bool skipExactOpen) {
    const VideoFileInfo info = fileInfoSnapshot();
    const double fps = std::max(info.frameRate, 1.0);
    const double target = std::max(double(frame) / fps, 0.0);
    const double clipLength = info.totalFrames >= 1 ? double(info.totalFrames) / fps
                                                    : (asset ? asset->durationSeconds() : 0.0);
    carriedSample.reset();
    carriedFrame = frame;

    double lastOpenTime = -1;
    for (const double offset : kSeekRecoveryOffsets) {
        if (skipExactOpen && offset == 0) continue;
        int64_t landingFrame = frame;
        double openTime = 0;
        if (offset > 0) {
            if (clipLength - 0.25 <= target + offset) continue;
            landingFrame = frame + std::llround(fps * offset);
            openTime = double(landingFrame) / fps;
        } else {
            openTime = std::max(target + offset, 0.0);
        }
        if (std::abs(openTime - lastOpenTime) < 0.01) continue;
        lastOpenTime = openTime;

        if (!buildReaderAtTime(openTime)) {
            if (openTime <= 0) return false;
            continue;
        }
        if (offset == 0) return true;

        std::lock_guard lock(mediaMutex);
        if (offset > 0) {
            auto sample = reader->readNext();
            if (!sample) continue;
            carriedSample = std::move(sample);
            carriedFrame = landingFrame;
            log::line("DECODER", log::format("seek recovery: %.3fs refused mid-stream open; landed FORWARD at %.3fs (frame %lld, wanted %lld)",
                                            target, openTime, static_cast<long long>(landingFrame),
                                            static_cast<long long>(frame)));
            return true;
        }
        // Backward: walk forward to the wanted frame.
        while (auto sample = reader->readNext()) {
            if (sample->presentationSeconds >= target - 0.5 / fps) {
                carriedSample = std::move(sample);
                carriedFrame = frame;
                log::line("DECODER", log::format("seek recovery: %.3fs refused mid-stream open; re-opened %.1fs earlier and walked forward to frame %lld",
                                                target, -offset, static_cast<long long>(frame)));
                return true;
            }
        }
        if (openTime <= 0) return false;
    }
    return false;
}

}  // namespace orvelo::engine
