#include "FuseMount.h"

#include <fuse.h>
#include <sys/mount.h>

namespace orvelo::test {

FuseMount::FuseMount(const std::string& mountPoint, const fuse_operations& operations, void* owner, Threads threads)
    : mountPoint_(mountPoint) {
    char program[] = "orvelo-test-fuse";
    char* arguments[] = {program, nullptr};
    fuse_args args = FUSE_ARGS_INIT(1, arguments);
    fuse_ = fuse_new(&args, &operations, sizeof operations, owner);
    // fuse_new may have copied the arguments to add its own.
    fuse_opt_free_args(&args);
    if (fuse_ && fuse_mount(fuse_, mountPoint_.c_str()) != 0) {
        fuse_destroy(fuse_);
        fuse_ = nullptr;
    }
    if (!fuse_) {
        whyNotUsable_ = "FUSE cannot mount here (no /dev/fuse, or no right to mount)";
        return;
    }
    if (threads == Threads::several)
        loop_ = std::thread([this] { fuse_loop_mt(fuse_, 0); });
    else
        loop_ = std::thread([this] { fuse_loop(fuse_); });
}

FuseMount::~FuseMount() {
    if (!fuse_) return;
    fuse_exit(fuse_);
    // A lazy unmount: the connection ends once the last descriptor open on the file system
    // is closed, and the loop's threads, reading the connection, end with it. Only then does
    // libfuse close its end (where it may not unmount itself, it does both).
    if (::umount2(mountPoint_.c_str(), MNT_DETACH) != 0) fuse_unmount(fuse_);
    loop_.join();
    fuse_unmount(fuse_);
    fuse_destroy(fuse_);
}

}  // namespace orvelo::test
