#include "engine/playback/ReversePlayback.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include "engine/media/ClipInformation.h"
#include "engine/output/IDeviceSink.h"
#include "engine/output/preview/PreviewFeed.h"
#include "engine/playback/BufferMonitor.h"
#include "engine/playback/ClipMedia.h"
#include "engine/playback/PlayerFrameWriter.h"
#include "engine/playback/ReverseDecodeAhead.h"
#include "engine/playback/ReverseOutputPacing.h"
#include "engine/playback/SinkSlot.h"
#include "engine/playback/TransportState.h"

namespace orvelo::engine {

namespace {

// How often a wait for the next batch looks at the device's queue, per frame period.
constexpr int kWaitChecksPerFrame = 4;
// More writes than a run's first picture ever takes: its readout is lifted by hand.
constexpr int kReadoutHeldUntilLifted = std::numeric_limits<int>::max();

}  // namespace

void decodeReverseBatchForward(const ReverseSource& source, int64_t start, int64_t end, int step,
                               const std::atomic<bool>& keepGoing, ReverseBatch& out) {
    ReverseBatchReader(source, keepGoing).decode(start, end, step, out);
}

ReversePlayback::ReversePlayback(const ReverseParts& parts) : parts_(parts) {}

ReversePlayback::~ReversePlayback() { stop(); }

bool ReversePlayback::start(int step) {
    std::lock_guard lock(threadMutex_);
    // A new speed on the shuttle: restarting would flush the device's queue and hold the
    // picture while the first batch at the new step decodes.
    if (step > 0 && askStep(step)) return true;
    reversing_ = false;
    joinLocked();
    ClipMedia& media = parts_.media;
    if (step <= 0 || !media.loaded() || !media.hasVideo()) return false;
    const VideoFileInfo clip = parts_.clipInfo.snapshot();
    ReverseSource source{.path = media.videoPath(),
                         .videoTrackIndex = media.videoTrackIndex(),
                         .pixelFormat = media.decodeFormat(),
                         .frameRate = clip.frameRate,
                         .durationSeconds = clip.duration,
                         .width = clip.width,
                         .height = clip.height};
    // The drops shown count from this run's first write on, as a play's do: slots the device
    // repeated while the clip stood parked, or while its fresh timeline took the first
    // picture, are none of the run's.
    parts_.sink.resetDropBaseline();
    parts_.sink.suppressDropReporting(1);
    reversing_ = true;
    {
        std::lock_guard stepLock(stepMutex_);
        askedStep_ = 0;
        takesSteps_ = true;
    }
    thread_ = std::thread([this, source = std::move(source), step] { reverseLoop(source, step); });
    return true;
}

void ReversePlayback::stop() {
    std::lock_guard lock(threadMutex_);
    reversing_ = false;
    joinLocked();
}

void ReversePlayback::joinLocked() {
    if (thread_.joinable()) thread_.join();
}

bool ReversePlayback::askStep(int step) {
    std::lock_guard lock(stepMutex_);
    if (!takesSteps_ || !reversing_) return false;
    askedStep_ = step;
    return true;
}

void ReversePlayback::reverseLoop(const ReverseSource& source, int step) {
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / reverseClipRate(source.frameRate)));
    // Every sink swap stops reverse play first, so the device outlives the run.
    std::optional<ReverseOutputPacing> pacing;
    if (IDeviceSink* device = parts_.sink.frameQueueDevice()) {
        const double outputRate = parts_.sink.ask(0.0, [](IDeviceSink& d) { return d.currentSpec().fps; });
        pacing.emplace(*device, outputRate, source.frameRate);
    }
    {
        int64_t shownFrame = parts_.transport.frame();
        ReverseDecodeAhead ahead(source, shownFrame, step, reversing_);
        const auto takeAskedStep = [&] {
            const int asked = askedStep_.exchange(0);
            if (asked <= 0 || asked == step) return false;
            step = asked;
            return true;
        };
        bool firstPicture = true;
        RetainedPixelBuffer lastShown;
        while (reversing_) {
            if (takeAskedStep()) ahead.changeStep(shownFrame, step, {});
            std::optional<ReverseBatch> batch = ahead.next(period / kWaitChecksPerFrame);
            if (!batch && pacing && pacing->knowsQueue() && lastShown) {
                // Until the batch is decoded the device goes on showing the last picture from
                // its queue, instead of running dry and counting every slot as dropped; after
                // a change of step, the next picture at the step before if there is one.
                pacing->awaitSlot();
                batch = ahead.next(std::chrono::steady_clock::duration::zero());
                if (!batch) batch = ahead.bridge();
                if (!batch) parts_.writer.emitFrame(lastShown, false, 0);
            }
            if (!batch) continue;
            if (batch->empty()) {
                // The clip's start at this step; a step asked for meanwhile may still find
                // frames before the last one shown.
                std::lock_guard stepLock(stepMutex_);
                if (takeAskedStep()) {
                    ahead.changeStep(shownFrame, step, {});
                    continue;
                }
                takesSteps_ = false;
                break;
            }
            for (auto entry = batch->rbegin(); entry != batch->rend() && reversing_; ++entry) {
                if (takeAskedStep()) {
                    // The pictures not shown yet go back to be kept on the new step's grid.
                    ahead.changeStep(
                        shownFrame, step,
                        ReverseBatch(std::make_move_iterator(batch->begin()), std::make_move_iterator(entry.base())));
                    break;
                }
                show(*entry, firstPicture, pacing ? &*pacing : nullptr, period);
                shownFrame = entry->frame;
                lastShown = entry->picture;
            }
        }
    }
    {
        std::lock_guard stepLock(stepMutex_);
        takesSteps_ = false;
    }
    // Resuming a paused run re-seeks its decoder to the frame left on the output.
    parts_.transport.noteOutputFlushedOnPause();
    // The device shows the last picture again at every slot from here on; what it counted
    // meanwhile is no loss of the play that follows, but what the run dropped is.
    parts_.bufferMonitor.countDrops(parts_.sink.takeDropsAndResetBaseline());
    reversing_ = false;
}

