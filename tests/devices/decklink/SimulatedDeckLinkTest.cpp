// The simulated DeckLink library as the DeckLink API's own interfaces see it: a device's
// output lists and matches the display modes of its file, plays scheduled frames as the
// hardware reaches them (completed, dropped when their slot passed, flushed by a stop),
// interfaces it lacks are refused as COM refuses them, a malformed file gives no devices,
// and every object is gone once its last reference is released.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/decklink/DeckLinkApiLoader.h"
#include "devices/decklink/DeckLinkRef.h"

namespace orvelo::devices::decklink {
namespace {

// Takes a simulated DeckLink library through the vendor's COM interfaces, from the iterator
// factory to a device, its output and its frames. Each test first writes a JSON device file with
// useDevices, which also points the library's environment variable at it, and then asks
// firstDevice for the device to exercise. SetUp resolves the factories and a live object counter
// from the same loaded library. TearDown runs once the test's local references are gone, so a
// count above zero there means a reference was leaked.
class SimulatedDeckLink : public ::testing::Test {
protected:
    void SetUp() override {
        api_ = loadDeckLinkApi(ORVELO_SIMULATED_DECKLINK_LIBRARY);
        ASSERT_NE(api_.iteratorFactory, nullptr);
        // RTLD_NOLOAD gives a handle only to a library already in the process, so the counter
        // belongs to the same copy whose factories api_ holds. The dlclose below gives back only
        // the reference taken here.
        void* library = dlopen(ORVELO_SIMULATED_DECKLINK_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
        liveObjects_ = reinterpret_cast<long (*)()>(dlsym(library, "OrveloSimulatedDeckLinkLiveObjects"));
        dlclose(library);
        ASSERT_NE(liveObjects_, nullptr);
    }

    void TearDown() override {
        EXPECT_EQ(liveObjects_(), 0) << "every object is deleted by its last Release";
        unsetenv("ORVELO_SIMULATED_DECKLINK_DEVICES");
        std::filesystem::remove(file_);
    }

    // The stream is a temporary that closes at the end of its statement, so the whole text is on
    // disk before the variable names it. A further call in the same test replaces the earlier
    // contents.
    void useDevices(const std::string& json) {
        std::ofstream(file_) << json;
        setenv("ORVELO_SIMULATED_DECKLINK_DEVICES", file_.c_str(), 1);
    }

    // The result of Next is not checked: without an iterator or a device the reference stays
    // empty, and callers test that. The iterator is released on return, so the device has to live
    // on its own reference.
    DeckLinkRef<IDeckLink> firstDevice() {
        DeckLinkRef<IDeckLinkIterator> iterator(api_.iteratorFactory());
        DeckLinkRef<IDeckLink> device;
        if (iterator) iterator->Next(device.put());
        return device;
    }

    DeckLinkApi api_;
    long (*liveObjects_)() = nullptr;
    // The process id keeps test processes that run side by side from overwriting each other's
    // device file.
    std::string file_ =
        (std::filesystem::temp_directory_path() / ("orvelo-simulated-decklink-" + std::to_string(getpid()) + ".json"))
            .string();
};

// The rate of a mode is timeScale / frameDuration: 50 / 1 is 50 frames a second, and 30000 / 1001
// is about 29.97 frames, or 59.94 interlaced fields.
TEST_F(SimulatedDeckLink, OutputListsAndMatchesTheDisplayModesOfItsFile) {
    useDevices(R"({"devices": [{"modelName": "DeckLink Duo 2", "displayModes": [
        {"code": "Hp50", "name": "1080p50", "width": 1920, "height": 1080, "frameDuration": 1, "timeScale": 50},
        {"code": "Hi59", "name": "1080i59.94", "width": 1920, "height": 1080, "frameDuration": 1001,
         "timeScale": 30000}]}]})");
    DeckLinkRef<IDeckLink> device = firstDevice();
    ASSERT_TRUE(device);
    const auto output = queryDeckLinkInterface<IDeckLinkOutput>(device.get(), IID_IDeckLinkOutput);
    ASSERT_TRUE(output);

    // The defaulted comparison covers every field, so one vector comparison checks the contents,
    // number and order of the modes.
    struct Mode {
        BMDDisplayMode code;
        std::string name;
        long width, height;
        BMDTimeValue frameDuration;
        BMDTimeScale timeScale;
        bool operator==(const Mode&) const = default;
    };
    std::vector<Mode> modes;
    DeckLinkRef<IDeckLinkDisplayModeIterator> iterator;
    ASSERT_EQ(output->GetDisplayModeIterator(iterator.put()), S_OK);
    DeckLinkRef<IDeckLinkDisplayMode> mode;
    while (iterator->Next(mode.put()) == S_OK && mode) {
        const char* name = nullptr;
        // The two zeros are filled in by GetFrameRate below. A name that yields no value becomes
        // "?", which fails the final comparison instead of ending the loop.
        Mode seen{mode->GetDisplayMode(),
                  takeDeckLinkString(mode->GetName(&name), name).value_or("?"),
                  mode->GetWidth(),
                  mode->GetHeight(),
                  0,
                  0};
        ASSERT_EQ(mode->GetFrameRate(&seen.frameDuration, &seen.timeScale), S_OK);
        modes.push_back(seen);
    }
    const std::vector<Mode> expected = {{bmdModeHD1080p50, "1080p50", 1920, 1080, 1, 50},
                                        {bmdModeHD1080i5994, "1080i59.94", 1920, 1080, 1001, 30000}};
    EXPECT_EQ(modes, expected);

    struct Case {
        BMDDisplayMode mode;
        BMDDisplayModeSupport support;
    };
    for (const Case& c :
         {Case{bmdModeHD1080p50, bmdDisplayModeSupported}, Case{bmdModeNTSC, bmdDisplayModeNotSupported}}) {
        // Starts at an answer neither case expects, so a call that leaves it untouched fails.
        BMDDisplayModeSupport support = bmdDisplayModeSupportedWithConversion;
        DeckLinkRef<IDeckLinkDisplayMode> matched;
        ASSERT_EQ(
            output->DoesSupportVideoMode(c.mode, bmdFormat10BitYUV, bmdVideoOutputFlagDefault, &support, matched.put()),
            S_OK);
        EXPECT_EQ(support, c.support);
        // An unsupported mode must also leave matched empty, which reads as 0 on both sides.
        EXPECT_EQ(matched ? matched->GetDisplayMode() : 0u, c.support == bmdDisplayModeSupported ? c.mode : 0u);
    }
}

