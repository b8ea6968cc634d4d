/*
 * Serves a FUSE folder out of a backing folder, answering -EIO for writes, closes or syncs while
 * that failure is switched on. The handlers are plain functions, so they find their
 * FailingFuseFolder through FUSE's private data, which the constructor sets to this. An open
 * file's descriptor travels in fh from onCreate or onOpen to onRelease.
 */
#include "FailingFuseFolder.h"

#include <fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

namespace orvelo::test {
namespace {

using Failing = FailingFuseFolder::Failing;

FailingFuseFolder& folder() { return *static_cast<FailingFuseFolder*>(fuse_get_context()->private_data); }
std::string real(const char* path) { return folder().backingPath(path); }
// Reads errno, so it must take the system call's result directly, with no other call in between.
int outcome(int result) { return result < 0 ? -errno : 0; }
int descriptor(const fuse_file_info* file) { return int(file->fh); }

void* onInit(fuse_conn_info*, fuse_config* config) {
    // With zero timeouts the kernel keeps no names or attributes and asks again each time.
    config->entry_timeout = config->attr_timeout = config->negative_timeout = 0;
    // Takes reads and writes past the kernel's page cache, so they reach the handlers below.
    config->direct_io = 1;
    // What init returns becomes the private data of later calls, so folder() depends on this
    // value.
    return fuse_get_context()->private_data;
}

int onGetattr(const char* path, struct stat* status, fuse_file_info* file) {
    // FUSE passes a file only when one is open; otherwise the path is used, and lstat describes a
    // link itself.
    return outcome(file ? ::fstat(descriptor(file), status) : ::lstat(real(path).c_str(), status));
}

int onReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    DIR* listing = ::opendir(real(path).c_str());
    if (!listing) return -errno;
    while (const dirent* entry = ::readdir(listing)) fill(buffer, entry->d_name, nullptr, 0, fuse_fill_dir_flags{});
    ::closedir(listing);
    return 0;
}

int onCreate(const char* path, mode_t mode, fuse_file_info* file) {
    const int opened = ::open(real(path).c_str(), file->flags, mode);
    if (opened < 0) return -errno;
    file->fh = uint64_t(opened);
    return 0;
}

// The mode 0 goes unused, because FUSE does not pass O_CREAT to open.
int onOpen(const char* path, fuse_file_info* file) { return onCreate(path, 0, file); }

int onRead(const char*, char* into, size_t size, off_t offset, fuse_file_info* file) {
    const ssize_t count = ::pread(descriptor(file), into, size, offset);
    return count < 0 ? -errno : int(count);
}

int onWrite(const char*, const char* bytes, size_t size, off_t offset, fuse_file_info* file) {
    // Decided before pwrite, so a failed write leaves the backing file unchanged.
    if (folder().failing(Failing::writes)) return -EIO;
    const ssize_t count = ::pwrite(descriptor(file), bytes, size, offset);
    return count < 0 ? -errno : int(count);
}

// Called at every close(): a network share reports here what it could not store.
int onFlush(const char*, fuse_file_info*) { return folder().failing(Failing::closes) ? -EIO : 0; }

int onRelease(const char*, fuse_file_info* file) { return outcome(::close(descriptor(file))); }

int onFsync(const char*, int, fuse_file_info* file) {
    return folder().failing(Failing::syncs) ? -EIO : outcome(::fsync(descriptor(file)));
}

// Otherwise reports success without syncing anything.
int onFsyncdir(const char*, int, fuse_file_info*) { return folder().failing(Failing::syncs) ? -EIO : 0; }

int onRename(const char* from, const char* to, unsigned int flags) {
    // Plain rename cannot honour flags such as "do not replace", so they are refused rather than
    // ignored.
    if (flags != 0) return -EINVAL;
    return outcome(::rename(real(from).c_str(), real(to).c_str()));
}

int onUnlink(const char* path) { return outcome(::unlink(real(path).c_str())); }

int onChmod(const char* path, mode_t mode, fuse_file_info* file) {
    return outcome(file ? ::fchmod(descriptor(file), mode) : ::chmod(real(path).c_str(), mode));
}

int onTruncate(const char* path, off_t size, fuse_file_info* file) {
    return outcome(file ? ::ftruncate(descriptor(file), size) : ::truncate(real(path).c_str(), size));
}

int onStatfs(const char* path, struct statvfs* status) { return outcome(::statvfs(real(path).c_str(), status)); }

fuse_operations operations() {
    fuse_operations table{};
    table.init = onInit;
    table.getattr = onGetattr;
    table.readdir = onReaddir;
    table.create = onCreate;
    table.open = onOpen;
    table.read = onRead;
    table.write = onWrite;
    table.flush = onFlush;
    table.release = onRelease;
    table.fsync = onFsync;
    table.fsyncdir = onFsyncdir;
    table.rename = onRename;
    table.unlink = onUnlink;
    table.chmod = onChmod;
    table.truncate = onTruncate;
    table.statfs = onStatfs;
    return table;
}

}  // namespace

FailingFuseFolder::FailingFuseFolder(std::string backing, const std::string& mountPoint)
    : backing_(std::move(backing)), mount_(mountPoint, operations(), this, FuseMount::Threads::one) {}

}  // namespace orvelo::test
