#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <chrono>

#include "ManualTime.h"
#include "PreviewPictures.h"
#include "player/AJAFramePreviewNSView.h"

namespace orvelo {
namespace {

using namespace std::chrono_literals;

class PreviewNSView : public testing::Test {
protected:
    void SetUp() override {
        view_.resize(800, 600);
        view_.show();
        QCoreApplication::processEvents();
    }
    // What the view shows once its frames are drawn and its repaint requests handled.
    QImage shown() {
        view_.finishRendering();
        QCoreApplication::processEvents();
        return view_.grab().toImage();
    }
    AJAFramePreviewNSView view_;
};

TEST_F(PreviewNSView, ShowsBlackBeforeAnyFrame) {
    EXPECT_EQ(shown().pixelColor(400, 300), QColor(Qt::black));
    view_.renderNow();  // nothing to redraw
    EXPECT_EQ(shown().pixelColor(400, 300), QColor(Qt::black));
}

TEST_F(PreviewNSView, DrawsTheFrameLetterboxed) {
    view_.renderNow(test::flatV210(1920, 1080, {940, 512, 512}));
    const QImage image = shown();
    EXPECT_EQ(image.pixelColor(400, 74), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(400, 75), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(400, 524), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(400, 525), QColor(Qt::black));
}

TEST_F(PreviewNSView, TheSamePictureTwiceDrawsOnce) {
    EnginePicture picture = test::flatBgra(160, 90, 255, 255, 255);
    view_.renderNow(picture);
    ASSERT_EQ(shown().pixelColor(400, 300), QColor(Qt::white));

    // Repainted in place: handing over the same picture again is not a new frame.
    for (int32_t line = 0; line < 90; ++line) std::fill_n(picture.row(line), 160 * 4, uint8_t(0));
    view_.renderNow(picture);
    EXPECT_EQ(shown().pixelColor(400, 300), QColor(Qt::white));

    // Without a picture the last one is drawn again.
    view_.renderNow();
    EXPECT_EQ(shown().pixelColor(400, 300), QColor(Qt::black));
}

TEST_F(PreviewNSView, ResizingRedrawsTheLastFrameAtTheNewSize) {
    view_.renderNow(test::flatBgra(1920, 1080, 255, 255, 255));
    ASSERT_EQ(shown().pixelColor(400, 80), QColor(Qt::white));
    view_.resize(400, 400);
    const QImage image = shown();
    ASSERT_EQ(image.size(), QSize(400, 400));
    // 400 × 225 at (0, 87).
    EXPECT_EQ(image.pixelColor(200, 86), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(200, 87), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(200, 311), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(200, 312), QColor(Qt::black));
}

TEST_F(PreviewNSView, IsLiveOnlyWhileShown) {
    EXPECT_TRUE(view_.isLive());
    view_.hide();
    EXPECT_FALSE(view_.isLive());
}

TEST_F(PreviewNSView, MeasuresFrameRateAndSmoothness) {
    test::ManualTime time;
    QSignalSpy fpsChanges(&view_, &AJAFramePreviewNSView::observedFPSChanged);
    view_.recordFrameTiming();
    EXPECT_EQ(view_.observedFPS(), 0.0);  // one frame measures nothing yet
    EXPECT_EQ(view_.smoothness(), 1.0);
    EXPECT_EQ(fpsChanges.count(), 0);

    for (int frame = 0; frame < 20; ++frame) {
        time.advance(40ms);
        view_.recordFrameTiming();
    }
    EXPECT_NEAR(view_.observedFPS(), 25.0, 1e-6);
    EXPECT_NEAR(view_.smoothness(), 1.0, 1e-6);

    // Irregular frames: 20 ms and 60 ms alternately keep the rate and lose smoothness.
    for (int frame = 0; frame < 20; ++frame) {
        time.advance(frame % 2 == 0 ? 20ms : 60ms);
        view_.recordFrameTiming();
    }
    EXPECT_NEAR(view_.observedFPS(), 25.0, 2.5);
    EXPECT_LT(view_.smoothness(), 0.5);

    // A new source: the first frame after the restart only notes its time.
    view_.restartFrameTiming();
    time.advance(1s);
    view_.recordFrameTiming();
    time.advance(20ms);
    view_.recordFrameTiming();
    EXPECT_NEAR(view_.observedFPS(), 50.0, 1e-6);
    EXPECT_EQ(view_.smoothness(), 1.0);
}

}  // namespace
}  // namespace orvelo
