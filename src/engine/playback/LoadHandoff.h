#pragma once

// What passes from one load to the next: the media the next load is to take with it
// (set just before that load), and why the last load failed (read by the operator's
// window after it).
//
// Lock: each keeps its own mutex, taken alone.

#include <mutex>
#include <string>
#include <utility>

namespace orvelo::engine {

// The load in preparation: linked audio and still duration, consumed by the next load
// whether it works or not.
class PendingLoad {
public:
    void set(const std::string& linkedAudio, double stillDuration) {
        std::lock_guard lock(mutex_);
        linkedAudioPath_ = linkedAudio;
        stillDuration_ = stillDuration;
    }
    // Hands the pending values over and leaves none behind.
    void take(std::string& linkedAudio, double& stillDuration) {
        std::lock_guard lock(mutex_);
        linkedAudio = std::exchange(linkedAudioPath_, std::string());
        stillDuration = std::exchange(stillDuration_, 0.0);
    }

private:
    std::mutex mutex_;
    std::string linkedAudioPath_;
    double stillDuration_ = 0;
};

// Why the last load failed, in words for the operator; empty after a load that worked.
class LoadError {
public:
    void set(const std::string& text) {
        std::lock_guard lock(mutex_);
        text_ = text;
    }
    std::string text() const {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

}  // namespace orvelo::engine
