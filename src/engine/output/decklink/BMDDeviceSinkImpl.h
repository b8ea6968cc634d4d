#pragma once

// The DeckLink sink's state: the device and its interfaces, the pool of six device
// frames, the timeline, audio, timecode, idle picture and counters; and the device's
// completion callback, which the DeckLink API calls on its own thread. That thread meets
// the writers only in the free frames (poolMutex, poolCondition) and in the atomics,
// among them the stall watch: each completion is progress on the device's own clock.

#include <DeckLinkAPI.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "devices/decklink/DeckLinkRef.h"
#include "engine/output/IVideoOutputSink.h"
#include "engine/output/OutputStallWatch.h"

namespace orvelo::engine {

// Hours, minutes, seconds, frames and the drop-frame flag of one frame.
struct BMDTimecode {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0;
    bool dropFrame = false;
};

// The pool frames that are not scheduled, oldest returned first: a fixed ring, so that
// taking and returning frames never allocates.
class FreeFrameQueue {
public:
    static constexpr int kCapacity = 6;
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    void clear() { count_ = 0; }
    void pushBack(IDeckLinkMutableVideoFrame* frame);
    IDeckLinkMutableVideoFrame* popFront();

private:
    std::array<IDeckLinkMutableVideoFrame*, kCapacity> frames_{};
    int head_ = 0;
    int count_ = 0;
};

class BMDDeviceSinkImpl final : public IDeckLinkVideoOutputCallback {
public:
    static constexpr int kPoolFrames = FreeFrameQueue::kCapacity;
    // Frames scheduled ahead of the hardware in steady play.
    static constexpr int32_t kMaxFramesInFlight = 4;
    static constexpr uint32_t kAudioChannels = kSinkAudioChannels;

    explicit BMDDeviceSinkImpl(int32_t deviceIndex) : deviceIndex(deviceIndex) {}
    ~BMDDeviceSinkImpl() = default;

    // The callback object. The sink owns it: references are counted, never freed here.
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT ScheduledFrameCompleted(IDeckLinkVideoFrame* completedFrame,
                                    BMDOutputFrameCompletionResult result) override;
    HRESULT ScheduledPlaybackHasStopped() override { return S_OK; }

    // Bring-up and configuration (BMDDeviceSink.cpp, BMDDeviceSinkConfigure.cpp).
    void stopPlayback();
    void releasePool();
    void applyLinkAndConnector(bool quadLink);
    void applyKeyer(bool keying);
    // The six frames of the raster; on a failure none, with video and audio output off.
    bool createPool(int32_t frameWidth, int32_t frameHeight, bool keying);

    // Output (BMDDeviceSinkOutput.cpp).
    // The front free frame, waiting until `deadline` (engine clock, ns; 0 = no wait); null
    // when none came, or when the sink stopped being configured.
    IDeckLinkMutableVideoFrame* takeFreeFrame(int64_t deadlineNs);
    void returnFrames(IDeckLinkMutableVideoFrame* const* frames, int count);
    // Schedules on the running timeline, or primes and starts one.
    bool scheduleOrPrime(IDeckLinkMutableVideoFrame* frame);
    bool primeAndStart(IDeckLinkMutableVideoFrame* frame);
    // One frame on the timeline at `displayTime`: the device owes it back from then.
    HRESULT scheduleFrame(IDeckLinkMutableVideoFrame* frame, int64_t displayTime);
    // A completion of the pool frame at `poolIndex` that the device showed or dropped.
    void noteFrameTaken(int poolIndex);
    // True while the running timeline holds frames the device stopped taking for half a
    // second of its clock; the first caller to find a stall logs it.
    bool stalled();
    int64_t ticksToNs(int64_t ticks) const;
    // What lastError() says while stalled() holds.
    static const char* stalledText();
    static void copyFrameBytes(IDeckLinkVideoFrame* from, IDeckLinkVideoFrame* to);
    void resyncScheduleIfBehind();
    void scheduleAudio(const void* samples, uint32_t sampleFrames);
    void embedTimecodes(IDeckLinkMutableVideoFrame* frame);
    void recordFramePaced();
    void classifyWire(const uint8_t* pixels, int64_t rowBytes, int32_t height, const char* via);

