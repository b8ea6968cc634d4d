#pragma once

// An optional dump of every frame the decoder queues, for looking at transitions frame by
// frame: the folder named by the environment variable ZK_TRANSDIAG receives a small
// luma picture (.pgm) and the raw audio (.s32) of each frame. Off when the variable is
// unset or empty. Owned by the decoder thread.

#include <cstdint>
#include <string>

#include "engine/base/DecodedFrame.h"

namespace orvelo::engine {

class FrameDiagnosticDump {
public:
    // Where the transition window stands for the dumped frame; zeros outside a window.
    struct WindowPlace {
        bool inWindow = false;
        int64_t index = 0;
        int64_t frames = 0;
    };

    // The folder named by ZK_TRANSDIAG, read once per process.
    static const std::string& folderFromEnvironment();

    explicit FrameDiagnosticDump(std::string folder = folderFromEnvironment()) : folder_(std::move(folder)) {}

    bool enabled() const { return !folder_.empty(); }
    // Writes the slot's files, named by a running count, the frame's letter (W in a
    // window, S after a seek, L after a loop restart, N otherwise), its number and the
    // window place. Files that cannot be opened are skipped.
    void dump(const DecodedFrame& slot, int64_t frame, const WindowPlace& window);

private:
    std::string folder_;
    uint64_t count_ = 0;
};

}  // namespace orvelo::engine
