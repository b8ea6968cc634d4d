#pragma once

// A FUSE file system of a test's own, mounted at a folder and served on threads of its own
// until it goes. Its operations reach their owner through fuse_get_context()->private_data.
// Mounting needs /dev/fuse and the right to mount; where they are missing the mount is not
// usable and says why.

#include <string>
#include <thread>

struct fuse;
struct fuse_operations;

namespace orvelo::test {

class FuseMount {
public:
    enum class Threads { one, several };

    // `mountPoint` is an empty folder that exists; `owner` is handed to every operation.
    FuseMount(const std::string& mountPoint, const fuse_operations& operations, void* owner, Threads threads);
    // Unmounts and waits for the file system's threads; anything that holds a request
    // back must let it go first.
    ~FuseMount();
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    bool usable() const { return fuse_ != nullptr; }
    const std::string& whyNotUsable() const { return whyNotUsable_; }

private:
    std::string mountPoint_;
    std::string whyNotUsable_;
    struct fuse* fuse_ = nullptr;
    std::thread loop_;
};

}  // namespace orvelo::test
