/*
 * Reads this process's own entries under /proc/self and moves its soft limit of open files, so it
 * runs on Linux only. Listing a /proc directory takes a descriptor itself, so threads are looked
 * up and sockets counted before a DescriptorsUsedUp exists or after it has ended.
 * ThreadCpuTime::used() still works in between, because it reads through a descriptor opened
 * earlier.
 */
#include "ProcessLimits.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace orvelo::test {

std::vector<std::string> threadsNamed(const std::string& threadName) {
    std::vector<std::string> taskPaths;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == threadName) taskPaths.push_back(task.path());
    }
    return taskPaths;
}

ThreadCpuTime::ThreadCpuTime(const std::string& threadName) {
    const std::vector<std::string> taskPaths = threadsNamed(threadName);
    // Two threads of one name leave fd_ at -1 just as none does: the time could not be tied to one
    // of them.
    if (taskPaths.size() == 1) fd_ = ::open((taskPaths.front() + "/schedstat").c_str(), O_RDONLY | O_CLOEXEC);
}

ThreadCpuTime::~ThreadCpuTime() {
    if (fd_ >= 0) ::close(fd_);
}

std::chrono::nanoseconds ThreadCpuTime::used() const {
    // "<ns on the CPU> <ns waiting> <slices>", made afresh for each read from the start.
    char text[128] = {};
    // Reading at offset 0 needs no rewind. A failed read, also with fd_ at -1, gives the largest
    // duration, so a check that little time was used fails instead of passing.
    if (::pread(fd_, text, sizeof text - 1, 0) <= 0) return std::chrono::nanoseconds::max();
    return std::chrono::nanoseconds(std::strtoll(text, nullptr, 10));
}

int openSocketCount() {
    int sockets = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code unreadable;
        // A link that cannot be read gives an empty path and is not counted.
        if (std::filesystem::read_symlink(entry.path(), unreadable).native().starts_with("socket:")) ++sockets;
    }
    return sockets;
}

DescriptorsUsedUp::DescriptorsUsedUp() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    int highest = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        highest = std::max(highest, std::atoi(entry.path().filename().c_str()));
    // A few above the highest open: the process may hold many, and filling a high limit
    // would take long.
    rlimit lowered = saved_;
    // With 40 as the highest open descriptor the soft limit becomes 56, so 55 is the last number
    // that can be opened; a lower limit already in force stays.
    lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, rlim_t(highest) + 16);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
    takeAnyFreed();
}

void DescriptorsUsedUp::takeAnyFreed() {
    // Each open takes the lowest free number, so gaps below the highest are filled too.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held_.push_back(fd);
}

DescriptorsUsedUp::~DescriptorsUsedUp() {
    for (int fd : held_) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved_);
}

void DescriptorsUsedUp::freeOne() {
    if (held_.empty()) return;
    ::close(held_.back());
    held_.pop_back();
}

}  // namespace orvelo::test
