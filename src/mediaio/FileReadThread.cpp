#include "mediaio/FileReadThread.h"

#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace orvelo {

namespace {

// How often a waiting caller asks whether to give up; the flags it reads are atomics
// nobody signals.
constexpr auto kReadGiveUpPoll = std::chrono::milliseconds(5);

}  // namespace

// Shared by the owner and the thread; whoever lets go last closes the file.
struct FileReadThread::Shared {
    enum class Job { Read, Size };

    Shared(int fd, size_t bufferBytes) : fd(fd), buffer(bufferBytes) {}
    ~Shared() { ::close(fd); }

    const int fd;
    // Written by the thread while a read runs, read by the owner once it has finished.
    std::vector<uint8_t> buffer;
    std::mutex mutex;
    std::condition_variable changed;
    Job job = Job::Read;
    int64_t offset = 0;
    size_t length = 0;
    int64_t result = 0;
    // One call at a time: the thread works while finished < posted.
    uint64_t posted = 0;
    uint64_t finished = 0;
    bool ownerGone = false;

    int64_t runJob() {
        if (job == Job::Size) {
            struct stat status {};
            return ::fstat(fd, &status) == 0 ? int64_t(status.st_size) : -int64_t(errno);
        }
        while (true) {
            const ssize_t count = ::pread(fd, buffer.data(), length, offset);
            if (count >= 0) return count;
            if (errno != EINTR) return -int64_t(errno);
        }
    }

    // Waits until no call is in the thread; 0, or the code the give-up check ended it with.
    int waitIdle(std::unique_lock<std::mutex>& lock, const GiveUpCheck& giveUp) {
        while (finished != posted) {
            changed.wait_for(lock, kReadGiveUpPoll);
            if (finished == posted) break;
            if (const int code = giveUp()) return code;
        }
        return 0;
    }

    // The call's result, or the give-up code.
    int64_t call(std::unique_lock<std::mutex>& lock, Job what, int64_t at, size_t bytes, const GiveUpCheck& giveUp) {
        // A call given up before may still be in the kernel.
        if (const int code = waitIdle(lock, giveUp)) return code;
        job = what;
        offset = at;
        length = bytes;
        ++posted;
        changed.notify_all();
        if (const int code = waitIdle(lock, giveUp)) return code;
        return result;
    }
};

namespace {

void serve(std::shared_ptr<FileReadThread::Shared> shared) {
    pthread_setname_np(pthread_self(), "ORVELO file io");
    std::unique_lock lock(shared->mutex);
    while (true) {
        shared->changed.wait(lock, [&] { return shared->ownerGone || shared->finished != shared->posted; });
        if (shared->finished == shared->posted) break;
        lock.unlock();
        const int64_t result = shared->runJob();
        lock.lock();
        shared->result = result;
        shared->finished = shared->posted;
        shared->changed.notify_all();
    }
}

}  // namespace

FileReadThread::FileReadThread(int fd, size_t bufferBytes) : shared_(std::make_shared<Shared>(fd, bufferBytes)) {
    std::thread(serve, shared_).detach();
}

FileReadThread::~FileReadThread() {
    std::lock_guard lock(shared_->mutex);
    shared_->ownerGone = true;
    shared_->changed.notify_all();
}

int FileReadThread::read(int64_t offset, uint8_t* into, int size, const GiveUpCheck& giveUp) {
    std::unique_lock lock(shared_->mutex);
    const size_t wanted = std::min(size_t(std::max(size, 0)), shared_->buffer.size());
    const int64_t result = shared_->call(lock, Shared::Job::Read, offset, wanted, giveUp);
    if (result > 0) std::memcpy(into, shared_->buffer.data(), size_t(result));
    return int(result);
}

int64_t FileReadThread::size(const GiveUpCheck& giveUp) {
    std::unique_lock lock(shared_->mutex);
    return shared_->call(lock, Shared::Job::Size, 0, 0, giveUp);
}

}  // namespace orvelo
