#include "HeldConversion.h"

#include "Patience.h"

#include <chrono>

namespace orvelo::test {

TranscodeManager::Conversion HeldConversion::conversion() {
    return [this](const TranscodeRequest&, const std::atomic<bool>& cancelled,
                  const TranscodeProgress& progress) -> std::optional<QString> {
        std::unique_lock lock(mutex_);
        progress_ = progress;
        held_ = true;
        released_ = false;
        changed_.notify_all();
        // A cancel ends the conversion as the real one does, at its next turn.
        while (!released_ && !cancelled.load()) changed_.wait_for(lock, std::chrono::milliseconds(10));
        held_ = false;
        return released_ ? failure_ : std::nullopt;
    };
}

bool HeldConversion::waitUntilHeld() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [this] { return held_; });
}

bool HeldConversion::reportProgress(double fraction) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, kPatience, [this] { return held_; })) return false;
    progress_(fraction);
    return true;
}

void HeldConversion::release(std::optional<QString> failure) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(failure);
    released_ = true;
    // Until the worker enters the next conversion, none is held.
    held_ = false;
    changed_.notify_all();
}

}  // namespace orvelo::test
