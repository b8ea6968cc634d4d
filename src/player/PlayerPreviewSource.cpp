/*
 * One mutex covers the clearing of the pointer and the whole of a drain; after close() a drain
 * passes on null.
 */
#include "player/PlayerPreviewSource.h"

#include "player/EnginePreviewDrain.h"

namespace orvelo {

void PlayerPreviewSource::close() {
    std::lock_guard guard(lock_);
    player_ = nullptr;
}

PreviewDrain PlayerPreviewSource::drainPreviewFrames(std::vector<EnginePicture>& into) {
    std::lock_guard guard(lock_);
    return drainEnginePreviewFrames(player_, into);
}

}  // namespace orvelo
