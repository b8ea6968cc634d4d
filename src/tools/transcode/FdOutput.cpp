/*
 * Gives FFmpeg an output context whose write and seek callbacks work on a file descriptor. The
 * object passes itself as the opaque pointer, so it must outlive any use of the context. Both
 * callbacks share position_: a seek only moves it, and the next write starts there and advances
 * it.
 */
#include "tools/transcode/FdOutput.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace orvelo {

namespace {

// Large enough that a ProRes picture goes out in a few writes.
constexpr int kBufferSize = 1 << 20;

}  // namespace

FdOutput::FdOutput(int fd) : fd_(fd) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer) return;
    context_ = avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &FdOutput::write, &FdOutput::seek);
    // The context did not take the buffer over, so it is freed here.
    if (!context_) av_free(buffer);
}

FdOutput::~FdOutput() {
    if (!context_) return;
    // Freed through the context, since FFmpeg may have replaced the first buffer, and freeing the
    // context leaves its buffer alone.
    av_freep(&context_->buffer);
    avio_context_free(&context_);
}

// Positioned writes: the descriptor's own offset is neither needed nor moved.
int FdOutput::write(void* opaque, std::uint8_t* data, int size) {
    auto* self = static_cast<FdOutput*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t written = ::pwrite(self->fd_, data + done, std::size_t(size - done), self->position_);
        if (written < 0) {
            if (errno == EINTR) continue;
            return AVERROR(errno);
        }
        // Without this, a write that makes no progress would loop forever.
        if (written == 0) return AVERROR(EIO);
        done += int(written);
        self->position_ += written;
    }
    return done;
}

std::int64_t FdOutput::seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<FdOutput*>(opaque);
    struct stat status {};
    // AVSEEK_FORCE is a flag added to the mode; it is cleared so the cases match.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        if (::fstat(self->fd_, &status) != 0) return AVERROR(errno);
        return status.st_size;
    case SEEK_SET: self->position_ = offset; break;
    case SEEK_CUR: self->position_ += offset; break;
    case SEEK_END:
        if (::fstat(self->fd_, &status) != 0) return AVERROR(errno);
        self->position_ = status.st_size + offset;
        break;
    default: return AVERROR(EINVAL);
    }
    return self->position_;
}

}  // namespace orvelo
