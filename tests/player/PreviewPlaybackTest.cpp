// The preview end to end on its real display refresh: a test clip made by ffmpeg is
// emitted at its own rate by a thread standing in for the engine's emit thread, and the
// preview drains, paces and draws it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "PreviewPictures.h"
#include "TestMedia.h"
#include "player/AJAFramePreviewView.h"
#include "player/EnginePicture.h"

namespace orvelo {
namespace {

constexpr int32_t kClipWidth = 640;
constexpr int32_t kClipHeight = 360;
constexpr size_t kRowBytes = 1792;  // ffmpeg's v210 rows: whole groups of 48 pixels
constexpr int kFrames = 50;         // two seconds at 25 fps

std::vector<EnginePicture> clipFrames() {
    const std::string path =
        engine::test::testMediaPath({"preview-playback-640x360.v210.yuv",
                                     {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25", "-frames:v",
                                      std::to_string(kFrames), "-c:v", "v210", "-f", "rawvideo"}});
    if (path.empty()) return {};
    return test::picturesFromRawFile(path, kPixelFormatV210, kClipWidth, kClipHeight, kRowBytes);
}

// Emits frames at 25 fps into a queue of at most 8, as the engine does.
class EmittingClip final : public PreviewFrameSource {
public:
    explicit EmittingClip(std::vector<EnginePicture> frames) : frames_(std::move(frames)) {}
    ~EmittingClip() override { stop(); }

    void start() {
        emitter_ = std::thread([this] {
            const auto begin = std::chrono::steady_clock::now();
            for (size_t n = 0; n < frames_.size() && running_; ++n) {
                std::this_thread::sleep_until(begin + std::chrono::milliseconds(40) * n);
                std::lock_guard guard(mutex_);
                queue_.push_back(frames_[n]);
                if (queue_.size() > 8) queue_.pop_front();
                current_ = frames_[n];
            }
        });
    }
    void stop() {
        running_ = false;
        if (emitter_.joinable()) emitter_.join();
    }

    PreviewDrain drainPreviewFrames(std::vector<EnginePicture>& into) override {
        std::lock_guard guard(mutex_);
        for (EnginePicture& frame : queue_) into.push_back(std::move(frame));
        queue_.clear();
        return {current_, 25.0};
    }

private:
    std::vector<EnginePicture> frames_;
    std::mutex mutex_;
    std::deque<EnginePicture> queue_;
    EnginePicture current_;
    std::atomic<bool> running_{true};
    std::thread emitter_;
};

TEST(PreviewPlayback, PlaysATestClipLetterboxedAtItsRate) {
    std::vector<EnginePicture> frames = clipFrames();
    ASSERT_EQ(frames.size(), size_t(kFrames)) << "ffmpeg could not make the clip";
    auto clip = std::make_shared<EmittingClip>(std::move(frames));

    PreviewMetrics metrics;
    AJAFramePreviewView preview(metrics, clip, QVariant(1));
    preview.resize(400, 300);
    preview.show();
    QCoreApplication::processEvents();
    clip->start();

    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1800) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    clip->stop();

    // 640 × 360 into 400 × 300: 400 × 225 at (0, 37), black bands above and below.
    const QImage shown = preview.previewView()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(200, 20), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(200, 280), QColor(Qt::black));
    int lit = 0;
    for (int x = 0; x < 400; x += 10) lit += shown.pixelColor(x, 150) != QColor(Qt::black);
    EXPECT_GT(lit, 20);

    // The preview measured the clip's own rate (generously bounded for a busy machine).
    EXPECT_GT(metrics.source()->observedFPS(), 18.0);
    EXPECT_LT(metrics.source()->observedFPS(), 32.0);
}

}  // namespace
}  // namespace orvelo
