#pragma once

// The bookkeeping of a web page's snapshot loop: the one snapshot in flight and its
// generation, the stall restart, the limit on asking the engine to re-show a cued frame,
// and which refused frames are logged. A value kept by the renderer on the main thread;
// times are seconds of the monotonic clock, passed in.

#include <QSize>

#include <optional>

namespace orvelo {

class WebSnapshotLoop {
public:
    // A snapshot requested more than this long ago is given up.
    static constexpr double kStallSeconds = 5.0;
    // The engine is asked to re-show its cued frame at most this often.
    static constexpr double kCuedRefreshSeconds = 0.25;

    bool snapshotInFlight() const { return snapshotInFlight_; }
    int snapshotGeneration() const { return snapshotGeneration_; }

    // A snapshot is requested at `now`; returns its generation for snapshotFinished().
    int snapshotRequested(double now);
    // The snapshot of `generation` came back at `now`: the milliseconds it took, or none
    // when a newer snapshot or a stall restart has made it stale (then nothing changes).
    std::optional<double> snapshotFinished(int generation, double now);
    // At `now`: when the snapshot in flight has taken more than kStallSeconds, forgets it
    // (its late result will be stale) and returns true, so the loop is started again.
    bool restartIfStalled(double now);

    // A push at `now` replaced the engine's current frame: true when the engine is to be
    // asked to re-show its cued frame, at most once per kCuedRefreshSeconds.
    bool cuedRefreshDue(double now);

    // A push with result `code` at a `raster` refused or not made (code 0 or below): true
    // when it is to be logged, once per raster until a refusal at another raster.
    bool logRefusal(int code, QSize raster);

private:
    bool snapshotInFlight_ = false;
    double snapshotStarted_ = 0;
    int snapshotGeneration_ = 0;
    double lastCuedRefresh_ = 0;
    QSize loggedRejectFor_{0, 0};
};

}  // namespace orvelo
