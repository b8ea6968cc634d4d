#pragma once

// Programs a test starts: a daemon it stops by its process id, or a command it runs to its
// end and reads. Plain C++.

#include <sys/types.h>
#include <string>
#include <vector>

namespace orvelo::test {

// Whether a program is on the PATH (or, named with a slash, executable there).
bool programInstalled(const std::string& name);

// Whether a server accepts connections on the Unix socket at the path.
bool unixSocketAccepts(const std::string& path);

// A file's whole text (empty when it cannot be read), such as a program's log.
std::string fileText(const std::string& path);

// Ends a child: SIGTERM, then SIGKILL if it lingers; waits for it and leaves pid at -1.
// Nothing happens for a pid of 0 or less.
void endChild(pid_t& pid);

struct CommandResult {
    int exitCode = -1;   // -1 when it could not start, was killed or took longer than kPatience
    std::string output;  // standard output and error together
};

// Runs a command with the extra environment entries ("NAME=value") to its end.
CommandResult runCommand(const std::vector<std::string>& command,
                         const std::vector<std::string>& extraEnvironment = {});

// A program running until stop() or the object's end, its output in a log file.
class SpawnedProcess {
public:
    SpawnedProcess() = default;
    ~SpawnedProcess() { stop(); }
    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    // False when it could not be started.
    bool start(const std::vector<std::string>& command, const std::vector<std::string>& extraEnvironment,
               const std::string& logPath);
    // Whether it has ended (reaped then).
    bool hasExited();
    // Its exit status once it has ended by itself; -1 when killed by a signal.
    int exitCode() const { return exitCode_; }
    // SIGTERM, then SIGKILL if it lingers; waits for it.
    void stop();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

}  // namespace orvelo::test