void ReversePlayback::show(const ReverseFrame& entry, bool& firstPicture, ReverseOutputPacing* pacing,
                           std::chrono::steady_clock::duration period) {
    const auto noted = std::chrono::steady_clock::now();
    const bool bySlots = pacing != nullptr && pacing->knowsQueue();
    const int slots = bySlots ? pacing->slotsForNextPicture() : 1;
    // A picture a slower output passes over is not shown, but for the run's first.
    if (slots < 1 && !firstPicture) return;
    const bool startsRun = firstPicture;
    parts_.transport.setFrame(entry.frame);
    // Queued for the preview like a played frame, so that its pacer shows every picture.
    parts_.preview.publish({}, entry.picture, true);
    // The drops shown count once the run's first picture is queued for all its slots: until
    // then the device repeats the held picture, or the first one while its other copies
    // follow onto the flushed queue, and neither is a picture the run failed to deliver. The
    // readout is held at none meanwhile, so that it never shows them between a copy's write
    // and the baseline taken after the last.
    const bool holdsReadout = startsRun && pacing != nullptr;
    if (holdsReadout) parts_.sink.suppressDropReporting(kReadoutHeldUntilLifted);
    for (int slot = 0; slot < std::max(slots, 1) && reversing_; ++slot) {
        if (firstPicture) {
            // A fresh queue: what the device held before reverse play is not shown after it.
            if (pacing != nullptr) parts_.sink.flushPendingFrames();
            parts_.writer.emitFrame(entry.picture, true, 0);
            firstPicture = false;
            continue;
        }
        if (bySlots) pacing->awaitSlot();
        parts_.writer.emitFrame(entry.picture, false, 0);
    }
    if (holdsReadout) {
        parts_.sink.resetDropBaseline();
        parts_.sink.suppressDropReporting(0);
    }
    if (!bySlots) std::this_thread::sleep_until(noted + period);
}

}  // namespace orvelo::engine