TEST_F(SimulatedDeckLink, InterfacesADeviceLacksAreRefused) {
    useDevices(R"({"devices": [{"modelName": "DeckLink Mini Recorder", "output": false}]})");
    DeckLinkRef<IDeckLink> device = firstDevice();
    ASSERT_TRUE(device);
    for (const REFIID& iid : {IID_IDeckLinkOutput, IID_IDeckLinkKeyer, IID_IDeckLinkConfiguration}) {
        // A non-null start value proves that the refusal itself clears the pointer, as COM
        // requires.
        void* answer = reinterpret_cast<void*>(1);
        EXPECT_EQ(device->QueryInterface(iid, &answer), E_NOINTERFACE);
        EXPECT_EQ(answer, nullptr);
    }
    EXPECT_EQ(device->QueryInterface(IID_IDeckLink, nullptr), E_POINTER);
    // IUnknown answers with the same object and one more reference.
    IUnknown* unknown = nullptr;
    ASSERT_EQ(device->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(static_cast<void*>(unknown), static_cast<void*>(device.get()));
    // The one reference left is the one device holds. QueryInterface was given a raw pointer, so
    // without this Release the object would outlive the test.
    EXPECT_EQ(unknown->Release(), 1u);
}

// Collects the results the output reports, in order.
class CompletionRecorder final : public IDeckLinkVideoOutputCallback {
public:
    HRESULT QueryInterface(REFIID, LPVOID*) override { return E_NOINTERFACE; }
    // The recorder lives on the test's stack and its references do not own it, so the counts are
    // constants and the test must unregister it before it goes out of scope.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT ScheduledFrameCompleted(IDeckLinkVideoFrame*, BMDOutputFrameCompletionResult result) override {
        std::lock_guard lock(mutex_);
        results_.push_back(result);
        changed_.notify_all();
        return S_OK;
    }
    HRESULT ScheduledPlaybackHasStopped() override { return S_OK; }
    // The results once `count` have come, or those there are after two seconds.
    std::vector<BMDOutputFrameCompletionResult> waitFor(size_t count) {
        std::unique_lock lock(mutex_);
        // The count is a total since the recorder was made, not a number of new results. On a
        // timeout the shorter list is returned, and the caller's comparison then fails.
        changed_.wait_for(lock, std::chrono::seconds(2), [&] { return results_.size() >= count; });
        return results_;
    }

private:
    // Guards results_, which the callback may extend on another thread while a test waits.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<BMDOutputFrameCompletionResult> results_;
};

