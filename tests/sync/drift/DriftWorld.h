#pragma once

// One machine's drift enforcement for a test: the link's published state set by the test (no
// link thread), a mirror whose delivery records each command, time that the test steps with
// a clock offset it sets, a local player and playlist that the test describes, and a record
// of the log lines and of the beacons sent.

#include "ManualTime.h"
#include "SteppedSyncTime.h"
#include "log/Log.h"
#include "remote/osc/OSCCommand.h"
#include "settings/AppSettings.h"
#include "sync/SyncDrift.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"

#include "../../settings/SettingsTestStore.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvelo::test {

// Clip ids as the clock channel hands them over: canonical UUID text, upper case.
inline const QString kClipA = QStringLiteral("0B7D5E8A-3C1F-4A52-9D6E-1F2A3B4C5D6E");
inline const QString kClipB = QStringLiteral("9E8D7C6B-5A49-4382-A1B0-C9D8E7F6A5B4");
inline const QString kClipNotHere = QStringLiteral("44444444-4444-4444-8444-444444444444");

class DriftWorld {
public:
    struct Delivered {
        std::int64_t atNs = 0;
        OSCCommand command;
    };
    struct SentBeacon {
        QString clipUUID;
        std::int64_t frame = 0;
        bool playing = false;
    };

    // Paired in the role, link connected, clock healthy; kClipA is row 2 and kClipB row 4 of
    // the playlist; nothing loaded.
    explicit DriftWorld(SyncRole role = SyncRole::backup);

    SyncDriftServices driftServices();

    // The Primary's beacon, sent `sentAgo` before now by its clock.
    DriftBeacon beaconOf(const QString& clipUUID, std::int64_t frame, bool playing,
                         std::chrono::nanoseconds sentAgo = {}) const;
    // Evaluates that beacon here now.
    void beacon(const QString& clipUUID, std::int64_t frame, bool playing, std::chrono::nanoseconds sentAgo = {});
    // Evaluates the beacon now and again after each second until `seconds` more have passed;
    // gives the seconds from the first at which a command was delivered.
    std::vector<int> beaconEverySecond(const QString& clipUUID, std::int64_t frame, bool playing, int seconds);

    void advance(std::chrono::nanoseconds step) { time.advance(step); }
    std::int64_t nowNs() const { return syncTime.localNowNs(); }
    std::vector<std::string> driftLines() const { return recorder.linesTagged("[SYNC-DRIFT]"); }
    // Loads a clip on the local player.
    void load(const QString& clipUUID, std::int64_t frame, double fps, bool playing);

    ManualTime time;
    SteppedSyncTime syncTime{time};
    SettingsTestStore store;
    AppSettings settings{store.store()};
    SyncEngine engine;
    SyncMirror mirror;
    log::Recorder recorder;
    std::optional<DriftLocalPosition> local;
    // Clip id → the loadIndex value of its row.
    std::map<QString, std::int64_t> playlist{{kClipA, 2}, {kClipB, 4}};
    std::vector<Delivered> delivered;
    std::vector<SentBeacon> sentBeacons;
    // Last: destroyed first, while the time it scheduled on still exists.
    SyncDrift drift;
};

}  // namespace orvelo::test
