/*
 * Serves an empty root folder through FUSE and holds back statfs replies while the volume is
 * stalled. The callbacks run on the mount's threads and reach the object through private_data, so
 * mutex_ guards the flag and both counters.
 */
#include "StallingFuseVolume.h"

#include <fuse.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

namespace orvelo::test {
namespace {

StallingFuseVolume& volume() { return *static_cast<StallingFuseVolume*>(fuse_get_context()->private_data); }

int onGetattr(const char* path, struct stat* status, struct fuse_file_info*) {
    if (std::strcmp(path, "/") != 0) return -ENOENT;
    *status = {};
    status->st_mode = S_IFDIR | 0755;
    status->st_nlink = 2;
    return 0;
}

int onStatfs(const char*, struct statvfs* status) { return volume().statfs(status); }

fuse_operations operations() {
    fuse_operations table{};
    table.getattr = onGetattr;
    table.statfs = onStatfs;
    return table;
}

}  // namespace

StallingFuseVolume::StallingFuseVolume(const std::string& mountPoint) {
    mount_.emplace(mountPoint, operations(), this, FuseMount::Threads::several);
}

StallingFuseVolume::~StallingFuseVolume() {
    // Must come before the unmount: a thread still waiting in statfs() would keep the mount from
    // winding down.
    release();
    mount_.reset();
}

void StallingFuseVolume::stall() {
    const std::lock_guard lock(mutex_);
    stalled_ = true;
}

void StallingFuseVolume::release() {
    {
        const std::lock_guard lock(mutex_);
        stalled_ = false;
    }
    released_.notify_all();
}

int StallingFuseVolume::questions() const {
    const std::lock_guard lock(mutex_);
    return questions_;
}

int StallingFuseVolume::questionsHeld() const {
    const std::lock_guard lock(mutex_);
    return held_;
}

int StallingFuseVolume::statfs(struct statvfs* status) {
    std::unique_lock lock(mutex_);
    ++questions_;
    ++held_;
    // Waiting gives up the mutex, so stall(), release() and the counters stay usable while
    // questions are held. The predicate keeps a spurious wake-up from answering early.
    released_.wait(lock, [this] { return !stalled_; });
    --held_;
    *status = {};
    status->f_bsize = status->f_frsize = 4096;
    status->f_blocks = 1000000;  // 4.096 GB
    status->f_bfree = status->f_bavail = 250000;
    return 0;
}

}  // namespace orvelo::test
