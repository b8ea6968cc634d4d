// The external display sink across its threads, through the windowing side installed
// over the C interface: refreshes ticking on a thread of the "application's", the emit
// thread paced on them, control calls and status reads from another thread, and a
// shutdown or abort that releases an emit thread waiting for a refresh that never comes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "PlaybackTestSupport.h"
#include "engine/base/FourCC.h"
#include "engine/base/PixelBuffer.h"
#include "engine/output/DeviceSinkFactory.h"
#include "engine/player_api.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kProgrammeScreen = 5;

// One window at a time, ticking every `period` until it closes (or forever paused).
struct TickingWindows {
    // One mutex and one set of counters serve every window, as the whole state is a single static
    // object.
    std::mutex mutex;
    // Started by open and joined by close, so it lives exactly as long as the window does.
    std::thread ticker;
    // Ends the ticker loop. It is cleared on each open because the object outlives the tests and
    // still holds true from the previous close.
    std::atomic<bool> closing{false};
    // While set, the ticker goes on looping but skips the callback. The window therefore looks
    // open with a display that has stopped refreshing, and close can still end the thread.
    std::atomic<bool> paused{false};
    std::atomic<int> enqueued{0};
    std::chrono::microseconds period{2000};

    // The static object keeps its values from one test to the next, which is why SetUp resets
    // paused and enqueued, and open resets closing.
    static TickingWindows& shared() {
        static TickingWindows windows;
        return windows;
    }

    static void* open(void*, uint32_t screen, zk_display_refresh_callback onRefresh, void* context,
                      zk_display_window_info* info) {
        // A null window refuses the screen, so the sink gets a window only when it asks for the id
        // given in its description.
        if (screen != kProgrammeScreen) return nullptr;
        TickingWindows& self = shared();
        self.closing = false;
        *info = zk_display_window_info{};
        info->native_width = 1920;
        info->native_height = 1080;
        info->refresh_hz = 60;
        info->visible = true;
        // Capturing self by reference is sound after open returns because it refers to the static
        // object. The callback and its context are copied, since they are parameters of this call.
        self.ticker = std::thread([&self, onRefresh, context] {
            while (!self.closing.load()) {
                if (!self.paused.load()) onRefresh(context);
                std::this_thread::sleep_for(self.period);
            }
        });
        return &self;
    }
    // The flag goes up before the join, or the ticker would never leave its loop. Once the join
    // returns, no further onRefresh call can reach the context. It must run on a thread other than
    // the ticker, which cannot join itself.
    static void close(void*, void* window) {
        auto* self = static_cast<TickingWindows*>(window);
        self->closing = true;
        self->ticker.join();
    }
    // Counts the picture and keeps no hold on it. The count is atomic because the tests read it
    // while frames are still arriving.
    static bool enqueue(void*, void* window, orvelo_pixel_buffer*, double, double) {
        ++static_cast<TickingWindows*>(window)->enqueued;
        return true;
    }
    static void nothing(void*, void*) {}
    static void still(void*, void*, orvelo_pixel_buffer*) {}
};

class ExternalDisplayThreads : public ::testing::Test {
protected:
    // The operations and the screen list are in place before a test creates its sink. Screen 5
    // appears in the list under the same name the sinks are described with.
    void SetUp() override {
        const zk_external_display_ops ops{.context = nullptr,
                                          .open_window = TickingWindows::open,
                                          .close_window = TickingWindows::close,
                                          .enqueue_frame = TickingWindows::enqueue,
                                          .flush = TickingWindows::nothing,
                                          .show_still = TickingWindows::still,
                                          .hide_still = TickingWindows::nothing};
        ASSERT_TRUE(zk_install_external_display(&ops));
        COutputScreen screens[2] = {{"Operator", 1}, {"Programme", kProgrammeScreen}};
        zk_set_output_screens(screens, 2);
        TickingWindows::shared().paused = false;
        TickingWindows::shared().enqueued = 0;
        picture_ = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, 1920, 1080));
        std::memset(picture_->data(), 0, picture_->dataSize());
    }
    // Each test holds its sink in a local, so the sink is destroyed before the operations are
    // withdrawn here.
    void TearDown() override {
        zk_install_external_display(nullptr);
        zk_set_output_screens(nullptr, 0);
    }

    // Written once in SetUp, then only handed to the sink by the emit thread, which is joined
    // before the fixture goes away.
    RetainedPixelBuffer picture_;
};

