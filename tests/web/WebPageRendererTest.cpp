// A web row's page rendered by the real web engine, its snapshots pushed into a real
// engine player: the page's picture reaches the engine and keeps changing, without stalling
// the main thread, its host window stays out of the operator's sight and reach, what a page
// may not do is refused, failed loads are retried, a page that never finishes still plays and
// a page that takes memory without end is stopped.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QStandardPaths>
#include <QUuid>
#include <QWebEngineProfile>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "EngineLiveFramePlayer.h"
#include "LocalPageServer.h"
#include "engine/player_api.h"
#include "log/Log.h"
#include "web/WebPageProfile.h"
#include "web/WebPageRenderer.h"

namespace orvelo {
namespace {

using namespace std::chrono_literals;

// The colour at the centre of the engine's current picture; none without one.
std::optional<QRgb> centreOfEnginePicture(orvelo_player* player) {
    orvelo_pixel_buffer* picture = player_get_current_frame(player);
    if (picture == nullptr) return std::nullopt;
    const int width = pixel_buffer_get_width(picture);
    const int height = pixel_buffer_get_height(picture);
    const std::uint8_t* pixel = pixel_buffer_get_base_address(picture) +
                                pixel_buffer_get_bytes_per_row(picture) * std::size_t(height / 2) +
                                std::size_t(width / 2) * 4;
    const QRgb colour = qRgb(pixel[2], pixel[1], pixel[0]);
    pixel_buffer_release(picture);
    return colour;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 15s) {
    QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class WebPageRendererTest : public ::testing::Test {
protected:
    std::unique_ptr<WebPageRenderer> rendererFor(const QString& path,
                                                 WebRendererMemoryBound memoryBound = WebRendererMemoryBound()) {
        key_ = QStringLiteral("/ORVELO-Web/%1.orveloweb").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        return std::make_unique<WebPageRenderer>(WebRenderTarget{QUuid::createUuid(), key_, server_.url(path)}, player_,
                                                 player_.gate(), profile_, memoryBound);
    }
    // Loads the row's live clip in the engine, which takes the newest pushed picture.
    bool cueRow() { return player_load_video_file(player_.handle(), key_.toUtf8().constData()); }

    static void stopAndDrain(WebPageRenderer& renderer) {
        bool drained = false;
        renderer.stop([&drained] { drained = true; });
        ASSERT_TRUE(waitUntil([&] { return drained; }));
    }

    // One profile for the whole run, as the application has: the web engine still works on
    // a profile's storage a while after the profile is gone, and a new profile on the same
    // storage beside that work is not something the application ever does. It lives in the
    // test run's own home, which goes with the run.
    static void SetUpTestSuite() {
        profile_ = makeWebPageProfile(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    }
    static void TearDownTestSuite() { profile_.reset(); }

    static inline std::shared_ptr<QWebEngineProfile> profile_;
    test::LocalPageServer server_;
    test::EngineLiveFramePlayer player_{1920, 1080, 25.0};
    QString key_;
};

TEST_F(WebPageRendererTest, AnAnimatedPageReachesTheEngineAndKeepsChanging) {
    auto renderer = rendererFor(QStringLiteral("/counter"));
    renderer->start();
    ASSERT_TRUE(waitUntil([&] { return renderer->pageReady(); }));
    ASSERT_TRUE(waitUntil([&] { return cueRow(); }));

    // The page's own colour, once its first snapshot is in, and not black.
    std::optional<QRgb> first;
    ASSERT_TRUE(waitUntil([&] {
        first = centreOfEnginePicture(player_.handle());
        return first && qBlue(*first) == 255;
    }));
    // While cued, every new snapshot is put on the output: the page's step shows.
    EXPECT_TRUE(waitUntil([&] {
        const auto now = centreOfEnginePicture(player_.handle());
        return now && qRed(*now) != qRed(*first);
    }));
    stopAndDrain(*renderer);
}

// How long the main thread works between two turns while a page is on air is measured by the
// web page benchmark (BM_WebPageOnAir); here, that the snapshots taken off it keep coming.
TEST_F(WebPageRendererTest, SnapshotsOfAnAnimatedPageKeepArrivingAndAreCounted) {
    log::Recorder recorder;
    auto renderer = rendererFor(QStringLiteral("/counter"));
    renderer->start();
    ASSERT_TRUE(waitUntil([&] { return renderer->pageReady(); }));
    // The statistics line of a 5-second window in which snapshots were pushed.
    const std::regex statistics(R"(snapshot [0-9.]+ ms, push [0-9.]+ ms, [0-9.]+ fps)");
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto lines = recorder.linesTagged("[WEB]");
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& line) { return std::regex_search(line, statistics); });
        },
        30s));
    stopAndDrain(*renderer);
}

// The renderer's one top-level window; null when there is none.
QWidget* hostWindow() {
    QWidget* found = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowTitle() == QStringLiteral("Web Page Host")) found = widget;
    return found;
}

