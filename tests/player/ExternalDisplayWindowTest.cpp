// The programme window of the external display: it covers its screen, frameless and on
// top, and draws the engine's v210 and BGRA pictures at their presentation times with
// their colours; attached through the engine from the main thread it opens at once (no
// call queued to itself), shows the idle still, and closes with the output. With
// ORVELO_SCREENSHOT_DIR set the grab of the window is saved there for a look (run it
// under Xvfb to see the real window system's window).

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "PreviewPictures.h"
#include "engine/player_api.h"
#include "player/ExternalDisplayBackend.h"
#include "player/ExternalDisplayPresenter.h"
#include "player/ExternalDisplayWindow.h"

namespace orvelo::player {
namespace {

constexpr uint32_t kProgrammeScreen = 42;
constexpr int kDrawTimeoutMs = 5000;

// Left half red, right half blue.
EnginePicture redAndBlueHalves(int32_t width, int32_t height) {
    EnginePicture picture = test::flatBgra(width, height, 255, 0, 0);
    for (int32_t line = 0; line < height; ++line) {
        uint8_t* pixel = picture.row(line) + size_t(width / 2) * 4;
        for (int32_t x = width / 2; x < width; ++x, pixel += 4) {
            pixel[0] = 255;
            pixel[2] = 0;
        }
    }
    return picture;
}

double nowSeconds() { return double(player_clock_now_ns()) / 1e9; }

bool near(const QColor& shown, const QColor& expected, int tolerance = 3) {
    return std::abs(shown.red() - expected.red()) <= tolerance &&
           std::abs(shown.green() - expected.green()) <= tolerance &&
           std::abs(shown.blue() - expected.blue()) <= tolerance;
}

ExternalDisplayWindow* openProgrammeWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<ExternalDisplayWindow*>(widget)) return window;
    }
    return nullptr;
}

TEST(ExternalDisplayWindow, CoversItsScreenAndDrawsEachPictureWithItsColours) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ExternalDisplayWindow window(screen);
    std::atomic<int> refreshes{0};
    ExternalDisplayPresenter presenter(
        &window, 60, [](void* count) { ++*static_cast<std::atomic<int>*>(count); }, &refreshes);

    EXPECT_EQ(window.geometry(), screen->geometry());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    const QSize size = window.size();
    ASSERT_TRUE(presenter.enqueue(redAndBlueHalves(1920, 1080), nowSeconds()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return near(window.grab().toImage().pixelColor(size.width() / 4, size.height() / 2), Qt::red); },
        kDrawTimeoutMs));
    const QImage halves = window.grab().toImage();
    if (const QString folder = qEnvironmentVariable("ORVELO_SCREENSHOT_DIR"); !folder.isEmpty())
        halves.save(folder + QStringLiteral("/extdisplay-window.png"));
    EXPECT_TRUE(near(halves.pixelColor(size.width() * 3 / 4, size.height() / 2), Qt::blue));
    EXPECT_GT(refreshes.load(), 0);

    // A picture due later is not drawn before its time; a v210 grey then replaces it.
    const double later = nowSeconds() + 0.3;
    ASSERT_TRUE(presenter.enqueue(test::flatV210(1920, 1080, {502, 512, 512}), later));
    EXPECT_TRUE(near(window.grab().toImage().pixelColor(size.width() / 4, size.height() / 2), Qt::red));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return near(window.grab().toImage().pixelColor(size.width() / 4, size.height() / 2), QColor(128, 128, 128),
                        4);
        },
        kDrawTimeoutMs));
    EXPECT_GE(nowSeconds(), later);

    // Stills are asked for on the engine's idle thread; the main thread shows them later.
    const auto fromEngineThread = [](const std::function<void()>& call) { std::thread(call).join(); };
    const QPoint centre(size.width() / 2, size.height() / 2);
    fromEngineThread([&] { presenter.showStill(test::flatBgra(64, 36, 0, 255, 0)); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isStillShown());
    EXPECT_TRUE(near(window.grab().toImage().pixelColor(centre), Qt::green));
    fromEngineThread([&] { presenter.hideStill(); });
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isStillShown());

    // A picture queued after a still was asked for keeps it away; flushing shows black.
    fromEngineThread([&] { presenter.showStill(test::flatBgra(64, 36, 0, 255, 0)); });
    presenter.enqueue(test::flatBgra(64, 36, 255, 255, 255), nowSeconds());
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isStillShown());
    presenter.flush();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return near(window.grab().toImage().pixelColor(centre), Qt::black); }, kDrawTimeoutMs));
}

