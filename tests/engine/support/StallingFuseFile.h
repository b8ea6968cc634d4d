#pragma once

// One read-only file on a FUSE file system of the test's own, whose reads stop being
// answered on request: a file on a mount that stopped answering, where the kernel's
// read() waits for a reply that does not come and poll() calls the file ready. Every read
// reaches the file system (no page cache), so a stall takes effect at the next read.
// Mounting needs /dev/fuse and the right to mount; where they are missing the file is
// not usable and says why.

#include <sys/stat.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "FuseMount.h"

struct fuse_file_info;

namespace orvelo::engine::test {

class StallingFuseFile {
public:
    // Mounts a file system in a new folder of the scratch folder holding one file named
    // `name` with the bytes of `source`.
    StallingFuseFile(const std::string& source, const std::string& name);
    // Answers the stalled reads, unmounts and waits for the file system's threads.
    ~StallingFuseFile();
    StallingFuseFile(const StallingFuseFile&) = delete;
    StallingFuseFile& operator=(const StallingFuseFile&) = delete;

    bool usable() const { return mount_ && mount_->usable(); }
    // Why the file system could not be mounted.
    const std::string& whyNotUsable() const { return mount_ ? mount_->whyNotUsable() : whyNotUsable_; }
    const std::string& path() const { return path_; }

    // How many times the file has been opened so far; the opens are numbered from 1.
    int opens() const;
    // From now on reads wait for release(): every read, or those through one open.
    static constexpr int kEveryOpen = 0;
    void stall(int open = kEveryOpen);
    // From now on reads that reach `offset` or past it wait for release(), through every
    // open: the file's start (its header) still answers.
    void stallFrom(int64_t offset);
    void release();
    // Reads waiting in the file system now.
    int readsWaiting() const;

    // The file system's operations, called on its threads.
    int getattr(const char* path, struct stat* status) const;
    int open(const char* path, struct fuse_file_info* info);
    int read(const char* path, char* into, size_t size, int64_t offset, const struct fuse_file_info* info);

private:
    std::string contents_;
    std::string name_;
    std::string mountPoint_;
    std::string path_;
    // Why the mount point could not be made.
    std::string whyNotUsable_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stalled_ = false;
    int stalledOpen_ = kEveryOpen;
    int64_t stalledFrom_ = 0;
    int opens_ = 0;
    int readsWaiting_ = 0;
    // Last: unmounted before what its operations use goes.
    std::optional<orvelo::test::FuseMount> mount_;
};

}  // namespace orvelo::engine::test
