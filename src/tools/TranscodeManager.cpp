#include "tools/TranscodeManager.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

void TranscodeManager::beginConverting(const QUuid& itemID) {
    isRunning_ = true;
    currentItemID_ = itemID;
    currentProgress_ = 0.0;
    emit changed();
}

void TranscodeManager::setProgress(double fraction) {
    // A reader of the progress draws it as a bar: keep it a number inside the bar.
    const double bounded = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    if (bounded == currentProgress_) return;
    currentProgress_ = bounded;
    emit changed();
}

void TranscodeManager::finishConverting(bool succeeded) {
    if (succeeded && currentItemID_) recentlyCompletedIDs_.insert(*currentItemID_);
    isRunning_ = false;
    currentItemID_.reset();
    currentProgress_ = 0.0;
    emit changed();
}

void TranscodeManager::clearCompletedBadges() {
    if (recentlyCompletedIDs_.isEmpty()) return;
    recentlyCompletedIDs_.clear();
    emit changed();
}

}  // namespace orvelo
