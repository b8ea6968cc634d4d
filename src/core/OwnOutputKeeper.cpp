#include "core/OwnOutputKeeper.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvelo::own_output {
namespace {

// The latest chunks kept: far more than a busy program writes at info level in a quarter of an
// hour; its pages are touched only as it fills.
constexpr std::uint64_t kRingBytes = 8 * 1024 * 1024;
constexpr std::size_t kChunkBytes = 64 * 1024;
// Room in the pipe for a burst while the keeping process is not scheduled.
constexpr int kPipeBytes = 1024 * 1024;
constexpr std::int64_t kNanosecondsPerMinute = 60'000'000'000;

struct ChunkHead {
    std::int64_t nanoseconds;
    std::uint32_t length;
};

// Shared by this process and the keeping one: records of a chunk head and its bytes, one after
// another around the ring.
struct SharedRing {
    pthread_mutex_t mutex;
    // Bytes written since the start; the oldest record still kept begins at `tail`.
    std::uint64_t head;
    std::uint64_t tail;
    char data[kRingBytes];
};

// On the system's boot clock, which both processes read alike.
std::int64_t nowNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void lockRing(SharedRing& ring) {
    // A process that died holding the lock left the ring whole: records are committed last.
    if (::pthread_mutex_lock(&ring.mutex) == EOWNERDEAD) ::pthread_mutex_consistent(&ring.mutex);
}

void copyIn(SharedRing& ring, std::uint64_t at, const void* bytes, std::size_t size) {
    const std::size_t start = std::size_t(at % kRingBytes);
    const std::size_t first = std::min<std::size_t>(size, kRingBytes - start);
    std::memcpy(ring.data + start, bytes, first);
    std::memcpy(ring.data, static_cast<const char*>(bytes) + first, size - first);
}

void copyOut(const SharedRing& ring, std::uint64_t at, void* bytes, std::size_t size) {
    const std::size_t start = std::size_t(at % kRingBytes);
    const std::size_t first = std::min<std::size_t>(size, kRingBytes - start);
    std::memcpy(bytes, ring.data + start, first);
    std::memcpy(static_cast<char*>(bytes) + first, ring.data, size - first);
}

// In the keeping process, a fork of a program that may have threads: only calls that are
// safe there.
void keep(SharedRing& ring, const char* bytes, std::size_t size) {
    const ChunkHead chunk{nowNanoseconds(), std::uint32_t(size)};
    const std::uint64_t total = sizeof chunk + size;
    lockRing(ring);
    while (ring.head + total - ring.tail > kRingBytes) {
        ChunkHead oldest{};
        copyOut(ring, ring.tail, &oldest, sizeof oldest);
        ring.tail += sizeof oldest + oldest.length;
    }
    copyIn(ring, ring.head, &chunk, sizeof chunk);
    copyIn(ring, ring.head + sizeof chunk, bytes, size);
    ring.head += total;
    ::pthread_mutex_unlock(&ring.mutex);
}

// The keeping process: the program's output arrives on descriptor 0 and goes on to 1.
[[noreturn]] void passOnAndKeep(SharedRing& ring) {
    // What is meant for the program (an interrupt typed at its terminal) must not end its
    // output before the program has ended.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (const int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE}) ::sigaction(signal, &ignore, nullptr);
    ::prctl(PR_SET_NAME, "ORVELO stderr");
    char buffer[kChunkBytes];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // Passed on first: a terminal that went away does not stop the keeping.
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(STDOUT_FILENO, buffer + done, std::size_t(got - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) break;
            done += written;
        }
        keep(ring, buffer, std::size_t(got));
    }
    ::_exit(0);
}

bool isPipeOrSocket(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) != 0 || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
}

std::pair<dev_t, ino_t> fileOf(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return {};
    return {status.st_dev, status.st_ino};
}

// A descriptor of 3 or above, close-on-exec, so that the keeping process can put its two on
// 0 and 1 without losing one.
int above2(int descriptor) {
    if (descriptor < 0 || descriptor > 2) return descriptor;
    const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    ::close(descriptor);
    return moved;
}

struct Keeping {
    std::mutex mutex;
    bool active = false;
    SharedRing* ring = nullptr;
    // Where standard error went before, and the pipe's read end, held open so that a write to
    // standard error never fails for want of a reader.
    int previousError = -1;
    int pipeRead = -1;
    std::pair<dev_t, ino_t> pipe;
    std::thread watcher;
};

