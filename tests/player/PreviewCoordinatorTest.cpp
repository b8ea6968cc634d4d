#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <deque>

#include "PreviewPictures.h"
#include "engine/player_api.h"
#include "log/Log.h"
#include "player/AJAFramePreviewView.h"
#include "player/EnginePreviewDrain.h"
#include "player/PreviewDiagnostics.h"

namespace orvelo {
namespace {

constexpr int64_t kPeriodNs = 16'666'667;

// Refreshes fired by the test, one at a time, on the test's thread.
class ManualRefreshSource final : public PreviewRefreshSource {
public:
    explicit ManualRefreshSource(ManualRefreshSource** self) { *self = this; }
    bool start(Handler handler) override {
        handler_ = std::move(handler);
        return true;
    }
    void stop() override { handler_ = nullptr; }

    // Fires the refresh `periods` display periods after the previous one.
    void fire(int64_t periods = 1) {
        videoTime_ += periods * kPeriodNs;
        RefreshTimestamp stamp;
        stamp.videoTime = videoTime_;
        stamp.videoTimeScale = 1'000'000'000;
        stamp.videoRefreshPeriod = kPeriodNs;
        stamp.actualRefreshPeriod = double(kPeriodNs) / 1e9;
        if (handler_) handler_(stamp);
    }

private:
    Handler handler_;
    int64_t videoTime_ = 1'000'000'000;
};

// Frames the test queues as the engine would: each drain takes what was queued since.
class QueuedFrames final : public PreviewFrameSource {
public:
    PreviewDrain drainPreviewFrames(std::vector<EnginePicture>& into) override {
        ++drains;
        for (int i = 0; i < 8 && !queued.empty(); ++i) {
            into.push_back(queued.front());
            queued.pop_front();
        }
        return {current, paceFps};
    }
    std::deque<EnginePicture> queued;
    EnginePicture current;
    double paceFps = 0;
    int drains = 0;
};

// Frame n is a flat picture whose red level is n, so the preview tells which it shows.
EnginePicture numberedFrame(int n) { return test::flatBgra(64, 36, uint8_t(n), 0, 0); }

class PreviewCoordinator : public testing::Test {
protected:
    void SetUp() override {
        frames_ = std::make_shared<QueuedFrames>();
        makeView();
    }
    void makeView() {
        wrapper_.reset();
        wrapper_ = std::make_unique<AJAFramePreviewView>(metrics_, frames_, QVariant(1), nullptr,
                                                         std::make_unique<ManualRefreshSource>(&link_));
        wrapper_->resize(64, 36);
        wrapper_->show();
        QCoreApplication::processEvents();
    }
    // The red level of the frame on screen; -1 for black.
    int shownFrame() {
        wrapper_->previewView()->finishRendering();
        QCoreApplication::processEvents();
        const QColor colour = wrapper_->previewView()->grab().toImage().pixelColor(32, 18);
        return colour == QColor(Qt::black) ? -1 : colour.red();
    }
    // Queues frame `n` and fires one refresh.
    void emitAndRefresh(int n) {
        EnginePicture frame = numberedFrame(n);
        frames_->queued.push_back(frame);
        frames_->current = frame;  // the engine's current frame is the one it just emitted
        link_->fire();
    }

