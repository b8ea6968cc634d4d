#pragma once

// One run of the emit thread: takes decoded frames from the queue, decides for each
// whether to wait for the output's next frame slot, writes it, keeps the display lag
// from which the frame actually on the output is published, holds while paused and
// ends the run at the end of the clip.

#include <cstdint>
#include <vector>

#include "engine/base/DecodedFrame.h"
#include "engine/playback/SourceStallWatch.h"
#include "engine/playback/WrittenFrames.h"

namespace orvelo::engine {

class BlackCue;
class BufferMonitor;
class ClipInformation;
class ClipMedia;
class DecodedFrameQueue;
class DisplayLag;
class IDeviceSink;
class MonitorAudio;
class NextClipHandoff;
class PlaybackRun;
class PlayerFrameWriter;
class PreviewFeed;
class SeekHandoff;
class SinkSlot;
class StartGate;
class TransportState;

// The player's parts a run reads and moves, and the writer its frames go through.
struct EmitParts {
    TransportState& transport;
    PlaybackRun& run;
    DecodedFrameQueue& queue;
    SinkSlot& sink;
    DisplayLag& lag;
    ClipInformation& clipInfo;
    ClipMedia& media;
    PreviewFeed& preview;
    SeekHandoff& seeks;
    NextClipHandoff& nextClip;
    StartGate& startGate;
    MonitorAudio& monitorAudio;
    BufferMonitor& bufferMonitor;
    BlackCue& blackCue;
    PlayerFrameWriter& writer;
    WrittenFrames& written;
};

class EmitLoop {
public:
    explicit EmitLoop(const EmitParts& parts);
    void run();

private:
    // The pacing decision's outcome, named as the per-frame trace names it.
    enum class Pacing { Bound, Prefill, ExternalSkip, Emergency, Upsample, VSync };

    void startRun();
    // Before a run's first frame: a fresh device queue, and the frame queue filled for a
    // while, on every output.
    void prepareColdStart();
    void fillQueueBeforeStart();
    // False when the run ends (an end marker met while paused).
    bool pausedStep();
    // Once per pause: the device flushed and a requested black cued.
    void enterPause();
    // A loop restart's or a seek's landing frame shown while paused; false at an end marker.
    bool showWhilePaused(DecodedFrame& item);
    // `held`: the frame popped before the pause and kept for the resume; null when none.
    void resumeStep(const DecodedFrame* held);
    // The frame the run plays next without a seek, or -1 when none is queued.
    int64_t nextQueuedFrame(const DecodedFrame* held) const;
    void writePaceDiagnostics();
    void endOfClip(const DecodedFrame& marker);
    void framePath(DecodedFrame& item);
    // A frame from before the latest seek still plays: that seek lands at an armed
    // instant not yet near.
    bool playsOnBeforeLanding() const;
    // A seek's landing that reached its start instant late moves on to the frame the
    // instant's timeline has reached since.
    void catchUpLateLanding(DecodedFrame& item, int64_t instantNs);
    // Consumes the frames a fast-forward or decimated write skips; the audio written
    // is returned through `audio` and `audioBytes`.
    void consumeSkippedFrames(DecodedFrame& item, int framesPerWrite, const uint8_t*& audio, size_t& audioBytes);
    // True when the frame has already been written (upsampled repeats).
    bool pace(const DecodedFrame& item, const uint8_t* audio, size_t audioBytes, Pacing& decision);
    void writeRepeats(const DecodedFrame& item, const uint8_t* audio, size_t audioBytes);
    // The monitor's share of one repeat: the programme slice at `audioOffset` of `audioBytes`.
    void pushMonitorSlice(const DecodedFrame& item, size_t audioOffset, size_t audioBytes);
    void writeFrameTraceLine(Pacing decision, int framesConsumed, const DecodedFrame& item);

    // Trim OUT. A frame from the queue that lies past it (a loop restart never does).
    bool pastTrimOut(const DecodedFrame& item) const;
    // Under the played-range lock, just before `frame` is written: true when it lies past
    // trim OUT by now, its display-lag entry then withdrawn and nothing to be written.
    bool withdrawnPastTrimOut(int64_t frame);
    // Under the played-range lock, before a write: when OUT moved, the frames the device
    // holds past it are withdrawn first.
    void followTrimOutLocked();
    void keepDeviceInsidePlayedRangeLocked();
    // A frame just written to the device, with the programme audio it carried.
    void noteWritten(int64_t frame, const RetainedPixelBuffer& picture, const uint8_t* audio, size_t audioBytes);
    // The device dropped its queue: it holds none of the frames written before.
    void forgetWritten();
    // A write still in the device's queue that lies past trim OUT.
    bool writtenPastTrimOut(const WrittenFrames::Write& write) const;
    // Tells the transport which written frame the device shows next.
    void noteFrameShownNext();

    void appendToDisplayLag(int64_t frame, const RetainedPixelBuffer& picture);
    void publish(bool newFrame);
    void publishOldestAfterEnd();
    int measureLagDepth() const;
    void waitForFrameSlot();
    int prefillCreditFor(int cap) const;

    const EmitParts parts_;
    // The run's pacing device; null when the run paces by the fallback sink's slots.
    IDeviceSink* const device_;
    SourceStallWatch stallWatch_;
    double sourceRate_ = 0;
    double outputRate_ = 0;
    bool fixedOutput_ = false;
    bool upsample_ = false;
    int prefillCredit_ = 0;
    int deviceQueueRest_ = 0;
    bool paceDiagnostics_ = false;
    double lastPaceDiagnosticsSeconds_ = 0;
    int64_t holdFrame_ = -1;
    int holdCounter_ = 0;
    bool pausedEntered_ = false;
    bool wasPaused_ = false;
    // A frame that arrived after the pause landed: it is the first to play on resume.
    bool heldForResume_ = false;
    double lastEmitSeconds_ = 0;
    double decimationAccumulator_ = 0;
    double repeatAccumulator_ = 0;
    int lagDepth_ = 1;
    // This run has put a picture on the output.
    bool shownFrame_ = false;
    // The device's drops since its count last restarted are in the run's statistics: a
    // pause counted them, and the slots the device repeats while paused are no loss.
    bool dropsCounted_ = false;
    // Programme audio of frames consumed together; reused from frame to frame.
    std::vector<uint8_t> gatheredAudio_;
};

}  // namespace orvelo::engine
