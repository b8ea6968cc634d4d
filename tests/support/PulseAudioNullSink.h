#pragma once

// A PulseAudio server of the test's own with one null sink, "nullsink" (48 kHz, stereo),
// as the default sink and its monitor as the default source. It runs in a private runtime
// folder and is stopped by its process id with the object; while it runs, PULSE_SERVER
// points this process's sound clients (RtAudio's PulseAudio and ALSA back ends) at it.
// Plain C++, so that tests with and without Qt can use it.

#include <sys/types.h>
#include <string>

namespace orvelo::test {

class PulseAudioNullSink {
public:
    // moreConfiguration: lines added to the server's start-up script after the null sink's,
    // e.g. another sink, or another default.
    explicit PulseAudioNullSink(const std::string& moreConfiguration = {});
    ~PulseAudioNullSink();
    PulseAudioNullSink(const PulseAudioNullSink&) = delete;
    PulseAudioNullSink& operator=(const PulseAudioNullSink&) = delete;

    // Whether the pulseaudio program is on the PATH; tests skip when it is not.
    static bool isInstalled();

    bool isRunning() const { return failure_.empty(); }
    // Why the server is not running, with its own output; empty while it runs.
    const std::string& failure() const { return failure_; }

private:
    bool spawnServer(const std::string& script, const std::string& logPath);
    bool waitUntilAccepting(const std::string& socketPath);
    void stop();

    std::string folder_;
    pid_t pid_ = -1;
    std::string failure_;
    bool hadPulseServer_ = false;
    std::string previousPulseServer_;
};

}  // namespace orvelo::test
