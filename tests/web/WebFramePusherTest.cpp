// The web frame pusher against a real engine player: what the engine answers, what the
// pushed picture holds, and how stopping and destroying treat work still queued.

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QTest>
#include <QUuid>

#include <cstring>
#include <string>
#include <vector>

#include "Patience.h"
#include "engine/player_api.h"
#include "log/Log.h"
#include "web/LiveSynthPushGate.h"
#include "web/WebFramePusher.h"
#include "web/WebPictureDrawing.h"

namespace orvelo {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// An engine player behind an open gate, as the application's player keeps it, with an
// HD output whatever the machine's screens are.
struct EnginePlayer {
    orvelo_player* handle = player_create();
    LiveSynthPushGate gate;
    EnginePlayer() {
        player_set_default_output_format(handle, kWidth, kHeight, 25.0);
        gate.setPlayerRef(handle);
    }
    ~EnginePlayer() {
        gate.setPlayerRef(nullptr);
        player_destroy(handle);
    }
};

QString pageKey() {
    return QStringLiteral("/ORVELO-Web/%1.orveloweb").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

struct Answer {
    std::int32_t code = 0;
    double milliseconds = -1;
};

// Answers in the order they reached the main thread.
struct Answers {
    std::vector<Answer> got;
    WebFramePusher::Done recorder() {
        return [this](std::int32_t code, double milliseconds) { got.push_back({code, milliseconds}); };
    }
    bool waitFor(size_t count) {
        return QTest::qWaitFor([&] { return got.size() >= count; }, test::kPatienceMs);
    }
};

std::int32_t pushAndWait(WebFramePusher& pusher, const QImage& image, int width, int height) {
    Answers answers;
    pusher.ingest(image, width, height, answers.recorder());
    if (!answers.waitFor(1)) return -100;
    return answers.got.front().code;
}

QImage solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// One-pixel checks of two colours with no dark channel: any blend of them is lighter than
// the bars, and a blend shows that the image was smoothed.
const QRgb kLight = qRgb(240, 200, 40);
const QRgb kDeep = qRgb(40, 60, 220);

QImage checkerboard(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) line[x] = (x + y) % 2 == 0 ? kLight : kDeep;
    }
    return image;
}

// The picture's pixel as an ARGB word (its bytes B, G, R, A in memory).
QRgb pixelAt(orvelo_pixel_buffer* picture, int x, int y) {
    const uint8_t* p =
        pixel_buffer_get_base_address(picture) + size_t(y) * pixel_buffer_get_bytes_per_row(picture) + size_t(x) * 4;
    return qRgba(p[2], p[1], p[0], p[3]);
}

