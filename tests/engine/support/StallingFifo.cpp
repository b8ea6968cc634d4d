/*
 * Feeds a named pipe from a thread that the constructor starts and the destructor joins. The
 * source is read and trimmed before the FIFO is made, so a source that is too short throws before
 * anything is created. The thread waits for a reader, passes on the part in whatever pieces the
 * pipe takes, then idles with its end open until a flag tells it to leave. The threads signal each
 * other through atomic flags alone.
 */
#include "StallingFifo.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orvelo::engine::test {

namespace {

// Bounds each sleep and poll, so that a flag set by the other thread is noticed soon.
constexpr int kPollMs = 5;

}  // namespace

StallingFifo::StallingFifo(std::string path, const std::string& source, size_t bytes) : path_(std::move(path)) {
    std::ifstream file(source, std::ios::binary);
    std::string part((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (part.size() < bytes) throw std::runtime_error("the source is shorter than the part to write: " + source);
    part.resize(bytes);
    ::unlink(path_.c_str());
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed at " + path_);
    writer_ = std::thread([this, part = std::move(part)]() mutable { write(std::move(part)); });
}

StallingFifo::~StallingFifo() {
    // Must come before the join: the writer's loops end on this flag when no reader came or the
    // pipe stays full.
    stop_ = true;
    writer_.join();
    ::unlink(path_.c_str());
}

void StallingFifo::write(std::string part) {
    // A reader that lets go makes the write fail with EPIPE instead of ending the process.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    // A non-blocking open for writing fails until a reader has the FIFO open.
    int fd = -1;
    while (fd < 0 && !stop_) {
        fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    size_t written = 0;
    while (fd >= 0 && !stop_ && !closeWriter_) {
        if (written == part.size()) {
            partWritten_ = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            continue;
        }
        pollfd room{fd, POLLOUT, 0};
        // A timeout goes round again to look at the flags.
        if (::poll(&room, 1, kPollMs) <= 0) continue;
        // May take less than offered: if 65536 of 100000 bytes fit, the next round offers the
        // remaining 34464.
        const ssize_t count = ::write(fd, part.data() + written, part.size() - written);
        if (count > 0)
            written += size_t(count);
        else if (errno != EAGAIN && errno != EINTR)
            break;
    }
    if (fd >= 0) ::close(fd);
}

}  // namespace orvelo::engine::test
