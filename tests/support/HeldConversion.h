#pragma once

// A conversion that a test holds in the middle: the transcode manager's worker enters it and
// waits there until the test lets it end, as written or failed, so that a test sees the
// manager's state while a row converts. The real conversion is tested on its own.

#include <condition_variable>
#include <mutex>
#include <optional>

#include "tools/transcode/TranscodeManager.h"

namespace orvelo::test {

class HeldConversion {
public:
    TranscodeManager::Conversion conversion();

    // Main thread: waits until the worker is inside a conversion.
    bool waitUntilHeld();
    // Main thread: waits until a conversion is held, then reports `fraction` from it.
    bool reportProgress(double fraction);
    // Lets the held conversion end: as written when `failure` is empty. Only once one is held.
    void release(std::optional<QString> failure = std::nullopt);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    TranscodeProgress progress_;
    bool held_ = false;
    bool released_ = false;
    std::optional<QString> failure_;
};

}  // namespace orvelo::test