TEST(WebFramePusher, PushesReachTheEngineWhichAnswersForThem) {
    EnginePlayer engine;
    int32_t width = 0;
    int32_t height = 0;
    player_get_synth_output_spec(engine.handle, &width, &height, nullptr);
    ASSERT_EQ(QSize(width, height), QSize(kWidth, kHeight));
    WebFramePusher pusher(pageKey(), engine.gate);
    const QImage page = solid({kWidth, kHeight}, Qt::white);

    struct Case {
        const char* name;
        QSize raster;
        std::int32_t code;
        const char* refusal;  // what the engine says of the picture when it refuses it
    };
    const Case cases[] = {
        {"a page not loaded is only cached", {kWidth, kHeight}, 1, nullptr},
        {"a picture of another raster is refused by the engine",
         {1280, 720},
         0,
         "is 1280x720, the output is 1920x1080"},
        {"the raster back again is cached", {kWidth, kHeight}, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log::Recorder recorder;
        EXPECT_EQ(pushAndWait(pusher, page, c.raster.width(), c.raster.height()), c.code);
        // The pictures follow the raster asked for: the pool is remade when it changes.
        const bool refused = c.refusal != nullptr && recorder.lines().size() == 1 &&
                             recorder.lines().front().find(c.refusal) != std::string::npos;
        EXPECT_EQ(refused, c.refusal != nullptr);
    }
}

TEST(WebFramePusher, NothingIsPushedWithoutAPicture) {
    EnginePlayer engine;
    WebFramePusher pusher(pageKey(), engine.gate);
    const QImage page = solid({kWidth, kHeight}, Qt::white);
    struct Case {
        const char* name;
        QImage image;
        QSize raster;
        const char* logLine;  // null: nothing logged
    };
    const Case cases[] = {
        {"a raster of no size", page, {0, 0}, nullptr},
        {"a raster of negative height", page, {kWidth, -1}, nullptr},
        {"an empty image", QImage(), {kWidth, kHeight}, nullptr},
        {"a raster no picture can have", page, {20000, kHeight}, "[WEB] could not create a 20000x1080 buffer pool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log::Recorder recorder;
        EXPECT_EQ(pushAndWait(pusher, c.image, c.raster.width(), c.raster.height()), -1);
        if (c.logLine == nullptr)
            EXPECT_TRUE(recorder.lines().empty());
        else
            EXPECT_EQ(recorder.lines(), std::vector<std::string>{c.logLine});
    }
    // The pool that could not be made leaves the pusher working.
    EXPECT_EQ(pushAndWait(pusher, page, kWidth, kHeight), 1);
}

// The pushed picture as the engine shows it: the page is loaded, so each push becomes its
// current picture.
TEST(WebFramePusher, ThePushedPictureHoldsTheSnapshotPlacedInTheRaster) {
    EnginePlayer engine;
    const QString key = pageKey();
    ASSERT_TRUE(player_load_video_file(engine.handle, key.toUtf8().constData()));
    WebFramePusher pusher(key, engine.gate);

    struct Case {
        const char* name;
        QSize image;
        QRect drawn;
        bool bars;
        bool exact;  // a pixel-for-pixel copy; otherwise smoothed
    };
    const Case cases[] = {
        {"the raster's size is copied one to one", {1920, 1080}, {0, 0, 1920, 1080}, false, true},
        {"two pixels off is stretched without bars", {1918, 1081}, {0, 0, 1920, 1080}, false, false},
        {"a 5:4 image is fitted with bars left and right", {1280, 1024}, {285, 0, 1350, 1080}, true, false},
        {"a wide image keeps its pixels with bars above and below", {1920, 800}, {0, 140, 1920, 800}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = checkerboard(c.image);
        ASSERT_EQ(pushAndWait(pusher, image, kWidth, kHeight), 3);
        orvelo_pixel_buffer* shown = player_get_current_frame(engine.handle);
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(pixel_buffer_get_pixel_format(shown), PIXEL_FORMAT_BGRA);
        int outside = 0;
        int notBlack = 0;
        int mismatched = 0;
        int dark = 0;
        int blended = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const QRgb pixel = pixelAt(shown, x, y);
                if (!c.drawn.contains(x, y)) {
                    ++outside;
                    notBlack += pixel != qRgba(0, 0, 0, 255);
                } else if (c.exact) {
                    mismatched += pixel != image.pixel(x - c.drawn.x(), y - c.drawn.y());
                } else {
                    dark += qAlpha(pixel) != 255 || qRed(pixel) < 40 || qGreen(pixel) < 60 || qBlue(pixel) < 40;
                    blended += pixel != kLight && pixel != kDeep;
                }
            }
        }
        pixel_buffer_release(shown);
        EXPECT_EQ(outside > 0, c.bars);
        EXPECT_EQ(notBlack, 0);
        EXPECT_EQ(mismatched, 0);
        EXPECT_EQ(dark, 0);
        EXPECT_EQ(blended > 0, !c.exact) << "smoothed only when scaled";
    }
}

TEST(WebFramePusher, PicturesOfOneRasterComeBackFromThePool) {
    EnginePlayer engine;
    const QString key = pageKey();
    ASSERT_TRUE(player_load_video_file(engine.handle, key.toUtf8().constData()));
    WebFramePusher pusher(key, engine.gate);
    const QImage page = solid({kWidth, kHeight}, Qt::white);
    // The engine keeps the newest picture; the one before goes back to the pool.
    std::vector<orvelo_pixel_buffer*> shown;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(pushAndWait(pusher, page, kWidth, kHeight), 3);
        orvelo_pixel_buffer* current = player_get_current_frame(engine.handle);
        shown.push_back(current);
        pixel_buffer_release(current);
    }
    EXPECT_EQ(shown[2], shown[0]);
    EXPECT_EQ(shown[3], shown[1]);
}

// A picture's old contents never show through: the snapshot replaces them, alpha included.
TEST(WebPictureDrawing, ReplacesThePicturesContents) {
    orvelo_pixel_buffer* picture = pixel_buffer_create(PIXEL_FORMAT_BGRA, 64, 36);
    std::memset(pixel_buffer_get_base_address(picture), 0xFF, pixel_buffer_get_bytes_per_row(picture) * 36);
    ASSERT_TRUE(WebPictureDrawing::draw(solid({64, 36}, QColor(200, 100, 0, 128)), picture));
    EXPECT_EQ(pixelAt(picture, 10, 10), qPremultiply(qRgba(200, 100, 0, 128)));
    EXPECT_FALSE(WebPictureDrawing::draw(QImage(), picture));
    pixel_buffer_release(picture);
    orvelo_pixel_buffer* v210 = pixel_buffer_create(PIXEL_FORMAT_V210, 64, 36);
    EXPECT_FALSE(WebPictureDrawing::draw(solid({64, 36}, Qt::white), v210));
    pixel_buffer_release(v210);
}

