#pragma once

// A FUSE view of a folder that passes every call through until told to fail one kind of
// operation with EIO, as a dying disk or a network share does. Nothing is cached in the
// kernel, so every call reaches the file system and a failure takes effect at once.

#include <atomic>
#include <string>

#include "FuseMount.h"

namespace orvelo::test {

class FailingFuseFolder {
public:
    enum class Failing { nothing, writes, syncs, closes };

    // Shows `backing` at `mountPoint`, an empty folder that exists.
    FailingFuseFolder(std::string backing, const std::string& mountPoint);
    FailingFuseFolder(const FailingFuseFolder&) = delete;
    FailingFuseFolder& operator=(const FailingFuseFolder&) = delete;

    bool usable() const { return mount_.usable(); }
    const std::string& whyNotUsable() const { return mount_.whyNotUsable(); }

    void fail(Failing what) { failing_ = what; }
    bool failing(Failing what) const { return failing_ == what; }
    std::string backingPath(const char* path) const { return backing_ + path; }

private:
    std::string backing_;
    std::atomic<Failing> failing_ = Failing::nothing;
    // Last: unmounted before what its operations use goes.
    FuseMount mount_;
};

}  // namespace orvelo::test
