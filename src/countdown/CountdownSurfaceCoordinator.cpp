#include "countdown/CountdownSurfaceCoordinator.h"

#include "settings/AppSettings.h"

#include <chrono>

namespace orvelo {
namespace {
constexpr std::chrono::milliseconds kApplyDebounce{80};
}

CountdownSurfaceCoordinator::CountdownSurfaceCoordinator(AppSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {}

void CountdownSurfaceCoordinator::start() {
    if (started_) return;
    started_ = true;
    emit applySettings();
    connect(&settings_, &SettingsObject::objectWillChange, this, &CountdownSurfaceCoordinator::scheduleApply);
}

void CountdownSurfaceCoordinator::scheduleApply() {
    // The setting takes its new value after this signal: the debounced apply reads it.
    if (pendingApply_) appScheduler().cancel(*pendingApply_);
    pendingApply_ = appScheduler().schedule(kApplyDebounce, [this] {
        pendingApply_.reset();
        emit applySettings();
    });
}

}  // namespace orvelo
