/*
 * Builds the transport that the tests drive and makes the clips it plays. The constructor joins
 * settings, mirror, player and controllers, and turns what would leave the program, such as peer
 * messages and relocation requests, into recorded lists. Tests then act through the controllers
 * and wait in one of two ways: settle() and the waitFor calls spin the event loop in real time,
 * while advance() moves manual time in small steps and settles the player between them. The player
 * and project must exist before context() is called, and teardown runs in the reverse order.
 */
#include "TransportWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include "Patience.h"
#include "SyncPairingOfRole.h"
#include "TestMedia.h"
#include "engine/player_api.h"
#include "mainwindow/transport/ClipRange.h"
#include "mainwindow/window/MirrorProviders.h"

namespace orvelo::test {
namespace {

std::vector<std::string> clipArguments() {
    // 25 frames a second for 2 seconds give the 50 frames that clipRow() states; a change here has
    // to be made there too.
    std::vector<std::string> arguments{"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=2"};
    const std::vector<std::string> audio = engine::test::audioRampInput(2, 48000, 2);
    arguments.insert(arguments.end(), audio.begin(), audio.end());
    // These are output options, so they come after both inputs. With -g 25 a keyframe comes at
    // least every 25 frames, and -shortest ends the file with the shorter of the two streams.
    arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "25",
                                       "-c:a", "pcm_s16le", "-shortest"});
    return arguments;
}

}  // namespace

std::string transportClip() { return engine::test::testMediaPath({"transport-2s.mov", clipArguments()}); }

// Gives tests several paths with the same content, so that rows can be told apart by file. A copy
// that already exists is returned as it is.
std::string transportClipAt(const std::string& folder, const std::string& fileName) {
    const QString target = QString::fromStdString(folder + "/" + fileName);
    if (!QFile::exists(target)) {
        // QFile::copy does not create missing folders.
        QDir().mkpath(QString::fromStdString(folder));
        QFile::copy(QString::fromStdString(transportClip()), target);
    }
    return target.toStdString();
}

std::string fileNameOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

// The file information is written down here, not read: just the name comes from the path, so a row
// can also be made for a path that holds no playable clip.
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
    SyncMirrorServices mirrorServices;
    mirrorServices.engine = &syncEngine;
    mirrorServices.drift = &drift;
    mirrorServices.settings = &settings;
    // A relay lands in both lists: in sent as the whole message and in relays as its payload
    // alone.
    mirrorServices.send = [this](const SyncMessage& message) {
        sent.push_back(message);
        if (const auto* relay = std::get_if<SyncMessage::Relay>(&message.payload)) relays.push_back(*relay);
    };
    mirror.install(std::move(mirrorServices));
    mirror.setRelayDelivery([this](const OSCCommand& command) { delivered.push_back(command); });

    player = std::make_unique<VideoPlayer>(VideoPlayerServices{settings, mirror, audioMeters, settingsNavigation});
    // As the application tells the link whether this machine plays.
    syncEngine.providers().setIsPlaying([this] { return player->isPlaying(); });
    // context() dereferences the project and the player, so this call and the controllers below
    // come after both are made.
    installMirrorProviders(context(), drift);
    controllers =
        std::make_unique<TransportControllers>(context(), [this](const RelocationRequest& request, auto done) {
            // The answer is given before the request returns, with the value relocationAnswer has
            // at that moment, so a test sets it beforehand. Left alone it is empty.
            relocationRequests.push_back(request);
            done(relocationAnswer);
        });
    // Borrowed pointers for short access in tests; the controllers object owns what they point to,
    // and they dangle once it is reset.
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

// The providers go first, while the player that context() refers to still exists. The controllers
// follow, and the player they use goes last.
TransportWorld::~TransportWorld() {
    removeMirrorProviders(context(), drift);
    syncEngine.providers().setIsPlaying(nullptr);
    controllers.reset();
    player.reset();
}

