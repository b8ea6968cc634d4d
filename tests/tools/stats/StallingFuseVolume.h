#pragma once

// An empty FUSE volume whose size questions (statfs) stop being answered on request, as a
// network share that went away: the kernel's statvfs() waits for a reply that does not come.

#include "FuseMount.h"

#include <sys/statvfs.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace orvelo::test {

class StallingFuseVolume {
public:
    // Mounts the volume at `mountPoint`, an empty folder that exists.
    explicit StallingFuseVolume(const std::string& mountPoint);
    // Answers the held questions, unmounts and waits for the file system's threads.
    ~StallingFuseVolume();

    bool usable() const { return mount_ && mount_->usable(); }
    std::string whyNotUsable() const { return mount_ ? mount_->whyNotUsable() : std::string(); }

    void stall();
    void release();
    // Size questions that reached the volume so far, and those held now.
    int questions() const;
    int questionsHeld() const;

    // The file system's operations, on its threads.
    int statfs(struct statvfs* status);

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stalled_ = false;
    int questions_ = 0;
    int held_ = 0;
    // Last: unmounted before what its operations use goes.
    std::optional<FuseMount> mount_;
};

}  // namespace orvelo::test
