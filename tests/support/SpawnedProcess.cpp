/*
 * Starts child processes with their output sent to a log file, and ends or reaps them by process
 * id. SpawnedProcess holds one child at a time, and its id is positive only while that child has
 * not been reaped. runCommand() builds on it, polling until the command exits or kPatience runs
 * out and then reading the log back. endChild(), unixSocketAccepts() and fileText() are free
 * functions, which the PulseAudio server's class uses as well.
 */
#include "SpawnedProcess.h"

#include "Patience.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace orvelo::test {
namespace {

using namespace std::chrono_literals;

// How long a SIGTERM'd program may take to go before it is killed.
constexpr auto kStopTimeout = 3s;

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// This process's environment, with the extra entries in place of any of the same name.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // The prefix keeps its equals sign, so an extra "PATH=/x" replaces the entry "PATH=/bin"
        // but leaves "PATHEXT=y" alone.
        const std::string prefix = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& added : extra) replaced = replaced || added.starts_with(prefix);
        if (!replaced) environment.push_back(text);
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

pid_t spawn(const std::vector<std::string>& command, const std::vector<std::string>& extraEnvironment,
            const std::string& logPath) {
    std::vector<std::string> arguments = command;
    std::vector<std::string> environment = environmentWith(extraEnvironment);
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order added: standard output must already be the log when standard
    // error is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // Its own process group, so that a terminal's signals meant for the test miss it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The group id stays at its default of 0, which makes the child the leader of a new group
    // numbered by its own pid.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int status = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return status == 0 ? pid : -1;
}

}  // namespace

bool programInstalled(const std::string& name) {
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

CommandResult runCommand(const std::vector<std::string>& command, const std::vector<std::string>& extraEnvironment) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvelo-command-XXXXXX").string();
    // mkstemp creates the file and so reserves a unique name; its descriptor is not needed, since
    // the child opens the path itself.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return {};
    ::close(fd);
    CommandResult result;
    SpawnedProcess process;
    if (process.start(command, extraEnvironment, pattern)) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!process.hasExited() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
        // Asking again is harmless once the child is reaped, as hasExited() then returns true at
        // once. It also catches a command that ended just as the deadline passed; one still
        // running is stopped, and exitCode stays -1.
        if (process.hasExited())
            result.exitCode = process.exitCode();
        else
            process.stop();
    }
    result.output = fileText(pattern);
    std::filesystem::remove(pattern);
    return result;
}

bool SpawnedProcess::start(const std::vector<std::string>& command, const std::vector<std::string>& extraEnvironment,
                           const std::string& logPath) {
    // A child still running from an earlier start() is ended first, since overwriting pid_ would
    // lose the only handle on it.
    stop();
    pid_ = spawn(command, extraEnvironment, logPath);
    return pid_ > 0;
}

bool SpawnedProcess::hasExited() {
    if (pid_ <= 0) return true;
    int status = 0;
    // waitpid gives 0 while the child runs. Its status can be collected only once, so the exit
    // code is stored and pid_ cleared together, and later calls return early.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return true;
}

void SpawnedProcess::stop() { endChild(pid_); }

void endChild(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    // Only 0 means still running; the child's pid, or -1 on an error, ends the loop. A child that
    // outlasts kStopTimeout gets SIGKILL, which it cannot catch or ignore, so the wait after it
    // may block.
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    pid = -1;
}

bool unixSocketAccepts(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // std::string::copy writes no terminator; the address starts zeroed and its last byte is left
    // out, so the path always ends in a null.
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    // A connection succeeds as soon as the server listens, even before it calls accept; it is
    // closed again with nothing sent.
    const bool accepted = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return accepted;
}

std::string fileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace orvelo::test
