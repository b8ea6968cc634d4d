#pragma once

// A whole transport for one test: a real VideoPlayer over the engine, the playlist, the
// project, the shared view state and every transport controller wired as the window wires
// them, on manual time. The mirror is the real one, unpaired until a test pairs the machine,
// with the window's providers installed; what it sends the peer is recorded. Its sync time is
// the engine's own clock, as in the application, so that the start instants it hands the
// player mean what they say; what it schedules for an instant runs on the manual time, once
// the test has advanced that far. The relocation dialog records its requests and answers as
// told.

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
#include "sync/SyncDrift.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"
#include "sync/model/SyncMessage.h"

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

    // This machine as a Primary whose Backup follows it: paired, link up, peer mirroring. A
    // firing Primary carries transport commands out itself on the common deadline (the
    // window does nothing now); without firing it relays them best-effort and the window
    // acts at once.
    enum class Firing { on, off };
    void becomeMirroringPrimary(Firing firing);
    // This machine as a Backup that follows its Primary: paired, link up, not in local control.
    void becomeFollowingBackup();
    // The commands of the relays sent, in order; and of those sent at once without a
    // deadline (the live actions).
    std::vector<OSCCommand> relayedCommands() const;
    std::vector<OSCCommand> directCommands() const;
    // Advances manual time just past the relay's lead, so that what the mirror scheduled for
    // the common deadline runs.
    void passCommonDeadline();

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
    SyncDrift drift;
    AudioMeterState audioMeters;
    SettingsNavigation settingsNavigation;
    PlaylistManager playlist;
    std::unique_ptr<ProjectManager> project;
    PlaylistViewState state{store.store()};

    // Every message the mirror sent the peer, the relays among them, and what it carried
    // out here through its delivery (a command it took, at its deadline).
    std::vector<SyncMessage> sent;
    std::vector<SyncMessage::Relay> relays;
    std::vector<OSCCommand> delivered;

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
