#pragma once

// The countdown picture as a 1080p BGRA scheduled playback on a spare DeckLink output. Four
// frames stay in flight: each frame the device completes is refilled with the newest picture
// and scheduled again on the device's completion thread, so the output never runs dry and a
// late or missing picture only repeats the last one.
//
// The object is the device's completion callback. Its life follows its reference count: the
// owner's reference goes at stop(), and a driver still holding one (a completion under way)
// keeps it until that completion returns, which then finds it stopped.

#include <DeckLinkAPI.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "devices/decklink/DeckLinkRef.h"

namespace orvelo::engine {

class CountdownDeckLinkOutput final : public IDeckLinkVideoOutputCallback {
public:
    static constexpr int32_t kWidth = 1920;
    static constexpr int32_t kHeight = 1080;
    static constexpr int32_t kRowBytes = kWidth * 4;
    static constexpr size_t kPictureBytes = size_t(kRowBytes) * kHeight;
    static constexpr int kFramesInFlight = 4;
    static constexpr BMDTimeValue kFrameDuration = 1001;

    // Starts playback on the device whose persistent ID is `persistentId`, at 59.94 or 29.97
    // frames a second, showing black until the first picture. Null when it cannot, with the
    // operator's message in `failure`. Stop what it returns with stop().
    static CountdownDeckLinkOutput* start(int64_t persistentId, bool use5994, std::string& failure);

    // Stops playback, takes the callback off the device, releases the device and drops the
    // owner's reference: the pointer is not to be used again.
    void stop();

    // Copies kPictureBytes of BGRA rows (kRowBytes apart, top row first) as the picture the
    // next refilled frames carry.
    void updatePicture(const uint8_t* bgra);

    // IDeckLinkVideoOutputCallback.
    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT ScheduledFrameCompleted(IDeckLinkVideoFrame* completedFrame,
                                    BMDOutputFrameCompletionResult result) override;
    HRESULT ScheduledPlaybackHasStopped() override { return S_OK; }

private:
    CountdownDeckLinkOutput(devices::decklink::DeckLinkRef<IDeckLink> device,
                            devices::decklink::DeckLinkRef<IDeckLinkOutput> output, BMDTimeScale timeScale);
    ~CountdownDeckLinkOutput() = default;

    // Video output on, the frames made, filled and scheduled, playback started; the failure's
    // message otherwise, with the device left as it was found.
    bool startPlayback(BMDDisplayMode mode, std::string& failure);
    // pictureMutex_ held: the picture into `frame`, then `frame` scheduled at the next slot.
    HRESULT fillAndScheduleLocked(IDeckLinkMutableVideoFrame* frame);
    // The output's callback removed and video output off; the frames and interfaces released.
    void releaseDevice();
    IDeckLinkMutableVideoFrame* ownFrame(IDeckLinkVideoFrame* frame) const;

    devices::decklink::DeckLinkRef<IDeckLink> device_;
    devices::decklink::DeckLinkRef<IDeckLinkOutput> output_;
    std::array<devices::decklink::DeckLinkRef<IDeckLinkMutableVideoFrame>, kFramesInFlight> frames_;
    const BMDTimeScale timeScale_;
    std::atomic<ULONG> references_{1};

    // Guards the picture, the running flag and the next display time: a completion holds it
    // from its check of the flag to its scheduling, so once stop() has cleared the flag no
    // completion touches the picture or the device.
    std::mutex pictureMutex_;
    std::unique_ptr<uint8_t[]> picture_;
    bool running_ = false;
    BMDTimeValue nextTime_ = 0;
};

}  // namespace orvelo::engine