// The engine's pictures are sRGB: a snapshot of a wider gamut keeps its colours, which in
// sRGB numbers are more saturated than its own.
TEST(WebPictureDrawing, MatchesAWideGamutSnapshotToSRgb) {
    QImage wide = solid({64, 36}, QColor(200, 100, 100));
    wide.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    orvelo_pixel_buffer* picture = pixel_buffer_create(PIXEL_FORMAT_BGRA, 64, 36);
    ASSERT_TRUE(WebPictureDrawing::draw(wide, picture));
    const QRgb drawn = pixelAt(picture, 10, 10);
    EXPECT_GT(qRed(drawn), 205);
    EXPECT_LT(qGreen(drawn), 95);
    EXPECT_EQ(qAlpha(drawn), 255);
    pixel_buffer_release(picture);
}

TEST(WebFramePusher, EveryIngestIsAnsweredOnceInOrder) {
    EnginePlayer engine;
    WebFramePusher pusher(pageKey(), engine.gate);
    const QImage page = solid({kWidth, kHeight}, Qt::white);
    Answers answers;
    const QSize rasters[] = {{kWidth, kHeight}, {0, 0}, {1280, 720}, {kWidth, kHeight}};
    for (QSize raster : rasters) pusher.ingest(page, raster.width(), raster.height(), answers.recorder());
    ASSERT_TRUE(answers.waitFor(4));
    QTest::qWait(50);  // a second answer for any ingest would arrive meanwhile
    ASSERT_EQ(answers.got.size(), 4u);
    const std::int32_t codes[] = {1, -1, 0, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(answers.got[i].code, codes[i]) << i;
        EXPECT_GE(answers.got[i].milliseconds, 0.0) << i;
    }
}

TEST(WebFramePusher, StopRefusesQueuedWorkAndRunsItsActionAfterTheirAnswers) {
    EnginePlayer engine;
    const QString key = pageKey();
    WebFramePusher pusher(key, engine.gate);
    std::vector<std::string> events;
    auto note = [&events](const char* what) {
        return [&events, what](std::int32_t code, double) { events.push_back(what + std::to_string(code)); };
    };
    // Large images fitted with smoothing keep the thread busy while the next one and the
    // stop are queued behind them: several, so that a main thread that loses its processor
    // for the time of one fit still queues the stop first. Every image is made before the
    // first is queued, so that the queueing itself takes no time the thread could use.
    constexpr int kBusy = 4;
    const QImage large = solid({6000, 6000}, Qt::white);
    const QImage small = solid({kWidth, kHeight}, Qt::white);
    for (int busy = 0; busy < kBusy; ++busy) pusher.ingest(large, kWidth, kHeight, note("busy "));
    pusher.ingest(small, kWidth, kHeight, note("queued "));
    bool drained = false;
    pusher.stop([&] {
        events.push_back("then");
        // The coordinator's drained action: forget the page's frames.
        player_drop_live_synth(engine.handle, key.toUtf8().constData());
        drained = true;
    });
    pusher.ingest(small, kWidth, kHeight, note("after "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return drained && events.size() == kBusy + 3; }, test::kPatienceMs));
    EXPECT_EQ(events[kBusy], "queued -1");
    EXPECT_EQ(events[kBusy + 1], "then");
    EXPECT_EQ(events[kBusy + 2], "after -1");

    // No push after the drop put the page back into the engine's cache.
    log::Recorder recorder;
    ASSERT_TRUE(player_load_video_file(engine.handle, key.toUtf8().constData()));
    EXPECT_TRUE(recorder.contains("[WEB] live synth clip loaded: " + key.toStdString() +
                                  " (1920x1080 @ 25.000, first frame = black (page not painted yet))"));
}

TEST(WebFramePusher, StoppingAStoppedPusherStillRunsTheAction) {
    EnginePlayer engine;
    WebFramePusher pusher(pageKey(), engine.gate);
    int thens = 0;
    pusher.stop([&] { ++thens; });
    pusher.stop([&] { ++thens; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return thens == 2; }, test::kPatienceMs));
}

TEST(WebFramePusher, DestroyedWithAnswersOutstandingDropsThem) {
    EnginePlayer engine;
    int answered = 0;
    {
        WebFramePusher pusher(pageKey(), engine.gate);
        for (int i = 0; i < 5; ++i)
            pusher.ingest(solid({kWidth, kHeight}, Qt::white), kWidth, kHeight,
                          [&](std::int32_t, double) { ++answered; });
        pusher.stop([&] { ++answered; });
    }
    QTest::qWait(50);
    EXPECT_EQ(answered, 0);
}

TEST(WebFramePusher, APushAfterThePlayerWentIsRefused) {
    EnginePlayer engine;
    WebFramePusher pusher(pageKey(), engine.gate);
    engine.gate.setPlayerRef(nullptr);
    EXPECT_EQ(pushAndWait(pusher, solid({kWidth, kHeight}, Qt::white), kWidth, kHeight), 0);
}

}  // namespace
}  // namespace orvelo
