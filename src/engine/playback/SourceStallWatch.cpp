#include "engine/playback/SourceStallWatch.h"

#include <chrono>

#include "engine/base/DecodedFrameQueue.h"
#include "engine/base/EngineClock.h"
#include "engine/media/ClipInformation.h"
#include "engine/media/MediaSource.h"
#include "engine/playback/PlaybackRun.h"
#include "engine/playback/TransportState.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// How often a dry queue looks at the source.
constexpr auto kDryLook = std::chrono::milliseconds(100);
// Work on one frame that has not ended this long while the output has nothing to show is
// waiting on a source that stopped answering: decoding a picture never takes that long.
constexpr int64_t kUnansweredWorkNs = kNsPerSecond;

}  // namespace

SourceStallWatch::SourceStallWatch(const PlaybackRun& run, TransportState& transport, const ClipInformation& clipInfo)
    : run_(run), transport_(transport), clipInfo_(clipInfo) {}

bool SourceStallWatch::pop(DecodedFrameQueue& queue, DecodedFrame& out) {
    while (true) {
        switch (queue.popBefore(out, std::chrono::steady_clock::now() + kDryLook)) {
        case DecodedFrameQueue::Pop::Taken: frameCame(out); return true;
        case DecodedFrameQueue::Pop::Closed: return false;
        case DecodedFrameQueue::Pop::Empty: lookAtTheSource(); break;
        }
    }
}

void SourceStallWatch::lookAtTheSource() {
    if (transport_.sourceNotResponding()) return;
    const int64_t workSince = run_.frameWorkSinceNs();
    if (workSince == 0) return;
    const int64_t waitedNs = engineClockNs() - workSince;
    if (waitedNs < kUnansweredWorkNs) return;
    transport_.setSourceNotResponding(true);
    const double deadlineSeconds = std::chrono::duration<double>(mediaReadTimeLimit()).count();
    log::warning("EMIT",
                 log::format("\u201c%s\u201d is not responding: a read has had no answer for %.1f s and the "
                             "output has no frame to show \u2014 it holds the last picture until the source "
                             "answers, or ends the clip once the read has waited %.0f s; check that its "
                             "drive or network share responds",
                             clipInfo_.snapshot().filename.c_str(), double(waitedNs) / kNsPerSecond, deadlineSeconds));
}

void SourceStallWatch::frameCame(const DecodedFrame& item) {
    // The clip's end lowers the flag with the run.
    if (!transport_.sourceNotResponding() || item.isEndMarker()) return;
    transport_.setSourceNotResponding(false);
    log::line("EMIT",
              log::format("\u201c%s\u201d answers again \u2014 playing on", clipInfo_.snapshot().filename.c_str()));
}

}  // namespace orvelo::engine
