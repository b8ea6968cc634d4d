#pragma once

// A Primary and the Backup that follows it, each a mirror with a simulated player, on one
// clock the test steps. What either mirror sends reaches the other's after a short journey;
// the Backup's heartbeat tells the Primary every 250 ms whether it mirrors. Both drive a
// device output, their links are up with a peer of a recent build, and the Backup's clock
// offset to the Primary is known: its boot clock runs 5 s ahead, the wall clocks agree. With
// beacons, the Primary's drift enforcement sends one each second and the Backup's judges it.

#include "ManualTime.h"
#include "SimulatedPlayer.h"
#include "SteppedSyncTime.h"
#include "settings/AppSettings.h"
#include "sync/SyncDrift.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"

#include "../../settings/SettingsTestStore.h"

#include <chrono>
#include <memory>
#include <vector>

namespace orvelo::test {

class SteppedFollowPair {
public:
    struct Machine {
        Machine(SteppedFollowPair& pair, SyncRole role, bool beacons, SimulatedPlayer::Setup setup);

        SettingsTestStore fixture;
        AppSettings settings{fixture.store()};
        SyncEngine engine;
        SteppedSyncTime syncTime;
        SyncMirror mirror;
        SyncDrift drift;
        std::unique_ptr<SimulatedPlayer> player;
        // Everything this machine's mirror sent.
        std::vector<SyncMessage> sent;
    };

    struct Options {
        bool beacons = false;
        // How long the Backup's reader takes to seek (SimulatedPlayer::Setup::seekTime).
        std::chrono::milliseconds backupSeekTime{0};
        // The frames its engine holds decoded ahead (SimulatedPlayer::Setup::framesDecodedAhead).
        std::int64_t backupFramesDecodedAhead = 16;
    };
    SteppedFollowPair();
    explicit SteppedFollowPair(Options options);

    void advance(std::chrono::milliseconds step);
    // The operator presses play on the Primary; both start through the handshake and the
    // relayed play's quiet time passes, after which frame marks are judged.
    void playBoth();

    ManualTime time;
    std::chrono::milliseconds journey{2};
    Machine primary;
    Machine backup;

private:
    void heartbeat();
};

}  // namespace orvelo::test