    PreviewMetrics metrics_;
    std::shared_ptr<QueuedFrames> frames_;
    ManualRefreshSource* link_ = nullptr;
    std::unique_ptr<AJAFramePreviewView> wrapper_;
};

TEST_F(PreviewCoordinator, MetricsReachTheHostedView) {
    EXPECT_EQ(metrics_.source(), wrapper_->previewView());
    wrapper_.reset();
    EXPECT_EQ(metrics_.source(), nullptr);
}

TEST_F(PreviewCoordinator, PacesQueuedFramesOntoRefreshes) {
    frames_->paceFps = 60;
    emitAndRefresh(10);
    EXPECT_EQ(shownFrame(), -1);  // one frame waits for a second
    emitAndRefresh(11);
    EXPECT_EQ(shownFrame(), 10);
    for (int n = 12; n < 30; ++n) emitAndRefresh(n);
    EXPECT_GE(shownFrame(), 26);
    EXPECT_LE(shownFrame(), 28);
}

TEST_F(PreviewCoordinator, CurrentFrameChangedOutsideTheQueueIsShownAtOnce) {
    frames_->paceFps = 25;
    frames_->current = numberedFrame(99);  // a seek while paused
    link_->fire();
    EXPECT_EQ(shownFrame(), 99);

    // Queued frames drained with a different current frame are stale.
    frames_->queued.push_back(numberedFrame(1));
    frames_->queued.push_back(numberedFrame(2));
    frames_->current = numberedFrame(50);
    link_->fire();
    EXPECT_EQ(shownFrame(), 50);
    link_->fire();
    link_->fire();
    EXPECT_EQ(shownFrame(), 50);
}

TEST_F(PreviewCoordinator, HiddenPreviewDrainsNothing) {
    wrapper_->hide();
    emitAndRefresh(5);
    emitAndRefresh(6);
    EXPECT_EQ(frames_->drains, 0);
    wrapper_->show();
    link_->fire();
    EXPECT_EQ(frames_->drains, 1);
}

TEST_F(PreviewCoordinator, WithoutPlayerNothingIsDrawn) {
    wrapper_->updateNSView(nullptr, 25, QVariant(1));
    emitAndRefresh(5);
    emitAndRefresh(6);
    EXPECT_EQ(frames_->drains, 0);
    EXPECT_EQ(shownFrame(), -1);
}

TEST_F(PreviewCoordinator, LongGapStartsPacingAfresh) {
    frames_->paceFps = 30;
    for (int n = 1; n <= 12; ++n) {
        emitAndRefresh(n);
        link_->fire();
    }
    const int beforeGap = shownFrame();
    ASSERT_GT(beforeGap, 0);
    ASSERT_LT(beforeGap, 12);  // frames are still queued

    // 40 refreshes unseen: the queued frames are dropped, not flushed onto the screen.
    link_->fire(40);
    EXPECT_EQ(shownFrame(), beforeGap);
    emitAndRefresh(13);
    EXPECT_EQ(shownFrame(), beforeGap);
    emitAndRefresh(14);
    EXPECT_EQ(shownFrame(), 13);
}

TEST_F(PreviewCoordinator, NewSourceRestartsTheFrameRateMeasurement) {
    frames_->paceFps = 60;
    for (int n = 1; n < 10; ++n) emitAndRefresh(n);
    wrapper_->updateNSView(frames_, 25, QVariant(2));
    QCoreApplication::processEvents();
    EXPECT_GT(wrapper_->previewView()->observedFPS(), 0.0);
    // Pacing carries on with the queued frames.
    emitAndRefresh(10);
    EXPECT_GE(shownFrame(), 7);
}

TEST_F(PreviewCoordinator, DiagnosticsLineOncePerSecond) {
    setenv("BRENNASCOPE_PREVDIAG", "1", 1);
    makeView();
    unsetenv("BRENNASCOPE_PREVDIAG");  // read as the preview is made: the previews after it log nothing
    log::Recorder recorder;
    frames_->paceFps = 30;
    for (int n = 1; n <= 30; ++n) {
        emitAndRefresh(n % 250 + 1);
        link_->fire();
    }
    const std::vector<std::string> lines = recorder.linesTagged("[PREVDIAG]");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[PREVDIAG] preview: 60.0 Hz, rate 0.5000 | arrived 30 shown ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("| one-shot 0"), std::string::npos);
}

TEST(EnginePreviewDrainTest, DrainsThroughTheCInterface) {
    std::vector<EnginePicture> frames;
    const PreviewDrain none = drainEnginePreviewFrames(nullptr, frames);
    EXPECT_FALSE(none.current);
    EXPECT_EQ(none.paceFps, 0);

    orvelo_player* player = player_create();
    ASSERT_NE(player, nullptr);
    const PreviewDrain idle = drainEnginePreviewFrames(player, frames);
    EXPECT_TRUE(frames.empty());  // nothing plays
    EXPECT_FALSE(idle.current);
    player_destroy(player);
}

}  // namespace
}  // namespace orvelo
