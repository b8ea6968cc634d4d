#include "engine/playback/WrittenFrames.h"

namespace orvelo::engine {

void WrittenFrames::keep(int64_t frame, const RetainedPixelBuffer& picture, const uint8_t* audio, size_t audioBytes) {
    Write& slot = slots_[next_];
    slot.frame = frame;
    slot.picture = picture;
    if (audio == nullptr) audioBytes = 0;
    slot.audio.assign(audio, audio + audioBytes);
    slot.clipBefore = false;
    next_ = (next_ + 1) % kKept;
    if (count_ < kKept) ++count_;
}

void WrittenFrames::markClipBefore() {
    for (size_t index = 0; index < count_; ++index) slots_[slotOf(index)].clipBefore = true;
}

void WrittenFrames::clear() {
    // The pictures go back to their pools; the audio storage stays for the next writes.
    for (Write& slot : slots_) slot.picture.reset();
    count_ = 0;
}

}  // namespace orvelo::engine
