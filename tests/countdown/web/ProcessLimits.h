#pragma once

// What a test reads and squeezes of its own process: the CPU time one of its threads has
// used, and its descriptors, used up to the limit.

#include <chrono>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace orvelo::test {

// The kernel's records (/proc/self/task/<id>) of this process's threads of the given name.
std::vector<std::string> threadsNamed(const std::string& threadName);

// The CPU time of this process's one thread of the given name. The kernel's record is opened
// once, here, so that it can still be read while no descriptor is left.
class ThreadCpuTime {
public:
    explicit ThreadCpuTime(const std::string& threadName);
    ~ThreadCpuTime();
    ThreadCpuTime(const ThreadCpuTime&) = delete;
    ThreadCpuTime& operator=(const ThreadCpuTime&) = delete;

    // False when no one thread has that name.
    bool found() const { return fd_ >= 0; }
    std::chrono::nanoseconds used() const;

private:
    int fd_ = -1;
};

// How many sockets this process holds open.
int openSocketCount();

// Lowers this process's limit of open files to just above what is open and opens descriptors
// until none is left; gives them back and restores the limit when it ends.
class DescriptorsUsedUp {
public:
    DescriptorsUsedUp();
    ~DescriptorsUsedUp();
    DescriptorsUsedUp(const DescriptorsUsedUp&) = delete;
    DescriptorsUsedUp& operator=(const DescriptorsUsedUp&) = delete;

    // Frees one descriptor for whatever opens next.
    void freeOne();
    // Takes again what the process's other threads closed since.
    void takeAnyFreed();

private:
    rlimit saved_{};
    std::vector<int> held_;
};

}  // namespace orvelo::test
