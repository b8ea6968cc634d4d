#pragma once

// Drift enforcement, the safety net behind the relay: once a second the Primary beacons its
// clip, frame and play state over the clock channel; a following Backup compares each beacon
// with its own player and, when they disagree for long enough, loads, plays, pauses or
// re-seeks itself through the mirror, learning the bias of its landings as it goes.
//
// Main thread only: beacons arrive on the clock's thread and start-up hops them here.

#include "sync/SyncTimeBase.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvelo {

class AppSettings;
class SyncEngine;
class SyncMirror;

// This machine's loaded clip and playhead.
struct DriftLocalPosition {
    // The row's id as canonical UUID text.
    QString uuid;
    std::int64_t frame = 0;
    double fps = 0;
    // Plays and is not paused.
    bool playing = false;
};

// One beacon as the clock channel accepted it.
struct DriftBeacon {
    QString clipUUID;
    std::int64_t frame = 0;
    bool playing = false;
    // The Primary's sync time when it sent the beacon.
    std::int64_t primarySentNs = 0;
};

struct SyncDriftServices {
    SyncEngine* engine = nullptr;
    SyncMirror* mirror = nullptr;
    const AppSettings* settings = nullptr;
    SyncTimeBase time;
    // The Primary's beacon to its Backup (the clock channel's sendBeacon).
    std::function<void(const QString& clipUUID, std::int64_t frame, bool playing)> sendBeacon;
};

class SyncDrift : public QObject {
    Q_OBJECT
public:
    using LocalPositionProvider = std::function<std::optional<DriftLocalPosition>()>;
    // The loadIndex value of the first non-folder row with this id; none when no row has it.
    using IndexForClipUUID = std::function<std::optional<std::int64_t>(const QString& clipUUID)>;

    static SyncDrift& shared();

    SyncDrift() = default;
    // Before the first beacon (start-up; a test installs its own).
    void install(SyncDriftServices services);

    // Primary: the 1 s beacon timer, on the application's scheduler.
    void startBeacons();
    // Cancels the timer and resets what is published.
    void stopBeacons();

    // Backup: one beacon, compared with the local player.
    void evaluate(const DriftBeacon& beacon);

    // Installed by the main window when it is shown.
    void setLocalPosition(LocalPositionProvider provider) { localPosition_ = std::move(provider); }
    void setIndexForClipUUID(IndexForClipUUID provider) { indexForClipUUID_ = std::move(provider); }

    // Published for the status views.
    // The Backup's frame minus the Primary's expected frame while both play one clip.
    double driftFrames() const { return driftFrames_; }
    // Negative until a beacon was evaluated since the last stop, then 0.
    double beaconAgeSec() const { return beaconAgeSec_; }
    // The Primary plays another clip than the one loaded here.
    bool chainDiverged() const { return chainDiverged_; }
    // The landing bias learned from corrections, in frames.
    double seekBiasFrames() const { return seekBiasFrames_; }

signals:
    // Any published value.
    void changed();

private:
    SyncDriftServices services_;
    LocalPositionProvider localPosition_;
    IndexForClipUUID indexForClipUUID_;

    double driftFrames_ = 0;
    double beaconAgeSec_ = -1;
    bool chainDiverged_ = false;

    std::uint64_t beaconTimer_ = 0;
    std::int64_t lastCorrectionNs_ = 0;
    std::int64_t lastEnforceNs_ = 0;
    std::int64_t mismatchSinceNs_ = 0;
    double seekBiasFrames_ = 0;
    std::int64_t biasSampleAfterNs_ = 0;
    std::int64_t biasSampleDeadlineNs_ = 0;
};

}  // namespace orvelo
