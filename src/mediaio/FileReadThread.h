#pragma once

// The reads of one regular file, each done on a small thread of the file's own, so that
// the caller can stop waiting for a read the kernel does not return: a file on a FUSE or
// network mount that stopped answering blocks in pread() where no signal or flag reaches
// it, and poll() always calls such a file ready. A read given up goes on in the thread,
// which owns the descriptor and the buffer it reads into until the kernel returns; the
// next call waits for it first. The thread closes the file and ends once the owner is
// gone and no read is in the kernel, so destroying the owner never waits.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvelo {

class FileReadThread {
public:
    // Asked between the waits of a call: 0 lets the call wait on, anything else ends it
    // with that (negative) code.
    using GiveUpCheck = std::function<int()>;

    // Takes `fd`, an open regular file; reads hand out at most `bufferBytes` at a time.
    FileReadThread(int fd, size_t bufferBytes);
    ~FileReadThread();
    FileReadThread(const FileReadThread&) = delete;
    FileReadThread& operator=(const FileReadThread&) = delete;

    // Up to `size` bytes at `offset` into `into`: the count read (0 at the end of the
    // file), or a negative code: AVERROR(errno) of a failed read, or the give-up code.
    int read(int64_t offset, uint8_t* into, int size, const GiveUpCheck& giveUp);
    // The file's size in bytes, or a negative code as for read().
    int64_t size(const GiveUpCheck& giveUp);

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace orvelo