TEST(ExternalDisplayWindow, AttachedFromTheMainThreadItOpensShowsTheIdleStillAndCloses) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(installExternalDisplayWindows([](const QScreen&) { return kProgrammeScreen; }));
    COutputScreen screens[2] = {{"Operator", 1}, {"Programme", kProgrammeScreen}};
    zk_set_output_screens(screens, 2);

    orvelo_player* player = player_create();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player_initialize_output_by_stable_id(player, "display:42")) << player_get_last_aja_error(player);
    EXPECT_EQ(player_get_active_output_kind(player), 3);
    ExternalDisplayWindow* window = openProgrammeWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->geometry(), screen->geometry());

    player_set_idle_content(player, 1, "");
    ASSERT_TRUE(player_engage_idle_output(player));
    // The logo's ground, RGB (13, 14, 16), fills the corners once the still is up.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return window->isStillShown() && near(window->grab().toImage().pixelColor(2, 2), QColor(13, 14, 16), 2);
        },
        kDrawTimeoutMs));

    player_shutdown_aja_device(player);
    EXPECT_EQ(openProgrammeWindow(), nullptr);
    player_destroy(player);
    zk_install_external_display(nullptr);
    zk_set_output_screens(nullptr, 0);
}

// The engine opens the window from a thread of its own while the main thread keeps polling
// the output (a poll takes the engine's sink mutex): the window work must not wait for the
// sink mutex, nor the poll for the window, or the attach would fail after the main
// thread's time limit.
TEST(ExternalDisplayWindow, AttachedFromAnotherThreadWhileTheMainThreadPollsItOpens) {
    ASSERT_TRUE(installExternalDisplayWindows([](const QScreen&) { return kProgrammeScreen; }));
    COutputScreen screens[2] = {{"Operator", 1}, {"Programme", kProgrammeScreen}};
    zk_set_output_screens(screens, 2);
    orvelo_player* player = player_create();
    ASSERT_NE(player, nullptr);

    std::atomic<bool> done{false};
    bool attached = false;
    std::thread attaching([&] {
        attached = player_initialize_output_by_stable_id(player, "display:42");
        done = true;
    });
    while (!done.load()) {
        (void)player_get_genlock_status(player);
        QCoreApplication::processEvents();
    }
    attaching.join();
    EXPECT_TRUE(attached) << player_get_last_aja_error(player);
    EXPECT_NE(openProgrammeWindow(), nullptr);
    // The screen's pixel size, as the output's genlock text tells it.
    const QSize pixels = openProgrammeWindow()->nativePixelSize();
    EXPECT_TRUE(QString::fromUtf8(player_get_genlock_status(player))
                    .startsWith(QStringLiteral("%1x%2 @ ").arg(pixels.width()).arg(pixels.height())));

    player_shutdown_aja_device(player);
    EXPECT_EQ(openProgrammeWindow(), nullptr);
    player_destroy(player);
    zk_install_external_display(nullptr);
    zk_set_output_screens(nullptr, 0);
}

TEST(ExternalDisplayWindow, ThePointerIsHiddenOverThePictureOnlyWhenAskedAndActive) {
    ExternalDisplayWindow window(QGuiApplication::primaryScreen());
    zk_set_hide_cursor_on_external(false);
    window.updateForOverProgram(true);
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);

    zk_set_hide_cursor_on_external(true);
    window.updateForOverProgram(true);
    // Inactive, the pointer is fenced off this screen (here its own: nothing moves) and keeps its shape.
    const Qt::CursorShape expected =
        QGuiApplication::applicationState() == Qt::ApplicationActive ? Qt::BlankCursor : Qt::ArrowCursor;
    EXPECT_EQ(window.cursor().shape(), expected);
    window.updateForOverProgram(false);
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    zk_set_hide_cursor_on_external(false);
}

}  // namespace
}  // namespace orvelo::player
