#pragma once

// Drift enforcement, the safety net behind the relay: once a second the Primary beacons its
// clip, frame and play state over the clock channel; a following Backup compares each beacon
// with its own player and, when they disagree for long enough, loads, plays, pauses or
// re-seeks itself through the mirror, learning the bias of its landings as it goes.
//
// Main thread only: beacons arrive on the clock's thread and hearBeaconsOf moves them here.

#include "core/AppTime.h"
#include "sync/SyncTimeBase.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The remote-control command (remote/osc/OSCCommand.h) that each enforcement executes.
class OSCCommand;

namespace orvelo {

class AppSettings;
class SyncClock;
class SyncEngine;
class SyncMirror;
class ThreadHandOff;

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

    static constexpr std::chrono::milliseconds kBeaconPeriod{1000};

    static SyncDrift& shared();

    SyncDrift() = default;
    // Cancels the beacon timer.
    ~SyncDrift() override;
    // Before the first beacon (start-up; a test installs its own).
    void install(SyncDriftServices services);
    // Evaluates each beacon the clock accepts, moved here from the clock's thread. The clock
    // must stop calling before this object goes (start-up's pair lives as long as the process).
    void hearBeaconsOf(SyncClock& clock);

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
    // One evaluation's instant and the waits the mismatch rule weighs.
    struct Moment {
        std::int64_t nowNs = 0;
        std::int64_t settleNs = 0;
        std::int64_t sinceEnforceNs = 0;
    };

    void scheduleBeaconTick();
    void sendBeaconIfPrimary();
    bool mayEvaluate() const;
    bool mismatchAllows(const Moment& moment);
    // The index that loads the Primary's clip, when the mismatch rule lets an enforcement go
    // ahead and this playlist holds the clip.
    std::optional<std::int64_t> clipIndexToLoad(const QString& clipUUID, const Moment& moment);
    void enforce(std::int64_t nowNs, const std::string& logLine, const OSCCommand& command);
    void evaluateSameClip(const DriftBeacon& beacon, const DriftLocalPosition& local, double expected, double fps,
                          const Moment& moment);
    void sampleLandingBias(std::int64_t nowNs, double drift);
    void considerCorrection(const Moment& moment, double drift, double expected, double fps);
    // The seek decided when the mirror had run `deliveriesAtDecision` commands.
    void runCorrection(double targetSec, std::uint64_t deliveriesAtDecision);
    void execute(const OSCCommand& command);

    void setDriftFrames(double frames);
    void setBeaconAgeSec(double seconds);
    void setChainDiverged(bool diverged);

    SyncDriftServices services_;
    ThreadHandOff* beaconsToHere_ = nullptr;
    LocalPositionProvider localPosition_;
    IndexForClipUUID indexForClipUUID_;

    double driftFrames_ = 0;
    double beaconAgeSec_ = -1;
    bool chainDiverged_ = false;

    Scheduler::TaskId beaconTimer_ = 0;
    std::int64_t lastCorrectionNs_ = 0;
    std::int64_t lastEnforceNs_ = 0;
    std::int64_t mismatchSinceNs_ = 0;
    double seekBiasFrames_ = 0;
    std::int64_t biasSampleAfterNs_ = 0;
    std::int64_t biasSampleDeadlineNs_ = 0;
    // The mirror's count of commands run, just after the last correction landed: a landing
    // that another command moved since teaches the bias nothing.
    std::uint64_t deliveriesAtLanding_ = 0;
};

}  // namespace orvelo
