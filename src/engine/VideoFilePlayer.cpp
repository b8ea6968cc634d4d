/*
 * Creates and tears down the player's state and answers simple queries from it. Teardown has a
 * fixed order: destroying is raised, live pushes are waited for, and only then is Impl freed.
 */
#include "engine/VideoFilePlayer.h"

#include <chrono>
#include <thread>

#include "engine/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr auto kLivePushPoll = std::chrono::milliseconds(1);
// After this long a teardown that is still waiting says so; it keeps waiting, since a
// push still inside would otherwise touch freed state.
constexpr auto kLivePushPatience = std::chrono::seconds(2);

}  // namespace

VideoFilePlayer::VideoFilePlayer() : impl_(std::make_unique<Impl>()) {}

VideoFilePlayer::~VideoFilePlayer() {
    impl_->destroying = true;
    waitForLivePushes();
    // Freed by hand after the wait, so no push that was counted as in flight still uses it.
    impl_.reset();
}

// Polls the counter every millisecond and has no time limit, so a push that never ends holds the
// destructor for good. The log line appears once, after two seconds.
void VideoFilePlayer::waitForLivePushes() const {
    const auto start = std::chrono::steady_clock::now();
    bool reported = false;
    while (impl_->livePushesInFlight.load() > 0) {
        if (!reported && std::chrono::steady_clock::now() - start >= kLivePushPatience) {
            log::line("PLAYBACK", log::format("teardown still waiting for %d live frame push(es) to finish",
                                             impl_->livePushesInFlight.load()));
            reported = true;
        }
        std::this_thread::sleep_for(kLivePushPoll);
    }
}

void VideoFilePlayer::setVideoEndedCallback(Callback callback) {
    log::line("CALLBACK-SETUP", log::format("Setting video ended callback to: %p", reinterpret_cast<void*>(callback)));
    impl_->videoEndedCallback = callback;
}

void VideoFilePlayer::setGateReadyCallback(Callback callback) { impl_->gateReadyCallback = callback; }

// Only reads the loaded flag; nothing is brought up to date here.
bool VideoFilePlayer::syncCurrentFileInfo() const { return impl_->fileLoaded; }

VideoFileInfo VideoFilePlayer::getFileInfo() const { return impl_->fileInfoSnapshot(); }

std::string VideoFilePlayer::getCurrentFilePath() const { return impl_->currentFilePathSnapshot(); }

bool VideoFilePlayer::isPlaying() const { return impl_->playing; }

bool VideoFilePlayer::isPaused() const { return impl_->paused; }

int64_t VideoFilePlayer::getCurrentFrameNumber() const { return impl_->currentFrame; }

int VideoFilePlayer::playbackRate() const { return impl_->playbackRate; }

bool VideoFilePlayer::isLooping() const { return impl_->looping; }

RetainedPixelBuffer VideoFilePlayer::getCurrentFrameAsPixelBuffer() const {
    // The return value is copied before the lock is let go, so the caller has its own
    // RetainedPixelBuffer and needs no lock to use it.
    std::lock_guard lock(impl_->previewMutex);
    return impl_->currentFramePicture;
}

}  // namespace orvelo::engine
