/*
 * Sets up and tears down the player's shared state and provides the locked helpers for reaching
 * the sink and the clip information. A preview sink is current from the start; installSink()
 * exchanges it, and cleanup() takes it away after the threads and the media are gone. Methods
 * ending in "Locked" expect the caller to hold the mutex, while the others here take it
 * themselves.
 */
#include "engine/VideoFilePlayerImpl.h"

#include <utility>

#include "engine/PreviewSink.h"

namespace orvelo::engine {

VideoFilePlayer::Impl::Impl() : sink(std::make_unique<PreviewSink>()) {
    // Last, once every default is in place.
    sink->initialize();
}

VideoFilePlayer::Impl::~Impl() { cleanup(); }

// The order matters: work that can still write or decode ends first, then the held pictures go,
// then the media, and the sink last. A repeated run finds null pointers and skips them.
void VideoFilePlayer::Impl::cleanup() {
    cleanupInProgress = true;
    // A parked-frame show still running would write into the sink released below.
    joinFirstFrameWork();
    stopPlaybackThread();
    playing = false;
    paused = false;
    drainDisplayLag();
    {
        std::lock_guard lock(previewMutex);
        currentFramePicture.reset();
        clearPreviewFifoLocked();
    }
    cleanupAVFoundation();
    // Declared outside the block so that the sink is deleted on return, after the mutex is free;
    // only its shutdown() runs under the lock.
    std::unique_ptr<IVideoOutputSink> released;
    {
        std::lock_guard lock(sinkMutex);
        if (sink) sink->shutdown();
        released = std::move(sink);
    }
    cleanupInProgress = false;
}

void VideoFilePlayer::Impl::cleanupAVFoundation() {
    std::lock_guard lock(mediaMutex);
    // The reader is cancelled and deleted before the asset it reads from, and the track pointers
    // are cleared before the asset that owns them.
    if (reader) reader->cancel();
    reader.reset();
    carriedSample.reset();
    decodeFormat = kPixelFormatV210;
    audioReaderConfig = 0;
    audioTracks.clear();
    audioTrack = nullptr;
    videoTrack = nullptr;
    asset.reset();
    fileLoaded = false;
}

IDeviceSink* VideoFilePlayer::Impl::deviceSinkLocked() const {
    if (!sink || sink->kind() == kSinkKindPreview) return nullptr;
    // Every sink of another kind is a device sink; no run-time type query is needed.
    return static_cast<IDeviceSink*>(sink.get());
}

void VideoFilePlayer::Impl::installSink(std::unique_ptr<IVideoOutputSink> next) {
    {
        std::lock_guard lock(sinkMutex);
        std::swap(sink, next);
    }
    // After the swap this is the previous sink. Writes hold the sink mutex, so none can still be
    // inside it.
    if (next) next->shutdown();
}

void VideoFilePlayer::Impl::clearSinkHoldImage() {
    std::lock_guard lock(sinkMutex);
    if (IDeviceSink* device = deviceSinkLocked()) device->clearHoldImage();
}

void VideoFilePlayer::Impl::abortSinkWaits() {
    std::lock_guard lock(sinkMutex);
    if (sink) sink->abortWaits();
}

void VideoFilePlayer::Impl::clearPreviewFifoLocked() { previewFifo.clear(); }

void VideoFilePlayer::Impl::storeFileInfo(const VideoFileInfo& info, const std::string& path) {
    // Information and path change under one lock, but the two snapshots lock separately: a load
    // between them can pair one clip's information with the next clip's path.
    std::lock_guard lock(fileInfoMutex);
    fileInfo = info;
    currentFilePath = path;
}

VideoFileInfo VideoFilePlayer::Impl::fileInfoSnapshot() const {
    std::lock_guard lock(fileInfoMutex);
    return fileInfo;
}

std::string VideoFilePlayer::Impl::currentFilePathSnapshot() const {
    std::lock_guard lock(fileInfoMutex);
    return currentFilePath;
}

VideoFilePlayer::Impl::LivePushScope::LivePushScope(Impl& impl) : impl_(impl) {
    // Counted before the check, so destruction either sees this push or refuses it.
    impl_.livePushesInFlight.fetch_add(1);
    admitted_ = !impl_.destroying.load();
}

// Refused pushes were counted too, so the count drops whether or not the push was admitted.
VideoFilePlayer::Impl::LivePushScope::~LivePushScope() { impl_.livePushesInFlight.fetch_sub(1); }

}  // namespace orvelo::engine