TEST_F(ExternalDisplayThreads, TheEmitThreadRunsOnTheRefreshesWhileOtherThreadsControlAndRead) {
    std::unique_ptr<IDeviceSink> sink =
        createDeviceSink({kSinkKindExternalDisplay, 0, "Programme", kProgrammeScreen, "display:5"});
    ASSERT_TRUE(sink->initialize());
    ASSERT_TRUE(sink->configure({1920, 1080, 50, false}));
    EXPECT_TRUE(sink->isDevicePhysicallyPresent());

    std::atomic<bool> stop{false};
    // Wait, then write: the wait paces the loop, so the number of frames enqueued shows that
    // refreshes are releasing this thread.
    std::thread emit([&] {
        while (!stop.load()) {
            sink->waitForNextFrameTime();
            sink->writeFrame(picture_.get(), nullptr, 0);
        }
    });
    std::thread control([&] {
        for (int i = 0; !stop.load(); ++i) {
            // Cycles through 0, 40 and 80 ms, so the latency keeps changing under the emit thread.
            sink->setExtraVideoLatencyMs(i % 3 * 40);
            sink->suppressDropReportingForFrames(i % 2);
            sink->armFpsWarmupFrames(i % 2);
            (void)sink->observedFPS();
            (void)sink->framesDropped();
            (void)sink->genlockStatus();
            std::this_thread::sleep_for(3ms);
        }
    });
    // The emit thread keeps going on the refreshes while the control thread works the sink.
    const bool emitted = test::waitUntil([] { return TickingWindows::shared().enqueued.load() > 20; });
    // The outcome of the wait is held in a variable and checked only after both joins. An
    // assertion that returned here would destroy joinable threads and terminate the program. The
    // ticker is still running, so an emit thread inside a wait gets another refresh and can see
    // the flag.
    stop = true;
    emit.join();
    control.join();
    EXPECT_TRUE(emitted) << TickingWindows::shared().enqueued.load() << " frames reached the window";
    sink->shutdown();
}

TEST_F(ExternalDisplayThreads, AbortAndShutdownDuringAWaitForARefreshThatNeverComesEndIt) {
    std::unique_ptr<IDeviceSink> sink =
        createDeviceSink({kSinkKindExternalDisplay, 0, "Programme", kProgrammeScreen, "display:5"});
    ASSERT_TRUE(sink->initialize());
    ASSERT_TRUE(sink->configure({1920, 1080, 25, false}));
    sink->waitForNextFrameTime();  // the first wait starts the count
    // Set only after the first wait has returned, as that one still needs a refresh to start from.
    TickingWindows::shared().paused = true;

    // Abort comes first because the second round needs a sink that has not been shut down.
    for (const bool byShutdown : {false, true}) {
        std::atomic<bool> returned{false};
        std::thread emit([&] {
            sink->waitForNextFrameTime();
            returned = true;
        });
        // Ten ticker periods of 2 ms, giving the emit thread time to get into its wait before the
        // release call.
        std::this_thread::sleep_for(20ms);
        if (byShutdown) {
            sink->shutdown();
        } else {
            sink->abortWaits();
        }
        // This join is the real check: a wait that was not released would keep the test here
        // instead of failing an expectation.
        emit.join();
        EXPECT_TRUE(returned.load());
    }
    EXPECT_FALSE(sink->isReady());
}

}  // namespace
}  // namespace orvelo::engine
