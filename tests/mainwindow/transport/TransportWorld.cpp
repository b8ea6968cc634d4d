#include "TransportWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include "Patience.h"
#include "TestMedia.h"
#include "engine/player_api.h"
#include "mainwindow/transport/ClipRange.h"

namespace orvelo::test {
namespace {

std::vector<std::string> clipArguments() {
    std::vector<std::string> arguments{"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=2"};
    const std::vector<std::string> audio = engine::test::audioRampInput(2, 48000, 2);
    arguments.insert(arguments.end(), audio.begin(), audio.end());
    arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "25",
                                       "-c:a", "pcm_s16le", "-shortest"});
    return arguments;
}

}  // namespace

std::string transportClip() { return engine::test::testMediaPath({"transport-2s.mov", clipArguments()}); }

std::string transportClipAt(const std::string& folder, const std::string& fileName) {
    const QString target = QString::fromStdString(folder + "/" + fileName);
    if (!QFile::exists(target)) {
        QDir().mkpath(QString::fromStdString(folder));
        QFile::copy(QString::fromStdString(transportClip()), target);
    }
    return target.toStdString();
}

std::string fileNameOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

PlaylistItem clipRow(const std::string& path) {
    VideoFileInfo info;
    info.filename = QFileInfo(QString::fromStdString(path)).fileName();
    info.frameRate = 25;
    info.totalFrames = 50;
    info.duration = 2;
    info.hasAudio = true;
    info.audioChannels = 2;
    return PlaylistItem(QUrl::fromLocalFile(QString::fromStdString(path)), info);
}

TransportWorld::TransportWorld() {
    ProjectServices services;
    services.settings = &settings;
    services.isPairedBackup = [] { return false; };
    project = std::make_unique<ProjectManager>(services);
    mirror.setTransportInterceptor([this](const OSCCommand& command) {
        intercepted.push_back(command);
        return mirrorTakesCommands;
    });
    mirror.setDirectRelayObserver([this](const OSCCommand& command) { relayedDirect.push_back(command); });
    // The gated play is recorded among the direct relays as a play, in its place.
    mirror.setGatedPlayRelayObserver([this] { relayedDirect.push_back(OSCCommand::plain(OSCCommand::Case::play)); });

    player = std::make_unique<VideoPlayer>(VideoPlayerServices{settings, mirror, audioMeters, settingsNavigation});
    controllers =
        std::make_unique<TransportControllers>(context(), [this](const RelocationRequest& request, auto done) {
            relocationRequests.push_back(request);
            done(relocationAnswer);
        });
    preloader = controllers->preloader.get();
    shuttle = controllers->shuttle.get();
    endOfClip = controllers->endOfClip.get();
    loader = controllers->loader.get();
    observers = controllers->observers.get();
    playPause = controllers->playPause.get();
    navigator = controllers->navigator.get();
    activation = controllers->activation.get();
    autoMode = controllers->autoMode.get();
    scrubFollower = controllers->scrubFollower.get();
}

TransportWorld::~TransportWorld() {
    controllers.reset();
    player.reset();
}

TransportContext TransportWorld::context() {
    return {state, playlist, *project, *player, settings, mirror, syncEngine};
}

void TransportWorld::setRows(QList<PlaylistItem> rows) { playlist.setItems(std::move(rows)); }

bool TransportWorld::waitForLoaded(const QString& path) {
    return QTest::qWaitFor([&] { return player->isFileLoaded() && player->getCurrentFilePath() == path; }, kPatienceMs);
}

bool TransportWorld::settle() {
    return QTest::qWaitFor([&] { return !player->clipWorkPending(); }, kPatienceMs);
}

void TransportWorld::cueOnlyRow(const PlaylistItem& row) {
    setRows({row});
    activation->handleDoubleClick(0);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(player->isFileLoaded());
    ASSERT_TRUE(waitForEngineFrame(cueFrame(row)));
}

void TransportWorld::advance(std::chrono::milliseconds step) {
    constexpr std::chrono::milliseconds kSlice{10};
    // The player's worker runs in real time: what it was handed finishes before time moves on.
    for (std::chrono::milliseconds done{0}; done < step; done += kSlice) {
        QCoreApplication::processEvents();
        settle();
        time.advance(kSlice);
    }
    QCoreApplication::processEvents();
    settle();
}

std::int64_t TransportWorld::engineFrame() const { return player->currentFrameNumberLive(); }

bool TransportWorld::waitForEngineFrame(std::int64_t frame) const {
    return QTest::qWaitFor([&] { return engineFrame() == frame; }, kPatienceMs);
}

bool TransportWorld::waitForLine(const log::Recorder& recorder, const std::string& line) {
    return QTest::qWaitFor([&] { return recorder.contains(line); }, kPatienceMs);
}

bool TransportWorld::engineRolling() const { return player->isPlaying() && !player->isPaused(); }

}  // namespace orvelo::test
