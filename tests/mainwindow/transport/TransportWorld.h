#pragma once

// A whole transport for one test: a real VideoPlayer over the engine, the playlist, the
// project, the shared view state and every transport controller wired as the window wires
// them, on manual time. The mirror answers as the test scripts it and records what it was
// asked; the relocation dialog records its requests and answers as told.

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ManualTime.h"
#include "log/Log.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/TransportControllers.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/AudioMeterState.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCCommand.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"

#include "../../settings/SettingsTestStore.h"

namespace orvelo::test {

// A 2 s, 25 fps H.264 clip with a stereo ramp (50 frames), made by ffmpeg once per run.
std::string transportClip();
// The same kind of clip under the given file name in the given folder (made on first use).
std::string transportClipAt(const std::string& folder, const std::string& fileName);

// The file name the engine and the logs show for a clip path.
std::string fileNameOf(const std::string& path);

// A row of the clip, with the file information the engine reads from it.
PlaylistItem clipRow(const std::string& path);

struct TransportWorld {
    TransportWorld();
    ~TransportWorld();

    TransportContext context();
    // Rows replace the playlist; nothing is current.
    void setRows(QList<PlaylistItem> rows);
    // Makes the row the only one and cues it as a double click does; fails the test unless
    // the engine then stands on the row's cue frame.
    void cueOnlyRow(const PlaylistItem& row);
    // Waits (real time) until the engine has the file loaded and published.
    bool waitForLoaded(const QString& path);
    // Waits (real time) until the loads, cues and starts handed to the player's worker have
    // finished and their outcomes are published, with the follow-ups they run at once.
    bool settle();
    // Advances manual time, letting queued main-thread calls and the player's worker run in
    // between.
    void advance(std::chrono::milliseconds step);
    // The engine's picture position, read afresh.
    std::int64_t engineFrame() const;
    // Waits (real time) until the engine stands on the frame: a cue shows it on the engine's worker.
    bool waitForEngineFrame(std::int64_t frame) const;
    // Waits (real time) until a line is logged; the engine logs from its own threads.
    static bool waitForLine(const log::Recorder& recorder, const std::string& line);
    bool engineRolling() const;

    ManualTime time;
    SettingsTestStore store;
    AppSettings settings{store.store()};
    SyncMirror mirror;
    SyncEngine syncEngine;
    AudioMeterState audioMeters;
    SettingsNavigation settingsNavigation;
    PlaylistManager playlist;
    std::unique_ptr<ProjectManager> project;
    PlaylistViewState state{store.store()};

    // What the mirror was asked and told (a gated play for a local resume shows as a play
    // among the direct relays), and how it answers interceptTransport.
    std::vector<OSCCommand> intercepted;
    std::vector<OSCCommand> relayedDirect;
    bool mirrorTakesCommands = false;

    std::vector<RelocationRequest> relocationRequests;
    std::optional<QString> relocationAnswer;

    // Declared after everything they use, so they go first; the player outlives the
    // controllers, whose pre-roll worker drains before it goes.
    std::unique_ptr<VideoPlayer> player;
    std::unique_ptr<TransportControllers> controllers;
    FollowTargetPreloader* preloader = nullptr;
    ShuttleController* shuttle = nullptr;
    EndOfClipHandler* endOfClip = nullptr;
    ClipLoader* loader = nullptr;
    LoadObservers* observers = nullptr;
    PlayPauseController* playPause = nullptr;
    ClipNavigator* navigator = nullptr;
    ActivationController* activation = nullptr;
    AutoModeController* autoMode = nullptr;
    ScrubFrameFollower* scrubFollower = nullptr;
};

}  // namespace orvelo::test
