#pragma once

// One machine of a live pair: over a started, paired link, the mirror wired as the
// application wires it (the link's send, the clock channel over UDP on loopback, the
// real-time deadline scheduler handing its actions to the main thread, drift enforcement on
// the clock's beacons, the link reading the mirror's follow state), a playlist and project
// for it, and a simulated player behind it.
// Records every instant the mirror scheduled an action at and when the action ran.
// Main thread.

#include "SimulatedPlayer.h"
#include "core/ThreadHandOff.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "settings/SettingsRegistry.h"
#include "sync/SyncClock.h"
#include "sync/SyncDrift.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"
#include "sync/SyncScheduler.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvelo {
class UserDefaults;
}

namespace orvelo::test {

class LiveMirrorSide {
public:
    // The engine is started and paired; the folder holds this machine's mirrored projects.
    LiveMirrorSide(const QString& name, SyncEngine& engine, UserDefaults& defaults, const QString& folder,
                   SimulatedPlayer::Setup setup);
    ~LiveMirrorSide();
    LiveMirrorSide(const LiveMirrorSide&) = delete;
    LiveMirrorSide& operator=(const LiveMirrorSide&) = delete;

    // An action the mirror scheduled, in local sync time: its deadline, and when it began on
    // the main thread (0 until then).
    struct ScheduledRun {
        std::int64_t deadlineNs = 0;
        std::int64_t ranAtNs = 0;
    };

    // The frame marks this machine's mirror sent.
    std::size_t marksSent() const { return marksSent_; }

    SyncEngine& engine;
    AppSettings settings;
    SettingsRegistry registry{settings};
    ProjectSettingsSync settingsSync;
    PlaylistManager playlist;
    std::unique_ptr<ProjectManager> project;
    ThreadHandOff toMain;
    // Made before the clock, gone after it: the clock's thread hands it beacons.
    SyncDrift drift;
    SyncClock clock;
    SyncScheduler scheduler;
    std::vector<ScheduledRun> scheduled;
    SyncMirror mirror;
    std::unique_ptr<SimulatedPlayer> player;

private:
    std::size_t marksSent_ = 0;
};

// Turns the main loop (calling eachTurn, when given, between turns) until the condition
// holds; false when the patience runs out first.
bool turnLoopUntil(const std::function<bool()>& condition, std::chrono::milliseconds patience,
                   const std::function<void()>& eachTurn = {});

// Brings a newly paired couple to following: the Backup's clock channel aimed at the
// Primary's port and healthy, the Backup following, and the Primary told so by its
// heartbeat. eachTurn moves a stepped link's time on (empty for a link on the machine's clock).
// False, with the step that did not happen in `failure`, when the patience runs out.
bool bringUpFollowing(LiveMirrorSide& primary, LiveMirrorSide& backup, const std::function<void()>& eachTurn,
                      std::string& failure);

}  // namespace orvelo::test
