#pragma once

// The current clip's information: the VideoFileInfo loading extracted (and that the
// decoder may correct at the clip's end) and the path it was loaded from. Written by
// loading and the decoder thread, read by the application's polls and both engine
// threads.
//
// Lock: its own mutex guards the record and the path. It is a leaf: taken inside the
// media mutex too, it never has another lock taken while it is held.

#include <cstdint>
#include <mutex>
#include <string>

#include "engine/media/VideoFileInfo.h"

namespace orvelo::engine {

class ClipInformation {
public:
    void store(const VideoFileInfo& info, const std::string& path) {
        std::lock_guard lock(mutex_);
        info_ = info;
        path_ = path;
        ++revision_;
    }
    // Replaces the record and keeps the path.
    void update(const VideoFileInfo& info) {
        std::lock_guard lock(mutex_);
        info_ = info;
        ++revision_;
    }
    VideoFileInfo snapshot() const {
        std::lock_guard lock(mutex_);
        return info_;
    }
    // Copies the record into `copy` only when it changed since `revision`, so that a
    // per-frame reader does not copy its texts every frame.
    void refresh(VideoFileInfo& copy, uint64_t& revision) const {
        std::lock_guard lock(mutex_);
        if (revision == revision_) return;
        copy = info_;
        revision = revision_;
    }
    std::string path() const {
        std::lock_guard lock(mutex_);
        return path_;
    }
    // The clip's frame count, read without copying the record.
    int64_t totalFrames() const {
        std::lock_guard lock(mutex_);
        return info_.totalFrames;
    }
    double frameRate() const {
        std::lock_guard lock(mutex_);
        return info_.frameRate;
    }

private:
    mutable std::mutex mutex_;
    VideoFileInfo info_;
    std::string path_;
    // Raised by every write; starts above 0 so that a reader's 0 always refreshes.
    uint64_t revision_ = 1;
};

}  // namespace orvelo::engine
