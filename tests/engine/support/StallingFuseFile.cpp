/*
 * Serves one file from memory through FUSE and can hold its reads back. Requests arrive on the
 * mount's threads at free functions, which find the object through the FUSE context and pass the
 * call on to it. stall() and stallFrom() set under the mutex which reads are held, read() waits on
 * the condition variable, and release() lets them go. The contents and the name are set before
 * mounting and stay unchanged, so the operations read them without the lock.
 */
#include "StallingFuseFile.h"

#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "TestMedia.h"

namespace orvelo::engine::test {

namespace {

// Valid only inside a FUSE operation, and only while private_data is the `this` given to the
// mount.
StallingFuseFile& fileSystem() { return *static_cast<StallingFuseFile*>(fuse_get_context()->private_data); }

int getattrOf(const char* path, struct stat* status, fuse_file_info*) { return fileSystem().getattr(path, status); }
int openOf(const char* path, fuse_file_info* info) { return fileSystem().open(path, info); }
int readOf(const char* path, char* into, size_t size, off_t offset, fuse_file_info* info) {
    return fileSystem().read(path, into, size, offset, info);
}

fuse_operations operations() {
    fuse_operations table{};
    table.getattr = getattrOf;
    table.open = openOf;
    table.read = readOf;
    return table;
}

}  // namespace

StallingFuseFile::StallingFuseFile(const std::string& source, const std::string& name) : name_(name) {
    std::ifstream file(source, std::ios::binary);
    contents_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    mountPoint_ = scratchFolder() + "/fuse-" + name;
    path_ = mountPoint_ + "/" + name;
    if (::mkdir(mountPoint_.c_str(), 0700) != 0) {
        whyNotUsable_ = "cannot make the mount point " + mountPoint_;
        // mount_ stays empty, which makes usable() false and whyNotUsable() return the text set
        // here.
        return;
    }
    // Stalled reads wait on threads of their own while others are served.
    mount_.emplace(mountPoint_, operations(), this, orvelo::test::FuseMount::Threads::several);
}

StallingFuseFile::~StallingFuseFile() {
    // Has to come before the unmount, which waits for the threads that stalled reads are sitting
    // on.
    release();
    mount_.reset();
    ::rmdir(mountPoint_.c_str());
}

int StallingFuseFile::opens() const {
    std::lock_guard lock(mutex_);
    return opens_;
}

void StallingFuseFile::stall(int open) {
    std::lock_guard lock(mutex_);
    stalled_ = true;
    stalledOpen_ = open;
    // Undoes an earlier stallFrom(), so that reads from the file's start are held too.
    stalledFrom_ = 0;
}

void StallingFuseFile::stallFrom(int64_t offset) {
    std::lock_guard lock(mutex_);
    stalled_ = true;
    stalledOpen_ = kEveryOpen;
    stalledFrom_ = offset;
}

void StallingFuseFile::release() {
    std::lock_guard lock(mutex_);
    stalled_ = false;
    released_.notify_all();
}

int StallingFuseFile::readsWaiting() const {
    std::lock_guard lock(mutex_);
    return readsWaiting_;
}

int StallingFuseFile::getattr(const char* path, struct stat* status) const {
    std::memset(status, 0, sizeof *status);
    if (std::strcmp(path, "/") == 0) {
        status->st_mode = S_IFDIR | 0500;
        status->st_nlink = 2;
        return 0;
    }
    // FUSE gives paths from the root of the mount, with a leading slash.
    if (path != "/" + name_) return -ENOENT;
    status->st_mode = S_IFREG | 0400;
    status->st_nlink = 1;
    status->st_size = off_t(contents_.size());
    return 0;
}

int StallingFuseFile::open(const char* path, fuse_file_info* info) {
    if (path != "/" + name_) return -ENOENT;
    if ((info->flags & O_ACCMODE) != O_RDONLY) return -EACCES;
    // Past the page cache: every read asks the file system.
    info->direct_io = 1;
    std::lock_guard lock(mutex_);
    // The kernel hands this number back with each read through the same open, which is how
    // stall(2) holds the second open's reads alone. Numbers start at 1, so none equals kEveryOpen.
    info->fh = uint64_t(++opens_);
    return 0;
}

int StallingFuseFile::read(const char*, char* into, size_t size, int64_t offset, const fuse_file_info* info) {
    {
        std::unique_lock lock(mutex_);
        // Judged by where the read ends: after stallFrom(4096), 4096 bytes from offset 0 are
        // answered, but 8192 bytes from offset 0 wait.
        const auto held = [&] {
            return stalled_ && (stalledOpen_ == kEveryOpen || uint64_t(stalledOpen_) == info->fh) &&
                   offset + int64_t(size) > stalledFrom_;
        };
        if (held()) {
            ++readsWaiting_;
            // Tested again on each wake, so a stall set anew before this thread runs keeps the
            // read waiting.
            released_.wait(lock, [&] { return !held(); });
            --readsWaiting_;
        }
    }
    // Zero bytes mean the end of the file. Leaving here also keeps the subtraction below from
    // wrapping: in a file of 1000 bytes, a read of 4096 at 600 returns 400.
    if (offset >= int64_t(contents_.size())) return 0;
    const size_t count = std::min(size, contents_.size() - size_t(offset));
    std::memcpy(into, contents_.data() + offset, count);
    return int(count);
}

}  // namespace orvelo::engine::test
