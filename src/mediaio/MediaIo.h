#pragma once

// The bytes under the demuxer of a media file read by the engine or the transcoder, so
// that a stop or a deadline ends every wait on the file. FFmpeg's own file
// protocol waits inside the kernel's read() on a pipe nobody writes or on a mounted file
// that stopped answering, where its interrupt callback is never asked; here no read waits
// longer than its caller allows. Pipes (FIFOs) are read without blocking, polled in short
// slices; regular files are read on a thread of their own (FileReadThread) that the caller
// stops waiting for; a device is refused.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

extern "C" {
#include <libavutil/error.h>
}

struct AVIOContext;

namespace orvelo {

class FileReadThread;

class MediaIo {
public:
    // Asked between the waits of a read with the moment the read began: 0 lets it wait on,
    // anything else ends it with that AVERROR code.
    using ReadVerdict = std::function<int(std::chrono::steady_clock::time_point readStarted)>;

    // The failure of an open of a device (a terminal, /dev/zero, even through a link): its
    // bytes are no media and may never end.
    static constexpr int kDeviceRefused = FFERRTAG('D', 'E', 'V', '!');

    // Opens `path` for reading, never waiting for a writer; null with `result` set to
    // the AVERROR code of the failure.
    static std::unique_ptr<MediaIo> open(const std::string& path, ReadVerdict verdict, int& result);

    // The file is a pipe (a FIFO): what it holds comes from the program writing it.
    bool readsPipe() const { return streamFd_ >= 0; }
    ~MediaIo();
    MediaIo(const MediaIo&) = delete;
    MediaIo& operator=(const MediaIo&) = delete;

    // For AVFormatContext::pb, with AVFMT_FLAG_CUSTOM_IO; it must be closed before this goes.
    AVIOContext* context() const { return context_; }

private:
    MediaIo(int fd, bool regularFile, ReadVerdict verdict);
    static int readPacket(void* opaque, uint8_t* into, int size);
    static int64_t seek(void* opaque, int64_t offset, int whence);
    int readFile(uint8_t* into, int size);
    int readStream(uint8_t* into, int size);
    int64_t seekFile(int64_t offset, int whence);

    ReadVerdict verdict_;
    // Regular files: the thread that reads them. Streams: the descriptor, polled.
    std::unique_ptr<FileReadThread> fileReads_;
    int streamFd_ = -1;
    int64_t position_ = 0;
    AVIOContext* context_ = nullptr;
};

}  // namespace orvelo
