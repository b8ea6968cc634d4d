/*
 * Runs a pulseaudio child process on a generated script and points PULSE_SERVER at its socket. The
 * constructor makes a temporary folder, writes the script there, spawns the server and polls the
 * socket, and it changes this process's environment only once a connection succeeds. A failure at
 * any step fills failure_, which also tells the destructor whether there is an environment
 * variable to put back. The destructor restores the variable, ends the child and then removes the
 * folder.
 */
#include "PulseAudioNullSink.h"

#include "SpawnedProcess.h"

#include "Patience.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace orvelo::test {
namespace {

using namespace std::chrono_literals;

// This process's environment with the server's private folders in place of the user's, so
// that its socket, cookie and state stay inside the runtime folder.
std::vector<std::string> serverEnvironment(const std::string& folder) {
    const std::string privateNames[] = {"XDG_RUNTIME_DIR", "HOME", "XDG_CONFIG_HOME"};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // The user's own entries are dropped first, so each private name appears only once in the
        // result.
        if (std::find(std::begin(privateNames), std::end(privateNames), name) == std::end(privateNames))
            environment.push_back(text);
    }
    for (const std::string& name : privateNames) environment.push_back(name + "=" + folder);
    return environment;
}

// The pointers borrow the strings' buffers, so the vector must stay alive and unchanged until the
// spawn call returns. The closing null marks the end of the array, as argv and envp require.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

bool PulseAudioNullSink::isInstalled() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/pulseaudio").c_str(), X_OK) == 0) return true;
    return false;
}

PulseAudioNullSink::PulseAudioNullSink(const std::string& moreConfiguration) {
    // The server refuses a runtime folder that others may enter; mkdtemp makes it 0700.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvelo-pulse-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        failure_ = "cannot make a runtime folder for PulseAudio";
        return;
    }
    folder_ = pattern;
    const std::string script = folder_ + "/null.pa";
    const std::string logPath = folder_ + "/pulseaudio.log";
    // The stream is a temporary that closes at the end of this statement, so the whole script is
    // on disk before the server is spawned.
    std::ofstream(script) << "load-module module-native-protocol-unix auth-anonymous=1\n"
                             "load-module module-null-sink sink_name=nullsink rate=48000 channels=2\n"
                             "set-default-sink nullsink\n"
                             "set-default-source nullsink.monitor\n"
                          << moreConfiguration << "\n";

    if (!spawnServer(script, logPath)) {
        failure_ = "cannot start pulseaudio";
        return;
    }
    const std::string socketPath = folder_ + "/pulse/native";
    if (!waitUntilAccepting(socketPath)) {
        // The server is ended before its log is read, so the message includes whatever it wrote
        // while shutting down.
        stop();
        failure_ = "pulseaudio did not start with a null sink; its output:\n" + fileText(logPath);
        return;
    }
    // An unset variable and one set to an empty string are told apart, so the destructor can
    // restore either state exactly.
    if (const char* previous = std::getenv("PULSE_SERVER")) {
        hadPulseServer_ = true;
        previousPulseServer_ = previous;
    }
    ::setenv("PULSE_SERVER", ("unix:" + socketPath).c_str(), 1);
}

PulseAudioNullSink::~PulseAudioNullSink() {
    // This means that the constructor got to its end, not that the server is still alive; only
    // then was PULSE_SERVER changed.
    if (isRunning()) {
        if (hadPulseServer_)
            ::setenv("PULSE_SERVER", previousPulseServer_.c_str(), 1);
        else
            ::unsetenv("PULSE_SERVER");
    }
    stop();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool PulseAudioNullSink::spawnServer(const std::string& script, const std::string& logPath) {
    // Staying in the foreground keeps pid_ the server's own id, -n leaves out the default script
    // so that only ours loads, and the idle time of -1 stops the server from leaving when no
    // client is connected.
    std::vector<std::string> arguments = {
        "pulseaudio",         "-n", "-F", script, "--exit-idle-time=-1", "--daemonize=no", "--use-pid-file=no",
        "--log-target=stderr"};
    std::vector<std::string> environment = serverEnvironment(folder_);
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int status = ::posix_spawnp(&pid_, "pulseaudio", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (status == 0) return true;
    // posix_spawnp leaves the id unspecified on failure; -1 makes a later stop() do nothing.
    pid_ = -1;
    return false;
}

bool PulseAudioNullSink::waitUntilAccepting(const std::string& socketPath) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        // Looking for an exit on each round ends the wait early when the server dies at startup.
        // The child is reaped here, so pid_ must be cleared, or stop() could signal an unrelated
        // process that was given the same number.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;  // exited: the log says why
            return false;
        }
        if (unixSocketAccepts(socketPath)) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

void PulseAudioNullSink::stop() { endChild(pid_); }

}  // namespace orvelo::test