void TransportWorld::becomeMirroringPrimary(Firing firing) {
    settings.syncFiringEnabled.set(firing == Firing::on);
    syncEngine.setPairing(pairingOfRole(SyncRole::primary));
    syncEngine.setLinkState(SyncLinkState::connected);
    syncEngine.setPeerMirroring(true);
}

void TransportWorld::passCommonDeadline() {
    // A lead of 80 ms advances time by 90, so the deadline lies behind and not exactly at the
    // current time.
    advance(std::chrono::milliseconds(std::llround(settings.syncLeadMs.value())) + std::chrono::milliseconds(10));
}

void TransportWorld::becomeFollowingBackup() {
    syncEngine.setPairing(pairingOfRole(SyncRole::backup));
    syncEngine.setLinkState(SyncLinkState::connected);
    mirror.setLocalControl(false);
}

std::vector<OSCCommand> TransportWorld::relayedCommands() const {
    std::vector<OSCCommand> commands;
    for (const SyncMessage::Relay& relay : relays) commands.push_back(relay.cmd);
    return commands;
}

std::vector<OSCCommand> TransportWorld::directCommands() const {
    std::vector<OSCCommand> commands;
    for (const SyncMessage::Relay& relay : relays) {
        // A direct relay carries the moment it was sent and nothing to wait for.
        const bool direct =
            relay.atPrimaryNs && !relay.leadMs && !relay.atWallNs && !relay.behindSec && !relay.handshake;
        if (direct) commands.push_back(relay.cmd);
    }
    return commands;
}

TransportContext TransportWorld::context() {
    return {state, playlist, *project, *player, settings, mirror, syncEngine};
}

void TransportWorld::setRows(QList<PlaylistItem> rows) { playlist.setItems(std::move(rows)); }

bool TransportWorld::waitForLoaded(const QString& path) {
    // The path is compared too, because a clip loaded earlier would satisfy the first condition at
    // once.
    return QTest::qWaitFor([&] { return player->isFileLoaded() && player->getCurrentFilePath() == path; }, kPatienceMs);
}

bool TransportWorld::settle() {
    // Waiting this way runs the event loop, which lets outcomes reach the main thread. Returns
    // false if work is still pending when the patience runs out.
    return QTest::qWaitFor([&] { return !player->clipWorkPending(); }, kPatienceMs);
}

void TransportWorld::cueOnlyRow(const PlaylistItem& row) {
    setRows({row});
    activation->handleDoubleClick(0);
    // A failed ASSERT leaves just this function; the calling test carries on unless it checks for
    // the failure itself.
    ASSERT_TRUE(settle());
    ASSERT_TRUE(player->isFileLoaded());
    ASSERT_TRUE(waitForEngineFrame(cueFrame(row)));
}

// Time moves in whole slices of 10 ms, so a step of 25 advances 30. Events and player work are
// finished before each slice, so that what one slice sets off is done before the next.
void TransportWorld::advance(std::chrono::milliseconds step) {
    constexpr std::chrono::milliseconds kSlice{10};
    // The player's worker runs in real time: what it was handed finishes before time moves on.
    for (std::chrono::milliseconds done{0}; done < step; done += kSlice) {
        QCoreApplication::processEvents();
        settle();
        time.advance(kSlice);
    }
    // Finishes what the last slice set off, which the loop no longer reaches.
    QCoreApplication::processEvents();
    settle();
}

std::int64_t TransportWorld::engineFrame() const { return player->currentFrameNumberLive(); }

bool TransportWorld::waitForEngineFrame(std::int64_t frame) const {
    // Asks for exactly this frame, which suits a parked picture; a rolling one can pass it between
    // two looks.
    return QTest::qWaitFor([&] { return engineFrame() == frame; }, kPatienceMs);
}

bool TransportWorld::waitForLine(const log::Recorder& recorder, const std::string& line) {
    // A line logged before the call counts as well, so a test that needs a new one clears the
    // recorder first.
    return QTest::qWaitFor([&] { return recorder.contains(line); }, kPatienceMs);
}

bool TransportWorld::engineRolling() const { return player->isPlaying() && !player->isPaused(); }

}  // namespace orvelo::test
