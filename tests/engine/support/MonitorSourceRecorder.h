#pragma once

// Records what plays into the test's PulseAudio null sink, from its monitor source
// "nullsink.monitor", through parec (float32, 48 kHz, stereo). The server is found
// through PULSE_SERVER; the recording is stopped by its process id.

#include <sys/types.h>

#include <string>
#include <vector>

namespace orvelo::engine::test {

class MonitorSourceRecorder {
public:
    // Why nothing can be recorded here (parec not installed); empty when it can.
    static std::string unavailableReason();

    MonitorSourceRecorder();
    // Stops a recording still running.
    ~MonitorSourceRecorder();
    MonitorSourceRecorder(const MonitorSourceRecorder&) = delete;
    MonitorSourceRecorder& operator=(const MonitorSourceRecorder&) = delete;

    void start();
    // The interleaved stereo samples recorded since start().
    std::vector<float> stop();

private:
    std::string path_;
    pid_t recorder_ = -1;
};

}  // namespace orvelo::engine::test
