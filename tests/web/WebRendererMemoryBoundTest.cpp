// The bound on a web page's renderer process, tried on real processes: a child of the test
// that holds a known amount of memory, one that has already gone, and no process at all.

#include "web/WebRendererMemoryBound.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace orvelo {
namespace {

constexpr std::int64_t kMegabyte = 1024 * 1024;

// A child process that holds `bytes` of its own memory until it is ended.
class MemoryHolder {
public:
    explicit MemoryHolder(std::int64_t bytes) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only system calls here: the test's other threads may hold locks the copy keeps.
            void* memory =
                ::mmap(nullptr, std::size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED) ::_exit(1);
            std::memset(memory, 1, std::size_t(bytes));
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1) reap();
        ::close(ready[0]);
    }
    ~MemoryHolder() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            reap();
        }
    }
    MemoryHolder(const MemoryHolder&) = delete;
    MemoryHolder& operator=(const MemoryHolder&) = delete;

    pid_t pid() const { return pid_; }
    // Waits for the child's end: the signal that ended it, 0 when it exited by itself.
    int reap() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

private:
    pid_t pid_ = -1;
};

TEST(WebRendererMemoryBound, AProcessPastTheBoundIsEndedAndOneWithinItIsLeftAlone) {
    struct Case {
        const char* what;
        std::int64_t held;
        std::int64_t bound;
        bool ended;
    };
    const Case cases[] = {
        {"past the bound", 96 * kMegabyte, 48 * kMegabyte, true},
        {"within the bound", 96 * kMegabyte, 512 * kMegabyte, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryHolder holder(c.held);
        ASSERT_GT(holder.pid(), 0);
        const std::optional<std::int64_t> resident = WebRendererMemoryBound::residentBytes(holder.pid());
        ASSERT_TRUE(resident);
        EXPECT_GE(*resident, c.held);

        const std::optional<std::int64_t> used = WebRendererMemoryBound(c.bound).endIfOver(holder.pid());
        EXPECT_EQ(used.has_value(), c.ended);
        if (c.ended) {
            EXPECT_GE(*used, c.held) << "the size it held when it was ended";
            EXPECT_EQ(holder.reap(), SIGKILL);
        } else {
            EXPECT_EQ(::waitpid(holder.pid(), nullptr, WNOHANG), 0) << "still running";
        }
    }
}

TEST(WebRendererMemoryBound, NoProcessIsNothingToEnd) {
    MemoryHolder gone(kMegabyte);
    const pid_t pid = gone.pid();
    ::kill(pid, SIGKILL);
    gone.reap();
    // A page without a process yet reports 0; no bound is too low for any of these.
    for (const pid_t absent : {pid, pid_t(0), pid_t(-1)}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(WebRendererMemoryBound::residentBytes(absent));
        EXPECT_FALSE(WebRendererMemoryBound(0).endIfOver(absent));
    }
}

}  // namespace
}  // namespace orvelo