    // Idle (BMDDeviceSinkIdle.cpp); idleMutex held.
    void buildIdleBuffer();

    // --- device
    const int32_t deviceIndex;
    devices::decklink::DeckLinkRef<IDeckLink> deckLink;
    devices::decklink::DeckLinkRef<IDeckLinkOutput> output;
    devices::decklink::DeckLinkRef<IDeckLinkStatus> status;

    // --- state
    bool initialized = false;
    // Read by the emit and idle threads outside the sink mutex.
    std::atomic<bool> configured{false};
    std::atomic<bool> playbackRunning{false};
    uint64_t abortGeneration = 0;  // poolMutex
    bool outputsEnabled = false;
    bool quadLinkApplied = false;
    int64_t outputConnector = 0;

    // --- keying
    bool keyingEnabled = false;
    bool keyingExternal = true;
    bool keyingActive = false;
    bool supportsInternalKeying = false;
    bool supportsExternalKeying = false;

    // --- frames
    std::array<devices::decklink::DeckLinkRef<IDeckLinkMutableVideoFrame>, kPoolFrames> framePool;
    FreeFrameQueue freeFrames;  // poolMutex
    std::mutex poolMutex;
    std::condition_variable poolCondition;

    // --- timeline
    // Held while the timeline moves (scheduling with its audio, flushing, the audio reset):
    // the idle thread writes outside the engine's sink mutex, which a load's flush holds.
    std::mutex timelineMutex;
    int64_t timeScale = 0;
    int64_t frameDuration = 0;
    int64_t nextScheduleTime = 0;
    // The next prime starts the timeline on its frame alone, without repeating it: the
    // frames after it are written at once.
    bool primeWithoutCopies = false;
    // The frames the latest write scheduled: its own and the copies a new timeline is primed with.
    std::atomic<int32_t> lastWriteSlots{1};
    std::atomic<int32_t> framesInFlight{0};
    OutputStallWatch stallWatch;
    // When each pool frame leaves the screen (timeline ns), by its place in the pool.
    std::array<std::atomic<int64_t>, kPoolFrames> frameEndsNs{};

    // --- audio
    uint32_t audioChannels = kAudioChannels;
    int64_t audioStreamTime = 0;
    std::array<int32_t, 5> audioCadence{};
    std::vector<uint8_t> silence;

    // --- timecode; timecodeMutex guards the two values
    std::mutex timecodeMutex;
    bool sdiTimecodeEnabled = true;
    BMDTimecode vitcTimecode;
    BMDTimecode ltcTimecode;

    // --- idle; idleMutex guards these against the idle thread's rebuild
    std::mutex idleMutex;
    DeviceIdleKind idleKind = DeviceIdleKind::Black;
    std::string idleText;
    std::string idleImagePath;
    std::string holdImagePath;
    std::vector<uint8_t> idleBuffer;
    bool idleBufferDirty = true;

    // --- spec
    int32_t width = 0;
    int32_t height = 0;
    double fps = 0;
    bool keyFill = false;
    std::string lastError;

    // --- counters
    // Slots the device filled with its last frame again: frames it reported late or
    // dropped, and slots a resync passed over with nothing scheduled.
    std::atomic<uint64_t> lateOrDropped{0};
    std::atomic<uint64_t> slotsSkipped{0};
    uint64_t slotsRepeated() const { return lateOrDropped.load() + slotsSkipped.load(); }
    std::atomic<uint64_t> framesWritten{0};
    std::atomic<uint64_t> dropBaseline{0};
    std::atomic<int32_t> dropReportSuppress{0};
    std::atomic<int32_t> fpsWarmupFrames{0};
    std::atomic<double> observedFPS{0};
    std::atomic<double> observedSmoothness{1.0};
    // Asks the callback thread to start measuring afresh (configure, armFpsWarmupFrames),
    // so that the fields below have one writer.
    std::atomic<bool> measurementResetPending{false};
    double meanInterval = 0;
    double intervalJitter = 0;
    double lastCompletionTime = 0;
    std::atomic<int32_t> refCount{1};
    std::atomic<int32_t> wireState{0};
};

}  // namespace orvelo::engine
