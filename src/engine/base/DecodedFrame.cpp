/*
 * Resets a spent frame by assigning a fresh one, with the audio vectors moved aside first so that
 * their storage survives.
 */
#include "engine/base/DecodedFrame.h"

#include <utility>

namespace orvelo::engine {

void DecodedFrame::resetKeepingStorage() {
    std::vector<uint8_t> audioStorage = std::move(audio);
    std::vector<uint8_t> monitorStorage = std::move(monitorAudio);
    *this = DecodedFrame();
    audio = std::move(audioStorage);
    monitorAudio = std::move(monitorStorage);
    audio.clear();
    monitorAudio.clear();
}

}  // namespace orvelo::engine
