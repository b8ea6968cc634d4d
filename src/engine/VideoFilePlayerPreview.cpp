// The preview's side of playback: the queue of written pictures it draws from, and
// the display lag emptied between runs.

#include "engine/EngineClock.h"
#include "engine/VideoFilePlayer.h"
#include "engine/VideoFilePlayerImpl.h"

namespace orvelo::engine {

int VideoFilePlayer::drainPreviewFrames(PixelBuffer** out, int max, PixelBuffer** current, double* paceFps) {
    std::lock_guard lock(impl_->previewMutex);
    const int moved = impl_->previewFifo.drain(out, max, engineClockSeconds());
    if (current != nullptr) *current = RetainedPixelBuffer(impl_->currentFramePicture).detach();
    if (paceFps != nullptr) *paceFps = impl_->configuredOutputRate;
    return moved;
}

void VideoFilePlayer::Impl::pushPreviewFifoLocked(const RetainedPixelBuffer& picture) {
    previewFifo.push(picture, engineClockSeconds());
}

void VideoFilePlayer::Impl::drainDisplayLag() { displayLag.clear(); }

}  // namespace orvelo::engine
