// The hand-over from the preview's render thread to the view: the finished image of the
// newest request is the one shown, frames handed over while a draw runs do not pile up,
// and the view and its render thread go cleanly while a draw is in progress.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "PreviewPictures.h"
#include "player/AJAFramePreviewNSView.h"
#include "player/PreviewRenderWorker.h"
#include "player/PreviewSurface.h"

namespace orvelo {
namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);

QImage flatImage(QRgb colour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QRgb centreOf(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }

// Big enough that drawing it takes milliseconds, long enough for hand-overs to overlap it.
EnginePicture uhdWhite() { return test::flatV210(3840, 2160, {940, 512, 512}); }

TEST(PreviewSurfaceHandover, ShowsTheImageOfTheNewestRequest) {
    struct Present {
        QRgb colour;
        uint64_t generation;
    };
    struct Case {
        const char* what;
        std::vector<Present> presents;
        QRgb shown;
        int repaints;
    };
    const Case cases[] = {
        {"in order", {{kRed, 1}, {kGreen, 2}}, kGreen, 2},
        {"a late image of an older request", {{kGreen, 2}, {kRed, 1}}, kGreen, 1},
        {"a redraw for the same request", {{kRed, 3}, {kGreen, 3}}, kGreen, 2},
        {"the first image, whatever its number", {{kRed, 7}}, kRed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int repaints = 0;
        PreviewSurface surface([&repaints] { ++repaints; });
        for (const Present& present : c.presents) surface.present(flatImage(present.colour), present.generation);
        EXPECT_EQ(centreOf(surface.presentedImage()), c.shown);
        EXPECT_EQ(repaints, c.repaints);
    }
}

TEST(PreviewRenderHandover, TheNewestFrameWinsWhileADrawRuns) {
    std::atomic<int> presents = 0;
    PreviewSurface surface([&presents] { ++presents; });
    surface.setPixelSize(QSize(960, 540));
    PreviewRenderWorker worker(surface);

    constexpr int kFrames = 10;
    worker.submit(uhdWhite(), 1);
    for (int n = 2; n <= kFrames; ++n) worker.submit(test::flatBgra(64, 36, uint8_t(20 * n), 0, 0), uint64_t(n));
    worker.finishRendering();

    EXPECT_EQ(centreOf(surface.presentedImage()), qRgb(20 * kFrames, 0, 0));
    // Frames that arrived while the big one was drawn replaced one another.
    EXPECT_GE(presents.load(), 1);
    EXPECT_LT(presents.load(), kFrames);
}

// The threads of this process that carry a name.
int threadsNamed(const std::string& name) {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) ++count;
    }
    return count;
}

TEST(PreviewRenderHandover, GoesCleanlyWhileADrawRuns) {
    const EnginePicture big = uhdWhite();
    const int before = threadsNamed("ORVELO prevdraw");
    for (int round = 0; round < 3; ++round) {
        std::atomic<int> presents = 0;
        PreviewSurface surface([&presents] { ++presents; });
        surface.setPixelSize(QSize(960, 540));
        {
            PreviewRenderWorker worker(surface);
            worker.submit(big, 1);
            worker.submit(test::flatBgra(64, 36, 255, 0, 0), 2);  // still waiting when the worker goes
        }
        // At most the draw under way finishes (the newest waiting frame is dropped), and
        // nothing is presented once the worker is gone.
        const int atTeardown = presents.load();
        EXPECT_LE(atTeardown, 1);
        QTest::qWait(20);
        EXPECT_EQ(presents.load(), atTeardown);
        EXPECT_EQ(threadsNamed("ORVELO prevdraw"), before) << "the render thread ended with its worker";
    }
}

class PreviewViewHandover : public testing::Test {
protected:
    void SetUp() override {
        view_ = std::make_unique<AJAFramePreviewNSView>();
        view_->resize(800, 600);
        view_->show();
        QCoreApplication::processEvents();
    }
    QImage painted() {
        view_->finishRendering();
        QCoreApplication::processEvents();
        return view_->grab().toImage();
    }
    std::unique_ptr<AJAFramePreviewNSView> view_;
};

TEST_F(PreviewViewHandover, AResizeDuringADrawEndsAtTheNewSize) {
    view_->renderNow(uhdWhite());
    view_->resize(400, 400);
    QCoreApplication::processEvents();
    const QImage image = painted();
    // Drawn for 400 × 400: 400 × 225 at (0, 87), not the 800 × 600 image scaled down.
    EXPECT_EQ(image.pixelColor(200, 86), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(200, 87), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(200, 311), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(200, 312), QColor(Qt::black));
}

TEST_F(PreviewViewHandover, GoesCleanlyWhileADrawRunsAndARepaintIsQueued) {
    view_->renderNow(test::flatBgra(64, 36, 255, 0, 0));
    view_->finishRendering();  // a repaint request is now queued for the view
    view_->renderNow(uhdWhite());
    const int withView = threadsNamed("ORVELO prevdraw");
    ASSERT_GE(withView, 1);
    view_.reset();
    QCoreApplication::processEvents();  // the queued repaint finds no view
    EXPECT_EQ(threadsNamed("ORVELO prevdraw"), withView - 1) << "the view's render thread ended with it";
}

}  // namespace
}  // namespace orvelo
