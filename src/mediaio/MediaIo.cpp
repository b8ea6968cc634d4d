#include "mediaio/MediaIo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include "mediaio/FileReadThread.h"

namespace orvelo {

namespace {

// The demuxer's buffer: packets larger than it are read straight into the packet, one
// copy fewer, so it stays below a picture of a high-rate intra codec.
constexpr int kBufferBytes = 256 << 10;
// The most one read of a regular file fetches at a time: large, so that the hand-over to
// the file's thread is rare.
constexpr size_t kFileReadBytes = 1 << 20;
// How long one poll of a stream waits before the read asks whether to give up.
constexpr int kStreamPollMs = 5;

}  // namespace

std::unique_ptr<MediaIo> MediaIo::open(const std::string& path, ReadVerdict verdict, int& result) {
    // Without O_NONBLOCK a FIFO's open waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result = AVERROR(errno);
        return nullptr;
    }
    struct stat status {};
    const int statusRead = ::fstat(fd, &status);
    if (statusRead != 0 || S_ISDIR(status.st_mode) || S_ISCHR(status.st_mode)) {
        result = statusRead != 0 ? AVERROR(errno) : S_ISDIR(status.st_mode) ? AVERROR(EISDIR) : kDeviceRefused;
        ::close(fd);
        return nullptr;
    }
    const bool regularFile = S_ISREG(status.st_mode) || S_ISBLK(status.st_mode);
    // The file's reads block in their own thread; only streams are polled.
    if (regularFile) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::unique_ptr<MediaIo> io(new MediaIo(fd, regularFile, std::move(verdict)));
    if (!io->context_) {
        result = AVERROR(ENOMEM);
        return nullptr;
    }
    result = 0;
    return io;
}

MediaIo::MediaIo(int fd, bool regularFile, ReadVerdict verdict) : verdict_(std::move(verdict)) {
    if (regularFile)
        fileReads_ = std::make_unique<FileReadThread>(fd, kFileReadBytes);
    else
        streamFd_ = fd;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (!buffer) return;
    context_ = avio_alloc_context(buffer, kBufferBytes, 0, this, readPacket, nullptr, regularFile ? seek : nullptr);
    if (!context_) av_free(buffer);
}

MediaIo::~MediaIo() {
    // FFmpeg may have swapped the buffer for one of its own size: free the one it holds.
    if (context_) av_freep(&context_->buffer);
    avio_context_free(&context_);
    if (streamFd_ >= 0) ::close(streamFd_);
}

int MediaIo::readPacket(void* opaque, uint8_t* into, int size) {
    auto* io = static_cast<MediaIo*>(opaque);
    const int count = io->fileReads_ ? io->readFile(into, size) : io->readStream(into, size);
    return count == 0 ? AVERROR_EOF : count;
}

int MediaIo::readFile(uint8_t* into, int size) {
    const auto started = std::chrono::steady_clock::now();
    const int count = fileReads_->read(position_, into, size, [&] { return verdict_(started); });
    if (count > 0) position_ += count;
    return count;
}

int MediaIo::readStream(uint8_t* into, int size) {
    const auto started = std::chrono::steady_clock::now();
    while (true) {
        pollfd ready{streamFd_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kStreamPollMs);
        if (polled > 0) {
            const ssize_t count = ::read(streamFd_, into, size_t(size));
            if (count >= 0) return int(count);
            if (errno != EAGAIN && errno != EINTR) return AVERROR(errno);
        } else if (polled < 0 && errno != EINTR) {
            return AVERROR(errno);
        }
        if (const int code = verdict_(started)) return code;
    }
}

int64_t MediaIo::seek(void* opaque, int64_t offset, int whence) {
    return static_cast<MediaIo*>(opaque)->seekFile(offset, whence);
}

int64_t MediaIo::seekFile(int64_t offset, int whence) {
    whence &= ~AVSEEK_FORCE;
    if (whence == SEEK_SET || whence == SEEK_CUR) {
        const int64_t target = whence == SEEK_SET ? offset : position_ + offset;
        if (target < 0) return AVERROR(EINVAL);
        position_ = target;
        return position_;
    }
    if (whence != AVSEEK_SIZE && whence != SEEK_END) return AVERROR(EINVAL);
    const auto started = std::chrono::steady_clock::now();
    const int64_t size = fileReads_->size([&] { return verdict_(started); });
    if (size < 0 || whence == AVSEEK_SIZE) return size;
    if (size + offset < 0) return AVERROR(EINVAL);
    position_ = size + offset;
    return position_;
}

}  // namespace orvelo
