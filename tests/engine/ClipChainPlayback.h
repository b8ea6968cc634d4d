#pragma once

// A player that plays a chain of clips into a paced preview recording every frame, with
// the clip-ended report taken on the test's thread as the application takes it on its
// main thread (a switch must not run inside the callback on the engine's thread).

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "PlaybackTestSupport.h"
#include "engine/playback/VideoFilePlayer.h"

namespace orvelo::engine::test {

class ClipChainPlayback {
public:
    // Output paced at `fps`; `keepPictures` keeps every written picture in the log.
    explicit ClipChainPlayback(double fps, bool keepPictures = false);
    ~ClipChainPlayback();
    ClipChainPlayback(const ClipChainPlayback&) = delete;
    ClipChainPlayback& operator=(const ClipChainPlayback&) = delete;

    // Waits for the current clip's end report and answers whether it came.
    bool waitForEnd(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // The band numbers of the written frames, in order (-1 for a picture without one).
    std::vector<int64_t> numbers();

    std::shared_ptr<RecordingSinkLog> frames = std::make_shared<RecordingSinkLog>();
    VideoFilePlayer player;

private:
    int endsSeen_ = 0;
};

// from, from + 1, …, to − 1.
std::vector<int64_t> frameRange(int64_t from, int64_t to);
void append(std::vector<int64_t>& to, const std::vector<int64_t>& more);

}  // namespace orvelo::engine::test
