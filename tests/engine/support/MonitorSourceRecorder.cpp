/*
 * Forks a child that becomes parec, with its standard output sent to a scratch file; stop() ends
 * that child, waits for it and reads the file back as floats. recorder_ holds the child's pid and
 * is -1 when nothing runs, so start() and the destructor can call stop() at any time.
 */
#include "MonitorSourceRecorder.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "TestMedia.h"

namespace orvelo::engine::test {

std::string MonitorSourceRecorder::unavailableReason() {
    if (std::system("command -v parec >/dev/null 2>&1") == 0) return {};
    return "parec is not installed (pulseaudio-utils; scripts/bootstrap installs it)";
}

MonitorSourceRecorder::MonitorSourceRecorder() : path_(scratchFolder() + "/null-sink-monitor.f32") {}

MonitorSourceRecorder::~MonitorSourceRecorder() { stop(); }

void MonitorSourceRecorder::start() {
    stop();
    recorder_ = fork();
    if (recorder_ != 0) return;
    if (std::FILE* output = std::fopen(path_.c_str(), "wb")) dup2(fileno(output), STDOUT_FILENO);
    execlp("parec", "parec", "--device=nullsink.monitor", "--format=float32le", "--rate=48000", "--channels=2", "--raw",
           "--latency-msec=20", static_cast<char*>(nullptr));
    // Reached only when exec fails; _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
}

std::vector<float> MonitorSourceRecorder::stop() {
    if (recorder_ <= 0) return {};
    kill(recorder_, SIGTERM);
    int status = 0;
    // Reading waits until the child has ended, so that its last writes are in the file.
    waitpid(recorder_, &status, 0);
    recorder_ = -1;
    std::ifstream file(path_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Whole floats only: 10 bytes give 2 samples.
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::copy_n(bytes.data(), samples.size() * sizeof(float), reinterpret_cast<char*>(samples.data()));
    return samples;
}

}  // namespace orvelo::engine::test