TEST_F(SimulatedDeckLink, ScheduledFramesCompleteAsTheHardwareReachesThemOrAreDroppedOrFlushed) {
    // A frame of 1000 units at 50000 a second lasts 20 ms; the times below use the same scale, so
    // n * 1000 is slot n.
    useDevices(R"({"devices": [{"displayModes": [
        {"code": "Hp50", "width": 1920, "height": 1080, "frameDuration": 1000, "timeScale": 50000}]}]})");
    DeckLinkRef<IDeckLink> device = firstDevice();
    const auto output = queryDeckLinkInterface<IDeckLinkOutput>(device.get(), IID_IDeckLinkOutput);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->EnableVideoOutput(bmdModeHD1080p25, bmdVideoOutputFlagDefault), E_INVALIDARG)
        << "a mode the device lacks";
    ASSERT_EQ(output->EnableVideoOutput(bmdModeHD1080p50, bmdVideoOutputRP188), S_OK);
    CompletionRecorder completions;
    ASSERT_EQ(output->SetScheduledFrameCompletionCallback(&completions), S_OK);
    std::vector<DeckLinkRef<IDeckLinkMutableVideoFrame>> frames(5);
    // Ten-bit YUV packs 48 pixels into 128 bytes, so a row of 1920 needs 1920 / 48 * 128 = 5120
    // bytes.
    for (auto& frame : frames)
        ASSERT_EQ(output->CreateVideoFrame(1920, 1080, 5120, bmdFormat10BitYUV, bmdFrameFlagDefault, frame.put()),
                  S_OK);
    EXPECT_EQ(output->CreateVideoFrame(1920, 1080, 100, bmdFormat10BitYUV, bmdFrameFlagDefault, frames[0].put()),
              E_INVALIDARG)
        << "rows too short for the raster";
    // The refused call above went through frames[0].put(), so frame 0 is made again before it is
    // scheduled.
    ASSERT_EQ(output->CreateVideoFrame(1920, 1080, 5120, bmdFormat10BitYUV, bmdFrameFlagDefault, frames[0].put()),
              S_OK);

    // Playback has not started, so both frames stay queued and the buffered count is exactly 2.
    for (int n = 0; n < 2; ++n)
        ASSERT_EQ(output->ScheduleVideoFrame(frames[size_t(n)].get(), n * 1000, 1000, 50000), S_OK);
    uint32_t buffered = 0;
    ASSERT_EQ(output->GetBufferedVideoFrameCount(&buffered), S_OK);
    EXPECT_EQ(buffered, 2u);
    ASSERT_EQ(output->StartScheduledPlayback(0, 50000, 1.0), S_OK);
    EXPECT_EQ(completions.waitFor(2),
              (std::vector<BMDOutputFrameCompletionResult>{bmdOutputFrameCompleted, bmdOutputFrameCompleted}));

    // A frame whose slot the hardware has passed is dropped; those ahead wait, and a stop flushes them.
    BMDTimeValue now = 0;
    double speed = 0;
    ASSERT_EQ(output->GetScheduledStreamTime(50000, &now, &speed), S_OK);
    // Frame 1 fills the units from 1000 to 2000, so once it has completed the clock must be at
    // 2000 or later.
    EXPECT_GE(now, 2000);
    EXPECT_EQ(speed, 1.0);
    ASSERT_EQ(output->ScheduleVideoFrame(frames[2].get(), 0, 1000, 50000), S_OK);
    // One second ahead of now, and the next frame 20 ms after that, so both are still queued when
    // the stop comes.
    ASSERT_EQ(output->ScheduleVideoFrame(frames[3].get(), now + 50000, 1000, 50000), S_OK);
    ASSERT_EQ(output->ScheduleVideoFrame(frames[4].get(), now + 51000, 1000, 50000), S_OK);
    EXPECT_EQ(completions.waitFor(3).back(), bmdOutputFrameDropped);
    BMDTimeValue stoppedAt = 0;
    ASSERT_EQ(output->StopScheduledPlayback(0, &stoppedAt, 50000), S_OK);
    EXPECT_GE(stoppedAt, now);
    const auto results = completions.waitFor(5);
    // Skips the two completed frames and the dropped one, which leaves the two flushed by the
    // stop.
    EXPECT_EQ(std::vector<BMDOutputFrameCompletionResult>(results.begin() + 3, results.end()),
              (std::vector<BMDOutputFrameCompletionResult>{bmdOutputFrameFlushed, bmdOutputFrameFlushed}));
    EXPECT_EQ(output->DisableVideoOutput(), S_OK);
    EXPECT_EQ(output->ScheduleVideoFrame(frames[0].get(), 0, 1000, 50000), E_ACCESSDENIED) << "video output is off";
    // completions is destroyed before output, so the output must not keep a pointer to it.
    output->SetScheduledFrameCompletionCallback(nullptr);
}

TEST_F(SimulatedDeckLink, MalformedOrMissingFileGivesNoDevices) {
    // The first text is cut off in the middle, and the second is valid JSON whose top level is an
    // array instead of an object.
    for (const char* contents : {"{\"devices\": [", "[]", ""}) {
        SCOPED_TRACE(contents);
        useDevices(contents);
        EXPECT_FALSE(firstDevice());
    }
    setenv("ORVELO_SIMULATED_DECKLINK_DEVICES", "/nonexistent/devices.json", 1);
    EXPECT_FALSE(firstDevice());
}

}  // namespace
}  // namespace orvelo::devices::decklink
