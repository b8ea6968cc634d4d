/*
 * Carries settings to the surfaces through the installed hooks. A change signal only restarts a
 * timer; when it runs out, apply reads all the settings afresh and calls each hook that is set,
 * whether or not its own setting changed. Hooks therefore have to be installed before start and
 * must bear repeated calls with the same values.
 */
#include "countdown/CountdownSurfaceCoordinator.h"

#include "settings/AppSettings.h"

#include <algorithm>
#include <limits>

namespace orvelo {

namespace {

// Display numbers are unsigned 32-bit; a stored number outside them names no display.
quint32 displayNumber(qint64 stored) {
    // Without this check 4294967297 would wrap to 1 and name a different display.
    if (stored < 0 || stored > std::numeric_limits<quint32>::max()) return 0;
    return static_cast<quint32>(stored);
}

quint16 portNumber(qint64 stored) {
    // Clamped rather than wrapped: 70000 becomes 65535, not 4464, and -1 becomes 0.
    return static_cast<quint16>(std::clamp<qint64>(stored, 0, std::numeric_limits<quint16>::max()));
}

}  // namespace

CountdownSurfaceCoordinator::CountdownSurfaceCoordinator(AppSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {}

CountdownSurfaceCoordinator::~CountdownSurfaceCoordinator() {
    // The scheduled task captures this, so it must not outlive the object.
    if (pendingApply_) appScheduler().cancel(*pendingApply_);
}

void CountdownSurfaceCoordinator::start() {
    if (started_) return;
    started_ = true;
    apply();
    connect(&settings_, &SettingsObject::objectWillChange, this, &CountdownSurfaceCoordinator::scheduleApply);
}

void CountdownSurfaceCoordinator::scheduleApply() {
    // The setting takes its new value after this signal: the debounced apply reads it.
    if (pendingApply_) appScheduler().cancel(*pendingApply_);
    // Changes at 0 and 50 ms lead to one apply, at about 130 ms.
    pendingApply_ = appScheduler().schedule(kApplyDebounce, [this] {
        // Cleared first, so that a change made during apply schedules a new task instead of
        // cancelling this finished one.
        pendingApply_.reset();
        apply();
    });
}

void CountdownSurfaceCoordinator::apply() {
    if (surfaces_.floating) surfaces_.floating(settings_.countdownFloatingEnabled.value());
    if (surfaces_.display) {
        const quint32 displayID = displayNumber(settings_.countdownDisplayID.value());
        surfaces_.display(displayID, settings_.countdownDisplayEnabled.value() && displayID != 0);
    }
    if (surfaces_.web)
        surfaces_.web(settings_.countdownWebEnabled.value(), portNumber(settings_.countdownWebPort.value()),
                      settings_.countdownWebInterface.value());
    if (surfaces_.bmd)
        surfaces_.bmd(settings_.countdownBMDEnabled.value(), settings_.countdownBMDSubDevice.value(),
                      settings_.countdownBMDUse5994.value());
}

}  // namespace orvelo