TEST_F(WebPageRendererTest, TheHostWindowIsNeitherSeenNorReachedOnTheOperatorsScreens) {
    auto renderer = rendererFor(QStringLiteral("/counter"));
    renderer->start();
    ASSERT_TRUE(waitUntil([&] { return renderer->pageReady(); }));
    QWidget* host = hostWindow();
    ASSERT_NE(host, nullptr);

    // Shown, or the web engine would draw nothing, but beside every screen.
    EXPECT_TRUE(host->isVisible());
    for (const QScreen* screen : QGuiApplication::screens())
        EXPECT_FALSE(host->frameGeometry().intersects(screen->geometry()))
            << "the host window lies on " << screen->name().toStdString();
    // A window manager takes no hold of it (it would pull it back onto a screen and list it
    // in a task bar), and neither focus nor a click ever reaches it.
    const Qt::WindowFlags flags = host->windowHandle()->flags();
    EXPECT_TRUE(flags.testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    stopAndDrain(*renderer);
}

TEST_F(WebPageRendererTest, WhatAPageMayNotDoIsRefused) {
    struct Case {
        const char* path;
        const char* failure;
        QRgb shown;
    };
    const Case cases[] = {
        // Redirected to a local file: the load fails and is retried; no file is shown.
        {"/to-file", "net::ERR_UNSAFE_REDIRECT", 0},
        // The camera is denied: the page paints itself blue when refused.
        {"/camera", nullptr, qRgb(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        log::Recorder recorder;
        auto renderer = rendererFor(QString::fromLatin1(c.path));
        renderer->start();
        if (c.failure != nullptr) {
            const std::string line = "[WEB] page failed to load for " +
                                     server_.url(QString::fromLatin1(c.path)).toStdString() + " (" + c.failure +
                                     ") \u2014 retry in 2 s";
            EXPECT_TRUE(waitUntil([&] { return recorder.contains(line); }));
            EXPECT_FALSE(renderer->pageReady());
        } else {
            ASSERT_TRUE(waitUntil([&] { return renderer->pageReady(); }));
            ASSERT_TRUE(waitUntil([&] { return cueRow(); }));
            EXPECT_TRUE(waitUntil([&] { return centreOfEnginePicture(player_.handle()) == c.shown; }));
        }
        stopAndDrain(*renderer);
    }
}

TEST_F(WebPageRendererTest, APageThatNeverFinishesLoadingStillPlays) {
    auto renderer = rendererFor(QStringLiteral("/endless"));
    renderer->start();
    ASSERT_TRUE(waitUntil([&] { return renderer->pageReady(); }));
    ASSERT_TRUE(waitUntil([&] { return cueRow(); }));
    EXPECT_TRUE(waitUntil([&] { return centreOfEnginePicture(player_.handle()) == qRgb(0, 255, 0); }));
    stopAndDrain(*renderer);
}

TEST_F(WebPageRendererTest, APageThatStopsAnsweringIsRetriedUntilItAnswersAgain) {
    auto renderer = rendererFor(QStringLiteral("/green"));
    renderer->start();
    ASSERT_TRUE(waitUntil([&] { return renderer->pageReady(); }));

    const quint16 port = server_.serverPort();
    const std::string address = server_.url(QStringLiteral("/green")).toStdString();
    server_.close();
    log::Recorder recorder;
    renderer->load();
    const std::string refused =
        "[WEB] page failed to load for " + address + " (net::ERR_CONNECTION_REFUSED) \u2014 retry in 2 s";
    ASSERT_TRUE(waitUntil([&] { return recorder.contains(refused); }));
    ASSERT_TRUE(server_.listen(QHostAddress::LocalHost, port));
    EXPECT_TRUE(waitUntil([&] { return renderer->pageReady(); }));
    EXPECT_EQ(server_.requestsFor(QStringLiteral("/green")), 2);
    stopAndDrain(*renderer);
}

TEST_F(WebPageRendererTest, APageThatKeepsTakingMemoryIsStoppedAtItsBoundAndLoadedLessOften) {
    // Low enough for a test, and well above what the page's process needs to show it.
    constexpr int kBoundMB = 384;
    log::Recorder recorder;
    auto renderer = rendererFor(QStringLiteral("/hungry"), WebRendererMemoryBound(std::int64_t{kBoundMB} << 20));
    renderer->start();

    const std::regex stopped("\\[WEB\\] page stopped for using too much memory for " +
                             server_.url(QStringLiteral("/hungry")).toStdString() + " \\(([0-9]+) MB, more than the " +
                             std::to_string(kBoundMB) + " MB a page may use\\) \u2014 retry in ([0-9]+) s");
    // Each stop: the memory the process held when it was ended, and the wait before the next load.
    std::vector<std::pair<int, int>> stops;
    const auto readStops = [&] {
        stops.clear();
        std::smatch match;
        for (const std::string& line : recorder.linesTagged("[WEB]"))
            if (std::regex_search(line, match, stopped)) stops.emplace_back(std::stoi(match[1]), std::stoi(match[2]));
        return stops.size() >= 2;
    };
    ASSERT_TRUE(waitUntil(readStops, 120s)) << stops.size() << " stops";
    EXPECT_EQ(server_.requestsFor(QStringLiteral("/hungry")), 2);
    for (const auto& [usedMB, retrySeconds] : stops) {
        EXPECT_GT(usedMB, kBoundMB);
        // The page would go on to 2 GB; it is stopped within a few of its steps of the bound.
        EXPECT_LT(usedMB, kBoundMB + 640);
    }
    // The page finished loading in between, yet it waits longer the second time.
    EXPECT_EQ(stops[0].second, 2);
    EXPECT_EQ(stops[1].second, 5);
    // Its row says so until the operator reloads it.
    EXPECT_TRUE(renderer->pageProblem().contains(QStringLiteral("more than 384 MB")))
        << renderer->pageProblem().toStdString();
    renderer->resetRetries();
    EXPECT_TRUE(renderer->pageProblem().isEmpty());
    stopAndDrain(*renderer);
}

TEST_F(WebPageRendererTest, StoppingTwiceDrainsAtOnceTheSecondTime) {
    auto renderer = rendererFor(QStringLiteral("/green"));
    renderer->start();
    stopAndDrain(*renderer);
    bool drainedAgain = false;
    renderer->stop([&] { drainedAgain = true; });
    EXPECT_TRUE(drainedAgain);
}

}  // namespace
}  // namespace orvelo
