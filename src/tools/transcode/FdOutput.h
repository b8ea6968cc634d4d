#pragma once

// The movie's bytes written through a descriptor the caller opened: FFmpeg's muxer writes and
// seeks through this, and the descriptor is never closed here.

extern "C" {
#include <libavformat/avio.h>
}

#include <cstdint>
#include <memory>

namespace orvelo {

class FdOutput {
public:
    // An output at offset 0 of `fd`; context() is null when it cannot be made.
    explicit FdOutput(int fd);
    ~FdOutput();
    FdOutput(const FdOutput&) = delete;
    FdOutput& operator=(const FdOutput&) = delete;

    AVIOContext* context() const { return context_; }

private:
    static int write(void* opaque, std::uint8_t* data, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    int fd_;
    std::int64_t position_ = 0;
    AVIOContext* context_ = nullptr;
};

}  // namespace orvelo