// Never destroyed: the watcher may still be waiting while the program's statics go.
Keeping& keeping() {
    static Keeping* made = new Keeping;
    return *made;
}

// Under the mutex. Standard error goes where it went before, unless something else (a
// recording) has taken its place since.
void putStandardErrorBack(Keeping& state) {
    if (state.previousError >= 0 && fileOf(STDERR_FILENO) == state.pipe) ::dup2(state.previousError, STDERR_FILENO);
}

// Waits for the keeping process to end (at the program's end, or if it is killed) and lets
// go of what it used; standard error then goes straight to where it went before.
void watch(pid_t process) {
    int status = 0;
    while (::waitpid(process, &status, 0) < 0 && errno == EINTR) {
    }
    Keeping& state = keeping();
    const std::lock_guard lock(state.mutex);
    putStandardErrorBack(state);
    ::close(std::exchange(state.previousError, -1));
    ::close(std::exchange(state.pipeRead, -1));
    ::munmap(std::exchange(state.ring, nullptr), sizeof(SharedRing));
    state.active = false;
}

SharedRing* makeRing() {
    void* memory = ::mmap(nullptr, sizeof(SharedRing), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    auto* ring = static_cast<SharedRing*>(memory);
    pthread_mutexattr_t attributes;
    ::pthread_mutexattr_init(&attributes);
    ::pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    ::pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    ::pthread_mutex_init(&ring->mutex, &attributes);
    ::pthread_mutexattr_destroy(&attributes);
    ring->head = ring->tail = 0;
    return ring;
}

}  // namespace

bool startKeeping() {
    Keeping& state = keeping();
    const std::lock_guard lock(state.mutex);
    if (state.active) return true;
    // The watcher of a keeping process that ended by itself has done its work.
    if (state.watcher.joinable()) state.watcher.join();
    if (isPipeOrSocket(STDERR_FILENO)) return false;
    SharedRing* ring = makeRing();
    if (ring == nullptr) return false;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        ::munmap(ring, sizeof(SharedRing));
        return false;
    }
    const int reading = above2(ends[0]);
    const int writing = above2(ends[1]);
    const int previous = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    ::fcntl(writing, F_SETPIPE_SZ, kPipeBytes);
    const pid_t process = reading < 0 || writing < 0 || previous < 0 ? -1 : ::fork();
    if (process == 0) {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ::dup2(reading, STDIN_FILENO);
        ::close_range(STDERR_FILENO, ~0U, 0);
        passOnAndKeep(*ring);
    }
    if (process < 0) {
        for (const int descriptor : {reading, writing, previous})
            if (descriptor >= 0) ::close(descriptor);
        ::munmap(ring, sizeof(SharedRing));
        return false;
    }
    ::dup2(writing, STDERR_FILENO);
    ::close(writing);
    state.active = true;
    state.ring = ring;
    state.previousError = previous;
    state.pipeRead = reading;
    state.pipe = fileOf(STDERR_FILENO);
    state.watcher = std::thread(watch, process);
    return true;
}

std::optional<QByteArray> keptSince(int minutes) {
    Keeping& state = keeping();
    std::string records;
    {
        const std::lock_guard lock(state.mutex);
        if (!state.active) return std::nullopt;
        SharedRing& ring = *state.ring;
        lockRing(ring);
        records.resize(std::size_t(ring.head - ring.tail));
        copyOut(ring, ring.tail, records.data(), records.size());
        ::pthread_mutex_unlock(&ring.mutex);
    }
    const std::int64_t since = nowNanoseconds() - std::int64_t(minutes) * kNanosecondsPerMinute;
    QByteArray kept;
    for (std::size_t at = 0; at + sizeof(ChunkHead) <= records.size();) {
        ChunkHead chunk{};
        std::memcpy(&chunk, records.data() + at, sizeof chunk);
        at += sizeof chunk;
        if (chunk.nanoseconds >= since) kept.append(records.data() + at, qsizetype(chunk.length));
        at += chunk.length;
    }
    return kept;
}

void stopKeeping() {
    Keeping& state = keeping();
    std::thread watcher;
    {
        const std::lock_guard lock(state.mutex);
        if (!state.active) return;
        // Without a writer left, the keeping process passes on the rest and ends.
        putStandardErrorBack(state);
        watcher = std::move(state.watcher);
    }
    watcher.join();
}

}  // namespace orvelo::own_output
