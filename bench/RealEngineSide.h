#pragma once

// One machine of a live pair with a real player: the mirror, clock, drift enforcement and
// scheduler wired as the application wires them (LiveMirrorSide), and in place of its
// simulated player the window's own parts over a real engine: a VideoPlayer on a simulated
// AJA card, the transport controllers, the mirror and drift providers, and the OSC command
// dispatcher that carries out what the operator sends and what the Primary relays. Its OSC
// input stays off: commands reach it through handle(). Main thread.

#include "LiveMirrorSide.h"

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/TransportControllers.h"
#include "mainwindow/control/OSCCommandDispatcher.h"
#include "player/AudioMeterState.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCLog.h"
#include "remote/osc/OSCReceiver.h"
#include "settings/SettingsNavigation.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace orvelo::bench {

class RealEngineSide {
public:
    // The engine is started and paired; `outputStableId` names this machine's card.
    RealEngineSide(const QString& name, SyncEngine& engine, UserDefaults& defaults, const QString& folder,
                   const std::string& outputStableId);
    ~RealEngineSide();
    RealEngineSide(const RealEngineSide&) = delete;
    RealEngineSide& operator=(const RealEngineSide&) = delete;

    // Empty when the card came up; otherwise why not.
    const std::string& failure() const { return failure_; }
    // An operator's command, as the OSC input hands it over.
    void handle(const OSCCommand& command) { dispatcher_->handleOSCCommand(command); }
    // Cues the playlist's first row as a double click does.
    void cueFirstRow() { controllers_->activation->handleDoubleClick(0); }

    // The clip file the engine has loaded.
    std::optional<QString> loadedFile() const { return player_->getCurrentFilePath(); }
    // What the card has dropped so far, as the player last polled it.
    std::int64_t droppedFrames() const { return player_->deviceMetrics().framesDropped; }

    test::LiveMirrorSide mirrorSide;

private:
    TransportContext context();

    std::string failure_;
    PlaylistViewState state_;
    AudioMeterState meters_;
    SettingsNavigation navigation_;
    OSCLog oscLog_;
    OSCReceiver oscReceiver_{oscLog_, false};
    std::unique_ptr<VideoPlayer> player_;
    std::unique_ptr<TransportControllers> controllers_;
    std::unique_ptr<OSCCommandDispatcher> dispatcher_;
};

}  // namespace orvelo::bench
