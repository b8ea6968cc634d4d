/*
 * Matches each result to its request by a generation number: a new request or a stall restart
 * raises it, so a late result carrying an older number is ignored and cannot clear the flag of a
 * newer snapshot.
 */
#include "web/WebSnapshotLoop.h"

namespace orvelo {

int WebSnapshotLoop::snapshotRequested(double now) {
    snapshotInFlight_ = true;
    snapshotStarted_ = now;
    return ++snapshotGeneration_;
}

std::optional<double> WebSnapshotLoop::snapshotFinished(int generation, double now) {
    if (generation != snapshotGeneration_) return std::nullopt;
    snapshotInFlight_ = false;
    return (now - snapshotStarted_) * 1000.0;
}

bool WebSnapshotLoop::restartIfStalled(double now) {
    // Exactly 5 s in flight is not yet a stall.
    if (!snapshotInFlight_ || now - snapshotStarted_ <= kStallSeconds) return false;
    ++snapshotGeneration_;
    snapshotInFlight_ = false;
    return true;
}

bool WebSnapshotLoop::cuedRefreshDue(double now) {
    if (now - lastCuedRefresh_ < kCuedRefreshSeconds) return false;
    lastCuedRefresh_ = now;
    return true;
}

bool WebSnapshotLoop::logRefusal(int code, QSize raster) {
    if (code > 0 || raster == loggedRejectFor_) return false;
    loggedRejectFor_ = raster;
    return true;
}

}  // namespace orvelo
