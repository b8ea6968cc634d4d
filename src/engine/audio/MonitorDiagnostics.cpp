/*
 * Counts the calls made at three places on the monitor's sound path and logs a summary of each. A
 * note method returns at once when the switch is off; otherwise it adds to its counters, asks its
 * own Interval whether a line is due and, if so, prints and zeroes them. No timer is involved, so
 * a place that is no longer called prints nothing, not a line of zeros.
 */
#include "engine/audio/MonitorDiagnostics.h"

#include <cstdlib>

#include "engine/base/EngineClock.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr int64_t kLineIntervalNs = 1'000'000'000;

}  // namespace

// Only the variable's presence counts: set to 0, it still turns the lines on.
MonitorDiagnostics::MonitorDiagnostics() : enabled_(std::getenv("ZK_MONDIAG") != nullptr) {}

// The first call only starts the clock. After a start at 5.0 s, a call at 5.9 s gets false and one
// at 6.2 s gets true; the next second runs from 6.2 s, so a long pause yields one line, not
// several.
bool MonitorDiagnostics::Interval::due() {
    const int64_t now = engineClockNs();
    if (startNs == 0) startNs = now;
    if (now - startNs < kLineIntervalNs) return false;
    startNs = now;
    return true;
}

// Formatted on the stack: the callback's line must not build a text on the heap.
void MonitorDiagnostics::noteBlock(int lanes, bool monitorOn, int64_t frames, double lane0Energy) {
    if (!enabled_) return;
    ++blocks_;
    if (!blockLine_.due()) return;
    // Only the block count covers the whole interval; the other values are those of the call that
    // found the line due.
    log::diagnosticf(log::switchedOn, "MON-DIAG",
                     "pack: blocks=%llu lanes=%d enabled=%d haveSamples=%d lane0energy=%.0f",
                     static_cast<unsigned long long>(blocks_), lanes, int(monitorOn), int(frames), lane0Energy);
    blocks_ = 0;
}

void MonitorDiagnostics::notePush(int64_t frames, int lanes, int ringLanes, int64_t fill) {
    if (!enabled_) return;
    ++pushCalls_;
    pushedFrames_ += uint64_t(frames);
    if (!pushLine_.due()) return;
    log::diagnosticf(log::switchedOn, "MON-DIAG", "push: calls=%llu frames=%llu lanes=%d ringLanes=%d fill=%llu",
                     static_cast<unsigned long long>(pushCalls_), static_cast<unsigned long long>(pushedFrames_), lanes,
                     ringLanes, static_cast<unsigned long long>(fill));
    pushCalls_ = 0;
    pushedFrames_ = 0;
}

void MonitorDiagnostics::noteCallback(bool starved, int64_t available, size_t capacityFrames, size_t lanes,
                                      bool primed) {
    if (!enabled_) return;
    ++callbacks_;
    if (starved) ++starved_;
    if (!callbackLine_.due()) return;
    log::diagnosticf(log::switchedOn, "MON-DIAG", "aq: cbs=%llu starved=%llu avail=%llu capFrames=%zu NL=%zu primed=%d",
                     static_cast<unsigned long long>(callbacks_), static_cast<unsigned long long>(starved_),
                     static_cast<unsigned long long>(available), capacityFrames, lanes, int(primed));
    callbacks_ = 0;
    starved_ = 0;
}

}  // namespace orvelo::engine
